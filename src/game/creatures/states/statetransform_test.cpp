/*
 * Drives a creature frame by frame through its change into a vehicle and back, and through a
 * digging dive, then checks the state, flags, body and timers that result. One fixture binds a
 * vehicle form with its own rigid body, the other sets up a digging kind on sand, and
 * STATE_TRANSFORM is served by a different class in each. Input goes in as request bits on a
 * single frame, and the frames after it let the state run on by itself. Where the surroundings
 * matter, a test writes ground contact, velocity, surface or a stub ray directly before the next
 * frame.
 */
#include "game/creatures/states/statetransform.h"

#include "game/creatures/draw/creaturedraw.h"
#include "game/creatures/states/creaturestate_testkit.h"
#include "game/creatures/base/creatureworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/managers/vehicleform.h"

namespace {

using statetest::StateTest;

// Gives the base test's creature the transform ability and one vehicle form. The car, its record
// and its body belong to the fixture, so a test can read the vehicle side directly.
class TransformTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Abilities(ABILITY_TRANSFORM);
        carBody = RigidBody::CreateBox(500.0f, VuVec(1.0f, 0.5f, 2.0f));
        car.record.Init(carBody, PHYSOBJ_KIND_VEHICLE_FORM, 217, "CAR");
        car.record.SetEnergySide(400.0f, 2);
        car.Bind(carBody);
        // The form and its flag are in place before Start, so each test begins with a robot that
        // already has something to change into.
        form.vehicle = &car.vehicle;
        c->vehicleForm1 = &form;
        c->flags |= CREATURE_HAS_VEHICLE_FORM;
        c->body.PlaceAt(VuVec(5.0f, 0.0f, 3.0f), 0x2000);
        // The heading and its target match the angle the body was placed at. The robot therefore
        // has no turn pending that could blur the heading check after the change back.
        c->heading = c->headingTarget = 0x2000;
        Start();
    }
    void TearDown() override {
        delete carBody;
        StateTest::TearDown();
    }
    RigidBody* carBody = nullptr;
    TestVehicle car;
    VehicleForm form;
};

TEST_F(TransformTest, RobotToVehicleAndBackKeepsPlaceAndHeading) {
    const VuVec start = CreatureGetPosition(c);
    Frame(REQUEST_TRANSFORM);
    ASSERT_EQ(State(), STATE_TRANSFORM);
    EXPECT_EQ(c->vehicleFormSelector, 0);
    // The loop is bounded, so a change that never finishes fails the assertion below instead of
    // hanging the run. The other waiting loops follow the same pattern.
    for (int i = 0; i < 5 && State() != STATE_VEHICLE; ++i) Frame();
    ASSERT_EQ(State(), STATE_VEHICLE);
    EXPECT_TRUE(c->flags & CREATURE_VEHICLE_FORM);
    // The accessors now answer for the vehicle, which took the robot's place.
    EXPECT_TRUE(CreatureVehicleActive(c));
    EXPECT_EQ(CreatureGetBody(c), carBody);
    const VuVec atCar = CreatureGetPosition(c);
    EXPECT_NEAR(atCar.x, start.x, 1e-4f);
    EXPECT_NEAR(atCar.z, start.z, 1e-4f);
    // The car reports a position one unit above the robot's, while x and z carry over unchanged.
    EXPECT_NEAR(atCar.y, start.y + 1.0f, 1e-4f);

    Frame(REQUEST_TRANSFORM);
    ASSERT_EQ(State(), STATE_TRANSFORM);
    for (int i = 0; i < 5 && State() != STATE_MOVE; ++i) Frame();
    ASSERT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags & CREATURE_VEHICLE_FORM);
    EXPECT_FALSE(CreatureVehicleActive(c));
    // The heading has been through the vehicle's body and back, so a few angle units of rounding
    // are allowed.
    EXPECT_NEAR(c->heading, 0x2000, 16);
    const VuVec back = CreatureGetPosition(c);
    EXPECT_NEAR(back.x, start.x, 1e-3f);
    EXPECT_NEAR(back.z, start.z, 1e-3f);
}

// A mission's vehicle action holds the car's AI drive on while its value
// is positive, until its ten seconds run out; a negative value switches it
// off at once.
TEST_F(TransformTest, AMissionsVehicleActionHoldsTheSwitchForItsTime) {
    Frame(REQUEST_TRANSFORM);
    for (int i = 0; i < 5 && State() != STATE_VEHICLE; ++i) Frame();
    ASSERT_EQ(State(), STATE_VEHICLE);
    CreatureSetTimedValue(c, 3.0f);
    EXPECT_FLOAT_EQ(c->vehicleActionTime, 10.0f);
    Frame();
    EXPECT_TRUE(car.ground.flags & DDG_AI_DRIVING);
    EXPECT_FLOAT_EQ(c->vehicleActionValue, 3.0f);
    c->vehicleActionTime = 0.001f;  // the last moment of its time
    Frame();
    EXPECT_FALSE(car.ground.flags & DDG_AI_DRIVING);
    EXPECT_EQ(c->vehicleActionValue, 0.0f);
    EXPECT_EQ(c->vehicleActionTime, 0.0f);
    CreatureSetTimedValue(c, 5.0f);
    Frame();
    EXPECT_TRUE(car.ground.flags & DDG_AI_DRIVING);
    // The negative value arrives while the switch is still on with most of its time left, so only
    // the sign can explain the flag dropping on the next frame.
    CreatureSetTimedValue(c, -1.0f);
    Frame();
    EXPECT_FALSE(car.ground.flags & DDG_AI_DRIVING);
    EXPECT_EQ(c->vehicleActionValue, 0.0f);
}

TEST_F(TransformTest, TheSecondFormInputSelectsTheSecondForm) {
    VehicleForm second;
    // Both forms point at the same car, so the check at the end compares the form's address; the
    // vehicle alone could not tell them apart.
    second.vehicle = &car.vehicle;
    c->vehicleForm2 = &second;
    Frame(REQUEST_TRANSFORM_SECOND);
    EXPECT_EQ(State(), STATE_TRANSFORM_SECOND);
    EXPECT_EQ(c->vehicleFormSelector, 1);
    EXPECT_EQ(CreatureGetVehicleForm(c), &second);
}

TEST_F(TransformTest, NoVehicleToBecomeLeavesTheRobotStanding) {
    // The creature keeps its form and its flag; only the vehicle behind the form is gone. The
    // request must then end back in STATE_MOVE with the robot's own body still the active one.
    form.vehicle = nullptr;
    Frame(REQUEST_TRANSFORM);
    Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags & CREATURE_VEHICLE_FORM);
    EXPECT_EQ(CreatureGetBody(c), c->body.rigidBody());
}

TEST_F(TransformTest, NoTransformsLevelRefusesTheChange) {
    LevelRecord level{};
    level.levelFlags = LEVEL_FLAG_NO_TRANSFORMS;
    g_currentLevel = &level;
    Frame(REQUEST_TRANSFORM);
    EXPECT_EQ(State(), STATE_MOVE);
    // The level is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    g_currentLevel = nullptr;
}

TEST_F(TransformTest, SkiddingCharacterSkidsUntilTheStickOrTheSpeedEndsIt) {
    def->abilities |= ABILITY_TRANSFORM_SKID;
    Give({119, 120});
    Frame(REQUEST_TRANSFORM);
    for (int i = 0; i < 5 && State() != STATE_VEHICLE; ++i) Frame();
    ASSERT_EQ(State(), STATE_VEHICLE);
    Frame(REQUEST_TRANSFORM);
    bool skidded = false;
    for (int i = 0; i < 6 && State() == STATE_TRANSFORM; ++i) {
        // The phase is read before the frame runs, while the loop condition has just confirmed
        // STATE_TRANSFORM. After the frame the current state may be another class, and the cast
        // would no longer hold.
        skidded |= static_cast<CreatureStateTransform*>(c->currentState)->Phase() == 12;
        Frame();
    }
    EXPECT_TRUE(skidded);  // landed after the change: a skid
    // Standing still ends it.
    EXPECT_EQ(State(), STATE_MOVE);
}

// A drone that changes back in the air is drawn straight down onto the
// ground found below it, its blob growing as it nears, and falls under its
// own weight again once it lands.
TEST_F(TransformTest, ADroneChangingBackInTheAirIsDrawnDownOntoTheGround) {
    c->characterKind = 22;
    def->abilities |= ABILITY_TRANSFORM_SKID;
    Give({118, 119});
    CreatureWorldLinks world{};
    // The stub world is a flat floor at height 0. It answers only downward rays that start no
    // higher than their own length, so a ray of length 20 hits from height 15 but misses from
    // height 25.
    world.staticRay = [](const VuVec* o, const VuVec* d, f32 length, VuVec* hit, u32*) {
        if (d->y >= 0.0f || o->y > length) return 0;
        *hit = VuVec(o->x, 0.0f, o->z);
        return 1;
    };
    CreatureWorldSetLinks(&world);
    Frame(REQUEST_TRANSFORM);
    for (int i = 0; i < 5 && State() != STATE_VEHICLE; ++i) Frame();
    ASSERT_EQ(State(), STATE_VEHICLE);
    Frame(REQUEST_TRANSFORM);
    // The airborne flag is set by hand after the change back has begun, which is what leads the
    // state into phase 8, the fall.
    c->airFlags = CREATURE_AIRBORNE;
    // The cast is unchecked, so the loop below tests State() first and relies on the short circuit
    // to skip this call once the state has changed.
    auto phase = [&] { return static_cast<CreatureStateTransform*>(c->currentState)->Phase(); };
    for (int i = 0; i < 6 && State() == STATE_TRANSFORM && phase() != 8; ++i) Frame();
    ASSERT_EQ(phase(), 8);
    RigidBody* b = c->body.rigidBody();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->flags & BODY_GRAVITY);
    const u16 h = c->heading;
    b->mass->linearVelocity = VuVec(0.0f, -6.0f, 0.0f);
    // The rows lie on one line, 8 * (1 - height / 10): at height 10 the blob is 0, at 5 it is 4
    // and at 2.5 it is 6.
    const struct {
        f32 height, blob;
    } fall[] = {{10.0f, 0.0f}, {5.0f, 4.0f}, {2.5f, 6.0f}};
    for (const auto& f : fall) {
        c->body.PlaceAt(VuVec(5.0f, f.height, 3.0f), h);
        // The body gets a sideways and downward velocity on each pass, so the zero length checked
        // after the frame proves that the state cleared it.
        c->body.velocity = VuVec(1.0f, -3.0f, 0.0f);
        Frame();
        ASSERT_EQ(phase(), 8) << f.height;
        EXPECT_NEAR(c->shadowSize, f.blob, 1e-3f) << f.height;
        EXPECT_TRUE(c->flags & CREATURE_SHADOW_BLOB);
        // The pull point moves with the drone, 8 units below wherever it is now, and is not fixed
        // to the ground.
        EXPECT_NEAR(c->attractPoint.y, CreatureGetPosition(c).y - 8.0f, 1e-3f);
        EXPECT_EQ(c->body.velocity.Length(), 0.0f);
    }
    // Landing needs the contact flag and a body at rest here; the frame after it must leave phase
    // 8, restore gravity and clear the pull point.
    c->airFlags = CREATURE_TOUCHED_GROUND;
    b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_NE(phase(), 8);
    EXPECT_TRUE(b->flags & BODY_GRAVITY);
    EXPECT_EQ(c->attractPoint.Length(), 0.0f);
    CreatureWorldSetLinks(nullptr);
}

// Any other kind falls as it is: no pull, no blob.
TEST_F(TransformTest, ARobotChangingBackInTheAirJustFalls) {
    // The setup matches the drone test except for the character kind and the stub ground, so
    // gravity staying on and the missing blob show the ordinary fall.
    def->abilities |= ABILITY_TRANSFORM_SKID;
    Give({118, 119});
    Frame(REQUEST_TRANSFORM);
    for (int i = 0; i < 5 && State() != STATE_VEHICLE; ++i) Frame();
    Frame(REQUEST_TRANSFORM);
    c->airFlags = CREATURE_AIRBORNE;
    auto phase = [&] { return static_cast<CreatureStateTransform*>(c->currentState)->Phase(); };
    for (int i = 0; i < 6 && State() == STATE_TRANSFORM && phase() != 8; ++i) Frame();
    ASSERT_EQ(phase(), 8);
    c->body.rigidBody()->mass->linearVelocity = VuVec(0.0f, -6.0f, 0.0f);
    Frame();
    EXPECT_EQ(phase(), 8);
    EXPECT_TRUE(c->body.rigidBody()->flags & BODY_GRAVITY);
    EXPECT_FALSE(c->flags & CREATURE_SHADOW_BLOB);
    EXPECT_EQ(c->attractPoint.Length(), 0.0f);
}

// Sets up a digging kind, for which the transform request starts the dive instead of a vehicle
// change. The surface is written after Start, so the creature begins each test standing on sand.
class DigTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        c->characterKind = KIND_QUILLAX;
        Abilities(ABILITY_TRANSFORM | ABILITY_STRAFE);
        Give({76, 78, 79, 81});
        Start();
        c->groundSurface = 2;  // sand
    }
    // Valid only while the creature is in STATE_TRANSFORM, because the cast does not check which
    // state object is current.
    s32 Phase() const { return static_cast<CreatureStateDigUnderground*>(c->currentState)->Phase(); }
};

TEST_F(DigTest, DivesIntoSandAndIsForcedOutOnOtherGround) {
    Frame(REQUEST_TRANSFORM);
    ASSERT_EQ(State(), STATE_TRANSFORM);
    for (int i = 0; i < 60 && Phase() != 5; ++i) Frame();
    ASSERT_EQ(Phase(), 5);
    Frame();
    EXPECT_TRUE(c->flags & CREATURE_UNDER_GROUND);
    const u32 before = c->body.physObj.serial;
    Frame();
    EXPECT_NE(c->body.physObj.serial, before);  // a fresh number every frame under ground
    EXPECT_NE(c->body.physObj.serial, 0u);
    // Only the surface changes here, with no request given, so phase 3 on the next frame is the
    // forced exit towards STATE_MOVE.
    c->groundSurface = 1;  // tarmac
    Frame();
    EXPECT_EQ(Phase(), 3);
    for (int i = 0; i < 60 && State() == STATE_TRANSFORM; ++i) Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags & CREATURE_UNDER_GROUND);
    EXPECT_FLOAT_EQ(c->loco.digTimer, 5.0f);
    // Back on sand it does not dig in by itself until it has stood elsewhere.
    c->groundSurface = 2;
    Frames(200);
    EXPECT_EQ(State(), STATE_MOVE);
}

TEST_F(DigTest, ATriggerUnderGroundJumpsOutIntoTheStrafe) {
    Frame(REQUEST_TRANSFORM);
    for (int i = 0; i < 60 && Phase() != 5; ++i) Frame();
    ASSERT_EQ(Phase(), 5);
    // Fire, unlike the forced exit, leads to phase 4 and the strafe, and it leaves a dig timer of
    // 4.5 where the exit to STATE_MOVE leaves 5.
    Frame(REQUEST_FIRE_LEFT);
    EXPECT_EQ(Phase(), 4);
    for (int i = 0; i < 60 && State() == STATE_TRANSFORM; ++i) Frame();
    EXPECT_EQ(State(), STATE_STRAFE);
    EXPECT_FLOAT_EQ(c->loco.digTimer, 4.5f);
}

}  // namespace
