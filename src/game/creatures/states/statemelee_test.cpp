/*
 * Drives the punch, block, block counter and dodge states frame by frame on a test creature and
 * checks the state number, the requested animation, the pose bits and the answers to hits. The
 * fixture sets the creature up and starts it; the tests then feed input requests through Frame and
 * read the outcome from the creature. Where input is not the point, a test sets the state itself
 * and calls its methods directly. Several tests point the player at the creature, because some
 * answers differ for the player.
 */
#include "game/creatures/states/statemelee.h"

#include "game/creatures/states/creaturestate_testkit.h"

namespace {

using statetest::StateTest;

class MeleeStateTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        // Abilities and animations go in before Start, so the creature begins with them in place.
        // A test that needs a further animation, such as the counter or the dodge roll, gives it
        // itself.
        Abilities(ABILITY_PUNCH | ABILITY_KICK | ABILITY_BLOCK | ABILITY_DODGE);
        Give({ANIM_PUNCH_COMBO1, ANIM_PUNCH_COMBO2A, ANIM_PUNCH_COMBO2B, ANIM_PUNCH_COMBO3A, ANIM_PUNCH_COMBO3B,
              ANIM_PUNCH_COMBO3C, ANIM_PUNCH_COMBO3D, ANIM_KICK1});
        Start();
    }

    // The second blow of a combo, after punching the first with the attack held.
    s32 SecondBlow() {
        // Both loops are bounded, so a combo that never starts ends in a return of 0 instead of a
        // hang. The request is read before the next frame is run, so a second blow already
        // requested is not missed.
        for (int i = 0; i < 40 && c->stateNumber != STATE_PUNCH; ++i) Frame(REQUEST_ATTACK);
        for (int i = 0; i < 60; ++i) {
            const s32 r = c->requestedAnim;
            if (r == ANIM_PUNCH_COMBO2A || r == ANIM_PUNCH_COMBO2B) return r;
            Frame(REQUEST_ATTACK);
        }
        return 0;
    }
};


TEST_F(MeleeStateTest, PunchComboRunsAndTheSecondBlowAlternates) {
    const s32 first = SecondBlow();
    ASSERT_NE(first, 0);
    EXPECT_TRUE(c->flags4 & POSE_PUNCH);
    // Let the combo run out without input: back to Move with the idle.
    Frames(60);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->requestedAnim, c->loco.idleAnim);
    const s32 second = SecondBlow();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
}

TEST_F(MeleeStateTest, PunchMarksTheComboStageAndCountsThePlayersBlows) {
    g_gameState.player = c;
    Frame(REQUEST_ATTACK);
    ASSERT_EQ(State(), STATE_PUNCH);
    Frames(2);
    EXPECT_TRUE(c->flags4 & POSE_COMBO1);
    EXPECT_EQ(g_creaturePunchCount, 1);
    // For the player, blows of ordinary impact kinds do not get through.
    c->hitType = 1;
    EXPECT_EQ(c->currentState->HitResponse(c, 3), 0);
    c->hitType = 36;
    EXPECT_EQ(c->currentState->HitResponse(c, 3), 1);
}

// Kick or punch by what the quick-cast pools hold ahead of the attacker.
struct KickCase {
    bool objectAhead;
    bool liveCreatureNear;
    s32 attackAnim;
};

struct KickWorld {
    static KickCase now;
    static Creature* other;
    static void Query(const VuVec&, f32, u32 category, bool (*visit)(void*, Creature*, const VuVec&), void* user) {
        // Category 128 yields an object with no creature behind it, 4 units along negative z;
        // category 512 yields the live creature at 5 units.
        if (category == 128 && now.objectAhead) visit(user, nullptr, VuVec(0.0f, 0.0f, -4.0f));
        if (category == 512 && now.liveCreatureNear) visit(user, other, VuVec(0.0f, 0.0f, -5.0f));
    }
};
KickCase KickWorld::now;
Creature* KickWorld::other;

TEST_F(MeleeStateTest, KickWhenAnObjectLiesAheadAndNoLiveCreatureIsNear) {
    Creature other;
    // Energy is filled in so that this creature counts as live; the third row depends on that to
    // turn the kick back into a punch.
    other.maxEnergy = 100.0f;
    other.body.physObj.maxEnergy = 100;
    CreatureSetEnergyAllForms(&other, 100.0f);
    KickWorld::other = &other;
    g_creatureStateServices.quickCastQuery = KickWorld::Query;
    for (KickCase k : {KickCase{false, false, ANIM_PUNCH_COMBO1}, KickCase{true, false, ANIM_KICK1},
                       KickCase{true, true, ANIM_PUNCH_COMBO1}}) {
        KickWorld::now = k;
        // The previous row leaves the creature in the punch state, so each row goes back to Move
        // before it attacks again.
        CreatureSetState(c, STATE_MOVE, nullptr);
        Frame(REQUEST_ATTACK);
        ASSERT_EQ(State(), STATE_PUNCH);
        Frame();
        EXPECT_EQ(c->requestedAnim, k.attackAnim) << k.objectAhead << k.liveCreatureNear;
    }
}

TEST_F(MeleeStateTest, BlockLetsBlowsThroughWhileRaisingAndHeavyOnesAlways) {
    Frame(REQUEST_BLOCK | REQUEST_BLOCK_HELD);
    ASSERT_EQ(State(), STATE_BLOCK);
    CreatureState* block = c->currentState;
    EXPECT_EQ(block->HitResponse(c, 3), 1);  // not up yet
    Frames(10, REQUEST_BLOCK | REQUEST_BLOCK_HELD);
    EXPECT_TRUE(c->flags4 & POSE_BLOCK);
    EXPECT_EQ(block->HitResponse(c, 3), 0);  // held
    EXPECT_EQ(block->HitResponse(c, 0), 0);  // plain damage: 0 when not heavy
    ASSERT_EQ(State(), STATE_BLOCK);
    // hitLevel picks the entry of recoilTypes, so level 1 now reads type 3 and the raised block no
    // longer holds. Kind 3 then changes from 0 to 1, and plain damage from 0 to 3.
    def->recoilTypes[1] = 3;  // a hit level that flies back
    c->hitLevel = 1;
    EXPECT_EQ(block->HitResponse(c, 3), 1);
    EXPECT_EQ(block->HitResponse(c, 1), 3);
    c->hitLevel = 0;

    Frame();  // released
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->body.physObj.scalars.GetProjectile(), 1.0f);
}

TEST_F(MeleeStateTest, SuccessiveBlowsOnAHeldBlockAlternateTheRecoils) {
    c->characterKind = 24;  // holds its block from the start
    CreatureSetState(c, STATE_BLOCK, nullptr);
    auto* b = static_cast<CreatureStateBlock*>(c->currentState);
    ASSERT_EQ(b->Phase(), 1);
    b->OnHit(c, 3, 0);
    EXPECT_EQ(b->Phase(), 1);  // only a registered hit counts
    // Registered hits take the phase from 1 to 3, then to 7, then back to 3; the recoil requested
    // on the following frame switches with it.
    b->OnHit(c, 3, 1);
    EXPECT_EQ(b->Phase(), 3);
    Frame(REQUEST_BLOCK_HELD);
    EXPECT_EQ(c->requestedAnim, ANIM_BLOCK_RECOIL1);
    b->OnHit(c, 3, 1);
    EXPECT_EQ(b->Phase(), 7);
    Frame(REQUEST_BLOCK_HELD);
    EXPECT_EQ(c->requestedAnim, ANIM_BLOCK_RECOIL2);
    b->OnHit(c, 3, 1);
    EXPECT_EQ(b->Phase(), 3);
}

TEST_F(MeleeStateTest, CounterFromTheBlockThenTheBlockInputRests) {
    g_gameState.player = c;
    Give({ANIM_BLOCK_COUNTER});
    Frame(REQUEST_BLOCK | REQUEST_BLOCK_HELD);
    ASSERT_EQ(State(), STATE_BLOCK);
    Frames(2, REQUEST_BLOCK | REQUEST_BLOCK_HELD);
    Frame(REQUEST_BLOCK_HELD | REQUEST_ATTACK);
    ASSERT_EQ(State(), STATE_BLOCK_COUNTER);
    Frame(REQUEST_BLOCK_HELD);
    EXPECT_EQ(c->requestedAnim, ANIM_BLOCK_COUNTER);
    EXPECT_TRUE(c->flags4 & POSE_PUNCH);
    Frames(20);
    EXPECT_EQ(State(), STATE_MOVE);
    // The hold time goes negative after a counter, which is the rest period for the block input.
    EXPECT_EQ(c->blockHoldTime, -0.5f);
}

TEST_F(MeleeStateTest, DodgeRollRepeatsWhileHeldWithBothRollTimes) {
    Give({ANIM_STRAFE_DODGE_N});
    // Roll flags of 3 turn on the rewind, which needs both roll times: on passing 0.8 with a dodge
    // queued, the animation goes back to about 0.2.
    def->dodgeRollFlags = 3;
    def->dodgeStartRollTime = 0.2f;
    def->dodgeEndRollTime = 0.8f;
    Frame(REQUEST_DODGE);
    ASSERT_EQ(State(), STATE_DODGE);
    Frames(60, REQUEST_DODGE);
    EXPECT_EQ(State(), STATE_DODGE);  // rewound each time it passed 0.8
    EXPECT_LT(anim->current.phase, 0.85f);
    // With the input gone, a dodge already queued may still play out, so the end is awaited for up
    // to 20 frames.
    for (int i = 0; i < 20 && State() == STATE_DODGE; ++i) Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FLOAT_EQ(c->loco.strafeCooldown, 0.3f);
}

TEST_F(MeleeStateTest, DodgeHitResponseByImpactKind) {
    CreatureSetState(c, STATE_DODGE, nullptr);
    const struct {
        s32 hitType;
        // Impact kind 27 is listed twice, since the answer is 0 for other creatures and 1 for the
        // player.
        bool player;
        s32 answer;
    } rows[] = {{1, false, 3}, {27, false, 0}, {27, true, 1}, {37, true, 1}, {30, true, 3}};
    for (const auto& r : rows) {
        c->hitType = r.hitType;
        g_gameState.player = r.player ? c : nullptr;
        EXPECT_EQ(c->currentState->HitResponse(c, 3), r.answer) << r.hitType << r.player;
    }
}

}  // namespace
