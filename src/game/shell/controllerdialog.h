#pragma once
// Controller dialogs and device notices: four dialog slots, each a titled box
// with a message and up to three buttons that swings in over the current
// screen, takes left, right and select from the player's pad, calls back its
// owner and swings away; and the device watch, which raises notices when the
// player's device is unplugged or another device is plugged in.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxPad;

constexpr int CONTROLLER_DIALOGS = 4;
constexpr int CONTROLLER_DIALOG_BUTTONS = 3;
constexpr int CONTROLLER_SCREEN_LABELS = 45;
constexpr int CONTROLLER_BUTTON_LABELS = 4;
constexpr f32 CONTROLLER_DIALOG_SPEED = 3.0f;      // opening and closing take 1/3 s
constexpr f32 CONTROLLER_ARRIVAL_HOLD = 6.0f;      // arrivals ignored after a pad is lost
constexpr f32 CONTROLLER_OVERLAY_SPEED = 4.0f;
constexpr f32 CONTROLLER_BUTTON_GROW = 1.3f;
constexpr s32 CONTROLLER_NO_DEVICE = -1;

enum ControllerDialogState : s32 {
    DIALOG_FREE = 0,
    DIALOG_OPENING = 1,
    DIALOG_OPEN = 2,
    DIALOG_CLOSING = 3,
};

// The screen label list, indexed as ControllerDialogOpen takes its texts.
enum ControllerScreenLabel : s32 {
    SL_CTRL_CON = 0, SL_ROBOT_CON, SL_CAR_CON, SL_AIR_CON, SL_MENU_NAV, SL_MISC, SL_ACCEPT, SL_CANCEL,
    SL_YES, SL_NO, SL_ESC_CAN, SL_USE_MOUSE, SL_CHANGE_DEV, SL_KEYBOARD, SL_JOYPAD, SL_UNIVERSAL_CONT,
    SL_USE_CURSOR_KEYS, SL_EDIT_VALUE, SL_MENU_OPTION, SL_WAITING_INPUT, SL_WAIT_DEV,
    SL_DLG_SAVE_CTRL_CHANGES, SL_DLG_CANT_CHANGE_THIS, SL_OK, SL_RESET_DEV, SL_MOUSE_SENSE, SL_DEAD_ZONE,
    SL_ADJUST_MS, SL_ADJUST_DZ, SL_VIBRATE, SL_PRESS_LR, SL_DLG_RESET_DEV, SL_DLG_JP_REMOVED_T,
    SL_DLG_SWITCH_KB, SL_DLG_JP_INSERTED_T, SL_DLG_JP_INSERTED, SL_DLG_NO_INPUT_DEV, SL_DLG_KB_REMOVED_T,
    SL_DLG_CONNECT_DEV, SL_DLG_UC_REMOVED_T, SL_DLG_UC_INSERTED_T, SL_DLG_UC_INSERTED, SL_CHANGES_NEXT_RUN,
    SL_DLG_MISSING_T, SL_DLG_MISSING,
    SL_NONE = -1,
};
static_assert(SL_DLG_MISSING + 1 == CONTROLLER_SCREEN_LABELS, "screen label list");

// Notice codes: a notice is raised only when its code is above the one up.
constexpr s32 NOTICE_NONE = 0;
constexpr s32 NOTICE_KEYBOARD_GONE = 1;
constexpr s32 NOTICE_PAD_GONE = 3;
constexpr s32 NOTICE_CONTROLLER_ARRIVED = 5;
constexpr s32 NOTICE_PAD_ARRIVED = 6;

struct ControllerDialog;
// Update callbacks get (dialog, 0) every open frame; select callbacks get
// (dialog, selected button).
typedef void (*ControllerDialogCallback)(ControllerDialog* dialog, s32 button);

struct ControllerDialog {
    s32 state;
    s32 selected;
    f32 time;
    VuMtx transform;
    const char* title;  // UTF-8 texts of the text tables; null for none
    const char* message;
    const char* buttons[CONTROLLER_DIALOG_BUTTONS];
    f32 buttonScales[CONTROLLER_DIALOG_BUTTONS];
    f32 width;
    f32 height;
    ControllerDialogCallback update;
    ControllerDialogCallback select;
};

struct ControllerNoticeState {
    s32 code;
    f32 overlayTarget;
    f32 overlay;
    f32 arrivalHold;
};

extern ControllerDialog g_controllerDialogs[CONTROLLER_DIALOGS];
extern ControllerNoticeState g_controllerNotice;
// The screen labels: label names until they are localised, then their texts.
extern const char* g_controllerScreenLabels[CONTROLLER_SCREEN_LABELS];
// "Accept", "Cancel", "Change_Dev", "ResetDev", filled from the screen labels.
extern const char* g_controllerButtonLabels[CONTROLLER_BUTTON_LABELS];
extern const char* const g_controllerScreenLabelNames[CONTROLLER_SCREEN_LABELS];

// Puts the labels back to their names and replaces each non-empty one by its
// text from the text tables (a single space when no table has it).
void ControllerLabelsLocalise();
void ControllerDialogsClear();
s32 ControllerDialogOpen(s32 title, s32 message, s32 button0, s32 button1, s32 button2, s32 selected,
                         ControllerDialogCallback update, ControllerDialogCallback select, f32 width, f32 height);
bool ControllerDialogsActive();
bool ControllerDialogsUpdate(f32 dt, u32 menuWord);
void ControllerDialogsDraw(f32 dt);
void ControllerDialogCloseOk(ControllerDialog* dialog, s32 button);
void ControllerNoticeClose(ControllerDialog* dialog, s32 button);
void ControllerNotice(s32 code);
void ControllerNoticeAnyDevice(ControllerDialog* dialog, s32 button);
void ControllerNoticeSwitchToKeyboard(ControllerDialog* dialog, s32 button);
void ControllerNoticeNewDevice(ControllerDialog* dialog, s32 button);
void ControllerDeviceWatch(const VxPad* pad);
void ControllerNoticeReset();
