#include "game/creatures/forms/creatureform.h"

#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/creaturesinstall.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/gametime.h"
#include "game/vehicles/models/wheel.h"
#include "pc/vxpad.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

using FormTest = creaturetest::CreatureFormTest;

TEST_F(FormTest, TheIdFollowsTheCreatureToItsVehicleAndBack) {
    CreatureSetUniqueIdCounter(41);
    robot->body.uniqueId = 0;
    CreatureSetDriveMode(robot, 1);
    EXPECT_EQ(CreatureGetDriveMode(robot), 1u);
    const u32 id = robot->body.uniqueId;
    ASSERT_NE(id, 0u);
    // The player's target link names the robot.
    AimTargetRecord link{};
    link.position = &robot->body.rigidBody()->transform.m[12];
    link.idRef = &robot->body.uniqueId;
    link.id = (s32)id;
    robot->aimTarget = &link;
    CreatureHandIdToVehicle(robot, 1);
    EXPECT_EQ(carRecord.serial, id);
    EXPECT_EQ(robot->body.uniqueId, 0u);
    EXPECT_EQ(link.position, &carBody->transform.m[12]);
    EXPECT_EQ(link.idRef, &carRecord.serial);
    CreatureHandIdToVehicle(robot, 0);
    EXPECT_EQ(robot->body.uniqueId, id);
    EXPECT_EQ(carRecord.serial, 0u);
    EXPECT_EQ(link.idRef, &robot->body.uniqueId);
    // Handing back again changes nothing: the vehicle no longer holds it.
    CreatureHandIdToVehicle(robot, 0);
    EXPECT_EQ(robot->body.uniqueId, id);
    robot->aimTarget = nullptr;
}

// The player looks at its lock-on target while the target manager's record
// is valid (bit 0 of its flag word), else at the default point.
TEST_F(FormTest, ThePlayerLooksAtAValidLockOnly) {
    Creature* const previous = g_gameState.player;
    g_gameState.player = robot;
    const f32 at[3] = {4.0f, 5.0f, 6.0f};
    AimTargetRecord lock{};
    lock.position = at;
    lock.flags = AIM_TARGET_VALID;
    robot->aimTarget = &lock;
    VuVec p = CreatureLookPoint(robot);
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.z, 6.0f);
    lock.flags = 0;
    p = CreatureLookPoint(robot);
    EXPECT_EQ(p.x, g_creatureDefaultLookPoint.x);
    EXPECT_EQ(p.z, g_creatureDefaultLookPoint.z);
    robot->aimTarget = nullptr;
    g_gameState.player = previous;
}

TEST_F(FormTest, WeightClassGoesToBothForms) {
    CreatureSetWeightClass(robot, 2);
    EXPECT_EQ(carRecord.flags3 & PHYSOBJ_F3_WEIGHT_CLASS, 0x80);
    EXPECT_EQ(robot->body.physObj.flags3 & PHYSOBJ_F3_WEIGHT_CLASS, 0x80);
}

TEST_F(FormTest, PursuitSlotsEmptyOnceTheTimerGoesBelowZero) {
    s32 a = 7, b = 7;
    EXPECT_EQ(CreaturePursuitSlotClaim(robot, &a), 0);
    EXPECT_EQ(CreaturePursuitSlotClaim(robot, &b), 1);
    robot->pursuitSlots.refreshTime = kDt;
    CreatureUpdatePursuitSlots(robot);  // to 0
    CreatureUpdatePursuitSlots(robot);  // at exactly 0 it counts down once more
    EXPECT_EQ(a, 0);
    CreatureUpdatePursuitSlots(robot);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(robot->pursuitSlots.refreshTime, 10.0f);
    EXPECT_EQ(CreaturePursuitSlotClaim(robot, &a), 0);
}

// The form's wheels: their count is read once; a wheel on ground of type 6
// or 7 leaves no room to stand, so the pad's transform is refused; while
// the vehicle says it is blocked the robot counts the time.
TEST_F(FormTest, TheFormsWheelsAndItsBlockReachTheRobot) {
    CreaturesInstallHooks();
    Wheel wheels[4];
    WheeledVehicle& w = carVehicle.ground.wheeled;
    w.wheelCount = 4;
    for (int i = 0; i < 4; ++i) wheels[i].surfaceId = 1, w.wheels[i] = &wheels[i];
    robot->flags |= CREATURE_VEHICLE_FORM;
    EXPECT_EQ(CreatureCacheWheelCount(robot), 4);
    w.wheelCount = 2;
    EXPECT_EQ(CreatureCacheWheelCount(robot), 4);
    w.wheelCount = 4;

    VxPad pad{};
    pad.pressed = PAD_TRANSFORM;
    for (u32 surface : {1u, 6u, 7u}) {
        wheels[2].surfaceId = surface;
        EXPECT_EQ(CreatureVehicleHasNoSpecialWheels(robot), surface == 1) << surface;
        CreaturePadInput(robot, &pad);
        EXPECT_EQ((robot->inputRequests & INPUT_TRANSFORM) != 0, surface == 1) << surface;
    }

    w.blockedTime = 1.0f;
    CreatureUpdateBlocked(robot);
    CreatureUpdateBlocked(robot);
    EXPECT_FLOAT_EQ(robot->blockedTime, 2.0f * GameFrameTime);
    w.blockedTime = 0.0f;
    CreatureUpdateBlocked(robot);
    EXPECT_EQ(robot->blockedTime, 0.0f);
    for (Wheel*& p : w.wheels) p = nullptr;
    w.wheelCount = 0;
}

bool g_fired = false;
bool Fire(DroneWeapons*) { return g_fired = true; }

TEST_F(FormTest, DroneFiresWithinFortyMetres) {
    DroneWeapons w{1, 1, Fire, nullptr};
    DroneVehicle d;
    d.weapons = &w;
    g_fired = false;
    CreatureDroneFire(&d, 41.0f * 41.0f);
    EXPECT_FALSE(g_fired);
    EXPECT_TRUE(d.flags & DRONE_FIRING);
    CreatureDroneFire(&d, 39.0f * 39.0f);
    EXPECT_TRUE(g_fired);
    // The health bar and the vehicle need the direct-drive table.
    EXPECT_EQ(CreatureGetDroneVehicle(&d), nullptr);
    DDVehicle* table[1] = {&car};
    g_droneVehicleTable = table, g_droneVehicleCount = 1;
    d.vehicle = 0;
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{3.0f, 2.0f, 1.0f});
    CreatureDroneResetVehicle(&d, m);
    EXPECT_NEAR(CreatureDroneVehiclePosition(&d).x, 3.0f, 1e-6f);
    EXPECT_NEAR(d.aiBody.position.z, 1.0f, 1e-6f);
    // The vehicle's own reset sets it on its wheels; the home box is round it.
    EXPECT_NEAR(d.boxMax.y, CreatureDroneVehiclePosition(&d).y + 1.0f, 1e-6f);
    g_droneVehicleTable = nullptr, g_droneVehicleCount = 0;
}

}  // namespace
