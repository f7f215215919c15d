/*
 * Drives the options buttons through the GUI manager by name, the way a page script would, and
 * checks what reaches the working options, the pending anti-aliasing level, the debug bits and the
 * sound list. The fixture loads a small page of sliders; a test puts a value into a button, calls
 * the action on it and then reads the globals. Most of that state is global and carries over from
 * one step to the next within a test, so the order of the steps matters. Later tests add the
 * frontend itself, which undoes edits that were not accepted, and feed a cheat code in through pad
 * frames.
 */
#include "game/frontend/pages/optionbuttons.h"

#include <algorithm>

#include "game/frontend/cube/frontend.h"
#include "game/frontend/frontend_testkit.h"
#include "game/frontend/frontendinstall.h"
#include "game/frontend/menus/options.h"
#include "game/frontend/pages/cheatentry.h"
#include "game/shell/cheats.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "gameapi/gui/guibutton.h"
#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

using fetest::FrontEndTest;
using fetest::Sounds;

class OptionButtons : public FrontEndTest {
protected:
    // Slot 0 points at the fixture's own pad for the length of the test; TearDown clears it before
    // the base class is torn down.
    void SetUp() override {
        FrontEndTest::SetUp();
        g_padPointers[0] = pad_;
        GuiScriptWriter w;
        w.Begin("Window").Name("Options").Size(640, 480);
        // The order counts: ScreenXButton is the second sibling, and the debug menu test relies on
        // its index of 1.
        for (const char* b : {"Slider", "ScreenXButton", "MusicVolumeButton", "FSAA", "Resolution"})
            w.Begin("Button").Name(b).Size(100, 10).Line("Slider", {"-100", "100", "1"}).End();
        w.End();
        w.Begin("Window").Name("Flash").Size(640, 480).End().Begin("Window").Name("FlashRed").Size(640, 480).End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        slider_ = Window("Slider");
        ASSERT_NE(slider_->button, nullptr);
        // Fresh options give the slider cases a known start, such as surround at 0, where setting
        // 0 must be no change.
        g_options = OptionValues{};
        // The device record is global and the anti-aliasing test overwrites all seven quality
        // entries, so both are put back in TearDown.
        savedFsaa_ = VxPcDev.fsaaSetting;
        for (int i = 0; i < 7; ++i) savedQuality_[i] = VxPcDev.multisampleQuality[i];
    }
    void TearDown() override {
        VxPcDev.fsaaSetting = savedFsaa_;
        for (int i = 0; i < 7; ++i) VxPcDev.multisampleQuality[i] = savedQuality_[i];
        g_padPointers[0] = nullptr;
        FrontEndTest::TearDown();
    }
    // Stores the value in the button first, because the actions read it from there and not from
    // their argument. The assertion leaves only this helper, so a missing action fails the test
    // while the caller runs on.
    void Slide(const char* action, s32 value) {
        slider_->button->sliderValue = (s16)value;
        GuiAction* a = m_->FindAction(action);
        ASSERT_NE(a, nullptr) << action;
        a->function(slider_, GuiArgNone());
    }
    // Gives "(none)" for an unknown query or one that leaves the pointer null, since a std::string
    // must not be built from null. The text is copied at once, so a later query cannot change it.
    std::string Text(const char* name, GuiWindow* w = nullptr) {
        GuiQuery* q = m_->FindQuery(name);
        const char* out = nullptr;
        if (q) q->function(w, &out, 0);
        return out ? out : "(none)";
    }
    GuiWindow* slider_ = nullptr;
    int savedFsaa_ = 0;
    int savedQuality_[7] = {};
};

TEST_F(OptionButtons, SlidersHoldTheirRangeAndOnlyAChangeIsAppliedAndHeard) {
    struct Case {
        const char* action;
        s32 value;
        s32* working;
        s32 expected;
        bool heard;
    };
    // The rows run in order on the same options. The first cuts 30 to 24 and is heard; the second
    // is silent only because 24 is already held.
    const Case cases[] = {
        {"FEToggleScreenX", 30, &g_options.screenX, 24, true},
        {"FEToggleScreenX", 24, &g_options.screenX, 24, false},
        {"FEToggleScreenY", -40, &g_options.screenY, -24, true},
        {"FEToggleCameraSensitivity", 7, &g_options.cameraSensitivity, 2, true},
        {"FEToggleCameraInvert", 1, &g_options.cameraInvert, 1, true},
        {"FEToggleSoundVolume", 11, &g_options.effectsVolume, 10, true},
        {"FEToggleSurround", 0, &g_options.surround, 0, false},
    };
    for (const Case& c : cases) {
        Sounds().clear();
        Slide(c.action, c.value);
        EXPECT_EQ(*c.working, c.expected) << c.action << " " << c.value;
        EXPECT_EQ(!Sounds().empty(), c.heard) << c.action << " " << c.value;
    }
    // Music: 0 to 5 is off, 6 to 10 on.
    for (s32 v = 0; v <= 10; ++v) {
        Slide("FEToggleMusicVolume", v);
        EXPECT_EQ(g_options.musicOn, v > 5 ? 1 : 0) << v;
    }
    // The working values reach the game: invert and vibration.
    EXPECT_EQ(g_gameState.cameraInvert & 1u, 1u);
    // The 7 from the table arrives here as 2, so the game gets the value after it was cut to its
    // range.
    EXPECT_EQ(g_gameState.cameraSensitivity, 2u);
}

TEST_F(OptionButtons, AntiAliasingStepsOverTheLevelsTheDeviceCanDoAndAGreyedButtonIsIgnored) {
    // Only entries 0 and 2 are left at zero or above, so a step has to pass over level 1 and the
    // levels past 2.
    for (int i = 0; i < 7; ++i) VxPcDev.multisampleQuality[i] = -1;
    VxPcDev.multisampleQuality[0] = 0;
    VxPcDev.multisampleQuality[2] = 1;
    VxPcDev.fsaaSetting = 0;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // The slider serves as a step button: 2 steps up, 0 steps down, and the action puts it
        // back to the middle, 1, each time.
        Slide("FEToggleFSAA", 2);
        EXPECT_EQ(slider_->button->sliderValue, 1);
        seen.push_back(VxPcDev.fsaaSetting);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 2, 0}));
    // The setting is 0 here, so a step down wraps round to 2, the highest level left.
    Slide("FEToggleFSAA", 0);
    EXPECT_EQ(VxPcDev.fsaaSetting, 2);
    slider_->state = GUI_STATE_DISABLED;
    Slide("FEToggleFSAA", 2);
    EXPECT_EQ(VxPcDev.fsaaSetting, 2);
    // A greyed button is not even centred again: the 2 that Slide wrote is still there.
    EXPECT_EQ(slider_->button->sliderValue, 2);
    Slide("FEToggleShadows", 1);
    EXPECT_EQ(g_videoOptions.shadows, 0);
}

TEST_F(OptionButtons, ResetChangesSetsTheButtonsFromTheSavedOptions) {
    g_saveData.options.screenX = -7;
    g_saveData.options.musicVolume = 1.0f;
    // The edit goes through the window "Slider", so the -7 found in ScreenXButton below can only
    // come from the reset.
    Slide("FEToggleScreenX", 12);
    GuiAction* reset = m_->FindAction("ResetChanges");
    ASSERT_NE(reset, nullptr);
    reset->function(nullptr, GuiArgNone());
    EXPECT_EQ(g_options.screenX, -7);
    EXPECT_EQ(Window("ScreenXButton")->button->sliderValue, -7);
    EXPECT_EQ(Window("MusicVolumeButton")->button->sliderValue, 10);
    // Step buttons have no saved value to show and rest at the middle, 1.
    EXPECT_EQ(Window("FSAA")->button->sliderValue, 1);
    EXPECT_EQ(Window("Resolution")->button->sliderValue, 1);
}

// The frontend, as the install joins it to the options pages, undoes the
// edits not accepted as it is made and as a page backs out.
TEST_F(OptionButtons, TheFrontEndUndoesEditsNotAcceptedOnBackingOut) {
    FrontendInstallHooks();
    g_saveData.options.screenX = -7;
    Slide("FEToggleScreenX", 12);
    ASSERT_EQ(g_options.screenX, 12);
    // This call makes the frontend, and that alone takes the 12 back to the saved -7.
    ASSERT_NE(GetFrontEnd(), nullptr);
    EXPECT_EQ(g_options.screenX, -7);
    Slide("FEToggleScreenX", 12);
    m_->FindAction("RequestBackout")->function(Window("Options"), GuiArgNone());
    EXPECT_EQ(g_options.screenX, -7);
    EXPECT_EQ(Window("ScreenXButton")->button->sliderValue, -7);
    // Accepted, the edit stays through the next back-out.
    Slide("FEToggleScreenX", 12);
    m_->FindAction("AcceptChanges")->function(nullptr, GuiArgNone());
    m_->FindAction("RequestBackout")->function(Window("Options"), GuiArgNone());
    EXPECT_EQ(g_options.screenX, 12);
}

TEST_F(OptionButtons, DebugMenuLinesNameTheirSwitch) {
    g_levelState.debugBits &= ~(DEBUG_GOD_MODE | 0x800u);
    EXPECT_EQ(Text("GetGodModeText"), "Invulnerability...OFF");
    m_->FindAction("ToggleGodMode")->function(nullptr, GuiArgNone());
    EXPECT_EQ(Text("GetGodModeText"), "Invulnerability...ON");
    m_->FindAction("ToggleSFX")->function(nullptr, GuiArgNone());
    EXPECT_EQ(Text("GetSFXText"), std::string(static_cast<const char*>(VxTextGet("SFX"))) + "...OFF");
    GuiWindow* entry = Window("ScreenXButton");  // index 1 among its siblings
    // The printed number is the sibling index plus one.
    EXPECT_EQ(Text("GetDebugOptionText", entry), "2. Draw Player Coords OFF");
    m_->FindAction("ToggleDebugOption")->function(entry, GuiArgNone());
    EXPECT_EQ(Text("GetDebugOptionText", entry), "2. Draw Player Coords ON");
    entry->button->sliderValue = -12;
    const std::string shake = Text("GetCameraShakeTxt", entry);
    EXPECT_EQ(shake.size(), 31u);  // 30 of padded label and the number, cut at the ring buffer's end
    // Of "-12" only the minus sign still fits.
    EXPECT_EQ(shake.substr(30), "-");
}

TEST_F(OptionButtons, ACheatCodeEnteredByPadFramesAppliesOnceAndFlashes) {
    GuiScriptWriter w;
    w.Begin("Window").Name("Start").Size(640, 480).Event("OnProcess", "ProcessCheats").End();
    ASSERT_EQ(LoadScript(1, w.Text()), 1);
    // Copies the hooks in place and swaps one, so the others stay as they were.
    ShellFrontendHooks f = g_shellFrontend;
    f.frontEndCheatNotice = FrontEndCheatNotice;
    ShellSetFrontendHooks(&f);
    ASSERT_EQ(m_->OpenWindow("Start", 1), 1);
    Frames(2);
    g_levelState.debugBits &= ~DEBUG_GOD_MODE;
    // Indexed by the code's characters 1 to 8; slot 0 is unused because a zero ends the string.
    // Several characters share a button: \3 and \4 both press 0x2000.
    static const u32 kPress[9] = {0, 0x8000, 0x1000, 0x2000, 0x2000, 0x4000, 0x8000, 0x1000, 0x4000};
    auto enter = [&](const char* code) {
        for (const char* c = code; *c; ++c) {
            Tap(kPress[(int)*c]);
            Frame();
        }
    };
    // Three stray presses, then cheat 0's code: up right right down left up
    // down (a fresh history reads as empty until ten presses fill it).
    Sounds().clear();
    enter("\1\3\1");
    // "\10" is octal for 8, the last slot. With the three stray presses this makes ten, which
    // fills the history on the final press.
    enter("\2\3\4\5\6\7\10");
    EXPECT_NE(g_levelState.debugBits & DEBUG_GOD_MODE, 0u);
    EXPECT_EQ(g_cheatState.mask, 1u);
    EXPECT_TRUE(Window("Flash")->IsOpen());
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "UnLock"), 1);
    ASSERT_NE(FrontEndIfAny(), nullptr);
    EXPECT_TRUE(FrontEndIfAny()->Test(FE_CHEAT_SHOWN));
    // Entered again: already applied, no second flash.
    Sounds().clear();
    // No stray presses are needed this time, as the history is already full.
    enter("\2\3\4\5\6\7\10");
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "UnLock"), 0);
}

}  // namespace
