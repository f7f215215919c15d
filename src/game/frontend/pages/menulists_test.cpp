/*
 * Drives the list pages through their actions and queries, called by name on a small scripted
 * window tree, and checks what they leave behind in windows, save data, level state and the pause
 * record. A fixture loads the windows and installs a pause hook that writes to a shared list, so a
 * test can compare the exact order of pause calls. Actions that change pages need some frames to
 * run before the windows are checked, while plain state can be read at once.
 */
#include "game/frontend/pages/menulists.h"

#include "game/frontend/frontend_testkit.h"
#include "game/shell/aihooks.h"
#include "game/shell/framestate.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "gameapi/gui/guilist.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

using fetest::FrontEndTest;

// The pause hook is a lambda without captures, so its record has to be reachable from outside the
// fixture object. It outlives each test, which is why SetUp empties it.
std::vector<std::pair<int, int>>& Pauses() {
    static std::vector<std::pair<int, int>> p;
    return p;
}

class MenuLists : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        g_padPointers[0] = pad_;
        Pauses().clear();
        ShellHudHooks h{};
        h.setPause = [](int pause, int page) { Pauses().push_back({pause, page}); };
        ShellSetHudHooks(&h);
        LevelMenuReset();
    }
    // The pad pointer must not outlast the fixture that owns pad_. The language goes back to 1
    // here because a failed ASSERT in the language test would leave with 4 still set.
    void TearDown() override {
        g_padPointers[0] = nullptr;
        VxSetLanguage(1);
        FrontEndTest::TearDown();
    }
    // A page with a list of n entries E0.. and a second page.
    void Pages(int n) {
        GuiScriptWriter w;
        w.Begin("Window").Name("Menu").Size(640, 480).Begin("List").Name("MenuList").Size(200, 200).Line("Space", {"20"});
        for (int i = 0; i < n; ++i) w.Begin("Button").Name("E" + std::to_string(i)).Size(200, 20).End();
        w.End().End();
        // Empty windows under the names the actions open or close, so that a test can ask whether
        // each is open.
        for (const char* p : {"GameMenu", "optionsmenu", "LevelLumariMenu", "LevelInProgress", "MissionSelectMenu",
                              "BlackScreen"})
            w.Begin("Window").Name(p).Size(640, 480).End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        ASSERT_EQ(m_->OpenWindow("Menu", 1), 1);
        Frames(3);
    }
    GuiWindow* Entry(int i) { return Window(("E" + std::to_string(i)).c_str()); }
};

TEST_F(MenuLists, TheMainMenuShowsItsEnabledItemsAndActivatesThemByMap) {
    Pages(3);
    EXPECT_EQ(Query<s32>("GetNumMainMenuItems"), 3);
    // Only entries 0 to 2 are shown, yet index 3 has a text: this query counts in the table, while
    // the entries go through the map of enabled items.
    EXPECT_EQ(Query<const char*>("GetMainMenuItemText", nullptr, 3), VxTextGet("LevelSelect"));  // by table index
    EXPECT_EQ(Query<s32>("GetNumOptionsMenuItems"), 3);
    EXPECT_EQ(Query<s32>("GetNumGameMenuItems"), 4);
    EXPECT_EQ(Query<s32>("GetNumBonusMenuItems"), 3);
    EXPECT_EQ(Query<s32>("GetNumMainLevelMenuItems"), 3);
    Act("ActivateMainMenuItem", Entry(2));  // "Options"
    Frames(10);
    EXPECT_FALSE(Window("Menu")->IsOpen());
    EXPECT_TRUE(Window("optionsmenu")->IsOpen());
    // Cleared first, so the 1 below can only come from this activation.
    g_saveData.loadRequest = 0;
    Act("ActivateMainMenuItem", Entry(1));  // "LoadGame" hands the game manager its request
    EXPECT_EQ(g_saveData.loadRequest, 1u);
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_REQUESTED);
    EXPECT_EQ(g_levelState.saveMode[0], 1u);
    EXPECT_EQ(g_levelState.saveMode[1], 0u);
}

TEST_F(MenuLists, TheLevelMenuListsAvailableLevelsOfASideAndASideWithNoneOpensNothing) {
    // Tranquility2 differs from the two rows before it only in name and in its fifth value, 0, and
    // is the one left out: side 0 counts 2 and side 1 has Qatar alone.
    Levels({{"DemoTranquility", 0, true, nullptr, 1, 0},
            {"HooverInt", 0, true, nullptr, 1, 0},
            {"Tranquility2", 0, true, nullptr, 0, 0},
            {"Qatar", 1, false, nullptr, 1, 0}});
    Pages(3);
    Act("SetLevelMenuItemAmt", Entry(0), GuiArgInt(0));
    EXPECT_EQ(g_levelMenuShown.count, 2);
    EXPECT_EQ(Query<s32>("GetNumLevelMenuItems", nullptr, 1), 1);
    // Side 0 is asked last, so the map read next is side 0's even if a query rebuilds it.
    EXPECT_EQ(Query<s32>("GetNumLevelMenuItems", nullptr, 0), 2);
    EXPECT_STREQ(g_levelMenu[g_levelMenuShown.map[1]].levelName, "HooverInt");
    // Left from the first goes to the last, right from the last to the first.
    Press(0x8000);
    // From position 0 of 2 entries, left wraps to 1, the last; right then wraps from 1 back to 0.
    Act("ProcLevelMenu", Entry(0), GuiArgInt(0));
    ReleaseAll();
    EXPECT_EQ(g_levelMenuShown.position, 1);
    Press(0x2000);
    Act("ProcLevelMenu", Entry(0), GuiArgInt(0));
    ReleaseAll();
    EXPECT_EQ(g_levelMenuShown.position, 0);
    // "InProgress" (side 3) has no entry: nothing opens.
    Act("OpenMainLevelMenuPage", Entry(2));
    // As many frames as the successful opening below gets, so a window still closed means that
    // nothing was opened.
    Frames(10);
    EXPECT_TRUE(Window("Menu")->IsOpen());
    EXPECT_FALSE(Window("LevelInProgress")->IsOpen());
    Act("OpenMainLevelMenuPage", Entry(0));  // "Lumari"
    Frames(10);
    EXPECT_TRUE(Window("LevelLumariMenu")->IsOpen());
    EXPECT_EQ(Window("LevelLumariMenu")->backPage, Window("Menu"));
}

TEST_F(MenuLists, ChoosingALanguageLoadsItsTextTable) {
    Put("gui/en.csv", "LABEL TEXT\r\nHELLO Hello\r\n");
    Put("gui/de.csv", "LABEL TEXT\r\nHELLO Hallo\r\n");
    GuiScriptWriter w;
    // The script writes the paths with backslashes and Put with forward slashes; the lookup has to
    // treat both alike.
    w.Language("english", "gui\\en.csv", "LABEL", "TEXT").Language("german", "gui\\de.csv", "LABEL", "TEXT");
    struct Case {
        int index;
        s32 id;
        const char* text;
    };
    // List index and language id differ: index 3 gives id 4. Index 9 lies past the six entries and
    // ends with id 1, the flag set all the same.
    for (const Case& c : {Case{3, 4, "Hallo"}, Case{0, 1, "Hello"}, Case{9, 1, "Hello"}}) {
        g_levelState.languageChosen = 0;
        LanguageChoose(c.index);
        EXPECT_EQ(g_levelState.languageChosen, 1u);
        EXPECT_EQ(VxGetLanguage(), c.id) << c.index;
        EXPECT_EQ(m_->language, c.id) << c.index;
        // Loaded after the choice, since the text table read is the one of the language then in
        // force.
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        EXPECT_STREQ(static_cast<const char*>(VxTextGet("HELLO")), c.text) << c.index;
    }
}

TEST_F(MenuLists, ListEntriesFadeAtTheEdgesOfTheSixVisiblePlaces) {
    struct Case {
        f32 f, alpha;
    };
    // Alpha is 1 + f below 0, full from 0 to 5, and 6 - f beyond: -0.5 gives 0.5 and 5.25 gives
    // 0.75.
    for (const Case& c : {Case{-1.0f, 0.0f}, Case{-0.5f, 0.5f}, Case{0.0f, 1.0f}, Case{4.9f, 1.0f},
                          Case{5.0f, 1.0f}, Case{5.25f, 0.75f}, Case{6.0f, 0.0f}})
        EXPECT_FLOAT_EQ(ListEdgeAlpha(c.f), c.alpha) << c.f;
}

TEST_F(MenuLists, MissionSelectOnAWorkInProgressLevelOnlyClosesAndResumes) {
    Pages(2);
    static int messages = 0;
    // The static keeps its count when the test is repeated in one process.
    messages = 0;
    ShellAiHooks ai{};
    ai.levelMessageSet = [](const char*, f32) { ++messages; };
    ShellSetAiHooks(&ai);
    // Static, so the global level pointer never refers to a dead local.
    static LevelRecord city{};
    city.name = "CITY";
    g_currentLevel = &city;
    ASSERT_EQ(m_->OpenWindow("MissionSelectMenu", 1), 1);
    Frames(5);
    Act("MissionSelect", Entry(1));
    Frames(5);
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(Window("MissionSelectMenu")->IsOpen());
    Act("MissionSelectAccept", Entry(0));
    Act("MissionSelectDecline", Entry(0));
    EXPECT_EQ(Pauses(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}, {1, 3}}));
    g_currentLevel = &level_;
}

TEST_F(MenuLists, QuitLevelCountsDownToTheFrontendThroughASavePoint) {
    Levels({{"FrontEnd", 0, true, nullptr, 1, 0}});
    Pages(1);
    g_levelState.levelExitDelay = 0.0f;
    Act("QuitLevel", Entry(0));
    // Read before a frame runs, so this is the delay the action itself set.
    EXPECT_FLOAT_EQ(g_levelState.levelExitDelay, 2.0f);
    Frames(5);
    EXPECT_EQ(g_saveData.saveRequest, 1u);
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_REQUESTED);
    EXPECT_TRUE(Window("BlackScreen")->IsOpen());
    EXPECT_FALSE(Window("Menu")->IsOpen());
    EXPECT_EQ(Pauses(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

}  // namespace
