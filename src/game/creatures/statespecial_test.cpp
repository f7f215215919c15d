/*
 * Runs the special attack states one at a time: each test puts the creature straight into a state,
 * feeds it frames and reads its phase or flags. Weapons, firing and the shock-wave effect are
 * replaced by stubs that count calls in globals, so a test can see what a state asked for. The
 * fixture clears those counters and refills the weapons before each test.
 */
#include "game/creatures/statespecial.h"

#include "chardef/weapondef.h"
#include "game/creatures/creaturestate_testkit.h"
#include "game/shell/fxhooks.h"

namespace {

using statetest::StateTest;

// The stubs below are lambdas without captures, as plain function pointers require, so whatever
// they record has to live in globals.
int g_waves = 0;
s32 g_lastSlot = -1;
int g_fireCalls = 0;
WeaponDef g_weapons[3];

class SpecialTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        g_waves = 0;
        g_fireCalls = 0;
        g_lastSlot = -1;
        for (WeaponDef& w : g_weapons) {
            w = WeaponDef{};
            // A full 100 rounds makes each spent round visible: one shot leaves 99.
            w.SetRounds(100);
        }
        ShellFxHooks fx{};
        fx.shockWaveStart = [](const VuVec*) { ++g_waves; };
        ShellSetFxHooks(&fx);
        // Slots 0 to 2 each map to their own weapon, so a test can tell which slot paid for a
        // shot.
        g_creatureStateServices.creatureWeapon = [](Creature*, s32 slot) { return &g_weapons[slot % 3]; };
        g_creatureStateServices.CreatureFireByAnimation = [](Creature*, s32 slot, s32, s32, f32) {
            ++g_fireCalls;
            g_lastSlot = slot;
            return 1;
        };
        Start();
    }
    void TearDown() override {
        // The effect hooks are dropped before the base teardown, so the wave counter is not called
        // from later tests.
        ShellSetFxHooks(nullptr);
        StateTest::TearDown();
    }
};

TEST_F(SpecialTest, SonicBoomGoesOffOncePerCycleEvenWithoutItsReleaseAnimation) {
    Give({138, 140});  // no sonic_release
    c->characterKind = KIND_TAMBER;  // the shock-wave robots wait for a target in reach
    CreatureSetState(c, STATE_SONIC_BOOM, nullptr);
    auto* s = static_cast<CreatureStateSonicBoom*>(c->currentState);
    int cycles = 0, wavesBefore = 0;
    s32 last = s->Phase();
    for (int i = 0; i < 400; ++i) {
        Frame();
        if (s->Phase() == 1 && last != 1) {
            // The first entry into phase 1 only sets the baseline. Each later entry closes a full
            // cycle, which must have added exactly one wave.
            if (cycles++ > 0) EXPECT_EQ(g_waves - wavesBefore, 1) << "cycle " << cycles;
            wavesBefore = g_waves;
        }
        last = s->Phase();
    }
    // Three entries into phase 1 mean that at least two complete cycles were compared above.
    ASSERT_GE(cycles, 3);
    EXPECT_EQ(State(), STATE_SONIC_BOOM);  // it repeats until something else changes the state

    // Kind 3 waits in its approach until its target is in reach.
    c->characterKind = KIND_WEXBOLT;
    CreatureSetState(c, STATE_SONIC_BOOM, nullptr);
    s = static_cast<CreatureStateSonicBoom*>(c->currentState);
    Frames(30);
    EXPECT_EQ(s->Phase(), 2);
    // Bit 0x1 is set by hand, with no target placed; the next frame moves the state from phase 2
    // to phase 3.
    c->specialStateFlags2 |= 0x1;
    Frame();
    EXPECT_EQ(s->Phase(), 3);
}

TEST_F(SpecialTest, MadManFiresTheThirdWeaponForBothTriggersAndLeavesWhenTheModeChanges) {
    c->characterKind = KIND_CORVATH;
    Give({148, 149, 150});
    CreatureSetState(c, STATE_SHOOT_MAD, nullptr);
    auto* s = static_cast<CreatureStateShootLikeAMadMan*>(c->currentState);
    for (int i = 0; i < 40 && s->Phase() != 2; ++i) Frame(REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT);
    ASSERT_EQ(s->Phase(), 2);
    const u32 rounds = g_weapons[0].Rounds();
    Frames(3, REQUEST_FIRE_LEFT | REQUEST_FIRE_RIGHT);
    EXPECT_EQ(g_lastSlot, 2);
    EXPECT_EQ(g_weapons[0].Rounds(), rounds);  // slot 2 leaves the bookkeeping alone
    // With one trigger alone the shot comes from that side's own slot and costs a round, so weapon
    // 1 drops from 100 to 99. That it stood at 100 also shows the earlier double-trigger frames
    // never charged it.
    Frame(REQUEST_FIRE_RIGHT);
    EXPECT_EQ(g_lastSlot, 1);
    EXPECT_EQ(g_weapons[1].Rounds(), 99u);
    c->specialState.mode = 1;
    Frame(REQUEST_FIRE_RIGHT);
    EXPECT_EQ(s->Phase(), 3);  // the arms come down first
    for (int i = 0; i < 40 && State() == STATE_SHOOT_MAD; ++i) Frame();
    EXPECT_EQ(State(), STATE_MOVE);

    c->characterKind = KIND_WEXBOLT;
    CreatureSetState(c, STATE_SHOOT_MAD, nullptr);
    Frame();
    EXPECT_EQ(State(), STATE_MOVE);  // another kind leaves at once
}

TEST_F(SpecialTest, SpinHookWaitsForItsStartAndStandsNearThePlayer) {
    Give({133, 134, 135});
    def->specialFlailSpeed = 4.0f;
    Creature* player = Make(VuVec(0.0f, 0.0f, -50.0f));
    g_gameState.player = player;
    CreatureSetState(c, STATE_SPIN_HOOK, nullptr);
    auto* s = static_cast<CreatureStateSpinHook*>(c->currentState);
    Frames(3, 0, 0.0f, -1.0f);
    // Flag 0x2 marks the end of the start-up. Until it is set the stick is held forward without
    // effect, and afterwards the same input makes the creature move.
    EXPECT_FALSE(s->Flags() & 0x2);
    EXPECT_FALSE(c->moveModeFlags & CREATURE_MOVE_MOVING);
    for (int i = 0; i < 30 && !(s->Flags() & 0x2); ++i) Frame(0, 0.0f, -1.0f);
    ASSERT_TRUE(s->Flags() & 0x2);
    Frames(3, 0, 0.0f, -1.0f);
    EXPECT_TRUE(c->moveModeFlags & CREATURE_MOVE_MOVING);
    // A healthy spinner stands whenever it is within 20 of the player.
    player->body.PlaceAt(VuVec(0.0f, 0.0f, -10.0f), 0);
    Frames(2, 0, 0.0f, -1.0f);
    EXPECT_TRUE(s->Flags() & 0x8);
}

TEST_F(SpecialTest, StrafeChargeWithoutATriggerLeavesAfterHalfASecond) {
    c->characterKind = KIND_QUILLAX;
    CreatureSetState(c, STATE_STRAFE, nullptr);
    // Half a second falls between the 14th and the 16th frame, so the test brackets the limit
    // instead of depending on one exact frame.
    Frames(14);
    EXPECT_EQ(State(), STATE_STRAFE);
    Frames(2);
    EXPECT_EQ(State(), STATE_MOVE);
    EXPECT_FLOAT_EQ(c->strafeLockTime, 0.5f);

    CreatureSetState(c, STATE_STRAFE, nullptr);
    Frame(REQUEST_FIRE_LEFT);
    EXPECT_EQ(g_lastSlot, 0);
    EXPECT_EQ(g_weapons[0].Rounds(), 99u);
}

}  // namespace
