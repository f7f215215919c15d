#pragma once
// Shared by the controller screen's tests: the headless input system with the
// game's logical controls and the built-in keyboard-and-mouse layouts, a text
// table that maps every label to its own name, the menu sounds recorded, and
// frames run the way the game runs them (pads read, the device watch, then
// the screen's input, animation and drawing steps while it or a dialog is up).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gamemain.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "pc/pcconfig.h"
#include "pc/vxinput_testkit.h"
#include "platform/dinput/dikeys.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtext.h"

namespace controllertest {

inline std::vector<std::string> g_sounds;
inline void KeepSound(const char* name) { g_sounds.push_back(name ? name : ""); }

constexpr u16 kMsVendor = 0x045E, kX360 = 0x028E;
constexpr u16 kLogitechVendor = 0x046D, kDualAction = 0xC216;

class ControllerTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        ShellClearAllHooks();
        g_levelState.~LevelState();
        new (&g_levelState) LevelState();
        ControllerScreenReset();
        ControllerNoticeReset();
        ControllerDialogsClear();
        ControllerTextsClear();
        ControllerScreenInstallHooks();
        VxInputSetSetupHook(DefaultControlMappings);
        g_sounds.clear();
        g_controllerSound = KeepSound;
        VxSineTableInit();
        VxCameraState fresh{};
        VxCam = fresh;
        VxCam.camera.matrix = VxMtxIdentity;
        LoadLabelTable();
        GameFrameTime = dt_;
        SeekConstantsUpdate();
    }
    void TearDown() override {
        g_controllerSound = nullptr;
        VxTextSelectTable(0);
        VxTextClearTable();
        VxFileSetDataPath("");
        InputTest::TearDown();
    }

    // Every label of the screen's lists maps to its own name, so that tests
    // can name the texts a dialog shows.
    void LoadLabelTable() {
        namespace fs = std::filesystem;
        std::string text = "LABEL,TEXT\r\n";
        for (const char* name : g_controllerScreenLabelNames) text += std::string(name) + "," + name + "\r\n";
        for (const char* name : {"Camera_L", "Info", "Start_MenuOp", "Cursor_U"})
            text += std::string(name) + "," + name + "\r\n";
        fs::create_directories(root_ / "data");
        std::ofstream(root_ / "data" / "labels.csv", std::ios::binary) << text;
        OsPathCacheFlush();
        VxFileInit();
        VxFileSetDataPath(((root_ / "data").string() + "/").c_str());
        VxTextSetWide(0);
        VxTextSelectTable(0);
        textMemory_.assign(VX_TEXT_SCRATCH_SIZE + 65536, 0);
        u8* cursor = textMemory_.data();
        ASSERT_GT(VxTextLoad("labels.csv", &cursor, textMemory_.data() + textMemory_.size(), "LABEL", "TEXT"), 40);
    }

    // The start-up's part: labels and rows bound, then the device choice.
    void InitScreen(bool chooseDevice = true) {
        if (!VxInputGetSystem()) Start();
        Frame();  // the pads are read once before the start-up's device choice
        g_shellController.screenInit(nullptr, nullptr);
        if (chooseDevice) g_shellController.deviceInitialSelect(0);
        Frame();
    }

    // One frame: pads read, the device watch, then the screen's steps while
    // the screen or a dialog is up.
    void Frame() {
        VxInputNewFrame();
        VxPadUpdate();
        VxPadRead(pad_);
        ControllerDeviceWatch(pad_);
        if (ControllerScreenIsActive() || ControllerDialogsActive()) {
            ControllerScreenInput(dt_, pad_);
            ControllerScreenAnimate(dt_);
            ControllerScreenDraw(dt_);
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Key(int code, bool down) { DiHeadlessSetKey(code, down ? 1 : 0); }
    // A key held for one frame, then released and the frames after it quiet.
    void Tap(int code, int quietFrames = 4) {
        Key(code, true);
        Frame();
        Key(code, false);
        Frames(quietFrames);
    }
    // Opens the screen and runs frames until it takes input.
    void OpenScreen(u8 fromFrontend = 1) {
        ControllerScreenStart(fromFrontend);
        for (int i = 0; i < 600 && g_controllerScreen.screenState != CONTROL_SCREEN_READY; ++i) Frame();
        ASSERT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_READY);
        Frames(4);
    }
    ControlGroup& Group() { return g_controlGroups[g_controllerScreen.currentGroup]; }
    ControlItem& Row() { return Group().items[Group().selectedItem]; }
    // Selects the first row of the current group with the label (an action
    // label for control rows, a screen label otherwise).
    void SelectRow(const char* label) {
        ControlGroup& g = Group();
        for (int i = 0; i < g.itemCount; ++i) {
            const ControlItem& r = g.items[i];
            const char* text = r.kind == CONTROL_ITEM_CONTROL ? g_controlActionLabels[(int)r.label]
                                                              : g_controllerScreenLabels[(int)r.label];
            if (std::string(text) == label) {
                g.selectedItem = i;
                return;
            }
        }
        ADD_FAILURE() << "no row " << label;
    }
    // The dialog in a slot by its title, null when none shows it.
    static const ControllerDialog* DialogTitled(const char* title) {
        for (const ControllerDialog& d : g_controllerDialogs)
            if (d.state != DIALOG_FREE && d.title && std::string(d.title) == title) return &d;
        return nullptr;
    }
    static int OpenDialogs() {
        int n = 0;
        for (const ControllerDialog& d : g_controllerDialogs) n += d.state != DIALOG_FREE;
        return n;
    }
    static const VxDeviceControl& Entry(int table, int logicalControl) {
        return VxInputEditTable(table)[logicalControl];
    }
    std::string MappingsPath() const { return UserFolder() + "/Mappings.dat"; }
    // The records of the mapping file after its 8-byte head (of one product
    // when productId is not 0).
    std::vector<VxControlMapping> SavedMappings(u32 productId = 0) const {
        std::vector<VxControlMapping> out;
        std::ifstream in(MappingsPath(), std::ios::binary);
        if (!in) return out;
        char head[8];
        in.read(head, 8);
        VxControlMapping m;
        while (in.read((char*)&m, sizeof m))
            if ((m.name[0] || m.productId) && (!productId || m.productId == productId)) out.push_back(m);
        return out;
    }

    VxPad* pad_ = VxPadCreate(0, 0);
    f32 dt_ = 1.0f / 64.0f;
    std::vector<u8> textMemory_;

public:
    ~ControllerTest() override { VX_MEM_FREE(pad_); }
};

}  // namespace controllertest
