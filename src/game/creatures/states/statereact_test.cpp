/*
 * Steps the reaction states frame by frame on a test creature and checks what they leave in its
 * flags, requested animation and current state. A test first sets the inputs, such as the hit
 * level or the hitter's position, then enters the state through CreatureSetState and runs frames,
 * since the outcome depends on timers and animation progress. The electrocution tests add a second
 * creature and also check that the pair's ignored collisions are given back. Services are replaced
 * through global function pointers, so the stubs report through statics that are set again before
 * use.
 */
#include "game/creatures/manager/creatman.h"
#include "game/creatures/states/statereact.h"

#include "game/creatures/states/creaturestate_testkit.h"
#include "game/creatures/base/creatureworld.h"
#include "game/creatures/states/stateelectro.h"
#include "game/world/state/physpairs.h"

namespace {

using statetest::StateTest;

class ReactTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Give({33, 36, 39, 111, 112, 114, 116, 29});
        Start();
    }
    // A hit of a level whose recoil class is cls.
    void HitLevel(s32 cls) {
        // Must run before the state is entered: the reaction animation is chosen from the hit
        // level at that point, so a later change would not reach a running CreatureStateFlyBack.
        def->recoilTypes[1] = cls;
        c->hitLevel = 1;
    }
    // The cast is unchecked and valid only while State() is STATE_FLY_BACK, so callers test the
    // state first. Fetch it anew after frames have run, because a state change replaces the
    // object.
    CreatureStateFlyBack* FlyBack() { return static_cast<CreatureStateFlyBack*>(c->currentState); }
};

// The answer of a reaction to a blow by its reaction and the hit's kind.
TEST_F(ReactTest, HitResponseByReactionAndKind) {
    const struct {
        s32 cls;        // recoil class of the hit level: 1 recoil1, 2 recoil2, 3 flight
        int frames;     // frames into the reaction
        s32 kind;
        s32 answer;
    } rows[] = {
        {1, 1, 3, 3},    // recoil1 inside its combo window: blows add up
        {2, 1, 1, 3},    // recoil2 inside its window
        {1, 8, 3, 1},    // recoil1 playing after the window: the blow restarts it
        {2, 8, 4, 1},
        {3, 1, 3, 0},    // a flight takes no damage unless lethal
        {3, 1, 1, 0},
    };
    for (const auto& r : rows) {
        // Every row needs a fresh reaction. Clearing the lock and passing through MOVE gives it a
        // new state object, so no combo window or timer is carried over from the row before.
        c->flags &= ~CREATURE_STATE_LOCK;
        CreatureSetState(c, STATE_MOVE, nullptr);
        HitLevel(r.cls);
        CreatureSetState(c, STATE_FLY_BACK, nullptr);
        ASSERT_EQ(State(), STATE_FLY_BACK);
        Frames(r.frames);
        ASSERT_EQ(State(), STATE_FLY_BACK) << r.cls;
        EXPECT_EQ(c->currentState->HitResponse(c, r.kind), r.answer) << r.cls << " " << r.frames << " " << r.kind;
    }
}

TEST_F(ReactTest, LightBlowsInsideTheWindowAddUpToARecoil2) {
    HitLevel(1);
    CreatureSetState(c, STATE_FLY_BACK, nullptr);
    ASSERT_EQ(FlyBack()->Reaction(), 33);
    // Both blows count this same value: after the first the sum is 40 and animation 33 stays,
    // after the second it is 80 and the recoil grows into 36.
    c->lastDamage = 40.0f;
    c->currentState->OnHit(c, 3, 0);
    EXPECT_EQ(c->currentState->HitResponse(c, 3), 3);
    EXPECT_EQ(FlyBack()->Reaction(), 33);
    c->currentState->OnHit(c, 3, 0);  // 80 in all
    EXPECT_EQ(c->currentState->HitResponse(c, 3), 3);
    EXPECT_EQ(FlyBack()->Reaction(), 36);
    EXPECT_EQ(c->requestedAnim, 36);
}

TEST_F(ReactTest, ALightRecoilEndsBackInMoveAndNoReactionAtAllAtOnce) {
    HitLevel(1);
    CreatureSetState(c, STATE_FLY_BACK, nullptr);
    EXPECT_TRUE(c->flags3 & 0x80);
    Frames(20);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(c->flags3 & 0x80);

    // With class 0 the state hands back to MOVE inside CreatureSetState itself, which is why no
    // frame is run before the check.
    HitLevel(0);  // no reaction animation
    CreatureSetState(c, STATE_FLY_BACK, nullptr);
    EXPECT_EQ(State(), STATE_MOVE);
}

TEST_F(ReactTest, AFlightLandsOnTheFloorAndGetsUp) {
    def->flyBackForce = 10.0f;
    HitLevel(3);
    // The hitter stands toward negative z, which is heading 0, so facing it keeps the heading at 0
    // while the push gives a positive z velocity.
    c->hitterPosition = VuVec(0.0f, 0.0f, -5.0f);
    c->sizeClass = c->hitterSizeClass = 1;
    CreatureSetState(c, STATE_FLY_BACK, nullptr);
    ASSERT_EQ(FlyBack()->Reaction(), 111);
    // Faces the hitter and is pushed away from it.
    EXPECT_EQ(c->heading, 0);
    EXPECT_GT(c->body.velocity.z, 0.0f);
    // The test plays the part of the physics: the airborne bit is set and cleared by hand, and the
    // flight animation 111 has to last until it is cleared.
    c->airFlags |= CREATURE_AIRBORNE;
    Frames(15);
    EXPECT_EQ(FlyBack()->Reaction(), 111);
    c->airFlags &= ~CREATURE_AIRBORNE;
    Frame();
    EXPECT_EQ(FlyBack()->Reaction(), 112);
    // The state is tested before FlyBack() is called, as the cast would be wrong after a change to
    // MOVE. The limit of 300 frames turns a creature that stays down into a failure instead of an
    // endless loop.
    int frames = 0;
    while (State() == STATE_FLY_BACK && FlyBack()->Reaction() != 116 && frames++ < 300) Frame();
    ASSERT_EQ(State(), STATE_FLY_BACK);
    EXPECT_EQ(FlyBack()->Reaction(), 116);
    Frames(20);
    EXPECT_EQ(State(), STATE_MOVE);
}

int g_kills = 0;
void CountKill(Creature* c) {
    ++g_kills;
    c->flags2 |= 0x400;
}

TEST_F(ReactTest, DyingPlaysTheDeathAndCompletesItOnce) {
    g_kills = 0;
    g_creatureStateServices.CreatureKillNow = CountKill;
    def->side = 1;
    // The side counter is a global that other deaths may already have raised, so the test compares
    // with its value beforehand instead of expecting 1.
    const s32 kills = g_creatureSideKills[1];
    CreatureSetState(c, STATE_DIE, nullptr);
    EXPECT_TRUE(c->flags & CREATURE_STATE_LOCK);
    EXPECT_EQ(g_creatureSideKills[1], kills + 1);
    Frames(40);
    EXPECT_EQ(g_kills, 1);
    EXPECT_EQ(State(), STATE_DIE);
    // The state stays in DIE after the kill and goes on updating, so these extra frames would show
    // a second completion.
    Frames(40);
    EXPECT_EQ(g_kills, 1);
}

TEST_F(ReactTest, TheEnergyDronesEndComesOnce) {
    // A lambda can become a plain function pointer only without captures, hence the static. The
    // comparison adds 1 for slot 29 and 0 for other slots.
    static int points = 0;
    points = 0;
    g_creatureStateServices.CreatureAwardRecoilPoints = [](Creature*, s32 slot) { points += slot == 29; };
    c->characterKind = KIND_ENERGY_DRONE;
    CreatureSetState(c, STATE_DIE, nullptr);
    Frames(10);
    EXPECT_EQ(points, 1);
    EXPECT_TRUE(c->flags2 & 0x400);
}

// ---- electrocution ----------------------------------------------------------------------

class ElectrocuteTest : public ReactTest {
protected:
    void SetUp() override {
        ReactTest::SetUp();
        // The ability masks are 64 bits wide and abilities2 holds their upper half, so both are
        // shifted down by 32. Both creatures share this def, so it must allow electrocuting as
        // well as being electrocuted.
        def->abilities2 = (u32)(ABILITY_CAN_ELECTROCUTE >> 32) | (u32)(ABILITY_CAN_BE_ELECTROCUTED >> 32);
        Give({127, 128, 129, 125});
        lengths[127] = 0.3f;
        lengths[129] = 0.3f;
        victim = Make(VuVec(0.0f, 0.0f, -4.0f));
        victim->characterDef = def.get();
        victim->characterKind = KIND_WEXBOLT;
        victim->stateFactory = CreatureStateFactoryFor(KIND_WEXBOLT);
        victim->transitionMaskSource = TRANS_ALL;
        victim->body.physObj.SetSide(1);  // the player's side
        victim->heading = 0x8000;  // faces the electrocuter
        victim->hitLevel = 1;
        // Without a recoil class the knock-back would fall straight through to MOVE, and the test
        // could not see STATE_FLY_BACK after the release.
        def->recoilTypes[1] = 1;  // knocked into a recoil
        CreatureSetState(victim, STATE_MOVE, nullptr);
        s_victim = victim;
        g_creatureStateServices.quickCastQuery = Query;
    }
    // Ignores the position, radius and mask it is given and offers the one victim; a null s_victim
    // means that nobody is in reach.
    static void Query(const VuVec&, f32, u32, bool (*visit)(void*, Creature*, const VuVec&), void* user) {
        if (s_victim) visit(user, s_victim, CreatureGetPosition(s_victim));
    }
    bool Apart() const { return PhysCollisionIgnored(c->body.rigidBody(), victim->body.rigidBody()); }
    static Creature* s_victim;
    Creature* victim = nullptr;
};
Creature* ElectrocuteTest::s_victim;

TEST_F(ElectrocuteTest, HoldsTheVictimTwoSecondsThenKnocksItAway) {
    Frame(REQUEST_SPECIAL);
    ASSERT_EQ(State(), STATE_ELECTROCUTE);
    EXPECT_TRUE(Apart());
    EXPECT_EQ(c->allowedTransitions & TRANS_ALL, 0u);
    Frames(5);
    EXPECT_EQ(victim->stateNumber, STATE_MOVE);  // not before Electric_Start has finished
    Frames(8);
    ASSERT_EQ(victim->stateNumber, STATE_ELECTROCUTED);
    EXPECT_EQ(victim->captor, c);
    Frames(55);
    EXPECT_EQ(victim->stateNumber, STATE_ELECTROCUTED);
    Frames(10);
    EXPECT_EQ(victim->stateNumber, STATE_FLY_BACK);
    EXPECT_EQ(victim->lastDamage, 100.0f);
    // The victim is released before the electrocuter has finished its own closing animation, so
    // the loop allows up to 30 more frames for the return to MOVE.
    for (int i = 0; i < 30 && State() == STATE_ELECTROCUTE; ++i) Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(Apart());
}

TEST_F(ElectrocuteTest, AnElectrocuterRemovedMidHoldGivesItsVictimBackItsCollisions) {
    Frame(REQUEST_SPECIAL);
    ASSERT_EQ(State(), STATE_ELECTROCUTE);
    // As in the hold test, 13 frames after entry are enough to pass the start and have the victim
    // seized.
    Frames(13);
    ASSERT_EQ(victim->stateNumber, STATE_ELECTROCUTED);
    ASSERT_TRUE(Apart());
    c->animInstance = nullptr;  // the fixture's own, not the instance pool's
    CreatureDestroy(c);
    EXPECT_EQ(c->currentState, nullptr);
    EXPECT_FALSE(Apart());
    EXPECT_FALSE(c->flags3 & 0x8000u);  // no electrocution runs
}

TEST_F(ElectrocuteTest, NobodyToSeizeEndsAtTheNextFrameWithoutTouchingCollisions) {
    s_victim = nullptr;
    Frame(REQUEST_SPECIAL);
    ASSERT_EQ(State(), STATE_ELECTROCUTE);
    Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FALSE(Apart());
}

TEST_F(ElectrocuteTest, AVictimThatTurnsAwayFails) {
    Frame(REQUEST_SPECIAL);
    ASSERT_EQ(State(), STATE_ELECTROCUTE);
    victim->heading = 0;  // its back to the electrocuter
    // Three frames fall within the start phase, so the attempt breaks off before the victim has
    // been put into STATE_ELECTROCUTED.
    Frames(3);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(victim->stateNumber, STATE_MOVE);
    EXPECT_FALSE(Apart());  // undone on leaving by any path
}

}  // namespace

namespace {

int g_scorches;
f32 g_scorchSize;

// A thrown robot lands after half a second of flight: it is hurt, scores,
// and scorches the ground where it struck.
TEST_F(ReactTest, AThrownRobotLandsWithAScorchAfterHalfASecond) {
    Give({52, 87, 88, 89});
    Creature* holder = Make(VuVec(2.0f, 0.0f, 0.0f));
    holder->characterDef = def.get();
    AnimInstance held{};
    held.current.group = 52;  // the holder's throw
    held.incoming.group = -1;
    holder->animInstance = &held;
    holder->stateNumber = STATE_PICKUP;
    const CreatureWorldLinks saved = g_creatureWorld;
    g_creatureWorld.addScorchMark = [](const VuVec*, u16, f32 size, f32) { ++g_scorches, g_scorchSize = size; };
    g_scorches = 0;
    c->captor = holder;
    CreatureSetState(c, STATE_PICKED_UP, nullptr);
    c->airFlags = CREATURE_AIRBORNE;
    int frames = 0;
    for (; frames < 20; ++frames) Frame();
    EXPECT_EQ(g_scorches, 0);  // in the air
    c->airFlags = CREATURE_TOUCHED_GROUND;
    // The count goes on from 20, so flight and landing together get at most 80 frames.
    for (; frames < 80 && g_scorches == 0; ++frames) Frame();
    EXPECT_EQ(g_scorches, 1);
    EXPECT_EQ(g_scorchSize, 3.0f);
    EXPECT_EQ(c->requestedAnim, 89);
    // held lives on this function's stack, so the holder must let go of it before the fixture is
    // torn down. The checks above are EXPECTs, which lets this cleanup and the restoring of
    // g_creatureWorld run even when one fails.
    holder->animInstance = nullptr;
    g_creatureWorld = saved;
}

}  // namespace
