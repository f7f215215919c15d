/*
 * Checks the program entry, command line, accessibility keys, shutdown and single-instance lock
 * through the global VxPc record, which the fixture resets around each test. The parser and key
 * tests call one step directly, while the entry test runs the whole start-up and then shuts down
 * to see the desktop settings return. The last two create a real window on the headless backend,
 * since shutdown order and the lock both depend on one.
 */
#include "pc/pcapi.h"

#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/pc_testkit.h"
#include "pc/pcwindow.h"
#include "platform/os/ossystem.h"
#include "vx2api/gamelib/vxbg.h"
#include "testsupport/wait_testkit.h"

namespace {

using PcEntryTest = PcTest;

// A quote counts only at the start of a word, so x"y z" splits at the blank and keeps both quote
// marks. Of the two focus switches the later one wins.
TEST_F(PcEntryTest, CommandLineSplitsAndDropsPlatformSwitches) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
        int noFocusProcess;
        int relaunch;
    } cases[] = {
        {"-nofocus_process  \"My Level\" x", {"My Level", "x"}, 1, 0},
        {"-NoFocus_Process -NoFocus_Pause", {}, 0, 0},
        {"-NoFocus_Pause -NOFOCUS_PROCESS", {}, 1, 0},
        {"\"\" a", {"a"}, 0, 0},
        {"-AllowCrashDump b", {"b"}, 0, 0},
        {"-RelaunchMCE Level FrontEnd", {"Level", "FrontEnd"}, 0, 1},
        {"\"open quote to the end", {"open quote to the end"}, 0, 0},
        {"", {}, 0, 0},
        {"   ", {}, 0, 0},
        {"a\tb", {"a", "b"}, 0, 0},
        {"x\"y z\"", {"x\"y", "z\""}, 0, 0},
    };
    for (const Case& c : cases) {
        // The parser writes terminators into the line and the arguments point into it, so each
        // case needs a writable copy that outlives its checks.
        std::vector<char> buffer(c.line, c.line + std::strlen(c.line) + 1);
        VxPcParseCommandLine(buffer.data());
        ASSERT_EQ(VxPcGetArgc(), (int)c.args.size() + 1) << c.line;
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(VxPcGetArgv()[i + 1], c.args[i]) << c.line;
        // The parser clears entries 1 to 99 before it splits, so a longer earlier case leaves
        // nothing behind the last argument.
        EXPECT_EQ(VxPcGetArgv()[VxPcGetArgc()], nullptr) << c.line;
        EXPECT_EQ(VxPcNoFocusProcess(), c.noFocusProcess) << c.line;
        EXPECT_EQ(VxPc.relaunchMediaCenter, c.relaunch) << c.line;
        EXPECT_STREQ(VxPcGetArgv()[0], VxPc.modulePath);
        EXPECT_NE(std::strstr(VxPc.modulePath, "pc_test"), nullptr);
    }
}

// Of 120 plain words, w0 to w98 fill entries 1 to 99 and the other 21 are dropped. The trailing
// switch is matched before the table limit is tested, so it takes effect and is not counted.
TEST_F(PcEntryTest, MoreThan99ArgumentsAreCutAt99) {
    std::string line;
    for (int i = 0; i < 120; ++i) line += "w" + std::to_string(i) + " ";
    line += "-NoFocus_Process";  // a switch past the cut still counts
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    VxPcParseCommandLine(buffer.data());
    EXPECT_EQ(VxPcGetArgc(), VX_PC_MAX_ARGS);
    EXPECT_STREQ(VxPcGetArgv()[99], "w98");
    EXPECT_EQ(VxPcNoFocusProcess(), 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("21 ignored"), std::string::npos);
}

TEST_F(PcEntryTest, AccessibilityHotKeysOffUnlessSwitchedOnThenRestored) {
    // The extra 0x40 bit shows that only the two hot-key bits are cleared.
    OsStickyKeys sticky = {8, OS_KF_HOTKEYACTIVE | OS_KF_CONFIRMHOTKEY | 0x40};
    OsToggleKeys toggle = {8, OS_TKF_TOGGLEKEYSON | OS_KF_HOTKEYACTIVE};
    OsFilterKeys filter = {24, OS_KF_HOTKEYACTIVE, 1, 2, 3, 4};
    OsSetStickyKeys(&sticky);
    OsSetToggleKeys(&toggle);
    OsSetFilterKeys(&filter);
    // Both directions work from these saved copies, so they must be read before the keys are
    // changed.
    OsGetStickyKeys(&VxPc.savedStickyKeys);
    OsGetToggleKeys(&VxPc.savedToggleKeys);
    OsGetFilterKeys(&VxPc.savedFilterKeys);
    VxPcSetAccessibilityKeys(0);
    OsStickyKeys s;
    OsToggleKeys t;
    OsFilterKeys f;
    OsGetStickyKeys(&s);
    OsGetToggleKeys(&t);
    OsGetFilterKeys(&f);
    EXPECT_EQ(s.flags, 0x40u);                                        // hot keys off
    EXPECT_EQ(t.flags, OS_TKF_TOGGLEKEYSON | OS_KF_HOTKEYACTIVE);     // user's choice kept
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.waitMs, 1u);
    VxPcSetAccessibilityKeys(1);
    OsGetStickyKeys(&s);
    OsGetFilterKeys(&f);
    EXPECT_EQ(s.flags, sticky.flags);
    EXPECT_EQ(f.flags, filter.flags);
}

int g_gameArgc;
std::string g_gameArg1;
int FakeGameMain(int argc, char** argv) {
    // The argument is copied into a string because argv points into the caller's command line; the
    // return value 42 shows that the entry passes the game's result through.
    g_gameArgc = argc;
    g_gameArg1 = argc > 1 ? argv[1] : "";
    return 42;
}

TEST_F(PcEntryTest, WinMainPreparesTheDesktopAndCallsTheGame) {
    OsScreenSaverSetActive(1);
    VxReportSetSink(nullptr);
    char line[] = "-NoFocus_Process \"Level One\"";
    EXPECT_EQ(VxPcWinMain(nullptr, line, OS_SW_SHOWNORMAL, FakeGameMain), 42);
    EXPECT_EQ(g_gameArgc, 2);
    EXPECT_EQ(g_gameArg1, "Level One");
    EXPECT_EQ(VxPcNoFocusProcess(), 1);
    EXPECT_EQ(OsScreenSaverIsActive(), 0);
    // The entry saves the screen saver's setting before switching it off, and shutdown restores it
    // from here.
    EXPECT_EQ(VxPc.savedScreenSaverActive, 1);
    EXPECT_EQ(VxPc.comInitialised, 1);
    EXPECT_TRUE(VxPcVerifyParentalAccess(1));  // no parental controls: allowed, no box
    EXPECT_EQ(OsMessageBoxCount(), 0);
    VxPcShutdown();
    EXPECT_EQ(OsScreenSaverIsActive(), 1);
    // The parental check pairs its own COM start and stop, so shutdown has only the entry's start
    // left to undo.
    EXPECT_EQ(OsComDepth(), 0);
}

TEST_F(PcEntryTest, ShutdownLetsTheWorkersJobFinishBeforeItClosesAnything) {
    // The job hands a call to the main thread, which only the worker's stop
    // serves here, then looks at the window the shutdown destroys.
    static testsupport::Signal started;
    // Static so that the job's lambda needs no capture. It starts at -1, meaning the job never
    // reached its last line; 0 would mean the window was already gone.
    static int windowWhenDone;
    started.Reset();
    windowWhenDone = -1;
    VxBGStart();
    ASSERT_EQ(VxBGIsStarted(), 1);
    ASSERT_EQ(VxPcCreateWindow(nullptr, OS_SW_SHOWNORMAL), 1);
    ASSERT_NE(VxBGQueueData(
                  [](VxBGJob*) {
                      started.Raise();
                      VxBGOnMainThread([] {});
                      windowWhenDone = VxPc.mainWindow != nullptr;
                  },
                  nullptr, nullptr, 0),
              nullptr);
    // The job has to be running before shutdown begins, because a job still queued would be
    // dropped instead of finished.
    ASSERT_TRUE(started.WaitFor(1));
    VxPcShutdown();
    EXPECT_EQ(windowWhenDone, 1);  // it ran to its end with the window still there
    EXPECT_EQ(VxBGIsStarted(), 0);
    EXPECT_EQ(VxPc.mainWindow, nullptr);
}

TEST_F(PcEntryTest, SecondInstanceExitsWithCode1AndRaisesTheFirst) {
    ASSERT_EQ(VxPcCreateWindow(nullptr, OS_SW_SHOWNORMAL), 1);
    OsWindow* first = VxPcGetMainWindow();
    ASSERT_NE(first, nullptr);
    // Minimised first, so that being brought forward is a visible change.
    OsWindowShow(first, OS_SW_SHOWMINIMIZED);
    ASSERT_EQ(OsWindowIsMinimized(first), 1);
    // The block runs in a child process, so clearing the lock and window there leaves the parent's
    // record intact. Exit code 1 means the lock refused the copy, 0 that it got the lock, and 2
    // that a message box was shown.
    EXPECT_EXIT(
        {
            // The copy starts with nothing of ours but the lock file on disk.
            OsInstanceLockRelease(VxPc.instanceLock);  // the parent keeps its lock held
            VxPc.instanceLock = nullptr;
            VxPc.mainWindow = nullptr;
            OsWindowClassUnregisterAll();
            OsMessageBoxClearLog();
            int only = VxPcCreateWindow(nullptr, OS_SW_SHOWNORMAL);
            if (OsMessageBoxCount() != 0) _exit(2);  // a window failure, not the lock
            _exit(only ? 0 : 1);
        },
        ::testing::ExitedWithCode(1), "another copy is already running; its window was brought to the front");
    // The second copy asked the first to come forward: the request arrives
    // as a signal, served by the next message pump.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        // Pumped repeatedly, because the signal may arrive only after the first pass.
        VxPcPumpMessages();
        return OsWindowIsMinimized(first) == 0;
    }));
}

}  // namespace
