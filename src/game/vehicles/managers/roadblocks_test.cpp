/*
 * Checks the roadblock module from its spacing arithmetic up to a full build in a physics world.
 * The first three tests need no physics-object manager: they call the spot function, drive the
 * module through mission requests, and feed it made-up handles. The last one uses a fixture that
 * adds a footpath and a pedestrian pool, then steps Update by hand with chosen player positions.
 * Since the module registers itself in g_roadBlocks on construction, each test works on one living
 * instance at a time.
 */
#include "game/vehicles/managers/roadblocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/shell/levelrecord.h"
#include "game/vehicles/base/routefile.h"
#include "game/vehicles/base/routewriter.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "game/world/world_testkit.h"

namespace {

TEST(RoadBlocks, ObjectsGoEveryStepAlongTheSegmentWhileTheyFitInIt) {
    struct Case {
        f32 length, object;
        int steps;
        f32 spots[4];
    };
    const Case cases[] = {
        {14.0f, 2.0f, 4, {1.75f, 5.5f, 9.25f, -1.0f}},  // the fourth would end beyond the segment
        {3.0f, 2.0f, 1, {-1.0f}},                        // shorter than one object plus a step
        {100.0f, 2.0f, 7, {1.75f, 5.5f, 9.25f, 13.0f}},  // seven at the most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        f32 out[ROADBLOCK_OBJECTS];
        ASSERT_EQ(RoadBlockSpots(c.length, c.object, out), c.steps);
        // The table holds four spots, so for the seven-step case only the first four are compared.
        for (int k = 0; k < c.steps && k < 4; ++k) EXPECT_NEAR(out[k], c.spots[k], 1e-5f) << k;
    }
}

TEST(RoadBlocks, TheAirBaseUsesItsOwnObjectsAndTheMissionsRequestStartsAndStopsThem) {
    auto level = std::make_unique<LevelRecord>();
    std::memset(static_cast<void*>(level.get()), 0, sizeof(LevelRecord));
    LevelRecord* saved = g_currentLevel;
    // The constructor picks the object type from g_currentLevel, so the record must be in place
    // before each instance is made; the old pointer is put back afterwards.
    g_currentLevel = level.get();
    for (const char* name : {"AirBase", "airbase", "City"}) {
        level->name = name;
        RoadBlocks rb;
        // strcmp gives zero only for "City", so both spellings of the air base expect the air base
        // type.
        EXPECT_EQ(rb.objectType, std::strcmp(name, "City") ? ROADBLOCK_TYPE_AIRBASE : ROADBLOCK_TYPE) << name;
    }
    g_currentLevel = saved;

    RoadBlocks rb;
    EXPECT_TRUE(RoadBlocksPresent());
    rb.EnterLevel(nullptr, nullptr, nullptr);
    EXPECT_EQ(rb.enabled, 0);
    RoadBlocksActivate("NoSuchSpline");
    rb.Process(nullptr, nullptr);
    EXPECT_EQ(rb.enabled, 1);
    EXPECT_STREQ(rb.splineName, "NoSuchSpline");
    EXPECT_EQ(rb.spline, nullptr);  // not found: nothing is built
    // Ten seconds in all, enough for the 2 s spawn timer to run out several times with neither
    // spline nor player.
    for (int i = 0; i < 100; ++i) rb.Update(nullptr, 0.1f);
    EXPECT_EQ(rb.liveCount, 0u);
    RoadBlocksClear();
    // The cleared request reaches the module only through Process, which calls Stop.
    rb.Process(nullptr, nullptr);
    EXPECT_EQ(rb.enabled, 0);
    EXPECT_STREQ(rb.splineName, "");
}

TEST(RoadBlocks, AReleasedObjectLeavesItsRoadblockAndTheLastOneFreesIt) {
    RoadBlocks rb;
    RoadBlock& b = rb.blocks[3];
    // Handles are written by hand; ObjectReleased compares values only and needs no real objects.
    b.handles[0] = 0x0102;
    b.handles[4] = 0x0107;
    b.liveCount = 2;
    b.segment = 6;
    RoadBlocks::ObjectReleased(0x0107);
    EXPECT_EQ(b.handles[4], PHYSOBJ_HANDLE_NONE);
    EXPECT_EQ(b.liveCount, 1);
    RoadBlocks::ObjectReleased(0x0999);  // not one of ours
    EXPECT_EQ(b.liveCount, 1);
    RoadBlocks::ObjectReleased(0x0102);
    // The count is zero but segment is still 6. Only the recount in Update resets it, and that
    // runs only while enabled, hence the Start below.
    EXPECT_FALSE(b.InUse());
    // Without a physics-object manager its objects are gone: the next frame
    // frees the record.
    rb.Start("x");
    rb.Update(nullptr, 0.1f);
    EXPECT_EQ(b.segment, -1);
}

// A level with a physics world, the roadblock object's type, a spline
// along z and a footpath beside it for the guards.
class RoadBlockWorldTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AddModel("crate_mdl");
        RouteNetworksReset();
        RouteNetwork::SetWorldSize(400.0f);
        RouteWriterFile paths;
        paths.splines.push_back(RouteWriterPolyline(RouteWriterLine(4.0f, 80.0f, 4.0f, 140.0f, 13), false));
        paths.splines.back().lane = 2.0f;
        const std::vector<u8> image = RouteFileImage(paths);
        u8* cursor = routeMemory_.data();
        // The reader gets its memory from routeMemory_ through cursor. The buffer is a fixture
        // member, so it is still there while the test uses the network.
        ASSERT_EQ(RouteFileRead(image.data(), image.size(), "PSpline.rn", &g_pedestrianNetwork, false, &cursor,
                                routeMemory_.data() + routeMemory_.size()),
                  ROUTE_FILE_LOADED);
        pool_.reset(new Pedestrian[PED_POOL]);
        peds_ = std::make_unique<Pedestrians>(pool_.get());
        PedCrowd& c = peds_->crowd;
        c.typeCount = 1;
        for (u32& n : c.listCounts) n = 0;
        c.types[0] = PedCharacterType{};
        c.types[0].kind = PED_KIND_POLICE;
        // The single character type, index 0, is entered in the police list and in list 0, so a
        // guard has a type to draw from.
        c.lists[PED_KIND_POLICE][c.listCounts[PED_KIND_POLICE]++] = 0;
        c.lists[0][c.listCounts[0]++] = 0;
    }
    void TearDown() override {
        // The pedestrians go first, while their pool, the route network and the world still exist.
        peds_.reset();
        // Only the destructor runs here; the manager's storage is not freed by this call.
        if (g_physMan) g_physMan->~PhysMan();
        RouteNetworksReset();
        WorldTest::TearDown();
    }
    std::vector<u8> routeMemory_ = std::vector<u8>(1u << 20);
    std::unique_ptr<Pedestrian[]> pool_;
    std::unique_ptr<Pedestrians> peds_;
};

TEST_F(RoadBlockWorldTest, ARoadblockRisesOnTheSplineWithAGuardBehindEachObjectAndGoesWhenThePlayerLeaves) {
    RigoScene* w = MakeWorld(700);
    AddGround(w);
    // BlockRoad has three points, but segments start at even points and need a second one. Only
    // 100 to 114 is tried, which is why the spots below are computed for 14 m.
    SetPointLists({{"AREA_400", {{0, 0, 40}}}, {"BlockRoad", {{0, 0, 100}, {0, 0, 114}, {0, 0, 130}}}});
    WriteTypes({PhysObjTypeSpec{ROADBLOCK_TYPE, "crate_mdl"}.Number("IncreaseNumObj", 20)});
    MakeManager();
    VuVec size;
    PhysMan::TypeSize(g_physManData, ROADBLOCK_TYPE, &size);
    f32 spots[ROADBLOCK_OBJECTS];
    const int steps = RoadBlockSpots(14.0f, size.z, spots);
    int expected = 0;
    for (int k = 0; k < steps; ++k) expected += spots[k] >= 0.0f;
    ASSERT_GT(expected, 0);

    RoadBlocks rb;
    rb.Start("BlockRoad");
    ASSERT_NE(rb.spline, nullptr);
    // The segment's midpoint is at z 107, so the squared distance is 3600, between the limits of
    // 2500 and 40000.
    const VuVec player(-60.0f, 0.0f, 107.0f);  // beside the segment, 60 m off
    // Skips the first 2 s wait, so the next Update builds at once.
    rb.spawnTimer = 0.0f;
    rb.Update(&player, 0.1f);
    const RoadBlock& b = rb.blocks[0];
    EXPECT_EQ(b.segment, 0);
    EXPECT_EQ(b.liveCount, expected);
    for (int k = 0; k < steps; ++k) {
        PhysObj* o = b.handles[k] != PHYSOBJ_HANDLE_NONE ? PhysMan::ObjectOf(g_physManData, (PhysObjHandle)b.handles[k])
                                                          : nullptr;
        EXPECT_EQ(o != nullptr, spots[k] >= 0.0f) << k;
        if (!o) continue;
        const VuMtx& m = o->body->GetTransform();
        // The random shift moves objects along x only, so z can be compared closely with the
        // computed spot.
        EXPECT_NEAR(m.m[14], 100.0f + spots[k], 1e-3f) << k;
        EXPECT_TRUE(o->IsReleased());
        EXPECT_EQ(o->removalTimer, ROADBLOCK_HOLD_TICKS);
    }
    // A guard for each object, armed, on the side away from the player.
    int guards = 0;
    for (int i = PED_PATH_SLOTS; i < PED_POOL; ++i) {
        const Pedestrian& g = pool_[i];
        if (!g.Alive()) continue;
        ++guards;
        EXPECT_TRUE(g.Has(PED_ARMED) && g.Has(PED_ALERT));
        EXPECT_EQ(g.State(), PED_STAND);
        // The objects stand within 1.5 m of x 0 and the guards 3 m further from the player, so x
        // lies between 1.5 and 4.5.
        EXPECT_GT(g.position.x, 0.0f);
    }
    EXPECT_EQ(guards, expected);
    EXPECT_EQ(peds_->aliveCount, expected);
    // The next try comes 2 s later and the segment is taken: nothing more.
    rb.Update(&player, 0.1f);
    EXPECT_EQ(rb.blocks[1].liveCount, 0);
    EXPECT_EQ(rb.liveCount, 1u);
    // Behind the camera but within 300 m it stays; beyond, its objects go
    // and the record is free the frame after.
    const VuVec near(0.0f, 0.0f, -150.0f), far(0.0f, 0.0f, -250.0f);
    // From z -150 to the midpoint at 107 is 257 m, inside the 300 m limit; from -250 it is 357 m.
    rb.Update(&near, 0.1f);
    EXPECT_EQ(rb.liveCount, 1u);
    rb.Update(&far, 0.1f);
    // The first far update releases the objects after its recount, so a second one is needed to
    // find the record empty and reset its segment.
    rb.Update(&far, 0.1f);
    EXPECT_EQ(rb.liveCount, 0u);
    EXPECT_EQ(rb.blocks[0].segment, -1);
    for (u32 h : rb.blocks[0].handles) EXPECT_EQ(h, PHYSOBJ_HANDLE_NONE);
}

}  // namespace
