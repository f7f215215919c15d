/*
 * Drives one creature through the state machine and checks which state it ends in, by stored
 * number and by the state object itself. The fixture supplies the creature; a test usually sets
 * its abilities and animations, calls Start, then changes state directly, runs frames with input
 * requests, or calls the common transition test alone. Some tests call CreaturesInstallHooks first
 * and then go through the global service and update tables that other code uses. Those tables, the
 * player pointer, the action word and the callback record are globals, so a test sets what it
 * depends on before it checks.
 */
#include "game/creatures/states/creaturestate.h"

#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/forms/creatureanim.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/creaturesinstall.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/creatures/states/creaturestate_testkit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "game/creatures/states/statemelee.h"

namespace {

using statetest::StateTest;

// The last state number the callback was given; -1 is no state constant, so it cannot be mistaken
// for one.
s32 g_callbackState = -1;
int g_callbackRuns = 0;
void Callback(Creature*, s32 n) {
    g_callbackState = n;
    ++g_callbackRuns;
}

TEST_F(StateTest, ChangeRunsExitFactoryEnterInOrderAndTheCallbackAtTheNextChange) {
    Abilities(ABILITY_BLOCK);
    Start();
    EXPECT_EQ(State(), STATE_MOVE);
    ASSERT_NE(c->currentState, nullptr);
    EXPECT_EQ(c->currentState->StateId(), STATE_MOVE);

    // The counter is shared by the tests of this file, so it starts from zero here whatever ran
    // before.
    g_callbackRuns = 0;
    CreatureSetState(c, STATE_BLOCK, Callback);
    EXPECT_EQ(g_callbackRuns, 0);  // it waits for the next change
    EXPECT_EQ(State(), STATE_BLOCK);
    // The Block's Enter made the creature immune to ranged hits.
    EXPECT_EQ(c->body.physObj.scalars.GetProjectile(), 0.0f);

    // The waiting callback runs now and is given the number being entered, 10, not the 12 being
    // left. The null passed here takes its place, which is why the change to Move below leaves the
    // count at 1.
    CreatureSetState(c, STATE_DODGE, nullptr);
    EXPECT_EQ(g_callbackRuns, 1);
    EXPECT_EQ(g_callbackState, STATE_DODGE);
    EXPECT_EQ(c->body.physObj.scalars.GetProjectile(), 1.0f);  // the Block's Exit restored it
    CreatureSetState(c, STATE_MOVE, nullptr);
    EXPECT_EQ(g_callbackRuns, 1);
}

TEST_F(StateTest, LockedCreatureKeepsStateMaskNumberAndCallback) {
    Start();
    CreatureSetState(c, STATE_CLIMB, Callback);
    CreatureState* before = c->currentState;
    // An odd mask, different from TRANS_ALL, so that a refused change which still rewrote it would
    // show.
    c->allowedTransitions = 0x5;
    c->flags |= CREATURE_STATE_LOCK;
    g_callbackRuns = 0;
    CreatureSetState(c, STATE_BLOCK, nullptr);
    EXPECT_EQ(State(), STATE_CLIMB);
    EXPECT_EQ(c->currentState, before);
    // An equal pointer proves little, because a new state is built in the same storage as the old
    // one. Asking the object for its number shows that it was not replaced.
    EXPECT_EQ(c->currentState->StateId(), STATE_CLIMB);
    EXPECT_EQ(c->allowedTransitions, 0x5u);
    // The refused change passed null, so finding Callback here shows that a locked creature drops
    // the new callback along with the new state.
    EXPECT_EQ(c->pendingStateCallback, Callback);
    EXPECT_EQ(g_callbackRuns, 0);
}

TEST_F(StateTest, NumbersOutsideTheTableAndUnbuiltOnesAreNull) {
    Start();
    for (s32 n : {5, 9, 23, 24, 34, -1, 35, 1000, (s32)0x80000000}) {
        CreatureSetState(c, n, nullptr);
        EXPECT_EQ(State(), n);
        // The Null state returns null from Self, yet currentState still points to a real object,
        // so callers can go on calling it without a test for null.
        EXPECT_EQ(c->currentState->Self(), nullptr) << n;
        EXPECT_EQ(c->currentState->HitResponse(c, 3), 1) << n;
        EXPECT_EQ(c->currentState->StateId(), STATE_NONE) << n;
    }
}

// The number and the object are separate: the factory for such a kind builds a Null object for
// whatever number is asked, while the creature is still numbered STATE_JUMP.
TEST_F(StateTest, KindOutsideTheRangeOnlyEverHasNullStates) {
    c->characterKind = KIND_NONE;
    Start();
    CreatureSetState(c, STATE_JUMP, nullptr);
    EXPECT_EQ(c->currentState->Self(), nullptr);
    EXPECT_EQ(State(), STATE_JUMP);
}

TEST_F(StateTest, EveryChangeFreesAnArmHeldInItsWeaponState) {
    Start();
    // Part 0 is an arm in mode 2 and goes to 6. Part 1 is an arm in another mode, and part 2 has
    // mode 2 but is no arm, so both conditions of the rule are covered.
    c->bodyPartMode[0] = 2;
    c->bodyPartMode[1] = 4;
    c->bodyPartMode[2] = 2;
    CreatureSetState(c, STATE_QUICK_TURN, nullptr);
    EXPECT_EQ(c->bodyPartMode[0], 6);
    EXPECT_EQ(c->bodyPartMode[1], 4);
    EXPECT_EQ(c->bodyPartMode[2], 2);  // only the two arms
}

TEST_F(StateTest, AChangeMadeInsideEnterHasTheLastWord) {
    // A jump without jump animations goes back to Move from its Enter: the
    // creature must not be left numbered as jumping.
    Abilities(ABILITY_JUMP);
    Start();
    Frame(REQUEST_JUMP);
    // The change back to Move runs nested inside the change to the jump. If the outer change
    // stored its number after Enter returned, the creature would read 19 with a Move object behind
    // it; hence both are compared.
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_EQ(c->currentState->StateId(), STATE_MOVE);
}

TEST_F(StateTest, DeathTestWaitsASecondAtLowEnergyAndDyingIsFinal) {
    Start();
    CreatureSetEnergyAllForms(c, 1.0f);
    // 29 frames stay short of the wait and 31 are past it, which puts a frame near 1/30 s. The
    // exact frame is left open.
    Frames(29);
    EXPECT_EQ(State(), STATE_MOVE);
    Frames(2);
    EXPECT_EQ(State(), STATE_DIE);
    // Once dying, no other state can be entered.
    CreatureSetState(c, STATE_MOVE, nullptr);
    CreatureSetState(c, STATE_FLY_BACK, nullptr);
    EXPECT_EQ(State(), STATE_DIE);
    EXPECT_EQ(c->currentState->StateId(), STATE_DIE);
}

TEST_F(StateTest, EnergyBackAboveOneRestartsTheDeathCount) {
    Start();
    CreatureSetEnergyAllForms(c, 1.0f);
    Frames(20);
    CreatureSetEnergyAllForms(c, 500.0f);
    // This frame lets the death test see the high energy. Without it the next line would lower the
    // energy again before anything had looked, and the count would run on: 20 + 20 frames is well
    // past the 31 that kill.
    Frame();
    CreatureSetEnergyAllForms(c, 1.0f);
    Frames(20);
    EXPECT_EQ(State(), STATE_MOVE);
}

// The common transition test from Move: input, abilities, expected state.
struct CommonCase {
    const char* name;
    u64 abilities;  // both words
    u32 input;
    s32 after;
};

class CommonTransitionTest : public StateTest, public ::testing::WithParamInterface<CommonCase> {};

TEST_P(CommonTransitionTest, FromMove) {
    const CommonCase& k = GetParam();
    // Splits the 64-bit set into the two ability words. ABILITY_SPECIAL_BLOCK, for example, is
    // 0x400 shifted up by 32 and arrives as first word 0, second word 0x400.
    Abilities((u32)k.abilities, (u32)(k.abilities >> 32));
    // The jump case needs its animations: without them the jump's Enter goes straight back to Move
    // and the case would fail.
    Give({ANIM_JUMP_LAUNCH, ANIM_JUMP_LAND, ANIM_COMBAT_IDLE, ANIM_STRAFE_DODGE_N});
    Start();
    Frame(k.input);
    EXPECT_EQ(State(), k.after) << k.name;
}

// Has no kick and nothing from the second word, so a case that needs one of those names it itself.
const u32 kMost = ABILITY_STRAFE | ABILITY_PUNCH | ABILITY_DODGE | ABILITY_JUMP | ABILITY_BLOCK;

// Each row runs a single frame from Move. Where two requests are set, the result shows the order
// of the tests: kMost includes the punch, so the strafe wins only because it is tried before the
// attack.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonTransitionTest,
    ::testing::Values(CommonCase{"nothing", kMost, 0, STATE_MOVE},
                      CommonCase{"strafe", kMost, REQUEST_FIRE_LEFT, STATE_STRAFE},
                      CommonCase{"strafe before attack", kMost, REQUEST_FIRE_RIGHT | REQUEST_ATTACK, STATE_STRAFE},
                      CommonCase{"punch", kMost, REQUEST_ATTACK, STATE_PUNCH},
                      CommonCase{"kick", ABILITY_KICK, REQUEST_KICK, STATE_PUNCH},
                      CommonCase{"no punch ability", ABILITY_DODGE, REQUEST_ATTACK, STATE_MOVE},
                      CommonCase{"dodge", kMost, REQUEST_DODGE, STATE_DODGE},
                      CommonCase{"jump", kMost, REQUEST_JUMP, STATE_JUMP},
                      // A jump request without the ability is consumed: the block of
                      // the same frame does not fire.
                      CommonCase{"jump without ability", ABILITY_BLOCK, REQUEST_JUMP | REQUEST_BLOCK, STATE_MOVE},
                      CommonCase{"block", kMost, REQUEST_BLOCK, STATE_BLOCK},
                      CommonCase{"special block", ABILITY_SPECIAL_BLOCK, REQUEST_SPECIAL,
                                 STATE_SPECIAL_BLOCK},
                      CommonCase{"special charge", ABILITY_SPECIAL_CHARGE, REQUEST_SPECIAL_CHARGE,
                                 STATE_SPECIAL_CHARGE},
                      CommonCase{"special without ability", kMost, REQUEST_SPECIAL, STATE_MOVE}),
    [](const ::testing::TestParamInfo<CommonCase>& i) {
        std::string s = i.param.name;
        // The test framework accepts only letters, digits and underscores in a name, so "strafe
        // before attack" becomes strafe_before_attack. Names must stay distinct after this
        // replacement.
        for (char& ch : s)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return s;
    });

TEST_F(StateTest, SpecialRequestForTheCurrentStateFallsThroughToTheNext) {
    // Both abilities answer to the same request bit. They sit in the upper half of the 64-bit set,
    // so they are shifted down to be passed as the second word.
    Abilities(0, (u32)((ABILITY_SPECIAL_BLOCK | ABILITY_SPECIAL_PICKUP) >> 32));
    Start();
    CreatureSetState(c, STATE_SPECIAL_BLOCK, nullptr);
    CheckCommonTransitions(c->currentState, c);  // nothing requested
    EXPECT_EQ(State(), STATE_SPECIAL_BLOCK);
    c->inputRequests = REQUEST_SPECIAL;
    // The special block comes first in the test but is already the current state, so it is passed
    // over instead of being entered again or ending the search.
    EXPECT_TRUE(CheckCommonTransitions(c->currentState, c));
    EXPECT_EQ(State(), STATE_SPECIAL_PICKUP);
}

TEST_F(StateTest, MaskBitsGateTheirTransitions) {
    Abilities(kMost);
    Start();
    // Gives 0x6ff. The ability is present and the jump requested, so the cleared bit alone can
    // hold it back.
    c->allowedTransitions = TRANS_ALL & ~TRANS_JUMP;
    c->inputRequests = REQUEST_JUMP;
    // The answer matters more than the state below: no jump animations were given, so a jump that
    // did start would also end in Move.
    EXPECT_FALSE(CheckCommonTransitions(c->currentState, c));
    EXPECT_EQ(State(), STATE_MOVE);
}

TEST_F(StateTest, FallStartsAfterAirborneForALittleWhile) {
    Abilities(ABILITY_FALL);
    Give({ANIM_JUMP_CYCLE, ANIM_JUMP_LAND});
    Start();
    c->airFlags |= CREATURE_AIRBORNE;
    // Being airborne is not enough: with the timer set to 0.1 the creature stays in Move for the
    // frame, and with 0.15 it falls.
    c->fallTimer = 0.1f;
    Frame();
    EXPECT_EQ(State(), STATE_MOVE);
    c->fallTimer = 0.15f;
    Frame();
    EXPECT_EQ(State(), STATE_FALL);
}

TEST_F(StateTest, CombatIdleOnlyWithTheAnimationAndOutsideALonelyPlayer) {
    Give({ANIM_COMBAT_IDLE});
    Start();
    Frame();
    EXPECT_EQ(c->loco.idleAnim, ANIM_COMBAT_IDLE);
    g_gameState.player = c;
    // An empty attacker list on the player means nobody is fighting it, so the plain idle returns.
    // Before the player was set, the same creature had the combat idle.
    c->attack.attackersHead = CREATURE_ATTACK_SLOT_NONE;
    Frame();
    EXPECT_EQ(c->loco.idleAnim, ANIM_IDLE);
    c->attack.attackersHead = 3;
    Frame();
    EXPECT_EQ(c->loco.idleAnim, ANIM_COMBAT_IDLE);
}

TEST_F(StateTest, PickupWithoutACandidateChoosesTheBlockRecord) {
    Abilities(ABILITY_PICKUP_SMALL);
    Start();
    Frame(REQUEST_PICKUP);
    EXPECT_EQ(State(), STATE_PICKUP);
    // The fallback does not follow the ability: only small objects are allowed here, yet the block
    // record is chosen. The state is entered with no target, so its code must cope with a null
    // one.
    EXPECT_EQ(c->loco.carryRecord, &g_carryBlock);
    EXPECT_EQ(c->loco.pickupTarget, nullptr);
}

TEST_F(StateTest, ExitPointOfTheCurrentEntry) {
    EXPECT_EQ(CreatureAnimExitPoint(c), 1.0f);  // no entry: the end
    AnimEntry entry{};
    anim->current.entry = &entry;
    entry.exitPhase = 0.6f;
    EXPECT_EQ(CreatureAnimExitPoint(c), 0.6f);
    // Frames without an animation to measure divide by 1.0.
    entry.exitPhase = 12.0f;
    // With no animation there is no length to divide by, so the frame value 12.0 comes back as
    // 12.0 / 1.0. The 0.6 above was returned unchanged, as a phase already.
    entry.anim = -1;
    EXPECT_EQ(CreatureAnimExitPoint(c), 12.0f);
    // The stick cuts an animation short only past half and with an exit value.
    entry.exitPhase = 0.6f;
    c->moveAmount = 0.4f;
    EXPECT_EQ(StateThreshold(c, 1.0f), 1.0f);
    c->moveAmount = 0.6f;
    EXPECT_EQ(StateThreshold(c, 1.0f), 0.6f);
    // Zero means that the entry has no exit value, so the base 0.95 is returned although the stick
    // is still at 0.6.
    entry.exitPhase = 0.0f;
    EXPECT_EQ(StateThreshold(c, 0.95f), 0.95f);
}

}  // namespace

namespace {

struct Seen {
    int creatures = 0;
    int objects = 0;
};

// Visitor of the pool walk; user is the Seen to count into. A null entry is a loose object. It
// answers false because true would end the walk at the first entry.
bool Count(void* user, Creature* entry, const VuVec&) {
    Seen* s = static_cast<Seen*>(user);
    if (entry) ++s->creatures;
    else ++s->objects;
    return false;
}

TEST_F(StateTest, TheInstalledPoolWalkFindsCreaturesAndLooseObjects) {
    CreaturesInstallHooks();
    // Stops the test if the entry is null, since the lines below call through it.
    ASSERT_NE(g_creatureStateServices.quickCastQuery, nullptr);
    Make(VuVec(2.0f, 0.0f, 0.0f));
    RigidBody* crate = RigidBody::CreateBox(20.0f, VuVec(0.5f, 0.5f, 0.5f));
    PhysObj record{};
    record.Init(crate, PHYSOBJ_KIND_PLAIN, 217, "CRATE");
    // The body carries the address of its record, so the record has to live for as long as the
    // body is in the scene.
    crate->userWord = reinterpret_cast<uintptr_t>(&record);
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(0.0f, 0.5f, -2.0f));
    crate->SetTransform(m);
    ASSERT_TRUE(scene->AddBody(crate));
    Seen near, objects;
    g_creatureStateServices.quickCastQuery(VuVec(0.0f, 0.0f, 0.0f), 4.0f, 512, Count, &near);
    EXPECT_EQ(near.creatures, 2);
    g_creatureStateServices.quickCastQuery(VuVec(0.0f, 0.0f, -2.0f), 1.5f, 128, Count, &objects);
    EXPECT_EQ(objects.objects, 1);
    EXPECT_EQ(objects.creatures, 0);
    // Taken out before it is deleted, or the scene would keep a pointer to a freed body.
    scene->RemoveBody(crate);
    delete crate;
}

}  // namespace

namespace {

TEST_F(StateTest, TheInstalledUpdateRunsTheStatesAndTheLayersAskThem) {
    CreaturesInstallHooks();
    Abilities(ABILITY_JUMP | ABILITY_STRAFE);
    Give({ANIM_JUMP_LAUNCH, ANIM_JUMP_LAND});
    Start();
    // Written straight to the creature, so that the installed update entries carry out the step
    // and not the fixture's Frame. The transitions are checked before the state update, which then
    // runs on the jump.
    c->inputRequests = REQUEST_JUMP;
    g_creatureUpdate.checkTransitions(c);
    EXPECT_EQ(State(), STATE_JUMP);
    g_creatureUpdate.stateUpdate(c);
    EXPECT_EQ(g_creatureWeaponLayerQuery(c, 0), 0);  // only the strafes ask for arm states
    CreatureSetState(c, STATE_STRAFE, nullptr);
    // Zero is the answer for no request, so 6 shows that the query reached the strafe object.
    EXPECT_EQ(g_creatureWeaponLayerQuery(c, 0), 6);
}

}  // namespace

namespace {

TEST_F(StateTest, TheInstalledStatesCompleteADeathReachTheWeaponsAndTellTheMissionsWhatThePlayerDid) {
    CreaturesInstallHooks();
    // The player's jump is a bit of the missions' action word.
    g_gameState.player = c;
    Abilities(ABILITY_JUMP);
    Give({ANIM_JUMP_LAUNCH, ANIM_JUMP_LAND});
    Start();
    g_playerActionWord = 0;
    Frame(REQUEST_JUMP);
    EXPECT_EQ(State(), STATE_JUMP);
    EXPECT_EQ(g_playerActionWord & 0x1u, 0x1u);
    // Both globals outlive this test, so the word and the player are put back before the rest.
    g_playerActionWord = 0;
    g_gameState.player = nullptr;
    // The strafes and specials fire the creature's own weapon copies.
    ASSERT_NE(g_creatureStateServices.creatureWeapon, nullptr);
    EXPECT_EQ(g_creatureStateServices.creatureWeapon(c, 1), &c->weapons[1]);
    // CREATURE_WEAPONS is one past the last slot, and an index outside the array gives null.
    EXPECT_EQ(g_creatureStateServices.creatureWeapon(c, CREATURE_WEAPONS), nullptr);
    // The dying state ends the creature through the completed death.
    CreatureSetState(c, STATE_DIE, nullptr);
    Frames(60);
    EXPECT_EQ(State(), STATE_DIE);
    // The number stays STATE_DIE after the death is complete, so this flag is what tells a
    // finished death from one still running.
    EXPECT_TRUE(c->flags2 & CREATURE_DOWN);
}

// An explosion's recoil in a radius asks each creature's state whether it
// takes a level-2 hit: a climbing robot does not.
TEST_F(StateTest, TheInstalledRadiusHitAsksTheStates) {
    CreaturesInstallHooks();
    Start();
    Creature* other = Make(VuVec(1.0f, 0.0f, 0.0f));
    other->characterDef = def.get();
    other->characterKind = KIND_WEXBOLT;
    // Start prepares only the fixture's own creature. A change of state builds its object through
    // the factory, so this one needs its factory set before its first change.
    other->stateFactory = CreatureStateFactoryFor(other->characterKind);
    other->transitionMaskSource = TRANS_ALL;
    CreatureSetState(other, STATE_MOVE, nullptr);
    CreatureSetState(c, STATE_CLIMB, nullptr);
    CreaturesHitInRadius(VuVec(0.0f, 0.0f, 0.0f), 5.0f, 0, nullptr);
    // The creature in Move is the control: it shows that the blast was delivered, so the 0 of the
    // climbing one comes from its state's answer.
    EXPECT_EQ(other->hitLevel, 2);
    EXPECT_EQ(c->hitLevel, 0);
}

}  // namespace

// The digging character's latch after a forced dig-out: released on other
// ground (with no change of state), kept on sand and in the air, where the
// rest of the common test goes on.
TEST_F(StateTest, DigLatchIsReleasedOnOtherGroundOnly) {
    struct Case {
        const char* what;
        u32 surface;
        bool airborne;
        u32 input;
        s32 state;
        bool latchKept;
    };
    // The first two rows make the same dodge request. On hard ground the release uses up the
    // common test for that frame and the creature stays in Move; on sand the latch is kept and the
    // dodge goes through.
    for (const Case& k : {Case{"hard ground", 1, false, REQUEST_DODGE, STATE_MOVE, false},
                          Case{"sand", 2, false, REQUEST_DODGE, STATE_DODGE, true},
                          Case{"soft sand", 3, false, 0, STATE_MOVE, true},
                          Case{"in the air", 1, true, 0, STATE_MOVE, true}}) {
        c->characterKind = KIND_QUILLAX;
        // One creature serves all the rows, so the state left by the row before, such as the dodge
        // on sand, is dropped before Start.
        c->currentState = nullptr;
        Abilities(ABILITY_TRANSFORM | ABILITY_DODGE);
        Give({ANIM_STRAFE_DODGE_N});
        Start();
        c->groundSurface = k.surface;
        c->airFlags = k.airborne ? CREATURE_AIRBORNE : CREATURE_TOUCHED_GROUND;
        c->flags |= CREATURE_DIG_REQUEST;
        // Not zero, so that its reset together with the latch can be seen.
        c->loco.digTimer = 3.0f;
        Frame(k.input);
        EXPECT_EQ(State(), k.state) << k.what;
        EXPECT_EQ((c->flags & CREATURE_DIG_REQUEST) != 0, k.latchKept) << k.what;
        if (!k.latchKept) {
            EXPECT_EQ(c->loco.digTimer, 0.0f) << k.what;
        }
        // A latch that was rightly kept would otherwise still be set during the next row's Start.
        c->flags &= ~CREATURE_DIG_REQUEST;
    }
}
