/*
 * Exercises the special-move states by stepping one creature frame by frame and reading back its
 * state, phase, flags and ammunition. The fixture replaces the effect, weapon and firing hooks
 * with stubs that only count or record. These stubs are captureless lambdas, so what they touch
 * has to be global or static, and SetUp resets it before each test. A test picks the creature's
 * kind and animations, enters a state with CreatureSetState, casts currentState to the concrete
 * class and then advances frames with chosen requests and stick. Loops that wait for a phase are
 * bounded, so a state that never arrives fails an assertion instead of hanging.
 */
#include "game/creatures/states/statespecial.h"

#include "chardef/weapondef.h"
#include "game/creatures/states/creaturestate_testkit.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/helpmanager.h"
#include "game/world/managers/projectileman.h"
#include "game/world/records/explosionnames.h"

namespace {

using statetest::StateTest;

int g_waves = 0;
s32 g_lastSlot = -1;
int g_fireCalls = 0;
WeaponDef g_weapons[3];

class SpecialTest : public StateTest {
protected:
    // The stubs go in after the base set-up and before Start(), so the creature starts with full
    // weapons and zeroed counters.
    void SetUp() override {
        StateTest::SetUp();
        g_waves = 0;
        g_fireCalls = 0;
        g_lastSlot = -1;
        for (WeaponDef& w : g_weapons) {
            w = WeaponDef{};
            // A full 100 rounds makes one counted shot read as 99 in the tests below.
            w.SetRounds(100);
        }
        ShellFxHooks fx{};
        fx.shockWaveStart = [](const VuVec*) { ++g_waves; };
        ShellSetFxHooks(&fx);
        // Slots wrap over the three weapons, so slot 3 gives weapon 0 again; a slot must not be
        // negative, because % keeps the sign.
        g_creatureStateServices.creatureWeapon = [](Creature*, s32 slot) { return &g_weapons[slot % 3]; };
        g_creatureStateServices.CreatureFireByAnimation = [](Creature*, s32 slot, s32, s32, f32) {
            ++g_fireCalls;
            g_lastSlot = slot;
            return 1;
        };
        Start();
    }
    void TearDown() override {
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
        // Entering phase 1 from another phase marks a new cycle. The first entry only records the
        // wave count; from the second on, each entry checks that the cycle just ended added
        // exactly one wave.
        if (s->Phase() == 1 && last != 1) {
            if (cycles++ > 0) {
                EXPECT_EQ(g_waves - wavesBefore, 1) << "cycle " << cycles;
            }
            wavesBefore = g_waves;
        }
        last = s->Phase();
    }
    // Without this the loop could pass by never cycling; three entries into phase 1 mean at least
    // two complete cycles were compared.
    ASSERT_GE(cycles, 3);
    EXPECT_EQ(State(), STATE_SONIC_BOOM);  // it repeats until something else changes the state

    // Kind 3 waits in its approach until its target is in reach.
    c->characterKind = KIND_WEXBOLT;
    CreatureSetState(c, STATE_SONIC_BOOM, nullptr);
    s = static_cast<CreatureStateSonicBoom*>(c->currentState);
    Frames(30);
    EXPECT_EQ(s->Phase(), 2);
    // Thirty frames left it in phase 2 and one frame with this bit moves it to 3, so the bit
    // releases it and not elapsed time.
    c->specialStateFlags2 |= 0x1;
    Frame();
    EXPECT_EQ(s->Phase(), 3);
}

int g_blockHints = 0;

TEST_F(SpecialTest, SonicBoomChargeOpensTheBlockHintUntilThePlayerBlocks) {
    Give({138, 139, 140});
    c->characterKind = KIND_TAMBER;  // charges without waiting for a target in reach
    Creature* player = Make(VuVec(0.0f, 0.0f, -20.0f));
    g_gameState.player = player;
    g_gameState.flags &= ~0x100000u;
    HelpManager help(nullptr, nullptr);
    // A destructor does the clean-up so that it also runs when an ASSERT returns early. Being
    // declared after help, it is destroyed first and clears the global pointer while the manager
    // still exists.
    struct Reset {
        ~Reset() {
            g_helpManager = nullptr;
            ShellSetGuiHooks(nullptr);
            g_gameState.flags &= ~0x100000u;
        }
    } reset;
    int window = 0;
    // The window is only a non-null address; the hook below ignores the pointer it is given.
    help.windows[HINT_BLOCK] = reinterpret_cast<GuiWindow*>(&window);
    ShellGuiHooks gui{};
    gui.windowOpen = [](GuiWindow*, int open) {
        // Only calls with open equal to 1 count, so closing the window leaves the total unchanged.
        g_blockHints += open == 1;
        return 1;
    };
    ShellSetGuiHooks(&gui);
    g_blockHints = 0;
    CreatureSetState(c, STATE_SONIC_BOOM, nullptr);
    auto* s = static_cast<CreatureStateSonicBoom*>(c->currentState);
    for (int i = 0; i < 40 && s->Phase() != 4; ++i) Frame();
    ASSERT_EQ(s->Phase(), 4);
    g_hintWindowOpened = 0;
    Frame();
    EXPECT_EQ(g_blockHints, 1);
    EXPECT_EQ(help.hintMask, 0u);  // the block is not marked as taught
    // Once the player has blocked during a charge the hint stops for good.
    player->stateNumber = STATE_BLOCK;
    g_hintWindowOpened = 0;
    Frame();
    EXPECT_TRUE(g_gameState.flags & 0x100000u);
    player->stateNumber = STATE_MOVE;
    // Three new charges with the player no longer blocking: the total stays at 1 because the
    // memory of the block is in g_gameState.flags, which outlives the state.
    for (int i = 0; i < 3; ++i) {
        g_hintWindowOpened = 0;
        CreatureSetState(c, STATE_SONIC_BOOM, nullptr);
        s = static_cast<CreatureStateSonicBoom*>(c->currentState);
        for (int j = 0; j < 40 && s->Phase() != 4; ++j) Frame();
        Frame();
    }
    EXPECT_EQ(g_blockHints, 1);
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
    Frame(REQUEST_FIRE_RIGHT);
    // The right trigger alone uses slot 1 and is counted. Reading 99 here also shows that the
    // earlier frames with both triggers took nothing from this weapon.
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

TEST_F(SpecialTest, MadManShotsFlyLongerBurstAsTheBossAndHomeOnThePlayer) {
    c->characterKind = KIND_CORVATH;
    Give({148, 149, 150});
    Creature* player = Make(VuVec(0.0f, 0.0f, -30.0f));
    g_gameState.player = player;
    ProjectileDef def{};
    def.explosion = EXPLOSION_TYPE_NONE;
    static Projectile shot, stray;
    for (Projectile* p : {&shot, &stray}) {
        *p = Projectile{};
        p->def = &def;
        p->life = 1.5f;
        p->homing = 0.5f;
        p->flight = PROJECTILE_FLIGHT_FLAME;
    }
    // Decides whether the firing stub also notes a projectile. The stub answers 1 either way, so a
    // successful fire with nothing launched can be tested too.
    static bool launches = false;
    g_creatureStateServices.CreatureFireByAnimation = [](Creature*, s32, s32, s32, f32) {
        if (launches) StateNoteFiredProjectile(&shot);
        return 1;
    };
    CreatureSetState(c, STATE_SHOOT_MAD, nullptr);
    auto* s = static_cast<CreatureStateShootLikeAMadMan*>(c->currentState);
    for (int i = 0; i < 40 && s->Phase() != 2; ++i) Frame(REQUEST_FIRE_LEFT);
    ASSERT_EQ(s->Phase(), 2);
    // A projectile some other shooter left behind is not this shot's.
    StateNoteFiredProjectile(&stray);
    Frame(REQUEST_FIRE_LEFT);
    EXPECT_FLOAT_EQ(stray.life, 1.5f);
    // Both projectiles share def, so a change made through the stray one would show here.
    EXPECT_EQ(def.explosion, EXPLOSION_TYPE_NONE);
    launches = true;
    Frame(REQUEST_FIRE_LEFT);
    launches = false;
    EXPECT_FLOAT_EQ(shot.life, 6.0f);
    EXPECT_EQ(def.explosion, ExplosionTypeIndex("EFX_CORVATHBOSS"));
    EXPECT_FLOAT_EQ(shot.homing, 2.0f);
    EXPECT_TRUE(shot.target.flags & PROJECTILE_TARGET_VALID);
    EXPECT_EQ(shot.target.object, CreatureGetPhysObj(player));
    EXPECT_EQ(shot.target.kind, PROJECTILE_TARGET_CREATURE);
    ASSERT_NE(shot.target.position, nullptr);
    EXPECT_FLOAT_EQ(shot.target.position[2], -30.0f);
    EXPECT_FALSE(shot.flight & PROJECTILE_FLIGHT_FLAME);
    // The state has already taken the noted projectile, so nothing is left for a later shot to
    // pick up.
    EXPECT_EQ(StateTakeFiredProjectile(), nullptr);
}

TEST_F(SpecialTest, SpinHookWaitsForItsStartAndStandsNearThePlayer) {
    Give({133, 134, 135});
    def->specialFlailSpeed = 4.0f;
    Creature* player = Make(VuVec(0.0f, 0.0f, -50.0f));
    g_gameState.player = player;
    CreatureSetState(c, STATE_SPIN_HOOK, nullptr);
    auto* s = static_cast<CreatureStateSpinHook*>(c->currentState);
    // The stick is held forward from the start, so the missing movement comes from the state
    // waiting for flag 0x2 and not from lack of input.
    Frames(3, 0, 0.0f, -1.0f);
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
    // The two checks bracket the half-second hold: still strafing after 14 frames, gone after 16.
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
