#include "game/creatures/states/statemove.h"

#include "chardef/weapondef.h"
#include "game/creatures/states/creaturestate_testkit.h"

namespace {

using statetest::StateTest;

f32 DriveSpeed(const Creature* c) { return std::sqrt(c->driveVector.x * c->driveVector.x + c->driveVector.z * c->driveVector.z); }

TEST_F(StateTest, MoveStandsWalksAndRunsByTheStick) {
    Abilities(ABILITY_RUN);
    Start();
    Frame();
    EXPECT_EQ(c->requestedAnim, ANIM_IDLE);
    EXPECT_EQ(DriveSpeed(c), 0.0f);

    Frame(0, 0.0f, -0.7f);  // |v|^2 0.49: walk
    EXPECT_EQ(c->requestedAnim, ANIM_WALK);
    EXPECT_NEAR(DriveSpeed(c), 3.0f, 1e-4f);
    EXPECT_TRUE(c->moveModeFlags & CREATURE_MOVE_MOVING);
    // The request faces along the stick: heading 0 faces -Z.
    EXPECT_NEAR(c->faceVector.z, -1.0f, 1e-3f);

    Frame(0, 0.0f, -0.95f);  // past 0.81: run
    EXPECT_EQ(c->requestedAnim, ANIM_RUN);
    EXPECT_NEAR(DriveSpeed(c), 6.0f, 1e-4f);

    // Without the Run ability the same stick walks.
    def->abilities = 0;
    CreatureSetState(c, STATE_MOVE, nullptr);
    Frame(0, 0.0f, -1.0f);
    EXPECT_EQ(c->requestedAnim, ANIM_WALK);
}

TEST_F(StateTest, MoveKeepsItsLastDirectionForTheGraceTime) {
    Start();
    Frame(0, 0.7f, 0.0f);
    const VuVec dir = c->driveVector;
    // Stick released: 0.2 s of grace keep the robot going its way.
    Frames(5, 0, 0.1f, 0.0f);
    EXPECT_EQ(c->requestedAnim, ANIM_WALK);
    EXPECT_NEAR(c->driveVector.x, dir.x, 1e-4f);
    Frames(2, 0, 0.1f, 0.0f);
    EXPECT_EQ(c->requestedAnim, ANIM_IDLE);
    EXPECT_EQ(DriveSpeed(c), 0.0f);
}

TEST_F(StateTest, StrafeEndsTwoSecondsAfterTheLastTriggerAndBlocksAQuickReturn) {
    Abilities(ABILITY_STRAFE | ABILITY_DODGE);
    Give({ANIM_STRAFE_DODGE_N});
    Start();
    Frame(REQUEST_FIRE_LEFT);
    ASSERT_EQ(State(), STATE_STRAFE);
    EXPECT_TRUE(c->flags2 & CREATURE_STRAFE_MODE);
    // Attack, transform, jump and dodge are off at first...
    EXPECT_FALSE(c->allowedTransitions & (TRANS_ATTACK | TRANS_JUMP | TRANS_DODGE));
    Frames(9);
    // ...and attack, transform and jump come back 0.25 s later.
    EXPECT_TRUE(c->allowedTransitions & TRANS_JUMP);
    Frames(50);
    EXPECT_EQ(State(), STATE_STRAFE);
    for (int i = 0; i < 3 && State() == STATE_STRAFE; ++i) Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags2 & CREATURE_STRAFE_MODE);
    EXPECT_FLOAT_EQ(c->loco.strafeCooldown, 0.3f);

    // The cooldown blocks Strafe and Dodge until it has run out.
    Frame(REQUEST_FIRE_LEFT);
    EXPECT_EQ(State(), STATE_MOVE);
    Frame(REQUEST_DODGE);
    EXPECT_EQ(State(), STATE_MOVE);
    Frames(8);
    Frame(REQUEST_DODGE);
    EXPECT_EQ(State(), STATE_DODGE);
}

TEST_F(StateTest, StrafeFromMovementHoldsTheStrafe) {
    Abilities(ABILITY_STRAFE);
    Start();
    Frame(REQUEST_STRAFE_MOVE);
    ASSERT_EQ(State(), STATE_STRAFE);
    Frames(90, REQUEST_STRAFE_MOVE);
    EXPECT_EQ(State(), STATE_STRAFE);
    Frame();
    EXPECT_EQ(State(), STATE_MOVE);
}

int g_fired[2];
f32 g_firedScale[2];
WeaponDef weapons[2];
int Fire(Creature*, s32 slot, s32, s32, f32 scale) {
    ++g_fired[slot & 1];
    g_firedScale[slot & 1] = scale;
    return 1;
}

// Both arm weapons loaded (with a charge time when one is given), and the
// states' fire and weapon services bound to them.
void ArmWeapons(f32 holdBurst = -1.0f) {
    for (WeaponDef& w : weapons) {
        w = WeaponDef{};
        w.SetRounds(50);
        if (holdBurst >= 0.0f) w.holdBurst = holdBurst;
    }
    g_creatureStateServices.CreatureFireByAnimation = Fire;
    g_creatureStateServices.creatureWeapon = [](Creature*, s32 slot) { return &weapons[slot & 1]; };
    g_fired[0] = g_fired[1] = 0;
}

// The weapons' own update readies them between frames.
void ReadyWeapons() {
    for (WeaponDef& w : weapons) w.fireTimer = 0.0f;
}

TEST_F(StateTest, StrafeFiresTheHeldSidesWeaponWhileItIsReady) {
    ArmWeapons();
    Abilities(ABILITY_STRAFE);
    Start();
    const auto frame = [&](u32 input) {
        ReadyWeapons();
        Frame(input);
    };
    frame(REQUEST_FIRE_RIGHT);
    ASSERT_EQ(State(), STATE_STRAFE);
    frame(REQUEST_FIRE_RIGHT);
    EXPECT_EQ(g_fired[1], 1);
    EXPECT_EQ(weapons[1].Rounds(), 49u);
    EXPECT_EQ(c->firingSide, 1);
    frame(REQUEST_FIRE_RIGHT);
    EXPECT_EQ(g_fired[1], 2);
    // A weapon that is not ready holds its fire.
    weapons[1].fireTimer = 1.0f;
    Frame(REQUEST_FIRE_RIGHT);
    EXPECT_EQ(g_fired[1], 2);
    frame(0);
    EXPECT_EQ(c->firingSide, 5);
    frame(REQUEST_FIRE_LEFT);
    EXPECT_EQ(g_fired[0], 1);
    EXPECT_EQ(g_fired[1], 2);
}

TEST_F(StateTest, StrafeForwardBackwardChoiceFlipsAtMostOnceAQuarterSecond) {
    Abilities(ABILITY_STRAFE);
    Start();
    // The look point lies ahead (-Z) without a look service; stick toward it
    // walks forward, away from it backward.
    Frame(REQUEST_STRAFE_MOVE);
    ASSERT_EQ(State(), STATE_STRAFE);
    Frame(REQUEST_STRAFE_MOVE, 0.0f, -1.0f);
    EXPECT_EQ(c->requestedAnim, ANIM_STRAFE_N);
    Frame(REQUEST_STRAFE_MOVE, 0.0f, 1.0f);  // within 0.25 s of the choice: stays forward
    EXPECT_EQ(c->requestedAnim, ANIM_STRAFE_N);
    Frames(8, REQUEST_STRAFE_MOVE, 0.0f, 1.0f);
    EXPECT_EQ(c->requestedAnim, ANIM_STRAFE_S);
    EXPECT_NEAR(DriveSpeed(c), 1.5f, 1e-4f);
    // Backward faces away from the stick.
    EXPECT_NEAR(c->faceVector.z, -1.0f, 1e-3f);
}

TEST_F(StateTest, StrafeJumpNeedsItsThreeAnimations) {
    Abilities(ABILITY_STRAFE | ABILITY_STRAFE_JUMP | ABILITY_JUMP);
    Start();
    Frame(REQUEST_FIRE_LEFT);
    ASSERT_EQ(State(), STATE_STRAFE);
    Frame(REQUEST_JUMP);
    EXPECT_EQ(State(), STATE_STRAFE);  // without them it falls back at once

    Give({ANIM_STRAFEJUMP_ENTER, ANIM_STRAFEJUMP_FALL, ANIM_STRAFEJUMP_LAND});
    lengths[ANIM_STRAFEJUMP_ENTER] = 0.1f;
    Frame(REQUEST_JUMP);
    ASSERT_EQ(State(), STATE_STRAFE_JUMP);
    EXPECT_NEAR(c->body.velocity.y, 8.0f, 1e-4f);  // the jump impulse
    c->airFlags |= CREATURE_AIRBORNE;
    Frames(6);
    EXPECT_EQ(c->requestedAnim, ANIM_STRAFEJUMP_FALL);
    c->airFlags &= ~CREATURE_AIRBORNE;
    Frames(2);
    EXPECT_EQ(c->requestedAnim, ANIM_STRAFEJUMP_LAND);
    // The landing holds the strafe movement still.
    EXPECT_EQ(static_cast<CreatureStateStrafe*>(c->currentState)->MoveScale(), 0.0f);
    Frames(20);
    EXPECT_EQ(State(), STATE_STRAFE);
}

TEST_F(StateTest, QuickTurnTurnsHalfAroundAndReturnsToMove) {
    Start();
    c->heading = 0x1000;
    CreatureSetState(c, STATE_QUICK_TURN, nullptr);
    Frame();  // no quickturn animation: at once
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->heading, 0x9000);
    EXPECT_EQ(c->headingTarget, 0x9000);

    Give({ANIM_QUICK_TURN});
    c->heading = 0;
    CreatureSetState(c, STATE_QUICK_TURN, nullptr);
    Frames(10);
    EXPECT_EQ(State(), STATE_QUICK_TURN);
    Frames(10);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->heading, 0x8000);
}

TEST_F(StateTest, MoveWhileCarryingTakesTheRecordsAnimationsAndHitsDropTheLoad) {
    Abilities(ABILITY_STRAFE);
    def->pickupPoleSpeed = 1.25f;
    Start();
    RigidBody* body = reinterpret_cast<RigidBody*>(this);  // only tested for null
    c->heldBody = body;
    c->carrying = 1;
    c->loco.carryRecord = &g_carryPole;
    CreatureSetState(c, STATE_MOVE, nullptr);
    EXPECT_EQ(c->loco.idleAnim, g_carryPole.idleAnim);
    EXPECT_EQ(c->loco.walkAnim, g_carryPole.walkAnim);
    EXPECT_EQ(c->loco.attackState, STATE_PICKUP);
    EXPECT_EQ(c->loco.runSpeed, 0.0f);
    EXPECT_EQ(c->loco.walkSpeed, 1.25f);
    EXPECT_FALSE(c->allowedTransitions & TRANS_STRAFE);
    EXPECT_EQ(c->currentState->HitResponse(c, 3), 3);
    EXPECT_EQ(c->loco.dropRequest, 1);
    c->heldBody = nullptr;
    c->carrying = 0;
}

// A charge on the right trigger builds while it is held and goes off with
// the multiplier its time earned as soon as that trigger is let go, also
// while the left one is still held.
TEST_F(StateTest, ChargedShotGoesOffWhenTheRightTriggerIsLetGo) {
    ArmWeapons(1.0f);
    Abilities(ABILITY_STRAFE | ABILITY_CHARGE_UP);
    Start();
    const auto frame = [&](u32 input) {
        ReadyWeapons();
        Frame(input);
    };
    frame(REQUEST_FIRE_RIGHT);
    ASSERT_EQ(State(), STATE_STRAFE);
    for (int i = 0; i < 15; ++i) frame(REQUEST_FIRE_RIGHT);
    EXPECT_EQ(g_fired[1], 0);  // charging: nothing goes off yet
    EXPECT_TRUE(c->flags & CREATURE_CHARGE_RIGHT);
    const f32 charged = c->chargeTime;
    EXPECT_GT(charged, 0.2f);
    frame(REQUEST_FIRE_LEFT);  // the right trigger up, the left one down
    EXPECT_EQ(g_fired[1], 1);
    EXPECT_NEAR(g_firedScale[1], 1.0f + 5.0f * charged, 1e-4f);
    EXPECT_EQ(c->chargeTime, 0.0f);
    EXPECT_FALSE(c->flags & CREATURE_CHARGE_RIGHT);
}

}  // namespace
