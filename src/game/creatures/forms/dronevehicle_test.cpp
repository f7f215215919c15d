// Drones on a fixed frame time: the spline pattern (looping and one-way),
// the follow halt and the burst that breaks it, the stuck check and its
// jump back, the spacing of the first 32, and the release of a wreck.
#include "game/creatures/forms/dronevehicle.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/creaturedrawinstall.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

using creaturetest::CreatureTest;

// Fixture for drones without the direct-drive module: vehicles are test doubles entered in the
// drones' global table, and a drone refers to one by its index there. The manager, its pool and
// the spline points come from one block of low memory that cursor eats into.
class DroneTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_currentLevel = nullptr;
        g_gameState.player = nullptr;
        // The reservation is checked before anything is carved from it, since ASSERT_NE leaves
        // SetUp at once on failure.
        heap = static_cast<u8*>(OsLowMemReserve(kHeap));
        ASSERT_NE(heap, nullptr);
        cursor = heap, end = heap + kHeap;
        // Room for eight points, which is the most a spline in these tests can have.
        points = static_cast<VxVec*>(LevelHeapAllocAt(&cursor, end, 8 * sizeof(VxVec), true));
    }
    void TearDown() override {
        // The manager was built by placement new in the reserved block, so its destructor is
        // called by hand, and before that block is released.
        if (man) man->~CreatMan();
        man = nullptr;
        // The global table points into this fixture's vector and must not outlive it.
        g_droneVehicleTable = nullptr, g_droneVehicleCount = 0;
        g_gameState.player = nullptr;
        for (RigidBody* b : bodies) delete b;
        OsLowMemRelease(heap, kHeap);
        CreatureTest::TearDown();
    }
    CreatMan* Manager(s32 drones) {
        void* memory = LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true);
        man = new (memory) CreatMan(&cursor, &end);
        man->CreateDronePool(&cursor, end, drones);
        return man;
    }
    // A drone of the manager's pool in its list, as creation leaves it
    // (without the vehicle creation, which needs the direct-drive module).
    DroneVehicle* Add(s32 vehicle = -1) {
        void* slot = VxFreeListAlloc(man->dronePool);
        EXPECT_NE(slot, nullptr);
        DroneVehicle* d = new (slot) DroneVehicle();
        DroneVehicleInit(d, 0, -1, 0);
        // The index is set after DroneVehicleInit, which puts vehicle back to -1.
        d->vehicle = vehicle;
        // Appends at the tail, so the list order is the order of the Add calls; the spacing test
        // depends on that.
        d->prev = man->dronesLast;
        if (man->dronesLast) man->dronesLast->next = d;
        else man->dronesFirst = d;
        man->dronesLast = d;
        ++man->droneCount;
        return d;
    }
    // A vehicle of the drones' table with a body at p.
    TestVehicle& Vehicle(VuVec p) {
        // The fixture owns the body and deletes it in TearDown; the TestVehicle is just given the
        // pointer.
        RigidBody* b = RigidBody::CreateBox(500.0f, VuVec(1.0f, 0.5f, 2.0f));
        VuMtx m = VxMtxIdentity;
        m.SetTrans(p);
        b->SetTransform(m);
        bodies.push_back(b);
        vehicles.push_back(std::make_unique<TestVehicle>(b));
        vehicles.back()->SetActive(true);
        table.push_back(&vehicles.back()->vehicle);
        // The table's address is taken again after each push, because a growing vector may move
        // its storage. The vehicles themselves sit behind unique_ptr, so references returned
        // earlier stay good.
        g_droneVehicleTable = table.data(), g_droneVehicleCount = (s32)table.size();
        return *vehicles.back();
    }
    SpecialEntry Spline(std::initializer_list<VxVec> ps) {
        s32 i = 0;
        // The entry points at the fixture's shared array, so a second call overwrites the points
        // of the first spline.
        for (const VxVec& p : ps) points[i++] = p;
        return SpecialEntry{(u16)ps.size(), SPECIAL_ENTRY_STRIDE, nullptr, points};
    }
    // The body driven straight at the AI's move point, as a vehicle would.
    static void Drive(DroneVehicle* d, f32 speed) {
        VuVec at = VuVec::FromVxVec(d->aiBody.position), to = VuVec::FromVxVec(d->ai.moveOutput);
        VuVec step = to.Sub(at);
        const f32 l = step.Length();
        // Moves at most speed times kDt and lands exactly on a nearer point. With zero length the
        // test fails, so there is no division by zero.
        if (l > speed * kDt) step = step.Scale(speed * kDt / l);
        at = at.Add(step);
        d->aiBody.position = VxVec{at.x, at.y, at.z};
    }

    static constexpr size_t kHeap = 4u << 20;
    u8* heap = nullptr;
    u8* cursor = nullptr;
    u8* end = nullptr;
    VxVec* points = nullptr;
    CreatMan* man = nullptr;
    std::vector<RigidBody*> bodies;
    std::vector<std::unique_ptr<TestVehicle>> vehicles;
    std::vector<DDVehicle*> table;
};

// Checks the first point chosen, the order of the nodes and the wrap from the last point to the
// first. Direct steering puts the node's point in moveOutput, so no AI level is needed to move the
// body.
TEST_F(DroneTest, ALoopingSplineDroneVisitsEveryPointAndWraps) {
    DroneVehicle d;
    DroneVehicleInit(&d, 0, -1, 0);
    SpecialEntry s = Spline({{0, 0, 0}, {60, 0, 0}, {60, 0, 60}});
    CreatureDroneSetSpline(&d, &s);
    d.flags |= DRONE_DIRECT_STEER;
    // Squared distances are 3125 to point 0, 725 to point 1 and 1325 to point 2, so the drone
    // joins at 1.
    d.aiBody.position = VxVec{50.0f, 0.0f, 25.0f};  // nearest to point 1
    std::vector<s32> visited;
    for (int frame = 0; frame < 30 * 20; ++frame) {
        DroneAiStep(&d);
        // Notes a node when it changes, so the many frames spent on the way to one point count
        // once.
        if (visited.empty() || visited.back() != d.node) visited.push_back(d.node);
        ASSERT_EQ(d.nextNode, (d.node + 1) % 3);
        Drive(&d, 30.0f);
    }
    ASSERT_GE(visited.size(), 5u);
    const std::vector<s32> expect = {1, 2, 0, 1, 2};
    EXPECT_EQ(std::vector<s32>(visited.begin(), visited.begin() + 5), expect);
    EXPECT_EQ(d.flags & DRONE_SPLINE_END, 0u);
}

// Runs a three-point spline to its end and checks that the drone then asks for its own position.
// The spline isn't started again and the node stays at 2.
TEST_F(DroneTest, AOneWaySplineDroneStopsAtItsLastPointAndHolds) {
    DroneVehicle d;
    DroneVehicleInit(&d, 0, -1, 0);
    SpecialEntry s = Spline({{0, 0, 0}, {40, 0, 0}, {80, 0, 0}});
    CreatureDroneSetSpline(&d, &s);
    // With KEEP_ON_SPLINE the drone starts at node 0 instead of searching for the nearest point.
    d.flags |= DRONE_ONE_WAY | DRONE_KEEP_ON_SPLINE;
    d.aiBody.position = VxVec{0.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 30 * 10; ++frame) {
        DroneAiStep(&d);
        // The request goes toward the node's point; at the end to the body itself.
        d.ai.moveOutput = d.ai.moveTarget;
        Drive(&d, 30.0f);
    }
    EXPECT_EQ(d.node, 2);
    EXPECT_TRUE(d.flags & DRONE_SPLINE_END);
    // The held position is short of x 80: the end is flagged as soon as the body is within 16
    // units of the last point.
    const VxVec held = d.aiBody.position;
    DroneAiStep(&d);
    EXPECT_FLOAT_EQ(d.ai.moveTarget.x, held.x);
    // The node no longer changes at the end, so its dwell time keeps growing.
    EXPECT_GT(d.dwellTime, 0.0f);
}

// Shows that distance alone doesn't halt a following drone: the same spot gives a stop request
// when no burst runs and a drive order when one does.
TEST_F(DroneTest, AFollowingDroneHaltsNearThePlayerUnlessABurstRuns) {
    TestVehicle& car = Vehicle(VuVec(0.0f, 0.5f, 0.0f));
    Creature* player = Make(VuVec(29.0f, 0.5f, 0.0f));
    g_gameState.player = player;
    DroneVehicle d;
    DroneVehicleInit(&d, 0, -1, 0);
    d.vehicle = 0;
    CreatureDroneSetFollowPlayer(&d, 1);
    // The player is 29 away, so 841 is compared with 900 and the drone is just inside its halt
    // distance.
    d.followDistance = 30.0f;
    DroneDriveStep(&d);
    EXPECT_TRUE(car.ground.flags & DDG_STOP_REQUESTED);
    EXPECT_TRUE(car.ground.flags & DDG_AI_DRIVING);
    d.burstTime = 3.0f;
    DroneDriveStep(&d);
    EXPECT_FALSE(car.ground.flags & DDG_STOP_REQUESTED);
    // The AI body rides on the vehicle.
    EXPECT_NEAR(d.aiBody.position.y, 0.5f, 1e-5f);
}

// Calls the stuck check directly with a fixed vehicle position, so no movement is counted. It
// covers the start of the countdown, a jump refused near the player, the jump itself and a drone
// that keeps moving.
TEST_F(DroneTest, AStuckDroneJumpsBackOnlyOutOfThePlayersReach) {
    Vehicle(VuVec(100.0f, 0.0f, 0.0f));
    Creature* player = Make(VuVec(150.0f, 0.0f, 0.0f));
    g_gameState.player = player;
    DroneVehicle d;
    DroneVehicleInit(&d, 0, -1, 0);
    d.vehicle = 0;
    CreatureDroneSetHome(&d, VuVec(100.0f, 0.0f, 0.0f));
    const VuVec car(100.0f, 0.0f, 0.0f);
    // Stops at the call that starts the countdown, so the value checked below has lost exactly one
    // frame.
    for (int i = 0; i < 40 && d.respawnTime == 0.0f; ++i) DroneStuckCheck(&d, car);
    // A second without moving: 5 s and 1.3333334 hundredths of the way to
    // the node point (no path link: the origin).
    EXPECT_NEAR(d.respawnTime, 5.0f + 1.3333334f - kDt, 1e-3f);
    for (int i = 0; i < 30 * 8; ++i) DroneStuckCheck(&d, car);
    EXPECT_NEAR(CreatureDroneVehiclePosition(&d).x, 100.0f, 1e-4f);  // the player is within 300
    // Now 400 from the vehicle, beyond the 300 that blocked the jump before.
    player->body.PlaceAt(VuVec(500.0f, 0.0f, 0.0f), 0);
    for (int i = 0; i < 30 * 8; ++i) DroneStuckCheck(&d, car);
    EXPECT_NEAR(CreatureDroneVehiclePosition(&d).x, 0.0f, 1e-4f);
    // Moving drones never start the count.
    d.respawnTime = 0.0f;
    // The body is set one unit behind the vehicle before each check, so every call adds a full
    // unit and no window counts as still.
    for (int i = 0; i < 60; ++i) {
        CreatureDroneSetHome(&d, VuVec((f32)i, 0.0f, 0.0f));
        DroneStuckCheck(&d, VuVec((f32)i + 1.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(d.respawnTime, 0.0f);
}

// The bodies start 0.1 apart, far closer than their radius of 8, so spacing has to push them.
// Index 31 is the last one spaced; index 32 must keep its exact 3.2. The drones have no vehicle,
// so the drive step doesn't move them.
TEST_F(DroneTest, OnlyTheFirst32DronesAreSpaced) {
    Manager(40);
    std::vector<DroneVehicle*> drones;
    for (int i = 0; i < 33; ++i) {
        drones.push_back(Add());
        drones.back()->aiBody.position = VxVec{(f32)i * 0.1f, 0.0f, 0.0f};
    }
    man->UpdateDrones();
    EXPECT_NE(drones[31]->aiBody.position.x, 3.1f);
    EXPECT_FLOAT_EQ(drones[32]->aiBody.position.x, 3.2f);
}

// Follows a wreck through the manager's pass: the drone leaves the list, its neighbour becomes the
// head and its pool slot is free again.
TEST_F(DroneTest, AWreckedDroneIsReleasedAtTheEndOfThePass) {
    Manager(4);
    // Taken before the two drones are added, so with one released the count must be one lower than
    // this.
    const u16 free = man->dronePool->freeCount;
    TestVehicle& a = Vehicle(VuVec(0.0f, 0.0f, 0.0f));
    Vehicle(VuVec(50.0f, 0.0f, 0.0f));
    DroneVehicle* first = Add(0);
    DroneVehicle* second = Add(1);
    man->UpdateDrones();
    EXPECT_EQ(man->droneCount, 2);
    a.SetActive(false);
    a.SetWrecked(true);
    man->UpdateDrones();
    EXPECT_EQ(man->droneCount, 1);
    EXPECT_EQ(man->dronesFirst, second);
    EXPECT_EQ(second->prev, nullptr);
    EXPECT_EQ(man->dronePool->freeCount, free - 1);
    (void)first;
    // Without the direct-drive module no drone can be made, and the slot
    // goes back.
    EXPECT_EQ(man->CreateDrone(VxMtxIdentity, 1, -1), nullptr);
    EXPECT_EQ(man->dronePool->freeCount, free - 1);
}

// A global because the hook is a plain function pointer, and a lambda can turn into one only when
// it captures nothing.
int g_bars = 0;
TEST_F(DroneTest, TheManagersFrameAndDrawRunTheDronesThroughItsLinks) {
    CreaturesDrawInstallHooks();
    // Works on a copy of the installed hooks, so the others stay as they are while the bar is
    // replaced.
    ShellHudHooks hud = g_shellHud;
    hud.addStatBar = [](const VuVec*, f32, f32 fraction, s32 segments, s32, f32, u8) {
        g_bars += fraction > 0.0f && segments == 4 ? 1 : 0;
    };
    ShellSetHudHooks(&hud);
    Manager(2);
    TestVehicle& car = Vehicle(VuVec(0.0f, 0.0f, 0.0f));
    car.record.maxEnergy = 100;
    // Half energy, so the bar's fraction is above zero and the hook counts it.
    car.record.energy = 50.0f;
    DroneVehicle* d = Add(0);
    d->flags |= DRONE_HEALTH_BAR;
    g_bars = 0;
    man->Draw();
    EXPECT_EQ(g_bars, 1);
    car.SetActive(false);
    car.SetWrecked(true);
    man->Process(nullptr, nullptr);
    EXPECT_EQ(man->droneCount, 0);
    // The links and hooks are global, so they are cleared here to keep later tests from running
    // through them.
    g_creatManLinks = CreatManLinks{};
    g_creatureUpdate.weaponsStep = nullptr;
    g_droneAddHealthBar = nullptr;
    ShellSetHudHooks(nullptr);
    ShellSetCreatureHooks(nullptr);
}

}  // namespace
