#pragma once
// Shared by the HUD's tests: a GUI manager with the GUI's recording
// renderer and its text parts (the prompt text recorded), a main heap for
// the window list, the HUD's GUI functions registered, the play and level
// state at their defaults and a fixed frame time; helpers that load a HUD
// page and step frames as the game's frame does (HUD::Update, then the GUI).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/hud/base/huddescriptor.h"
#include "game/hud/base/hudlayout.h"
#include "game/hud/base/hudview.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudmessages.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/hud/screenfade.h"
#include "game/hud/hudgui.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhooks.h"
#include "gameapi/gui/gui_testkit.h"
#include "gameapi/gui/guipartkeys.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtext.h"

// A string table of the test's own for its lifetime: label and text pairs
// written to a file in a folder of its own and read as the game reads its
// table.
class HudLabels {
public:
    HudLabels(const char* folder, const std::vector<std::pair<std::string, std::string>>& rows)
        : root_(std::filesystem::temp_directory_path() / (std::string(folder) + "_" + std::to_string(getpid()))),
          memory_(VX_TEXT_SCRATCH_SIZE + 65536, 0) {
        std::filesystem::create_directories(root_);
        std::ofstream out(root_ / "labels.csv", std::ios::binary);
        out << "LABEL,TEXT\r\n";
        for (const auto& r : rows) out << r.first << "," << r.second << "\r\n";
        out.close();
        OsPathCacheFlush();
        VxFileInit();
        VxFileSetDataPath((root_.string() + "/").c_str());
        VxTextSetWide(0);
        VxTextSelectTable(0);
        u8* cursor = memory_.data();
        loaded_ = VxTextLoad("labels.csv", &cursor, memory_.data() + memory_.size(), "LABEL", "TEXT");
    }
    ~HudLabels() {
        VxTextClearTable();
        std::filesystem::remove_all(root_);
    }
    int Loaded() const { return loaded_; }

private:
    std::filesystem::path root_;
    std::vector<u8> memory_;
    int loaded_ = 0;
};

class HudTest : public GuiTest {
protected:
    static constexpr u32 kHeapBytes = 4u << 20;

    void SetUp() override {
        GuiTest::SetUp();
        GuiPartsInstall();
        GuiPartHooks parts = GuiParts();
        const GuiPartHooks prompts = GuiTestPromptHooks();
        parts.promptDraw = prompts.promptDraw;
        parts.promptMeasure = prompts.promptMeasure;
        GuiSetPartHooks(&parts);
        heap_ = static_cast<u8*>(VX_MEM_ALLOC(kHeapBytes));
        MainHeapUse(heap_, kHeapBytes);
        ShellClearAllHooks();
        GameState& gs = g_gameState;
        gs.Reset();
        gs.flags = 0;
        gs.player = nullptr;
        gs.collectedCubes = 0;
        gs.challengeStates = 0;
        gs.SetScore(0);
        ResetLevelState();
        g_currentLevel = nullptr;
        GameFrameTime = kGuiTestFrame;
        SeekConstantsUpdate();  // the easing factors (of the clamped frame time)
        GameFrameTime = kGuiTestFrame;
        HudFrameTimesReset();
        g_hud = HUD();
        g_screenFade = ScreenFade();
        g_hudMessages = HudMessages{};
        HudRegisterGuiFunctions();
    }
    void TearDown() override {
        g_hud = HUD();
        g_screenFade = ScreenFade();
        g_currentLevel = nullptr;
        ShellClearAllHooks();
        MainHeapUse(nullptr, 0);
        VX_MEM_FREE(heap_);
        GuiTest::TearDown();
    }
    static void ResetLevelState() {
        LevelState& ls = g_levelState;
        ls.paused = 0;
        ls.requestedPause = 0;
        ls.gameFlags = 0;
        ls.debugBits = 0;
        ls.levelExitDelay = 0.0f;
        ls.levelExitRequest = 0;
    }

    // Loads the page into databank 0 and makes the HUD, as the global
    // initialisation does.
    void LoadHud(const std::string& page) {
        ASSERT_EQ(LoadScript(0, page), 1);
        g_hud.Init();
        ASSERT_NE(g_hud.windowList, nullptr);
    }
    // n frames: the previous frame time settles to the test frame at once.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            g_hud.Update();
            m_->Process(kGuiTestFrame);
        }
    }
    HUDWindowList& List() { return *g_hud.windowList; }
    bool Open(const char* name) {
        GuiWindow* w = m_->FindWindow(name, 1);
        return w && w->IsOpen();
    }

    // A page of plain windows (and, with animated, a closing animation of
    // one second on each), named as the HUD binds them.
    static std::string Page(const std::vector<std::string>& names, bool animated = false) {
        GuiScriptWriter w;
        w.Path("gui").Display(640, 480);
        w.Begin("Font").Name("default").File("gui\\fonts\\main").End();
        w.Begin("Style").Name("plain").Line("Font", {"default", "200", "200", "200", "128", "16", "16"})
            .Colour("BackgroundColour", 0x80204060).End();
        for (const std::string& n : names) {
            w.Begin("Window").Name(n).Size(100, 20).Line("Style", {"plain"});
            if (animated) w.Line("Animation", {"linear", "1"});
            w.End();
        }
        return w.Text();
    }

    u8* heap_ = nullptr;
};
