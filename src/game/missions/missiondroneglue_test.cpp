// The drone spawner over the creature manager's own drones: the behaviour
// bits, the follow modes and the arrival range land in the drone record,
// a handed target point outlives the caller's copy, and a drone marked for
// removal is released by the manager's drone pass and counted by the
// spawner that owned it.
#include "game/missions/missiondroneglue.h"

#include <memory>
#include <new>
#include <vector>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/forms/dronevehicle.h"
#include "game/missions/events/events_testkit.h"
#include "game/missions/events/missiondronespawner.h"
#include "game/shell/levelheap.h"
#include "game/shell/missionshooks.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

using namespace eventtest;

class DroneGlueTest : public EventTest {
protected:
    static constexpr size_t kHeap = 4u << 20;
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Road", {{0, 0, 0}, {0, 0, 50}}}});
        MissionDroneGlueInstall();
        heap = static_cast<u8*>(OsLowMemReserve(kHeap));
        ASSERT_NE(heap, nullptr);
        u8* cursor = heap;
        u8* end = heap + kHeap;
        man = new (LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true)) CreatMan(&cursor, &end);
        man->CreateDronePool(&cursor, end, 4);
        ShellMissionHooks m = g_shellMission;
        m.moduleManagerExists = [] { return ModuleManager::Instance() ? 1 : 0; };
        m.vehicleRemoved = ModuleManager::BroadcastVehicleRemoved;
        ShellSetMissionHooks(&m);
    }
    void TearDown() override {
        man->~CreatMan();
        g_droneVehicleTable = nullptr, g_droneVehicleCount = 0;
        OsLowMemRelease(heap, kHeap);
        g_missionDroneHooks = MissionDroneHooks{};
        EventTest::TearDown();
    }
    // A drone of the manager's list driving a vehicle of the drones' table.
    Drone* Add() {
        vehicles.push_back(std::make_unique<TestVehicle>());
        vehicles.back()->SetActive(true);
        table.push_back(&vehicles.back()->vehicle);
        g_droneVehicleTable = table.data(), g_droneVehicleCount = (s32)table.size();
        DroneVehicle* d = new (VxFreeListAlloc(man->dronePool)) DroneVehicle();
        DroneVehicleInit(d, 0, -1, 0);
        d->vehicle = (s32)table.size() - 1;
        d->prev = man->dronesLast;
        (man->dronesLast ? man->dronesLast->next : man->dronesFirst) = d;
        man->dronesLast = d;
        ++man->droneCount;
        return reinterpret_cast<Drone*>(d);
    }
    static DroneVehicle* Of(Drone* d) { return reinterpret_cast<DroneVehicle*>(d); }

    u8* heap = nullptr;
    CreatMan* man = nullptr;
    std::vector<std::unique_ptr<TestVehicle>> vehicles;
    std::vector<DDVehicle*> table;
};

TEST_F(DroneGlueTest, TheSpawnersSettingsLandInTheDroneRecord) {
    const MissionDroneHooks& h = g_missionDroneHooks;
    Drone* d = Add();
    DroneVehicle* v = Of(d);
    EXPECT_EQ(h.vehicle(d), table[0]);
    h.setBit(d, DRONE_BIT_ATTACKS, true);
    h.setBit(d, DRONE_BIT_PAUSES, false);
    EXPECT_EQ(h.bits(d), v->flags);
    EXPECT_TRUE(v->flags & DRONE_FIRE_AT_PLAYER);
    EXPECT_FALSE(v->flags & DRONE_BURST_CHANCE);
    // A rally point with its path state takes the drone off the player.
    h.followPlayer(d);
    EXPECT_TRUE(v->flags & DRONE_FOLLOW_PLAYER);
    VuVec rally(10.0f, 0.0f, 10.0f);
    u32 pathState[6] = {};
    h.followTarget(d, &rally, pathState);
    EXPECT_EQ(v->targetPoint, &rally);
    EXPECT_FALSE(v->flags & DRONE_FOLLOW_PLAYER);
    h.goalRange(d, 30.0f);
    EXPECT_EQ(v->followDistance, 30.0f);
    // A path restarts from the nearest point and forgets its end.
    const SpecialEntry* road = LevelFindSpecialEntry("Road");
    v->node = 3, v->flags |= DRONE_SPLINE_END;
    h.followPath(d, road);
    EXPECT_EQ(v->spline, road);
    EXPECT_EQ(v->node, -1);
    EXPECT_FALSE(v->flags & DRONE_SPLINE_END);
    // The path end handed over from the caller's frame stays put after it.
    {
        VuVec end(0.0f, 0.0f, 50.0f);
        h.targetPoint(d, &end);
        end = VuVec(-1.0f, -1.0f, -1.0f);
    }
    ASSERT_NE(v->targetPoint, nullptr);
    EXPECT_EQ(v->targetPoint->z, 50.0f);
    EXPECT_EQ(v->targetPoint->w, 0.0f);
    // Without a manager no drone is made.
    CreatMan* kept = g_creatMan;
    g_creatMan = nullptr;
    VuMtx m = VxMtxIdentity;
    EXPECT_EQ(h.spawn(&m, 10, -1), nullptr);
    g_creatMan = kept;
}

TEST_F(DroneGlueTest, ARemovedDroneIsReleasedByTheManagerAndCountedByItsSpawner) {
    MissionDroneSpawner* s = Create<MissionDroneSpawner>(0x466687f5, "Drones", {Key("COUNT", "2")});
    ASSERT_NE(s, nullptr);
    Drone* a = Add();
    Drone* b = Add();
    s->drones[0] = a, s->drones[1] = b;
    s->alive = 2, s->spawned = 2;
    g_missionDroneHooks.remove(a);
    man->ReleaseDrones();
    EXPECT_EQ(man->droneCount, 1);
    EXPECT_EQ(s->drones[0], nullptr);
    EXPECT_EQ(s->drones[1], b);
    EXPECT_EQ(s->removed, 1);
    EXPECT_EQ(s->alive, 1);
    EXPECT_FALSE(vehicles[0]->ground.flags & DDG_ACTIVE);  // switched off for the table to free
    // A drone at its one-way end counts as finished.
    Of(b)->flags |= DRONE_SPLINE_END;
    const u32 finish[2] = {NameHash("FINISH"), 0};
    EXPECT_EQ(s->GetValue(finish), 1.0f);
}

}  // namespace
