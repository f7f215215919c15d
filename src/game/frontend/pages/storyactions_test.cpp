// Story and level selection through the GUI actions: the level selector's
// ring of windows stepping through what the configuration makes available,
// the level requested, back-outs along the table, the side screens' time-out,
// the side shields' glow and the new-game entry's change of page once the
// game manager is done.
#include "game/frontend/pages/storyactions.h"

#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/frontendinstall.h"
#include "game/frontend/frontend_testkit.h"
#include "game/frontend/menus/savemenus.h"
#include "game/frontend/pages/menupulse.h"
#include "game/shell/gamestate.h"
#include "game/shell/savedata.h"

namespace {

using fetest::LevelRow;
using fetest::Sounds;

class StoryActionsTest : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        fetest::FrontEndTest::SetUp();
        Scene({{"Cube", At(0, 0, 20)}});
        GuiScriptWriter w;
        for (const char* page : {"NewGame", "StartMenu", "OptionsMenu", "begin_story_screen_mrv",
                                 "continue_replay_screen_mrv", "level_select_screen_mrv", "morvai_rtn_side_screen",
                                 "choose_side_screen"}) {
            w.Begin("Window").Name(page).Size(640, 480).End();
        }
        // A screen of two buttons whose pulse the side shields follow, and
        // the loading screen a chosen level opens.
        w.Begin("Window").Name("SideChoice").Size(640, 480);
        w.Begin("List").Name("VirtualButtons").Size(240, 60).Line("Space", {"0"});
        for (const char* b : {"SideA", "SideB"}) w.Begin("Button").Name(b).Size(240, 30).End();
        w.End().End();
        w.Begin("Window").Name("loading_screen").Size(640, 480).End();
        w.Begin("Window").Name("Selector").Size(640, 480);
        for (int i = 0; i < 3; ++i) w.Begin("Window").Name("Item" + std::to_string(i)).Size(100, 20).End();
        w.End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        fe_ = GetFrontEnd();
        ASSERT_NE(fe_, nullptr);
        for (int i = 0; i < 3; ++i) item_[i] = Window(("Item" + std::to_string(i)).c_str());
    }
    void Act(const char* action, GuiWindow* w, GuiArg argument = GuiArgNone()) {
        const GuiAction* a = m_->FindAction(action);
        ASSERT_NE(a, nullptr) << action;
        a->function(w, argument);
    }
    static GuiArg Word(const char* text) { return GuiArg{GUI_ARG_TEXT, 0, (void*)text}; }
    // Moves the selector from one of its windows to another, as the list's
    // navigation does: the one left is deselected, the one reached selected.
    void Move(int from, int to) {
        Act("DeselectLevel", item_[from]);
        Act("SelectLevel", item_[to]);
        fe_->selectorTimer = 0.0f;
    }
    FrontEnd* fe_ = nullptr;
    GuiWindow* item_[3] = {};
};

TEST_F(StoryActionsTest, TheSelectorStepsThroughTheAvailableLevels) {
    Levels({{"FrontEnd", -1, false, nullptr, 1, 0},
            {"DemoTranquility", 0, true, nullptr, 1, 4},
            {"Level2", 0, true, "DemoTranquility", 0, 0},
            {"Level3", 0, true, "Level2", 1, 0}});
    fe_->Set(FE_FACTION_A);
    for (GuiWindow* w : item_) Act("RegisterLevelSelector", w);
    Act("RegisterLevelSelector", item_[0]);  // a window already in the ring is not taken twice
    EXPECT_EQ(fe_->selectors[FE_SELECT_LEVELS].windows[2], item_[2]);
    EXPECT_EQ(fe_->levelIndex, 0);
    // Forward along the ring, over the level not yet available.
    Move(0, 1);
    EXPECT_EQ(fe_->levelIndex, 2);
    EXPECT_EQ(fe_->arrowGlow[FE_ARROW_RIGHT], 0.0f);
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().back(), "ui_soulvane_hilight");
    // Onto the window before the one left (the ring wraps): a step back,
    // over Level2 again.
    Move(1, 0);
    EXPECT_EQ(fe_->levelIndex, 0);
    Move(0, 2);
    EXPECT_EQ(fe_->levelIndex, 0) << "nothing before the first place";
    // Forward as far as the selector goes: past a short chain its last level
    // fills the places up to the sixth.
    for (int i = 0; i < 8; ++i) Move(i % 3, (i + 1) % 3);
    EXPECT_EQ(fe_->levelIndex, kStoryLevelSlots - 1);
    // While the repeat timer runs a step waits.
    fe_->levelIndex = 2;
    Act("DeselectLevel", item_[0]);
    Act("SelectLevel", item_[1]);
    EXPECT_EQ(fe_->levelIndex, 3);
    Act("DeselectLevel", item_[1]);
    Act("SelectLevel", item_[2]);
    EXPECT_EQ(fe_->levelIndex, 3);
    // Entering the level select starts at the first level to play.
    fe_->selectorTimer = 0.0f;
    fe_->Set(FE_LEVEL_RESET);
    Act("SelectLevel", item_[0]);
    EXPECT_EQ(fe_->levelIndex, 2);
    EXPECT_FALSE(fe_->Test(FE_LEVEL_RESET));
}

TEST_F(StoryActionsTest, AChosenLevelIsRequested) {
    Levels({{"FrontEnd", -1, false, nullptr, 1, 0},
            {"DemoTranquility", 0, true, nullptr, 1, 4},
            {"Level2", 0, true, "DemoTranquility", 1, 0},
            {"Qatar", 1, false, nullptr, 1, 0}});
    fe_->Set(FE_FACTION_A | FE_ENTERED);
    fe_->levelIndex = 1;
    Act("ReplayLevel", item_[0]);
    EXPECT_TRUE(fe_->Test(FE_SHUT_DOWN));
    EXPECT_FALSE(fe_->Test(FE_ENTERED));
    EXPECT_STREQ(fe_->levelName, "Level2");
    Act("GoToLevel", item_[0]);
    EXPECT_EQ(g_levelState.currentLevelIndex.load(), 2);
    EXPECT_EQ(g_levelState.levelExitDelay, LEVEL_REQUEST_FADE);
    // The story's next level, its first, or a level by name.
    Act("SetLevel", item_[0], Word("Next"));
    EXPECT_STREQ(fe_->levelName, "Level2");
    Act("SetLevel", item_[0], Word("First"));
    EXPECT_STREQ(fe_->levelName, "DemoTranquility");
    fe_->Clear(FE_FACTION_A);
    Act("SetLevel", item_[0], Word("First"));
    EXPECT_STREQ(fe_->levelName, "Qatar");
    Act("SetLevel", item_[0], Word("AVeryLongLevelNameThatGoesOnAndOnAndOn"));
    EXPECT_EQ(std::string(fe_->levelName).size(), 31u);
    // Playing a level by name leaves after 2 s; a name no level has changes
    // nothing (the level being played would only be loaded again).
    g_levelState.levelExitDelay = 0.0f;
    Act("PlayLevel", item_[0], Word("NoSuchLevel"));
    EXPECT_EQ(g_levelState.levelExitDelay, 0.0f);
    EXPECT_EQ(g_levelState.currentLevelIndex.load(), 2);
    Act("PlayLevel", item_[0], Word("Qatar"));
    EXPECT_EQ(g_levelState.currentLevelIndex.load(), 3);
    EXPECT_EQ(g_levelState.levelExitDelay, 2.0f);
}

TEST_F(StoryActionsTest, ABackOutFollowsTheTable) {
    Levels({{"Qatar", 1, false, nullptr, 1, 0}});
    // From faction B's level select: back to the story screen its progress
    // offers, not to the table's page.
    GuiWindow* select = Window("level_select_screen_mrv");
    select->Open(1);
    Act("ActivateBackoutPage", select);
    EXPECT_FALSE(select->IsOpen());
    EXPECT_EQ(Sounds().back(), "SFX_MENUBACK");
    CubeBackoutPageStep();
    EXPECT_TRUE(Window("begin_story_screen_mrv")->IsOpen());
    EXPECT_FALSE(Window("continue_replay_screen_mrv")->IsOpen());
    // A row of the table: the page it names opens once the window is gone.
    GuiWindow* options = Window("OptionsMenu");
    options->Open(1);
    Act("ActivateBackoutPage", options);
    CubeBackoutPageStep();
    EXPECT_TRUE(Window("StartMenu")->IsOpen());
    EXPECT_FALSE(g_pendingBackout.pending);
    // A page the table does not know is left to the GUI.
    Act("ActivateBackoutPage", Window("NewGame"));
    EXPECT_FALSE(g_pendingBackout.pending);
}

TEST_F(StoryActionsTest, TheSideScreenTimesOutIntoTheStoryScreen) {
    Levels({{"Qatar", 1, false, nullptr, 1, 0}});
    GuiWindow* side = Window("morvai_rtn_side_screen");
    side->Open(1);
    Act("TimeoutSideScreenReset", side);
    const GuiArg sideB = GuiArgInt(2);
    Act("TimeoutSideScreen", side, sideB);
    EXPECT_EQ(g_storyScreen.timeoutState, 1);
    GameFrameTime = 0.25f;
    Act("TimeoutSideScreen", side, sideB);
    EXPECT_EQ(g_storyScreen.timeoutState, 1);
    Act("TimeoutSideScreen", side, sideB);
    EXPECT_EQ(g_storyScreen.timeoutState, 2);
    Act("TimeoutSideScreen", side, sideB);
    EXPECT_EQ(g_storyScreen.timeoutState, 3);
    EXPECT_FALSE(side->IsOpen());
    EXPECT_TRUE(Window("begin_story_screen_mrv")->IsOpen());
    EXPECT_EQ(g_storyScreen.faction, 0);
}

TEST_F(StoryActionsTest, ANewGameChangesPageOnceTheGameManagerIsDone) {
    GuiWindow* cube = Window("Selector");
    g_cheatState.mask = 5;
    g_cheatState.buffer[0] = 4;  // a press in the history
    g_levelState.debugBits |= DEBUG_GOD_MODE;
    fe_->Set(FE_CHEAT_SHOWN);
    Act("FrontEndNewGame", cube);
    EXPECT_EQ(g_saveData.newGameRequest, 1u);
    EXPECT_NE(g_saveData.state, (u32)SAVE_STATE_IDLE);
    EXPECT_TRUE(fe_->Test(FE_DEFERRED_CHANGE | FE_RESET_BONUS));
    EXPECT_EQ(g_cheatState.mask, 0u);
    EXPECT_EQ(g_cheatState.buffer[0], CHEAT_SPENT);
    EXPECT_FALSE(g_levelState.debugBits & DEBUG_GOD_MODE);
    EXPECT_FALSE(fe_->Test(FE_CHEAT_SHOWN));
    EXPECT_TRUE(m_->flags & kGuiInputDisabled);
    // Nothing changes while the game manager's menus run.
    GuiWindow controller;
    for (int i = 0; i < 5; ++i) CubeProcess(fe_, &controller);
    EXPECT_TRUE(fe_->Test(FE_DEFERRED_CHANGE));
    g_saveData.state = SAVE_STATE_IDLE;
    CubeProcess(fe_, &controller);
    EXPECT_FALSE(fe_->Test(FE_DEFERRED_CHANGE | FE_RESET_BONUS));
    EXPECT_TRUE(fe_->Test(FE_CHANGE_PENDING));
    EXPECT_EQ(fe_->targetWindow, Window("NewGame"));
}

// A load from the frontend: the options of the game loaded take effect as
// the page changes, and only when a game was loaded.
TEST_F(StoryActionsTest, ALoadedGamesOptionsTakeEffectAsThePageChanges) {
    FrontendInstallHooks();
    GuiWindow* cube = Window("Selector");
    GuiWindow controller;
    for (const bool loaded : {false, true}) {
        g_levelState.debugBits |= DEBUG_VIBRATION;
        g_gameState.cameraInvert &= ~1u;
        fe_->Clear(FE_CHANGE_PENDING);
        Act("FrontEndLoadGame", cube);
        EXPECT_EQ(g_saveData.loadRequest, 1u);
        EXPECT_TRUE(fe_->Test(FE_DEFERRED_CHANGE | FE_REAPPLY_OPTIONS));
        EXPECT_EQ(g_levelState.saveMode[0], 1u);
        EXPECT_EQ(g_levelState.saveMode[1], 0u);
        // What the save module leaves once the menus have read the slot.
        g_saveData.loadRequest = 0;
        g_saveData.state = SAVE_STATE_IDLE;
        g_saveData.options.vibration = 0;
        g_saveData.options.cameraInvert = 1;
        g_saveMenus.gameLoaded = loaded ? 1 : 0;
        CubeProcess(fe_, &controller);
        EXPECT_FALSE(fe_->Test(FE_DEFERRED_CHANGE | FE_REAPPLY_OPTIONS));
        EXPECT_EQ((g_levelState.debugBits & DEBUG_VIBRATION) == 0, loaded) << loaded;
        EXPECT_EQ((g_gameState.cameraInvert & 1u) != 0, loaded) << loaded;
    }
    g_saveMenus.gameLoaded = 0;
}

TEST_F(StoryActionsTest, TheContinueTextComesFromTheTextRing) {
    const GuiQuery* q = m_->FindQuery("GetContinueStoryText");
    ASSERT_NE(q, nullptr);
    const char* text = nullptr;
    m_->textRingCounter = 0;
    q->function(item_[0], &text, 0);
    EXPECT_EQ(text, m_->textRing[0]);
    EXPECT_EQ(m_->textRingCounter, 1u);
    const f32 before = 0.25f;
    f32 alpha = before;
    m_->FindQuery("GetMrvShieldAlpha")->function(nullptr, &alpha, 0);
    EXPECT_EQ(alpha, before) << "no element, no value";
}

TEST_F(StoryActionsTest, TheChosenSidesShieldGlowsWithTheSelectedButtonsPulse) {
    MenuPulseReset();
    GuiWindow* screen = Window("SideChoice");
    GuiWindow* buttons = Window("VirtualButtons");
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->list, nullptr);
    buttons->list->SelectIndex(0);
    screen->direction = 0.0f;  // standing open
    GameFrameTime = 0.05f;
    SeekConstantsUpdate();   // the glows' seek constant
    GameFrameTime = 0.125f;  // after the update, which caps it
    // Up from 0.35 to full in 0.375 s, held there by the clamp, down again,
    // and round from 0.35 once the 0.75 s cycle is over.
    const f32 expected[] = {0.35f, 0.6833f, 1.0f, 1.0f, 1.0f, 0.6833f, 0.35f};
    for (f32 want : expected) {
        Act("ProcChooseSideScreen", screen);
        EXPECT_NEAR(g_menuPulse.alpha, want, 1e-3f);
    }
    // Faction A's button is selected: its shield seeks the pulse, the
    // other rests at 0.3.
    auto shield = [&](const char* query) {
        f32 alpha = -1.0f;
        m_->FindQuery(query)->function(screen, &alpha, 0);
        return alpha;
    };
    for (int i = 0; i < 60; ++i) Act("ProcChooseSideScreen", screen);
    EXPECT_GT(shield("GetLumrShieldAlpha"), 0.5f);
    EXPECT_NEAR(shield("GetMrvShieldAlpha"), 0.3f, 0.01f);
    // Moving to the other button starts its pulse again at 0.35 and turns
    // the glows round.
    Act("ProcChooseSideScreen", screen);
    buttons->list->SelectIndex(1);
    Act("ProcChooseSideScreen", screen);
    EXPECT_EQ(g_menuPulse.selected, 1);
    EXPECT_NEAR(g_menuPulse.alpha, 0.35f, 1e-6f);
    for (int i = 0; i < 60; ++i) Act("ProcChooseSideScreen", screen);
    EXPECT_NEAR(shield("GetLumrShieldAlpha"), 0.3f, 0.01f);
    EXPECT_GT(shield("GetMrvShieldAlpha"), 0.5f);
    // Closing, the pulse falls with the closing from its last value.
    const f32 last = g_menuPulse.lastAlpha;
    screen->direction = -1.0f;
    screen->progress = 0.75f;
    Act("ProcChooseSideScreen", screen);
    EXPECT_NEAR(g_menuPulse.alpha, std::min(last, 0.5f * last), 1e-6f);
}

TEST_F(StoryActionsTest, AChosenLevelOpensTheLoadingScreenAsTheEnterScreenCloses) {
    GuiWindow* screen = Window("SideChoice");
    GuiWindow* loading = Window("loading_screen");
    g_storyScreen.levelChosen = 1;
    GameFrameTime = 1.0f / 60.0f;
    screen->direction = -1.0f;
    screen->progress = 0.5f;
    Act("ProcGameEnterScreen", screen, GuiArg{GUI_ARG_INT, 1, nullptr});
    EXPECT_FALSE(loading->IsOpen()) << "still closing";
    screen->progress = GameFrameTime;
    g_menuPulse.loading[0] = 1;
    Act("ProcGameEnterScreen", screen, GuiArg{GUI_ARG_INT, 1, nullptr});
    EXPECT_TRUE(loading->IsOpen());
    EXPECT_EQ(g_storyScreen.levelChosen, 0);
    EXPECT_EQ(g_menuPulse.loading[0], 0) << "the loading screen starts afresh";
}

}  // namespace
