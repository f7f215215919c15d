// The level-end screens: the level-complete screen shows the score and
// takes the game on to the next level or back to the frontend; the screens
// end their own way and give the HUD back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/hud/hud_testkit.h"
#include "game/hud/windows/screenwindows.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/fxhooks.h"
#include "game/shell/levellist.h"
#include "game/shell/missionshooks.h"
#include "game/shell/renderhooks.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhooks.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guiscriptwriter.h"

namespace {

class LevelScreens : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // FrontEnd, city, tower: one set of one faction.
        avail_ = std::make_unique<LevelsAvailRecord>();
        const char* names[3] = {"FrontEnd", "city", "LumrCityBoss"};
        for (int i = 0; i < 3; ++i) {
            levels_[i] = std::make_unique<LevelRecord>();
            levels_[i]->name = names[i];
            avail_->levelNames[i] = names[i];
            avail_->records[i] = levels_[i].get();
        }
        levels_[2]->unlockRule.level = "city";  // the story goes on from the city to the tower
        avail_->levelCount = 3;
        avail_->setCount = 1;
        avail_->sets[0] = LevelSet{"story", 0, 3};
        g_levelsAvail = avail_.get();
        LoadHud(HudPage());
    }
    virtual std::string HudPage() {
        return Page({"FadeScreen", "levelCompleteScreen", "levelCompleteText", "ContinueToStartButton"});
    }
    void TearDown() override {
        g_levelsAvail = nullptr;
        BonusContentForget();  // it lived in this test's heap
        HudTest::TearDown();
    }
    // Runs the level-complete screen of a level through its buttons; the
    // level it requests.
    s32 RunLevelComplete(int level) {
        g_currentLevel = levels_[level].get();
        g_levelState.currentLevelIndex = level;
        g_levelState.gameFlags = 0;
        g_hud.ShowLevelComplete(1);
        LevelCompleteWindow* w = List().LevelComplete();
        for (int i = 0; i < 300 && w->step != 10; ++i) Step();
        EXPECT_EQ(w->step, 10);
        EXPECT_TRUE(Open("ContinueToStartButton"));
        EXPECT_EQ(g_levelState.requestedPause, 1u);
        text_ = g_hud.levelScoreText;
        Action("LevelCompleteContinuePressed", "ContinueToStartButton");
        Step(2);
        EXPECT_FALSE(Open("levelCompleteScreen"));
        EXPECT_EQ(w->step, 12) << "waits for the screen to close";
        Action("LevelCompleteScreenClosed", "levelCompleteScreen");
        Step();
        EXPECT_EQ(w->active, 0);
        EXPECT_EQ(g_hud.levelDone, 1);
        EXPECT_EQ(g_hud.screenClosed, 1);
        EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_LEVEL_COMPLETE));
        return g_levelState.currentLevelIndex;
    }
    void Action(const char* name, const char* window) {
        GuiAction* a = m_->FindAction(name);
        ASSERT_NE(a, nullptr) << name;
        a->function(m_->FindWindow(window, 1), GuiArgNone());
    }

    std::unique_ptr<LevelsAvailRecord> avail_;
    std::unique_ptr<LevelRecord> levels_[3];
    std::string text_;
};

TEST_F(LevelScreens, LevelCompleteShowsTheScoreThenGoesOnOrBackToTheFrontEnd) {
    g_gameState.SetScore(1234);
    levels_[2]->unlockRule.level = nullptr;
    EXPECT_EQ(RunLevelComplete(1), 0) << "no level follows the city in the story: the frontend";
    levels_[2]->unlockRule.level = "CITY";
    EXPECT_EQ(RunLevelComplete(1), 2) << "the city's successor";
    EXPECT_EQ(text_, std::to_string(g_gameState.ShownScore()));
    // A level with "Boss" in its name ends the story: credits and the frontend.
    EXPECT_EQ(RunLevelComplete(2), 0);
    EXPECT_TRUE(g_levelState.gameFlags & GAME_FLAG_FRONTEND_REQUESTED);
}

// The level-complete screen's window tells of its own closing, as the
// sample's does: a window without a closing animation tells at once, while
// the screen closes it, and the screen goes on to the level's end.
class LevelScreensClosingTold : public LevelScreens {
protected:
    std::string HudPage() override {
        std::string page = Page({"FadeScreen", "levelCompleteText", "ContinueToStartButton"});
        GuiScriptWriter w;
        w.Begin("Window").Name("levelCompleteScreen").Size(100, 20).Line("Style", {"plain"})
            .Event("OnClosing", "LevelCompleteScreenClosed").End();
        return page + w.Text();
    }
};

TEST_F(LevelScreensClosingTold, ContinuingEndsTheLevel) {
    g_currentLevel = levels_[1].get();
    g_levelState.currentLevelIndex = 1;
    g_levelState.gameFlags = 0;
    g_hud.ShowLevelComplete(1);
    LevelCompleteWindow* w = List().LevelComplete();
    for (int i = 0; i < 300 && w->step != 10; ++i) Step();
    ASSERT_EQ(w->step, 10);
    Action("LevelCompleteContinuePressed", "ContinueToStartButton");
    Step(3);
    EXPECT_EQ(w->active, 0) << "stopped at step " << w->step;
    EXPECT_EQ(g_hud.levelDone, 1);
    EXPECT_EQ(g_levelState.currentLevelIndex, 2);
}

TEST_F(LevelScreens, MissionFailedWaitsForItsPromptAndGivesTheDefaultHudBack) {
    LoadHud(Page({"FadeScreen", "MissionFailedTitleScreen", "ContinueWindow"}));
    VxPad pad{};
    g_gameState.pad = &pad;
    for (s32 variant : {0, 1}) {
        g_hud.ShowMissionFailed(variant, 1);
        MissionFailedWindow* w = List().MissionFailed();
        int frames = 0;
        while (w->step != 7 && frames < 2000) {
            Step();
            ++frames;
        }
        ASSERT_EQ(w->step, 7) << variant;
        // Accept in the first frame of the prompt: taken by game over only.
        pad.pressed = 0x40;
        Step();
        EXPECT_EQ(w->step == 7, variant == 1) << variant;
        pad.pressed = 0x40;
        for (int i = 0; i < 2000 && w->active; ++i) {
            Step();
            pad.pressed = 0;
        }
        EXPECT_EQ(w->active, 0) << variant;
        EXPECT_EQ(g_hud.Requested() & ~(u64)HUD_BIT_KEPT, (u64)HUD_DEFAULT_SET) << variant;
    }
    g_gameState.pad = nullptr;
}


// The sub-mission-complete screen awards the level's challenge flag when
// the hub's four challenges are all completed, and only then.
u8 g_awards[44];
u32 g_hubStates = 0;
class SubMissionScreen : public LevelScreens {
protected:
    std::string HudPage() override {
        return Page({"FadeScreen", "SubMissionCompleteTitle", "SubMissionContinue", "UnlockScreen"});
    }
};

TEST_F(SubMissionScreen, AllFourChallengesOfTheHubAwardTheLevelsFlag) {
    ShellPlayHooks play{};
    play.awardFlags = [] { return g_awards; };
    ShellSetPlayHooks(&play);
    ShellMissionHooks missions{};
    // Slot 4 holds the level's hub; the slots before it hold none.
    missions.moduleProgress = [](int slot, u32 sub[5], u32* states) {
        if (slot != 4) return 0;
        for (int i = 0; i < 5; ++i) sub[i] = 0;
        *states = g_hubStates;
        return 1;
    };
    ShellSetMissionHooks(&missions);
    struct Case {
        const char* level;
        u32 states;
        s32 flag;  // -1 none
    };
    const Case cases[] = {
        {"city", 0xff, 7}, {"Qatar", 0xff, 10}, {"city", 0xbf, -1}, {"LumrCityBoss", 0xff, -1},
    };
    g_levelState.debugBits |= DEBUG_NO_MEMCARD;  // no save to wait for
    for (const Case& c : cases) {
        for (u8& a : g_awards) a = 0;
        g_hubStates = c.states;
        levels_[1]->name = c.level;
        g_currentLevel = levels_[1].get();
        g_hud.ShowSubMissionComplete(1);
        SubMissionCompleteWindow* w = List().SubMissionComplete();
        for (int i = 0; i < 600 && w->step != 12; ++i) Step();
        ASSERT_EQ(w->step, 12) << c.level;
        EXPECT_EQ(g_awards[36], 1) << c.level;
        for (int f : {1, 3, 5, 7, 10, 12, 14, 16}) EXPECT_EQ(g_awards[f], f == c.flag ? 1 : 0) << c.level << " " << f;
        Action("SubMissionCompleteContinuePressed", "SubMissionContinue");
        for (int i = 0; i < 600 && w->active; ++i) Step();
        EXPECT_EQ(w->active, 0);
    }
    levels_[1]->name = "city";
}


// The chapter text screen asks the shell for the level's mission picture;
// a missing one still ends the screen, without a button.
std::string g_pictureAsked;
class ChapterTextScreen : public LevelScreens {
protected:
    std::string HudPage() override { return Page({"FadeScreen", "ChapterTextScreen"}); }
};

TEST_F(ChapterTextScreen, AMissingPictureEndsTheScreenWithoutAButton) {
    ShellRenderHooks render{};
    render.texLoad = [](const char* name, u8**, u8*) -> s32 {
        g_pictureAsked = name;
        return 0;
    };
    ShellSetRenderHooks(&render);
    struct Case {
        const char* level;
        const char* part;
    };
    for (const Case& c : {Case{"city", "lu_city_ch"}, Case{"LumrCityBoss", "LU_CityBoss"}}) {
        g_pictureAsked.clear();
        levels_[1]->name = c.level;
        g_currentLevel = levels_[1].get();
        g_hud.ShowChapterText(1);
        ChapterTextWindow* w = List().ChapterText();
        for (int i = 0; i < 600 && w->active; ++i) Step();
        EXPECT_EQ(w->active, 0) << c.level;
        EXPECT_EQ(w->pictureState, 0);
        EXPECT_EQ(w->pictureMaterial, nullptr);
        EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_CHAPTER_TEXT));
        EXPECT_EQ(g_levelState.requestedPause, 0u) << "the game goes on";
        EXPECT_NE(g_pictureAsked.find("gui\\gfx\\missionscreens\\"), std::string::npos) << g_pictureAsked;
        EXPECT_NE(g_pictureAsked.find(c.part), std::string::npos) << g_pictureAsked;
    }
    levels_[1]->name = "city";
}


// The soak test goes on through the chapter-complete screen by itself and
// saves nothing.
class ChapterCompleteScreen : public LevelScreens {
protected:
    std::string HudPage() override {
        return Page({"FadeScreen", "ChapterCompleteInitial", "UnlockScreen", "ContinueWindow"});
    }
};

TEST_F(ChapterCompleteScreen, TheSoakTestGoesOnWithoutAPressAndSavesNothing) {
    g_currentLevel = levels_[1].get();
    g_levelState.debugBits |= DEBUG_NO_MEMCARD;
    g_levelState.soakTest = 1;
    g_hud.ShowChapterComplete(1);
    ChapterCompleteWindow* w = List().ChapterComplete();
    for (int i = 0; i < 2000 && w->active; ++i) Step();
    EXPECT_EQ(w->active, 0);
    EXPECT_EQ(g_saveData.saveRequest, 0u);
    EXPECT_FALSE(g_hud.TestFlag((s32)HUD_BIT_CHAPTER_COMPLETE));
    EXPECT_EQ(g_hud.screenClosed, 1);
    g_levelState.soakTest = 0;
}

// At the objectives' count the screen pauses the game, unless a scripted
// camera path runs: the path plays on through the screen.
TEST_F(ChapterCompleteScreen, TheCountPausesTheGameUnlessACameraPathRuns) {
    g_currentLevel = levels_[1].get();
    for (const bool path : {false, true}) {
        ShellFxHooks fx{};
        if (path) fx.cameraPathRunning = [] { return 1; };
        ShellSetFxHooks(&fx);
        g_levelState.requestedPause = 0;
        g_hud.ShowChapterComplete(1);
        ChapterCompleteWindow* w = List().ChapterComplete();
        for (int i = 0; i < 2000 && w->step < 16; ++i) Step();
        ASSERT_GE(w->step, 16) << path;
        EXPECT_EQ(g_levelState.requestedPause, path ? 0u : 1u) << path;
        w->active = 0;
    }
    ShellSetFxHooks(nullptr);
}

}  // namespace
