#include "game/world/managers/pickups.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/shell/gametime.h"
#include "game/world/world_testkit.h"

namespace {

// A stand-in player: a position, a radius and its energy.
struct TestPlayer {
    VuVec position;
    f32 energy = 50.0f, most = 100.0f;
    bool vehicle = false;
};
TestPlayer* g_player = nullptr;

class PickupTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap.assign(64 * 1024, 0);
        u8* cursor = heap.data();
        u8* end = heap.data() + heap.size();
        pm = new (&storage) PickupManager(&cursor, &end);
        g_player = &player;
        PickupPlayerLinks l{};
        l.player = [] { return g_player ? reinterpret_cast<Creature*>(g_player) : nullptr; };
        l.state = [](Creature* c, PickupPlayer* out) {
            const TestPlayer* p = reinterpret_cast<TestPlayer*>(c);
            out->position = p->position;
            out->radius = 1.0f;
            out->vehicleForm = p->vehicle;
        };
        l.energy = [](Creature* c) { return reinterpret_cast<TestPlayer*>(c)->energy; };
        l.maxEnergy = [](Creature* c) { return reinterpret_cast<TestPlayer*>(c)->most; };
        l.setEnergyAllForms = [](Creature* c, f32 e) { reinterpret_cast<TestPlayer*>(c)->energy = e; };
        PickupSetPlayerLinks(&l);
    }
    void TearDown() override {
        pm->~PickupManager();
        PickupSetPlayerLinks(nullptr);
        g_player = nullptr;
    }
    static VuMtx At(f32 x, f32 y, f32 z) {
        VuMtx m = VxMtxIdentity;
        m.m[12] = x, m.m[13] = y, m.m[14] = z;
        return m;
    }
    void Frames(int n, f32 f = 1.0f / 60.0f) {
        GameFrameTime = f;
        for (int i = 0; i < n; ++i) pm->Step(f);
    }

    std::vector<u8> heap;
    alignas(PickupManager) unsigned char storage[sizeof(PickupManager)];
    PickupManager* pm = nullptr;
    TestPlayer player;
};

TEST_F(PickupTest, SpawnLimitsByKindAndCount) {
    EXPECT_EQ(pm->Spawn(0, At(0, 0, 0)), nullptr);
    EXPECT_EQ(pm->Spawn(6, At(0, 0, 0)), nullptr);
    for (u32 k = 1; k <= 5; ++k) ASSERT_NE(pm->Spawn(k <= 3 ? k : 1, At(0, 0, 0)), nullptr);
    EXPECT_EQ(pm->Spawn(2, At(0, 0, 0)), nullptr);  // a sixth of kinds 1..3
    for (int i = 5; i < PICKUP_SLOTS; ++i) ASSERT_NE(pm->Spawn(i % 2 ? 4 : 5, At(0, 0, 0)), nullptr) << i;
    EXPECT_EQ(pm->live, PICKUP_SLOTS);
    EXPECT_EQ(pm->Spawn(4, At(0, 0, 0)), nullptr);
    // A burst pickup flies out and up; a placement pickup does not move.
    EXPECT_FLOAT_EQ(pm->slots[0]->velocity.y, 6.0f);
    EXPECT_FLOAT_EQ(pm->slots[6]->velocity.y, 0.0f);
    pm->Reset();
    EXPECT_EQ(pm->live, 0);
    EXPECT_NE(pm->Spawn(1, At(0, 0, 0)), nullptr);
}

TEST_F(PickupTest, EnergyPickupIsCollectedAfterItsFirstMomentAndFades) {
    player.position = VuVec(0.0f, 0.0f, 0.0f);
    Pickup* p = pm->Spawn(3, At(0, 0, 0));
    ASSERT_NE(p, nullptr);
    p->velocity = VuVec(0.0f, 0.0f, 0.0f);
    p->flags = PICKUP_LANDED;  // landed on the player's feet
    Frames(20);  // 1/3 s: too young to take
    EXPECT_FALSE(p->flags & PICKUP_COLLECTED);
    EXPECT_FLOAT_EQ(player.energy, 50.0f);
    Frames(6);
    EXPECT_TRUE(p->flags & PICKUP_COLLECTED);
    EXPECT_FLOAT_EQ(player.energy, 100.0f);  // 50 + half of 100
    // It fades out over 0.35 s and goes back to the pool.
    Frames(10);
    EXPECT_EQ(pm->live, 1);
    EXPECT_LT(p->alpha, 1.0f);
    Frames(20);
    EXPECT_EQ(pm->live, 0);
    EXPECT_EQ(pm->slots[0], nullptr);

    // A placement pickup is taken at once, and energy never passes the maximum.
    player.energy = 90.0f;
    Pickup* q = pm->Spawn(PICKUP_KIND_PLACEMENT, At(0.5f, 0, 0));
    ASSERT_NE(q, nullptr);
    Frames(1);
    EXPECT_TRUE(q->flags & PICKUP_COLLECTED);
    EXPECT_FLOAT_EQ(player.energy, 100.0f);
}

TEST_F(PickupTest, UncollectedPickupExpiresAndNothingMovesWithoutAPlayer) {
    player.position = VuVec(500.0f, 0.0f, 0.0f);
    Pickup* p = pm->Spawn(4, At(0, 0, 0));
    ASSERT_NE(p, nullptr);
    p->flags = PICKUP_LANDED;
    Frames(14 * 4, 0.25f);  // 14 s
    EXPECT_EQ(pm->live, 1);
    EXPECT_FALSE(p->flags & PICKUP_FADING);
    Frames(4 * 2, 0.25f);
    EXPECT_EQ(pm->live, 0);

    g_player = nullptr;
    Pickup* q = pm->Spawn(1, At(0, 0, 0));
    ASSERT_NE(q, nullptr);
    Frames(100, 0.25f);
    EXPECT_EQ(q->age, 0.0f);
    EXPECT_EQ(pm->live, 1);
}

TEST_F(PickupTest, LandedPickupIsDrawnTowardThePlayer) {
    player.position = VuVec(20.0f, 0.0f, 0.0f);
    Pickup* p = pm->Spawn(1, At(0, 0, 0));
    ASSERT_NE(p, nullptr);
    p->flags = PICKUP_LANDED;
    Frames(30);
    EXPECT_GT(p->matrix.m[12], 0.5f);
    EXPECT_LT(p->matrix.m[12], 20.0f);
}

// The level's "Health" placements: a pickup appears at one the player comes
// within 100 of (but not within 40), three seconds into the level, and fades
// once the player is 120 away.
class PickupPlacementTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetPointLists({{"Health", {{0.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}}}});
        void* mem = LevelHeapAlloc(sizeof(PickupManager), true);
        pm = new (mem) PickupManager(LevelHeapCursorAddress(), LevelHeapEndAddress());
        pm->EnterLevel(nullptr, LevelHeapCursorAddress(), LevelHeapEndAddress());
        g_player = &player;
        PickupPlayerLinks l{};
        l.player = [] { return g_player ? reinterpret_cast<Creature*>(g_player) : nullptr; };
        l.state = [](Creature* c, PickupPlayer* out) {
            out->position = reinterpret_cast<TestPlayer*>(c)->position;
            out->radius = 1.0f;
        };
        PickupSetPlayerLinks(&l);
    }
    void TearDown() override {
        pm->~PickupManager();
        PickupSetPlayerLinks(nullptr);
        g_player = nullptr;
        WorldTest::TearDown();
    }
    void Seconds(f32 s) {
        GameFrameTime = 0.25f;
        for (f32 t = 0.0f; t < s; t += 0.25f) pm->Step(0.25f);
    }

    PickupManager* pm = nullptr;
    TestPlayer player;
};

TEST_F(PickupPlacementTest, APlacementPickupAppearsNearTheHealthPointAndFadesBehindThePlayer) {
    ASSERT_EQ(pm->placementCount, 2);
    player.position = VuVec(60.0f, 0.0f, 0.0f);
    Seconds(2.75f);
    EXPECT_EQ(pm->live, 0);  // the markers arm three seconds in
    Seconds(0.5f);
    ASSERT_EQ(pm->live, 1);  // the far placement stays empty
    Pickup* p = pm->slots[0];
    EXPECT_EQ(p->kind, PICKUP_KIND_PLACEMENT);
    EXPECT_FLOAT_EQ(p->matrix.m[12], 0.0f);
    // Left 130 behind: it fades and goes.
    player.position = VuVec(-130.0f, 0.0f, 0.0f);
    Seconds(0.25f);
    EXPECT_TRUE(p->flags & PICKUP_FADING);
    Seconds(1.0f);  // its 0.35 s fade, a frame at a time
    EXPECT_EQ(pm->live, 0);
    // Too close to appear in view, then far enough: it comes back.
    player.position = VuVec(30.0f, 0.0f, 0.0f);
    Seconds(1.0f);
    EXPECT_EQ(pm->live, 0);
    player.position = VuVec(0.0f, 0.0f, 70.0f);
    Seconds(0.25f);
    EXPECT_EQ(pm->live, 1);
}

}  // namespace
