/*
 * Runs the screen functions through the GUI's own actions and queries, on small windows built from
 * script text, and checks what they leave in the windows and the shared state. The fixture gives
 * each test a pad, cleared screen state and a movie hook that only counts. Time passes in two
 * ways: Frames runs whole GUI frames, while repeated Act calls step one function by the
 * GameFrameTime set beforehand. Text results are read either through a pointer or from a filled
 * buffer, depending on which of the two the query writes.
 */
#include "game/frontend/pages/screenfuncs.h"

#include "game/frontend/cube/text3d.h"
#include "game/frontend/frontend_testkit.h"
#include "game/frontend/pages/menupulse.h"
#include "game/hud/hud/hud.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/savepayload.h"
#include "pc/pcsave.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

using fetest::FrontEndTest;

// Global because the movie hook is a plain function and cannot reach the fixture. The count it
// returns is never 0.
int g_movies = 0;
int CountMovie(u32, ...) { return ++g_movies; }

class ScreenFuncs : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        g_padPointers[0] = pad_;
        // Timers and remembered windows outlive a test, so they are cleared here. A window pointer
        // left in itemPanel would belong to a GUI that no longer exists.
        g_screenFuncs = ScreenFuncState{};
        MenuPulseReset();
        g_movies = 0;
        ShellEngineHooks e{};
        e.moviePlay = CountMovie;
        ShellSetEngineHooks(&e);
    }
    void TearDown() override {
        // The pad belongs to the fixture, so the global pointer to it is dropped before the
        // fixture goes.
        g_padPointers[0] = nullptr;
        VxPcSave = VxPcSaveState{};
        FrontEndTest::TearDown();
    }
    // For queries that write a pointer. "(none)" means that the query left out alone, wrote null
    // or was not found.
    std::string Text(const char* name, GuiWindow* w, s32 argument = 0) {
        const char* out = nullptr;
        if (GuiQuery* q = m_->FindQuery(name)) q->function(w, &out, argument);
        return out ? out : "(none)";
    }
};

TEST_F(ScreenFuncs, AnIdleStartScreenPlaysTheIntroEveryThirtySeconds) {
    GuiScriptWriter w;
    w.Begin("Window").Name("Start").Size(640, 480).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    ASSERT_EQ(m_->OpenWindow("Start", 1), 1);
    Frames(10);
    GuiWindow* start = Window("Start");
    // Set after the frames that open the window, so that the calls below count in half seconds.
    GameFrameTime = 0.5f;
    // 60 calls add up to 30 s, and the 61st finds the limit reached. It also adds the first half
    // second of the next wait, so 60 more calls are enough for the second movie.
    for (int i = 0; i < 61; ++i) Act("ProcStartScreen", start);
    EXPECT_EQ(g_movies, 1);
    for (int i = 0; i < 60; ++i) Act("ProcStartScreen", start);
    EXPECT_EQ(g_movies, 2);
    // A held button keeps it waiting; start closes the screen.
    pad_->buttons = 0x40;
    // 50 s pass, well over the idle limit, but every call with a button down restarts the timer.
    for (int i = 0; i < 100; ++i) Act("ProcStartScreen", start);
    EXPECT_EQ(g_movies, 2);
    pad_->buttons = 0;
    // One call with no button down leaves the timer above the 0.05 s that start needs.
    Act("ProcStartScreen", start);
    pad_->pressed = 0x800;
    Act("ProcStartScreen", start);
    pad_->pressed = 0;
    EXPECT_FALSE(start->IsOpen());
}

TEST_F(ScreenFuncs, SaveSlotTextsAndTheLevelCompleteTextByName) {
    GuiScriptWriter w;
    w.Begin("Window").Name("MemSlot1").Size(20, 20).End().Begin("Window").Name("MemSlot2").Size(20, 20).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    // The slot queries know a window by its place in this array. Index 0 is the slot shown as 1.
    g_saveData.slotWindows[0] = Window("MemSlot1");
    g_saveData.slotWindows[1] = Window("MemSlot2");
    VxPcSave.present[0] = 1;
    // Tenths of a percent, with a rest that must be dropped: 75%, not 76%.
    VxPcSave.trailer[0] = 755;
    struct Case {
        const char* window;
        s32 field;
        const char* text;
    };
    for (const Case& c : {Case{"MemSlot1", 0, "1"}, Case{"MemSlot1", 3, "75%"}, Case{"MemSlot2", 3, " "},
                          Case{"MemSlot1", 7, " "}, Case{"MemSlot2", 0, "2"}})
        EXPECT_EQ(Text("MemCardText", Window(c.window), c.field), c.text) << c.window << " " << c.field;
    // A damaged slot file (its trailer no percentage) shows no figure.
    VxPcSave.present[1] = 1;
    // Printed as a percentage this would read 214748420%, so the blank expected below shows that
    // the damage check comes first.
    VxPcSave.trailer[1] = 2147484203u;
    EXPECT_EQ(Text("MemCardText", Window("MemSlot2"), 3), " ");
    EXPECT_EQ(Text("MemCardText", Window("MemSlot2"), 5), "Damaged");
    VxPcSave = VxPcSaveState{};
    static LevelRecord city{};
    // Upper case against the table's "city" checks that the comparison ignores case.
    city.name = "CITY";
    g_currentLevel = &city;
    EXPECT_EQ(Text("GetLevelCompleteText", nullptr), static_cast<const char*>(VxTextGet("Level_Cmplt_Text_A5")));
    // This level is not in the table, so the query must leave its output alone.
    g_currentLevel = &level_;
    EXPECT_EQ(Text("GetLevelCompleteText", nullptr), "(none)");
}

// The in-game new and load game entries hand the game manager its request,
// end the pause and close their window.
TEST_F(ScreenFuncs, TheGameEntriesRequestTheirMenuAndEndThePause) {
    GuiScriptWriter w;
    w.Begin("Window").Name("Entry").Size(20, 20).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    for (const bool load : {false, true}) {
        GuiWindow* entry = Window("Entry");
        entry->Open(1);
        entry->SetOpenNow(1);
        // Clears the request of the first pass, so the second pass can show that only its own flag
        // is raised.
        SaveDataReset();
        // Values the action never writes, so both entries of saveMode are seen to change.
        g_levelState.saveMode[0] = 7;
        g_levelState.saveMode[1] = 7;
        g_levelState.requestedPause = 1;
        Act(load ? "LoadGame" : "NewGame", entry);
        EXPECT_EQ(g_saveData.loadRequest, load ? 1u : 0u);
        EXPECT_EQ(g_saveData.newGameRequest, load ? 0u : 1u);
        EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_REQUESTED);
        EXPECT_EQ(g_levelState.saveMode[0], 1u);
        EXPECT_EQ(g_levelState.saveMode[1], 0u);
        EXPECT_EQ(g_levelState.requestedPause, 0u);
        Frames(10);
        EXPECT_FALSE(entry->IsOpen()) << load;
    }
}

// The queries the frontend's 3D texts read fill the text buffer the 3D text
// hands them (a pointer written there would show its bytes); the side
// name keeps the side left while the side text delay, which the cube's
// movement counts down, runs.
TEST_F(ScreenFuncs, TheQueriesThe3DTextsReadFillTheBufferTheyAreHanded) {
    Levels({{"DemoTranquility", 0, true, nullptr, 1, 0}, {"Sample", 0, true, "DemoTranquility", 1, 0},
            {"Qatar", 1, false, nullptr, 1, 0}});
    CubePages();
    GuiScriptWriter w;
    const char* const queries[] = {"GetImageIndex", "GetMovieIndex", "Q1Character", "SideSelect", "GetLevelName"};
    // Each window is named after the query its text line asks for, so one name finds both.
    for (const char* q : queries) w.Begin("Window").Name(q).Size(200, 40).Line("Text", {"?", q, "0"}).End();
    ASSERT_EQ(LoadScript(1, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    // The indices count from 0 and the texts from 1, so 1 is shown as 2 and the movie's 2 as 3.
    fe->imageIndex = 1;
    fe->movieIndex = 2;
    fe->levelIndex = 1;
    fe->Set(FE_FACTION_A);
    auto text = [&](const char* name) {
        char buffer[kQueryCopySize];
        WindowText(Window(name), buffer, (int)sizeof buffer);
        return std::string(buffer);
    };
    const std::pair<const char*, std::string> cases[] = {{"GetImageIndex", "2 / 158"},
                                                         {"GetMovieIndex", "3 / 7"},
                                                         {"Q1Character", "? ? ?"},
                                                         {"SideSelect", LocalText("Lumari")},
                                                         {"GetLevelName", LocalText("Sample")}};
    for (const auto& c : cases) EXPECT_EQ(text(c.first), c.second) << c.first;
    // Choosing the other side shows the side left for 0.5 s.
    Act("SelectLumari", Window("SideSelect"), GuiArgInt(0));
    // Faction A is already cleared here, but the running delay still gives the name of the side
    // left.
    EXPECT_EQ(text("SideSelect"), LocalText("Lumari"));
    EXPECT_EQ(text("SideSelect"), LocalText("Lumari"));  // reading it counts nothing down
    // One frame more than the delay lasts, so that rounding cannot leave a remainder of it.
    Frames((int)(0.5f / fetest::kFrame) + 1);
    EXPECT_EQ(text("SideSelect"), LocalText("Morvai"));
}

TEST_F(ScreenFuncs, TheLoadingScreenRequestsTheChosenLevelOnceItHasOpened) {
    Levels({{"FrontEnd", 0, true, nullptr, 1, 0}, {"Qatar", 1, false, nullptr, 1, 0}});
    GuiScriptWriter w;
    w.Begin("Window").Name("loading_screen").Size(640, 480).Event("OnProcess", "ProcLoadingScreen").End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    // The loading screen takes the level from this name. Left empty, it would request none.
    VxStrCpy(fe->levelName, "Qatar");
    g_levelState.currentLevelIndex = 0;
    OpenLoadingScreen();
    Frames(20);
    // Qatar is the second row of the list above, so its index is 1.
    EXPECT_EQ(g_levelState.currentLevelIndex.load(), 1);
    // The full two seconds must still stand after the request, which sets a shorter delay of its
    // own.
    EXPECT_FLOAT_EQ(g_levelState.levelExitDelay, 2.0f);
    EXPECT_EQ(g_menuPulse.loading[0], 1);
}

}  // namespace

namespace {

// The mission item panel stands below the HUD's ally panels: its three y
// values are its scripted ones plus the HUD's offset, every frame, without
// drifting, and back when the offset is cleared.
TEST_F(ScreenFuncs, TheMissionItemPanelDropsByTheHudsOffsetWithoutDrifting) {
    GuiScriptWriter w;
    w.Begin("Window").Name("MissionItemPanel").Position(40, 100).Size(100, 40).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    GuiWindow* panel = Window("MissionItemPanel");
    ASSERT_NE(panel, nullptr);
    const f32 open = panel->yValues.open, from = panel->yValues.from, to = panel->yValues.to;
    g_hud.missionItemOffset = 70.0f;
    // Repeated calls with the same offset must add it once: 70, not 210.
    for (int i = 0; i < 3; ++i) Act("SetMissionItemPosition", panel);
    EXPECT_FLOAT_EQ(panel->yValues.open, open + 70.0f);
    EXPECT_FLOAT_EQ(panel->yValues.from, from + 70.0f);
    EXPECT_FLOAT_EQ(panel->yValues.to, to + 70.0f);
    EXPECT_FLOAT_EQ(panel->y, open + 70.0f);
    // With no offset, the panel must return exactly to its scripted place, its current y included.
    g_hud.missionItemOffset = 0.0f;
    Act("SetMissionItemPosition", panel);
    EXPECT_FLOAT_EQ(panel->yValues.open, open);
    EXPECT_FLOAT_EQ(panel->y, open);
}

}  // namespace
