#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pcapi.h"
#include "pc/pc_testkit.h"
#include "pc/pcwindow.h"
#include "platform/d3dx/d3dxcache.h"
#include "platform/os/osfile.h"
#include "platform/os/ossystem.h"

namespace {

std::vector<u32> g_down, g_up;
f32 g_reenumInterval;
int g_reenumCount, g_reenumCalls;
std::vector<int> g_deviceCursor;
s32 g_deviceStatus;
int g_resets;

void KeyDown(u32 c) { g_down.push_back(c); }
void KeyUp(u32 c) { g_up.push_back(c); }
void Reenumerate(f32 interval, int count) {
    g_reenumInterval = interval;
    g_reenumCount = count;
    ++g_reenumCalls;
}
void ShowCursor(int show) { g_deviceCursor.push_back(show); }
s32 TestLevel() { return g_deviceStatus; }
void Reset(int) { ++g_resets; }

class PcWindowTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        g_down.clear();
        g_up.clear();
        g_reenumCalls = 0;
        g_deviceCursor.clear();
        g_deviceStatus = 0;
        g_resets = 0;
        VxPcInputHooks input{KeyDown, KeyUp, Reenumerate, nullptr};
        VxPcSetInputHooks(&input);
        ASSERT_EQ(VxPcCreateWindow(nullptr, OS_SW_SHOWNORMAL), 1);
        window_ = VxPcGetMainWindow();
    }
    OsWindow* window_ = nullptr;
};

TEST_F(PcWindowTest, KeysArriveAsDirectInputCodes) {
    struct { u32 code; u32 expected; } keys[] = {
        {0x1D, 0x1D},                    // left Control
        {OS_KEY_EXTENDED | 0x1D, 0x9D},  // right Control
        {OS_KEY_EXTENDED | 0x4F, 0xCF},  // End
        {0x01, 0x01},                    // Escape
    };
    for (auto& k : keys) {
        OsHeadlessInjectKey(window_, k.code, 1);
        OsHeadlessInjectKey(window_, k.code, 0);
    }
    // System keys (Alt, F10) are swallowed: they reach neither the input layer
    // nor a system menu.
    OsPostMessage(window_, OS_WM_SYSKEYDOWN, 0, OsKeyLParam(0x44, 0, 0));
    EXPECT_EQ(OsSendMessage(window_, OS_WM_SYSKEYDOWN, 0, OsKeyLParam(0x38, 0, 0)), 1);
    EXPECT_EQ(VxPcPumpMessages(), 1);
    ASSERT_EQ(g_down.size(), 4u);
    ASSERT_EQ(g_up.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g_down[i], keys[i].expected);
        EXPECT_EQ(g_up[i], keys[i].expected);
    }
}

TEST_F(PcWindowTest, ActivationSizeMouseAndDeviceChange) {
    EXPECT_EQ(VxPcWindowActive(), 1);
    OsHeadlessInjectActivate(window_, 0);
    VxPcPumpMessages();
    EXPECT_EQ(VxPcWindowActive(), 0);
    OsHeadlessInjectActivate(window_, 1);
    OsHeadlessInjectSize(window_, 800, 600);
    OsHeadlessInjectMouseMove(window_, 799, 300);
    VxPcPumpMessages();
    EXPECT_EQ(VxPcWindowActive(), 1);
    f32 x = 0, y = 0;
    VxPcGetMousePosition(&x, nullptr);
    VxPcGetMousePosition(nullptr, &y);
    EXPECT_FLOAT_EQ(x, 799.0f / 800.0f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    // A minimised window has no client area: the position stays put.
    OsHeadlessInjectSize(window_, 0, 0);
    OsHeadlessInjectMouseMove(window_, 10, 10);
    VxPcPumpMessages();
    VxPcGetMousePosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 799.0f / 800.0f);

    OsHeadlessInjectDeviceChange(window_, OS_DBT_DEVICEARRIVAL);
    OsHeadlessInjectDeviceChange(window_, OS_DBT_DEVNODES_CHANGED);
    OsHeadlessInjectDeviceChange(window_, OS_DBT_DEVICEREMOVECOMPLETE);
    VxPcPumpMessages();
    EXPECT_EQ(g_reenumCalls, 2);
    EXPECT_FLOAT_EQ(g_reenumInterval, 2.0f);
    EXPECT_EQ(g_reenumCount, 3);
}

TEST_F(PcWindowTest, CursorFollowsTheModeOnceADeviceExists) {
    OsSendMessage(window_, OS_WM_SETCURSOR, 0, 0);
    EXPECT_TRUE(g_deviceCursor.empty());  // no device yet: nothing happens
    VxPcDeviceHooks device{};
    device.showCursor = ShowCursor;
    VxPcSetDeviceHooks(&device);
    VxPcSetCursorMode(0);
    EXPECT_EQ(OsCursorIsShown(), 0);
    OsSendMessage(window_, OS_WM_SETCURSOR, 0, 0);
    VxPcSetCursorMode(1);
    EXPECT_EQ(OsCursorIsShown(), 1);
    EXPECT_EQ(g_deviceCursor, (std::vector<int>{0, 0, 1}));
    VxPcSetMousePosition(0.5f, 0.25f);
    int px, py;
    OsCursorGetPosition(&px, &py);
    EXPECT_EQ(px, 400);
    EXPECT_EQ(py, 150);
}

TEST_F(PcWindowTest, QuitEndsThePumpAndCloseExitsWithCode0) {
    OsPostQuitMessage(0);
    EXPECT_EQ(VxPcPumpMessages(), 0);
    EXPECT_EQ(VxPcPumpMessages(), 1);
    EXPECT_EXIT(
        {
            OsPostMessage(VxPcGetMainWindow(), OS_WM_CLOSE, 0, 0);
            VxPcPumpMessages();
            _exit(9);
        },
        ::testing::ExitedWithCode(0), "");
    // Scripted runs: the close comes after the given number of pumps.
    EXPECT_EXIT(
        {
            setenv("BRINDLEMARK_HEADLESS_FRAMES", "5", 1);
            // The parent still holds the lock: this copy takes another one.
            std::filesystem::create_directory(root_ / "child");
            setenv("XDG_RUNTIME_DIR", (root_ / "child").c_str(), 1);
            OsInstanceLockRelease(VxPc.instanceLock);  // the parent keeps its lock held
            VxPc.instanceLock = nullptr;
            VxPcShutdown();
            OsWindowClassUnregisterAll();
            OsMessageQueueClear();
            VxPcStateReset();
            if (!VxPcCreateWindow(nullptr, OS_SW_SHOWNORMAL)) _exit(8);
            for (int frame = 0; frame < 5; ++frame)
                if (!VxPcPumpMessages()) _exit(7);
            VxPcPumpMessages();  // the sixth pump takes the close
            _exit(9);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PcWindowTest, DeviceTestResetsOrClosesOnlyWhileActive) {
    VxPcDeviceHooks device{};
    device.testCooperativeLevel = TestLevel;
    device.reset = Reset;
    VxPcSetDeviceHooks(&device);
    g_deviceStatus = VX_PC_DEVICE_LOST;
    VxPcTestDevice();
    g_deviceStatus = VX_PC_DEVICE_NOT_RESET;
    VxPcTestDevice();
    EXPECT_EQ(g_resets, 1);
    VxPc.windowActive = 0;
    VxPcTestDevice();
    EXPECT_EQ(g_resets, 1);
    VxPc.windowActive = 1;
    g_deviceStatus = (s32)0x88760827u;  // driver internal error: the program closes
    EXPECT_EXIT(VxPcTestDevice(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PcWindowTest, UserFolderAndUserFiles) {
    char folder[VX_PC_USER_PATH_SIZE];
    ASSERT_EQ(VxPcGetUserFolder(folder), 1);
    EXPECT_EQ(std::string(folder), (root_ / "docs").string() + "\\Quillane\\GameTitle\\");
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));

    // A missing sub-folder chain is made on the second try.
    FILE* f = VxPcOpenUserFile("map.dat", "Controls\\Pads\\", 1, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(UserFolder() + "/Controls/Pads/map.dat"));
    f = VxPcOpenUserFile("MAP.DAT", "controls\\pads\\", 1, "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // Refused: names that leave the folder, and paths longer than the buffers.
    EXPECT_EQ(VxPcOpenUserFile("..\\..\\escape.txt", "", 1, "wb"), nullptr);
    EXPECT_EQ(VxPcOpenUserFile("/tmp/escape.txt", "", 1, "wb"), nullptr);
    std::string longName(300, 'n');
    EXPECT_EQ(VxPcOpenUserFile(longName.c_str(), "", 1, "wb"), nullptr);
    std::string longSub(250, 's');
    EXPECT_EQ(VxPcOpenUserFile("a.dat", longSub.c_str(), 1, "wb"), nullptr);
    EXPECT_EQ(reports_.size(), 4u);

    // Without a documents folder there is no user folder.
    VxPcStateReset();
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("HOME");
    // getpwuid still finds a home; a documents path that cannot fit is refused.
    std::string deep = "/" + std::string(300, 'd');
    setenv("XDG_DOCUMENTS_DIR", deep.c_str(), 1);
    EXPECT_EQ(VxPcGetDocumentsFolder(), nullptr);
    EXPECT_EQ(VxPcGetUserFolder(folder), 0);
    EXPECT_STREQ(folder, "");
}

// The shader compiler keeps its programs under the cache folder, in the
// publisher's and product's folders, unless the setting turns that off.
TEST_F(PcWindowTest, TheProgramCacheLiesInTheCacheFolderUnlessTurnedOff) {
    char folder[OS_PATH_MAX];
    ASSERT_EQ(VxPcGetProgramCacheFolder(folder, sizeof folder), 1);
    EXPECT_EQ(std::string(folder), (root_ / "cache").string() + "/Quillane/GameTitle/programs");
    VxPcProgramCacheStart();
    EXPECT_EQ(D3dxProgramCacheFolder(), folder);
    setenv("BRINDLEMARK_PROGRAM_CACHE", "off", 1);
    VxPcProgramCacheStart();
    EXPECT_EQ(D3dxProgramCacheFolder(), "");
    setenv("BRINDLEMARK_PROGRAM_CACHE", "on", 1);
    VxPcProgramCacheStart();
    EXPECT_EQ(D3dxProgramCacheFolder(), folder);
    unsetenv("BRINDLEMARK_PROGRAM_CACHE");
    EXPECT_EQ(VxPcGetProgramCacheFolder(folder, 8), 0);  // does not fit
    EXPECT_STREQ(folder, "");
    D3dxProgramCacheSetFolder(nullptr);
}

// When the user folder cannot be had the program runs on without settings
// or saves: the player is told once, with the path in the host's spelling.
TEST_F(PcWindowTest, AUserFolderThatCannotBeMadeIsReportedOnceWithItsPath) {
    std::filesystem::create_directories(root_ / "docs" / "Quillane");
    { std::ofstream(root_ / "docs" / "Quillane" / "GameTitle") << "a file in its place"; }
    char folder[VX_PC_USER_PATH_SIZE];
    reports_.clear();
    EXPECT_EQ(VxPcGetUserFolder(folder), 0);
    EXPECT_EQ(VxPcGetUserFolder(folder), 0);
    ASSERT_EQ(reports_.size(), 1u);
    const std::string shown = (root_ / "docs" / "Quillane" / "GameTitle").string() + "/";
    EXPECT_NE(reports_[0].find("user folder " + shown + " cannot be made"), std::string::npos) << reports_[0];
    EXPECT_EQ(reports_[0].find('\\'), std::string::npos) << reports_[0];

    // Too long for the 256-byte path: named as well.
    VxPcStateReset();
    std::string deep = root_.string() + "/";
    deep += std::string(250 - deep.size(), 'd');  // fits the documents path, not the user folder
    setenv("XDG_DOCUMENTS_DIR", deep.c_str(), 1);
    reports_.clear();
    EXPECT_EQ(VxPcGetUserFolder(folder), 0);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(deep), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find("256 bytes"), std::string::npos) << reports_[0];
}

}  // namespace

// Without a display the window is refused with the one line that says what
// was tried; no box follows it (none could show).
TEST_F(PcTest, NoDisplaySaysOneLineAndShowsNoBox) {
    const char* keep[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* k : keep)
        if (const char* v = std::getenv(k)) saved.emplace_back(k, v);
    for (const char* k : keep) unsetenv(k);
    OsBackendForce(OS_BACKEND_SDL);
    testing::internal::CaptureStderr();
    const int made = VxPcCreateWindow(nullptr, OS_SW_SHOWNORMAL);
    const std::string said = testing::internal::GetCapturedStderr();
    if (!made) {  // a machine with a display reachable without those variables makes its window
        EXPECT_EQ(OsMessageBoxCount(), 0) << OsMessageBoxText(0);
        EXPECT_EQ(said.find("Window Registration Failed!"), std::string::npos) << said;
        EXPECT_NE(said.find("no display could be opened"), std::string::npos) << said;
    }
    OsWindowClassUnregisterAll();
    for (auto& kv : saved) setenv(kv.first.c_str(), kv.second.c_str(), 1);
    OsBackendForce(OS_BACKEND_HEADLESS);
}
