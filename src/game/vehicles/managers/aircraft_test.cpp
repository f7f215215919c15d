// Aircraft as the direct-drive module builds them: set-ups by type,
// switching on and off with the player's hull, the quick-cast target, and
// the record's air-first accessors.
#include <cmath>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/worldhooks.h"
#include "game/world/managers/pickups.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/vxcamera.h"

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
// once and leaves the world, its owner told once; an AI wreck leaves a
// pickup, a player's none; a player's wreck waits for an impact or the last
// second of its 10.
TEST_F(DDVehicleTest, AircraftCrashAndExplosions) {
    std::vector<u8> pickupHeap(64 * 1024, 0);
    u8* cursor = pickupHeap.data();
    u8* end = cursor + pickupHeap.size();
    alignas(PickupManager) static u8 pickupMemory[sizeof(PickupManager)];
    PickupManager* pickups = new (pickupMemory) PickupManager(&cursor, &end);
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
    ASSERT_EQ(pickups->live, 1);
    EXPECT_EQ(pickups->slots[0]->kind, 4u);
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
    EXPECT_EQ(pickups->live, 1);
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
    pickups->~PickupManager();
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

// Every air type flies under the player's stick (forward, over the hover
// height, under the ceiling) and, as an AI aircraft, to a point sent to it,
// hovering there at the point's height.
TEST_F(DDVehicleTest, EveryAircraftFliesTheStickAndToATarget) {
    PadScope pad;
    for (u32 type = 1; type < DDRIVETYPE_COUNT; ++type) {
        if (!DDriveTypeIsAir(type)) continue;
        SCOPED_TRACE(g_dDriveTypeNames[type]);
        DDVehicle* v = Car(type, 0.0f, 0.0f, false);
        ASSERT_NE(v, nullptr);
        Aircraft& a = Air(v);
        // As an AI aircraft first: the player's hull, once made, stays.
        const f32 start[3] = {0.0f, 40.0f, 0.0f};
        v->ResetAt(start);
        v->SetActive(true, false);
        const VuVec goal(60.0f, 50.0f, 40.0f);
        v->DriveTo(&goal, 60.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
        Frames(12 * 60);
        VuVec d = a.position.Sub(goal);
        d.y = 0.0f;
        EXPECT_LT(d.Length(), 1.5f);
        EXPECT_NEAR(a.position.y, 50.0f, 1.0f);

        const f32 again[3] = {0.0f, 40.0f, 0.0f};
        v->ResetAt(again);
        v->SetActive(true, true);
        pad.pad.stickFloats[1] = 1.0f;
        Frames(90);
        pad.pad.stickFloats[1] = 0.0f;
        EXPECT_GT(a.position.z, 20.0f);
        EXPECT_GE(a.position.y, a.params.hoverHeight - 0.5f);
        EXPECT_LE(a.position.y, AircraftCeiling() + 0.5f);
        v->SetActive(false, false);
    }
}

// An AI aircraft sent at a wall is stopped at its first touch where the
// sweep's sphere meets the face; while it touches (a sweep that starts
// inside adds its depth) it climbs to the offset's limit, and once past
// the wall the offset falls back to 0.
TEST_F(DDVehicleTest, AircraftSweepMeetsAWallAndClimbs) {
    AddBox(VuVec(0.0f, 30.0f, 60.0f), VuVec(60.0f, 30.0f, 1.0f));
    DDVehicle* v = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, false);
    const f32 start[3] = {0.0f, 30.0f, 20.0f};
    v->ResetAt(start);
    v->SetActive(true, false);
    Aircraft& a = Air(v);
    const VuVec goal(0.0f, 34.0f, 140.0f);
    v->DriveTo(&goal, 40.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
    f32 touchedAt = -1.0f, most = 0.0f;
    for (int i = 0; i < 8 * 60; ++i) {
        Frame();
        if (touchedAt < 0.0f && a.state.obstacleTimer > 0.0f) touchedAt = a.position.z;
        most = std::fmax(most, a.state.climbOffset);
    }
    EXPECT_NEAR(touchedAt, 59.0f - 6.0f, 0.05f);
    EXPECT_FLOAT_EQ(most, 100.0f);
    EXPECT_GT(a.position.z, 100.0f);
    EXPECT_EQ(a.state.climbOffset, 0.0f);
}

// The boost runs 5 s of boost time at 3.5 times the thrust, then a 5 s
// cool-down holds before boost time recharges at half speed, the gauge
// showing what is used.
TEST_F(DDVehicleTest, BoostRunsFiveSecondsThenCoolsDown) {
    static std::vector<f32> gauge;
    gauge.clear();
    ShellHudHooks hud{};
    hud.setGauge = [](f32 v) { gauge.push_back(v); };
    ShellSetHudHooks(&hud);
    PadScope pad;
    DDVehicle* v = Car(DDRIVETYPE_F22, 0.0f, 0.0f, false);
    const f32 start[3] = {0.0f, 40.0f, 0.0f};
    v->ResetAt(start);
    v->SetActive(true, true);
    Aircraft& a = Air(v);
    pad.pad.pressed = pad.pad.buttons = 0x40;
    Frame();
    pad.pad.pressed = 0;
    EXPECT_TRUE(a.flags2 & AC2_BOOSTING);
    EXPECT_FLOAT_EQ(a.state.speedMultiplier, 3.5f);
    // Boost time recharges at half speed even while it burns, so its 5 s
    // take 10 s of flight.
    int frames = 1;
    while ((a.flags2 & AC2_BOOSTING) && frames < 900) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 10.0f, 3 * kFrame);
    EXPECT_FLOAT_EQ(a.state.speedMultiplier, 1.0f);
    EXPECT_GT(a.state.boostCooldown, 4.9f);
    gauge.clear();
    Frames(60);  // held, cooling down: no boost, boost time kept, the gauge full
    EXPECT_FALSE(a.flags2 & AC2_BOOSTING);
    ASSERT_FALSE(gauge.empty());
    EXPECT_FLOAT_EQ(gauge.back(), 1.0f);
    EXPECT_GE(a.state.boostTime, 5.0f);
    pad.pad.buttons = 0;
    Frames(4 * 60 + 10);  // the cool-down ends; only then boost time falls
    EXPECT_LE(a.state.boostCooldown, 0.0f);
    const f32 before = a.state.boostTime;
    gauge.clear();
    Frames(60);
    EXPECT_NEAR(before - a.state.boostTime, 0.5f, 0.02f);
    EXPECT_NEAR(gauge.back(), a.state.boostTime * 0.2f, 1e-4f);
    ShellSetHudHooks(nullptr);
}

namespace {
struct HintHooks {
    static inline int shown = 0;
    static inline VxVec target{};
    static inline u8 lockOn = 0;
};
}  // namespace

// The player's extra controls: the alternative control at rest already
// flies forward; a lock-on pulls the heading toward the target; holding
// fire-and-target shows the hint for a target low in the middle or high on
// the screen.
TEST_F(DDVehicleTest, AlternativeControlLockOnAndTargetHint) {
    PadScope pad;
    pad.pad.extra[0] = pad.pad.extra[1] = 128;
    DDVehicle* v = Car(DDRIVETYPE_HELI, 0.0f, 0.0f, false);
    const f32 start[3] = {0.0f, 40.0f, 0.0f};
    v->ResetAt(start);
    v->SetActive(true, true);
    Aircraft& a = Air(v);
    g_gameState.alternativeControl = 1;
    Frames(30);
    g_gameState.alternativeControl = 0;
    EXPECT_GT(a.state.forwardSpeed, 5.0f);

    ShellCreatureHooks ch{};
    ch.cameraTarget = [](Creature*, ShellCameraTarget* out) {
        *out = ShellCameraTarget{};
        out->hasTarget = 1;
        out->targetPosition = HintHooks::target;
        return 1;
    };
    ShellSetCreatureHooks(&ch);
    ShellHudHooks hud{};
    hud.targetHintLockOn = []() { return HintHooks::lockOn; };
    hud.targetHintShow = []() { ++HintHooks::shown; };
    ShellSetHudHooks(&hud);
    alignas(16) static u8 player[64];
    g_gameState.player = reinterpret_cast<Creature*>(player);

    const VuVec before = a.forwardDir;
    HintHooks::target = VxVec{a.position.x + 200.0f, a.position.y, a.position.z};
    HintHooks::lockOn = 0;
    Frame();
    EXPECT_NEAR(a.forwardDir.x, before.x, 0.01f);
    HintHooks::lockOn = 1;
    Frames(20);
    EXPECT_GT(a.forwardDir.x, 0.5f);  // turned toward the east
    HintHooks::lockOn = 0;

    struct Case {
        VxVec at;  // where it projects with the identity view
        int shown;
    };
    const Case cases[] = {{{0.0f, 0.9f, 0.5f}, 1}, {{0.0f, -0.5f, 0.5f}, 1}, {{0.5f, 0.0f, 0.5f}, 0}};
    const VuMtx view = VxCam.viewProjTest;
    VxCam.viewProjTest = VxMtxIdentity;
    for (const Case& c : cases) {
        HintHooks::target = c.at;
        HintHooks::shown = 0;
        pad.pad.buttons = 0;
        Frame();
        EXPECT_EQ(HintHooks::shown, 0);
        pad.pad.buttons = 0x4;
        Frame();
        EXPECT_EQ(HintHooks::shown, c.shown) << c.at.x << " " << c.at.y;
    }
    VxCam.viewProjTest = view;
    pad.pad.buttons = 0;
    ShellSetHudHooks(nullptr);
    ShellSetCreatureHooks(nullptr);
}

namespace {
struct FlightHooks {
    static inline std::vector<u16> masks;
    static inline u16 mask = 0x40;
    static inline const VxVec* focus = nullptr;
    static inline f32 roll = 0.0f;
    static inline f32 blend = 0.0f;
};
}  // namespace

// Outside the city levels the update meets the terrain's marked surfaces
// and leaves them unmarked again; in a city level the mask is untouched.
// The camera follows the player's aircraft and leans with it; while the
// camera blends between robot and vehicle the sticks read nothing.
TEST_F(DDVehicleTest, FlightSurfacesAndTheCamera) {
    ShellWorldHooks w{};
    w.terrainIgnoreMask = []() { return FlightHooks::mask; };
    w.terrainSetIgnoreMask = [](u16 m) {
        FlightHooks::mask = m;
        FlightHooks::masks.push_back(m);
    };
    ShellSetWorldHooks(&w);
    ShellFxHooks fx{};
    fx.gameCameraSetFocus = [](const VxVec* f) { FlightHooks::focus = f; };
    fx.gameCameraSetRoll = [](f32 r) { FlightHooks::roll = r; };
    fx.gameCameraBlend = []() { return FlightHooks::blend; };
    ShellSetFxHooks(&fx);
    PadScope pad;
    DDVehicle* v = Car(DDRIVETYPE_F22, 0.0f, 0.0f, false);
    const f32 start[3] = {0.0f, 40.0f, 0.0f};
    v->ResetAt(start);
    v->SetActive(true, true);
    Aircraft& a = Air(v);
    pad.pad.stickFloats[0] = 1.0f;
    FlightHooks::blend = 0.5f;
    a.Update();
    EXPECT_EQ(a.state.roll, 0.0f);
    EXPECT_EQ(a.state.yawRate, 0.0f);
    FlightHooks::blend = 0.0f;
    FlightHooks::masks.clear();
    a.Update();
    ASSERT_EQ(FlightHooks::masks.size(), 2u);
    EXPECT_EQ(FlightHooks::masks[0], 0x00);
    EXPECT_EQ(FlightHooks::masks[1], 0x40);
    EXPECT_EQ(FlightHooks::focus, &a.position);
    EXPECT_FLOAT_EQ(FlightHooks::roll, a.state.roll * 0.75f);
    EXPECT_NE(a.state.roll, 0.0f);
    g_levelState.currentLevelIndex = 15;  // "inthecity"
    FlightHooks::masks.clear();
    a.Update();
    EXPECT_TRUE(FlightHooks::masks.empty());
    g_levelState.currentLevelIndex = 0;
    pad.pad.stickFloats[0] = 0.0f;
    ShellSetWorldHooks(nullptr);
    ShellSetFxHooks(nullptr);
}

// A fast jet's nose follows its flight path up while it climbs; below 25
// miles per hour it is left as it was; the blend of two directions ends at each.
TEST(AircraftAlign, JetNoseFollowsItsClimb) {
    VxSineTableInit();
    GameFrameTime = vehicletest::kFrame;
    const VuVec north(0.0f, 0.0f, 1.0f), up45(0.0f, 0.7071f, 0.7071f);
    const VuVec none = DirectionBlend(north, up45, 0.0f), all = DirectionBlend(north, up45, 1.0f);
    EXPECT_NEAR(none.z, 1.0f, 1e-3f);
    EXPECT_NEAR(all.y, 0.7071f, 1e-3f);
    struct Case {
        f32 speed;  // metres a second along the heading
        f32 climb;  // climb-offset rise a second
        bool tilts;
    };
    for (const Case c : {Case{60.0f, 30.0f, true}, Case{10.0f, 0.0f, false}}) {
        Aircraft a;
        a.previousPosition = VuVec(0.0f, 40.0f, 0.0f);
        a.position = VuVec(0.0f, 40.0f, c.speed * GameFrameTime);
        a.state.previousClimbOffset = 0.0f;
        a.state.climbOffset = c.climb * GameFrameTime;
        VuMtx m = VxMtxIdentity;
        a.AlignJetToVelocity(&m, c.speed);
        EXPECT_EQ(m.m[9] > 0.01f, c.tilts) << c.speed;  // row 2's height
        const f32 len = std::sqrt(m.m[8] * m.m[8] + m.m[9] * m.m[9] + m.m[10] * m.m[10]);
        EXPECT_NEAR(len, 1.0f, 1e-3f);
        EXPECT_NEAR(m.m[4] * m.m[8] + m.m[5] * m.m[9] + m.m[6] * m.m[10], 0.0f, 1e-3f);
    }
}
