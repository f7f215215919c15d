// Control remapping.
//
// The controller screen edits the mappings of one device: the device
// attached to logical pad 0, the player's. Its four context tables (robot,
// ground vehicle, aircraft, menus) are the input layer's edit tables 0 to 3;
// a group of rows shows each. A row maps one logical control (found at
// start-up by its logical kind and its axis or button index), or adjusts the
// mouse sensitivity, the dead zone or the vibration switch, or is one of the
// four screen buttons (accept, cancel, change device, reset device).
//
// The screen runs through the states closed, opening, changing group, ready
// and closing; it takes input only when ready, and only after three quiet
// frames in a row on every device (the settle count), so that the press that
// chose a row is never taken as the row's new input. A held direction
// repeats after 0.5 s and then every 0.1 s.
//
// Mappings live in the input layer's records, one per device and scheme
// (the scheme is the context number); "Mappings.dat" is written when the
// player accepts, and when a device's mappings had to be made or migrated
// (a device saved with only a context-0 mapping gets all four). Every frame
// the game says whether a menu is up and which form the player is in, and
// the matching context table goes into the device's live table.
//
// Main thread only.
#include <cstring>

#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/guihooks.h"
#include "pc/audio.h"
#include "pc/pcconfig.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "platform/dinput/dikeys.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

// Action labels, in the order of the label list.
enum ActionLabel : s8 {
    // Each value is a row's label and indexes kActionLabelNames, so both lists must keep the same
    // order: AL_ACCEL is 8 and entry 8 there is "Accel".
    AL_CURSOR_U, AL_CURSOR_D, AL_CURSOR_L, AL_CURSOR_R, AL_SEL_MENUOP, AL_START_MENUOP, AL_SELECT_MENUOP,
    AL_BACK_MENUOP, AL_ACCEL, AL_REVERSE, AL_HANDBRAKE, AL_BOOST, AL_WEAPONA, AL_WEAPONB, AL_STEER_L,
    AL_STEER_R, AL_HORN, AL_REARVIEW, AL_HEIGHT_U, AL_HEIGHT_D, AL_STRAFE, AL_TARGET_LOCK, AL_ATTACK_A,
    AL_ATTACK_B, AL_JUMP2, AL_SLAM, AL_JUMP_SLAMA, AL_JUMP_SLAMB, AL_DODGE, AL_PICKUP2, AL_TRANSFORM,
    AL_BLOCK2, AL_BLOCK_HOLD, AL_ACTION, AL_INFO, AL_CAMERA_L, AL_CAMERA_R, AL_CAMERA_U, AL_CAMERA_D,
    AL_TURN_L, AL_TURN_R, AL_MOVE_FORW, AL_MOVE_BACK, AL_DECELERATE, AL_STRAF_L, AL_STRAF_R, AL_NOSE_U,
    AL_NOSE_D, AL_RUDDER_L, AL_RUDDER_R,
};

// Keys for VxTextGet, looked up by ControlItemsBind. That function reads the first character of
// each entry without a null test, so the list must fill all CONTROL_ACTION_LABELS places.
const char* const kActionLabelNames[CONTROL_ACTION_LABELS] = {
    "Cursor_U", "Cursor_D", "Cursor_L", "Cursor_R", "Sel_MenuOp", "Start_MenuOp", "Select_MenuOp",
    "Back_MenuOp", "Accel", "Reverse", "Handbrake", "Boost", "WeaponA", "WeaponB", "Steer_L", "Steer_R",
    "Horn", "RearView", "Height_U", "Height_D", "Strafe", "Target_Lock", "Attack_A", "Attack_B", "Jump2",
    "Slam", "Jump_SlamA", "Jump_SlamB", "Dodge", "Pickup2", "Transform", "Block2", "Block_Hold", "Action",
    "Info", "Camera_L", "Camera_R", "Camera_U", "Camera_D", "Turn_L", "Turn_R", "Move_Forw", "Move_Back",
    "Decelerate", "Straf_L", "Straf_R", "Nose_U", "Nose_D", "Rudder_L", "Rudder_R",
};

// The sub value of a control row. LogicalControlOf compares it with the kind that
// VxInputGetControl reports, so these numbers have to agree with the input layer's.
constexpr s8 kNeg = 1, kPos = 2, kButton = 3;
constexpr s8 kStartButton = 11;  // the start row's button index: written into every context
// The robot, car and aircraft Transform rows use index 4 too, so they bind to the same logical
// control as the menus' Back row. The contexts stay apart because each has its own table.
constexpr s8 kBackButton = 4;
constexpr f32 kDeadZoneDefault = 32.0f;
constexpr f32 kSensitivityDefault = 5.0f;
// Serves both as the sub value of the vibration row and as the index of its switch in the toggles
// array.
constexpr s32 kVibrationToggle = 1;

// Rows start visible, with logical control -1 (unbound) and highlight scale 1. ControlItemsBind
// fills in the logical control later from the half and the axis given here.
constexpr ControlItem Axis(s8 label, s8 half, s8 axis, s8 mouseMode = 0) {
    return ControlItem{CONTROL_ITEM_CONTROL, half, axis, label, mouseMode, 1, -1, 1.0f};
}
constexpr ControlItem Button(s8 label, s8 button) {
    return ControlItem{CONTROL_ITEM_CONTROL, kButton, button, label, 0, 1, -1, 1.0f};
}
// The label comes from the screen's SL_ list here, not from the action labels. The sub value picks
// the screen button or the toggle.
constexpr ControlItem Setting(s8 kind, s8 sub, s8 label) { return ControlItem{kind, sub, 0, label, 0, 1, -1, 1.0f}; }

// These four must stay last and in this order. The default selection is itemCount - 3, which is
// Cancel: with the robot's 21 rows that is row 18, after Accept at 17.
#define SCREEN_BUTTONS                                                        \
    Setting(CONTROL_ITEM_BUTTON, CONTROL_BUTTON_ACCEPT, SL_ACCEPT),           \
        Setting(CONTROL_ITEM_BUTTON, CONTROL_BUTTON_CANCEL, SL_CANCEL),       \
        Setting(CONTROL_ITEM_BUTTON, CONTROL_BUTTON_CHANGE_DEVICE, SL_CHANGE_DEV), \
        Setting(CONTROL_ITEM_BUTTON, CONTROL_BUTTON_RESET_DEVICE, SL_RESET_DEV)

// The order of the rows is the order in which up and down walk through them. The two halves of an
// axis are separate rows, so each direction can be given its own input.
ControlItem g_robotRows[] = {
    Axis(AL_CAMERA_L, kNeg, 2), Axis(AL_CAMERA_R, kPos, 2), Axis(AL_CAMERA_U, kNeg, 3),
    Axis(AL_CAMERA_D, kPos, 3), Axis(AL_STRAF_L, kNeg, 0), Axis(AL_STRAF_R, kPos, 0),
    Axis(AL_MOVE_FORW, kNeg, 1), Axis(AL_MOVE_BACK, kPos, 1), Button(AL_WEAPONA, 3), Button(AL_WEAPONB, 1),
    Button(AL_ATTACK_A, 7), Button(AL_ATTACK_B, 5), Button(AL_JUMP2, 6), Button(AL_BLOCK2, 0),
    Button(AL_TRANSFORM, 4), Button(AL_TARGET_LOCK, 2), Button(AL_INFO, 8), SCREEN_BUTTONS,
};
// Steering has its own buttons, 15 and 13, beside the turn axis 0. Those are the same indices as
// the menus' cursor left and right, so the rows share logical controls but not mappings.
ControlItem g_carRows[] = {
    Axis(AL_CAMERA_L, kNeg, 2), Axis(AL_CAMERA_R, kPos, 2), Axis(AL_CAMERA_U, kNeg, 3),
    Axis(AL_CAMERA_D, kPos, 3), Axis(AL_TURN_L, kNeg, 0), Axis(AL_TURN_R, kPos, 0), Button(AL_ACCEL, 6),
    Button(AL_REVERSE, 7), Button(AL_HANDBRAKE, 0), Button(AL_BOOST, 2), Button(AL_WEAPONA, 3),
    Button(AL_WEAPONB, 1), Button(AL_STEER_L, 15), Button(AL_STEER_R, 13), Button(AL_HORN, 5),
    Button(AL_REARVIEW, 14), Button(AL_TRANSFORM, 4), Button(AL_INFO, 8), SCREEN_BUTTONS,
};
// The last argument, 2, is the mouse axis mode. ControlSchemeApply passes it on when a mouse axis
// drives the row; the axis rows of the other groups keep the default 0.
ControlItem g_airRows[] = {
    Axis(AL_ACCEL, kNeg, 1, 2), Axis(AL_DECELERATE, kPos, 1, 2), Axis(AL_STRAF_L, kNeg, 0, 2),
    Axis(AL_STRAF_R, kPos, 0, 2), Axis(AL_NOSE_U, kNeg, 3, 2), Axis(AL_NOSE_D, kPos, 3, 2),
    Axis(AL_RUDDER_L, kNeg, 2, 2), Axis(AL_RUDDER_R, kPos, 2, 2), Button(AL_WEAPONA, 3), Button(AL_WEAPONB, 1),
    Button(AL_BOOST, 6), Button(AL_TRANSFORM, 4), Button(AL_TARGET_LOCK, 2), Button(AL_INFO, 8),
    SCREEN_BUTTONS,
};
// The one group with settings rows, and so the one where ControlItemsUpdateVisibility hides rows.
// A keyboard sees 12 of the 14, without dead zone and vibration; a pad with motors sees 13,
// without mouse sensitivity.
ControlItem g_menuRows[] = {
    Button(AL_CURSOR_U, 12), Button(AL_CURSOR_D, 14), Button(AL_CURSOR_L, 15), Button(AL_CURSOR_R, 13),
    Button(AL_SEL_MENUOP, 6), Button(AL_START_MENUOP, kStartButton), Button(AL_BACK_MENUOP, kBackButton),
    Setting(CONTROL_ITEM_DEADZONE, 0, SL_DEAD_ZONE), Setting(CONTROL_ITEM_MOUSE, 0, SL_MOUSE_SENSE),
    Setting(CONTROL_ITEM_TOGGLE, kVibrationToggle, SL_VIBRATE), SCREEN_BUTTONS,
};
#undef SCREEN_BUTTONS

constexpr int kRobotRows = sizeof g_robotRows / sizeof g_robotRows[0];
constexpr int kCarRows = sizeof g_carRows / sizeof g_carRows[0];
constexpr int kAirRows = sizeof g_airRows / sizeof g_airRows[0];
constexpr int kMenuRows = sizeof g_menuRows / sizeof g_menuRows[0];
// Catches a row added or lost by accident. The counts are the control and settings rows plus the
// four screen buttons, for example 17 + 4 for the robot and 7 + 3 + 4 for the menus.
static_assert(kRobotRows == 21 && kCarRows == 22 && kAirRows == 18 && kMenuRows == 14, "rows of the groups");

// ---- the built-in keyboard-and-mouse layouts ------------------------------------------

constexpr VxAnalogueEntry KeyPair(u8 negative, u8 positive) { return {VXCK_KEYANALOGUEPAIR, negative, positive}; }
// A mouse axis covers both directions by itself, so the same axis number fills the negative and
// the positive place.
constexpr VxAnalogueEntry MouseAxis(u8 axis) { return {VXCK_MOUSEMOVEPOS, axis, axis}; }
constexpr VxDigitalEntry Key(u8 code) { return {VXCK_KEYDIGITAL, code}; }
constexpr VxDigitalEntry MouseButton(u8 n) { return {VXCK_MOUSEDIGITAL, n}; }
// A mouse movement used as a button: the entry names mouse axis 2 in a digital slot.
constexpr VxDigitalEntry Wheel() { return {VXCK_MOUSEMOVEPOS, 2}; }
constexpr VxAnalogueEntry kNoAxis = {VXCK_NOTSET, 0, 0};
constexpr VxDigitalEntry kNoButton = {VXCK_NOTSET, 0};

// The first four arguments are the analogue entries for axes 0 to 3 and the rest are digital
// entries by position. A button's place in the list is its index in the row tables, so unused
// places need kNoButton to keep later ones aligned.
#define KEYBOARD_MOUSE(scheme, a0, a1, a2, a3, ...)                                                       \
    VxControlMapping {                                                                                    \
        "KeyboardMouse", 1u, 0u, 0u, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}, 255, 0, 0, 0, 5, scheme, 0u,   \
            {a0, a1, a2, a3, kNoAxis, kNoAxis, kNoAxis, kNoAxis}, { __VA_ARGS__ }                         \
    }

}  // namespace

// The position in the array must equal the scheme number, because ControlResetChoice applies entry
// k to context k. In the menu layout, digital entries 4, 6 and 11 are Backspace, Return and
// Escape, matching the Back, Select and Start rows, and 12 to 15 are the arrows in the order up,
// right, down, left.
const VxControlMapping g_keyboardMouseMappings[CONTROL_CONTEXTS] = {
    KEYBOARD_MOUSE(0, KeyPair(DIK_A, DIK_D), KeyPair(DIK_W, DIK_S), MouseAxis(0), MouseAxis(1),
                   Key(DIK_LSHIFT), MouseButton(0), MouseButton(2), MouseButton(1), Wheel(), Key(DIK_Q),
                   Key(DIK_SPACE), Key(DIK_E), Key(DIK_RETURN), kNoButton, kNoButton, Key(DIK_ESCAPE),
                   Key(DIK_F1), kNoButton, kNoButton, kNoButton),
    KEYBOARD_MOUSE(1, KeyPair(DIK_A, DIK_D), kNoAxis, MouseAxis(0), MouseAxis(1), Key(DIK_SPACE),
                   MouseButton(0), Key(DIK_LSHIFT), MouseButton(1), Wheel(), Key(DIK_CAPITAL), Key(DIK_W),
                   Key(DIK_S), Key(DIK_RETURN), kNoButton, kNoButton, Key(DIK_ESCAPE), Key(DIK_F1), Key(DIK_E),
                   Key(DIK_R), Key(DIK_Q)),
    KEYBOARD_MOUSE(2, MouseAxis(0), KeyPair(DIK_W, DIK_S), KeyPair(DIK_A, DIK_D), MouseAxis(1), kNoButton,
                   MouseButton(0), MouseButton(2), MouseButton(1), Wheel(), kNoButton, Key(DIK_Q), Key(DIK_E),
                   Key(DIK_RETURN), kNoButton, kNoButton, Key(DIK_ESCAPE), Key(DIK_F1), kNoButton, kNoButton,
                   kNoButton),
    KEYBOARD_MOUSE(3, KeyPair(DIK_A, DIK_D), KeyPair(DIK_W, DIK_S), KeyPair(DIK_LEFT, DIK_RIGHT),
                   KeyPair(DIK_DOWN, DIK_UP), kNoButton, kNoButton, kNoButton, kNoButton, Key(DIK_BACK),
                   kNoButton, Key(DIK_RETURN), kNoButton, Key(DIK_F1), kNoButton, kNoButton, Key(DIK_ESCAPE),
                   Key(DIK_UP), Key(DIK_RIGHT), Key(DIK_DOWN), Key(DIK_LEFT)),
};
#undef KEYBOARD_MOUSE

// Zero is not a usable start for several fields, such as the device numbers and the model
// contexts, where -1 means none. ControllerScreenReset sets those.
ControllerScreenState g_controllerScreen = {};
// The third value is the box's resting offset, negative to the left. The fifth is the selected
// row, which starts on Cancel so that a stray press of select changes no mapping.
ControlGroup g_controlGroups[CONTROL_CONTEXTS] = {
    {g_robotRows, kRobotRows, -1.2f, 0.9f, kRobotRows - 3, kRobotRows},
    {g_carRows, kCarRows, 1.2f, 0.9f, kCarRows - 3, kCarRows},
    {g_airRows, kAirRows, -1.2f, 1.0f, kAirRows - 3, kAirRows},
    {g_menuRows, kMenuRows, 0.0f, 1.0f, kMenuRows - 3, kMenuRows},
};
// Holds the raw keys after ControllerScreenReset and the looked-up texts after ControlItemsBind.
const char* g_controlActionLabels[CONTROL_ACTION_LABELS];

static void PlayByName(const char* name) { AudioPlayNameAt(name, nullptr); }
// A replaceable hook through which this screen's sounds go. A null pointer mutes them, as Sound
// tests for it.
void (*g_controllerSound)(const char* name) = PlayByName;

namespace {

ControllerScreenState& S() { return g_controllerScreen; }
void Sound(const char* name) {
    if (g_controllerSound) g_controllerSound(name);
}
VxDeviceControl* Table(int k) { return VxInputEditTable(k); }
bool IsKeyboardMouse(s32 device) { return device == VX_INPUT_KEYBOARD_MOUSE || device == VX_INPUT_KEYBOARD; }
bool IsXInputPad(s32 device) {
    return device >= VX_INPUT_FIRST_XINPUT && device < VX_INPUT_FIRST_XINPUT + VX_INPUT_XINPUT_COUNT;
}

// A device's mapping for a context: the user's records first, then the built-ins.
const VxControlMapping* FindMapping(s32 device, s32 scheme, int sources = VX_MAP_USER | VX_MAP_BUILTIN) {
    return VxInputFindMapping(sources, device, scheme);
}

// The first logical control of the given kind on the given axis or button.
s8 LogicalControlOf(s8 kind, s8 index) {
    // Walks the controls in number order and skips numbers for which the input layer reports no
    // control. The first match wins, so the answer is the same on each start with the same control
    // list.
    for (int v = 0; v < VX_INPUT_CONTROLS; ++v) {
        int k = 0, slot = -1, bit = -1;
        if (!VxInputGetControl(v, &k, &slot, &bit, nullptr)) continue;
        if (k != kind) continue;
        // Buttons are identified by bit and axis halves by slot: the row Axis(AL_CAMERA_L, kNeg,
        // 2) needs a control of kind 1 on slot 2.
        if ((kind == kButton ? bit : slot) == index) return (s8)v;
    }
    // A row left at -1 is passed over when loading, assigning and checking for completeness.
    return -1;
}

// Returns a reference into the group's own table, so a change made through it lasts.
ControlItem& CurrentRow() {
    ControlGroup& g = g_controlGroups[S().currentGroup];
    return g.items[g.selectedItem];
}

// The selection moves to the next (step 1) or previous (-1) visible row, wrapping.
void MoveSelection(ControlGroup& g, int step) {
    // The step limit ends the loop even when no row is visible; the selection is then back where
    // it began.
    for (int n = 0; n < g.itemCount; ++n) {
        // Adding itemCount keeps the left side of the remainder from going negative: from row 0
        // with step -1 and 21 rows, (0 - 1 + 21) % 21 gives 20.
        g.selectedItem = (g.selectedItem + step + g.itemCount) % g.itemCount;
        if (g.items[g.selectedItem].visible) return;
    }
}

// Finds the row by its button index, not its position, so menu rows can be reordered. The result
// is -1 until ControlItemsBind has run.
s32 MenuStartControl() {
    for (int i = 0; i < kMenuRows; ++i)
        if (g_menuRows[i].kind == CONTROL_ITEM_CONTROL && g_menuRows[i].index == kStartButton)
            return g_menuRows[i].logicalControl;
    return -1;
}

// The device's setting bytes and the vibration switch into the edited values.
void ReadDeviceSettings(s32 device) {
    S().deadZone = (f32)VxInputGetPadSetting(device);
    S().mouseSensitivity = (f32)VxInputGetKeyMouseSetting(device);
}

// The frontend's option takes precedence when its hook is installed; otherwise the PC settings
// decide. WriteVibration makes the same choice, so a value is read back from where it was written.
u8 ReadVibration() {
    if (g_shellFrontend.optionsGetVibration) return g_shellFrontend.optionsGetVibration() ? 1 : 0;
    return VxPcConfig.Vibration ? 1 : 0;
}

void WriteVibration(u8 on) {
    if (g_shellFrontend.optionsSetVibration) {
        g_shellFrontend.optionsSetVibration(on);
        return;
    }
    // Without the frontend the switch is still the PC settings' value.
    PcConfig::SetVibration(on);
    PcConfig::Save();
}

// Returns at once; the answer comes later through ControlSaveChangesChoice. That callback gets
// just the dialog and the button, so the device to switch to waits in pendingDevice.
void OpenSaveChangesDialog(s32 pendingDevice) {
    S().pendingDevice = pendingDevice;
    ControllerDialogOpen(SL_CTRL_CON, SL_DLG_SAVE_CTRL_CHANGES, SL_YES, SL_NO, SL_CANCEL, 0, nullptr,
                         ControlSaveChangesChoice, 0.9f, 0.6f);
}

// Start, and the accept button: leave saving, unless a control is unmapped.
void AcceptAndLeave() {
    Sound("SFX_MENUSELECT");
    ControlInputSettle();
    // With a control missing, nothing is saved and the screen stays open behind the notice, so the
    // player can still fill the gap or cancel.
    if (!ControlMappingComplete()) {
        ControllerDialogOpen(SL_DLG_MISSING_T, SL_DLG_MISSING, SL_OK, SL_NONE, SL_NONE, 0, nullptr,
                             ControllerNoticeClose, 1.0f, 0.8f);
        S().showMissing = 1;
        return;
    }
    S().screenState = CONTROL_SCREEN_CLOSING;
    ControlMappingSave(S().currentDevice);
    VxInputCopyEditTable(S().currentDevice, 0, CONTROL_CONTEXT_MENU);
}

// Up or right (+1) and down or left (-1) on a setting; returns whether the word held one.
void AdjustSetting(f32* value, f32 step, f32 lowest, f32 highest) {
    // The edited value changes in place, in memory; the device's stored setting follows when
    // ControlMappingSave runs. A direction takes precedence over start and select in the same
    // word.
    const u32 w = S().menuWord;
    f32 change = 0.0f;
    if (w & (MENU_UP | MENU_RIGHT))
        change = step;
    else if (w & (MENU_DOWN | MENU_LEFT))
        change = -step;
    if (change != 0.0f) {
        f32 v = *value + change;
        // A step past the end stops at the limit and plays the other sound. The dead zone goes 32,
        // 37 and so on to 97, then 102 is cut to 100; going down from 100 it reaches 5, then 0 is
        // raised to 1.
        if (v > highest || v < lowest) {
            *value = v > highest ? highest : lowest;
            Sound("SFX_MENUBACK");
        } else {
            *value = v;
            Sound("SFX_MENUSELECT");
        }
        return;
    }
    // Start gives up the edit and restores the value BrowseSelect kept; select below keeps the new
    // one.
    if (w & MENU_START) {
        Sound("SFX_MENUBACK");
        *value = S().savedValue;
        S().editMode = CONTROL_EDIT_BROWSE;
        ControlInputSettle();
    } else if (w & MENU_SELECT) {
        Sound("SFX_MENUSELECT");
        S().editMode = CONTROL_EDIT_BROWSE;
        ControlInputSettle();
    }
}

void BrowseSelect() {
    ControlItem& row = CurrentRow();
    switch (row.kind) {
        case CONTROL_ITEM_CONTROL:
            // Settling before the wait mode begins keeps the select press itself from being
            // captured as the row's new input.
            Sound("SFX_MENUSELECT");
            ControlInputSettle();
            S().editMode = CONTROL_EDIT_WAIT_INPUT;
            break;
        case CONTROL_ITEM_MOUSE:
            Sound("SFX_MENUSELECT");
            ControlInputSettle();
            // Kept for AdjustSetting, which puts it back if the player leaves the edit with start.
            S().savedValue = S().mouseSensitivity;
            S().editMode = CONTROL_EDIT_MOUSE;
            break;
        case CONTROL_ITEM_DEADZONE:
            Sound("SFX_MENUSELECT");
            ControlInputSettle();
            S().savedValue = S().deadZone;
            S().editMode = CONTROL_EDIT_DEADZONE;
            break;
        case CONTROL_ITEM_TOGGLE:
            Sound("SFX_MENUMOVE");
            // A switch has no edit mode: it flips between 0 and 1 on the spot. The range test
            // guards the array against a row with another sub value.
            if (row.sub >= 0 && row.sub < CONTROL_TOGGLES) S().toggles[(int)row.sub] ^= 1;
            ControlInputSettle();
            break;
        case CONTROL_ITEM_BUTTON:
            switch (row.sub) {
                case CONTROL_BUTTON_ACCEPT: AcceptAndLeave(); break;
                case CONTROL_BUTTON_CANCEL:
                    Sound("SFX_MENUBACK");
                    ControlInputSettle();
                    S().screenState = CONTROL_SCREEN_CLOSING;
                    break;
                case CONTROL_BUTTON_CHANGE_DEVICE:
                    Sound("SFX_MENUSELECT");
                    ControlInputSettle();
                    // The pending device is the current one, since no new one is known yet. Yes
                    // saves the edits and No drops them by loading the records again. The dialog
                    // takes the input first, so the wait for a device starts once it has closed.
                    if (ControlSettingsChecksum() != S().openChecksum) OpenSaveChangesDialog(S().currentDevice);
                    S().editMode = CONTROL_EDIT_WAIT_DEVICE;
                    break;
                case CONTROL_BUTTON_RESET_DEVICE:
                    Sound("SFX_MENUSELECT");
                    ControllerDialogOpen(SL_CTRL_CON, SL_DLG_RESET_DEV, SL_YES, SL_NO, SL_NONE, 0, nullptr,
                                         ControlResetChoice, 0.9f, 0.6f);
                    ControlInputSettle();
                    S().editMode = CONTROL_EDIT_BROWSE;
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

void Browse() {
    u32 w = S().menuWord;
    // Back, start and select are tested in this order and each returns, so one word with several
    // of them set does one thing.
    if (w & MENU_BACK) {
        Sound("SFX_MENUBACK");
        ControlInputSettle();
        S().screenState = CONTROL_SCREEN_CLOSING;
        return;
    }
    if (w & MENU_START) {
        AcceptAndLeave();
        return;
    }
    if (w & MENU_SELECT) {
        BrowseSelect();
        return;
    }
    // On a diagonal the vertical direction wins; otherwise one press would change both the group
    // and the row.
    if (w & (MENU_UP | MENU_DOWN)) w &= ~(MENU_RIGHT | MENU_LEFT);
    if (w & MENU_RIGHT) {
        Sound("SFX_MENUMOVE");
        // The state becomes CHANGING, so further input waits until the box has arrived. The groups
        // wrap: from 3 to the right is (3 + 1) % 4 = 0.
        ControlGroupSelect((S().currentGroup + 1) % CONTROL_CONTEXTS);
    }
    if (w & MENU_LEFT) {
        Sound("SFX_MENUMOVE");
        // Adding the count first avoids a negative remainder: from group 0, (0 + 4 - 1) % 4 gives
        // 3.
        ControlGroupSelect((S().currentGroup + CONTROL_CONTEXTS - 1) % CONTROL_CONTEXTS);
    }
    if (w & MENU_DOWN) {
        Sound("SFX_MENUMOVE");
        MoveSelection(g_controlGroups[S().currentGroup], 1);
    }
    if (w & MENU_UP) {
        Sound("SFX_MENUMOVE");
        MoveSelection(g_controlGroups[S().currentGroup], -1);
    }
}

void WaitInput() {
    int kind = 0, index = 0;
    s32 device = VxInputCaptureControl(0, 0, &kind, &index);
    // A negative device means nothing was pressed this frame, so the wait goes on.
    if (device < 0) return;
    // Tested before the capture is used, so start cancels the wait and cannot be assigned to a row
    // from here.
    if (S().menuWord & MENU_START) {
        S().editMode = CONTROL_EDIT_BROWSE;
        Sound("SFX_MENUSELECT");
        ControlInputSettle();
        return;
    }
    // Input from another device is taken as a wish to switch to it, not as a mapping. Unsaved
    // edits are asked about first, because ControlDeviceSelect overwrites the edit tables.
    if (device != S().currentDevice) {
        if (ControlSettingsChecksum() != S().openChecksum)
            OpenSaveChangesDialog(device);
        else
            ControlDeviceSelect(device);
    } else {
        const ControlItem& row = CurrentRow();
        const s32 start = MenuStartControl();
        const VxDeviceControl* menu = Table(CONTROL_CONTEXT_MENU);
        // Compares the captured input with the one now on the menus' start, whichever row is being
        // edited, and refuses it for all of them.
        if (start >= 0 && menu && menu[start].kind == kind && menu[start].index == index) {
            // The menus' start must stay where it is: the player could not leave otherwise.
            ControllerDialogOpen(SL_CTRL_CON, SL_DLG_CANT_CHANGE_THIS, SL_OK, SL_NONE, SL_NONE, 0, nullptr,
                                 ControllerDialogCloseOk, 0.8f, 0.7f);
        } else if (row.logicalControl >= 0) {
            if (row.sub == kButton && row.index == kStartButton) {
                // All four tables get the entry, so start stays on the same input when the form or
                // the menu state changes.
                for (int k = 0; k < CONTROL_CONTEXTS; ++k)
                    VxInputAssignControl(row.logicalControl, device, kind, index, Table(k));
            } else {
                VxInputAssignControl(row.logicalControl, device, kind, index, Table(S().currentGroup));
            }
        }
    }
    S().editMode = CONTROL_EDIT_BROWSE;
    Sound("SFX_MENUSELECT");
    ControlInputSettle();
}

// Any input will do here, because just the device it came from matters; the kind and index are not
// asked for.
void WaitDevice() {
    s32 device = VxInputCaptureControl(0, 0, nullptr, nullptr);
    if (device < 0) return;
    if (S().menuWord & MENU_START) {
        Sound("SFX_MENUBACK");
        S().editMode = CONTROL_EDIT_BROWSE;
        ControlInputSettle();
        return;
    }
    // Pressing something on the current device leaves the mappings as they are and simply ends the
    // wait.
    if (device != S().currentDevice) ControlDeviceSelect(device);
    Sound("SFX_MENUSELECT");
    S().editMode = CONTROL_EDIT_BROWSE;
    ControlInputSettle();
}

}  // namespace

// ---- state ------------------------------------------------------------------------------

void ControllerScreenReset() {
    ControllerScreenState& s = S();
    // Wipes everything first; the lines below set the fields whose resting value is not zero. It
    // also clears initialised, without which ControllerScreenStart does nothing.
    s = ControllerScreenState{};
    s.currentDevice = -1;
    s.pendingDevice = -1;
    s.deadZone = kDeadZoneDefault;
    s.mouseSensitivity = kSensitivityDefault;
    // Has to follow the wipe, which would otherwise leave context 0 marked as already applied.
    ControlSchemeForget();
    s.boxOffset = s.targetOffset = CONTROL_BOX_HIDDEN;
    s.leftModelContext = s.rightModelContext = -1;
    s.textScale = 1.0f;
    s.palette = g_controllerPaletteGame;
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        ControlGroup& g = g_controlGroups[k];
        g.selectedItem = g.itemCount - 3;
        g.visibleCount = g.itemCount;
        for (int i = 0; i < g.itemCount; ++i) {
            g.items[i].visible = 1;
            // Drops the bindings, so ControlItemsBind must run after this function before rows can
            // be mapped.
            g.items[i].logicalControl = -1;
            g.items[i].highlightScale = 1.0f;
        }
    }
    for (int i = 0; i < CONTROL_ACTION_LABELS; ++i) g_controlActionLabels[i] = kActionLabelNames[i];
}

// Needs the input layer's control list and the text table ready, as it looks up both. Running it
// again is harmless to the mappings but returns each group's selection to Cancel.
void ControlItemsBind() {
    for (int i = 0; i < CONTROL_ACTION_LABELS; ++i) {
        const char* name = kActionLabelNames[i];
        g_controlActionLabels[i] = name[0] ? (const char*)VxTextGet(name) : name;
    }
    ControllerLabelsLocalise();
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        ControlGroup& g = g_controlGroups[k];
        for (int i = 0; i < g.itemCount; ++i) {
            ControlItem& row = g.items[i];
            row.logicalControl = row.kind == CONTROL_ITEM_CONTROL ? LogicalControlOf(row.sub, row.index) : -1;
        }
        g.selectedItem = g.itemCount - 3;
    }
}

bool ControlDevicePresent(s32 device) {
    const VxInputSystem* sys = VxInputGetSystem();
    // The range is tested before the number is used as an index, so callers may pass -1 for no
    // device.
    if (!sys || device < 0 || device >= VX_INPUT_DEVICES) return false;
    const VxInputDevice& d = sys->devices[device];
    if (d.type == VX_INPUT_NONE) return false;
    // The keyboard's records keep their type without a keyboard; only the device says it is there.
    return device < VX_INPUT_KEYBOARD_MOUSE || d.device != nullptr;
}

// Opening and closing count as active too; the answer turns false once the state is CLOSED.
bool ControllerScreenIsActive() { return S().screenState != CONTROL_SCREEN_CLOSED; }

// Only starts the move: it sets the target and the model for the side the box leaves free. The
// other side keeps its old model so that it can slide out. Going from car (1.2) to robot (-1.2)
// sets the right context to 0 and leaves the left at 1.
void ControlGroupSelect(s32 group) {
    if (group < 0 || group >= CONTROL_CONTEXTS) return;
    ControllerScreenState& s = S();
    s.currentGroup = group;
    s.screenState = CONTROL_SCREEN_CHANGING;
    s.targetOffset = g_controlGroups[group].sideX;
    // A box on the right leaves the left side for the model, and the other way round.
    if (s.targetOffset >= 0.0f)
        s.leftModelContext = group;
    else
        s.rightModelContext = group;
}

// ---- opening ------------------------------------------------------------------------------

void ControllerScreenStart(u8 fromFrontend) {
    ControllerScreenState& s = S();
    s.currentDevice = VxPadGetPort(0);
    // A second start while the screen is up is ignored, so edits in progress are not loaded over.
    if (!s.initialised || s.screenState != CONTROL_SCREEN_CLOSED) return;
    ControllerDialogsClear();
    s.spinAngle = 0;
    ControllerTextsClear();
    s.fromFrontend = fromFrontend;
    s.palette = fromFrontend ? g_controllerPaletteFrontend : g_controllerPaletteGame;

    s.closingFade = 1.0f;
    s.dialogFade = 0.0f;
    s.showMissing = 0;
    s.boxOffset = CONTROL_BOX_HIDDEN;
    // A quarter turn is 16384 units and the mask wraps the group into 0 to 3: for the car, (1 - 2)
    // & 3 is 3, so the angle is 49152.
    s.boxAngle = (f32)(((s.currentGroup - 2) & 3) * 16384);
    // Cleared before the group is selected, which fills one side; the other then has no model
    // while opening.
    s.leftModelContext = s.rightModelContext = -1;
    ControlGroupSelect(s.currentGroup);
    s.leftModelOffset = -9.0f;
    s.rightModelOffset = 9.0f;

    // Must follow ControlGroupSelect, which sets the state to CHANGING.
    s.screenState = CONTROL_SCREEN_OPENING;
    for (ControlGroup& g : g_controlGroups)
        for (int i = 0; i < g.itemCount; ++i) g.items[i].highlightScale = 1.0f;

    // Comes before the visibility pass and the checksum, since both depend on the device and the
    // tables it sets.
    ControlMappingLoad(0);
    ControlItemsUpdateVisibility();
    ReadDeviceSettings(s.currentDevice);
    s.toggles[kVibrationToggle] = ReadVibration();
    // The checksum of what was just read, so that leaving untouched asks nothing.
    s.openChecksum = ControlSettingsChecksum();
    // Keeps the press that opened the screen from acting on its first row.
    ControlInputSettle();
}

// ---- loading, saving, resetting -------------------------------------------------------------

void ControlMappingLoad(s32 logicalPad) {
    ControllerScreenState& s = S();
    const s32 device = VxPadGetPort(logicalPad);
    s.currentDevice = device;
    if (device < 0) return;  // nothing attached: nothing loaded or applied
    bool saveDue = false;
    // Context 0 decides whether a gap in a later context can be filled. When it is null, a context
    // without a mapping just stays cleared.
    const VxControlMapping* first = FindMapping(device, 0);
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        // Cleared first, so entries of the device loaded before do not remain where the mapping
        // has none.
        VxInputClearTable(device, Table(k));
        if (const VxControlMapping* m = FindMapping(device, k)) {
            VxInputApplyMapping(m, device, k, Table(k));
        } else if (first) {
            // A device saved with only its context-0 mapping: each group's rows
            // take their entries from context 0.
            const ControlGroup& g = g_controlGroups[k];
            for (int i = 0; i < g.itemCount; ++i) {
                const s8 lc = g.items[i].logicalControl;
                if (g.items[i].kind == CONTROL_ITEM_CONTROL && lc >= 0) Table(k)[(int)lc] = Table(0)[(int)lc];
            }
            // The copied Back entry is context 0's Transform input, as both rows share a logical
            // control, so an XInput pad gets its own Back entry. The menu table is the last one
            // cleared and filled, so the call made for it is the one that lasts.
            ControlDefaultBackButton(device);
            saveDue = true;
        }
    }
    // The migration save writes this device's own settings, not the last device's.
    ReadDeviceSettings(device);
    s.toggles[kVibrationToggle] = ReadVibration();
    // Taken after the settings are read, because they are part of the sum.
    s.openChecksum = ControlSettingsChecksum();
    if (saveDue) ControlMappingSave(device);
}

void ControlMappingLoadDevice(s32 device) {
    // Fills the edit tables for any device, without attaching it to a pad. If the device lacks a
    // full user set, one is made and saved at once, together with the default dead zone and
    // sensitivity set here.
    ControllerScreenState& s = S();
    s.deadZone = kDeadZoneDefault;
    s.mouseSensitivity = kSensitivityDefault;
    const VxControlMapping* first = FindMapping(device, 0);
    if (!first) {
        ControlMappingDefaultPad(device);
        ControlMappingSave(device);
        return;
    }
    VxInputApplyMapping(first, device, 0, Table(0));
    // A user record for context 1 marks a device already saved with all contexts. Built-ins do not
    // count here, though the loop below may still fall back on them for a context.
    if (FindMapping(device, 1, VX_MAP_USER)) {
        for (int k = 1; k < CONTROL_CONTEXTS; ++k) VxInputApplyMapping(FindMapping(device, k), device, k, Table(k));
        return;
    }
    // The one mapping there is serves as the starting point for the other three contexts.
    for (int k = 1; k < CONTROL_CONTEXTS; ++k) VxInputApplyMapping(first, device, k, Table(k));
    ControlDefaultBackButton(device);
    ControlMappingSave(device);
}

void ControlMappingDefaultPad(s32 device) {
    int buttons = 0, axes = 0, hats = 0;
    VxInputGetDeviceCounts(device, &buttons, &axes, &hats);
    // A device with fewer parts keeps the tables as they are. One that passes gets a menu layout
    // and three empty contexts, enough to move around the menus and map the rest.
    if (buttons >= 4 && axes >= 4 && hats >= 1) {
        for (int k = 0; k < CONTROL_CONTEXTS; ++k) VxInputClearTable(device, Table(k));
        VxDeviceControl* menu = Table(CONTROL_CONTEXT_MENU);
        // The input layer pairs the two halves of each stick axis.
        VxInputAssignToSlot(1, VXVC_POSITIVE, device, VXCK_PADANALOGUEPOS, 1, menu);
        VxInputAssignToSlot(0, VXVC_POSITIVE, device, VXCK_PADANALOGUEPOS, 0, menu);
        // The hat directions go to bits from 12 up, where the menus' cursor rows begin.
        for (int b = 0; b < VX_INPUT_HATS; ++b)
            VxInputAssignToBit(12 + b, device, VXCK_PADDIGITAL, VX_INPUT_HAT_BUTTON + b, menu);
        // Bit 6 is the menus' select row.
        VxInputAssignToBit(6, device, VXCK_PADDIGITAL, 0, menu);
    }
    ControlDefaultBackButton(device);
}

void ControlDefaultBackButton(s32 device) {
    // The button number used below applies to XInput pads; for other devices the call does
    // nothing, so callers need not test.
    if (!IsXInputPad(device)) return;
    const s8 back = LogicalControlOf(kButton, kBackButton);
    if (back >= 0) VxInputAssignControl(back, device, VXCK_PADDIGITAL, 6, Table(CONTROL_CONTEXT_MENU));
}

// Writes what the edit tables hold now under the given device's name, so the tables must have been
// loaded for that device. The sensitivity and dead zone go to the device, the vibration switch to
// the shared options.
void ControlMappingSave(s32 device) {
    ControllerScreenState& s = S();
    if (device < 0) return;
    WriteVibration(s.toggles[kVibrationToggle]);
    VxInputSetPadSetting(device, (int)s.deadZone);
    VxInputSetKeyMouseSetting(device, (int)s.mouseSensitivity);
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        VxControlMapping m;
        VxInputMakeMapping(&m, device, Table(k), k);
        VxInputAddUserMapping(&m);
    }
    // The file is written once, after all four records are in place.
    VxInputSaveMappings();
}

void ControlItemsUpdateVisibility() {
    const ControllerScreenState& s = S();
    const VxInputSystem* sys = VxInputGetSystem();
    const bool keyboard = IsKeyboardMouse(s.currentDevice);
    // Motors are looked for on XInput pads alone; on other devices the vibration row stays hidden.
    bool motors = false;
    if (sys && IsXInputPad(s.currentDevice)) {
        const VxInputDevice& d = sys->devices[s.currentDevice];
        motors = d.rumbleLeft != 0 || d.rumbleRight != 0;
    }
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        ControlGroup& g = g_controlGroups[k];
        // Counted anew on each pass, since this runs both when the screen starts and when the
        // device changes.
        g.visibleCount = 0;
        for (int i = 0; i < g.itemCount; ++i) {
            ControlItem& row = g.items[i];
            row.visible = 1;
            if (k == CONTROL_CONTEXT_MENU) {
                if (row.kind == CONTROL_ITEM_DEADZONE && keyboard) row.visible = 0;
                if (row.kind == CONTROL_ITEM_MOUSE && !keyboard) row.visible = 0;
                if (row.kind == CONTROL_ITEM_TOGGLE && row.sub == kVibrationToggle && !motors) row.visible = 0;
            }
            g.visibleCount += row.visible;
        }
        // A row that the new device hides cannot stay selected.
        if (!g.items[g.selectedItem].visible) MoveSelection(g, 1);
    }
}

// Looks at all four groups, not just the one shown: a single unmapped aircraft button is enough to
// keep Accept from leaving.
bool ControlMappingComplete() {
    const s32 device = S().currentDevice;
    for (int k = 0; k < CONTROL_CONTEXTS; ++k) {
        const ControlGroup& g = g_controlGroups[k];
        for (int i = 0; i < g.itemCount; ++i) {
            const ControlItem& row = g.items[i];
            // A row that no logical control matches cannot be mapped and does not count.
            if (row.kind != CONTROL_ITEM_CONTROL || row.logicalControl < 0) continue;
            if (!VxInputIsControlSet(device, row.logicalControl, Table(k))) return false;
        }
    }
    return true;
}

// Covers what the player can edit: the four tables, both settings and the vibration switch. A
// result that differs from openChecksum means unsaved changes, so anything new that can be edited
// has to be added here.
u32 ControlSettingsChecksum() {
    const ControllerScreenState& s = S();
    u32 h = VxInputEditTablesChecksum();
    h = VxInputChecksumStep(h, (u32)(s32)s.mouseSensitivity);
    h = VxInputChecksumStep(h, (u32)(s32)s.deadZone);
    return VxInputChecksumStep(h, s.toggles[kVibrationToggle]);
}

void ControlDeviceSelect(s32 device) {
    ControllerScreenState& s = S();
    // Loading comes first and sets default settings; ReadDeviceSettings below then replaces them
    // with the device's own. The checksum is taken near the end, so a freshly selected device
    // counts as unchanged.
    ControlMappingLoadDevice(device);
    VxPadSetPort(0, device);
    VxInputCopyEditTable(device, 0, CONTROL_CONTEXT_MENU);
    ReadDeviceSettings(device);
    s.currentDevice = device;
    s.openChecksum = ControlSettingsChecksum();
    ControlItemsUpdateVisibility();
}

// Takes the first device in number order that is present, not attached to another logical pad, and
// has a context-0 mapping. If none qualifies, the pad and the current device stay as they were.
void ControlDeviceInitialSelect(s32 logicalPad) {
    for (s32 d = 0; d < VX_INPUT_DEVICES; ++d) {
        if (!ControlDevicePresent(d)) continue;
        const VxPadController* c = VxPadGetController(d);
        if (c && c->logicalPad != -1 && c->logicalPad != logicalPad) continue;
        if (!FindMapping(d, 0)) continue;
        VxPadSetPort(logicalPad, d);
        S().currentDevice = d;
        // Forced, because the menu context may already be marked as applied for another device.
        ControlSchemeApply(CONTROL_CONTEXT_MENU, true, 1);
        ReadDeviceSettings(d);
        return;
    }
}

// Devices that already have a context-1 mapping, user or built-in, are skipped. The others pass
// through the shared edit tables, which afterwards hold the last device handled, so this belongs
// outside an editing session.
void ControlMappingEnsureAll() {
    for (s32 d = 0; d < VX_INPUT_DEVICES; ++d) {
        if (!ControlDevicePresent(d) || FindMapping(d, 1)) continue;
        ControlMappingLoadDevice(d);
        ControlMappingSave(d);
    }
}

void ControlSaveChangesChoice(ControllerDialog* dialog, s32 button) {
    if (button == 0) {
        // Saving must come before the switch, which loads the new device over the edited tables.
        ControlMappingSave(S().currentDevice);
        ControlDeviceSelect(S().pendingDevice);
    } else if (button == 1) {
        ControlDeviceSelect(S().pendingDevice);
    }
    // Reached for every button; Cancel, button 2, does nothing but close the dialog, and the edits
    // stay.
    ControllerDialogCloseOk(dialog, button);
}

void ControlResetChoice(ControllerDialog* dialog, s32 button) {
    ControllerScreenState& s = S();
    const s32 device = s.currentDevice;
    if (button == 0 && device >= 0) {
        if (!IsKeyboardMouse(device)) {
            if (const VxControlMapping* builtin = FindMapping(device, 0, VX_MAP_BUILTIN)) {
                // The device's built-in context-0 mapping goes into all four tables, so the
                // contexts start out alike.
                for (int k = 0; k < CONTROL_CONTEXTS; ++k) VxInputApplyMapping(builtin, device, 0, Table(k));
                // Reads the stored setting again, which drops a dead zone edited since the last
                // save.
                s.deadZone = (f32)VxInputGetPadSetting(device);
            } else {
                // With no built-in mapping, the generic pad layout is used if the device has
                // enough parts for it.
                ControlMappingDefaultPad(device);
            }
        } else {
            for (int k = 0; k < CONTROL_CONTEXTS; ++k)
                VxInputApplyMapping(&g_keyboardMouseMappings[k], device, k, Table(k));
            s.mouseSensitivity = (f32)VxInputGetKeyMouseSetting(device);
        }
        ControlDefaultBackButton(device);
        s.toggles[kVibrationToggle] = 0;
        // Leaving now asks nothing; only accepting makes the reset permanent.
        s.openChecksum = ControlSettingsChecksum();
    }
    ControllerDialogCloseOk(dialog, button);
}

// ---- settling -----------------------------------------------------------------------------------

void ControlInputSettle() {
    // Starts the count of quiet frames anew. The mouse is reset so that movement already gathered
    // is not captured as input.
    S().settleFrames = S().settleCount = CONTROL_SETTLE_FRAMES;
    VxInputResetMouse();
}

bool ControlInputSettled() {
    ControllerScreenState& s = S();
    if (s.settleCount == 0) return true;
    VxInputResetMouse();
    // Any input on any device starts the count over, so a held button blocks until it has been let
    // go.
    if (VxInputCaptureControl(0, 0, nullptr, nullptr) >= 0) {
        s.settleCount = s.settleFrames;
        return false;
    }
    // The frame that brings the count to 0 already passes: with a count of 3, the first two quiet
    // frames return false and the third returns true.
    --s.settleCount;
    return s.settleCount == 0;
}

// ---- the input step -----------------------------------------------------------------------------

void ControllerScreenInput(f32 dt, const VxPad* pad) {
    ControllerScreenState& s = S();
    // A missing pad reads as nothing pressed, which also ends a repeat.
    const u32 w = pad ? pad->buttons : 0;
    // Repeating needs the whole word unchanged. Adding or releasing a button counts as a new
    // press, acts at once and restarts the long delay.
    if (w == s.lastWord && w != 0) {
        s.repeatTimer -= dt;
        s.menuWord = 0;
        if (s.repeatTimer <= 0.0f) {
            s.menuWord = w;
            // Adding, not assigning, carries the overshoot into the next wait: at -0.01 the timer
            // becomes 0.09, so the rate does not drift with the frame time. At most one repeat
            // comes per frame.
            s.repeatTimer += CONTROL_REPEAT_NEXT;
        }
    } else {
        s.lastWord = w;
        s.menuWord = w;
        s.repeatTimer = CONTROL_REPEAT_FIRST;
    }

    // Dialogs get the word first and, while one is up, nothing below runs: the screen takes no
    // input and the settle count stands still. The fade moves by 1 per second, so 32 frames at 64
    // a second give 0.5.
    if (ControllerDialogsUpdate(dt, s.menuWord)) {
        s.dialogFade += dt;
        if (s.dialogFade > 1.0f) s.dialogFade = 1.0f;
        return;
    }
    s.dialogFade -= dt;
    if (s.dialogFade < 0.0f) s.dialogFade = 0.0f;

    // The settle test stands first so that it also counts quiet frames while the box is still
    // moving; input can then act as soon as the screen is ready.
    if (!ControlInputSettled() || s.screenState != CONTROL_SCREEN_READY) return;
    switch (s.editMode) {
        case CONTROL_EDIT_BROWSE: Browse(); break;
        case CONTROL_EDIT_WAIT_INPUT: WaitInput(); break;
        case CONTROL_EDIT_WAIT_DEVICE: WaitDevice(); break;
        case CONTROL_EDIT_MOUSE: AdjustSetting(&s.mouseSensitivity, 1.0f, 1.0f, 10.0f); break;
        case CONTROL_EDIT_DEADZONE: AdjustSetting(&s.deadZone, 5.0f, 1.0f, 100.0f); break;
        default: break;
    }
}

// ---- contexts -----------------------------------------------------------------------------------

void ControlSchemeRequest(s32 form) { S().requestedContext = form - 1; }

// Makes the next update and the next apply run in full. The menu mark -1 matches neither 0 nor 1,
// and context -1 matches no real context.
void ControlSchemeForget() {
    ControllerScreenState& s = S();
    s.appliedContext = -1;
    s.previousContext = -1;
    s.requestedContext = 0;
    s.updateContext = -2;  // no context: the first update always applies
    s.updateMenu = -1;
}

// Meant to be called every frame, it returns early while neither the menu state nor the requested
// form has changed.
void ControlSchemeUpdate(bool menu, bool force) {
    ControllerScreenState& s = S();
    const s32 menuFlag = menu ? 1 : 0;
    if (!force && menuFlag == s.updateMenu && s.requestedContext == s.updateContext) return;
    if (menu)
        ControlSchemeApply(CONTROL_CONTEXT_MENU, force, 1);
    else
        ControlSchemeApply(s.requestedContext, force, 0);
    // The requested context is noted even when the menus' was applied. If the form changes in a
    // menu, the next call finds the menu context already in place; leaving the menu then changes
    // the flag and applies the new form.
    s.updateContext = s.requestedContext;
    s.updateMenu = menuFlag;
}

// Returns the context that was applied before the call, or the current one when nothing changes.
s32 ControlSchemeApply(s32 context, bool force, u8 menuFlag) {
    ControllerScreenState& s = S();
    // Set before the early return, so the menu mode follows the flag even when the context stays
    // the same or is out of range.
    VxInputSetMenuMode(menuFlag);
    s.appliedMenuFlag = menuFlag;
    if (context < 0 || context >= CONTROL_CONTEXTS || (context == s.appliedContext && !force))
        return s.appliedContext;
    const s32 previous = s.appliedContext;
    s.previousContext = previous;
    s.appliedContext = context;
    VxInputSetMappingVersion(context);
    const s32 device = VxPadGetPort(0);
    VxInputSystem* sys = VxInputGetSystem();
    // The context is already recorded here. If a device is attached later, filling its live table
    // takes a forced call or a change of context.
    if (!sys || device < 0) return previous;
    // Fills the live table from the stored records, not from the edit tables, so unsaved edits do
    // not reach the game this way.
    VxInputApplyMappingEx(VX_MAP_USER | VX_MAP_BUILTIN, device, context, sys->devices[device].controls);
    if (IsKeyboardMouse(device)) {
        // Rows that let the mouse act as a stick pass their mode to the axis the mouse drives.
        int xMode = 0, yMode = 0;
        const ControlGroup& g = g_controlGroups[context];
        for (int i = 0; i < g.itemCount; ++i) {
            const ControlItem& row = g.items[i];
            if (row.kind != CONTROL_ITEM_CONTROL || row.logicalControl < 0) continue;
            if (row.mouseAxisMode != 1 && row.mouseAxisMode != 2) continue;
            const VxDeviceControl& e = sys->devices[device].controls[(int)row.logicalControl];
            if (e.kind != VXCK_MOUSEMOVEPOS && e.kind != VXCK_MOUSEMOVENEG) continue;
            // With the built-in aircraft layout, strafing uses mouse axis 0 and the nose uses
            // mouse axis 1, so both modes become 2. In the other groups the rows carry mode 0, so
            // both stay 0 and the call below clears what the aircraft set.
            if (e.index == 0) xMode = row.mouseAxisMode;
            if (e.index == 1) yMode = row.mouseAxisMode;
        }
        VxInputResetMouse();
        VxInputSetMouseAxisModes(xMode, yMode, 0);
    }
    return previous;
}
