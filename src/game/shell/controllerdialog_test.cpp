/*
 * Drives the controller dialogs and the device notices frame by frame through the test kit's
 * simulated devices. The fixture steps them in two ways: Update calls the dialog step alone with a
 * chosen menu word, while the kit's Frame and Frames also let plugged, unplugged and arrived
 * devices raise notices. Both act on the global dialog slots and notice state, which the tests
 * read directly. Timing matters throughout: a box ignores input until it has swung in, so tests
 * run enough frames before they press anything.
 */
#include <string>

#include "game/shell/controller_testkit.h"

namespace {

using controllertest::ControllerTest;
using controllertest::g_sounds;
using controllertest::kMsVendor;
using controllertest::kX360;

// Each entry is (slot index, button). The slot comes from pointer subtraction, which works because
// callbacks receive a pointer into g_controllerDialogs.
std::vector<std::pair<s32, s32>> g_selected;
void KeepSelect(ControllerDialog* d, s32 button) { g_selected.push_back({(s32)(d - g_controllerDialogs), button}); }

class DialogTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        // The list is a global that outlives each test, so without this a test would see the
        // selections of the one before.
        g_selected.clear();
    }
    // Dialog steps only, with a menu word, for n frames.
    void Update(int n, u32 menuWord = 0) {
        for (int i = 0; i < n; ++i) ControllerDialogsUpdate(dt_, menuWord);
    }
    bool ControlsHeld() const { return (g_levelState.gameFlags & GAME_FLAG_EXIT_HELD) != 0; }
    // Frames over a stretch of game time.
    void RunSeconds(f32 seconds) { Frames((int)(seconds / dt_)); }
};

TEST_F(DialogTest, FourSlotsAndAFifthIsRefused) {
    // Zero means the dialog was opened and is not a slot index: the reopening further down also
    // returns 0 although it lands in slot 2.
    for (int i = 0; i < CONTROLLER_DIALOGS; ++i)
        EXPECT_EQ(ControllerDialogOpen(SL_CTRL_CON, SL_OK, SL_OK, SL_NONE, SL_NONE, 0, nullptr, nullptr, 1.0f, 1.0f), 0);
    EXPECT_EQ(ControllerDialogOpen(SL_DLG_MISSING_T, SL_OK, SL_OK, SL_NONE, SL_NONE, 0, nullptr, nullptr, 1.0f, 1.0f),
              -1);
    EXPECT_EQ(OpenDialogs(), 4);
    EXPECT_EQ(DialogTitled("Dlg_MissingT"), nullptr);
    EXPECT_TRUE(ControllerDialogsActive());
    // A slot that has closed is free again for the next dialog.
    ControllerDialogCloseOk(&g_controllerDialogs[2], 0);
    // Closing runs at the same 3/64 a frame as opening: 21 frames reach 63/64, and the 22nd passes
    // 1 and frees the slot. The full time is needed even though this box was closed before it had
    // opened at all.
    Update(21);
    EXPECT_EQ(g_controllerDialogs[2].state, DIALOG_CLOSING);
    Update(1);
    EXPECT_EQ(g_controllerDialogs[2].state, DIALOG_FREE);
    EXPECT_EQ(ControllerDialogOpen(SL_DLG_MISSING_T, SL_OK, SL_OK, SL_NONE, SL_NONE, 0, nullptr, nullptr, 1.0f, 1.0f), 0);
    EXPECT_EQ(&g_controllerDialogs[2], DialogTitled("Dlg_MissingT"));
}

TEST_F(DialogTest, OpensInAThirdOfASecondAndTakesInputOnlyWhenOpen) {
    ControllerDialogOpen(SL_CTRL_CON, SL_DLG_RESET_DEV, SL_YES, SL_NO, SL_NONE, 0, nullptr, KeepSelect, 0.9f, 0.6f);
    const ControllerDialog& d = g_controllerDialogs[0];
    EXPECT_STREQ(d.title, "Ctrl_Con");
    EXPECT_STREQ(d.buttons[1], "No");
    EXPECT_EQ(d.buttons[2], nullptr);
    // 3 x (1/64) a frame: the box is still swinging in after 21 frames.
    EXPECT_TRUE(ControllerDialogsUpdate(dt_, MENU_SELECT | MENU_RIGHT));
    // With the update above this makes 21 frames, 63/64 of the way in. Select is sent on each of
    // them, so a single early delivery would show up in g_selected.
    Update(20, MENU_SELECT);
    EXPECT_EQ(d.state, DIALOG_OPENING);
    EXPECT_TRUE(g_selected.empty());
    EXPECT_EQ(d.selected, 0);
    Update(1);
    EXPECT_EQ(d.state, DIALOG_OPEN);
    Update(1, MENU_RIGHT);
    EXPECT_EQ(d.selected, 1);
    Update(1, MENU_SELECT);
    ASSERT_EQ(g_selected.size(), 1u);
    // Slot 0, button 1: the callback gets the selection as moved by the earlier right press, not
    // the one the dialog was opened with.
    EXPECT_EQ(g_selected[0], (std::pair<s32, s32>{0, 1}));
    EXPECT_EQ(g_sounds.back(), "SFX_MENUSELECT");
}

TEST_F(DialogTest, LeftAndRightSkipAbsentButtons) {
    struct Case {
        s32 b0, b1, b2, selected;
        u32 word;
        s32 expected;
    } cases[] = {
        {SL_OK, SL_NONE, SL_NONE, 0, MENU_LEFT, 0},   // one button stays
        {SL_OK, SL_NONE, SL_NONE, 0, MENU_RIGHT, 0},
        {SL_YES, SL_NO, SL_CANCEL, 0, MENU_LEFT, 2},  // wraps from 0 to 2
        {SL_YES, SL_NO, SL_CANCEL, 2, MENU_RIGHT, 0},
        {SL_YES, SL_NONE, SL_CANCEL, 0, MENU_RIGHT, 2},
        {SL_NONE, SL_NONE, SL_NONE, 0, MENU_RIGHT, 0},  // no button: the selection stays
    };
    for (const Case& c : cases) {
        // There are more cases than slots, and the checks read slot 0, so every case has to start
        // from an empty set.
        ControllerDialogsClear();
        ControllerDialogOpen(SL_CTRL_CON, SL_OK, c.b0, c.b1, c.b2, c.selected, nullptr, nullptr, 1.0f, 1.0f);
        Update(22);
        Update(1, c.word);
        EXPECT_EQ(g_controllerDialogs[0].selected, c.expected) << c.b0 << " " << c.b1 << " " << c.b2;
    }
    // Select without a select callback does nothing.
    g_sounds.clear();
    // Runs on the last case's dialog, still open in slot 0 with a null select callback.
    Update(1, MENU_SELECT);
    EXPECT_TRUE(g_sounds.empty());
    EXPECT_EQ(g_controllerDialogs[0].state, DIALOG_OPEN);
}

TEST_F(DialogTest, AnUnpluggedPadSwitchesThePlayerToTheKeyboard) {
    // Plugged in before the screen is set up, so that the player starts on pad 0 instead of the
    // keyboard.
    PlugXInput(0, kMsVendor, kX360);
    InitScreen();
    ASSERT_EQ(VxPadGetPort(0), 0);
    XiHeadlessDisconnect(0);
    Frame();
    const ControllerDialog* d = DialogTitled("Dlg_UCRemovedT");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->message, "Dlg_SwitchKB");
    EXPECT_STREQ(d->buttons[0], "Ok");
    EXPECT_EQ(g_controllerNotice.code, NOTICE_PAD_GONE);
    // The hold starts at 6 s and may already have lost a frame's time; two frames of slack put the
    // bound at 6 - 2/64 = 5.96875.
    EXPECT_GT(g_controllerNotice.arrivalHold, CONTROLLER_ARRIVAL_HOLD - 2 * dt_);
    EXPECT_TRUE(ControlsHeld());
    // Once the box is open the player is on the keyboard; a key closes the notice.
    Frames(24);
    // The switch comes from the dialog's update callback, which runs only while the box is open;
    // 24 frames cover the 22 it needs to swing in.
    EXPECT_EQ(VxPadGetPort(0), VX_INPUT_KEYBOARD_MOUSE);
    EXPECT_EQ(g_controllerScreen.currentDevice, VX_INPUT_KEYBOARD_MOUSE);
    EXPECT_NE(DialogTitled("Dlg_UCRemovedT"), nullptr);
    Tap(DIK_SPACE);
    EXPECT_EQ(g_controllerNotice.code, NOTICE_NONE);
    EXPECT_FALSE(ControlsHeld());
    // Closing the notice also ends the hold, so later arrivals are no longer dropped.
    EXPECT_EQ(g_controllerNotice.arrivalHold, 0.0f);
    Frames(24);
    EXPECT_FALSE(ControllerDialogsActive());
}

TEST_F(DialogTest, ArrivalsWithinSixSecondsOfALostPadAreIgnored) {
    int id = PlugXInput(0, kMsVendor, kX360);
    InitScreen();
    XiHeadlessDisconnect(0);
    DiHeadlessRemove(id);
    VxInputReenumerate();  // the pad's record goes
    Frame();
    ASSERT_EQ(g_controllerNotice.code, NOTICE_PAD_GONE);
    RunSeconds(2.0f);
    // Plugged straight back in: the re-enumeration names it, the watch drops it.
    PlugXInput(0, kMsVendor, kX360);
    VxInputReenumerate();
    EXPECT_EQ(VxInputArrivedDevice(), 0);
    Frame();
    // An ignored arrival is still consumed; left in place, it would raise its notice once the hold
    // ran out.
    EXPECT_EQ(VxInputArrivedDevice(), -1);
    EXPECT_EQ(g_controllerNotice.code, NOTICE_PAD_GONE);
    RunSeconds(3.0f);
    EXPECT_GT(g_controllerNotice.arrivalHold, 0.0f);
    // After the hold an arrival replaces the removal notice.
    RunSeconds(1.1f);
    EXPECT_LE(g_controllerNotice.arrivalHold, 0.0f);
    // The pad's real arrival was used up during the hold, so it is named again by hand.
    VxInputSetArrivedDevice(0);
    Frame();
    EXPECT_EQ(g_controllerNotice.code, NOTICE_PAD_ARRIVED);
    const ControllerDialog* d = DialogTitled("Dlg_UCInsertedT");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->message, "Dlg_UCInserted");
    // The replaced notice keeps its slot while it swings away, so both boxes exist for a while.
    const ControllerDialog* old = DialogTitled("Dlg_UCRemovedT");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->state, DIALOG_CLOSING);
    // A press on the new pad makes it the player's.
    Frames(24);
    XINPUT_GAMEPAD press = {};
    press.wButtons = XINPUT_GAMEPAD_A;
    XiHeadlessSetState(0, &press);
    Frames(2);
    XINPUT_GAMEPAD rest = {};
    XiHeadlessSetState(0, &rest);
    EXPECT_EQ(g_controllerNotice.code, NOTICE_NONE);
    EXPECT_EQ(VxPadGetPort(0), 0);
    EXPECT_EQ(g_controllerScreen.currentDevice, 0);
    EXPECT_EQ(g_controllerScreen.appliedContext, CONTROL_CONTEXT_MENU);
}

TEST_F(DialogTest, ThePlayersOwnDeviceArrivingRaisesNothing) {
    InitScreen();
    ASSERT_EQ(VxPadGetPort(0), VX_INPUT_KEYBOARD_MOUSE);
    // The arrival names the device the player already uses, so the watch clears it without a
    // notice.
    VxInputSetArrivedDevice(VX_INPUT_KEYBOARD_MOUSE);
    Frame();
    EXPECT_EQ(VxInputArrivedDevice(), -1);
    EXPECT_EQ(g_controllerNotice.code, NOTICE_NONE);
    EXPECT_FALSE(ControllerDialogsActive());
}

TEST_F(DialogTest, WithoutAKeyboardTheRemovalNoticeWaitsForADevice) {
    DiHeadlessSetKeyboardPresent(0);
    int pad = PlugXInput(0, kMsVendor, kX360);
    InitScreen();
    ASSERT_EQ(VxPadGetPort(0), 0);
    XiHeadlessDisconnect(0);
    DiHeadlessRemove(pad);
    Frame();
    const ControllerDialog* d = DialogTitled("Dlg_JPRemovedT");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->message, "Dlg_ConnectDev");
    // Still gone on the next frames: nothing more is raised.
    RunSeconds(7.0f);
    EXPECT_EQ(OpenDialogs(), 1);
    EXPECT_EQ(g_controllerNotice.code, NOTICE_PAD_GONE);
    // A controller plugged in: its notice takes over.
    int id = PlugJoystick(controllertest::kLogitechVendor, controllertest::kDualAction);
    VxInputReenumerate();
    EXPECT_EQ(VxInputArrivedDevice(), 4);
    Frame();
    EXPECT_EQ(g_controllerNotice.code, NOTICE_CONTROLLER_ARRIVED);
    EXPECT_NE(DialogTitled("Dlg_JPInsertedT"), nullptr);
    // Pulled out again before a press: the notice closes and the device
    // stays; the player still has none, so the removal notice is back.
    Frames(24);
    DiHeadlessRemove(id);
    Frame();
    const ControllerDialog* arrived = DialogTitled("Dlg_JPInsertedT");
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->state, DIALOG_CLOSING);
    EXPECT_NE(g_controllerScreen.currentDevice, 4);
    EXPECT_EQ(VxPadGetPort(0), -1);
    // The removal notice needs a second frame: its code, 3, is below the arrival's 5, so it can
    // come up only after the arrival notice has closed.
    Frame();
    EXPECT_EQ(g_controllerNotice.code, NOTICE_PAD_GONE);
}

TEST_F(DialogTest, ANoticeClosesTheScreenAndItsDialogs) {
    InitScreen();
    OpenScreen();
    ControllerDialogOpen(SL_CTRL_CON, SL_DLG_RESET_DEV, SL_YES, SL_NO, SL_NONE, 0, nullptr, nullptr, 0.9f, 0.6f);
    ControllerNotice(NOTICE_KEYBOARD_GONE);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_CLOSING);
    EXPECT_EQ(g_controllerDialogs[0].state, DIALOG_CLOSING);
    const ControllerDialog* d = DialogTitled("Dlg_KBRemovedT");
    ASSERT_NE(d, nullptr);
    // With no button to select, the notice relies on its update callback to notice a press.
    EXPECT_EQ(d->buttons[0], nullptr);
    // A lower code changes nothing.
    ControllerNotice(NOTICE_KEYBOARD_GONE);
    // The repeated code equals the one already up and so is refused. The two counted are the
    // notice and the earlier dialog, which is still closing.
    EXPECT_EQ(OpenDialogs(), 2);
    // Any device's press closes this one.
    Frames(24);
    Tap(DIK_W);
    EXPECT_EQ(g_controllerNotice.code, NOTICE_NONE);
    EXPECT_FALSE(ControlsHeld());
}

TEST_F(DialogTest, TheOverlayAndButtonScalesEaseWithTheFrameTime) {
    // The notice takes slot 0, which is why the dialog opened next is read from slot 1.
    ControllerNotice(NOTICE_PAD_ARRIVED);
    ControllerDialogOpen(SL_CTRL_CON, SL_OK, SL_YES, SL_NO, SL_NONE, 1, nullptr, nullptr, 1.0f, 1.0f);
    ControllerDialogsDraw(0.125f);
    // The overlay moves at 4 a second: 4 x 0.125 = 0.5. Two more steps would give 1.5, so the
    // later check also shows that it stops at its target of 1.
    EXPECT_FLOAT_EQ(g_controllerNotice.overlay, 0.5f);
    ControllerDialogsDraw(0.125f);
    ControllerDialogsDraw(0.125f);
    EXPECT_FLOAT_EQ(g_controllerNotice.overlay, 1.0f);
    const ControllerDialog& d = g_controllerDialogs[1];
    // Only the selected button, 1, grows to 1.3; the other stays at 1. Drawing alone eases the
    // scales, as no dialog update runs here.
    EXPECT_FLOAT_EQ(d.buttonScales[1], CONTROLLER_BUTTON_GROW);
    EXPECT_FLOAT_EQ(d.buttonScales[0], 1.0f);
}

}  // namespace
