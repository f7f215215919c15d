#include "game/shell/savemodule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/frontendhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/progress_testkit.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhooks.h"
#include "pc/pcsave.h"
#include "pc/vxpad.h"
#include "platform/os/osfile.h"

namespace {

using shelltest::g_rec;

// The menu system as the save module sees it: open pages are recorded, the
// words are set by the test.
struct Menus {
    // The menu count the module polls. Opening a page sets it to 1 at once, so the step that opens
    // a page already sees a menu up.
    int open = 0;
    int blocked = 0;
    // The module clears this through its hook while it takes a load request, so a test must set it
    // after that step, not before.
    u32 loadFinished = 0;
    u32 saved = 0;
    // What the slot write's start answers: 0 makes the step open the save page within the same
    // call.
    int saveStart = 1;
    // Each show call in order, repeats included. A window counts as shown until the list is
    // cleared.
    std::vector<void*> shownWindows;
};
Menus g_menus;
// Only the addresses serve as handles; the ints are never read.
int g_windows[8];  // window handles: their addresses

// Answers null for MemSlot2 to MemSlot5, so a slot window search leaves gaps in the save data's
// table.
GuiWindow* WindowOf(const char* name) {
    static const char* const kNames[] = {"Autosave", "Autosave2", "SaveBackdrop", "MemSlot1", "MemSlot6"};
    for (int i = 0; i < 5; ++i)
        if (std::string(name) == kNames[i]) return reinterpret_cast<GuiWindow*>(&g_windows[i]);
    return nullptr;
}

// Holds the pad and the step helpers. The hook functions can't reach it, as they are plain
// function pointers without captures, which is why the menus' words live in a global.
class SaveModuleTest : public progresstest::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        g_menus = Menus{};
        g_rec.Clear();
        ShellGuiHooks gui = {};
        ShellFrontendHooks frontend = {};
        gui.exists = [] { return 1; };
        frontend.menuCount = [] { return g_menus.open; };
        frontend.menuInputBlocked = [] { return g_menus.blocked; };
        frontend.menuOpen = [](int page) {
            g_rec.Add("page " + std::to_string(page));
            g_menus.open = 1;
        };
        frontend.menuLoadFinished = [] { return g_menus.loadFinished; };
        frontend.menuClearLoadFinished = [] { g_menus.loadFinished = 0; };
        frontend.menuSaved = [] { return g_menus.saved; };
        frontend.menuSaveStart = [] {
            g_rec.Add("save start");
            return g_menus.saveStart;
        };
        frontend.menuLoadCorrupted = [] { g_rec.Add("corrupt"); };
        frontend.menuSaveFailed = [] { g_rec.Add("save failed"); };
        gui.findWindow = WindowOf;
        gui.windowShow = [](GuiWindow* w, int show) {
            if (show) g_menus.shownWindows.push_back(w);
            return 1;
        };
        // Matters for closing: the step keeps the menu state while the first notice window is
        // still shown.
        gui.windowShown = [](GuiWindow* w) {
            for (void* s : g_menus.shownWindows)
                if (s == w) return 1;
            return 0;
        };
        frontend.menuInput = [](u32 pressed, u32 held, int, int, f32, u32 a, u32 b, u32 c, u32 d) {
            g_rec.Add("input " + std::to_string(pressed) + " " + std::to_string(held) + " " + std::to_string(a) + " " +
                      std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
        };
        ShellSetGuiHooks(&gui);
        ShellSetFrontendHooks(&frontend);
        // Fills just the save hooks that are still empty, so an entry set earlier would stay in
        // place of the module's own.
        SaveModuleInstall();
        Levels({"alpha", "beta"});
        std::memset(&pad_, 0, sizeof pad_);
        // 128 is the stick at rest. The zeros from the memset would count as a push, as 10 already
        // reads as left in the pad test.
        pad_.sticks[0] = pad_.sticks[1] = 128;
        u32 held = 0, pressed = 0;
        PadButtonsWithStick(&pad_, &held, &pressed);  // the shared previous word starts clear
    }

    std::vector<std::string> Pages() { return shelltest::Only(g_rec.Copy(), "page"); }
    void Step() { SaveFrameStep(&pad_); }
    // Clears both things that hold the module in its menu state, the count and the shown windows.
    // The input block is separate and stays as the test set it.
    void CloseMenus() {
        g_menus.open = 0;
        g_menus.shownWindows.clear();
    }
    VxPad pad_;
};

TEST_F(SaveModuleTest, TheBootCheckOpensItsPageOnceAndEndsWhenTheMenusClose) {
    Step();
    EXPECT_TRUE(Pages().empty());
    EXPECT_FALSE(SaveBootCheckDone());
    // Only allows the check; the page opens in the next step.
    g_shellSave.bootCheckStart();
    Step();
    // A second step must neither open the page again nor end the check, because the started word
    // is set and a menu is still open.
    Step();
    EXPECT_EQ(Pages(), std::vector<std::string>{"page 1019"});
    EXPECT_FALSE(SaveBootCheckDone());
    CloseMenus();
    Step();
    EXPECT_TRUE(SaveBootCheckDone());
    // Under NOMEMCARD the check is done at once and no page opens.
    g_saveData = SaveData{};
    g_rec.Clear();
    g_levelState.debugBits |= DEBUG_NO_MEMCARD;
    g_shellSave.bootCheckStart();
    Step();
    EXPECT_TRUE(Pages().empty());
    EXPECT_TRUE(SaveBootCheckDone());
}

TEST_F(SaveModuleTest, ANewGameResetsAndOpensTheOptionsUntilTheMenusClose) {
    LevelFind("beta")->unlocked = 1;
    g_saveData.AwardFlags[5] = 1;
    g_saveData.newGameRequest = 1;
    g_saveData.state = SAVE_STATE_REQUESTED;
    // One step does it all: the new game request raises the options request, which is served
    // further down the same call.
    Step();
    EXPECT_EQ(Pages(), std::vector<std::string>{"page 1022"});
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_MENU);
    EXPECT_EQ(LevelFind("beta")->unlocked, 0u);
    EXPECT_EQ(g_saveData.AwardFlags[5], 0);
    Step();
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_MENU);
    CloseMenus();
    Step();
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_IDLE);
}

TEST_F(SaveModuleTest, ALoadReadsThePayloadOnceTheMenusHaveIt) {
    LevelFind("alpha")->objectivesDone = 3;
    ASSERT_TRUE(SaveWrite());
    // Zeroed after the write, so a 3 seen later can only have come out of the payload.
    LevelFind("alpha")->objectivesDone = 0;
    g_saveData.loadRequest = 1;
    Step();
    EXPECT_EQ(Pages(), std::vector<std::string>{"page 1012"});
    EXPECT_EQ(g_saveData.loadPending, 1u);
    EXPECT_EQ(g_saveData.loaded, 0);
    // The slot is not in yet, so the load stays pending and the progress must not move.
    Step();
    EXPECT_EQ(LevelFind("alpha")->objectivesDone, 0);
    g_menus.loadFinished = 1;
    Step();
    EXPECT_EQ(LevelFind("alpha")->objectivesDone, 3);
    EXPECT_EQ(g_saveData.loaded, 1);
    EXPECT_EQ(g_saveData.loadPending, 0u);
}

TEST_F(SaveModuleTest, ACorruptSlotIsReportedAndTheProgressStays) {
    LevelFind("alpha")->objectivesDone = 2;
    g_saveData.loadRequest = 1;
    Step();
    // Filled after the request step and before the finished word, the span in which a slot's bytes
    // would reach the buffer.
    std::memset(g_saveData.payload, 0xFF, SAVE_PAYLOAD_SIZE);  // what the slot held
    g_menus.loadFinished = 1;
    Step();
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "corrupt").size(), 1u);
    EXPECT_EQ(g_saveData.loaded, 0);
    EXPECT_EQ(g_saveData.loadPending, 0u);
    EXPECT_EQ(LevelFind("alpha")->objectivesDone, 2);
}

TEST_F(SaveModuleTest, ASaveWritesThePayloadAndFallsBackToTheSavePage) {
    g_levelState.levelExitDelay = 0.7f;
    g_levelState.levelExitRequest = 1;
    LevelFind("beta")->progressBits = 0x11;
    g_saveData.saveRequest = 1;
    g_menus.saveStart = 1;
    Step();
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_WRITING);
    EXPECT_EQ(g_levelState.levelExitDelay, 0.0f);
    EXPECT_EQ(g_levelState.levelExitRequest, 0u);
    // Chunk id 1, version 2, size 16: the 12 header bytes plus 4 of data.
    EXPECT_EQ(progresstest::ChunkHeaders(g_saveData.payload).front(), "1/2/16");
    EXPECT_TRUE(Pages().empty());
    // The menus block their input while they write the slot.
    g_menus.blocked = 1;
    Step();
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_MENU);
    g_menus.blocked = 0;
    Step();
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_IDLE);

    // When the menus cannot start writing, the save page opens instead.
    g_saveData.saveRequest = 1;
    g_saveData.writing = 1;
    // The refused start raises the save page request, and the next block of the same step serves
    // it.
    g_menus.saveStart = 0;
    g_menus.saved = 1;
    // The snapshot is taken of the current level, so it must be the one whose marks are checked
    // below.
    g_currentLevel = LevelFind("beta");
    Step();
    EXPECT_EQ(Pages(), std::vector<std::string>{"page 1000"});
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_MENU);
    EXPECT_EQ(g_saveData.writing, 0);
    // The saved word took a snapshot of the level: a restart keeps the marks.
    LevelFind("beta")->progressBits = 0;
    LevelProgressRestore(LevelFind("beta"));
    EXPECT_EQ(LevelFind("beta")->progressBits, 0x11u);
}

// A payload that does not fit is never handed on: the buffer keeps the last
// good payload, no slot write starts, no save page opens, the failure shows.
TEST_F(SaveModuleTest, APayloadThatDoesNotFitStartsNoSlotWrite) {
    ASSERT_TRUE(SaveWrite());
    const std::vector<u8> good(g_saveData.payload, g_saveData.payload + SAVE_PAYLOAD_SIZE);
    std::string text;
    // The payload is fixed at 8180 bytes, so 300 levels get fewer than 28 bytes each and the write
    // cannot fit them.
    for (int i = 0; i < 300; ++i) text += "LEVEL many" + std::to_string(i) + "\nENDLEVEL\n";
    Read(text);
    for (int path = 0; path < 2; ++path) {
        SCOPED_TRACE(path ? "a save point's save page" : "a save request");
        g_rec.Clear();
        (path ? g_saveData.savePageRequest : g_saveData.saveRequest) = 1;
        g_saveData.writing = 1;
        g_menus.saveStart = 0;  // would open the save page
        Step();
        // The filter would also let "save start" through, so this one entry proves the slot write
        // was not tried.
        EXPECT_EQ(shelltest::Only(g_rec.Copy(), "save"), std::vector<std::string>{"save failed"});
        EXPECT_TRUE(Pages().empty());
        EXPECT_EQ(g_saveData.saveRequest, 0u);
        EXPECT_EQ(g_saveData.savePageRequest, 0u);
        EXPECT_EQ(g_saveData.writing, 0);
        EXPECT_EQ(std::vector<u8>(g_saveData.payload, g_saveData.payload + SAVE_PAYLOAD_SIZE), good);
        // With no menu open the failing step already falls back to idle; this one shows that no
        // request was left behind to start again.
        Step();
        EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_IDLE);
    }
}

TEST_F(SaveModuleTest, UnderNoMemCardNothingIsLoadedOrSaved) {
    g_levelState.debugBits |= DEBUG_NO_MEMCARD;
    g_saveData.loadRequest = g_saveData.saveRequest = 1;
    g_saveData.state = SAVE_STATE_REQUESTED;
    Step();
    EXPECT_TRUE(Pages().empty());
    EXPECT_EQ(g_saveData.state, (u32)SAVE_STATE_IDLE);
    // A written payload begins with chunk 1's header, so a zero here means the buffer was never
    // filled.
    EXPECT_EQ(g_saveData.payload[0], 0);
}

TEST_F(SaveModuleTest, ThePadReachesTheMenusUnlessADialogIsUp) {
    pad_.buttons = 0x10;
    pad_.sticks[0] = 10;  // left
    Step();
    Step();
    std::vector<std::string> in = shelltest::Only(g_rec.Take(), "input");
    ASSERT_EQ(in.size(), 2u);
    // 0x8010 is the button 0x10 joined with 0x8000 for the stick held left. Both are new in the
    // first step, so pressed equals held; in the second nothing changed and pressed is 0.
    EXPECT_EQ(in[0], "input " + std::to_string(0x8010) + " " + std::to_string(0x8010) + " 64 16 2048 256");
    EXPECT_EQ(in[1], "input 0 " + std::to_string(0x8010) + " 64 16 2048 256");
    ShellControllerHooks c = {};
    c.dialogsActive = [] { return 1; };
    ShellSetControllerHooks(&c);
    Step();
    EXPECT_EQ(shelltest::Only(g_rec.Take(), "input"), std::vector<std::string>{"input 0 0 64 16 2048 256"});
}

TEST_F(SaveModuleTest, TheNoticeAndTheBackdropWindows) {
    EXPECT_EQ(SaveNoticeWindowShow(), 1);
    EXPECT_EQ(g_menus.shownWindows.back(), WindowOf("Autosave"));
    g_menus.open = 1;
    EXPECT_EQ(SaveNoticeWindowShow(), 1);
    EXPECT_EQ(g_menus.shownWindows.back(), WindowOf("Autosave2"));
    g_menus.shownWindows.clear();
    Step();
    Step();
    // Shown again in each step, though the window is looked up by name just once and then kept.
    EXPECT_EQ(g_menus.shownWindows, (std::vector<void*>{WindowOf("SaveBackdrop"), WindowOf("SaveBackdrop")}));
    // The slot windows found at level entry, and their indices.
    g_shellSave.padSlotsSetup();
    EXPECT_EQ(SaveSlotIndexOfWindow(WindowOf("MemSlot1")), 0);
    EXPECT_EQ(SaveSlotIndexOfWindow(WindowOf("MemSlot6")), 5);
    EXPECT_EQ(SaveSlotIndexOfWindow(WindowOf("Autosave")), -1);
    // The unfound MemSlot2 is stored as null, so without the early null check this would answer 1.
    EXPECT_EQ(SaveSlotIndexOfWindow(nullptr), -1);
}

TEST_F(SaveModuleTest, SlotLinesNameTheProfileAndItsPercentage) {
    VxPcSave = VxPcSaveState{};
    VxPcSave.present[2] = 1;
    // The trailer counts tenths of a percent: 455 prints as 45.5%.
    VxPcSave.trailer[2] = 455;
    char profile[64], percent[32];
    const char* status = nullptr;
    SaveSlotLineTexts(0, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    EXPECT_STREQ(profile, "Profile 1");
    EXPECT_STREQ(status, "Empty");
    EXPECT_STREQ(percent, "");
    SaveSlotLineTexts(2, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    EXPECT_STREQ(profile, "Profile 3");
    EXPECT_STREQ(status, "Completed");
    EXPECT_STREQ(percent, "45.5%");
    // An empty slot on a file system without room for a slot file.
    OsDiskFreeSetHook([](const char*) -> int64_t { return SAVE_PAYLOAD_SIZE; });
    // Free space of exactly the payload's 8180 bytes is not enough: the room check asks for more
    // than the payload alone.
    SaveSlotLineTexts(0, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    EXPECT_STREQ(status, "No Space");
    // A used slot never reaches the room check, so a full disk does not change its line.
    SaveSlotLineTexts(2, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    EXPECT_STREQ(status, "Completed");
    OsDiskFreeSetHook([](const char*) -> int64_t { return 1 << 20; });
    SaveSlotLineTexts(0, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    EXPECT_STREQ(status, "Empty");
    OsDiskFreeSetHook(nullptr);
    // A slot whose header the scan refused, or whose trailer is no
    // percentage the game writes, shows as damaged, without a figure.
    struct Case {
        u32 damaged, trailer;
        const char* status;
        const char* percent;
    } cases[] = {
        {1, 0, "Damaged", ""},
        {0, 2147484203u, "Damaged", ""},
        {0, SAVE_SLOT_PERCENT_MAX + 1, "Damaged", ""},
        {0, SAVE_SLOT_PERCENT_MAX, "Completed", "6553.5%"},
        {0, 1000, "Completed", "100.0%"},
    };
    // The limit itself is still accepted: 65535 prints as 6553.5%, while 65536 is damaged. A set
    // damaged word wins whatever the trailer holds.
    for (const Case& c : cases) {
        VxPcSave.damaged[2] = c.damaged;
        VxPcSave.trailer[2] = c.trailer;
        SaveSlotLineTexts(2, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
        EXPECT_STREQ(status, c.status) << c.trailer;
        EXPECT_STREQ(percent, c.percent) << c.trailer;
        EXPECT_EQ(SaveSlotDamaged(2), std::string(c.status) == "Damaged") << c.trailer;
    }
    // Slot 0 is not present, and an absent slot is empty rather than damaged.
    EXPECT_FALSE(SaveSlotDamaged(0));
    // A slot file cut short shows as damaged, without a percentage.
    const char* path = VxPcSaveGetPath(4);
    ASSERT_NE(path, nullptr);
    const std::string file = path;
    OsDirCreate(file.substr(0, file.find_last_of("\\/")).c_str());
    OsFile* f = OsFileOpen(file.c_str(), OS_FILE_CREATE);
    ASSERT_NE(f, nullptr);
    // Four bytes are too few for a whole slot file, so the scan has to mark it damaged.
    OsFileWrite(f, "HMGR", 4);
    OsFileClose(f);
    VxPcSaveScan();
    SaveSlotLineTexts(4, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    EXPECT_STREQ(status, "Damaged");
    EXPECT_STREQ(percent, "");
    OsFileDelete(file.c_str());
    // Scanned again once the file is gone, and then reset, so no slot carries over into later
    // tests.
    VxPcSaveScan();
    VxPcSave = VxPcSaveState{};
}

TEST_F(SaveModuleTest, TheSetUpHandsTheMenusTheSaveSettingsAndTakesThePcOptions) {
    static std::string s_settings;
    // Starts from copies of the installed tables, so the fixture's hooks survive when the changed
    // tables are set.
    ShellGuiHooks gui = g_shellGui;
    ShellFrontendHooks frontend = g_shellFrontend;
    frontend.menuSaveSettings = [](int slots, u32 (*percent)(), u8* buffer, u32 size, int flag, int (*notice)()) {
        s_settings = std::to_string(slots) + " " + std::to_string(size) + " " + std::to_string(flag) +
                     (buffer == g_saveData.payload ? " buffer" : "") + (percent == SavePercentForSlot ? " percent" : "") +
                     (notice == SaveNoticeWindowShow ? " notice" : "");
    };
    frontend.menuColoursSet = [](const u8 rgb[6][3]) {
        g_rec.Add("colours " + std::to_string(rgb[1][1]) + " " + std::to_string(rgb[3][0]));
    };
    frontend.menuFadeSet = [](f32 v) { g_rec.Add("fade " + std::to_string((int)(v * 10))); };
    ShellSetGuiHooks(&gui);
    ShellSetFrontendHooks(&frontend);
    // Set before the set-up call, which writes the default options first and then lays these over
    // them. Volumes are in tenths: 3 becomes 0.3.
    VxPcConfig.SFXVolume = 3;
    VxPcConfig.MusicVolume = 10;
    VxPcConfig.InvertY = 1;
    VxPcConfig.MouseSensitivity = 0;
    g_shellSave.setup();
    EXPECT_EQ(s_settings, "3 8180 1 buffer percent notice");
    EXPECT_FLOAT_EQ(g_saveData.options.effectsVolume, 0.3f);
    EXPECT_FLOAT_EQ(g_saveData.options.musicVolume, 1.0f);
    EXPECT_EQ(g_saveData.options.cameraInvert, 1u);
    EXPECT_EQ(g_saveData.options.cameraSensitivity, 0u);
    EXPECT_FLOAT_EQ(g_saveData.options.screenEffect, 10.0f);
    EXPECT_EQ(g_saveData.options.surround, 1u);
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "colours"), std::vector<std::string>{"colours 255 112"});
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "fade"), std::vector<std::string>{"fade 20"});
}

TEST_F(SaveModuleTest, TheScrollIndicatorsFadeAndBlink) {
    GameFrameTime = 0.15f;
    static std::vector<int> s_alpha;
    s_alpha.clear();
    ShellGuiHooks gui = g_shellGui;
    gui.windowSetAlpha = [](GuiWindow* w, u8 a) {
        // Both indicators are updated in each call, so only the first one's alpha is kept.
        if (w == reinterpret_cast<GuiWindow*>(&g_windows[0])) s_alpha.push_back(a);
    };
    ShellSetGuiHooks(&gui);
    g_saveFaders = SaveFaders{};
    g_saveFaders.windows[0] = reinterpret_cast<GuiWindow*>(&g_windows[0]);
    g_saveFaders.windows[1] = reinterpret_cast<GuiWindow*>(&g_windows[1]);
    g_saveFaders.direction = 1;
    for (int i = 0; i < 6; ++i) SaveFaderUpdate();
    // lit, half, out, half, lit, then round again
    EXPECT_EQ(s_alpha, (std::vector<int>{128, 64, 0, 64, 128, 64}));
    // The settling one ends lit and stays there.
    EXPECT_FLOAT_EQ(g_saveFaders.levels[1], 1.0f);
    // Without blinking the timer is held at 0.6 instead of wrapping, which keeps the level at (0.6
    // - 0.3) / 0.3 = 1.
    EXPECT_FLOAT_EQ(g_saveFaders.timers[1], SAVE_FADE_PERIOD);
}

}  // namespace
