// The target manager's rules: the aim score, the choice, the aim test, the
// hold and the suppression.
#include "game/hud/hud/targetmanager.h"
#include "game/hud/hud/targetbodies_testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/world/records/physobj.h"

namespace {

// Everything below aims straight down +z from the origin, so x is the sideways offset, and a
// target's angle off the aim can be read from its x against its z.
const VuVec kOrigin(0.0f, 0.0f, 0.0f);
const VuVec kAim(0.0f, 0.0f, 1.0f);

TEST(TargetManager, TheChoiceFollowsAngleClassWeightAndDistance) {
    struct Case {
        const char* what;
        TargetCandidate candidates[3];
        int count;
        bool vehicle, hadCurrent;
        // Preset into bestScore before the call. The plain cases leave it at 0 and still expect a
        // winner with a positive score, so the plain choice must not measure candidates against
        // the stored value.
        f32 storedBest;
        s32 want;
    };
    // Off the aim, (4, 0, 40) and (2, 0, 20) lie at the same angle, so the squared distances
    // decide: 1616 against 404. In the vehicle case classes 6 and 3 weigh less than the stored 50
    // and class 2 does not. The last lighter one wins, index 1, even though it stands at 90 and
    // index 0 at 20.
    const Case cases[] = {
        {"equal scores keep the first", {{VuVec(0, 0, 20), 2}, {VuVec(0, 0, 20), 2}}, 2, false, false, 0.0f, 0},
        {"a creature beats a vehicle at the same place", {{VuVec(3, 0, 20), 2}, {VuVec(3, 0, 20), 6}}, 2, false,
         false, 0.0f, 1},
        {"nearer to the aim wins", {{VuVec(10, 0, 20), 1}, {VuVec(1, 0, 20), 1}}, 2, false, false, 0.0f, 1},
        {"on the aim line every score is 0: the first wins", {{VuVec(0, 0, 40), 1}, {VuVec(0, 0, 20), 1}}, 2,
         false, false, 0.0f, 0},
        {"off the aim the nearer wins", {{VuVec(4, 0, 40), 1}, {VuVec(2, 0, 20), 1}}, 2, false, false, 0.0f, 1},
        {"in a vehicle with a target: the last lighter class", {{VuVec(0, 0, 20), 6}, {VuVec(0, 0, 90), 3},
         {VuVec(0, 0, 20), 2}}, 3, true, true, 50.0f, 1},
        {"in a vehicle with nothing lighter: none", {{VuVec(0, 0, 20), 2}}, 1, true, true, 50.0f, -1},
        {"no candidate", {}, 0, false, false, 0.0f, -1},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so a best score left by one choice cannot reach the next.
        TargetManager m;
        m.bestScore = c.storedBest;
        EXPECT_EQ(m.Choose(kOrigin, kAim, kAimRowTable[0], c.candidates, c.count, c.vehicle, c.hadCurrent), c.want)
            << c.what;
    }
}

TEST(TargetManager, TheAimScoreCapsTheAngleShareAtTheRowsCone) {
    const TargetCandidate ahead{VuVec(0, 0, 10), 1};
    // Dead ahead the angle share is 0, and as a factor it makes the whole score 0 whatever the
    // weight or distance.
    EXPECT_FLOAT_EQ(TargetManager::AimScore(kOrigin, kAim, kAimRowTable[0], ahead), 0.0f);
    // 90 degrees off a 60 degree cone: share capped at 1, weight 100, 100 squared.
    const TargetCandidate side{VuVec(10, 0, 0), 1};
    EXPECT_FLOAT_EQ(TargetManager::AimScore(kOrigin, kAim, kAimRowTable[0], side), 100.0f * 100.0f);
}

TEST(TargetManager, TheAimTestKeepsItsRangesAndConeAndAHeldTargetForAWhile) {
    struct Case {
        int row;
        VuVec target;
        bool pass;
    };
    // Row 0 reaches from 10 to 200 with both bounds included, and a target behind fails it. Row 5
    // takes a target about 179 degrees off the aim. Its last target is 30 up and 90 degrees to the
    // side, and still passes.
    for (const Case& c : {Case{0, VuVec(0, 0, 10), true}, Case{0, VuVec(0, 0, 9.9f), false},
                          Case{0, VuVec(0, 0, 200), true}, Case{0, VuVec(0, 0, 200.1f), false},
                          Case{0, VuVec(0, 0, -50), false}, Case{5, VuVec(1, 0, -50), true},
                          Case{5, VuVec(50, 30, 0), true}})
        EXPECT_EQ(TargetManager::AimTest(kOrigin, kAim, c.target, nullptr, kAimRowTable[c.row], false), c.pass)
            << c.row << " " << c.target.x << "," << c.target.z;

    // The hold runs down by this global frame time, not by a time passed to the test, so it has to
    // be set before the loop.
    GameFrameTime = 1.0f / 30.0f;
    TargetRecord held;
    held.hold = 0.1f;
    // About 79 degrees off the aim, a cosine near 0.2 against row 4's 0.707, but 51 away and so
    // well within its range of 200. The cone alone refuses it, which leaves the hold to decide.
    const VuVec outside(50, 0, 10);
    int kept = 0;
    while (TargetManager::AimTest(kOrigin, kAim, outside, &held, kAimRowTable[4], true) && kept < 100) ++kept;
    // Each call outside the cone takes 1/30 from the hold of 0.1: two calls leave about 0.067 and
    // 0.033, and the third uses up the rest and fails.
    EXPECT_EQ(kept, 2);
}

TEST(TargetManager, TheHoldAndTheSuppressionRunOut) {
    TargetManager m;
    // The hold is a global that outlives any one manager, so it is cleared here to drop what
    // another test left.
    g_targetHold = TargetHold{};
    TargetLockHold(0.5f);
    m.Suppress();
    int frames = 0;
    while (m.Suppressed() && frames < 1000) {
        m.Step(0.1f);
        ++frames;
        // The hold of 0.5 s is checked after 0.4 s and 0.6 s. Frame 5 falls right on the limit,
        // where the rounding of repeated 0.1 steps would decide, so it is not checked.
        if (frames == 6) {
            EXPECT_EQ(g_targetHold.on, 0);
        }
        if (frames == 4) {
            EXPECT_EQ(g_targetHold.on, 1);
        }
    }
    // The 2 s of suppression take 20 steps of 0.1 s, and the frame counter goes up by one per step
    // whatever the time passed.
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(m.frame, 20);

    for (TargetRecord& r : m.poolA) r.flags = kTargetInUse;
    EXPECT_EQ(TargetManager::FreeRecord(m.poolA), nullptr);
    m.Reset();
    EXPECT_EQ(TargetManager::FreeRecord(m.poolA), &m.poolA[0]);
}

}  // namespace

// ---- searches over a stand-in world ----

namespace search {

// The world of one test: the quick-cast hits, the points a wall hides, the
// player at the origin.
struct World {
    // Handed out by the query as they stand, in this order, which matters where equal scores keep
    // the first.
    std::vector<TargetEntry> entries;
    std::vector<VuVec> hidden;
    u32 camera = 0;
};
// The world's entries are plain function pointers, so the lambdas in SetUp cannot capture the
// fixture and reach the running test's world through this pointer.
World* g_world = nullptr;

// Compares with a small tolerance, because a ray's end is an aim point the manager works out and
// may not match the listed point to the last bit.
bool Near(const VuVec& a, const VuVec& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

class TargetSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The bodies come from a kit heap of the test's own.
        TargetBodiesBegin();
        g_world = &world_;
        g_targetHold = TargetHold{};
        // An int's address passes for the player. It must never be read as a creature; the
        // position entry below ignores its argument, and the other creature entries stay null.
        g_gameState.player = reinterpret_cast<Creature*>(&playerStandIn_);
        g_targetWorld = TargetWorldOps{};
        // Ignores the centre and the radius, so targets out of reach are offered too and the
        // manager's own tests have to refuse them. It stops writing at max and returns the number
        // written.
        g_targetWorld.query = [](const VuVec&, f32, u32 mask, TargetEntry* out, s32 max) -> s32 {
            EXPECT_EQ(mask, kTargetPoolMask);
            s32 n = 0;
            for (const TargetEntry& e : g_world->entries)
                if (n < max) out[n++] = e;
            return n;
        };
        // Looks at the ray's end and not at its start. The distance of 3 is well over the 0.0001
        // below which a hit counts as clear, and it is written on a hit alone.
        g_targetWorld.rayCast = [](const VuVec&, const VuVec& to, f32* d) -> int {
            for (const VuVec& h : g_world->hidden)
                if (Near(h, to)) {
                    *d = 3.0f;
                    return 1;
                }
            return 0;
        };
        // Reads the world at each call, so a test can switch the camera's flags between two
        // searches.
        g_targetWorld.cameraFlags = [] { return g_world->camera; };
        g_targetWorld.creaturePosition = [](Creature*) { return VuVec(0.0f, 0.0f, 0.0f); };
        // No camera made current: every point lies on the screen's centre,
        // the hint point of a HUD without its reticle.
        objects_.reserve(16);
    }
    void TearDown() override {
        // The entries go before g_world is cleared, since the lambdas read through that pointer
        // without a null check.
        g_targetWorld = TargetWorldOps{};
        g_gameState.player = nullptr;
        g_world = nullptr;
        objects_.clear();
        TargetBodiesEnd();
    }
    // An object target of a class at a point, with an id.
    TargetEntry& Add(s32 cls, VuVec at, u32 id, u8 categories = 0) {
        objects_.push_back(TargetBody(at, id));
        // The creature pointer stays null, so Add suits the object classes; a class 6 entry would
        // need a creature behind it.
        TargetEntry e;
        e.position = at;
        e.cls = (u8)cls;
        e.categories = categories;
        e.object = objects_.back();
        world_.entries.push_back(e);
        // The reference holds until the next Add, whose push_back may move the entries.
        return world_.entries.back();
    }
    PhysObj* Object(size_t i) { return objects_[i]; }

    World world_;
    TargetManager manager_;
    int playerStandIn_ = 0;
    std::vector<PhysObj*> objects_;
};

const VuVec kAhead(0.0f, 0.0f, 1.0f);

TEST_F(TargetSearch, APlainSearchPicksByScoreSightCategoryAndRange) {
    struct Case {
        const char* what;
        std::vector<std::pair<s32, VuVec>> targets;
        // Indices into targets; each one's point is put behind the wall.
        std::vector<int> hidden;
        u8 categories[3];
        u8 required, excluded;
        int want;  // index of the target held, -1 none
    };
    // The first pair stands 0.3 off the aim on purpose: on the aim line both would score 0 and the
    // first would win whatever its weight. In the category cases target 0 is dead ahead with a
    // score of 0 and would win, so the masks alone turn the choice to target 1.
    const Case cases[] = {
        {"a creature-weight class beats a vehicle at the same place", {{2, {0.3f, 0, 20}}, {7, {0.3f, 0, 20}}}, {}, {}, 0, 0, 1},
        {"equal scores keep the first", {{2, {0, 0, 20}}, {2, {0, 0, 20}}}, {}, {}, 0, 0, 0},
        {"a target behind a wall is never chosen", {{1, {0, 0, 5}}, {1, {0.5f, 0, 60}}}, {0}, {}, 0, 0, 1},
        {"only a wall: nothing", {{1, {0, 0, 5}}}, {0}, {}, 0, 0, -1},
        {"beyond the row's range", {{1, {0, 0, 250}}}, {}, {}, 0, 0, -1},
        {"required categories", {{1, {0, 0, 20}}, {1, {0.2f, 0, 30}}}, {}, {0x1, 0x3}, 0x2, 0, 1},
        {"excluded categories", {{1, {0, 0, 20}}, {1, {0.2f, 0, 30}}}, {}, {0x4, 0x0}, 0, 0x4, 1},
        {"a class that cannot be locked", {{5, {0, 0, 20}}}, {}, {}, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // Assigned in place, so g_world still points at the same object.
        world_ = World{};
        objects_.clear();
        manager_.Reset();
        // Ids start at 10, which gives the index back as id minus 10 and keeps clear of 0, an id
        // that cannot be locked.
        for (size_t i = 0; i < c.targets.size(); ++i) Add(c.targets[i].first, c.targets[i].second, 10 + (u32)i, c.categories[i]);
        for (int h : c.hidden) world_.hidden.push_back(c.targets[(size_t)h].second);
        TargetRecord* held = nullptr;
        const bool got = manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, c.required, c.excluded);
        EXPECT_EQ(got, c.want >= 0) << c.what;
        if (c.want >= 0 && held) {
            EXPECT_EQ(held->id, 10 + c.want) << c.what;
            EXPECT_TRUE(held->flags & kTargetInUse) << c.what;
            // With the lock argument at 0 the record comes from poolB; lock searches take theirs
            // from poolA.
            EXPECT_TRUE(held >= manager_.poolB && held < manager_.poolB + kTargetPoolSize) << c.what;
        }
    }
}

TEST_F(TargetSearch, AHeldTargetIsKeptUntilItsObjectIsReusedOrSuppressed) {
    Add(1, VuVec(0, 0, 20), 10);
    TargetRecord* held = nullptr;
    ASSERT_TRUE(manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, 0, 0));
    TargetRecord* first = held;
    // The same target again keeps the same record and takes no second one.
    ASSERT_TRUE(manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(held, first);
    int used = 0;
    // Counts the records in use: a second one would mean that the repeated call picked again
    // without giving the first back.
    for (const TargetRecord& r : manager_.poolB) used += (r.flags & kTargetInUse) ? 1 : 0;
    EXPECT_EQ(used, 1);

    // The object is reused: its id changes and the world no longer offers it.
    Object(0)->serial = 99;
    world_.entries.clear();
    EXPECT_FALSE(manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(held, nullptr);
    // Still a valid pointer after the release, since records are slots of the manager's pool and
    // giving one back clears its in-use bit.
    EXPECT_FALSE(first->flags & kTargetInUse);

    // The camera's flag suppresses every target for 2 s of game time.
    Add(1, VuVec(0, 0, 20), 11);
    world_.camera = kTargetCameraSuppress;
    // One call under the flag is enough to start the suppression, which then outlasts the flag
    // cleared on the next line.
    EXPECT_FALSE(manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, 0, 0));
    world_.camera = 0;
    int frames = 0;
    while (!manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, 0, 0) && frames < 100) {
        manager_.Step(0.1f);
        ++frames;
    }
    // Acquire does not run the timer down itself; Step does, so the target comes back after 20
    // steps of 0.1 s.
    EXPECT_EQ(frames, 20);
}

TEST_F(TargetSearch, AllRecordsInUseGiveNoTarget) {
    Add(1, VuVec(0, 0, 20), 10);
    // The target itself could be locked; the search fails for want of a free record. Filling poolB
    // is enough because this is not a lock search.
    for (TargetRecord& r : manager_.poolB) r.flags = kTargetInUse;
    TargetRecord* held = nullptr;
    EXPECT_FALSE(manager_.Acquire(VuVec(0, 0, 0), kAhead, 0, &held, 0, 0, 0, 0, 0, 0));
}

TEST(TargetManager, TheScreenTestsDistanceFromTheHintPoint) {
    struct Case {
        f32 dx, dy, size;
        bool driving, pass;
    };
    // The size factor stretches the height alone: 30 down fails at size 1 (limit 25) and passes at
    // 1.5 (limit 37.5). Driving gives 50 across and 125 down, and the sign of the offset does not
    // matter.
    for (const Case& c : {Case{25.0f, 0.0f, 1.0f, false, true}, Case{25.1f, 0.0f, 1.0f, false, false},
                          Case{-25.0f, 25.0f, 1.0f, false, true}, Case{0.0f, 30.0f, 1.0f, false, false},
                          Case{0.0f, 30.0f, 1.5f, false, true}, Case{50.0f, 125.0f, 1.0f, true, true},
                          Case{50.1f, 0.0f, 1.0f, true, false}})
        EXPECT_EQ(TargetNearHint(c.dx, c.dy, c.size, c.driving), c.pass) << c.dx << "," << c.dy;
}

// ---- homing shots ----

TEST_F(TargetSearch, AHomingShotKeepsItsLockInItsConeAndPicksTheBestOtherwise) {
    Add(1, VuVec(10, 0, 40), 10);
    Add(1, VuVec(1, 0, 40), 11);
    Add(1, VuVec(0, 0, 5), 12);  // too near for the row
    // A copy, as the hold is changed further down. The shot keeps a pointer to it, so the change
    // reaches the next update.
    AimRow row = kAimRowTable[0];
    TargetRecord* lock = nullptr;
    HomingShotView shot{VuVec(0, 0, 0), kAhead, &row, &lock, 3, 0};
    ASSERT_TRUE(manager_.UpdateHomingLock(shot));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->id, 11);  // nearest the line of flight
    EXPECT_FLOAT_EQ(lock->hold, row.hold);

    // Flying away from it: the lock holds while its hold value runs down.
    row.hold = 0.25f;
    lock->hold = 0.25f;
    shot.direction = VuVec(0.0f, 0.0f, -1.0f);
    // With nothing left to pick, a lost lock cannot be replaced in the same call, and the count
    // below measures the hold alone.
    world_.entries.clear();
    GameFrameTime = 0.1f;
    int kept = 0;
    while (manager_.UpdateHomingLock(shot) && kept < 10) ++kept;
    // The hold of 0.25 loses 0.1 per update: 0.15, then 0.05, and the third update runs it out.
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(lock, nullptr);
}

TEST_F(TargetSearch, AHomingShotLosesAHiddenLockOneFrameInFourUnlessOfKindNine) {
    Add(1, VuVec(0, 0, 40), 10);
    const AimRow row = kAimRowTable[0];
    for (u32 kind : {3u, 9u}) {
        manager_.Reset();
        world_.hidden.clear();
        TargetRecord* lock = nullptr;
        HomingShotView shot{VuVec(0, 0, 0), kAhead, &row, &lock, kind, 0};
        ASSERT_TRUE(manager_.UpdateHomingLock(shot));
        // Hidden after the lock is taken, because a pick would refuse a hidden target from the
        // start.
        world_.hidden.push_back(VuVec(0, 0, 40));
        int frames = 0;
        while (manager_.UpdateHomingLock(shot) && frames < 8) {
            // A step of zero seconds moves the frame counter on without running any timer down.
            manager_.Step(0.0f);
            ++frames;
        }
        if (kind == 9)
            EXPECT_EQ(frames, 8) << "kind 9 never checks the line of sight";
        else
            EXPECT_EQ(frames, 3) << "the check runs on frames whose two low bits are set";
    }
}

TEST_F(TargetSearch, AnObjectWithoutAnIdCannotBeLocked) {
    // The target is in range and dead ahead; its id of 0 is the one reason to refuse it.
    Add(1, VuVec(0, 0, 40), 0);
    const AimRow row = kAimRowTable[0];
    TargetRecord* lock = nullptr;
    EXPECT_FALSE(manager_.PickForShot(VuVec(0, 0, 0), kAhead, row, &lock, 0, 0));
    EXPECT_EQ(lock, nullptr);
}

// The creatures' call: the not-player word is the aim row, the lock bit
// chooses the lock pool, the last two words are the required and excluded
// categories.
TEST_F(TargetSearch, TheCreaturesCallMapsItsWordsOntoTheSearch) {
    Add(1, VuVec(0, 0, 20), 10, 0x0);
    Add(1, VuVec(0.2f, 0, 30), 11, 0x2);
    struct Case {
        const char* what;
        u32 notPlayer;
        int lock, required, excluded;
        int got, id;
        bool lockPool;
    };
    // Target 10 is dead ahead and wins unless a mask rules it out. The last case uses 18, the
    // first number past the table's rows 0 to 17.
    const Case cases[] = {
        {"category 2 required", 0, 0, 2, 0, 1, 11, false},
        {"category 2 excluded", 0, 0, 0, 2, 1, 10, false},
        {"a lock search of a creature's row", 1, 1, 2, 0, 1, 11, true},
        {"no row of that number", kAimRows, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        manager_.Reset();
        void* held = nullptr;
        EXPECT_EQ(TargetAcquireForCreature(&kOrigin, &kAhead, c.notPlayer, &held, c.lock, 0, 0, 0, c.required, c.excluded),
                  c.got)
            << c.what;
        if (!c.got) {
            EXPECT_EQ(held, nullptr) << c.what;
            continue;
        }
        TargetRecord* r = static_cast<TargetRecord*>(held);
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->id, c.id) << c.what;
        const TargetRecord* pool = c.lockPool ? manager_.poolA : manager_.poolB;
        EXPECT_TRUE(r >= pool && r < pool + kTargetPoolSize) << c.what;
        EXPECT_EQ(manager_.lock, c.lockPool ? 1 : 0) << c.what;
    }
}

// A vehicle weapon's call: its own row copy (here a range of 50), the
// first mask the categories it wants and the second those it refuses, the
// held record handed in and back; the artillery keeps a hidden lock.
TEST_F(TargetSearch, AVehicleWeaponKeepsOrPicksWithItsRowAndMasks) {
    Add(1, VuVec(0, 0, 20), 10, 0x4);
    Add(1, VuVec(0.2f, 0, 30), 11, 0x4 | 0x10);
    Add(1, VuVec(0, 0, 60), 12, 0x4);  // beyond the row's range
    // An aim cosine of -1 opens the cone all the way round, so range, categories and sight are
    // left to refuse a target.
    const f32 row[7] = {50.0f, 0.0f, -1.0f, 0.998f, 5.0f, 50.0f, 0.0f};
    struct Case {
        const char* what;
        u32 wanted, refused;
        // 0 stands for no target, which is free to use because the real ids start at 10.
        int id;
    };
    // The mask 0x12 shares just the bit 0x10 with target 11, and one shared bit is enough to
    // refuse it.
    const Case cases[] = {
        {"the nearer of the wanted", 0x4, 0x0, 10},
        {"category 0x10 wanted", 0x10, 0x0, 11},
        {"category 0x10 refused", 0x4, 0x12, 10},
        {"nothing of category 0x8", 0x8, 0x0, 0},
    };
    for (const Case& c : cases) {
        manager_.Reset();
        void* held = nullptr;
        EXPECT_EQ(TargetLockForVehicleWeapon(&kOrigin, &kAhead, row, c.wanted, c.refused, 0, &held), c.id ? 1 : 0)
            << c.what;
        if (!c.id) {
            EXPECT_EQ(held, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(held, nullptr) << c.what;
        EXPECT_EQ(static_cast<TargetRecord*>(held)->id, c.id) << c.what;
    }

    // Held and then hidden behind a wall: a gun gives it back on the next
    // sight check, the artillery keeps it.
    for (int artillery : {0, 1}) {
        manager_.Reset();
        world_.hidden.clear();
        void* held = nullptr;
        ASSERT_EQ(TargetLockForVehicleWeapon(&kOrigin, &kAhead, row, 0x4, 0, artillery, &held), 1);
        void* first = held;
        world_.hidden.push_back(VuVec(0, 0, 20));
        // The second target is hidden as well, or the gun would move over to it on losing the
        // first and the loop would not end at frame 3.
        world_.hidden.push_back(VuVec(0.2f, 0, 30));
        int frames = 0;
        while (TargetLockForVehicleWeapon(&kOrigin, &kAhead, row, 0x4, 0, artillery, &held) && frames < 8) {
            EXPECT_EQ(held, first) << "the held record is kept, not picked again";
            manager_.Step(0.0f);
            ++frames;
        }
        // 8 is the loop's own cap, so for the artillery it means that the lock was never lost.
        EXPECT_EQ(frames, artillery ? 8 : 3) << "artillery " << artillery;
        if (!artillery) {
            EXPECT_EQ(held, nullptr);
        }
    }
}

}  // namespace search

// Without a target manager nothing is held and a weapon's record stays.
TEST(TargetManager, WithoutAManagerAVehicleWeaponHoldsNothing) {
    // Holds only if the managers of earlier tests have taken themselves out of the global pointer
    // when destroyed.
    ASSERT_EQ(g_targetManager, nullptr);
    const f32 row[7] = {50.0f, 0.0f, -1.0f, 0.998f, 5.0f, 50.0f, 0.0f};
    TargetRecord kept;
    void* held = &kept;
    EXPECT_EQ(TargetLockForVehicleWeapon(&kOrigin, &kAim, row, 0x4, 0x12, 0, &held), 0);
    EXPECT_EQ(held, &kept);
}

// Without a target manager nothing is held and the creature's record stays.
TEST(TargetManager, WithoutAManagerTheCreaturesCallHoldsNothing) {
    ASSERT_EQ(g_targetManager, nullptr);
    TargetRecord kept;
    void* held = &kept;
    EXPECT_EQ(TargetAcquireForCreature(&kOrigin, &kAim, 0, &held, 1, 0, 0, 0, 2, 0), 0);
    EXPECT_EQ(held, &kept);
}

// The vehicle weapons copy a row's seven words; a row outside the table
// leaves them their own.
TEST(TargetManager, TheClassRowsAreTheAimConeRows) {
    f32 row[7];
    ASSERT_EQ(TargetClassRow(4, row), 1);
    const f32 tank[7] = {200, 0, 0.707f, 0.998f, 5, 200, 0};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(row[i], tank[i]) << i;
    // Row 15 carries a flag of 1, which shows that the whole-number flag is handed out as a float
    // in the seventh word.
    ASSERT_EQ(TargetClassRow(15, row), 1);
    EXPECT_FLOAT_EQ(row[0], 260.0f);
    EXPECT_FLOAT_EQ(row[6], 1.0f);
    // A marker no row's range would hold, so a write by either refused call would show. 18 and -1
    // are the nearest numbers outside the table on each side.
    row[0] = -7.0f;
    EXPECT_EQ(TargetClassRow(18, row), 0);
    EXPECT_EQ(TargetClassRow(-1, row), 0);
    EXPECT_FLOAT_EQ(row[0], -7.0f);
}
