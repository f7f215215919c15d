#include <algorithm>
#include <cstring>

#include "game/shell/controller_testkit.h"

#include "game/shell/shellhooks.h"

namespace {

using controllertest::ControllerTest;
using controllertest::g_sounds;
using controllertest::kMsVendor;
using controllertest::kX360;

// Logical controls of the game's list (gamemain's DefaultControlMappings).
constexpr int kCursorUp = 8, kBack = 12, kSelect = 14, kStart = 22, kInfo = 23;

class RemapTest : public ControllerTest {};

TEST_F(RemapTest, CaptureAssignsTheKeyAndSettlesBeforeTakingInputAgain) {
    InitScreen();
    ASSERT_EQ(VxPadGetPort(0), VX_INPUT_KEYBOARD_MOUSE);
    OpenScreen();
    SelectRow("Info");
    Tap(DIK_RETURN, 0);
    EXPECT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_WAIT_INPUT);
    // Three quiet frames pass before the wait takes a press; then K is captured.
    Frames(4);
    Key(DIK_K, true);
    Frame();
    EXPECT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_BROWSE);
    EXPECT_EQ(Entry(0, kInfo).kind, VXCK_KEYDIGITAL);
    EXPECT_EQ(Entry(0, kInfo).index, DIK_K);
    EXPECT_EQ(Entry(1, kInfo).index, DIK_RETURN);  // other contexts keep theirs

    // Holding the key just assigned keeps the screen settling: a down press
    // meanwhile is not taken, nor is K given to another row.
    const int row = Group().selectedItem;
    Key(DIK_DOWN, true);
    Frames(10);
    Key(DIK_DOWN, false);
    Frames(2);
    EXPECT_EQ(Group().selectedItem, row);
    EXPECT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_BROWSE);
    Key(DIK_K, false);
    // A press within the three quiet frames after the release restarts the wait.
    Frames(1);
    Tap(DIK_DOWN, 0);
    Frames(2);
    EXPECT_EQ(Group().selectedItem, row);
    Frames(2);
    Tap(DIK_DOWN, 0);
    EXPECT_EQ(Group().selectedItem, row + 1);
    EXPECT_EQ(g_sounds.back(), "SFX_MENUMOVE");
}

TEST_F(RemapTest, AHeldDirectionRepeatsAfterHalfASecondThenEveryTenth) {
    InitScreen();
    OpenScreen();
    // 1/64 s frames: the repeat timer starts at 0.5 s, then gains 0.1 s at each repeat.
    std::vector<int> moves;
    int last = Group().selectedItem;
    Key(DIK_DOWN, true);
    for (int f = 0; f <= 60; ++f) {
        Frame();
        if (Group().selectedItem != last) moves.push_back(f);
        last = Group().selectedItem;
    }
    Key(DIK_DOWN, false);
    EXPECT_EQ(moves, (std::vector<int>{0, 32, 39, 45, 52, 58}));
}

TEST_F(RemapTest, UpAndRightTogetherMoveUpOnly) {
    InitScreen();
    OpenScreen();
    const int group = g_controllerScreen.currentGroup, row = Group().selectedItem;
    Key(DIK_UP, true);
    Key(DIK_RIGHT, true);
    Frame();
    Key(DIK_UP, false);
    Key(DIK_RIGHT, false);
    EXPECT_EQ(g_controllerScreen.currentGroup, group);
    EXPECT_EQ(Group().selectedItem, row - 1);
    // Right alone changes the group and slides the box to its side.
    Tap(DIK_RIGHT);
    EXPECT_EQ(g_controllerScreen.currentGroup, group + 1);
    EXPECT_EQ(g_controllerScreen.targetOffset, g_controlGroups[group + 1].sideX);
}

TEST_F(RemapTest, TheStartRowGoesToAllFourTablesAndTheMenuStartCannotBeReassigned) {
    g_controllerScreen.currentGroup = CONTROL_CONTEXT_MENU;
    InitScreen();
    OpenScreen();
    // Up from "Cancel" skips the rows the keyboard hides (vibration, dead zone).
    for (int i = 0; i < 4; ++i) Tap(DIK_UP);
    ASSERT_EQ(std::string(g_controlActionLabels[(int)Row().label]), "Start_MenuOp");
    Tap(DIK_RETURN);
    Key(DIK_F5, true);
    Frame();
    Key(DIK_F5, false);
    Frames(4);
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        EXPECT_EQ(Entry(k, kStart).kind, VXCK_KEYDIGITAL) << k;
        EXPECT_EQ(Entry(k, kStart).index, DIK_F5) << k;
    }

    // F5 is now the menus' start: it cannot go to another row.
    SelectRow("Cursor_U");
    Tap(DIK_RETURN);
    Tap(DIK_F5);
    const ControllerDialog* d = DialogTitled("Ctrl_Con");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->message, "Dlg_CantChangeThis");
    EXPECT_STREQ(d->buttons[0], "Ok");
    EXPECT_EQ(d->buttons[1], nullptr);
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kCursorUp).index, DIK_UP);
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kStart).index, DIK_F5);
    // The dialog takes select once it is open, and closes.
    Frames(24);
    Tap(DIK_RETURN, 30);
    EXPECT_EQ(OpenDialogs(), 0);

    // Start pressed while waiting leaves the row as it was.
    Tap(DIK_RETURN);
    ASSERT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_WAIT_INPUT);
    Tap(DIK_ESCAPE);
    EXPECT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_BROWSE);
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kCursorUp).index, DIK_UP);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_READY);
}

TEST_F(RemapTest, ResetThenCancelLeavesWithoutSavingAndResetThenAcceptSavesTheLayout) {
    InitScreen();
    OpenScreen();
    SelectRow("Info");
    Tap(DIK_RETURN);
    Tap(DIK_K);
    ASSERT_EQ(Entry(0, kInfo).index, DIK_K);

    SelectRow("ResetDev");
    Tap(DIK_RETURN);
    const ControllerDialog* d = DialogTitled("Ctrl_Con");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->message, "Dlg_ResetDev");
    Frames(24);
    Tap(DIK_RETURN, 30);  // "Yes"
    EXPECT_EQ(Entry(0, kInfo).index, DIK_RETURN);
    // Nothing to save now: changing the device asks nothing.
    SelectRow("Change_Dev");
    Tap(DIK_RETURN);
    EXPECT_EQ(OpenDialogs(), 0);
    EXPECT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_WAIT_DEVICE);
    Tap(DIK_ESCAPE);
    EXPECT_EQ(g_controllerScreen.editMode, CONTROL_EDIT_BROWSE);

    SelectRow("Cancel");
    Tap(DIK_RETURN);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_CLOSING);
    EXPECT_TRUE(SavedMappings().empty());
    Frames(200);
    EXPECT_FALSE(ControllerScreenIsActive());

    // Reset, then accept: the reset layout is written for all four contexts.
    OpenScreen();
    SelectRow("Info");
    Tap(DIK_RETURN);
    Tap(DIK_K);
    SelectRow("ResetDev");
    Tap(DIK_RETURN);
    Frames(24);
    Tap(DIK_RETURN, 30);
    SelectRow("Accept");
    Tap(DIK_RETURN);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_CLOSING);
    std::vector<VxControlMapping> saved = SavedMappings();
    ASSERT_EQ(saved.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(saved[k].productId, 1u);
        EXPECT_EQ(saved[k].version, 3 - k);  // newest first
    }
    EXPECT_EQ(saved[3].digital[8].kind, VXCK_KEYDIGITAL);
    EXPECT_EQ(saved[3].digital[8].index, DIK_RETURN);
    EXPECT_EQ(saved[3].keyMouseSetting, 5);
}

TEST_F(RemapTest, SettingsStopAtTheirBounds) {
    InitScreen();
    OpenScreen();
    struct Case {
        s32 mode;
        f32 start;
        u32 buttons;
        f32 expected;
        const char* sound;
    } cases[] = {
        {CONTROL_EDIT_MOUSE, 10.0f, MENU_RIGHT, 10.0f, "SFX_MENUBACK"},
        {CONTROL_EDIT_MOUSE, 9.0f, MENU_UP, 10.0f, "SFX_MENUSELECT"},
        {CONTROL_EDIT_MOUSE, 1.0f, MENU_LEFT, 1.0f, "SFX_MENUBACK"},
        {CONTROL_EDIT_DEADZONE, 100.0f, MENU_UP, 100.0f, "SFX_MENUBACK"},
        {CONTROL_EDIT_DEADZONE, 97.0f, MENU_RIGHT, 100.0f, "SFX_MENUBACK"},
        {CONTROL_EDIT_DEADZONE, 1.0f, MENU_DOWN, 1.0f, "SFX_MENUBACK"},
        {CONTROL_EDIT_DEADZONE, 50.0f, MENU_DOWN, 45.0f, "SFX_MENUSELECT"},
    };
    VxPad* pad = VxPadCreate(0, 0);
    for (const Case& c : cases) {
        ControllerScreenState& s = g_controllerScreen;
        s.editMode = c.mode;
        f32& value = c.mode == CONTROL_EDIT_MOUSE ? s.mouseSensitivity : s.deadZone;
        value = c.start;
        s.settleCount = 0;
        s.lastWord = 0;
        pad->buttons = c.buttons;
        g_sounds.clear();
        ControllerScreenInput(dt_, pad);
        EXPECT_EQ(value, c.expected) << c.start;
        ASSERT_EQ(g_sounds.size(), 1u);
        EXPECT_EQ(g_sounds[0], c.sound);
        EXPECT_EQ(s.editMode, c.mode);
    }
    // Start gives the value back as it was when the adjustment began.
    ControllerScreenState& s = g_controllerScreen;
    s.editMode = CONTROL_EDIT_DEADZONE;
    s.savedValue = 40.0f;
    s.deadZone = 70.0f;
    s.lastWord = 0;
    pad->buttons = MENU_START;
    ControllerScreenInput(dt_, pad);
    EXPECT_EQ(s.deadZone, 40.0f);
    EXPECT_EQ(s.editMode, CONTROL_EDIT_BROWSE);
    VX_MEM_FREE(pad);
}

TEST_F(RemapTest, TheMenuGroupShowsTheSettingsOfTheDevice) {
    PlugXInput(0, kMsVendor, kX360);
    PlugJoystick(controllertest::kLogitechVendor, controllertest::kDualAction);
    InitScreen();
    struct Case {
        s32 device;
        bool deadZone, mouse, vibrate;
    } cases[] = {
        {VX_INPUT_KEYBOARD_MOUSE, false, true, false},
        {0, true, false, true},
        {4, true, false, false},
    };
    for (const Case& c : cases) {
        g_controllerScreen.currentDevice = c.device;
        ControlItemsUpdateVisibility();
        const ControlGroup& g = g_controlGroups[CONTROL_CONTEXT_MENU];
        int visible = 0;
        for (int i = 0; i < g.itemCount; ++i) {
            const ControlItem& r = g.items[i];
            visible += r.visible;
            if (r.kind == CONTROL_ITEM_DEADZONE) {
                EXPECT_EQ(r.visible != 0, c.deadZone) << c.device;
            } else if (r.kind == CONTROL_ITEM_MOUSE) {
                EXPECT_EQ(r.visible != 0, c.mouse) << c.device;
            } else if (r.kind == CONTROL_ITEM_TOGGLE) {
                EXPECT_EQ(r.visible != 0, c.vibrate) << c.device;
            }
        }
        EXPECT_EQ(g.visibleCount, visible);
        EXPECT_TRUE(g.items[g.selectedItem].visible);
    }
}

TEST_F(RemapTest, AMappingSavedForContextZeroOnlyIsCopiedToAllFourAndSavedBack) {
    PlugXInput(0, kMsVendor, kX360);
    InitScreen(false);
    VxPadSetPort(0, 0);
    Frame();
    OpenScreen();
    // The pad's built-in record is context 0 only: each group's rows take its entries.
    const int accel = 14;  // button 6 in the car's rows
    EXPECT_NE(Entry(0, accel).kind, VXCK_NOTSET);
    EXPECT_EQ(Entry(1, accel).kind, Entry(0, accel).kind);
    EXPECT_EQ(Entry(1, accel).index, Entry(0, accel).index);
    // XInput pads get Back on pad button 6 in the menus.
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kBack).kind, VXCK_PADDIGITAL);
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kBack).index, 6);
    std::vector<VxControlMapping> saved = SavedMappings(0x028E045Eu);
    ASSERT_EQ(saved.size(), 4u);
    std::vector<int> schemes;
    for (const VxControlMapping& m : saved) {
        EXPECT_EQ(m.productId, 0x028E045Eu);
        schemes.push_back(m.version);
    }
    std::sort(schemes.begin(), schemes.end());
    EXPECT_EQ(schemes, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RemapTest, AGenericControllerGetsOnlyTheMenusAndCannotLeaveUntilMapped) {
    int id = PlugJoystick(0x1234, 0x5678, "Generic Pad");
    InitScreen();
    ASSERT_EQ(VxPadGetPort(0), 4);
    OpenScreen();
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, 0).kind, VXCK_PADANALOGUEPOS);  // stick axis 1
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, 0).index, 1);
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, 2).index, 0);                   // stick axis 0
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kCursorUp).index, VX_INPUT_HAT_BUTTON);
    EXPECT_EQ(Entry(CONTROL_CONTEXT_MENU, kSelect).index, 0);
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < VX_INPUT_CONTROLS; ++v) EXPECT_EQ(Entry(k, v).kind, VXCK_NOTSET) << k << " " << v;
    EXPECT_FALSE(ControlMappingComplete());

    // Hat up to "Accept", button 0 to select: refused with the missing-controls dialog.
    DIJOYSTATE2 st = RestState();
    st.pov[0] = 0;
    DiHeadlessSetJoyState(id, &st);
    Frame();
    st = RestState();
    DiHeadlessSetJoyState(id, &st);
    Frames(4);
    ASSERT_EQ(Row().kind, CONTROL_ITEM_BUTTON);
    ASSERT_EQ(Row().sub, CONTROL_BUTTON_ACCEPT);
    st.buttons[0] = 0x80;
    DiHeadlessSetJoyState(id, &st);
    Frame();
    EXPECT_NE(DialogTitled("Dlg_MissingT"), nullptr);
    EXPECT_EQ(g_controllerScreen.showMissing, 1);
    EXPECT_EQ(g_controllerScreen.screenState, CONTROL_SCREEN_READY);
}

TEST_F(RemapTest, ChangingDeviceWithUnsavedEditsAsksFirst) {
    int id = PlugJoystick(controllertest::kLogitechVendor, controllertest::kDualAction);
    InitScreen();
    g_shellController.deviceInitialSelect(0);
    VxPadSetPort(0, VX_INPUT_KEYBOARD_MOUSE);
    Frame();
    OpenScreen();
    SelectRow("Info");
    Tap(DIK_RETURN);
    Tap(DIK_K);
    // Waiting for an input, the joystick's button answers: the edits are unsaved.
    Tap(DIK_RETURN);
    DIJOYSTATE2 st = RestState();
    st.buttons[2] = 0x80;
    DiHeadlessSetJoyState(id, &st);
    Frame();
    DiHeadlessSetJoyState(id, &(st = RestState()));
    const ControllerDialog* d = DialogTitled("Ctrl_Con");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->message, "Dlg_SaveCtrlChanges");
    EXPECT_EQ(g_controllerScreen.pendingDevice, 4);
    EXPECT_EQ(Entry(0, kInfo).index, DIK_K);
    // "Yes": the keyboard's edits are saved, then the joystick becomes the device.
    Frames(24);
    Tap(DIK_RETURN, 30);
    EXPECT_EQ(g_controllerScreen.currentDevice, 4);
    EXPECT_EQ(VxPadGetPort(0), 4);
    bool keptK = false;
    for (const VxControlMapping& m : SavedMappings())
        if (m.productId == 1 && m.version == 0) keptK = m.digital[8].index == DIK_K;
    EXPECT_TRUE(keptK);
}

TEST_F(RemapTest, TheSchemeFollowsMenusAndFormsAndAppliesOnlyOnChange) {
    InitScreen();
    VxInputSystem* sys = VxInputGetSystem();
    VxInputDevice& dev = sys->devices[VX_INPUT_KEYBOARD_MOUSE];
    ControlSchemeRequest(1);  // robot
    ControlSchemeUpdate(false, false);
    EXPECT_EQ(g_controllerScreen.appliedContext, 0);
    EXPECT_EQ(dev.controls[kInfo].index, DIK_RETURN);
    // The same call again applies nothing: a changed live entry stays.
    dev.controls[kInfo].index = DIK_Z;
    ControlSchemeUpdate(false, false);
    EXPECT_EQ(dev.controls[kInfo].index, DIK_Z);
    // Driving a car: the next update applies the car's table.
    ControlSchemeRequest(2);
    ControlSchemeUpdate(false, false);
    EXPECT_EQ(g_controllerScreen.appliedContext, 1);
    EXPECT_EQ(g_controllerScreen.previousContext, 0);
    EXPECT_EQ(dev.controls[kInfo].index, DIK_RETURN);
    EXPECT_EQ(dev.controls[kSelect].index, DIK_W);  // "Accel" on W
    // A menu up switches to the menu table; forcing applies even unchanged.
    ControlSchemeUpdate(true, false);
    EXPECT_EQ(g_controllerScreen.appliedContext, CONTROL_CONTEXT_MENU);
    EXPECT_EQ(sys->menuMode, 1);
    dev.controls[kSelect].index = DIK_Z;
    ControlSchemeUpdate(true, true);
    EXPECT_EQ(dev.controls[kSelect].index, DIK_RETURN);
}

// The program starts with the screen's state as the loader leaves it, not
// reset: a level started straight from the command line has no menu up on
// its first frame, and that frame must still give the keyboard the robot's
// table. There the transform is the mouse wheel (pad bit 0x10, which the
// menu's table gives to Backspace).
TEST_F(RemapTest, AStraightLevelStartAppliesTheFormsTableAndTheWheelTransforms) {
    g_controllerScreen = ControllerScreenState{};
    DiHeadlessSetMousePresent(1, 3, 3);
    InitScreen();
    ASSERT_EQ(VxPadGetPort(0), VX_INPUT_KEYBOARD_MOUSE);
    VxInputDevice& dev = VxInputGetSystem()->devices[VX_INPUT_KEYBOARD_MOUSE];
    ControlSchemeRequest(1);  // the robot
    ControlSchemeUpdate(false, false);
    EXPECT_EQ(g_controllerScreen.appliedContext, 0);
    EXPECT_EQ(VxInputGetSystem()->menuMode, 0);
    EXPECT_EQ(dev.controls[kSelect].index, DIK_SPACE);  // "Jump2"

    struct Case {
        const char* what;
        int key;    // held for the frame, 0 none
        int wheel;  // the wheel's position for the frame
        bool transforms;
    };
    const Case cases[] = {
        {"a notch up", 0, 120, true},
        {"a notch down", 0, 0, false},
        {"Backspace", DIK_BACK, 0, false},
    };
    for (const Case& c : cases) {
        if (c.key) Key(c.key, true);
        DiHeadlessSetMouse(0, 0, c.wheel, 0);
        Frame();
        EXPECT_EQ((pad_->pressed & 0x10u) != 0, c.transforms) << c.what;
        if (c.key) Key(c.key, false);
        Frames(2);
    }
}

}  // namespace
