/*
 * Exercises the level state through its public functions, with the shell's hooks replaced by small
 * lambdas that return values the tests set. The fixture resets the shared state and installs the
 * hooks before each test, since everything works on the global g_levelState. Its Frame helper
 * plays the end of one game frame: it sets the frame time, updates the timers and then applies the
 * requested pause. The last test feeds a configuration text from memory through the real parser to
 * check which blocks are skipped.
 */
#include "game/shell/levelstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelcycle.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/shellhooks.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

using shelltest::Heap;

// The hook lambdas capture nothing, so the tests steer them through these file-level values.
int g_menus = 0;
int g_fadeDirection = 0;
int g_saving = 0;
int g_cutScene = 0;
u32 g_cheats = 0;
u8 g_awards[LEVEL_AWARD_FLAGS];

class LevelStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests change g_levelState freely and later ones expect its starting values, such as
        // bootStep 0, so the reset comes first.
        shelltest::ResetShellState();
        g_menus = g_fadeDirection = g_saving = g_cutScene = 0;
        g_cheats = 0;
        std::memset(g_awards, 0, sizeof g_awards);
        // The braces zero the hook tables, so the hooks not named below are null and the code
        // under test takes its path for a missing hook.
        ShellGuiHooks gui{};
        ShellFrontendHooks frontend{};
        frontend.menuCount = [] { return g_menus; };
        ShellSetGuiHooks(&gui);
        ShellSetFrontendHooks(&frontend);
        ShellHudHooks hud{};
        hud.fadeState = [](ShellFadeState* f) { f->direction = g_fadeDirection; };
        ShellSetHudHooks(&hud);
        ShellSaveHooks save{};
        save.writing = [] { return g_saving; };
        ShellSetSaveHooks(&save);
        ShellFxHooks fx{};
        fx.cutScenePlaying = [] { return g_cutScene; };
        ShellSetFxHooks(&fx);
        ShellPlayHooks play{};
        play.cheatWord = [] { return g_cheats; };
        play.awardFlags = [] { return g_awards; };
        ShellSetPlayHooks(&play);
    }
    void TearDown() override { VxWarningHook = nullptr; }

    static void Frame(f32 dt) {
        // The timer update asks for the pause and LevelStateApplyPause publishes it. In this order
        // a menu opened before Frame shows in paused right after it.
        GameFrameTime = GameFrameTimeRaw = dt;
        LevelStateUpdateTimers();
        LevelStateApplyPause();
    }
};

TEST_F(LevelStateTest, TheConstructorsDefaults) {
    const LevelState& ls = g_levelState;
    EXPECT_EQ(ls.debugBits, DEBUG_VIBRATION);
    EXPECT_EQ(ls.loadGameSlot, -1);
    EXPECT_EQ(ls.backgroundColour, 0x80000000u);
    // The indices pin the word order of the default tables, and each word is read through the
    // member it was written with.
    EXPECT_EQ(ls.bloom[3].f, 180.0f);
    EXPECT_EQ(ls.bloom[15].f, 45.0f);
    EXPECT_EQ(ls.shadow[0].u, 1u);
    EXPECT_EQ(ls.shadow[5].f, 47.222f);
    EXPECT_EQ(ls.shadowDefaults[15].f, 0.3f);
    EXPECT_EQ(ls.tint[2], 1u);
    EXPECT_EQ(ls.screenEffect[2], 20.0f);
    EXPECT_EQ(ls.fogAlphaScale, 1.0f);
}

TEST_F(LevelStateTest, MemoryMarksKeepEightyNamesOfFifteenCharacters) {
    Heap heap(4096);
    LevelStateMemMarkStart();
    LevelHeapAlloc(100, false);
    LevelStateMemMarkEnd("a name longer than fifteen");
    EXPECT_STREQ(g_levelState.marks[0].name, "a name longer t");
    // A mark measures how far the cursor moved, not the size requested: 100 bytes advance it by
    // 112, the next multiple of 16.
    EXPECT_EQ(g_levelState.marks[0].used, 112u);
    EXPECT_EQ(g_levelState.marks[0].start, (uintptr_t)heap.base());
    // Adds 84 marks to the first, 85 in all, so the last five find the table full and are dropped.
    for (int i = 1; i < LEVEL_MARK_MAX + 5; ++i) {
        LevelStateMemMarkStart();
        LevelStateMemMarkEnd("m");
    }
    EXPECT_EQ(g_levelState.memMarkCount, LEVEL_MARK_MAX);
}

TEST_F(LevelStateTest, APauseTakesEffectAtTheEndOfTheFrameWithTheLastValue) {
    LevelStateRequestPause(1);
    LevelStateRequestPause(0);
    LevelStateRequestPause(1);
    // The three requests are not visible yet; the apply step then takes the last value, 1, and the
    // 0 in between leaves no trace.
    EXPECT_EQ(LevelStateIsPaused(), 0u);
    LevelStateApplyPause();
    EXPECT_EQ(LevelStateIsPaused(), 1u);
}

TEST_F(LevelStateTest, TimersFollowHeldFramesCutScenesAndSaves) {
    LevelState& ls = g_levelState;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(ls.levelTime, 0.1f);
    // Of three frames of 0.1, one is held and one lies in a cut scene. levelTime counts just the
    // first and stays at 0.1, while totalTime counts all three.
    ls.frameHeld = 1;
    Frame(0.1f);
    ls.frameHeld = 0;
    g_cutScene = 1;
    Frame(0.1f);
    g_cutScene = 0;
    EXPECT_FLOAT_EQ(ls.levelTime, 0.1f);
    EXPECT_FLOAT_EQ(ls.totalTime, 0.3f);
    EXPECT_GE(ls.tickCount, 3u);  // at least one tick a frame

    ls.levelExitDelay = 0.7f;
    g_saving = 1;
    // Twenty frames of 0.1 add up to far more than the 0.7 delay, so an unchanged delay shows that
    // it stands still while a save is being written.
    for (int i = 0; i < 20; ++i) Frame(0.1f);
    EXPECT_FLOAT_EQ(ls.levelExitDelay, 0.7f);  // waits for the save
    g_saving = 0;
    // Two frames of 0.25 leave 0.2 of the delay. The third passes zero, where the delay is clamped
    // to 0 and the exit is requested.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(ls.levelExitRequest, 0u);
    Frame(0.25f);
    EXPECT_EQ(ls.levelExitDelay, 0.0f);
    EXPECT_EQ(ls.levelExitRequest, 1u);

    // The frame takes off 0.05 and leaves 0.0005, too little to keep.
    ls.screenFlash = 0.0505f;
    Frame(0.1f);
    EXPECT_EQ(ls.screenFlash, 0.0f);  // below 0.001 after 0.05: snapped to 0
    LevelStateResetTimers();
    EXPECT_EQ(ls.levelTime, 0.0f);
    EXPECT_EQ(ls.tickCount, 0u);
}

TEST_F(LevelStateTest, AGameMenuPausesTheLevelOnlyOutsideAFade) {
    LevelState& ls = g_levelState;
    ls.gameFlags |= GAME_FLAG_FRONTEND;
    g_menus = 1;
    g_fadeDirection = 1;
    Frame(0.016f);
    EXPECT_EQ(ls.paused, 0u);  // opened during a fade: no pause
    // The menu is still open from the fade, and the pause starts once the fade is over without the
    // menu being opened again.
    g_fadeDirection = 0;
    Frame(0.016f);
    EXPECT_EQ(ls.paused, 1u);
    // While the menu pauses the level, GAME_FLAG_FRONTEND is cleared and remembered as
    // GAME_FLAG_FRONTEND_KEPT, so closing the menu can bring it back.
    EXPECT_EQ(ls.gameFlags & (GAME_FLAG_MENU_PAUSE | GAME_FLAG_FRONTEND | GAME_FLAG_FRONTEND_KEPT),
              GAME_FLAG_MENU_PAUSE | GAME_FLAG_FRONTEND_KEPT);
    g_menus = 0;
    Frame(0.016f);
    EXPECT_EQ(ls.paused, 0u);
    EXPECT_EQ(ls.gameFlags & (GAME_FLAG_MENU_PAUSE | GAME_FLAG_FRONTEND), GAME_FLAG_FRONTEND);
    // The previous-pause bit still records the paused frame, which tells the first running frame
    // apart from later ones.
    EXPECT_EQ(ls.gameFlags & GAME_FLAG_MENU_PAUSE_PREV, GAME_FLAG_MENU_PAUSE_PREV);

    // A device notice holds the level as a menu does.
    LevelStateSetControlsFlag(1);
    Frame(0.016f);
    EXPECT_EQ(ls.paused, 1u);
    LevelStateSetControlsFlag(0);
    Frame(0.016f);
    EXPECT_EQ(ls.paused, 0u);
}

TEST_F(LevelStateTest, TheFrameStepHoldStopsAfterItsFrames) {
    g_frameStepHold.holdFrame = 2;
    EXPECT_EQ(FrameStepQuery(0), 0u);
    EXPECT_EQ(FrameStepQuery(0), 0u);
    EXPECT_EQ(FrameStepQuery(0), 1u);
    // The hold adds bit 0 and keeps the caller's other bits: 2 becomes 3.
    EXPECT_EQ(FrameStepQuery(2), 3u);
    FrameStepReset();
    EXPECT_EQ(FrameStepQuery(0), 0u);
    EXPECT_EQ(g_frameStepHold.holdFrame, 2u);
}

TEST_F(LevelStateTest, TheBootStepsWaitForTheStringsAndTheSaveCheck) {
    LevelState& ls = g_levelState;
    LevelStateBootStep(nullptr);
    EXPECT_EQ(ls.bootStep, 0);  // idle until a loading screen begins it
    LevelStateBootBegin();
    // Three calls go from step 1 to 4; the other two change nothing because the strings are not
    // loaded.
    for (int i = 0; i < 5; ++i) LevelStateBootStep(nullptr);
    EXPECT_EQ(ls.bootStep, 4);
    ls.gameFlags |= GAME_FLAG_STRINGS_LOADED;
    ls.debugBits |= DEBUG_NO_MEMCARD;
    LevelStateBootStep(nullptr);
    EXPECT_EQ(ls.bootStep, 5);
    // The first call passes the save check to 6, the second reaches 7, and the third shows that 7
    // is the end.
    LevelStateBootStep(nullptr);
    LevelStateBootStep(nullptr);
    LevelStateBootStep(nullptr);
    EXPECT_EQ(ls.bootStep, 7);
}

TEST_F(LevelStateTest, LanguageCodesAndFolders) {
    VxSetLanguage(18);
    EXPECT_STREQ(LanguageCode(1), "USA");
    EXPECT_STREQ(LanguageCode(0), "ENG");
    EXPECT_STREQ(LevelStateLanguageFolder(1), "USA\\");
    VxSetLanguage(1);
    EXPECT_STREQ(LanguageCode(1), "ENG");
    VxSetLanguage(2);
    EXPECT_STREQ(LevelStateLanguageFolder(0), "FRE\\");
    // 19 is one past the last code, so the lookup gives null while the folder is an empty string.
    VxSetLanguage(19);
    EXPECT_EQ(LanguageCode(1), nullptr);
    EXPECT_STREQ(LevelStateLanguageFolder(1), "");
    // The language is library-wide and outlives this test; the block test further down expects one
    // that is not French.
    VxSetLanguage(1);
}

TEST_F(LevelStateTest, SmallOperations) {
    VxPad pad{};
    std::memset(pad.sticks, 128, sizeof pad.sticks);
    u32 buttons = 0, pressed = 0;
    pad.buttons = 0x40;
    // 10 is below 64 and 250 is above 192, so both directions join button 0x40.
    pad.sticks[0] = 10;   // left
    pad.sticks[1] = 250;  // down
    PadButtonsWithStick(&pad, &buttons, &pressed);
    EXPECT_EQ(buttons, 0x40u | 0x8000u | 0x4000u);
    EXPECT_EQ(pressed, buttons);
    // Centring one axis releases down, while 0x40 and left were already held, so nothing is newly
    // pressed.
    pad.sticks[1] = 128;
    PadButtonsWithStick(&pad, &buttons, &pressed);
    EXPECT_EQ(pressed, 0u);
    PadButtonsWithStick(nullptr, &buttons, &pressed);  // does nothing

    EXPECT_EQ(AwardFlagSet(7), 7);
    EXPECT_EQ(g_awards[7], 1);
    g_cheats = 0x4;
    // The cheat word 4 comes back instead of the award number 8.
    EXPECT_EQ(AwardFlagSet(8), 4);
    EXPECT_EQ(g_awards[8], 0);  // nothing set after a cheat

    EXPECT_EQ(LevelStateSetFlagOption("2. Draw Player Coords "), 0x10);
    EXPECT_EQ(LevelStateSetFlagOption("nothing"), -1);
}

// The handlers of the test table note the lines they see.
std::vector<std::string> g_seen;
// The parser's current word is the keyword being handled, so g_seen lists the lines that were not
// skipped, in order.
void Seen(VxFPar* p, void*) { g_seen.push_back(p->word); }

TEST_F(LevelStateTest, PlatformAndLanguageBlocksSkipWhatDoesNotApply) {
    static const VxFParCmd table[] = {
        {"PLATFORM", PLATFORM}, {"ENDPLATFORM", ENDPLATFORM}, {"LANGUAGE", LANGUAGE}, {"ENDLANGUAGE", ENDLANGUAGE},
        {"A", Seen},           {"B", Seen},                  {"C", Seen},           {"D", Seen},
        {nullptr, nullptr},
    };
    // B stands in a block without words and in one for nextgen, so it is seen once with the flag
    // set and not at all without it. The D after the last block shows that the skip table was
    // popped.
    const char text[] =
        "PLATFORM NEXTGEN CURRGEN\nA\nENDPLATFORM\n"
        "PLATFORM\nB\nENDPLATFORM\n"
        "PLATFORM nextgen\nB\nENDPLATFORM\n"
        "LANGUAGE !french\nC\nENDLANGUAGE\n"
        "LANGUAGE french\nD\nENDLANGUAGE\nD\n";
    for (int nextGen = 0; nextGen < 2; ++nextGen) {
        SCOPED_TRACE(nextGen);
        g_seen.clear();
        g_levelState.gameFlags = nextGen ? GAME_FLAG_NEXTGEN : 0;
        // The memory file gets a writable copy without the string's terminator, made afresh for
        // each pass.
        std::vector<char> copy(text, text + sizeof text - 1);
        VxFPar* p = VxFParOpenHandle(VxMemFileOpen(copy.data(), (int)copy.size(), VX_MEMFILE_READ));
        ASSERT_NE(p, nullptr);
        // This table stays at the bottom of the stack; a skipped block pushes its own on top and
        // the end keyword takes it off again.
        VxFParPushCommands(p, table);
        while (VxFParGetLine(p) > 0) {
            VxFParGetWord(p);
            VxFParCommand(p);
        }
        VxFParClose(p);
        if (nextGen)
            EXPECT_EQ(g_seen, (std::vector<std::string>{"A", "B", "C", "D"}));
        else
            EXPECT_EQ(g_seen, (std::vector<std::string>{"A", "C", "D"}));
    }
}

}  // namespace
