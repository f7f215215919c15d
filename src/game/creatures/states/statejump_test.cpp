/*
 * Steps a creature frame by frame through the airborne and wall states and checks the state, phase
 * numbers and transition bits that result. Two fixtures share the creature, definition and
 * animation lengths of StateTest; their SetUp fills in abilities before Start. No physics world
 * decides when the creature is airborne, on a wall or at a ledge: the tests set those flags by
 * hand between frames, so a test must change the flag first and then run a frame for the state to
 * react.
 */
#include "game/creatures/states/statejump.h"

#include "game/creatures/states/creaturestate_testkit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

using statetest::StateTest;

class JumpTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Abilities(ABILITY_JUMP | ABILITY_FALL | ABILITY_JUMP_SLAM);
        Give({ANIM_JUMP_LAUNCH, ANIM_JUMP_LAND, ANIM_JUMP_CYCLE, ANIM_JUMP_SLAM, ANIM_JUMP_SLAM_LAND,
              ANIM_STRAFE_DODGE_N});
        def->runAfterJumpingTime = 0.5f;
        def->jumpSlamEnableTime = 0.2f;
        def->jumpSlamDisableTime = 0.8f;
        def->jumpSlamGravityScale = 3.0f;
        Start();
    }
    // Read from the creature's loco data, so it stays valid after the jump state has been left,
    // unlike the climb fixture's Phase.
    s32 Phase() const { return c->loco.jumpPhase; }
    void Air(bool on) {
        if (on) c->airFlags |= CREATURE_AIRBORNE;
        else c->airFlags &= ~CREATURE_AIRBORNE;
    }
};

TEST_F(JumpTest, JumpLaunchesFliesLandsAndReturnsToMove) {
    Frame(REQUEST_JUMP);
    ASSERT_EQ(State(), STATE_JUMP);
    EXPECT_EQ(Phase(), 1);
    // Only the strafe jump stays allowed while jumping.
    EXPECT_EQ(c->allowedTransitions & TRANS_ALL, TRANS_STRAFE_JUMP);
    // The launch takes effect a frame after entry: phase 1 becomes 2 and the upward velocity of 8
    // is set there.
    Frame();
    EXPECT_EQ(Phase(), 2);
    EXPECT_NEAR(c->body.velocity.y, 8.0f, 1e-4f);
    Air(true);
    Frames(3);
    EXPECT_EQ(Phase(), 2);
    EXPECT_FALSE(c->allowedTransitions & TRANS_FALL);  // still rising
    // Turns the rise into a descent on the rigid body itself; the next frame sees the downward
    // speed and opens the fall transition.
    c->body.rigidBody()->mass->linearVelocity.y = -1.0f;
    Frame();
    EXPECT_TRUE(c->allowedTransitions & TRANS_FALL);
    Air(false);
    Frame();
    EXPECT_EQ(Phase(), 3);
    EXPECT_EQ(c->requestedAnim, ANIM_JUMP_LAND);
    Frames(5);
    EXPECT_EQ(State(), STATE_JUMP);  // until runAfterJumpingTime
    Frames(10);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->gravity, CREATURE_GRAVITY);
    EXPECT_GT(c->loco.strafeJumpCooldown, 0.0f);  // no strafe jump straight out of a landing
}

TEST_F(JumpTest, SlamIsOnlyTakenInsideItsWindow) {
    // A launch of length 1 makes progress slow enough for whole frames to fall before and inside
    // the 0.2 to 0.8 window.
    lengths[ANIM_JUMP_LAUNCH] = 1.0f;
    Frame(REQUEST_JUMP);
    Frame();
    Air(true);
    ASSERT_EQ(Phase(), 2);
    // Progress 0.1 of the launch: too early.
    Frames(2);
    Frame(REQUEST_JUMP_SLAM);
    EXPECT_EQ(Phase(), 2);
    Frames(5);
    Frame(REQUEST_JUMP_SLAM);
    EXPECT_EQ(Phase(), 4);
    EXPECT_FALSE(c->allowedTransitions & TRANS_FALL);
    Frames(2);
    // The dive multiplies gravity and drives straight down.
    EXPECT_FLOAT_EQ(c->gravity, CREATURE_GRAVITY * 3.0f);
    EXPECT_NEAR(c->body.velocity.y, CREATURE_GRAVITY * 3.0f, 1e-4f);
    Air(false);
    Frame();
    EXPECT_EQ(Phase(), 5);
    Frames(20);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->gravity, CREATURE_GRAVITY);  // restored on leaving
}

TEST_F(JumpTest, ClingingInTheAirStartsTheClimb) {
    Frame(REQUEST_JUMP);
    Frame();
    Air(true);
    c->flags |= CREATURE_CLIMBING;
    Frame();
    EXPECT_EQ(State(), STATE_CLIMB);
}

TEST_F(JumpTest, FallLandsAndAllowsADodgeOnlyAfterFiveSeconds) {
    def->runAfterFallingTime = 0.3f;
    def->abilities |= ABILITY_DODGE;
    Air(true);
    // Presetting the timer lets a single airborne frame bring on the fall.
    c->fallTimer = 0.15f;
    Frame();
    ASSERT_EQ(State(), STATE_FALL);
    EXPECT_EQ(c->requestedAnim, ANIM_JUMP_CYCLE);
    // The dodge is requested on all 140 frames and still refused; 12 more frames pass the five
    // seconds, and one request is then enough.
    Frames(140, REQUEST_DODGE);
    EXPECT_EQ(State(), STATE_FALL);
    Frames(12);
    Frame(REQUEST_DODGE);
    EXPECT_EQ(State(), STATE_DODGE);

    CreatureSetState(c, STATE_FALL, nullptr);
    Air(false);
    Frame();
    EXPECT_EQ(c->requestedAnim, ANIM_JUMP_LAND);
    Frames(4);
    EXPECT_EQ(State(), STATE_FALL);
    Frames(10);
    EXPECT_EQ(State(), STATE_MOVE);
}

TEST_F(JumpTest, FallWithoutItsAnimationsReturnsToMove) {
    // The state gives up on entry, so STATE_MOVE is expected without a frame being run.
    def->animSlots[ANIM_JUMP_CYCLE] = CHARACTER_SLOT_NONE;
    CreatureSetState(c, STATE_FALL, nullptr);
    EXPECT_EQ(State(), STATE_MOVE);
}

class ClimbTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Abilities(ABILITY_CLIMB);
        Start();
        c->flags |= CREATURE_CLIMBING;
        CreatureSetState(c, STATE_CLIMB, nullptr);
    }
    // The cast holds only while the climb is the current state. Check State() instead once a test
    // expects the climb to have ended.
    s32 Phase() const { return static_cast<CreatureStateClimb*>(c->currentState)->Phase(); }
    void Stick(f32 x, f32 y) {
        c->padStick[0] = x;
        c->padStick[1] = y;
    }
};

TEST_F(ClimbTest, AttachesThenClimbsEachFreeDirection) {
    EXPECT_EQ(c->allowedTransitions & TRANS_ALL, 0u);
    EXPECT_TRUE(c->flags3 & CREATURE_CLIMBS);
    Frames(2);
    EXPECT_EQ(Phase(), 2);
    Stick(0.0f, 1.0f);
    Frame();
    EXPECT_EQ(Phase(), 3);
    Frame();
    EXPECT_TRUE(c->flags2 & CLIMB_MOVE_UP);
    EXPECT_EQ(c->requestedAnim, ANIM_CLIMB_UP);
    // Stick released: back to idle once the 0.3 s hold has run out.
    Stick(0.0f, 0.0f);
    Frames(12);
    EXPECT_EQ(Phase(), 2);
    EXPECT_FALSE(c->flags2 & CLIMB_MOVE_BITS);
}

TEST_F(ClimbTest, ABlockedDirectionDoesNotMove) {
    Frames(2);
    c->flags2 |= CLIMB_BLOCKED_LEFT;
    Stick(-1.0f, 0.0f);
    Frames(3);
    EXPECT_EQ(Phase(), 2);
    EXPECT_FALSE(c->flags2 & CLIMB_MOVE_LEFT);
    // The left block is still set here, which shows that directions are blocked separately: right
    // still moves, as phase 6.
    Stick(1.0f, 0.0f);
    Frames(2);
    EXPECT_EQ(Phase(), 6);
    EXPECT_TRUE(c->flags2 & CLIMB_MOVE_RIGHT);
}

TEST_F(ClimbTest, LosingTheWallFinishesNoSoonerThanTheExitTime) {
    Frames(2);
    Stick(0.0f, 1.0f);
    Frame();
    c->flags &= ~CREATURE_CLIMBING;
    Frame();
    EXPECT_EQ(Phase(), 17);
    // With the four frames before it this makes 18 frames since entry, still short of 0.7 s; the
    // six after it make 24 and pass it.
    Frames(14);
    EXPECT_EQ(State(), STATE_CLIMB);  // 0.7 s from the start
    Frames(6);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags2 & CREATURE_CLIMB_BITS);
}

TEST_F(ClimbTest, LettingGoDropsOverGroundAndJumpsOffHigh) {
    Frames(2);
    Frame(REQUEST_LET_GO);
    EXPECT_EQ(Phase(), 11);
    Frame();
    // Ground below: pushed off the wall, which lets go of the climb.
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags & CREATURE_CLIMBING);
    EXPECT_TRUE(c->flags & CREATURE_KNOCK_BACK);

    // At a height of 30 the same request finds no ground in reach. The climbing flag is set again
    // because the first let-go cleared it.
    c->body.PlaceAt(VuVec(0.0f, 30.0f, 0.0f), 0);
    c->flags |= CREATURE_CLIMBING;
    CreatureSetState(c, STATE_CLIMB, nullptr);
    Frames(2);
    Frame(REQUEST_LET_GO);
    Frame();
    EXPECT_EQ(Phase(), 12);  // nothing within 8 below: a jump off
}

TEST_F(ClimbTest, LedgeTopClimbsOverWithTheAbility) {
    def->abilities |= ABILITY_CLIMB_OVER;
    Frames(2);
    c->flags2 |= CREATURE_LEDGE_FOUND;
    Frame();
    EXPECT_EQ(Phase(), 7);
    Frame();
    EXPECT_EQ(Phase(), 8);
    EXPECT_EQ(c->requestedAnim, ANIM_JUMP_ON_ROOF);
    Frame();
    EXPECT_EQ(Phase(), 17);  // no roof animation: over at once
}

}  // namespace
