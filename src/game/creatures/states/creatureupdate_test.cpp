#include "game/creatures/states/creatureupdate.h"

#include <memory>
#include <string>
#include <vector>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "chardef/characterdef.h"
#include "game/creatures/creaturesinstall.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/shell/hudhooks.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/managers/vehicleform.h"
#include "pc/vxpad.h"

namespace {

using creaturetest::CreatureTest;

class UpdateTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_creatureUpdate = CreatureUpdateLinks{};
        CreatureResetDoublePush();
        pad = std::make_unique<VxPad>();
        *pad = VxPad{};
        def = std::make_unique<CharacterDef>();
        def->scale = 1.0f;
        def->loadState = CHARACTER_LOADED;
        for (u32& s : def->animSlots) s = CHARACTER_SLOT_NONE;
        c = Make(VuVec(0.0f, 1.0f, 0.0f));
        c->characterDef = def.get();
        c->aiBody.flags2 |= 0x80;  // pad control
    }
    void TearDown() override {
        g_creatureUpdate = CreatureUpdateLinks{};
        g_gameState.player = nullptr;
        CreatureTest::TearDown();
    }
    void Stick(f32 x, f32 y) { pad->stickFloats[0] = x, pad->stickFloats[1] = y; }
    std::unique_ptr<VxPad> pad;
    std::unique_ptr<CharacterDef> def;
    Creature* c = nullptr;
};

TEST_F(UpdateTest, ButtonsBecomeRequests) {
    struct Case {
        u32 pressed, held;
        s32 state;
        u32 want;
    } cases[] = {
        {PAD_ATTACK, 0, 0, INPUT_ATTACK | INPUT_STRIKE},
        {PAD_JUMP, 0, 0, INPUT_JUMP_PRESS},
        {PAD_JUMP, 0, STATE_JUMP, INPUT_JUMP_PRESS | INPUT_AIR_JUMP},
        {0, PAD_FIRE, 0, INPUT_FIRE_HELD},
        {0, PAD_ALT, 0, INPUT_ALT_HELD},
        {PAD_ACTION, 0, 0, INPUT_ACTION},
        {0, PAD_BLOCK, 0, INPUT_BLOCK},
        {PAD_TRANSFORM, 0, 0, 0},  // no vehicle form
    };
    for (const Case& k : cases) {
        pad->pressed = k.pressed, pad->buttons = k.held;
        c->stateNumber = k.state;
        CreaturePadInput(c, pad.get());
        EXPECT_EQ(c->inputRequests, k.want) << k.pressed << " " << k.held;
    }
    c->flags |= CREATURE_HAS_VEHICLE_FORM;
    pad->pressed = PAD_TRANSFORM, pad->buttons = 0;
    CreaturePadInput(c, pad.get());
    EXPECT_EQ(c->inputRequests, INPUT_TRANSFORM);
    c->groundSurface = SURFACE_NO_TRANSFORM;
    CreaturePadInput(c, pad.get());
    EXPECT_EQ(c->inputRequests, 0u);
    // A missing pad gives no requests; a paused player reads nothing.
    CreaturePadInput(c, nullptr);
    EXPECT_EQ(c->inputRequests, 0u);
}

// The player's robot holds the HUD's lock for 0.07 s each frame its lock-on
// button is down; another creature, the player in its vehicle form or a
// pad without the button hold nothing.
TEST_F(UpdateTest, ThePlayersRobotLockButtonHoldsTheHudLock) {
    static std::vector<f32> holds;
    holds.clear();
    const ShellHudHooks saved = g_shellHud;
    ShellHudHooks hud = saved;
    hud.targetLockHold = [](f32 seconds) { holds.push_back(seconds); };
    ShellSetHudHooks(&hud);
    const struct {
        bool player, vehicle;
        u32 held;
        size_t holds;
    } cases[] = {
        {true, false, PAD_LOCK_ON, 1}, {true, false, PAD_FIRE, 0}, {false, false, PAD_LOCK_ON, 0},
        {true, true, PAD_LOCK_ON, 0},
    };
    for (const auto& k : cases) {
        holds.clear();
        g_gameState.player = k.player ? c : nullptr;
        c->flags = k.vehicle ? (c->flags | CREATURE_VEHICLE_FORM) : (c->flags & ~CREATURE_VEHICLE_FORM);
        pad->buttons = k.held;
        CreaturePadInput(c, pad.get());
        ASSERT_EQ(holds.size(), k.holds) << k.player << k.vehicle << k.held;
        if (k.holds) {
            EXPECT_EQ(holds[0], 0.07f);
        }
    }
    ShellSetHudHooks(&saved);
}

// The right stick's vertical value is the first camera word (the pitch), its
// horizontal value the second (the heading).
TEST_F(UpdateTest, TheRightStickGivesTheCameraWordsVerticalFirst) {
    pad->stickFloats[2] = 0.75f, pad->stickFloats[3] = -0.25f;
    CreaturePadInput(c, pad.get());
    EXPECT_EQ(c->padCamera[0], -0.25f);
    EXPECT_EQ(c->padCamera[1], 0.75f);
}

TEST_F(UpdateTest, BlockHoldTimeIsTheFrameTimeWhileHeld) {
    pad->buttons = PAD_BLOCK;
    CreaturePadInput(c, pad.get());
    EXPECT_EQ(c->blockHoldTime, kDt);
    pad->buttons = 0;
    CreaturePadInput(c, pad.get());
    EXPECT_EQ(c->blockHoldTime, 0.0f);
}

TEST_F(UpdateTest, DoublePushTheSameWaySetsItsBit) {
    struct Step {
        f32 x, y;
        bool bit;
    };
    const auto run = [&](const std::vector<Step>& steps) {
        CreatureResetDoublePush();
        for (size_t i = 0; i < steps.size(); ++i) {
            Stick(steps[i].x, steps[i].y);
            CreaturePadInput(c, pad.get());
            EXPECT_EQ((c->inputRequests & INPUT_DOUBLE_PUSH) != 0, steps[i].bit) << "step " << i;
        }
    };
    run({{0.0f, -1.0f, false}, {0.0f, 0.0f, false}, {0.0f, -1.0f, true}});
    run({{0.0f, -1.0f, false}, {0.0f, 0.0f, false}, {1.0f, 0.0f, false}});  // 90 degrees on
    // Released too late: 0.3 s of waiting runs the timer out.
    std::vector<Step> late = {{0.0f, -1.0f, false}};
    for (int i = 0; i < 12; ++i) late.push_back({0.0f, 0.0f, false});
    late.push_back({0.0f, -1.0f, false});
    run(late);
    // The look direction follows a deflected stick.
    Stick(0.0f, -1.0f);
    CreaturePadInput(c, pad.get());
    EXPECT_NEAR(c->lookDir.z, 1.0f, 1e-5f);
}

TEST_F(UpdateTest, SprintingUnpinsWithinTwoAndAHalfRadii) {
    static f32 radius = 0.0f;
    ShellWorldHooks w = g_shellWorld;
    g_shellWorld.unpinInRadius = [](const VxVec*, f32 r) { radius = r; };
    CreaturePushBodies(c);
    EXPECT_EQ(radius, c->body.radius);
    c->moveModeFlags |= 0x80000000u;
    CreaturePushBodies(c);
    EXPECT_EQ(radius, 2.5f * c->body.radius);
    g_shellWorld = w;
}

TEST_F(UpdateTest, AWreckedVehicleKillsItsDriverOnce) {
    static int deaths = 0;
    deaths = 0;
    g_creatureSetState = [](Creature*, s32 state, CreatureStateCallback) {
        if (state == CREATURE_STATE_DIE) ++deaths;
    };
    RigidBody* car = RigidBody::CreateBox(1000.0f, VuVec(1.0f, 0.5f, 2.0f));
    TestVehicle v(car);
    v.SetWrecked(true);
    VehicleForm form;
    form.vehicle = &v.vehicle;
    c->vehicleForm1 = &form;
    c->flags |= CREATURE_HAS_VEHICLE_FORM | CREATURE_VEHICLE_FORM;
    CreatureSetEnergyAllForms(c, 0.0f);
    CreaturePostStep(c);
    CreaturePostStep(c);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(c->flags2 & CREATURE_DEAD);
    EXPECT_EQ(c->dormant, 1);
    c->vehicleForm1 = nullptr;
    c->flags &= ~(CREATURE_HAS_VEHICLE_FORM | CREATURE_VEHICLE_FORM);
    g_creatureSetState = nullptr;
    delete car;
}

TEST_F(UpdateTest, ADeadCreaturesScriptGoesToItsKilledState) {
    char idle[] = "Idle", killed[] = "KILLED";
    AiState states[2] = {};
    states[0].name = idle, states[1].name = killed;
    AiScript script{};
    VxDListAppend(&script.states, &states[0].link);
    VxDListAppend(&script.states, &states[1].link);
    c->ai.script = &script;
    c->ai.state = &states[0];
    // The running game's link: the creatures' install fills it.
    CreaturesInstallHooks();
    ASSERT_EQ(g_creatureUpdate.killed, &CreatureAiKilled);
    CreaturePostStep(c);
    EXPECT_EQ(c->ai.state, &states[0]);  // alive: nothing sent
    c->flags2 |= CREATURE_DEAD;
    CreaturePostStep(c);
    EXPECT_EQ(c->ai.state, &states[1]);
    EXPECT_EQ(c->dormant, 1);
    // Sent once: a later frame leaves the script where it has gone.
    c->ai.state = &states[0];
    CreaturePostStep(c);
    EXPECT_EQ(c->ai.state, &states[0]);
    c->ai.script = nullptr, c->ai.state = nullptr;
}

TEST_F(UpdateTest, AfterburnerModesRunOnTheirTimers) {
    c->characterKind = 22;
    struct Case {
        u32 mode;
        f32 seconds;
        u32 after;
    } cases[] = {{2, 0.9f, 2}, {2, 1.05f, 1}, {3, 9.9f, 3}, {3, 10.05f, 1}, {0, 19.9f, 0}, {0, 20.05f, 4}, {1, 30.0f, 1}};
    for (const Case& k : cases) {
        c->kindMode = k.mode;
        c->modeTimer = 0.0f;
        c->modeEnergy = CreatureGetEnergyFraction(c);
        for (f32 t = 0.0f; t < k.seconds; t += kDt) CreatureKindExtras(c);
        EXPECT_EQ(c->kindMode, k.after) << k.mode << " after " << k.seconds;
    }
    // Mode 0 also ends when the energy has dropped by 0.3 since the change.
    c->kindMode = 0;
    c->modeTimer = 0.0f;
    c->modeEnergy = 1.0f;
    CreatureSetEnergy(c, 0.65f * c->maxEnergy);
    CreatureKindExtras(c);
    EXPECT_EQ(c->kindMode, 4u);
}

// The mode-switching robot's hits ask for the next combat mode; its frame
// extras take the request: with the stepping bit the mode climbs, without
// it the robot goes to its shut mode 4.
TEST_F(UpdateTest, ModeSwitchingRobotTakesItsHitsModeRequests) {
    c->characterKind = KIND_DRAXMOOR;
    struct Case {
        u32 mode, extra;  // request bits besides the hit's
        u32 after;
    } cases[] = {{0, 0x10, 1}, {0, 0, 4}, {2, 0x10, 3}};
    for (const Case& k : cases) {
        CreatureSpecialState& g = c->specialState;
        g = CreatureSpecialState{};
        g.mode = k.mode;
        g.options = 0x1;
        g.requests = k.extra;
        c->hitType = 5;
        f32 damage = 100.0f;
        CreatureFilterHit(c, &damage);
        EXPECT_EQ(damage, 0.0f);
        CreatureKindExtras(c);
        EXPECT_EQ(g.mode, k.after) << k.mode << " " << k.extra;
        EXPECT_EQ(g.requests & 0x30u, 0u);
    }
}

}  // namespace

// After a bump a pole is shoved by its near end: its centre is far beyond
// the robot's reach, its end within it.
TEST_F(UpdateTest, ABumpShovesALoosePoleByItsNearEnd) {
    RigidBody* pole = RigidBody::CreateBox(20.0f, VuVec(3.0f, 0.2f, 0.2f));
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{3.5f, 1.2f, 0.0f});  // its near end half a unit from the robot
    pole->SetTransform(m);
    ASSERT_TRUE(scene->AddBody(pole));
    c->flags |= CREATURE_BUMPED;
    c->body.rigidBody()->mass->linearVelocity = VuVec(2.0f, 0.0f, 0.0f);
    CreaturePushBodies(c);
    EXPECT_FALSE(c->flags & CREATURE_BUMPED);
    EXPECT_GT(pole->mass->linearVelocity.x, 0.0f);  // away from the robot
    scene->RemoveBody(pole);
    delete pole;
}
