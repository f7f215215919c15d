// The HUD object: its state word, the frame's applied word with the pause
// set, the windows following their bits, the HUD switched off, the gauge.
#include <gtest/gtest.h>

#include "game/hud/hud_testkit.h"
#include "game/hud/base/guiwindowfader.h"
#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/drawpieces.h"
#include "game/hud/windows/pieces.h"
#include "game/hud/windows/simplewindows.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"

namespace {

class HudObject : public HudTest {};

TEST_F(HudObject, SetFlagSignExtendsBit31AndTestFlagSeesTheUpperHalf) {
    LoadHud(Page({}));
    struct Case {
        s32 mask;
        u8 on;
        u64 before;
        u64 after;
    };
    const Case cases[] = {
        {(s32)0x80000000, 1, 0, 0xFFFFFFFF80000000ull},
        {(s32)0x80000000, 0, 0xFFFFFFFF80000004ull, 0x4},
        {0x4, 0, 0xFFFFFFFF80000004ull, 0xFFFFFFFF80000000ull},
        {0x4, 1, 0, 0x4},
    };
    for (const Case& c : cases) {
        g_hud.SetRequested(c.before);
        g_hud.SetFlag(c.mask, c.on);
        EXPECT_EQ(g_hud.Requested(), c.after) << std::hex << c.mask << " " << (int)c.on;
    }
    g_hud.SetRequested(1ull << 40);
    EXPECT_TRUE(g_hud.TestFlag((s32)0x80000000));
    EXPECT_FALSE(g_hud.TestFlag(0x4));
    g_hud.SetRequested(0xFFull | HUD_BIT_KEPT);
    g_hud.ReplaceFlags((s32)0x80000000);
    EXPECT_EQ(g_hud.Requested(), 0xFFFFFFFF80000000ull | HUD_BIT_KEPT);
    g_hud.ResetFlags();
    EXPECT_EQ(g_hud.Requested(), (u64)HUD_DEFAULT_SET | HUD_BIT_KEPT);
    g_hud.SetRequested(0x7);
    g_hud.ResetFlags();
    EXPECT_EQ(g_hud.Requested(), (u64)HUD_DEFAULT_SET);
}

// The requested word is applied each frame and the windows follow it; paused
// in a game level only the pause set is, unless the level is being left or
// the frontend runs.
TEST_F(HudObject, PausedInALevelOnlyThePauseSetIsShown) {
    LoadHud(Page({"Player_Health", "radar", "ammo_count"}));
    g_hud.ResetFlags();
    Step();
    EXPECT_EQ(g_hud.Applied(), (u64)HUD_DEFAULT_SET);
    EXPECT_TRUE(Open("Player_Health"));
    EXPECT_TRUE(Open("radar"));

    g_levelState.paused = 1;
    Step();
    EXPECT_EQ(g_hud.Applied(), (u64)HUD_PAUSE_SET);
    EXPECT_FALSE(Open("Player_Health"));
    EXPECT_FALSE(Open("ammo_count"));

    g_levelState.levelExitDelay = 0.5f;  // a level exit counts down: the requested word holds
    Step();
    EXPECT_EQ(g_hud.Applied(), g_hud.Requested());
    g_levelState.levelExitDelay = 0.0f;

    struct Hold {
        const char* why;
        void (*set)(bool on);
    };
    const Hold holds[] = {
        {"the frontend", [](bool on) {
             static LevelRecord frontEnd;
             frontEnd.name = "FrontEnd";
             g_currentLevel = on ? &frontEnd : nullptr;
         }},
        {"a game menu", [](bool on) { g_levelState.gameFlags = on ? GAME_FLAG_MENU_PAUSE : 0u; }},
        {"an offer", [](bool on) { g_hud.offer = on; }},
        {"a screen", [](bool on) { g_hud.screen = on; }},
    };
    for (const Hold& h : holds) {
        h.set(true);
        Step();
        EXPECT_EQ(g_hud.Applied(), g_hud.Requested()) << h.why;
        h.set(false);
        Step();
        EXPECT_EQ(g_hud.Applied(), (u64)HUD_PAUSE_SET) << h.why;
    }
    // A level played from the frontend keeps the frontend's flag: its pause
    // still shows the pause set.
    g_levelState.gameFlags = GAME_FLAG_FRONTEND;
    Step();
    EXPECT_EQ(g_hud.Applied(), (u64)HUD_PAUSE_SET);
    g_levelState.gameFlags = 0;
    // Quitting to the frontend applies the pause set even unpaused.
    g_levelState.paused = 0;
    g_levelState.debugBits = 0x400000;
    Step();
    EXPECT_EQ(g_hud.Applied(), (u64)HUD_PAUSE_SET);
}

TEST_F(HudObject, WithTheHudOffWindowsAndMessagesCloseAtOnce) {
    LoadHud(Page({"Player_Health", "HUDMsg", "HUDMsg2"}, true));
    g_hud.ResetFlags();
    Step(20);
    ASSERT_TRUE(Open("Player_Health"));
    g_hud.SetFlag((s32)HUD_BIT_PLAYER_HEALTH, 0);
    Step();
    EXPECT_TRUE(m_->FindWindow("Player_Health", 1)->IsClosing());  // its own animation
    g_hud.SetFlag((s32)HUD_BIT_PLAYER_HEALTH, 1);
    Step(20);
    m_->FindWindow("HUDMsg", 1)->Open(1);
    m_->FindWindow("HUDMsg2", 1)->Open(1);
    g_hud.hudOff = 1;
    g_hud.SetFlag((s32)HUD_BIT_PLAYER_HEALTH, 0);
    Step();
    EXPECT_FALSE(Open("Player_Health"));
    EXPECT_FALSE(Open("HUDMsg"));
    EXPECT_FALSE(Open("HUDMsg2"));
}

// Nothing is updated while the level is being left; the editor holds the
// pause window and the faction heads; the speech byte lets the speech
// windows follow.
TEST_F(HudObject, TheListStepsNothingWhileTheLevelIsLeft) {
    LoadHud(Page({"Player_Health", "dialog"}));
    g_hud.ResetFlags();
    g_levelState.levelExitRequest = 1;
    Step();
    EXPECT_FALSE(Open("Player_Health"));
    g_levelState.levelExitRequest = 0;
    g_hud.SetFlag((s32)HUD_BIT_DIALOG, 1);
    Step();
    EXPECT_TRUE(Open("Player_Health"));
    EXPECT_FALSE(Open("dialog"));
    g_hud.speech = 1;
    Step();
    EXPECT_TRUE(Open("dialog"));
}

// The frontend's back-out is stepped by the HUD every frame, whatever the
// list does.
TEST_F(HudObject, TheFrontendsBackOutIsSteppedEveryFrame) {
    LoadHud(Page({}));
    static int steps;
    steps = 0;
    ShellFrontendHooks f{};
    f.frontEndBackoutStep = [] { ++steps; };
    ShellSetFrontendHooks(&f);
    Step(2);
    g_levelState.levelExitRequest = 1;
    g_hud.active = 0;
    Step();
    EXPECT_EQ(steps, 3);
}

TEST_F(HudObject, TheGaugeRefillsInRobotFormOnly) {
    LoadHud(Page({}));
    static u8 player[16];
    static u32 flags;
    g_gameState.player = reinterpret_cast<Creature*>(player);
    ShellCreatureHooks c{};
    c.flagWord = [](Creature*) { return flags; };
    ShellSetCreatureHooks(&c);
    g_hud.SetGauge(1.0f);
    EXPECT_EQ(List().Gauge()->value, 0.0f);
    flags = CREATURE_VEHICLE_FORM;
    Step(4);
    EXPECT_EQ(g_hud.gaugeValue, 0.0f);
    flags = 0;
    Step(4);  // 0.05 a second
    EXPECT_FLOAT_EQ(g_hud.gaugeValue, 4 * kGuiTestFrame * 0.05f);
    g_hud.SetGauge(-5.0f);
    Step();
    EXPECT_EQ(g_hud.gaugeValue, 1.0f);
    g_gameState.player = nullptr;
}

// A page without any HUD window: the windows bind nothing and still step.
TEST_F(HudObject, MissingWindowsLeaveNullBindingsThatEveryStepTolerates) {
    LoadHud(Page({}));
    g_hud.SetRequested(~0ull);
    g_hud.speech = 1;
    Step(3);
    g_hud.hudOff = 1;
    g_hud.SetRequested(0);
    Step(3);
    for (int slot = 0; slot < HUD_SLOTS; ++slot) EXPECT_NE(List().windows[slot], nullptr) << slot;
    EXPECT_EQ(List().PlayerHealth()->window, nullptr);
    EXPECT_EQ(g_hud.fadeWindow->window, nullptr);
}

TEST_F(HudObject, LevelEntryResetsTheLevelsPartsAndReadsItsProgress) {
    LoadHud(Page({}));
    LevelRecord record{};
    record.name = "BossTower";
    record.objectivesDone = 1;
    g_currentLevel = &record;
    g_hud.SetRequested(0xFFFFull);
    g_hud.speech = 1;
    g_hud.screenClosed = 0;
    g_levelState.debugBits = 0x400000 | 0x2;
    g_comboTexts.entries[2].active = 1;
    g_comboTexts.entries[2].text = "x3";
    g_comboTexts.count = 3;
    g_hud.ResetForLevel();
    EXPECT_EQ(g_comboTexts.count, 0);
    EXPECT_EQ(g_comboTexts.entries[2].active, 0);
    EXPECT_EQ(g_comboTexts.entries[2].text, nullptr);
    EXPECT_EQ(g_hud.Requested(), (u64)HUD_BIT_KEPT);
    EXPECT_EQ(g_hud.speech, 0);
    EXPECT_EQ(g_hud.screenClosed, 1);
    EXPECT_EQ(g_hud.levelEnd, 1);
    EXPECT_EQ(g_levelState.debugBits, 0x2u);
    record.name = "Docks";
    g_hud.ResetForLevel();
    EXPECT_EQ(g_hud.levelEnd, 0);  // other levels are finished at 4
    record.objectivesDone = 4;
    g_hud.ResetForLevel();
    EXPECT_EQ(g_hud.levelEnd, 1);
    g_currentLevel = nullptr;
}

}  // namespace
