// The frontend's PC video page on the headless device: a new resolution
// resets the device into it, is kept in the settings file and asks to be
// kept, and 15 s without an answer go back to the old one; a hi-res switch
// alone tells the player it comes with the next start.
#include "game/frontend/pages/optionpages.h"

#include "game/frontend/menus/menus_testkit.h"
#include "game/frontend/menus/options.h"
#include "game/shell/controllerdialog.h"
#include "pc/d3dcore.h"
#include "pc/pcwindow.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

namespace {

using namespace menutest;

intptr_t Proc(OsWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) { return OsDefWindowProc(w, m, wp, lp); }

class VideoPage : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        OsBackendForce(OS_BACKEND_HEADLESS);
        OsWindowClassRegister("VideoPage", Proc);
        VxPc.mainWindow = OsWindowCreate("VideoPage", "test", 640, 480);
        VxPc.windowActive = 1;
        VxPcDev = VxPcDevice{};
        VxPcShaderLevel = 4;
        desc_ = D3dHeadlessDefaultDesc();
        D3dHeadlessSetDesc(&desc_);
        ASSERT_EQ(VxPcDeviceInit(), 1);
        VxPcDev.windowedSetting = 0;
        VxPcDeviceCreate();
        ASSERT_NE(VxPcDev.device, nullptr);
        ControllerDialogsClear();
        GuiScriptWriter w;
        w.Begin("Window").Name("VideoSettingsMenu").Size(640, 480).End();
        w.Begin("Window").Name("PCAcceptDecliceVideoChanges").Size(640, 480).End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        page_ = Window("VideoSettingsMenu");
        FECopyFromPCSettings();
    }
    void TearDown() override {
        ControllerDialogsClear();
        VxPcReleaseDeviceResources();
        VxPcDeviceRelease();
        D3dHeadlessSetDesc(nullptr);
        if (VxPc.mainWindow) OsWindowDestroy(VxPc.mainWindow);
        VxPc.mainWindow = nullptr;
        OsWindowClassUnregisterAll();
        OsBackendForce(-1);
        MenusTest::TearDown();
    }
    D3dHeadlessDesc desc_{};
    GuiWindow* page_ = nullptr;
};

TEST_F(VideoPage, ANewResolutionReachesTheDeviceIsSavedAndRevertsAfterFifteenSeconds) {
    const int was = VxPcDev.currentMode;
    const D3dDisplayMode old = VxPcDev.modes[was];
    VxPcNextResolution();
    const int wanted = VxPcDev.selectedMode;
    ASSERT_NE(wanted, was);
    const D3dDisplayMode mode = VxPcDev.modes[wanted];
    Act("FEApplyPCVideoSettings", page_);
    EXPECT_EQ(VxPcDev.currentMode, wanted);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, mode.width);
    EXPECT_EQ(VxPcDev.present.backBufferHeight, mode.height);
    EXPECT_FLOAT_EQ(g_videoRevert.seconds, 15.0f);
    // Kept in the settings file.
    VxPcConfig.ScreenWidth = VxPcConfig.ScreenHeight = 0;
    PcConfig::Load();
    EXPECT_EQ((u32)VxPcConfig.ScreenWidth, mode.width);
    EXPECT_EQ((u32)VxPcConfig.ScreenHeight, mode.height);
    // No answer for 15 s of 1/64 s frames: the old mode is back.
    int frames = 0;
    GameFrameTime = kMenuFrame;
    while (VxPcDev.currentMode == wanted && frames < 2000) {
        Act("FEPCUpdateCountdownTimer", page_);
        ++frames;
    }
    EXPECT_EQ(frames, 960);
    EXPECT_EQ(VxPcDev.currentMode, was);
    EXPECT_EQ(VxPcDev.present.backBufferWidth, old.width);
}

TEST_F(VideoPage, AHiresSwitchAloneSaysItComesWithTheNextStart) {
    VxPcConfig.HiresPresent = 1;
    VxPcConfig.UseHires = VxPcConfig.UseHiresPending = 0;
    g_videoOptions.hires = 1;
    ASSERT_FALSE(PcVideoSettingsChanged());
    Act("FEApplyPCVideoSettings", page_);
    EXPECT_TRUE(ControllerDialogsActive());
    EXPECT_EQ(VxPcConfig.UseHiresPending, 1);
    EXPECT_EQ(VxPcConfig.UseHires, 0);
    // Nothing changed: no notice, the page backs out.
    ControllerDialogsClear();
    Act("FEApplyPCVideoSettings", page_);
    EXPECT_FALSE(ControllerDialogsActive());
}

}  // namespace
