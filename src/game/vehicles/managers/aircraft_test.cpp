// Aircraft as the direct-drive module builds them: set-ups by type,
// switching on and off with the player's hull, the quick-cast target, and
// the record's air-first accessors.
#include <cmath>

#include "game/shell/levelstate.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "pc/vxpad.h"

using namespace vehicletest;

namespace {

Aircraft& Air(DDVehicle* v) { return v->air->aircraft; }

}  // namespace

// The set-ups' values that differ by type; the body's inertia is a
// capsule's, finite (the rotations a contact gives stay numbers); a second
// creation on a built record changes nothing.
TEST_F(DDVehicleTest, AircraftSetUpsByType) {
    struct Case {
        u32 type;
        bool jet;
        f32 pivotY, topSpeed, boostTopSpeed, hover;
        u16 emitters, parts, trails;
        u32 kind;
    };
    const Case cases[] = {
        {DDRIVETYPE_HELI, false, 3.3f, 223.47223f, 223.47223f, 20, 2, 0, 0, 7},
        {DDRIVETYPE_MURKAN_HELI, false, 3.5f, 71.51111f, 134.08333f, 20, 2, 0, 0, 8},
        {DDRIVETYPE_OSPREY, false, 6.0f, 223.47223f, 223.47223f, 20, 0, 2, 0, 7},
        {DDRIVETYPE_MIG, true, 0.0f, 223.47223f, 223.47223f, 20, 2, 4, 0, 7},
        {DDRIVETYPE_STEALTHJET, true, 0.0f, 223.47223f, 223.47223f, 20, 2, 0, 2, 7},
        {DDRIVETYPE_VELKRYSJET, true, 0.0f, 71.51111f, 223.47223f, 20, 6, 0, 2, 8},
        {DDRIVETYPE_DRAXMOORJET_Q1, true, 0.0f, 71.51111f, 223.47223f, 15, 0, 0, 2, 8},
    };
    f32 x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(g_dDriveTypeNames[c.type]);
        DDVehicle* v = Car(c.type, x += 40.0f, 0.0f, false);
        ASSERT_NE(v, nullptr);
        Aircraft& a = Air(v);
        EXPECT_EQ(a.IsJet(), c.jet);
        EXPECT_FLOAT_EQ(a.pivotOffset.y, c.pivotY);
        EXPECT_FLOAT_EQ(a.params.topSpeed, c.topSpeed);
        EXPECT_FLOAT_EQ(a.params.boostTopSpeed, c.boostTopSpeed);
        EXPECT_FLOAT_EQ(a.params.hoverHeight, c.hover);
        EXPECT_EQ(a.emitterCount, c.emitters);
        EXPECT_EQ(a.movingPartCount, c.parts);
        EXPECT_EQ(a.wingTrailCount, c.trails);
        EXPECT_EQ(a.quickCastKind, c.kind);
        EXPECT_EQ(v->GetPhysObj()->Side(), 2u);
        EXPECT_TRUE(a.body->flags & BODY_FROZEN);
        ASSERT_NE(a.body->mass, nullptr);
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(a.body->mass->invInertia[k])) << k;
        for (int k = 0; k < 3; ++k) EXPECT_GT(a.body->mass->invInertia[k], 0.0f) << k;
        const f32 top = a.params.topSpeed;
        a.params.topSpeed = 1.0f;
        AircraftCreate(&a, v, c.type, false);  // built already
        EXPECT_FLOAT_EQ(a.params.topSpeed, 1.0f);
        a.params.topSpeed = top;
    }
}

// Switched on twice, the bodies enter the scene once; the player's first
// activation makes the hull and, in a city level, lowers the hover height;
// switched off the aircraft leaves the scene with its hull.
TEST_F(DDVehicleTest, AircraftSwitchingAndTheHull) {
    DDVehicle* ai = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, false);
    Aircraft& a = Air(ai);
    ai->SetActive(false, false);  // not in the world: only the flags change
    EXPECT_FALSE(a.body->flags & BODY_IN_SCENE);
    const s32 bodies = scene->bodyCount;
    ai->SetActive(true, false);
    ai->SetActive(true, false);
    EXPECT_EQ(scene->bodyCount, bodies + 1);
    EXPECT_EQ(a.hull, nullptr);
    EXPECT_FLOAT_EQ(a.params.hoverHeight, 20.0f);

    g_levelState.currentLevelIndex = 5;  // "city"
    DDVehicle* player = Car(DDRIVETYPE_F22, 100.0f, 0.0f, false);
    Aircraft& p = Air(player);
    player->SetActive(true, true);
    ASSERT_NE(p.hull, nullptr);
    EXPECT_TRUE(p.hull->flags & BODY_IN_SCENE);
    EXPECT_EQ(p.hull->geom->group, AIRCRAFT_GROUP_HULL);
    EXPECT_FLOAT_EQ(p.params.hoverHeight, 12.5f);
    EXPECT_EQ(a.params.hoverHeight, 20.0f);
    player->SetActive(false, false);
    EXPECT_FALSE(p.body->flags & BODY_IN_SCENE);
    EXPECT_FALSE(p.hull->flags & BODY_IN_SCENE);
    EXPECT_EQ(player->GetPhysObj()->serial, 0u);
    g_levelState.currentLevelIndex = 0;
}

// One target in pool 9 while switched on, none while off or when the owner
// turned the registration off; the air-only and ground-only accessors.
TEST_F(DDVehicleTest, AircraftTargetsAndAccessors) {
    DDVehicle* v = Car(DDRIVETYPE_MIG, 0.0f, 0.0f, false);
    dd->QuickCastPass();
    EXPECT_TRUE(ddtest::g_adds.empty());
    v->SetActive(true, false);
    dd->QuickCastPass();
    ASSERT_EQ(ddtest::g_adds.size(), 1u);
    EXPECT_EQ(ddtest::g_adds[0].pool, 9u);
    EXPECT_EQ(ddtest::g_adds[0].kind, 7u);
    EXPECT_EQ(ddtest::g_adds[0].flag, 2u);
    v->SetAltTargetKind(true);
    ddtest::g_adds.clear();
    dd->QuickCastPass();
    EXPECT_TRUE(ddtest::g_adds.empty());

    const VuVec goal(0.0f, 40.0f, 300.0f);
    v->DriveTo(&goal, 120.0f, DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS, 80.0f);
    Aircraft& a = Air(v);
    EXPECT_TRUE(a.flags2 & AC2_DRIVE_TARGET);
    EXPECT_FLOAT_EQ(a.targetPoint.z, 300.0f);
    EXPECT_FLOAT_EQ(a.state.driveSpeed, 120.0f);
    EXPECT_FLOAT_EQ(a.state.secondSpeed, 80.0f);
    v->RequestStop(true);
    v->SetRouteGoal(&goal);
    v->PlayHorn();
    v->SetSpeedScale(2.0f);
    EXPECT_FLOAT_EQ(a.state.speedMultiplier, 2.0f);
    // A placement clears the target and sets the aircraft at the pivot.
    const f32 at[3] = {10.0f, 50.0f, 0.0f};
    v->ResetAt(at);
    EXPECT_FALSE(a.flags2 & AC2_DRIVE_TARGET);
    EXPECT_FLOAT_EQ(v->GetPosition()[1], 51.0f);
    EXPECT_FALSE(v->IsWrecked());
}

namespace {

// The player's pad for the flight tests.
struct PadScope {
    VxPad pad{};
    PadScope() { g_gameState.pad = &pad; }
    ~PadScope() { g_gameState.pad = nullptr; }
};

}  // namespace

// With no stick an aircraft's velocity shrinks by a quarter an update, at
// most 1.0; it holds its height and the body follows the aircraft.
TEST_F(DDVehicleTest, AircraftWithoutInputSlowsAndHolds) {
    DDVehicle* v = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, false);
    const f32 start[3] = {0.0f, 40.0f, 0.0f};
    v->ResetAt(start);
    v->SetActive(true, false);
    Aircraft& a = Air(v);
    a.body->mass->linearVelocity = VuVec(0.0f, 0.0f, 2.0f);
    Frame();
    EXPECT_NEAR(a.velocity.z, 1.5f, 0.01f);  // a quarter of 2.0
    a.body->mass->linearVelocity = VuVec(0.0f, 0.0f, 20.0f);
    Frame();
    EXPECT_NEAR(a.velocity.z, 18.6f, 0.01f);  // at most 1.0, less the drag of 20 x 20 x 0.001
    Frames(120);
    EXPECT_LT(a.velocity.Length(), 0.01f);
    EXPECT_NEAR(v->GetPosition()[1], 40.0f + 3.3f + 1.0f, 0.05f);  // placed by its pivot
    EXPECT_TRUE(a.body->flags & BODY_FROZEN);
}

// A crashed aircraft only takes the body's transform; nothing steers it.
TEST_F(DDVehicleTest, CrashedAircraftFollowsItsBody) {
    DDVehicle* v = Car(DDRIVETYPE_MIG, 0.0f, 0.0f, true, true);
    Aircraft& a = Air(v);
    a.flags1 |= AC1_CRASHED;
    VuMtx m = At(5.0f, 3.0f, 7.0f);
    a.body->SetTransform(m);
    const VuVec pos = a.position;
    a.Update();
    EXPECT_FLOAT_EQ(a.worldMatrix.m[12], 5.0f);
    EXPECT_FLOAT_EQ(a.position.z, pos.z);
}

// The player's stick forward drives a helicopter forward, nose down into the
// flight; a full flick of a jet's stick one way and back within 0.3 s
// starts a barrel roll, a flick the same way does not.
TEST_F(DDVehicleTest, PlayerSticksFlyAndRoll) {
    PadScope pad;
    // Up in the air: the player's hull sphere must not start in the floor.
    DDVehicle* heli = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, false);
    const f32 high[3] = {0.0f, 40.0f, 0.0f};
    heli->ResetAt(high);
    heli->SetActive(true, true);
    Aircraft& h = Air(heli);
    pad.pad.stickFloats[1] = 1.0f;
    Frames(60);
    EXPECT_GT(h.state.forwardSpeed, 20.0f);
    EXPECT_GT(heli->GetPosition()[2], 10.0f);
    EXPECT_GT(h.state.pitch, 5.0f);
    pad.pad.stickFloats[1] = 0.0f;
    heli->SetActive(false, false);

    DDVehicle* jet = Car(DDRIVETYPE_F22, 200.0f, 0.0f, false);
    const f32 highJet[3] = {200.0f, 40.0f, 0.0f};
    jet->ResetAt(highJet);
    jet->SetActive(true, true);
    Aircraft& j = Air(jet);
    const f32 sameWay[] = {1.0f, 0.0f, 1.0f}, back[] = {0.0f, -1.0f};
    for (f32 x : sameWay) {
        pad.pad.stickFloats[0] = x;
        Frame();
    }
    EXPECT_EQ(j.state.barrelRollRate, 0.0f);
    for (f32 x : back) {
        pad.pad.stickFloats[0] = x;
        Frame();
    }
    EXPECT_LT(j.state.barrelRollRate, -359.0f);
    pad.pad.stickFloats[0] = 0.0f;
    Frames(90);
    EXPECT_EQ(j.state.barrelRollRate, 0.0f);  // the roll ran its turn
}

namespace {
int g_aircraftDestroyed = 0;
}  // namespace

// Shot down: energy at most 10 starts the crash (first explosion, the body
// handed to the physics, energy 1.0); an AI wreck hit down to 0 explodes at
// once and leaves the world, its owner told once; a player's wreck waits
// for an impact or the last second of its 10.
TEST_F(DDVehicleTest, AircraftCrashAndExplosions) {
    DDVehicle* ai = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, true, false);
    ai->destroyedCallback = [](DDVehicle*) { ++g_aircraftDestroyed; };
    g_aircraftDestroyed = 0;
    Aircraft& a = Air(ai);
    ai->SetEnergy(10.0f);
    Frame();
    EXPECT_TRUE(a.flags1 & AC1_CRASHED);
    EXPECT_TRUE(ai->HasWreckFlag());
    EXPECT_FLOAT_EQ(ai->GetEnergy(), 1.0f);
    EXPECT_FALSE(a.body->flags & BODY_FROZEN);
    ASSERT_EQ(ddtest::g_explosions.size(), 1u);
    EXPECT_EQ(ddtest::g_explosions[0].type, 96u);
    ai->SetEnergy(0.0f);
    Frame();
    ASSERT_EQ(ddtest::g_explosions.size(), 2u);
    EXPECT_EQ(ddtest::g_explosions[1].type, 97u);
    EXPECT_FALSE(a.InWorld());
    EXPECT_FALSE(ai->IsActive());
    EXPECT_TRUE(ai->IsWrecked());

    ddtest::g_explosions.clear();
    DDVehicle* player = Car(DDRIVETYPE_F22, 300.0f, 0.0f, true, true);
    Aircraft& p = Air(player);
    player->SetEnergy(5.0f);
    Frame();
    ASSERT_TRUE(p.flags1 & AC1_CRASHED);
    EXPECT_EQ(ddtest::g_explosions[0].type, 98u);  // a jet's
    EXPECT_EQ(p.hull, nullptr);
    int frames = 0;
    while (p.InWorld() && frames < 12 * 60) {
        p.physObj.impactSpeedSum = 0.0f;  // it hits nothing on the way down
        player->SetEnergy(0.0f);
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 9.0f, 0.05f);
    EXPECT_EQ(ddtest::g_explosions.size(), 2u);
}

// An AI helicopter sent to a point flies there and hovers over it, facing
// the look point; one update of an AI aircraft closer than 20 to another
// leaves the two 20 apart.
TEST_F(DDVehicleTest, AircraftFlyToTargetsAndKeepApart) {
    DDVehicle* v = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, false);
    const f32 start[3] = {0.0f, 60.0f, 0.0f};
    v->ResetAt(start);
    v->SetActive(true, false);
    Aircraft& a = Air(v);
    const VuVec goal(100.0f, 70.0f, 100.0f);
    v->DriveTo(&goal, 60.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
    Frames(30 * 60);
    VuVec d = a.position.Sub(goal);
    d.y = 0.0f;
    EXPECT_LT(d.Length(), 1.5f);
    EXPECT_NEAR(a.position.y, 70.0f, 1.0f);
    // Facing on, away from where it came from (the look point lies one unit
    // beyond the goal).
    EXPECT_GT(a.forwardDir.x, 0.5f);
    EXPECT_GT(a.forwardDir.z, 0.5f);

    DDVehicle* b = Car(DDRIVETYPE_HELI, 400.0f, 0.0f, false);
    DDVehicle* c = Car(DDRIVETYPE_HELI, 410.0f, 0.0f, false);
    const f32 pb[3] = {400.0f, 60.0f, 0.0f}, pc[3] = {410.0f, 60.0f, 0.0f};
    b->ResetAt(pb);
    c->ResetAt(pc);
    b->SetActive(true, false);
    c->SetActive(true, false);
    Air(b).Update();  // one aircraft's update pushes both
    EXPECT_NEAR(Dist(Air(b).position, Air(c).position), 20.0f, 0.01f);
}

TEST(AircraftHeading, BlendTurnsTheShortWayRound) {
    VxSineTableInit();
    const VuVec east(1.0f, 0.0f, 0.0f), north(0.0f, 0.0f, 1.0f), west(-1.0f, 0.0f, 0.0f);
    const VuVec half = HeadingBlend(north, east, 0.5f);
    EXPECT_NEAR(half.x, 0.7071f, 0.01f);
    EXPECT_NEAR(half.z, 0.7071f, 0.01f);
    const VuVec none = HeadingBlend(east, west, 0.0f);
    EXPECT_NEAR(none.x, 1.0f, 1e-3f);
    const VuVec all = HeadingBlend(north, west, 2.0f);  // held to 1
    EXPECT_NEAR(all.x, -1.0f, 1e-3f);
}
