#include "game/vehicles/managers/vehicleform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gabimeter.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/world/records/physobjowner.h"
#include "game/world/records/physobj.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"

namespace {

// A creature stand-in the shell's creature hooks answer for.
struct FakeOwner {
    u32 flags2 = 0;
    f32 energy = 300.0f;
    VxVec position{5.0f, 1.0f, -3.0f};
    PhysObj body{};  // its own body's record: its side and who may hurt it
};
FakeOwner* g_owner = nullptr;

class VehicleFormTest : public DDVehicleTest {
protected:
    void SetUp() override {
        DDVehicleTest::SetUp();
        saved = g_shellCreature;
        g_shellCreature.secondFlagWord = [](Creature*) { return g_owner->flags2; };
        g_shellCreature.creatureGetEnergy = [](Creature*) { return g_owner->energy; };
        g_shellCreature.creatureSetEnergy = [](Creature*, f32 e) { g_owner->energy = e; };
        g_shellCreature.position = [](Creature*, VxVec* out) { *out = g_owner->position; return 1; };
        g_shellCreature.bodyPhysObj = [](Creature*) -> const PhysObj* { return &g_owner->body; };
        g_owner = &owner;
        vehicles = new cVehicles();
    }
    void TearDown() override {
        delete vehicles;
        g_shellCreature = saved;
        g_owner = nullptr;
        DDVehicleTest::TearDown();
    }
    Creature* Owner() { return reinterpret_cast<Creature*>(&owner); }

    ShellCreatureHooks saved{};
    FakeOwner owner;
    cVehicles* vehicles = nullptr;
};

TEST(VehicleFormKinds, KindsMapToTheirDriveTypesWeaponsAndPresets) {
    struct Case { s32 kind; u32 type; s32 weapons; int preset; };
    const Case cases[] = {
        {0, DDRIVETYPE_ALDRIXCAR, -1, 2},     {3, DDRIVETYPE_TAMBERCAR, -1, 1},
        {5, DDRIVETYPE_CORVATHCAR, -1, 3},    {6, DDRIVETYPE_DRAXMOORJET, 18, 5},
        {7, DDRIVETYPE_VELKRYSJET, 17, 5},    {8, DDRIVETYPE_MURKAN_HELI, 16, 5},
        {9, DDRIVETYPE_SENTRAXCAR, -1, 5},    {10, DDRIVETYPE_AMBULANCE, -1, 5},
        {15, 0, -1, 5},                       {20, DDRIVETYPE_DRONEFORKLIFT, -1, 4},
        {26, DDRIVETYPE_ALDRIXCAR_Q1, -1, 2}, {27, DDRIVETYPE_DRAXMOORJET_Q1, 18, 5},
        {28, DDRIVETYPE_AMBULANCE, -1, 5},    {400, DDRIVETYPE_AMBULANCE, -1, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VehicleFormDriveType(c.kind), c.type) << c.kind;
        EXPECT_EQ(VehicleFormWeaponSetKind(c.kind), c.weapons) << c.kind;
        EXPECT_EQ(VehicleHandlingPreset(c.kind), c.preset) << c.kind;
    }
}

TEST(VehicleFormKinds, PresetsOverlayTheRecordAndLeaveDashedFields) {
    VehicleHandlingReset();
    const f32* t = VehicleHandlingTuning();
    EXPECT_FLOAT_EQ(t[0], 2000.0f);   // starts as the fifth preset
    EXPECT_FLOAT_EQ(t[2], 0.0f);      // never written
    EXPECT_FLOAT_EQ(t[14], 2.0f);
    VehicleHandlingSelect(20);        // P4 leaves fields 24 and 25
    EXPECT_FLOAT_EQ(t[0], 750.0f);
    EXPECT_FLOAT_EQ(t[19], 30.0f);
    EXPECT_FLOAT_EQ(t[23], 0.1f);
    VehicleHandlingSelect(0);         // P2 leaves fields 11, 13 and 15 at P4's values
    EXPECT_FLOAT_EQ(t[0], 4000.0f);
    EXPECT_FLOAT_EQ(t[10], 2.0f);
    EXPECT_FLOAT_EQ(t[14], 4.0f);
    EXPECT_FLOAT_EQ(t[20], 150.0f);
    EXPECT_FLOAT_EQ(t[2], 0.0f);
    VehicleHandlingReset();
}

TEST_F(VehicleFormTest, FormsMakeTheirKindsVehicleAndRefuseKindsWithout) {
    for (s32 kind : {10, 28, 9, 6}) {
        VehicleForm* f = vehicles->NewForm(kind);
        ASSERT_NE(f, nullptr) << kind;
        ASSERT_NE(f->vehicle, nullptr);
        EXPECT_EQ(f->vehicle->GetDriveType(), VehicleFormDriveType(kind));
        EXPECT_TRUE(f->vehicle->flags & DDV_VEHICLE_FORM);
        EXPECT_EQ(f->GetPhysObj()->kind, PHYSOBJ_KIND_VEHICLE_FORM);
        EXPECT_FALSE(f->IsActive());
        EXPECT_EQ(f->IsAircraft(), kind == 6);
        EXPECT_EQ(f->weaponSetKind, kind == 6 ? 18 : -1);
        EXPECT_EQ(f->ground.form, f);
        VuMtx wheel = VxMtxIdentity;
        if (kind == 6) {
            EXPECT_EQ(f->GetWheelCount(), 0u);
            EXPECT_FALSE(f->GetWheelMatrix(0, &wheel));
        } else {
            // A wheel's frame lies on the body where the body stands.
            VuMtx at = VxMtxIdentity;
            VxMtxSetTranslation(&at, VxVecTemp(10.0f, 0.0f, 20.0f));
            f->Place(at);
            EXPECT_GE(f->GetWheelCount(), 4u);
            ASSERT_TRUE(f->GetWheelMatrix(f->GetWheelCount() - 1, &wheel));
            EXPECT_LT(std::hypot(wheel.m[12] - 10.0f, wheel.m[14] - 20.0f), 5.0f) << kind;
            EXPECT_FALSE(f->GetWheelMatrix(f->GetWheelCount(), &wheel));
        }
    }
    EXPECT_EQ(vehicles->usedCount, 4u);
    EXPECT_EQ(vehicles->NewForm(15), nullptr);
    EXPECT_EQ(vehicles->usedCount, 4u);
    for (const VehicleForm& f : vehicles->forms) EXPECT_TRUE(f.used ? f.vehicle != nullptr : f.vehicleIndex == -1);
}

TEST_F(VehicleFormTest, ReleaseFreesTheSlotAndTheVehicle) {
    VehicleForm* a = vehicles->NewForm(0);
    VehicleForm* b = vehicles->NewForm(4);
    ASSERT_TRUE(a && b);
    const s32 index = a->vehicleIndex;
    vehicles->Release(a);
    EXPECT_EQ(vehicles->usedCount, 1u);
    EXPECT_EQ(vehicles->usedList[0], b);
    EXPECT_FALSE(a->used);
    EXPECT_EQ(a->vehicle, nullptr);
    vehicles->Release(a);  // not in the list any more
    EXPECT_EQ(vehicles->usedCount, 1u);
    Frame();               // the release pass frees the slot
    EXPECT_EQ(dd->GetVehicle((u32)index), nullptr);
    EXPECT_EQ(vehicles->NewForm(0), a);
}

TEST_F(VehicleFormTest, SwitchingOnTakesTheOwnersEnergyAndPlaceAndGivesItBack) {
    VehicleForm* f = vehicles->NewForm(9);
    ASSERT_NE(f, nullptr);
    owner.flags2 = 0x4000;  // the player
    VehicleHandlingSelect(0);
    f->SetActive(true, Owner());
    EXPECT_TRUE(f->IsActive());
    EXPECT_TRUE(f->vehicle->ground->IsPlayerDriven());
    EXPECT_FLOAT_EQ(VehicleHandlingTuning()[0], 2000.0f);  // the police car drives on P5
    EXPECT_FLOAT_EQ(f->GetPhysObj()->energy, 300.0f);
    EXPECT_EQ(f->GetPhysObj()->owner, Owner());
    EXPECT_NEAR(f->GetPosition().x, 5.0f, 1e-3f);
    EXPECT_NEAR(f->GetPosition().z, -3.0f, 1e-3f);
    f->GetPhysObj()->SetEnergy(120.0f);
    f->SetActive(false, Owner());
    EXPECT_FALSE(f->IsActive());
    EXPECT_FLOAT_EQ(owner.energy, 120.0f);
    VehicleHandlingReset();
}

// Switched on, a ground or a flying form takes its owner's side and is
// hurt by whom its owner is: the player's by the enemy and the neutral,
// an enemy robot's by the player's side and the neutral.
TEST_F(VehicleFormTest, AFormIsItsOwnersSide) {
    g_vehicleWeapons.EnterLevel();
    for (s32 kind : {9, 6})
        for (u32 side : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " side " << side);
            owner.body.SetEnergySide(100.0f, side);
            VehicleForm* f = vehicles->NewForm(kind);
            ASSERT_NE(f, nullptr);
            f->GetPhysObj()->SetEnergySide(50.0f, side == 1 ? 2 : 1);  // made for the other side
            f->SetActive(true, Owner());
            EXPECT_EQ(f->GetPhysObj()->Side(), side);
            EXPECT_EQ(f->GetPhysObj()->flags2 & PHYSOBJ_F2_HURT_BY_ALL, owner.body.flags2 & PHYSOBJ_F2_HURT_BY_ALL);
            EXPECT_FALSE(f->GetPhysObj()->flags2 & (side == 1 ? PHYSOBJ_F2_HURT_BY_SIDE1 : PHYSOBJ_F2_HURT_BY_SIDE2));
            f->SetActive(false, Owner());
            vehicles->Release(f);
        }
    g_vehicleWeapons.ExitLevel();
}

TEST_F(VehicleFormTest, AnAIRobotsFormDrivesToAPointAndHalts) {
    VehicleForm* f = vehicles->NewForm(0);
    ASSERT_NE(f, nullptr);
    owner.position = VxVec{0.0f, 0.0f, 0.0f};
    f->SetActive(true, Owner());
    f->SetAIDrive(true, 0);
    const VuVec goal(0.0f, 0.0f, 60.0f);
    const VuVec start = f->GetPosition();
    for (int i = 0; i < 240; ++i) {
        f->DriveTo(&goal, 15.0f, DDRIVEAIFLAGS_DEFAULT, 15.0f);
        Frame();
    }
    const VuVec end = f->GetPosition();
    EXPECT_GT(end.z - start.z, 10.0f);
    EXPECT_GT(f->GetSpeed(), 1.0f);
    EXPECT_FALSE(f->IsWrecked());
    // A halt holds for the frame it is asked in: asked every frame, the car
    // comes to rest though its goal still lies ahead; no longer asked, it
    // drives on.
    for (int i = 0; i < 240; ++i) {
        f->DriveTo(&goal, 15.0f, DDRIVEAIFLAGS_DEFAULT, 15.0f);
        f->SetHalt(true);
        Frame();
    }
    EXPECT_LT(f->GetSpeed(), 0.5f);
    const VuVec halted = f->GetPosition();
    for (int i = 0; i < 120; ++i) {
        f->DriveTo(&goal, 15.0f, DDRIVEAIFLAGS_DEFAULT, 15.0f);
        Frame();
    }
    EXPECT_GT(f->GetPosition().z - halted.z, 2.0f);
}

VehicleForm* g_heldForm = nullptr;
int g_manualTaken = 0;

// The player's pad on a car form: the vehicle state's controls reach the
// drive input through the control-mask table; the car runs ahead, turns to
// its right with the right button, and a brake hold brings it to rest
// though the gas is held. Taking the wheel ends AI driving first.
TEST_F(VehicleFormTest, ThePlayersControlsDriveTheFormAndABrakeHoldStopsIt) {
    VehicleForm* f = vehicles->NewForm(0);
    ASSERT_NE(f, nullptr);
    owner.flags2 = 0x4000;
    owner.position = VxVec{0.0f, 0.0f, 0.0f};
    f->SetActive(true, Owner());
    f->SetAIDrive(true, 0);
    g_heldForm = f;
    g_manualTaken = 0;
    g_shellCreature.currentVehicleForm = [](Creature*) { return g_heldForm; };
    g_shellCreature.takeManualControl = [](Creature*) { ++g_manualTaken; };
    vehicles->handOver = Owner();
    VehicleForm::TakePlayerControl(Owner());
    EXPECT_EQ(vehicles->handOver, nullptr);
    EXPECT_EQ(g_manualTaken, 1);
    EXPECT_FALSE(f->vehicle->ground->flags & DDG_AI_DRIVING);

    const u32* mask = GetControlMaskTable();
    const VuMtx m0 = f->GetMatrix();
    const VuVec start = f->GetPosition();
    for (int i = 0; i < 90; ++i) {
        f->DriveControls(mask[0], 0.0f);
        Frame();
    }
    const DriveInput& in = f->vehicle->ground->input;
    EXPECT_TRUE(in.controlFlags & DRIVE_ACTIVE);
    EXPECT_TRUE(in.controlFlags & DRIVE_ACCELERATE);
    const VuVec ran = f->GetPosition().Sub(start);
    const VuVec ahead(m0.m[8], m0.m[9], m0.m[10]), right(m0.m[0], m0.m[1], m0.m[2]);
    EXPECT_GT(VxVecDot(&ran, &ahead), 5.0f);
    EXPECT_GT(f->GetSpeed(), 3.0f);

    for (int i = 0; i < 60; ++i) {
        f->DriveControls(mask[0] | mask[7], 0.0f);
        Frame();
    }
    EXPECT_FLOAT_EQ(in.steer, 1.0f);
    const VuMtx m1 = f->GetMatrix();
    const VuVec nowAhead(m1.m[8], m1.m[9], m1.m[10]);
    EXPECT_GT(VxVecDot(&nowAhead, &right), 0.2f);
    EXPECT_GT(f->GetControlValue(), 0.5f);  // the model's smoothed steer
    // The stick steers past its dead zone only.
    f->DriveControls(0, -0.04f);
    EXPECT_FLOAT_EQ(in.steer, 0.0f);
    f->DriveControls(0, -0.6f);
    EXPECT_FLOAT_EQ(in.steer, -0.6f);

    f->SetBrakeHold(true);
    for (int i = 0; i < 180; ++i) {
        f->DriveControls(mask[0], 0.0f);
        Frame();
    }
    EXPECT_TRUE(in.controlFlags & DRIVE_BRAKE_HOLD);
    EXPECT_FALSE(in.controlFlags & DRIVE_ACCELERATE);
    EXPECT_LT(f->GetSpeed(), 0.5f);
    f->SetBrakeHold(false);
    f->DriveControls(mask[0] | mask[1], 0.0f);  // both pedals: the handbrake
    EXPECT_EQ(in.controlFlags & (DRIVE_ACCELERATE | DRIVE_BRAKE | DRIVE_HANDBRAKE), DRIVE_HANDBRAKE);
    EXPECT_EQ(f->GetCameraWord(), (u32)f->ground.featFlags);
    VehicleHandlingReset();
}

// A jet form's words: a barrel roll set from outside runs from an angle of
// 0 and is what homing shots ask about; a ground form answers none of them.
TEST_F(VehicleFormTest, AirWordsReachTheAircraftAndGroundFormsIgnoreThem) {
    VehicleForm* jet = vehicles->NewForm(6);
    VehicleForm* car = vehicles->NewForm(0);
    ASSERT_NE(jet, nullptr);
    ASSERT_NE(car, nullptr);
    AircraftState& st = jet->vehicle->air->aircraft.state;
    st.barrelRollAngle = 40.0f;
    EXPECT_FALSE(jet->AirWordNonZero());
    jet->SetAirWordPair(-360.0f);
    EXPECT_FLOAT_EQ(st.barrelRollAngle, 0.0f);
    EXPECT_FLOAT_EQ(st.barrelRollRate, -360.0f);
    EXPECT_TRUE(jet->AirWordNonZero());
    jet->SetAirWord(0.5f);
    EXPECT_FLOAT_EQ(st.facingBlend, 0.5f);
    st.roll = 12.0f;
    EXPECT_FLOAT_EQ(jet->GetControlValue(), 12.0f);
    car->SetAirWordPair(100.0f);
    car->SetAirWord(1.0f);
    EXPECT_FALSE(car->AirWordNonZero());
    jet->SetBrakeHold(true);  // nothing to hold on a jet
    jet->DriveControls(GetControlMaskTable()[0], 0.0f);
    EXPECT_FALSE(jet->IsActive());
}

HudVehicleHeading g_heading{};
VehicleForm* g_playerForm = nullptr;
u32 g_playerFlags = 0;

// A form placed by a matrix flies or drives on from there: the jet's own
// place follows its body, so its next flight step starts where it was put
// and not back where it was made; the car's body goes there as it is.
TEST_F(VehicleFormTest, PlacedFormsGoOnFromWhereTheyArePut) {
    g_vehicleWeapons.EnterLevel();
    VuMtx m = VxMtxIdentity;
    for (int i : {0, 2, 8, 10}) m.m[i] = -m.m[i];  // facing -z
    m.m[12] = 30.0f, m.m[13] = 20.0f, m.m[14] = -40.0f;
    for (s32 kind : {6, 0}) {
        SCOPED_TRACE(kind);
        VehicleForm* f = vehicles->NewForm(kind);
        ASSERT_NE(f, nullptr);
        f->SetActive(true, Owner());
        f->Place(m);
        for (int i = 0; i < 3; ++i) {
            vehicles->Process(nullptr, nullptr);
            Frame();
        }
        const VuVec at = f->GetPosition();
        EXPECT_NEAR(at.x, 30.0f, 1.0f);
        EXPECT_NEAR(at.z, -40.0f, 1.0f);
        EXPECT_LT(f->GetMatrix().m[10], -0.9f);  // still facing -z
        if (f->IsAircraft()) {
            EXPECT_NEAR(at.y, 20.0f, 1.0f);
        }
        f->SetActive(false, Owner());
        vehicles->Release(f);
    }
    g_vehicleWeapons.ExitLevel();
}

// The draw slot writes the player's heading while it drives: a car facing
// +x heads a quarter turn round, its pointer half a metre behind it; on
// foot, or with no HUD, the record is left alone.
TEST_F(VehicleFormTest, ThePlayersCarGivesTheHudItsHeading) {
    VehicleForm* f = vehicles->NewForm(0);
    ASSERT_NE(f, nullptr);
    f->SetActive(true, Owner());
    VuMtx m = VxMtxIdentity;
    m.m[0] = 0.0f, m.m[2] = -1.0f;   // right along -z
    m.m[8] = 1.0f, m.m[10] = 0.0f;   // forward along +x
    m.m[12] = 10.0f, m.m[13] = 2.0f, m.m[14] = -4.0f;
    f->ResetAt(&m);
    const ShellHudHooks hud = g_shellHud;
    const Creature* savedPlayer = g_gameState.player;
    g_gameState.player = Owner();
    g_playerForm = f;
    g_shellCreature.flagWord = [](Creature*) { return g_playerFlags; };
    g_shellCreature.currentVehicleForm = [](Creature*) { return g_playerForm; };
    g_shellHud.vehicleHeading = []() -> HudVehicleHeading* { return &g_heading; };
    g_heading = HudVehicleHeading{{7.0f, 7.0f, 7.0f, 7.0f}, 123};
    g_playerFlags = 0;
    VehicleHeadingForHud();
    EXPECT_EQ(g_heading.heading, 123);
    g_playerFlags = 0x40000;
    VehicleHeadingForHud();
    EXPECT_EQ(g_heading.heading, 16384);
    EXPECT_NEAR(g_heading.point[0], 9.5f, 1e-3f);
    EXPECT_NEAR(g_heading.point[1], f->GetBody()->transform.m[13], 1e-3f);  // placed at its ride height
    EXPECT_NEAR(g_heading.point[2], -4.0f, 1e-3f);
    EXPECT_EQ(g_heading.point[3], 1.0f);
    g_shellHud.vehicleHeading = nullptr;
    VehicleHeadingForHud();  // no HUD: nothing to write, nothing breaks
    g_shellHud = hud;
    g_gameState.player = const_cast<Creature*>(savedPlayer);
}

struct Shot {
    s32 slot;
    VuVec muzzle, direction;
    const void* target;
};
std::vector<Shot> g_shots;
u32 g_fireRequests = 0, g_ownerFlags = 0;
AimTargetRecord g_lock;
f32 g_lockAt[3] = {0.0f, 0.0f, 0.0f};

// A car form fires its owner's weapons from the front of its body: ahead
// with nothing to aim at, toward the creature the owner targets, toward a
// lock-on target before that; the right hand's request fires the second
// slot, and a transformation under way fires nothing.
TEST_F(VehicleFormTest, AGroundFormFiresItsOwnersWeaponsFromItsFront) {
    VehicleForm* f = vehicles->NewForm(0);
    ASSERT_NE(f, nullptr);
    f->SetActive(true, Owner());
    VuMtx m = VxMtxIdentity;
    m.m[12] = 10.0f, m.m[13] = 1.0f;
    f->ResetAt(&m);
    g_shots.clear();
    g_shellCreature.formFireRequests = [](Creature*) { return g_fireRequests; };
    g_shellCreature.flagWord = [](Creature*) { return g_ownerFlags; };
    g_shellCreature.formFire = [](Creature*, s32 slot, VuVec* muzzle, const VuVec* d, const void* t) -> u32 {
        g_shots.push_back({slot, *muzzle, *d, t});
        return 1;
    };
    g_fireRequests = 1;
    g_ownerFlags = 0;
    f->GroundWeapons();
    ASSERT_EQ(g_shots.size(), 1u);
    const RigidBody* body = f->GetBody();
    VuVec ext;
    PhysBodyGetExtents(body, &ext);
    const VuVec at(body->transform.m[12], body->transform.m[13], body->transform.m[14]);
    const VuVec fwd(body->transform.m[8], body->transform.m[9], body->transform.m[10]);
    EXPECT_EQ(g_shots[0].slot, 0);
    EXPECT_NEAR(g_shots[0].muzzle.Sub(at.Add(fwd.Scale(ext.z - 0.5f))).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR(g_shots[0].direction.Sub(fwd).Length(), 0.0f, 1e-4f);
    EXPECT_EQ(g_shots[0].target, nullptr);

    // Toward the creature it targets, then toward a held lock.
    g_shellCreature.formTargetPosition = [](Creature*, VxVec* out) {
        *out = VxVec{10.0f, 1.0f, 100.0f};
        return 1;
    };
    g_fireRequests = 2;
    f->GroundWeapons();
    ASSERT_EQ(g_shots.size(), 2u);
    EXPECT_EQ(g_shots[1].slot, 1);
    const VuVec toTarget = VuVec(10.0f, 1.0f, 100.0f).Sub(g_shots[1].muzzle);
    EXPECT_NEAR(g_shots[1].direction.Sub(toTarget.Scale(1.0f / toTarget.Length())).Length(), 0.0f, 1e-4f);
    const ShellHudHooks hud = g_shellHud;
    g_shellHud.targetAcquire = [](const VuVec*, const VuVec*, u32, void** target, int, int vehicle, int, int, int,
                                  int) {
        EXPECT_EQ(vehicle, 1);
        g_lockAt[0] = 50.0f, g_lockAt[1] = 1.0f, g_lockAt[2] = 0.0f;
        g_lock.position = g_lockAt;
        g_lock.flags = AIM_TARGET_VALID;
        *target = &g_lock;
        return 1;
    };
    g_fireRequests = 3;
    f->GroundWeapons();
    ASSERT_EQ(g_shots.size(), 4u);
    EXPECT_EQ(g_shots[2].target, &g_lock);
    EXPECT_GT(g_shots[2].direction.x, 0.99f);

    g_ownerFlags = 0x40;  // a transformation runs
    f->GroundWeapons();
    EXPECT_EQ(g_shots.size(), 4u);
    g_shellHud = hud;
}

std::vector<u32> g_streakColours;

// A car form moving at 10 m/s streaks four trails 5 m from the player, at
// alpha 128 - 6.4 x 5; slow, or 25 m off, it streaks none.
TEST_F(VehicleFormTest, FastObjectsNearThePlayerStreakFourTrails) {
    VehicleForm* f = vehicles->NewForm(0);
    ASSERT_NE(f, nullptr);
    owner.position = VxVec{0.0f, 0.0f, 0.0f};
    f->SetActive(true, Owner());
    PhysObj* o = f->GetPhysObj();
    ASSERT_TRUE(o && o->body && o->body->mass);
    const ShellFxHooks savedFx = g_shellFx;
    ShellFxHooks fx = g_shellFx;
    fx.streakTrailAddPoint = [](const VuVec*, f32 width, u32 colour, u32*) {
        EXPECT_FLOAT_EQ(width, 0.3f);
        g_streakColours.push_back(colour);
    };
    ShellSetFxHooks(&fx);
    Creature* const savedPlayer = g_gameState.player;
    g_gameState.player = Owner();
    const VuVec at = f->GetPosition();
    struct Case { f32 speed, away; size_t points; };
    for (const Case& c : {Case{10.0f, 5.0f, 4}, Case{4.0f, 5.0f, 0}, Case{10.0f, 25.0f, 0}}) {
        g_streakColours.clear();
        owner.position = VxVec{at.x + c.away, at.y, at.z};
        o->body->mass->linearVelocity = VuVec(0.0f, 0.0f, c.speed);
        VehicleSpeedStreaks(o);
        ASSERT_EQ(g_streakColours.size(), c.points) << c.speed << " " << c.away;
        for (u32 colour : g_streakColours) EXPECT_EQ(colour >> 24, 96u);
    }
    g_gameState.player = savedPlayer;
    ShellSetFxHooks(&savedFx);
}

std::vector<s32> g_feats;

// The player's car slides sideways at 3 mph, or runs at 100 mph, for a
// distance; the feats report and feed the meter only past their 5 m, and a
// slide that counted starts a second's cool-down once it ends.
TEST_F(VehicleFormTest, SlideAndSpeedFeatsFeedTheMeterPastTheirDistance) {
    ShellHudHooks hud{};
    hud.gabiReward = [](s32 code) { g_feats.push_back(code); };
    ShellSetHudHooks(&hud);
    owner.flags2 = 0x4000;
    g_gameState.responseScoring[SCORE_SLIDE] = 10.0f;  // as a level's RESPONSESCORING gives them
    g_gameState.responseScoring[SCORE_SPEEDY] = 10.0f;
    const struct {
        f32 side, forward, metres;
        s32 feat;
        bool counts, coolDown;
    } cases[] = {
        {3.0f * 0.44694445f, 0.0f, 6.0f, 4, true, true},
        {3.0f * 0.44694445f, 0.0f, 4.0f, 4, false, false},
        {0.0f, 100.0f * 0.44694445f, 8.0f, 2, true, false},
        {0.0f, 100.0f * 0.44694445f, 4.0f, 2, false, false},
    };
    for (const auto& c : cases) {
        VehicleForm* f = vehicles->NewForm(0);
        ASSERT_NE(f, nullptr);
        f->SetActive(true, Owner());
        RigidBody* body = f->GetBody();
        ASSERT_TRUE(body && body->mass);
        const VuMtx* m = f->vehicle->GetMatrix();
        const VuVec right(m->m[0], m->m[1], m->m[2]), ahead(m->m[8], m->m[9], m->m[10]);
        const VuVec v = right.Scale(c.side).Add(ahead.Scale(c.forward));
        g_feats.clear();
        g_gameState.gabi.Current()->value = 0.0f;
        const f32 speed = v.Length();
        const int frames = (int)(c.metres / (speed * GameFrameTime));
        for (int i = 0; i < frames; ++i) {
            body->mass->linearVelocity = v;
            f->GroundControl();
        }
        const bool reported = !g_feats.empty() && g_feats.back() == GabiFeatCode(c.feat);
        EXPECT_EQ(reported, c.counts) << c.metres;
        EXPECT_EQ(g_gameState.gabi.Current()->value > 0.0f, c.counts) << c.metres;
        // It stops: a slide holds 51 ticks, then ends.
        body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < 60; ++i) f->GroundControl();
        EXPECT_EQ(f->ground.featFlags & (FORM_FEAT_SLIDING | FORM_FEAT_FAST), 0) << c.metres;
        EXPECT_EQ(f->ground.slideCooldown > 0.0f, c.coolDown) << c.metres;
        vehicles->Release(f);
        Frame();
    }
    ShellSetHudHooks(nullptr);
}

}  // namespace

namespace {

// The player's car at 15 m/s with a slip of 45 degrees, or held by the
// handbrake: only the forklift's preset (its lower angle 20 degrees) pushes
// against the slide; a preset whose lower angle is 150 leaves the slide
// alone and pulls the engine force back; the handbrake loosens the rear
// wheels and grips with the front ones. Airborne, the assist does nothing.
TEST_F(VehicleFormTest, HandlingAssistPushesOnlyPastThePresetsSlipAngle) {
    owner.flags2 = 0x4000;
    const struct {
        s32 kind;
        bool handbrake, airborne, pushes;
    } cases[] = {
        {20, false, false, true},
        {0, false, false, false},
        {0, true, false, false},
        {20, false, true, false},
    };
    const f32 dt = GameFrameTime;
    for (const auto& c : cases) {
        VehicleHandlingReset();
        VehicleForm* f = vehicles->NewForm(c.kind);
        ASSERT_NE(f, nullptr);
        f->SetActive(true, Owner());
        WheeledVehicle& w = f->vehicle->ground->wheeled;
        RigidBody* body = f->GetBody();
        ASSERT_TRUE(body && body->mass && w.wheelCount >= 4);
        body->mass->linearVelocity = VuVec(15.0f * 0.70710678f, 0.0f, 15.0f * 0.70710678f);
        body->mass->force = VuVec(0.0f, 0.0f, 0.0f);
        w.forwardSpeed = w.absForwardSpeed = w.speed = 15.0f;
        w.smoothedAirborne = c.airborne ? 1.0f : 0.0f;
        w.brakeForce = -1.0f;
        f->vehicle->ground->input.steer = 0.0f;
        f->vehicle->ground->input.controlFlags = c.handbrake ? DRIVE_HANDBRAKE : 0u;
        const f32 engine = w.engineForce;
        f32 statics[WHEELED_VEHICLE_MAX_WHEELS];
        for (u32 i = 0; i < w.wheelCount; ++i) statics[i] = w.wheels[i]->staticFriction;
        f->HandlingAssist();
        const f32* tuning = VehicleHandlingTuning();
        auto t = [tuning](int field) { return tuning[field - 1]; };
        if (c.airborne) {
            EXPECT_EQ(w.brakeForce, -1.0f);
        } else {
            EXPECT_EQ(w.brakeForce, t(4)) << c.kind;
            EXPECT_EQ(body->mass->force.x < 0.0f, c.pushes) << c.kind;
            EXPECT_EQ(g_handlingAssist.slideTime > 0.0f, c.pushes) << c.kind;
            if (!c.pushes) {
                EXPECT_NEAR(w.engineForce, LerpClamped(engine, t(1), 7.5f * dt), 1e-2f) << c.kind;
            }
            for (u32 i = 0; i < w.wheelCount; ++i) {
                const bool front = w.wheels[i]->position.z >= 0.0f;
                f32 goal = c.handbrake ? (front ? 2.0f * t(12) : 0.6f * t(14)) : (c.pushes ? t(12) * t(23) : t(12));
                const f32 rate = c.handbrake ? 7.5f * dt : 15.0f * dt;
                EXPECT_NEAR(w.wheels[i]->staticFriction, LerpClamped(statics[i], goal, rate), 1e-4f) << c.kind << " " << i;
            }
            if (c.handbrake) {
                EXPECT_NEAR(g_handlingAssist.holdTimer, t(16) * dt, 1e-6f);
            }
        }
        vehicles->Release(f);
        Frame();
    }
    VehicleHandlingReset();
}

}  // namespace

struct AirShot {
    s32 type;
    VuVec start;
    const void* target;
    u32 side;
};
std::vector<AirShot> g_airShots;
std::vector<f32> g_lockHolds;
u32 g_lockButton = 0;
int g_acquiredFor = -1;  // the player word of the last lock-on search

// The player's jet form fires its own weapon set from its mounts: the
// primary pair straight where the pilot aims, the secondary pair homing on
// a held lock; the lock-on button holds the HUD's lock, and nothing fires
// while a transformation runs. An AI pilot's jet aims at the player.
TEST_F(VehicleFormTest, AJetFormFiresItsWeaponSetAndHoldsThePlayersLock) {
    PhysObjWorldOps ops{};
    ops.projectileFireFrom = [](s32 type, const VuVec* start, const VuVec*, u32 side, const void*, const void* target,
                                const VuVec*, const VuVec*) {
        g_airShots.push_back({type, *start, target, side});
        return (u32)g_airShots.size();
    };
    PhysObjSetWorldOps(&ops);
    g_vehicleWeapons.EnterLevel();
    const ShellHudHooks hud = g_shellHud;
    Creature* const savedPlayer = g_gameState.player;
    owner.flags2 = 0x4000;
    g_gameState.player = Owner();
    g_shellCreature.formFireRequests = [](Creature*) { return g_fireRequests; };
    g_shellCreature.flagWord = [](Creature*) { return g_ownerFlags; };
    g_shellCreature.formAimPoint = [](Creature*, VuVec* out) {
        *out = VuVec(0.0f, 50.0f, 1000.0f);
        return 1;
    };
    g_shellCreature.formLockHoldInput = [](Creature*) { return (int)(g_lockButton & 0x4u); };
    g_shellHud.targetLockHold = [](f32 s) { g_lockHolds.push_back(s); };
    g_shellHud.targetAcquire = nullptr;

    VehicleForm* jet = vehicles->NewForm(6);  // the Draxmoor jet: two guns, two missiles
    ASSERT_NE(jet, nullptr);
    jet->SetActive(true, Owner());
    VehicleWeaponSet* set = jet->GetWeaponSet();
    ASSERT_NE(set, nullptr);
    VuMtx m = VxMtxIdentity;
    m.m[12] = 200.0f, m.m[13] = 50.0f, m.m[14] = 0.0f;
    jet->ResetAt(&m);
    auto ready = [&] {
        set->Update(jet->GetBody()->transform, nullptr, VuVec(0.0f, 0.0f, 0.0f), false);
        for (VehicleWeapon* w : set->weapons) {
            if (!w) continue;
            w->weapon.SetClipSize(10);
            w->weapon.SetRounds(10);
            w->startDelayCountdown = 0.0f;
            w->weapon.fireTimer = 0.0f;
        }
    };
    ready();
    g_airShots.clear();
    g_ownerFlags = 0;
    g_fireRequests = 1;
    jet->AirWeapons();
    ASSERT_EQ(g_airShots.size(), 2u);
    for (const AirShot& s : g_airShots) {
        EXPECT_EQ(s.target, nullptr);  // aimed at a point
        EXPECT_LT(s.start.Sub(VuVec(200.0f, 50.0f, 0.0f)).Length(), 20.0f) << "fired from the jet's mounts";
    }
    EXPECT_TRUE(g_lockHolds.empty());

    // A held lock: the secondary pair homes on it, and the button holds it.
    g_lockAt[0] = 200.0f, g_lockAt[1] = 50.0f, g_lockAt[2] = 300.0f;
    g_lock.position = g_lockAt;
    g_lock.flags = AIM_TARGET_VALID;
    g_shellHud.targetAcquire = [](const VuVec*, const VuVec*, u32 notPlayer, void** target, int player, int, int,
                                  int, int, int) {
        g_acquiredFor = notPlayer == 0u && player == 1 ? 1 : 0;
        *target = &g_lock;
        return 1;
    };
    ready();
    g_airShots.clear();
    g_fireRequests = 2;
    g_lockButton = 0x4;
    jet->AirWeapons();
    ASSERT_EQ(g_airShots.size(), 2u);
    EXPECT_EQ(g_acquiredFor, 1);
    for (const AirShot& s : g_airShots) EXPECT_EQ(s.target, &g_lock);
    ASSERT_EQ(g_lockHolds.size(), 1u);
    EXPECT_FLOAT_EQ(g_lockHolds[0], FORM_LOCK_HOLD_SECONDS);

    // A transformation under way: the lock is still held, nothing fires.
    ready();
    g_airShots.clear();
    g_ownerFlags = 0x80;
    g_fireRequests = 3;
    jet->AirWeapons();
    EXPECT_TRUE(g_airShots.empty());
    EXPECT_EQ(g_lockHolds.size(), 2u);

    // An AI pilot aims at the player and holds no lock; its shots are its
    // own side's, not the side the set was made for.
    owner.flags2 = 0;
    owner.position = VxVec{200.0f, 50.0f, 500.0f};
    owner.body.SetEnergySide(100.0f, 2);
    jet->SetActive(true, Owner());
    g_ownerFlags = 0;
    g_fireRequests = 1;
    g_lockButton = 0;
    ready();
    g_airShots.clear();
    jet->AirWeapons();
    EXPECT_EQ(g_acquiredFor, 0);
    ASSERT_EQ(g_airShots.size(), 2u);
    for (const AirShot& s : g_airShots) {
        EXPECT_EQ(s.target, nullptr);  // the AI's lock is not the player's
        EXPECT_EQ(s.side, 2u);
    }
    for (VehicleWeapon* w : set->weapons)
        if (w) {
            EXPECT_NEAR(w->aimPoint.Sub(VuVec(200.0f, 50.0f, 500.0f)).Length(), 0.0f, 1e-3f);
        }
    EXPECT_EQ(g_lockHolds.size(), 2u);

    jet->SetActive(false, Owner());
    g_shellHud = hud;
    g_gameState.player = savedPlayer;
    g_vehicleWeapons.ExitLevel();
    PhysObjSetWorldOps(nullptr);
}
