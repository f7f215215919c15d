#include "game/creatures/base/creaturemove.h"

#include <vector>

#include <cmath>
#include <memory>

#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creatureworld.h"
#include "game/creatures/creaturesinstall.h"
#include "chardef/animinstance.h"

namespace {

using creaturetest::CreatureTest;

TEST_F(CreatureTest, HeldStickWalksAtTheDriveSpeed) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    for (int f = 0; f < 10; ++f) Frame(c);  // settle on the ground
    const f32 speed = 6.0f;
    c->driveVector = CreatureHeadingDirection(c->heading);  // heading 0: along -Z
    for (int f = 0; f < 60; ++f) Frame(c, speed);
    const f32 z0 = CreatureGetPosition(c).z;
    for (int f = 0; f < 30; ++f) Frame(c, speed);
    // The requested velocity holds but for the slope friction the frame's
    // gravity step costs against the ground: a small, steady shortfall.
    const f32 friction = std::fabs(kDt * CREATURE_GRAVITY) * CREATURE_SLOPE_FRICTION * 0.2f;
    EXPECT_NEAR(-c->body.velocity.z, speed - friction / SEEK_0_1, 1e-3f);
    EXPECT_NEAR(c->body.velocity.x, 0.0f, 1e-4f);
    // The controller carries the robot at about that speed over the ground.
    const f32 travelled = z0 - CreatureGetPosition(c).z;
    EXPECT_NEAR(travelled, speed * 30 * kDt, 0.1f);
    EXPECT_NEAR(CreatureGetPosition(c).x, 0.0f, 0.01f);
    EXPECT_NEAR(CreatureGetSpeed(c), speed, 0.1f);
    EXPECT_FALSE(CreatureIsAirborne(c));
    // Stick released: the robot comes to rest.
    c->driveVector = VuVec(0.0f, 0.0f, 0.0f);
    for (int f = 0; f < 60; ++f) Frame(c, speed);
    EXPECT_LT(CreatureGetSpeed(c), 0.05f);
}

TEST_F(CreatureTest, TurnsToTheGivenHeadingAtTheRateLimit) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    const VuVec east(1.0f, 0.0f, 0.0f);
    const f32 rate = 300.0f;
    const s32 step = (s32)(kDt * rate * 30.0f);
    CreatureFaceDirection(c, east, rate);
    EXPECT_EQ((s16)c->heading, -step);  // the short way round to -16384
    for (int f = 0; f < 100; ++f) CreatureFaceDirection(c, east, rate);
    EXPECT_EQ((s16)c->heading, -16384);
    EXPECT_EQ(c->headingTarget, c->heading);
    const VuVec d = CreatureHeadingDirection(c->heading);
    EXPECT_NEAR(d.x, 1.0f, 1e-3f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);
    // Placed at that heading, the robot's forward (-Z row) faces the same way.
    c->body.PlaceAt(VuVec(0.0f, 0.0f, 0.0f), c->heading);
    EXPECT_NEAR(-c->body.matrix.m[8], 1.0f, 1e-3f);
    EXPECT_NEAR(-c->body.matrix.m[10], 0.0f, 1e-3f);
    // Rate 0 leaves the heading where it is.
    const u16 h = c->heading;
    CreatureFaceDirection(c, VuVec(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(c->heading, h);
}

TEST_F(CreatureTest, AirborneRobotKeepsItsHorizontalVelocity) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->airFlags = CREATURE_AIRBORNE;
    c->body.velocity = VuVec(4.0f, 0.0f, 0.0f);
    c->driveVector = VuVec(0.0f, 0.0f, -1.0f);
    VuVec d;
    CreatureIntegrateVelocity(c, &d, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(c->body.velocity.x, 4.0f);
    EXPECT_FLOAT_EQ(c->body.velocity.z, 0.0f);
    EXPECT_FLOAT_EQ(c->body.velocity.y, kDt * CREATURE_GRAVITY);
    EXPECT_FLOAT_EQ(d.x, 4.0f * kDt);
}

TEST_F(CreatureTest, KnockBackRules) {
    struct Case {
        const char* what;
        u8 airborne, climbing, knocking, holding, force;
        f32 expectSpeed;  // 0: refused
    } cases[] = {
        {"standing", 0, 0, 0, 0, 0, 8.0f},
        {"holding halves it", 0, 0, 0, 1, 0, 4.0f},
        {"airborne without force", 1, 0, 0, 0, 0, 0.0f},
        {"airborne with force, no knock-back yet", 1, 0, 0, 0, 1, 0.0f},
        {"airborne with force during a knock-back", 1, 0, 1, 0, 1, 8.0f},
        {"airborne but climbing", 1, 1, 0, 0, 0, 8.0f},
        {"during a knock-back without force", 0, 0, 1, 0, 0, 0.0f},
    };
    for (const Case& k : cases) {
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->airFlags = k.airborne ? CREATURE_AIRBORNE : 0;
        if (k.climbing) c->flags |= CREATURE_CLIMBING;
        if (k.knocking) c->flags |= CREATURE_KNOCK_BACK;
        RigidBody dummy;
        if (k.holding) c->heldBody = &dummy;
        CreatureKnockBack(c, VuVec(0.0f, 0.0f, 2.0f), 8.0f, k.force);
        EXPECT_NEAR(c->body.velocity.z, k.expectSpeed, 1e-5f) << k.what;
        if (k.expectSpeed > 0.0f) {
            EXPECT_TRUE(c->flags & CREATURE_KNOCK_BACK) << k.what;
            EXPECT_TRUE(c->body.flags & PROXY_AIRBORNE) << k.what;
        }
        c->heldBody = nullptr;
    }
}

// A car's ram pushes the player on foot, with no knock flag, for a second;
// any other creature is not pushed.
TEST_F(CreatureTest, RamPushTakesOnlyThePlayerOnFoot) {
    const struct {
        u32 flags2;
        f32 pushed;
    } cases[] = {{CREATURE_BEHAVIOUR_PLAYER, 6.0f}, {0, 0.0f}};
    for (const auto& k : cases) {
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->flags2 = k.flags2 | CREATURE_KNOCK_REQUESTED;
        const VuVec shove(6.0f, 0.0f, 0.0f);
        CreatureRamPush(c, &shove);
        EXPECT_NEAR(c->body.velocity.x, k.pushed, 1e-5f) << k.flags2;
        if (k.pushed > 0.0f) {
            EXPECT_FALSE(c->flags2 & CREATURE_KNOCK_REQUESTED);
            EXPECT_FLOAT_EQ(c->knockTime, 1.0f);
        }
    }
}

TEST_F(CreatureTest, FallTimerCountsWhileAirborneAndCaps) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->airFlags = CREATURE_AIRBORNE;
    for (int f = 0; f < 3; ++f) CreatureUpdateFallTimer(c);
    EXPECT_FLOAT_EQ(c->fallTimer, 3 * kDt);
    EXPECT_FALSE(CreatureIsFalling(c));
    for (int f = 0; f < 20; ++f) CreatureUpdateFallTimer(c);
    EXPECT_FLOAT_EQ(c->fallTimer, CREATURE_FALL_TIMER_MAX);
    EXPECT_TRUE(CreatureIsFalling(c));
    c->flags |= CREATURE_CLIMBING;
    CreatureUpdateFallTimer(c);
    EXPECT_EQ(c->fallTimer, 0.0f);
}

TEST_F(CreatureTest, DelayedImpulseTakesItsSpeedFromTheVectorsY) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    CreatureSetDelayedImpulse(c, VuVec(5.0f, 0.0f, 0.0f), 0.05f);
    CreatureUpdateDelayedImpulse(c);  // 0.0167 left
    EXPECT_FALSE(c->flags & CREATURE_IMPULSE);
    CreatureUpdateDelayedImpulse(c);
    EXPECT_TRUE(c->flags & CREATURE_IMPULSE);
    EXPECT_FLOAT_EQ(c->body.velocity.x, 0.0f);  // flat: speed 0
    Creature* d = Make(VuVec(5.0f, 0.0f, 0.0f));
    CreatureSetDelayedImpulse(d, VuVec(0.0f, 3.0f, 4.0f), 0.01f);
    CreatureUpdateDelayedImpulse(d);
    EXPECT_NEAR(d->body.velocity.y, 3.0f * 0.6f, 1e-5f);
    EXPECT_NEAR(d->body.velocity.z, 3.0f * 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(d->knockTime, 5.0f);
}

TEST_F(CreatureTest, MoveRequestPointsAtTheTargetAndResets) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->moveTarget = VuVec(0.03f, 5.0f, 0.04f);
    CreatureUpdateMoveRequest(c);
    EXPECT_NEAR(c->moveDir.x, 0.6f, 1e-5f);
    EXPECT_EQ(c->moveDir.y, 0.0f);
    EXPECT_NEAR(c->moveAmount, 0.5f, 1e-5f);
    EXPECT_NEAR(c->lookDir.z, 0.8f, 1e-5f);
    c->moveModeFlags |= CREATURE_MOVE_STRAFE_REQUEST;
    CreatureUpdateMoveRequest(c);
    EXPECT_TRUE(c->inputRequests & CREATURE_INPUT_STRAFE_MOVE);
    CreatureResetMoveRequest(c);
    EXPECT_EQ(c->inputRequests, 0u);
    EXPECT_EQ(c->moveAmount, 0.0f);
    EXPECT_EQ(c->moveDir.x, 0.0f);
    EXPECT_EQ(c->moveDir.w, 1.0f);
}

// The joint is turned in its z-mirrored frame: a turn about X or Y comes out
// reversed, a turn about Z as it is; the aim angle picks the axis by kind.
TEST(CreatureTwist, AxisAndSenseByKind) {
    struct Case {
        s32 kind;
        char axis;
        s32 sense;
    } cases[] = {{KIND_ALDRIXSOVRA, 'x', -1}, {KIND_DRAXMOOR, 'z', 1}, {KIND_SENTRAX, 'y', -1},
                 {KIND_CORVATH, 'z', 1}, {KIND_ZIBBET, 'x', -1}};
    VxSineTableInit();
    auto c = std::make_unique<Creature>();
    for (const Case& k : cases) {
        c->characterKind = k.kind;
        c->aimAngleX = 4096;
        c->aimAngleY = 0;
        VuMtx joint = VxMtxIdentity;
        VxQuat q;
        CreatureTwistJoint(&joint, c.get(), &q);
        VuMtx expect;
        // Corvath turns about Z by minus the angle before the mirror.
        const VxAngle a = (VxAngle)(k.sense * (k.kind == KIND_CORVATH ? -4096 : 4096));
        if (k.axis == 'x') VxMtxSetRotateX(&expect, a);
        else if (k.axis == 'y') VxMtxSetRotateY(&expect, a);
        else VxMtxSetRotateZ(&expect, a);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(joint.m[i], expect.m[i], 1e-5f) << k.kind << " " << i;
        for (int i = 0; i < 16; ++i) EXPECT_EQ(c->twistMatrix.m[i], joint.m[i]);
    }
    // No aim leaves the joint as it was.
    c->characterKind = KIND_GRUNDEL;
    c->aimAngleX = 0;
    VuMtx joint;
    VxMtxSetRotateY(&joint, 1000);
    joint.m[12] = 3.0f;
    const VuMtx before = joint;
    CreatureTwistJoint(&joint, c.get(), nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(joint.m[i], before.m[i], 1e-6f) << i;
}

}  // namespace

namespace {

using creaturetest::CreatureTest;

std::vector<f32> g_scorchSpeeds;

TEST_F(CreatureTest, HardLandingScorchesBelowMinusFifteen) {
    CreatureWorldLinks w{};
    w.addScorchMark = [](const VuVec*, u16, f32, f32 speed) { g_scorchSpeeds.push_back(speed); };
    CreatureWorldSetLinks(&w);
    for (f32 speed : {-15.0f, -15.1f}) {
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->airFlags = CREATURE_AIRBORNE;
        c->body.flags |= PROXY_GROUNDED_RECENTLY;
        c->body.actualVelocity.y = speed;
        CreatureUpdateGroundStatus(c);
        EXPECT_FALSE(CreatureIsAirborne(c));
    }
    ASSERT_EQ(g_scorchSpeeds.size(), 1u);
    EXPECT_EQ(g_scorchSpeeds[0], -15.1f);
    CreatureWorldSetLinks(nullptr);
}

// An instance playing one entry that tracks its root, turned a quarter
// turn, and blending to a second entry that moves forward.
struct RootFixture {
    AnimEntry walk{}, run{};
    AnimInstance in{};
    RootFixture() {
        walk.flags = CB_ENTRY_TRACK_ROOT;
        walk.velStart = 0.25f;
        walk.velEnd = 0.75f;
        run.flags = CB_ENTRY_TRACK_ROOT;
        VxMtxSetRotateY(&in.matrix, 0x4000);
        in.current.entry = &walk;
    }
    void Root(AnimPlayback& pb, f32 x, f32 z, f32 frame) {
        pb.root[0] = x, pb.root[1] = 7.0f, pb.root[2] = z;
        pb.frame = frame;
    }
};

TEST_F(CreatureTest, RootMotionFollowsTheRootChannelIntoTheWorld) {
    RootFixture f;
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->animInstance = &f.in;
    VuVec d;
    f.Root(f.in.current, 0.0f, 1.0f, 1.0f);
    CreatureRootMotion(c, &d);  // the first sample starts the track
    EXPECT_EQ(d.LengthSq(), 0.0f);
    f.Root(f.in.current, 0.0f, 3.0f, 2.0f);
    CreatureRootMotion(c, &d);
    VuVec expect;
    const VuVec local(0.0f, 0.0f, 2.0f);
    VxVecMtxRotate(&expect, &local, &f.in.matrix);
    EXPECT_NEAR(d.x, expect.x, 1e-4f);
    EXPECT_NEAR(d.z, expect.z, 1e-4f);
    EXPECT_EQ(d.y, 0.0f);
    // A loop (time back to the start) restarts the track: no jump back.
    f.Root(f.in.current, 0.0f, 0.5f, 0.0f);
    CreatureRootMotion(c, &d);
    EXPECT_EQ(d.LengthSq(), 0.0f);
    // Blending half way to an entry whose root stands still halves it.
    f.in.incoming.entry = &f.run;
    f.in.blend = 0.5f;
    f.Root(f.in.incoming, 0.0f, 0.0f, 0.0f);
    f.Root(f.in.current, 0.0f, 2.5f, 1.0f);
    CreatureRootMotion(c, &d);
    EXPECT_NEAR(VxVecLengthXZ(&d), 1.0f, 1e-4f);
    // An entry without root tracking moves nothing.
    f.walk.flags = 0;
    f.in.incoming.entry = nullptr;
    f.Root(f.in.current, 0.0f, 9.0f, 2.0f);
    CreatureRootMotion(c, &d);
    EXPECT_EQ(d.LengthSq(), 0.0f);
}

TEST_F(CreatureTest, ForwardMotionInsideTheWindowAlongTheHeading) {
    RootFixture f;
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->animInstance = &f.in;
    c->heading = 0x4000;  // faces -X
    f.in.current.velocity[2] = 6.0f;
    struct Case {
        f32 phase, dx;
    } cases[] = {{0.1f, 0.0f}, {0.5f, -6.0f * kDt}, {0.8f, 0.0f}};
    for (const Case& k : cases) {
        f.in.current.phase = k.phase;
        VuVec d;
        CreatureAnimForwardMotion(c, &d);
        EXPECT_NEAR(d.x, k.dx, 1e-5f) << k.phase;
        EXPECT_NEAR(d.z, 0.0f, 1e-5f);
    }
    // Near its end the entry hands over to the one it blends to.
    f.in.incoming.entry = &f.run;
    f.in.incoming.velocity[2] = 3.0f;
    f.in.current.phase = 0.95f;
    VuVec d;
    CreatureAnimForwardMotion(c, &d);
    EXPECT_NEAR(d.x, -3.0f * kDt, 1e-5f);
}

}  // namespace

// An impulse ends on the ground once its knock time has run out, not before
// and not in the air.
TEST_F(CreatureTest, ImpulseEndsOnTheGroundWhenItsKnockTimeRunsOut) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->airFlags = CREATURE_TOUCHED_GROUND;
    CreatureImpulse(c, VuVec(0.0f, 1.0f, 0.0f), 4.0f, 0.1f);
    ASSERT_TRUE(c->flags & CREATURE_IMPULSE);
    int frames = 0;
    while ((c->flags & CREATURE_IMPULSE) && frames < 100) {
        CreatureUpdateImpulseEnd(c);
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, 0.1f, kDt * 1.01f);  // within the frame it ran out
    // Airborne, a spent knock time still waits for the ground.
    CreatureImpulse(c, VuVec(0.0f, 1.0f, 0.0f), 4.0f, 0.0f);
    c->airFlags = CREATURE_AIRBORNE;
    for (int f = 0; f < 10; ++f) CreatureUpdateImpulseEnd(c);
    EXPECT_TRUE(c->flags & CREATURE_IMPULSE);
    c->airFlags = CREATURE_TOUCHED_GROUND;
    CreatureUpdateImpulseEnd(c);
    EXPECT_FALSE(c->flags & CREATURE_IMPULSE);
}

// A knock-back lands no sooner than a quarter second after it began, also
// after an earlier one had long run its course.
TEST_F(CreatureTest, KnockBackLandsAfterItsQuarterSecond) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->airFlags = CREATURE_TOUCHED_GROUND;
    c->knockTime = 3.0f;
    CreatureKnockBack(c, VuVec(0.0f, 0.0f, 1.0f), 5.0f, 0);
    ASSERT_TRUE(c->flags & CREATURE_KNOCK_BACK);
    EXPECT_EQ(c->knockTime, 0.0f);
    int frames = 0;
    while ((c->flags & CREATURE_KNOCK_BACK) && frames < 100) {
        CreatureKnockBackLanding(c);
        ++frames;
    }
    EXPECT_NEAR((frames - 1) * kDt, 0.25f, kDt * 1.01f);  // the frame after the grace
}
