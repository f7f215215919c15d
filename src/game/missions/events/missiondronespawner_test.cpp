// The drone spawner over drones of the test's own: point mode facing the
// player, the alive cap and the 32 slots, the endless and empty counts,
// removals raising the progress, the range-limited despawn and the
// path-end message.
#include "game/missions/events/missiondronespawner.h"

#include <deque>

#include "game/missions/events/events_testkit.h"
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

}  // namespace
