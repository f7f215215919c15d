// The drone spawner over drones of the test's own: point mode facing the
// player, the alive cap and the 32 slots, the endless and empty counts,
// removals raising the progress, the range-limited despawn, the path-end
// message, the timer blips and the rally point's place on the path network.
#include "game/missions/events/missiondronespawner.h"

#include <deque>

#include "ai/ai_testkit.h"
#include "game/missions/events/events_testkit.h"
#include "game/shell/aihooks.h"
#include "game/vehicles/actors/ddvehicle.h"

struct Drone {
    DDVehicle vehicle;
    VxVec at;
    u32 bits = 0;
    bool removeMe = false;
};

namespace {

using namespace eventtest;

constexpr u32 kType = 0x466687f5;

std::deque<Drone> g_drones;
int g_poolLeft = 0;

class DroneSpawnerTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        g_drones.clear();
        g_poolLeft = 100;
        Splines({{"Road", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}}, {"Route", {{0, 0, 0}, {500, 0, 0}}}});
        MissionDroneHooks h{};
        h.spawn = [](const VuMtx* m, s32, s32) -> Drone* {
            if (g_poolLeft-- <= 0) return nullptr;
            Drone& d = g_drones.emplace_back();
            d.at = VxVec{m->m[12], m->m[13], m->m[14]};
            return &d;
        };
        h.vehicle = [](Drone* d) { return &d->vehicle; };
        h.position = [](Drone* d, VxVec* out) {
            *out = d->at;
            return true;
        };
        h.remove = [](Drone* d) { d->removeMe = true; };
        h.bits = [](Drone* d) { return d->bits; };
        h.setBit = [](Drone* d, u32 bit, bool on) { d->bits = on ? (d->bits | bit) : (d->bits & ~bit); };
        g_missionDroneHooks = h;
        PlacePlayer(300.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        g_missionDroneHooks = MissionDroneHooks{};
        EventTest::TearDown();
    }
    MissionDroneSpawner* Spawner(std::vector<std::string> words) {
        return Create<MissionDroneSpawner>(kType, "Drones", words);
    }
    // The creature manager deletes the drones marked for removal.
    void Delete() {
        for (Drone& d : g_drones)
            if (d.removeMe) {
                d.removeMe = false;
                ModuleManager::BroadcastVehicleRemoved(&d.vehicle);
            }
    }
};

TEST_F(DroneSpawnerTest, PointModeWalksTheSplineWithinTheAliveCap) {
    MissionDroneSpawner* s =
        Spawner({Key("SPLINE", "Road"), Key(0x4d180ba2, "-1"), Key("COUNT", "5"), Key(0x3cbb909e, "2")});
    ASSERT_NE(s, nullptr);
    Frames(1);
    ASSERT_EQ(g_drones.size(), 2u);
    EXPECT_FLOAT_EQ(g_drones[0].at.z, 0.0f);
    EXPECT_FLOAT_EQ(g_drones[1].at.z, 50.0f);
    EXPECT_TRUE(g_drones[0].bits & DRONE_BIT_ATTACKS);  // the default
    EXPECT_TRUE(g_drones[0].bits & DRONE_BIT_PAUSES);
    EXPECT_EQ(s->alive, 2);
    // One destroyed: counted, and the next point gets a drone.
    ModuleManager::BroadcastVehicleRemoved(&g_drones[0].vehicle);
    EXPECT_EQ(s->removed, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(s->progress, 0.2f);
    ASSERT_EQ(g_drones.size(), 3u);
    EXPECT_FLOAT_EQ(g_drones[2].at.z, 100.0f);
    // Every drone of the count removed: done.
    for (int round = 0; round < 6; ++round) {
        for (Drone* d : s->drones)
            if (d) d->removeMe = true;
        Delete();
        Frames(1);
    }
    EXPECT_EQ(s->removed, 5);
    EXPECT_EQ(s->spawned, 5);
    EXPECT_FLOAT_EQ(s->progress, 1.0f);
    EXPECT_TRUE(s->flags & MODULE_DONE);
}

TEST_F(DroneSpawnerTest, CountsAndCaps) {
    MissionDroneSpawner* wide = Spawner({Key("SPLINE", "Route"), Key(0x3cbb909e, "40"), Key("COUNT", "10"),
                                         Key(0x4d180ba2, Key(0xb8c8a358))});
    EXPECT_EQ(wide->maxAlive, 32);
    EXPECT_FLOAT_EQ(wide->spacing, 500.0f / 10.0f);
    MissionDroneSpawner* none = Spawner({Key("SPLINE", "Road"), Key("COUNT", "0")});
    MissionDroneSpawner* endless = Spawner({Key("SPLINE", "Road"), Key("COUNT", Key(0x282f97c9)), Key(0x3cbb909e, "1")});
    Frames(2);
    EXPECT_EQ(none->spawned, 0);
    EXPECT_FLOAT_EQ(none->progress, 0.0f);
    EXPECT_EQ(endless->count, DRONE_ENDLESS);
    for (Drone* d : endless->drones)
        if (d) ModuleManager::BroadcastVehicleRemoved(&d->vehicle);
    Frames(1);
    EXPECT_LT(endless->progress, 1e-6f);
    EXPECT_FALSE(endless->flags & MODULE_DONE);
    // An empty pool: tried again each frame.
    g_poolLeft = 0;
    const s32 before = wide->spawned;
    Frames(1);
    EXPECT_EQ(wide->spawned, before);
}

TEST_F(DroneSpawnerTest, TheDefaultSpacingStacksDronesAtThePathStartFacingAlongIt) {
    MissionDroneSpawner* s = Spawner({Key("SPLINE", "Route"), Key("COUNT", "2"), Key(0x069c8b15)});
    Frames(1);
    ASSERT_EQ(g_drones.size(), 2u);
    EXPECT_FLOAT_EQ(g_drones[0].at.x, 0.0f);
    EXPECT_FLOAT_EQ(g_drones[1].at.x, 0.0f);
    EXPECT_EQ(s->spawned, 2);
}

TEST_F(DroneSpawnerTest, RangeLimitedDronesDespawnFarAndCountAsRemoved) {
    MissionDroneSpawner* s = Spawner({Key("SPLINE", "Road"), Key(0x4d180ba2, "-1"), Key("COUNT", "3"),
                                      Key(0xa09151da, "400"), Key(0x069c8b15)});
    Frames(1);
    ASSERT_EQ(s->alive, 3);
    PlacePlayer(2000.0f, 0.0f, 0.0f);
    Run(0.5f);  // the grace at the start
    Delete();
    EXPECT_EQ(s->removed, 3);
    EXPECT_FLOAT_EQ(s->progress, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(s->progress, 1.0f);
}

TEST_F(DroneSpawnerTest, TheMessageShowsAgainAfterAFrameWithNobodyNear) {
    MissionDroneSpawner* s = Spawner({Key("SPLINE", "Road"), Key("COUNT", "1"), Key("FollowSpline", "Route"),
                                      Key(0xa41ec839, "ConvoyNear"), Key(0x069c8b15)});
    ASSERT_NE(s->message, nullptr);
    Frames(1);
    ASSERT_EQ(g_drones.size(), 1u);
    EXPECT_TRUE(g_fakeHud.speechHeads.empty());
    g_drones[0].at = VxVec{480.0f, 0.0f, 0.0f};  // within 50 of the path end
    Frames(3);
    EXPECT_EQ(g_fakeHud.speechHeads.size(), 1u);
    g_drones[0].at = VxVec{300.0f, 0.0f, 0.0f};
    Frames(1);
    g_drones[0].at = VxVec{470.0f, 0.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(g_fakeHud.speechHeads.size(), 2u);
}

// Tracked blips of the timer kind show the share of the timer module's time
// left; with no such module they show nothing left and flash, with one they
// flash once less than a tenth is left.
TEST_F(DroneSpawnerTest, TimerBlipsShowTheTimeLeftAndFlashNearTheEnd) {
    MissionDroneSpawner* s = Spawner({Key("SPLINE", "Road"), Key("COUNT", "1"), Key(0x069c8b15), Key("OBJECT", Key("Car")),
                                      Key(0x50aec0ef), Key(0x3f51f264), "timertag Clock"});
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(Value(s, {0x3f51f264}), 1.0f);
    Frames(1);
    EXPECT_EQ(g_fakeHud.timers, std::vector<std::string>{"0.00 1"});
    MissionModule* clock = Create<MissionModule>(kCreatureType, "Clock", {"time 100"});
    ASSERT_NE(clock, nullptr);
    struct Case {
        f32 left;
        const char* shown;
    };
    for (const Case& c : {Case{50.0f, "0.50 0"}, Case{10.0f, "0.10 0"}, Case{9.0f, "0.09 1"}}) {
        clock->timeLeft = c.left;
        g_fakeHud.timers.clear();
        Frames(1);
        EXPECT_EQ(g_fakeHud.timers, std::vector<std::string>{c.shown}) << c.left;
    }
    EXPECT_TRUE(g_fakeHud.blips2.empty());  // none of the plain kind beside them
}

// In rally mode the rally point is placed on the path network each frame,
// the search starting from the player's own path and connection.
TEST_F(DroneSpawnerTest, TheRallyPointIsPlacedOnThePathNetworkFromThePlayersPath) {
    std::vector<u8> memory((2u << 20) + 16);
    u8* cursor = reinterpret_cast<u8*>(((uintptr_t)memory.data() + 15) & ~(uintptr_t)15);
    u8* limit = memory.data() + memory.size();
    AiLevel* level = static_cast<AiLevel*>(aiAlloc(&cursor, &limit, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(&cursor, &limit, AI_LEVEL_BUDGET));
    ASSERT_TRUE(level && block);
    level->blockStart = level->blockCursor = block;
    level->blockEnd = block + AI_LEVEL_BUDGET;
    level->blockSize = AI_LEVEL_BUDGET;
    const std::vector<u8> image = aiWriteAi2(AiTestFile({AiTestPath({{0, 0, 0}, {0, 0, 20}, {0, 0, 40}}, {{0, 1}, {1, 2}})}));
    ASSERT_EQ(aiLoadLevelImage(level, image.data(), (u32)image.size()), 1);
    AiPath* path = level->network->paths[0];
    level->network->current = path;
    static AiLevel* s_level;
    s_level = level;
    ShellAiHooks h{};
    h.levelData = [] { return s_level; };
    ShellSetAiHooks(&h);
    player.ai.path = path;
    player.ai.connection = &path->connections[0];

    MissionDroneSpawner* s = Spawner({Key(0x86d9c4ff, Key("NoSuchLocator"))});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FollowMode(), 1u);
    s->rallyPoint = VuVec(0.0f, 0.0f, 30.0f);
    Frames(1);
    EXPECT_EQ(s->rallyPathState.path, path);
    EXPECT_EQ(s->rallyPathState.connection, &path->connections[1]);  // the link from node 1 to node 2 holds it
    EXPECT_TRUE(s->rallyPathState.flags & AI_PLACE_INSIDE);
    ShellSetAiHooks(nullptr);
}

}  // namespace
