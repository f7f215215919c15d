#pragma once
// Shared by the menus' tests: the frontend's test kit with a user folder of
// the test's own (the save slots and the settings file go there), the
// save-slot service started, the tick count on a test clock, the prompt
// texts recorded, and frames of the game menus driven by pad presses.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/frontend/frontend_testkit.h"
#include "game/frontend/menus/gamemenu.h"
#include "game/frontend/menus/menutext.h"
#include "game/frontend/menus/savemenus.h"
#include "game/shell/gametime.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcsave.h"
#include "platform/os/osfile.h"
#include "platform/os/osthread.h"

namespace menutest {

constexpr u32 kAccept = 0x40, kBack = 0x10, kUp = 0x1000, kDown = 0x4000, kLeft = 0x8000, kRight = 0x2000;
constexpr f32 kMenuFrame = 1.0f / 64.0f;

class MenusTest : public fetest::FrontEndTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("menus_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
        OsPathCacheFlush();
        FrontEndTest::SetUp();
        VxPcStateReset();
        OsPerfSetFake(1, 0, 1000);
        VxPcSave = VxPcSaveState{};
        VxPcSaveInit();
        VxPcConfigInitPath();
        PromptTextSetMenuFont(reinterpret_cast<VxFont*>(&font_));
        GameMenuStateReset();
        SaveMenuShutdown();
        MenuTextLookUp();
        GameMenuInit(nullptr, 0, nullptr, 1, 0);
        GameMenuReset();
        const u8 colours[18] = {255, 255, 255, 0, 255, 0, 96, 255, 96, 112, 0, 0, 32, 68, 32, 32, 255, 32};
        GameMenuSetColours(colours);
        GameMenuSetSounds(1, 2, 3, 4);
    }
    void TearDown() override {
        SaveMenuShutdown();
        GameMenuStateReset();
        OsPerfSetFake(0, 0, 0);
        VxPcSave = VxPcSaveState{};
        VxPcStateReset();
        FrontEndTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    // One frame of the game manager: the save update, the input and the draw;
    // the test clock moves by the frame.
    void MenuFrame(u32 pressed = 0, u32 held = 0) {
        GameFrameTimeRaw = kMenuFrame;
        OsPerfAdvance((u64)(kMenuFrame * 1000.0f));
        SaveMenuUpdate();
        GameMenuProcess(held | pressed, pressed, kMenuFrame, kAccept, kBack);
        fetest::TextDraws().clear();
        GameMenuDraw();
    }
    void MenuFrames(int n) {
        for (int i = 0; i < n; ++i) MenuFrame();
    }
    // A press after the menu has settled (its fade past half way).
    void Press(u32 buttons) {
        MenuFrames(20);
        MenuFrame(buttons);
    }
    // Whether the frame drew the text (the test font wraps long texts a
    // word a line, so the lines are joined).
    bool Drawn(const std::string& text) const {
        std::string all;
        for (const fetest::TextDraw& d : fetest::TextDraws()) all += d.text + " ";
        return all.find(text) != std::string::npos;
    }
    u32 TopId() const {
        const GameMenuRecord* r = GameMenuTopRecord();
        return r ? r->id : 0;
    }
    int font_ = 0;
    std::filesystem::path root_;
};

}  // namespace menutest
