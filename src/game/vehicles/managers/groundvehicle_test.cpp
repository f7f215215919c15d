// Ground vehicles as the direct-drive module runs them: drive orders and
// routes, the flag word, self-righting, boost and ramming, damage and the
// wreck sequence, the quick-cast pools.
#include <cmath>

#include "game/vehicles/managers/vehiclesdd_testkit.h"
#include "game/world/records/effectids.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

using namespace vehicletest;

namespace {

int g_destroyed = 0;
void CountDestroyed(DDVehicle*) { ++g_destroyed; }

VuVec Pos(const DDVehicle* v) { return VuVec(v->GetPosition()[0], v->GetPosition()[1], v->GetPosition()[2]); }

}  // namespace

// Sent to a point every frame, a police car drives there, slows and stops
// the arrive offset short of it (10 for an order without approach speed).
TEST_F(DDVehicleTest, DriveOrderReachesThePointAndStops) {
    DDVehicle* v = Car(DDRIVETYPE_POLICECAR);
    ASSERT_NE(v, nullptr);
    const VuVec goal(20.0f, 0.0f, 90.0f);
    int frames = 0;
    for (; frames < 40 * 60; ++frames) {
        v->DriveTo(&goal, 40.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
        Frame();
        if ((v->ground->input.controlFlags & DRIVE_STOPPED) && v->ground->wheeled.speed < 0.1f) break;
    }
    ASSERT_LT(frames, 40 * 60);
    EXPECT_EQ(v->ground->input.arriveOffset, 10.0f);
    EXPECT_NEAR(Dist(Pos(v), goal), 10.0f, 3.0f);
    EXPECT_TRUE(v->ground->flags & DDG_AI_DRIVING);
}

// An order steers for exactly one update: the next follows the road (here
// the route cursor's point, none being loaded, the origin).
TEST_F(DDVehicleTest, AnOrderLastsOneUpdate) {
    DDVehicle* v = Car(DDRIVETYPE_SALOON);
    const VuVec goal(0.0f, 0.0f, 50.0f);
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_DEFAULT, 50.0f);
    EXPECT_TRUE(v->ground->target.flags & DT_ORDER_GIVEN);
    Frame();
    DriveInput& in = v->ground->input;
    EXPECT_FALSE(v->ground->target.flags & DT_ORDER_GIVEN);
    EXPECT_FLOAT_EQ(in.targetPoint.z, 50.0f);
    EXPECT_NEAR(in.nextPoint.z, 51.0f, 1e-3f);  // one unit on, away from the car
    EXPECT_NEAR(in.speedCap, 30.0f * MPH_TO_MPS, 1e-4f);
    EXPECT_FLOAT_EQ(in.gainBlend, 1.0f);  // approach at 50 miles per hour
    EXPECT_FLOAT_EQ(in.arriveOffset, 1.0f);
    EXPECT_EQ(in.targetFlags & 0x3F, DRIVE_TARGET_ARRIVE);
    Frame();
    EXPECT_FLOAT_EQ(in.targetPoint.z, v->ground->target.route.steeringPoint.z);
    EXPECT_NE(in.targetPoint.z, 50.0f);
    EXPECT_TRUE(in.targetFlags & DRIVE_TARGET_SLOW_APPROACH);
}

// What each bit of the flag word switches, and what a route goal resets.
TEST_F(DDVehicleTest, FlagWordBits) {
    DDVehicle* v = Car(DDRIVETYPE_VAN);
    DriveTarget& t = v->ground->target;
    const VuVec p(0.0f, 0.0f, 30.0f);
    struct Case {
        u32 word;
        bool probeOff, lights, ram, offsetOff;
    };
    const Case cases[] = {
        {DDRIVEAIFLAGS_DEFAULT, false, true, false, false},
        {DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS, true, false, false, false},
        {DDRIVEAIFLAGS_IGNOREAVOIDSTOP, false, true, true, false},
        {DDRIVEAIFLAGS_IGNOREAVOIDANCE, false, true, false, true},
        {0xF, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        v->DriveTo(&p, 20.0f, c.word, 0.0f);
        EXPECT_EQ((t.flags & DT_PROBE_OFF) != 0, c.probeOff);
        EXPECT_EQ((t.route.follower.flags & ROUTE_FOLLOW_LIGHTS) != 0, c.lights);
        EXPECT_EQ((t.flags & DT_RAM_ALLOWED) != 0, c.ram);
        EXPECT_EQ((t.flags & DT_OFFSET_OFF) != 0, c.offsetOff);
    }
    v->SetRouteGoal(&p);
    EXPECT_FALSE(t.flags & DT_PROBE_OFF);
    EXPECT_TRUE(t.route.follower.flags & ROUTE_FOLLOW_LIGHTS);
    EXPECT_TRUE(t.flags & DT_GOAL_GIVEN);
    // A point or speed that is not a number gives no order.
    const VuVec bad(NAN, 0.0f, 0.0f);
    t.flags &= (u8)~DT_ORDER_GIVEN;
    v->ground->SetDriveTarget(&bad, &p, 20.0f, 1, 0.0f);
    v->ground->SetDriveTarget(&p, &p, INFINITY, 1, 0.0f);
    EXPECT_FALSE(t.flags & DT_ORDER_GIVEN);
}

// Following the road, the speed cap is the road's, held to 5..150 miles
// per hour; an override above 0 replaces it.
TEST_F(DDVehicleTest, RouteSpeedCapAndOverride) {
    DDVehicle* v = Car(DDRIVETYPE_TAXI);
    v->ground->flags |= DDG_AI_DRIVING;
    struct Case {
        f32 lane2, overrideSpeed, cap;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 2.2347221f},
        {60.0f, 0.0f, 60.0f * MPH_TO_MPS},
        {400.0f, 0.0f, 67.041664f},
        {60.0f, 200.0f, 200.0f * MPH_TO_MPS},
    };
    for (const Case& c : cases) {
        v->ground->target.route.follower.lane2 = c.lane2;
        v->ground->target.overrideSpeed = c.overrideSpeed;
        v->ground->AiFrame();
        EXPECT_NEAR(v->ground->input.speedCap, c.cap, 1e-4f);
        EXPECT_EQ(v->ground->input.controlFlags & (DRIVE_ACTIVE | DRIVE_TARGET), DRIVE_ACTIVE | DRIVE_TARGET);
    }
}

// A stop request brings a moving car to rest and is used once.
TEST_F(DDVehicleTest, StopRequestBringsTheCarToRest) {
    DDVehicle* v = Car(DDRIVETYPE_SPORTSCAR, 0.0f, 0.0f, true, true);
    v->ground->input.controlFlags = DRIVE_ACTIVE | DRIVE_ACCELERATE;
    Frames(120);
    ASSERT_GT(v->ground->wheeled.speed, 5.0f);
    v->RequestStop(true);
    Frame();
    EXPECT_FALSE(v->ground->flags & DDG_STOP_REQUESTED);
    EXPECT_TRUE(v->ground->input.controlFlags & DRIVE_STOPPED);
    // The player's controls no longer accelerate: the stopped state holds.
    for (int i = 0; i < 600 && v->ground->wheeled.speed > 0.2f; ++i) {
        v->RequestStop(true);
        Frame();
    }
    EXPECT_LT(v->ground->wheeled.speed, 0.2f);
}

// A car on its roof at rest is put back on its wheels after a little more
// than 2 s, facing as it faced; a wreck is left where it lies.
TEST_F(DDVehicleTest, SelfRightingAfterTwoSecondsOnTheRoof) {
    for (bool wreck : {false, true}) {
        SCOPED_TRACE(wreck ? "wreck" : "car");
        VuMtx roof = At(wreck ? 50.0f : 0.0f, 1.0f, 0.0f);
        roof.m[0] = -1.0f;  // turned half round about the forward axis
        roof.m[5] = -1.0f;
        DDVehicle* v = Car(DDRIVETYPE_SALOON, roof.m[12]);
        v->GetBody()->SetTransform(roof);
        if (wreck) v->ground->flags |= DDG_WRECK;
        int righted = -1;
        for (int i = 0; i < 6 * 60 && righted < 0; ++i) {
            Frame();
            if (v->GetMatrix()->m[5] > 0.9f) righted = i;
        }
        if (wreck) {
            EXPECT_EQ(righted, -1);
            continue;
        }
        ASSERT_GE(righted, 0);
        EXPECT_GT(righted * kFrame, 2.0f);
        EXPECT_LT(righted * kFrame, 3.5f);
        EXPECT_GT(v->GetMatrix()->m[10], 0.99f);  // still facing +z
    }
}

// Boost used climbs while boosting and drains at half a second a second
// all the while, so the boost lasts 10 s; 5 s used starts a 5 s cooldown,
// and a new boost needs the button let go and pressed again.
TEST_F(DDVehicleTest, BoostUsesUpAndCoolsDown) {
    DDVehicle* v = Car(DDRIVETYPE_WEXBOLTCAR, 0.0f, 0.0f, true, true);
    DDGroundVehicle& g = *v->ground;
    EXPECT_FLOAT_EQ(g.boostUsed, 0.0f);  // a full gauge while no HUD answers
    int boosting = 0;
    for (int i = 0; i < 15 * 60 && !(g.boostCooldown > 0.0f); ++i) {
        g.input.controlFlags = DRIVE_ACTIVE | DRIVE_REQUEST;
        Frame();
        if (g.flags2 & DDG2_BOOSTING) ++boosting;
    }
    EXPECT_NEAR(boosting * kFrame, 10.0f, 0.1f);
    EXPECT_GT(g.boostCooldown, 4.9f);
    EXPECT_TRUE(DDGroundBoostLocked());
    // Held through the cooldown: still no boost.
    for (int i = 0; i < 5 * 60; ++i) {
        g.input.controlFlags = DRIVE_ACTIVE | DRIVE_REQUEST;
        Frame();
        EXPECT_FALSE(g.flags2 & DDG2_BOOSTING);
    }
    g.input.controlFlags = DRIVE_ACTIVE;
    Frame();
    EXPECT_FALSE(DDGroundBoostLocked());
    g.input.controlFlags = DRIVE_ACTIVE | DRIVE_REQUEST;
    Frame();
    EXPECT_TRUE(g.flags2 & DDG2_BOOSTING);
    EXPECT_FLOAT_EQ(g.wheeled.powerScale, 1.3f);
}

// A ram pushes the rammed body by the closing speed; a fast ram (boosting,
// or by an AI vehicle) pushes as at 30 m/s whatever the real speed.
TEST_F(DDVehicleTest, RamPushesByClosingSpeedOrAsAtThirtyWhenFast) {
    f32 pushed[2];
    for (int fast = 0; fast < 2; ++fast) {
        RigidBody* own = RigidBody::CreateBox(300.0f, VuVec(1.0f, 0.5f, 2.0f));
        RigidBody* box = RigidBody::CreateBox(100.0f, VuVec(0.5f, 0.5f, 0.5f));
        own->SetTransform(At(0.0f, 1.0f, 0.0f));
        box->SetTransform(At(0.0f, 1.0f, 4.0f));
        own->mass->linearVelocity = VuVec(0.0f, 0.0f, 10.0f);
        RamBody(own, box, 0.75f, 1.0f, fast != 0);
        pushed[fast] = box->mass->linearVelocity.z;
        EXPECT_LT(own->mass->linearVelocity.z, 10.0f);  // the rammer pays its share
        delete own;
        delete box;
    }
    // k = (10 x 2.2374 - 2.5) x 0.03636 = 0.723 of the speed, times the share.
    EXPECT_NEAR(pushed[0], 0.723f * 10.0f * 0.75f, 0.05f);
    EXPECT_NEAR(pushed[1], 3.0f * pushed[0], 0.1f);
}

// Mode 1: an AI car whose energy is gone burns 6 s: the danger sphere from
// the 2 s mark, the pop at 4 s, the explosion at 4.65 s; switched off on the
// next update, it reads as wrecked and its owner hears once.
TEST_F(DDVehicleTest, WreckSequenceOfAnAiCar) {
    DDVehicle* v = Car(DDRIVETYPE_SALOON);
    v->destroyedCallback = CountDestroyed;
    g_destroyed = 0;
    Frames(30);
    v->SetEnergy(0.0f);
    f32 dangerAt = -1.0f, popAt = -1.0f, explodedAt = -1.0f, offAt = -1.0f;
    f32 t = 0.0f;
    for (int i = 0; i < 8 * 60 && offAt < 0.0f; ++i) {
        ddtest::g_adds.clear();
        Frame();
        t += kFrame;
        for (const auto& a : ddtest::g_adds)
            if (a.pool == 2 && dangerAt < 0.0f) dangerAt = t;
        if (ddtest::g_blasts && popAt < 0.0f) popAt = t;
        if (!ddtest::g_explosions.empty() && explodedAt < 0.0f) explodedAt = t;
        if (!v->IsActive()) offAt = t;
        dd->QuickCastPass();
    }
    EXPECT_NEAR(dangerAt, 2.0f, 0.05f);
    EXPECT_NEAR(popAt, 4.0f, 0.05f);
    EXPECT_NEAR(explodedAt, 4.65f, 0.05f);
    EXPECT_NEAR(offAt, explodedAt + kFrame, 0.001f);
    ASSERT_EQ(ddtest::g_explosions.size(), 1u);
    EXPECT_EQ(ddtest::g_explosions[0].type, 42u);
    EXPECT_EQ(ddtest::g_explosions[0].particle, (u32)PFX_DEBRIS);
    EXPECT_TRUE(v->IsWrecked());
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(v->GetPhysObj()->serial, 0u);
    // Switched on again it is whole.
    v->SetActive(true, false);
    EXPECT_FALSE(v->IsWrecked());
    EXPECT_EQ(v->ground->wreckStage, WRECK_NONE);
}

// The thresholds of each mode: a player's vehicle burns at 1.0 of energy; a
// burning car hit by the player's side after its first second explodes on
// the next update; mode 0 switches off below 0, not at 0.
TEST_F(DDVehicleTest, DamageModeThresholds) {
    DDVehicle* player = Car(DDRIVETYPE_JEEP, 0.0f, 0.0f, true, true);
    player->SetEnergy(1.0f);
    Frame();
    EXPECT_EQ(player->ground->wreckStage, WRECK_BURNING);

    DDVehicle* hit = Car(DDRIVETYPE_VAN, 30.0f);
    hit->SetEnergy(0.0f);
    Frames(40);  // under a second of burning
    hit->GetPhysObj()->flags1 |= PHYSOBJ_F1_HIT_BY_SIDE1;
    Frame();
    EXPECT_EQ(hit->ground->damageMode, 1u);
    hit->GetPhysObj()->flags1 &= (u8)~PHYSOBJ_F1_HIT_BY_SIDE1;
    Frames(25);
    hit->GetPhysObj()->flags1 |= PHYSOBJ_F1_HIT_BY_SIDE1;
    ddtest::g_explosions.clear();
    Frame();
    EXPECT_EQ(hit->ground->damageMode, 2u);
    EXPECT_TRUE(ddtest::g_explosions.empty());
    Frame();
    EXPECT_EQ(ddtest::g_explosions.size(), 1u);
    Frame();
    EXPECT_FALSE(hit->IsActive());

    DDVehicle* plain = Car(DDRIVETYPE_PICKUP, 60.0f);
    plain->ground->damageMode = 0;
    plain->destroyedCallback = CountDestroyed;
    g_destroyed = 0;
    plain->GetPhysObj()->energy = 0.0f;
    Frame();
    EXPECT_TRUE(plain->IsActive());
    plain->SetEnergy(-5.0f);
    Frame();
    EXPECT_FALSE(plain->IsActive());
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_FALSE(plain->IsWrecked());
}

// A crash explosion needs the impact value above 15, is at full force from
// 65, and its cooldown of 20 runs only in frames with contact.
TEST_F(DDVehicleTest, CrashExplosionAndItsCooldown) {
    DDVehicle* v = Car(DDRIVETYPE_HUMVEE);
    DDGroundVehicle& g = *v->ground;
    g.physObj.work[0] = 70.0f;
    g.physObj.work[1] = 15.0f;
    g.CrashExplosion();
    EXPECT_TRUE(ddtest::g_explosions.empty());
    g.physObj.work[1] = 16.0f;
    g.CrashExplosion();
    ASSERT_EQ(ddtest::g_explosions.size(), 1u);
    EXPECT_FLOAT_EQ(ddtest::g_explosions[0].force, 50000.0f);
    EXPECT_FLOAT_EQ(ddtest::g_explosions[0].radius, 9.0f);
    EXPECT_EQ(ddtest::g_explosions[0].type, 102u);
    EXPECT_EQ(g.physObj.work[0], 0.0f);
    EXPECT_EQ(g.crashCooldown, 20);
    g.physObj.work[1] = 0.0f;
    g.CrashExplosion();
    EXPECT_EQ(g.crashCooldown, 20);
    g.physObj.work[0] = 40.0f;
    g.physObj.work[1] = 1.0f;
    for (int i = 0; i < 20; ++i) g.CrashExplosion();
    EXPECT_EQ(g.crashCooldown, 0);
    g.physObj.work[1] = 20.0f;
    g.CrashExplosion();
    ASSERT_EQ(ddtest::g_explosions.size(), 2u);
    EXPECT_FLOAT_EQ(ddtest::g_explosions[1].force, 50000.0f * 0.5f);
}

// The pools a vehicle registers in each frame (the jeep's type leaves the
// second kind to its owner).
TEST_F(DDVehicleTest, QuickCastPools) {
    DDVehicle* ai = Car(DDRIVETYPE_JEEP);
    DDVehicle* player = Car(DDRIVETYPE_JEEP, 30.0f, 0.0f, true, true);
    DDVehicle* alt = Car(DDRIVETYPE_JEEP, 60.0f);
    alt->SetAltTargetKind(true);
    Frame();
    ddtest::g_adds.clear();
    dd->QuickCastPass();
    auto pools = [](const DDVehicle* v) {
        std::vector<std::pair<u32, u32>> out;
        for (const auto& a : ddtest::g_adds)
            if (a.owner == v->GetBody()) out.emplace_back(a.pool, a.kind);
        return out;
    };
    using P = std::vector<std::pair<u32, u32>>;
    EXPECT_EQ(pools(ai), (P{{8, 4}, {7, 4}, {1, 4}, {9, 8}}));
    EXPECT_EQ(pools(player), (P{{8, 4}, {7, 4}, {1, 4}}));
    EXPECT_EQ(pools(alt), (P{{8, 4}, {7, 4}, {1, 4}, {9, 2}}));
    for (const auto& a : ddtest::g_adds)
        if (a.owner == player->GetBody() && a.pool == 1) {
            EXPECT_FLOAT_EQ(a.radius, 1.5f * player->GetPhysObj()->radius);
        }
    dd->SetUntargetable(ai->slotIndex);
    ddtest::g_adds.clear();
    dd->QuickCastPass();
    EXPECT_TRUE(pools(ai).empty());
}
