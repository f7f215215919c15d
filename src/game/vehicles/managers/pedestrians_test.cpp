/*
 * Tests the pedestrian module on a small hand-made street, without a loaded level. The fixture
 * installs a camera, a view slope, a danger pool and two character types, then lets each test set
 * the crowd's frame values and call Step directly, so ReadFrame does not overwrite them. Some
 * tests drive the whole module through spawning, thinking and release; others call a single
 * Pedestrian or PedCrowd method on a local object. The last one swaps in drawing hooks to record
 * the order of shadow masks and draws. Global hooks and state are put back after use, because
 * later tests share them.
 */
#include "game/vehicles/managers/pedestrians.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "game/shell/levelstate.h"
#include "game/shell/playview.h"
#include "pc/pcconfig.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/renderhooks.h"
#include "game/vehicles/base/route_testkit.h"
#include "game/world/managers/quickcast.h"
#include "game/world/records/physobjowner.h"
#include "game/world/shadow_testkit.h"

using namespace routetest;

namespace {

// Kept at namespace scope because the camera hook is a plain function pointer, and a lambda that
// captured the fixture could not convert to one.
VxVec g_camera{0.0f, 0.0f, 0.0f};

// Two footpaths along x, 60 and 64 ahead of the camera, points 5 apart, and
// nodes on the first from x = -20 to 20.
RouteWriterFile Streets(f32 lane) {
    // 41 points over a length of 200 give the spacing of 5. Nodes are written for the first spline
    // alone, so the ring query can spawn on that footpath and not on the second.
    RouteWriterFile f;
    f.splines.push_back(RouteWriterRoad(Line(-100, 60, 100, 60, 41), lane, 0.0f));
    f.splines.push_back(RouteWriterRoad(Line(-100, 64, 100, 64, 41), lane, 0.0f));
    for (u16 i = 16; i <= 24; ++i) {
        RouteNode n;
        n.x = -100.0f + 5.0f * i, n.z = 60.0f, n.spline = 0, n.point = i;
        f.nodes.push_back(n);
    }
    return f;
}

// Owns the storage for the module, its pool and the quick-cast manager. Both managers are built by
// placement new into aligned byte arrays, so TearDown has to call their destructors itself.
class PedestriansTest : public RouteTest {
protected:
    // The camera hook goes in before the module is built, since the constructor's Reset asks for
    // the play view's camera. The character types are replaced afterwards, because the constructor
    // collects its own.
    void SetUp() override {
        RouteTest::SetUp();
        g_camera = VxVec{0.0f, 0.0f, 0.0f};
        ShellRenderHooks r{};
        r.cameraView = [](ShellViewCamera* c) { c->position = g_camera; };
        ShellSetRenderHooks(&r);
        ShellFxHooks fx{};
        fx.gameCameraViewSlope = [] { return 1.0f; };
        ShellSetFxHooks(&fx);
        heap_.assign(256 * 1024, 0);
        // The manager takes its memory by moving this cursor through heap_, so heap_ has to
        // outlive it.
        u8* cursor = heap_.data();
        u8* end = heap_.data() + heap_.size();
        qc_ = new (&qcStorage_) QuickCastManager(&cursor, &end);
        qc_->cameraPosition = VuVec(0.0f, 0.0f, 0.0f);
        qc_->BeginFrame();
        PhysObjWorldOps w{};
        // Passes dangers added through the world's hook to the quick-cast manager, so that code
        // which does not know the fixture still reaches the same pool.
        w.quickCastAdd = [](const VxVec* p, f32 radius, u32 pool, u32 kind, RigidBody* owner, u32 flag) {
            g_quickCastManager->Add(VuVec::FromVxVec(*p), radius, pool, kind, owner, flag);
        };
        PhysObjSetWorldOps(&w);
        pool_.reset(new Pedestrian[PED_POOL]);
        // Handing in the pool keeps the constructor away from the level heap, which this fixture
        // does not set up.
        peds_ = new (&pedStorage_) Pedestrians(pool_.get());
        ASSERT_EQ(Read(Streets(2.0f), &g_pedestrianNetwork), ROUTE_FILE_LOADED);
        PedCrowd& c = peds_->crowd;
        // Clearing the type count and all the list counts discards whatever the constructor found,
        // so the two types added below are the whole cast.
        c.typeCount = 0;
        for (u32& n : c.listCounts) n = 0;
        AddType(PED_KIND_CIVVY);
        AddType(PED_KIND_POLICE);
        Frame(50.0f);
    }
    void TearDown() override {
        // The module goes first, while the hooks are still installed, because its destructor runs
        // Reset and that reads the camera again.
        peds_->~Pedestrians();
        qc_->~QuickCastManager();
        PhysObjSetWorldOps(nullptr);
        ShellSetFxHooks(nullptr);
        ShellSetRenderHooks(nullptr);
        RouteTest::TearDown();
    }
    // Adds a type with fixed walk and run speeds. Its index goes into the list of its own kind and
    // into list 0, which here gathers every type whatever its kind.
    void AddType(u32 kind) {
        PedCrowd& c = peds_->crowd;
        PedCharacterType& t = c.types[c.typeCount];
        t = PedCharacterType{};
        t.kind = kind;
        t.records[PED_ANIM_WALK].speed = 1.4f;
        t.records[PED_ANIM_RUN].speed = 4.0f;
        c.lists[kind][c.listCounts[kind]++] = (u8)c.typeCount;
        c.lists[0][c.listCounts[0]++] = (u8)c.typeCount;
        ++c.typeCount;
    }
    // What ReadFrame takes from the level and the player, set by hand.
    void Frame(f32 drawDistance, f32 dt = 1.0f / 30.0f) {
        PedCrowd& c = peds_->crowd;
        c.dt = dt;
        c.camera = VuVec::FromVxVec(g_camera);
        c.drawDistance = drawDistance;
    }
    // Goes round Process on purpose: ReadFrame would replace the draw distance with the level's
    // and the dt with the game clock's.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) peds_->Step();
    }
    // Returns them in slot order, so the first entry is the living pedestrian with the lowest
    // slot.
    std::vector<Pedestrian*> Alive() {
        std::vector<Pedestrian*> out;
        for (int i = 0; i < PED_POOL; ++i)
            if (pool_[i].Alive()) out.push_back(&pool_[i]);
        return out;
    }
    // Dangers live one frame: the pool is filled again before each step.
    void StepsWithDanger(int n, const VuVec& at, f32 radius, u32 kind) {
        for (int i = 0; i < n; ++i) {
            qc_->BeginFrame();
            qc_->Add(at, radius, 2, kind, nullptr, 0);
            peds_->Step();
        }
    }

    std::vector<u8> heap_;
    alignas(QuickCastManager) unsigned char qcStorage_[sizeof(QuickCastManager)];
    QuickCastManager* qc_ = nullptr;
    std::unique_ptr<Pedestrian[]> pool_;
    alignas(Pedestrians) unsigned char pedStorage_[sizeof(Pedestrians)];
    Pedestrians* peds_ = nullptr;
};

TEST_F(PedestriansTest, TheyAppearInTheRingBeyondTheDrawDistanceAndWalkTheirFootpaths) {
    Steps(1);
    const std::vector<Pedestrian*> first = Alive();
    ASSERT_GT(first.size(), 0u);
    EXPECT_EQ(peds_->aliveCount, first.size());
    std::vector<VuVec> start;
    for (Pedestrian* p : first) {
        const f32 d = std::hypot(p->position.x, p->position.z);
        EXPECT_GT(d, 50.0f - 1.5f);  // the node's ring, give or take the lane offset
        EXPECT_LT(d, 90.0f);
        EXPECT_EQ(p->State(), PED_WALK);
        // The walk speed of 1.4 varies by 15 percent either way, giving 1.19 to 1.61.
        EXPECT_GE(p->speed, 0.85f * 1.4f - 1e-4f);
        EXPECT_LE(p->speed, 1.15f * 1.4f + 1e-4f);
        EXPECT_LT(p->slot, PED_PATH_SLOTS);
        start.push_back(p->position);
    }
    Steps(60);  // two seconds
    for (size_t i = 0; i < first.size(); ++i) {
        // One that has been released in the meantime no longer has a position worth comparing.
        if (!first[i]->Alive()) continue;
        // Sixty steps of a thirtieth make two seconds, so at speed 1.4 the distance should be near
        // 2.8. The upper bound adds 0.5 for sideways movement, and the lower one leaves room for
        // turns.
        const f32 moved = Dist(start[i], first[i]->position);
        EXPECT_GT(moved, 1.0f) << i;
        EXPECT_LT(moved, 2.0f * first[i]->speed + 0.5f) << i;
    }
}

// Checks dangers from three sides: one too far off to be sensed, one beside the pedestrian, and
// one sent through the shell's panic call to somebody else.
TEST_F(PedestriansTest, TheyRunFromADangerSphereAndAnExplosionButNotFromOneSeventyMetresOff) {
    Steps(1);
    ASSERT_FALSE(Alive().empty());
    Frame(120.0f);  // now in view and near: they think every second frame
    Steps(2);
    Pedestrian* p = Alive()[0];
    ASSERT_EQ(p->Detail(), PED_DETAIL_NEAR);
    // A sphere that holds it but is sensed from 80 m away does nothing.
    StepsWithDanger(4, p->position.Add(VuVec(0.0f, 80.0f, 0.0f)), 80.5f, 9);
    EXPECT_EQ(p->State(), PED_WALK);
    // A car's sphere beside it.
    StepsWithDanger(2, p->position.Add(VuVec(3.0f, 0.0f, 0.0f)), 5.0f, 4);
    EXPECT_EQ(p->State(), PED_RUN);
    EXPECT_FLOAT_EQ(p->speed, p->runSpeed);
    EXPECT_GE(p->runTimer, 14.9f);
    // An explosion through the shell's panic entry reaches another.
    Pedestrian* q = p;
    // Takes the pedestrian farthest from p, so that the car's sphere cannot already have set it
    // running. The assertions below confirm both the distance and the walk.
    for (Pedestrian* r : Alive())
        if (Dist(r->position, p->position) > Dist(q->position, p->position)) q = r;
    ASSERT_GT(Dist(q->position, p->position), 10.0f);
    ASSERT_EQ(q->State(), PED_WALK);
    for (int i = 0; i < 2; ++i) {
        qc_->BeginFrame();
        // Read again on each pass, because the pedestrian may have moved since the last step.
        const VxVec at = q->position;
        PedestriansAddPanic(&at, 4.0f, 9, 0.0f, 2.5f);
        peds_->Step();
    }
    EXPECT_EQ(q->State(), PED_RUN);
    // With the dangers gone the run wears off into a walk.
    qc_->BeginFrame();
    // 510 steps of a thirtieth are 17 seconds, longer than the run timer of about 15 checked
    // above. Either pedestrian may have been released by then, so only the living are checked.
    Steps(30 * 17);
    for (Pedestrian* r : {p, q})
        if (r->Alive()) {
            EXPECT_EQ(r->State(), PED_WALK);
        }
}

// The guard is set up straight in a reserved slot, not through a spawn, to show that an alert
// guard filters dangers by distance before it reacts.
TEST_F(PedestriansTest, AnAlertGuardIgnoresDangersOutsideItsAlertRadiusAndStopsShootingWhenOneComesClose) {
    Frame(120.0f);
    peds_->crowd.playerPresent = true;
    peds_->crowd.player = VuVec(0.0f, 0.0f, 0.0f);
    const s32 slot = peds_->FindFreeSlot(true);
    ASSERT_GE(slot, PED_PATH_SLOTS);
    Pedestrian* g = &pool_[slot];
    ASSERT_TRUE(g->InitAsGuard(peds_->crowd, (s16)slot, VuVec(0.0f, 0.0f, 61.0f), PED_STAND));
    // InitAsGuard does not go through the module's spawning, so the count is raised by hand to
    // match the pool.
    ++peds_->aliveCount;
    EXPECT_TRUE(g->Has(PED_ALERT) && g->Has(PED_ARMED));
    EXPECT_EQ(g->State(), PED_STAND);
    EXPECT_EQ(PedHeadingOf(VuVec(0.0f, 0.0f, -1.0f)), g->goalHeading);  // it faces the player
    const VuVec at = g->position;
    // The sphere reaches 40 and its centre is 25 away, so the guard stands inside it and still has
    // to ignore it.
    StepsWithDanger(4, at.Add(VuVec(25.0f, 0.0f, 0.0f)), 40.0f, 4);
    EXPECT_EQ(g->State(), PED_STAND);
    EXPECT_TRUE(g->Has(PED_ARMED));
    EXPECT_LT(Dist(g->position, at), 0.01f);  // a standing guard does not move
    // At a distance of 5 the danger is close enough: the guard runs and loses both the alert and
    // the armed flag.
    StepsWithDanger(4, at.Add(VuVec(5.0f, 0.0f, 0.0f)), 10.0f, 4);
    EXPECT_EQ(g->State(), PED_RUN);
    EXPECT_FALSE(g->Has(PED_ALERT) || g->Has(PED_ARMED));
}

// The usable width is 0.7 of the lane value, split into equal lanes on either side of the path.
// For 2.0 that is 1.4, or two lanes of 0.7.
TEST_F(PedestriansTest, LanesFollowThePathWidth) {
    struct Case {
        f32 lane;
        u32 lanes;
    };
    for (const Case& c : {Case{1.3f, 1}, Case{2.0f, 2}, Case{4.0f, 3}}) {
        SCOPED_TRACE(c.lane);
        const f32 w = c.lane * 0.7f, width = w / (f32)c.lanes;
        std::set<int> seen;
        // The flag called both records draws on the negative side and forward those on the
        // positive side, so the last check asks for at least one of each.
        bool both = false, forward = false;
        // Three hundred draws make it all but certain that each lane and each side turns up.
        for (int i = 0; i < 300; ++i) {
            Pedestrian p;
            p.follower.lane = c.lane;
            // The side vector points along z, so the lateral offset can be read straight from
            // position.z.
            p.follower.fromSide = VuVec(0.0f, 0.0f, 1.0f);
            p.ChooseLane();
            const f32 off = std::fabs(p.lateral);
            // Offsets start 0.25 from the middle of the path. Taking that off and dividing by the
            // lane width gives the lane's index.
            const int lane = (int)std::floor((off - 0.25f) / width);
            ASSERT_GE(lane, 0);
            ASSERT_LT(lane, (int)c.lanes);
            ASSERT_LT(off - 0.25f - lane * width, width - 0.5f + 1e-4f);  // inside its lane
            seen.insert(lane);
            EXPECT_FLOAT_EQ(p.position.z, p.lateral);
            EXPECT_EQ(p.sign > 0.0f, p.Has(PED_FORWARD));
            EXPECT_EQ(p.sign > 0.0f, p.lateral > 0.0f);
            (p.sign > 0.0f ? forward : both) = true;
        }
        EXPECT_EQ(seen.size(), c.lanes);
        EXPECT_TRUE(forward && both);
    }
}

// The first half checks the timing of segments, the second the conditions under which a pedestrian
// off the network must wait for its probe.
TEST_F(PedestriansTest, SegmentsOfNoLengthEndAtOnceAndTheProbeBudgetMakesTheRestWait) {
    Pedestrian p;
    p.speed = 1.4f;
    p.position = p.follower.toPoint = VuVec(5.0f, 0.0f, 5.0f);
    p.StartSegment();
    EXPECT_FLOAT_EQ(p.segmentDuration, 0.0f);
    // The elapsed time starts at 0.2, past the duration of 0, so the segment already counts as
    // finished and nothing has to divide by its length.
    EXPECT_FLOAT_EQ(p.segmentElapsed, 0.2f);
    p.StartSegmentToward(VuVec(1.0f, 0.0f, 0.0f), 4.0f);
    EXPECT_NEAR(p.segmentDuration, 4.0f / 1.4f, 1e-4f);
    EXPECT_EQ(p.goalHeading, PedHeadingOf(VuVec(1.0f, 0.0f, 0.0f)));
    // Off the network, a pedestrian past the frame's eight probes, or before
    // the slot the turn resumes from, waits.
    struct Case {
        s8 probes;
        s16 resume, slot;
        bool waits;
    };
    // The cases sit on both sides of each limit: 8 probes used waits and 7 does not; resume point
    // 50 makes slot 40 wait and resume point 40 lets it through.
    for (const Case& c : {Case{8, 0, 40, true}, Case{7, 0, 40, false}, Case{0, 50, 40, true}, Case{0, 40, 40, false}}) {
        PedCrowd& crowd = peds_->crowd;
        crowd.probesThisFrame = c.probes;
        crowd.probeResume = c.resume;
        // A new pedestrian for each case, so a waiting flag from the previous one cannot carry
        // over.
        Pedestrian q;
        q.slot = c.slot;
        q.flags = PED_OFF_NETWORK;
        q.position = VuVec(0.0f, 0.0f, 0.0f);
        q.follower.toPoint = VuVec(20.0f, 0.0f, 0.0f);
        q.SteerFree(crowd, false, nullptr);
        EXPECT_EQ(q.Has(PED_WAITS_PROBE), c.waits) << (int)c.probes << " " << c.resume;
    }
}

// Covers a point exactly on the rim, which must count as outside, and one well inside that walks
// toward the centre.
TEST_F(PedestriansTest, ThePlayersEllipsePushesThemRoundItsRimAndTheRimItselfCountsAsOutside) {
    PedCrowd& c = peds_->crowd;
    c.dt = 1.0f / 30.0f;
    c.avoidance.centre = VuVec(0.0f, 0.0f, 0.0f);
    c.avoidance.radius = 2.0f;
    Pedestrian rim;
    rim.position = rim.drawnPosition = VuVec(2.0f, 0.0f, 0.0f);
    rim.AvoidPlayer(c);
    EXPECT_TRUE(rim.Has(PED_OUTSIDE_ELLIPSE));
    EXPECT_FALSE(rim.Has(PED_INSIDE_ELLIPSE));
    Pedestrian in;
    in.position = in.drawnPosition = VuVec(0.5f, 0.0f, 0.0f);
    in.goalHeading = PedHeadingOf(VuVec(-1.0f, 0.0f, 0.0f));  // walking into the player
    in.avoidHeading = PedHeadingOf(VuVec(1.0f, 0.0f, 0.0f));
    // Thirty calls at a thirtieth of a second give the push one second to build up.
    for (int i = 0; i < 30; ++i) in.AvoidPlayer(c);
    EXPECT_TRUE(in.Has(PED_INSIDE_ELLIPSE));
    const f32 r = std::hypot(in.drawnPosition.x, in.drawnPosition.z);
    EXPECT_GT(r, 1.5f);  // drawn out toward the rim
    // The push acts on drawnPosition alone. If it changed position too, the pedestrian would be
    // moved off the path it follows.
    EXPECT_FLOAT_EQ(in.position.x, 0.5f);  // its walk is not changed
}

// Tests the timer on local pedestrians first and then the bookkeeping of Release on one that the
// module spawned.
TEST_F(PedestriansTest, OutOfRangeTheyGoTenSecondsLaterAndComingBackRestartsTheTime) {
    PedCrowd& c = peds_->crowd;
    c.dt = 0.5f;
    c.spawnCentre = VuVec(0.0f, 0.0f, 0.0f);
    c.spawnRadius = 90.0f;
    Pedestrian p;
    p.lingerTimer = PED_LINGER_TIME;
    p.position = VuVec(0.0f, 0.0f, 150.0f);  // unseen and beyond 100 m
    int kept = 0;
    while (p.CheckLinger(c, false) && kept < 100) ++kept;
    // Ten seconds at 0.5 a call keeps it for 20 calls, and the next one returns false. The bound
    // of 100 in the loop stops the test from hanging if that never happens.
    EXPECT_EQ(kept, 20);
    EXPECT_TRUE(p.Has(PED_RELEASE));
    Pedestrian q;
    q.lingerTimer = PED_LINGER_TIME;
    q.position = VuVec(0.0f, 0.0f, 95.0f);  // seen but out of the ring
    // 15 calls use up 7.5 of the ten seconds, so it is still kept when it comes back into range at
    // 80, inside the radius of 90.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(q.CheckLinger(c, true));
    q.position = VuVec(0.0f, 0.0f, 80.0f);  // back in range
    EXPECT_TRUE(q.CheckLinger(c, true));
    EXPECT_FLOAT_EQ(q.lingerTimer, PED_LINGER_TIME);
    // Through the module: the release frees the slot, the cell and the count.
    Frame(50.0f);
    Steps(1);
    Pedestrian* one = Alive()[0];
    // Read before the release, which sets the pedestrian's cell to -1.
    const s16 cell = one->cell;
    const u8 before = peds_->grid[cell].count;
    const u16 alive = peds_->aliveCount;
    one->flags |= PED_RELEASE;
    peds_->Release(one);
    EXPECT_FALSE(one->Alive());
    EXPECT_EQ(peds_->aliveCount, alive - 1);
    EXPECT_EQ(peds_->grid[cell].count, before - 1);
}

// Looks at the separate limits on the crowd: the capacity of a cell, the clamping of points to the
// grid, and the population density.
TEST_F(PedestriansTest, CellsAndTheDensityFactorCapTheCrowd) {
    // A full cell takes nobody.
    for (PedCell& c : peds_->grid) c.capacity = 0;
    Steps(3);
    EXPECT_EQ(peds_->aliveCount, 0);
    peds_->ResetGrid();
    for (const PedCell& c : peds_->grid) {
        EXPECT_GE(c.capacity, 6);
        EXPECT_LE(c.capacity, 13);
    }
    // Points outside the square fall in its border cells.
    EXPECT_EQ(Pedestrians::CellOf(VxVec{-5000.0f, 0.0f, -5000.0f}), 0);
    EXPECT_EQ(Pedestrians::CellOf(VxVec{5000.0f, 0.0f, 5000.0f}), PED_GRID_SIDE * PED_GRID_SIDE - 1);
    // x is 30 past the origin, which is 1.2 cells and so column 1; z is 1 past it and stays in row
    // 0.
    EXPECT_EQ(Pedestrians::CellOf(VxVec{-770.0f, 0.0f, -799.0f}), 1);
    // Half the density: 155 at the most.
    g_gameState.populationDensity = 0.5f;
    // The count is set by hand without filling the pool, so the refusal at 155 comes from the
    // density and not from a lack of free slots.
    peds_->aliveCount = 154;
    EXPECT_GE(peds_->FindFreeSlot(false), 0);
    peds_->aliveCount = 155;
    EXPECT_EQ(peds_->FindFreeSlot(false), -1);
    EXPECT_EQ(peds_->FindFreeSlot(true), -1);
    peds_->aliveCount = 0;
    // The play state is global, so the density has to be put back for the tests that follow.
    g_gameState.populationDensity = 1.0f;
}

// The names show what CollectTypes accepts: the prefix matches in any case, a known kind must
// follow it, and a kind without the prefix is left out.
TEST_F(PedestriansTest, CharactersComeByKindAndTheLevelsMix) {
    std::vector<CharacterDef> defs(20);
    const char* names[] = {"PED_Civvy01", "ped_tramp", "Ped_police_m", "Ped_Nobody", "Robot_civvy", "Ped_W9guard"};
    std::vector<CharacterDef*> list;
    for (size_t i = 0; i < 6; ++i) {
        defs[i].name = names[i];
        defs[i].loadState = CHARACTER_LOADED;
        defs[i].animSet = nullptr;
        list.push_back(&defs[i]);
    }
    PedCrowd crowd;
    crowd.CollectTypes(list.data(), (int)list.size(), false);
    EXPECT_EQ(crowd.typeCount, 8u);  // two each, the nobody and the robot left out
    EXPECT_EQ(crowd.listCounts[PED_KIND_CIVVY], 2u);
    EXPECT_EQ(crowd.listCounts[PED_KIND_TRAMP], 2u);
    EXPECT_EQ(crowd.listCounts[PED_KIND_POLICE], 2u);
    EXPECT_EQ(crowd.listCounts[PED_KIND_W9], 2u);
    EXPECT_EQ(crowd.types[1].variant, 1u);
    // No percentages: the mix gives only civvies.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(crowd.types[crowd.PedPickCharacterType(2)].kind, PED_KIND_CIVVY);
    EXPECT_EQ(crowd.types[crowd.PedPickCharacterType(5)].kind, PED_KIND_POLICE);
    EXPECT_EQ(crowd.PedPickCharacterType(3), -1);  // no military
    EXPECT_EQ(crowd.PedPickCharacterType(11), -1);
    // The percentages are indexed by kind minus one, since kind 0 stands for the list of all
    // types.
    crowd.percentages[PED_KIND_TRAMP - 1] = 100.0f;
    EXPECT_EQ(crowd.types[crowd.PedPickCharacterType(2)].kind, PED_KIND_TRAMP);
    // Sixteen pedestrian characters without the next-generation flag: the
    // sixteenth gives only its first entry.
    std::vector<CharacterDef*> many;
    for (int i = 0; i < 20; ++i) {
        defs[i].name = "Ped_civvy";
        defs[i].loadState = CHARACTER_LOADED;
        defs[i].animSet = nullptr;
        many.push_back(&defs[i]);
    }
    crowd.CollectTypes(many.data(), 20, false);
    // Fifteen characters give two entries each and the sixteenth one, 31 in all. The eight types
    // from the first call are gone, so collecting starts over instead of adding. With the flag set
    // all twenty give two, hence 40.
    EXPECT_EQ(crowd.typeCount, 31u);
    EXPECT_EQ(crowd.types[30].def, &defs[15]);
    crowd.CollectTypes(many.data(), 20, true);
    EXPECT_EQ(crowd.typeCount, 40u);
}

// Uses the police car's list, whose two seats allow one or two officers, and repeats the draw from
// an empty crowd each time.
TEST_F(PedestriansTest, AStoppedPoliceCarPutsOutOneOrTwoOfficersTheFirstFromTheDriversSeat) {
    VuMtx car = VxMtxIdentity;
    // Writes the translation of the matrix, placing the car 2 short of the first footpath.
    car.m[12] = 0.0f, car.m[13] = 0.0f, car.m[14] = 58.0f;
    std::set<u16> counts;
    for (int round = 0; round < 20; ++round) {
        // Empties the reserved slots and the counts, so each round's first officer lands in the
        // first reserved slot again.
        peds_->Reset();
        peds_->SpawnVehicleOccupants(&car, DDRIVETYPE_POLICECAR, PED_RUN);
        const std::vector<Pedestrian*> out = Alive();
        counts.insert((u16)out.size());
        ASSERT_GE(out.size(), 1u);
        ASSERT_LE(out.size(), 2u);
        EXPECT_EQ(out[0]->slot, PED_PATH_SLOTS);
        EXPECT_NEAR(out[0]->position.x, -0.55f, 1e-4f);
        EXPECT_NEAR(out[0]->position.z, 58.1f, 2.5f);  // moved along the side into its lane
        for (Pedestrian* p : out) {
            EXPECT_EQ(peds_->crowd.types[p->TypeIndex()].kind, PED_KIND_POLICE);
            EXPECT_EQ(p->State(), PED_RUN);
            EXPECT_TRUE(p->Has(PED_FLEES_VEHICLE) && p->Has(PED_OFF_NETWORK));
        }
    }
    // Both sizes have to turn up. With even odds, twenty rounds would all give the same size about
    // once in half a million runs.
    EXPECT_EQ(counts.size(), 2u);
    // A taxi has no taxi drivers' kind here: civvies from its four seats.
    peds_->Reset();
    peds_->SpawnVehicleOccupants(&car, DDRIVETYPE_TAXI, PED_RUN);
    EXPECT_GE(peds_->aliveCount, 1);
    EXPECT_LE(peds_->aliveCount, 4);
}

// The panic timer shows whether a scream was played: it jumps to the interval when one is and
// stays at 0 otherwise.
TEST_F(PedestriansTest, ScreamsPlayOnlyNearThePlayerEveryTwoAndAHalfSecondsUnlessTheLevelSilencesThem) {
    PedCrowd& c = peds_->crowd;
    c.playerPresent = true;
    c.player = VuVec(0.0f, 0.0f, 0.0f);
    Pedestrian near, far;
    near.position = VuVec(10.0f, 0.0f, 0.0f);
    far.position = VuVec(40.0f, 0.0f, 0.0f);
    c.PlayPanicSound(far);
    EXPECT_FLOAT_EQ(c.panicTimer, 0.0f);
    c.PlayPanicSound(near);
    EXPECT_FLOAT_EQ(c.panicTimer, PED_PANIC_INTERVAL);
    // Cleared so that the running interval cannot be what holds back the next scream, leaving the
    // level's switch as the one cause.
    c.panicTimer = 0.0f;
    c.screamsOff = true;
    c.PlayPanicSound(near);
    EXPECT_FLOAT_EQ(c.panicTimer, 0.0f);
}

// Sixteen frames are two full rounds of eight, so the expected counts of 2 and 8 hold whichever
// slot offsets the turns.
TEST_F(PedestriansTest, UnseenTheyDoNotThinkFarOnesThinkEveryEighthFrameNearOnesEverySecond) {
    struct Case {
        u32 detail;
        s16 slot;
        int thinks;  // of 16 frames
    };
    for (const Case& k : {Case{PED_DETAIL_UNSEEN, 3, 0}, Case{PED_DETAIL_FAR, 3, 2}, Case{PED_DETAIL_NEAR, 3, 8}}) {
        Pedestrian p;
        p.slot = k.slot;
        p.SetDetailBits(k.detail);
        int n = 0;
        for (u16 f = 0; f < 16; ++f) {
            peds_->crowd.frameCounter = f;
            n += p.IsThinkFrame(peds_->crowd);
        }
        EXPECT_EQ(n, k.thinks) << k.detail;
    }
}

}  // namespace

namespace {


// A drawn pedestrian whose box touches shadow maps casts into exactly those
// maps for its own draw (the renderer's caster mask is set, then cleared);
// the pose is the full one either way, whatever the shadow test answered.
TEST_F(PedestriansTest, APedestrianCastsIntoTheShadowMapsItsBoxTouchesForItsOwnDraw) {
    int object = 0;
    AnimLod lod{};
    lod.object = &object;
    AnimSet set{};
    set.loadCount = 1;
    set.lodCount = 1;
    set.lods = &lod;
    AnimInstance instance{};
    instance.set = &set;
    // A group of -1 in both places means no animation is playing, so the instance can be drawn
    // without any animation data.
    instance.current.group = instance.incoming.group = -1;
    CharJointObjHooks objects{};
    objects.describe = [](void*, CharJointObj*) { return 1; };
    objects.draw = [](void*, const VuMtx*, int, const s32*, const VuMtx*, VxAnimValues**) {
        // The marker goes into the same list as the masks, which lets a single comparison prove
        // that the draw fell between setting and clearing them.
        shadowtest::ShadowMapsOn::Current()->masks.push_back(0xFFFFFFFFu);  // the draw, between the masks
        return 1;
    };
    charbaseSetJointObjHooks(&objects);
    {
        shadowtest::ShadowMapsOn shadows([](VxShadowMapSet*, const VxVec*, const VxVec*) { return 5u; });
        for (PedAnimSlot& s : peds_->animSlots) s.instance = nullptr;
        peds_->animSlots[0].instance = &instance;
        VxMtxSetTranslation(&peds_->animSlots[0].matrix, VxVecTemp(0.0f, 0.0f, 30.0f));
        // Checks the precondition: outside the shadow range Draw would skip the box test and no
        // mask would be set.
        ASSERT_TRUE(InViewDepthRange(VxVecTemp(0.0f, 0.0f, 30.0f), 0.0f, 1000.0f));
        peds_->Draw();
        // The stubbed test answers 5, the bits of maps 0 and 2, and that value has to arrive
        // unchanged before the draw, followed by 0.
        EXPECT_EQ(shadows.masks, (std::vector<u32>{5u, 0xFFFFFFFFu, 0u}));
        // Shadow maps off: drawn once, nothing handed to the casters.
        shadows.masks.clear();
        shadowtest::ShadowMapsOn::Enable(false);
        peds_->Draw();
        EXPECT_EQ(shadows.masks, (std::vector<u32>{0xFFFFFFFFu}));
        // The instance lives on this test's stack, so the slot must let go of it before TearDown's
        // Reset frees the slots.
        peds_->animSlots[0].instance = nullptr;
    }
    charbaseSetJointObjHooks(nullptr);
}

}  // namespace
