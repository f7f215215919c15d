// Controller dialogs and device notices.
//
// Four dialog slots serve the controller screen's questions, the video
// settings' "next run" notice and the device notices. A slot opens (1/3 s
// swinging in from a quarter turn), stays open taking left, right and select
// from the menu word, and closes (1/3 s moving up and away); it is free again
// after that. The texts are those of the screen label list, localised at
// start-up.
//
// The device watch runs each frame of the boot steps with the player's pad
// record. A lost device raises a notice: the keyboard gone asks for any
// device; a pad gone switches the player to the keyboard when there is one,
// and for 6 s after that arrivals are ignored, so that a pad plugged straight
// back in raises nothing. A device plugged in asks the player to press on it
// to take it. Notices carry codes, and only a higher code replaces the one up;
// while a notice is up the level state's controls flag holds the level loop
// and pauses the game. All timing comes from the frame times handed in.
//
// Main thread only.
//
// One concept in two files with controllerscreen.cpp: the dialogs belong to
// the controller screen, which opens them, and they read its device state.
#include "game/shell/controllerdialog.h"

#include <cstdio>
#include <cstring>

#include "game/shell/controllerscreen.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtext.h"

ControllerDialog g_controllerDialogs[CONTROLLER_DIALOGS];
ControllerNoticeState g_controllerNotice = {NOTICE_NONE, 0.0f, 0.0f, 0.0f};

const char* const g_controllerScreenLabelNames[CONTROLLER_SCREEN_LABELS] = {
    "Ctrl_Con", "Robot_Con", "Car_Con", "Air_Con", "Menu_Nav", "Misc", "Accept", "Cancel", "Yes", "No",
    "Esc_Can", "Use_Mouse", "Change_Dev", "Keyboard", "JoyPad", "Universal_Cont", "Use_cursor_keys",
    "Edit_value", "Menu_option", "Waiting_input", "Wait_Dev", "Dlg_SaveCtrlChanges", "Dlg_CantChangeThis",
    "Ok", "ResetDev", "MouseSense", "DeadZone", "Adjust_MS", "Adjust_DZ", "Vibrate", "PressLR",
    "Dlg_ResetDev", "Dlg_JPRemovedT", "Dlg_SwitchKB", "Dlg_JPInsertedT", "Dlg_JPInserted", "Dlg_NoInputDev",
    "Dlg_KBRemovedT", "Dlg_ConnectDev", "Dlg_UCRemovedT", "Dlg_UCInsertedT", "Dlg_UCInserted",
    "Changes_next_run", "Dlg_MissingT", "Dlg_Missing",
};
const char* g_controllerScreenLabels[CONTROLLER_SCREEN_LABELS];
const char* g_controllerButtonLabels[CONTROLLER_BUTTON_LABELS];

namespace {

constexpr s32 kButtonLabelRows[CONTROLLER_BUTTON_LABELS] = {SL_ACCEPT, SL_CANCEL, SL_CHANGE_DEV, SL_RESET_DEV};
constexpr s32 kQuarterTurn = 16384;

void Sound(const char* name) {
    if (g_controllerSound) g_controllerSound(name);
}

const char* Label(s32 index) {
    if (index == SL_NONE) return nullptr;
    if (index < 0 || index >= CONTROLLER_SCREEN_LABELS) {
        VX_WARNING("Controller dialog: label %d is not in the list of %d", index, CONTROLLER_SCREEN_LABELS);
        return nullptr;
    }
    return g_controllerScreenLabels[index];
}

bool IsKeyboardDevice(s32 device) { return device == VX_INPUT_KEYBOARD_MOUSE || device == VX_INPUT_KEYBOARD; }


// The port attached to a logical pad, connected or not (-1 none).
s32 AttachedPort(s32 logicalPad) {
    for (s32 port = 0; port < VX_PAD_CONTROLLERS; ++port) {
        const VxPadController* c = VxPadGetController(port);
        if (c && c->logicalPad == logicalPad) return port;
    }
    return -1;
}

bool Present(const ControllerDialog& d, int button) { return d.buttons[button] != nullptr; }

// The next present button from the selection in a direction, wrapping; the
// selection stays when no button is present.
void StepSelection(ControllerDialog& d, int step) {
    for (int n = 1; n <= CONTROLLER_DIALOG_BUTTONS; ++n) {
        int b = (d.selected + step * n + CONTROLLER_DIALOG_BUTTONS * 2) % CONTROLLER_DIALOG_BUTTONS;
        if (Present(d, b)) {
            d.selected = b;
            return;
        }
    }
}

void Close(ControllerDialog* d) {
    if (!d) return;
    d->state = DIALOG_CLOSING;
    d->time = 0.0f;
}

}  // namespace

void ControllerLabelsLocalise() {
    for (int i = 0; i < CONTROLLER_SCREEN_LABELS; ++i) {
        const char* name = g_controllerScreenLabelNames[i];
        g_controllerScreenLabels[i] = name[0] ? (const char*)VxTextGet(name) : name;
    }
    for (int i = 0; i < CONTROLLER_BUTTON_LABELS; ++i) g_controllerButtonLabels[i] = g_controllerScreenLabels[kButtonLabelRows[i]];
}

void ControllerDialogsClear() {
    for (ControllerDialog& d : g_controllerDialogs) d = ControllerDialog{};
}

void ControllerNoticeReset() {
    g_controllerNotice = ControllerNoticeState{NOTICE_NONE, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < CONTROLLER_SCREEN_LABELS; ++i) g_controllerScreenLabels[i] = g_controllerScreenLabelNames[i];
    for (int i = 0; i < CONTROLLER_BUTTON_LABELS; ++i) g_controllerButtonLabels[i] = g_controllerScreenLabels[kButtonLabelRows[i]];
}

s32 ControllerDialogOpen(s32 title, s32 message, s32 button0, s32 button1, s32 button2, s32 selected,
                         ControllerDialogCallback update, ControllerDialogCallback select, f32 width, f32 height) {
    for (ControllerDialog& d : g_controllerDialogs) {
        if (d.state != DIALOG_FREE) continue;
        d = ControllerDialog{};
        d.title = Label(title);
        d.message = Label(message);
        d.buttons[0] = Label(button0);
        d.buttons[1] = Label(button1);
        d.buttons[2] = Label(button2);
        for (f32& s : d.buttonScales) s = 1.0f;
        d.selected = selected >= 0 && selected < CONTROLLER_DIALOG_BUTTONS ? selected : 0;
        d.update = update;
        d.select = select;
        d.width = width;
        d.height = height;
        d.transform = VxMtxIdentity;
        d.time = 0.0f;
        d.state = DIALOG_OPENING;
        return 0;
    }
    return -1;
}

bool ControllerDialogsActive() {
    for (const ControllerDialog& d : g_controllerDialogs)
        if (d.state != DIALOG_FREE) return true;
    return false;
}

bool ControllerDialogsUpdate(f32 dt, u32 menuWord) {
    bool active = false;
    for (ControllerDialog& d : g_controllerDialogs) {
        if (d.state == DIALOG_FREE) continue;
        const s32 state = d.state;
        VxVec offset = {0.0f, 0.0f, 1.0f};
        d.transform = VxMtxIdentity;
        if (state == DIALOG_OPENING) {
            d.time += CONTROLLER_DIALOG_SPEED * dt;
            if (d.time > 1.0f) d.time = 1.0f;
            VxMtxSetRotateY(&d.transform, (VxAngle)((1.0f - d.time) * kQuarterTurn));
            if (d.time >= 1.0f) d.state = DIALOG_OPEN;
            active = true;
        } else if (state == DIALOG_OPEN) {
            active = true;
        } else if (state == DIALOG_CLOSING) {
            d.time += CONTROLLER_DIALOG_SPEED * dt;
            offset.y += 5.0f * d.time * d.time;
            offset.z += 10.0f * d.time;
            if (d.time > 1.0f) d.state = DIALOG_FREE;
        }
        VxMtxTranslate(&d.transform, &offset);
        VuMtx placed;
        VxMtxMul(&placed, &d.transform, &VxCameraGetCurrent()->matrix);
        d.transform = placed;
        if (state != DIALOG_OPEN) continue;
        if (menuWord & MENU_LEFT) {
            Sound("SFX_MENUMOVE");
            StepSelection(d, -1);
        }
        if (menuWord & MENU_RIGHT) {
            Sound("SFX_MENUMOVE");
            StepSelection(d, 1);
        }
        if (d.update) d.update(&d, 0);
        if ((menuWord & MENU_SELECT) && d.select && d.state == DIALOG_OPEN) {
            Sound("SFX_MENUSELECT");
            d.select(&d, d.selected);
        }
    }
    return active;
}

namespace {

constexpr f32 kDialogTextSize = 1.0f;
constexpr f32 kDialogTitleScale = 1.5f;
constexpr f32 kButtonSpread = 0.25f;   // of the box's width between button places
constexpr u32 kOverlayColour = 0x52000000u;
constexpr f32 kOverlayDepth = 10.0f;
constexpr f32 kOverlayHalfWidth = 6.0f, kOverlayHalfHeight = 5.0f;
constexpr int PAL_DIALOG_TITLE = 18, PAL_DIALOG_TEXT = 19, PAL_DIALOG_BUTTON = 20;
constexpr int PAL_DIALOG_OUTER = 0, PAL_DIALOG_INNER = 1;
constexpr u32 kDialogButtonGlow = 0x40FFFFFFu;

// Horizontal places (in button steps) of the present buttons: one alone is
// centred, two sit left and right, three at -1, 0 and +1.
void ButtonPlaces(const ControllerDialog& d, f32 places[CONTROLLER_DIALOG_BUTTONS]) {
    int present[CONTROLLER_DIALOG_BUTTONS], n = 0;
    for (int b = 0; b < CONTROLLER_DIALOG_BUTTONS; ++b) {
        places[b] = 0.0f;
        if (Present(d, b)) present[n++] = b;
    }
    if (n == 2) {
        places[present[0]] = -1.0f;
        places[present[1]] = 1.0f;
    } else if (n == 3) {
        places[present[0]] = -1.0f;
        places[present[2]] = 1.0f;
    }
}

void DialogDraw(const ControllerDialog& d) {
    const ControllerResources& r = g_controllerResources;
    const u32* pal = g_controllerScreen.palette ? g_controllerScreen.palette : g_controllerPaletteGame;
    const VuMtx* m = &d.transform;
    // The box: the props scene's border and background when it has them,
    // else two panels of the screen's face colours. Those share the
    // darkening's material, which draws after the panels' class, so the box
    // lies over the darkening drawn before it.
    if (r.border && r.background && g_shellRender.specialDraw) {
        VuMtx box;
        const VxVec size = {d.width, d.height, 1.0f};
        VxMtxSetScale(&box, &size);
        VuMtx placed;
        VxMtxMul(&placed, &box, m);
        g_shellRender.specialDraw(r.background, &placed);
        g_shellRender.specialDraw(r.border, &placed);
    } else {
        ControllerPanelDraw(r.barMaterial, m, 0.0f, 0.0f, 0.0f, d.width, d.height, pal[PAL_DIALOG_OUTER], 1.0f, 1.0f);
        ControllerPanelDraw(r.barMaterial, m, 0.0f, 0.0f, 0.0f, d.width - 0.02f, d.height - 0.02f,
                            pal[PAL_DIALOG_INNER], 1.0f, 1.0f);
    }
    VxFont* font = r.panelFont;
    if (!font) return;
    const f32 line = ControllerTextHeight(font, kDialogTextSize);
    const f32 top = 0.5f * d.height;
    ControllerTextPrint(font, m, 0.0f, top - 1.2f * line, 0.0f, kDialogTextSize * kDialogTitleScale,
                        pal[PAL_DIALOG_TITLE], 0x40, d.title, false);
    // The message, line by line, centred.
    if (d.message) {
        char text[CONTROLLER_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%s", d.message);
        int count = 1;
        for (const char* p = text; *p; ++p) count += *p == '\n';
        f32 y = 0.5f * line * (f32)(count - 1);
        for (char* l = text; l;) {
            char* next = std::strchr(l, '\n');
            if (next) *next++ = 0;
            ControllerTextPrint(font, m, 0.0f, y, 0.0f, kDialogTextSize, pal[PAL_DIALOG_TEXT], 0x40, l, false);
            y -= line;
            l = next;
        }
    }
    f32 places[CONTROLLER_DIALOG_BUTTONS];
    ButtonPlaces(d, places);
    const f32 y = -top + 1.5f * line;
    for (int b = 0; b < CONTROLLER_DIALOG_BUTTONS; ++b) {
        if (!Present(d, b)) continue;
        const f32 x = places[b] * kButtonSpread * d.width;
        const f32 size = kDialogTextSize * d.buttonScales[b];
        if (b == d.selected)
            ControllerPanelDraw(r.panelMaterial, m, x, y, 0.0f, kButtonSpread * d.width * 0.9f,
                                ControllerTextHeight(font, size), kDialogButtonGlow, 1.0f, 1.0f);
        ControllerTextPrint(font, m, x, y, 0.0f, size, pal[PAL_DIALOG_BUTTON], 0x40, d.buttons[b], false);
    }
}

}  // namespace

void ControllerDialogsDraw(f32 dt) {
    ControllerNoticeState& n = g_controllerNotice;
    if (n.arrivalHold > 0.0f) n.arrivalHold -= dt;
    const f32 step = CONTROLLER_OVERLAY_SPEED * dt;
    if (n.overlay < n.overlayTarget)
        n.overlay = n.overlay + step > n.overlayTarget ? n.overlayTarget : n.overlay + step;
    else if (n.overlay > n.overlayTarget)
        n.overlay = n.overlay - step < n.overlayTarget ? n.overlayTarget : n.overlay - step;
    if (n.overlay > 0.0f) {
        const VxCamera* camera = VxCameraGetCurrent();
        ControllerPanelDraw(g_controllerResources.barMaterial, camera ? &camera->matrix : &VxMtxIdentity, 0.0f, 0.0f,
                            kOverlayDepth, 2.0f * kOverlayHalfWidth, 2.0f * kOverlayHalfHeight, kOverlayColour, 1.0f,
                            n.overlay);
    }
    for (ControllerDialog& d : g_controllerDialogs) {
        if (d.state == DIALOG_FREE) continue;
        for (int b = 0; b < CONTROLLER_DIALOG_BUTTONS; ++b) {
            f32& s = d.buttonScales[b];
            if (b == d.selected) {
                s += 2.0f * dt;
                if (s > CONTROLLER_BUTTON_GROW) s = CONTROLLER_BUTTON_GROW;
            } else {
                s -= dt;
                if (s < 1.0f) s = 1.0f;
            }
        }
        DialogDraw(d);
    }
}

void ControllerDialogCloseOk(ControllerDialog* dialog, s32) {
    Close(dialog);
    ControlInputSettle();
}

void ControllerNoticeClose(ControllerDialog* dialog, s32) {
    Close(dialog);
    g_controllerNotice.code = NOTICE_NONE;
    g_controllerNotice.overlayTarget = 0.0f;
    g_controllerNotice.arrivalHold = 0.0f;
    VxInputSetArrivedDevice(-1);
    ControlInputSettle();
    LevelStateSetControlsFlag(0);
}

void ControllerNotice(s32 code) {
    ControllerNoticeState& n = g_controllerNotice;
    if (code <= n.code) return;
    LevelStateSetControlsFlag(1);
    if (g_controllerScreen.screenState != CONTROL_SCREEN_CLOSED && g_controllerScreen.screenState != CONTROL_SCREEN_CLOSING)
        g_controllerScreen.screenState = CONTROL_SCREEN_CLOSING;
    for (ControllerDialog& d : g_controllerDialogs)
        if (d.state == DIALOG_OPENING || d.state == DIALOG_OPEN) Close(&d);
    ControlInputSettle();
    n.code = code;
    n.overlayTarget = 1.0f;
    switch (code) {
        case NOTICE_KEYBOARD_GONE:
            ControllerDialogOpen(SL_DLG_KB_REMOVED_T, SL_DLG_CONNECT_DEV, SL_NONE, SL_NONE, SL_NONE, 0,
                                 ControllerNoticeAnyDevice, nullptr, 0.8f, 0.7f);
            break;
        case NOTICE_PAD_GONE: {
            const s32 port = AttachedPort(0);
            if (!ControlDevicePresent(VX_INPUT_KEYBOARD_MOUSE))
                ControllerDialogOpen(SL_DLG_JP_REMOVED_T, SL_DLG_CONNECT_DEV, SL_OK, SL_NONE, SL_NONE, 0, nullptr,
                                     nullptr, 0.8f, 0.7f);
            else
                ControllerDialogOpen(port >= 0 && port < VX_INPUT_FIRST_DINPUT ? SL_DLG_UC_REMOVED_T : SL_DLG_JP_REMOVED_T,
                                     SL_DLG_SWITCH_KB, SL_OK, SL_NONE, SL_NONE, 0, ControllerNoticeSwitchToKeyboard,
                                     nullptr, 0.8f, 0.7f);
            n.arrivalHold = CONTROLLER_ARRIVAL_HOLD;
            break;
        }
        case NOTICE_CONTROLLER_ARRIVED:
            ControllerDialogOpen(SL_DLG_JP_INSERTED_T, SL_DLG_JP_INSERTED, SL_NONE, SL_NONE, SL_NONE, 0,
                                 ControllerNoticeNewDevice, nullptr, 1.0f, 0.8f);
            break;
        case NOTICE_PAD_ARRIVED:
            ControllerDialogOpen(SL_DLG_UC_INSERTED_T, SL_DLG_UC_INSERTED, SL_NONE, SL_NONE, SL_NONE, 0,
                                 ControllerNoticeNewDevice, nullptr, 1.0f, 0.8f);
            break;
        default: break;
    }
}

void ControllerNoticeAnyDevice(ControllerDialog* dialog, s32) {
    const s32 device = VxInputCaptureControl(0, 0, nullptr, nullptr);
    if (device < 0) return;
    VxPadSetPort(0, device);
    ControllerNoticeClose(dialog, 0);
}

void ControllerNoticeSwitchToKeyboard(ControllerDialog* dialog, s32) {
    g_controllerScreen.currentDevice = VX_INPUT_KEYBOARD_MOUSE;
    if (AttachedPort(0) != VX_INPUT_KEYBOARD_MOUSE) {
        VxPadSetPort(0, VX_INPUT_KEYBOARD_MOUSE);
        ControlDeviceSelect(VX_INPUT_KEYBOARD_MOUSE);
        ControlSchemeApply(CONTROL_CONTEXT_MENU, true, 1);
    }
    if (VxInputCaptureControl(0, 1, nullptr, nullptr) == VX_INPUT_KEYBOARD_MOUSE) ControllerNoticeClose(dialog, 0);
}

void ControllerNoticeNewDevice(ControllerDialog* dialog, s32) {
    const s32 arrived = VxInputArrivedDevice();
    const s32 current = g_controllerScreen.currentDevice;
    u32 only = 0;
    if (current >= 0 && current < VX_INPUT_DEVICES) only |= 1u << current;
    if (arrived >= 0 && arrived < VX_INPUT_DEVICES) only |= 1u << arrived;
    const s32 device = VxInputCaptureControl(~only, 1, nullptr, nullptr);
    VxPadState state;
    const bool answers = arrived >= 0 && VxInputReadDevice(arrived, &state) != 0;
    if (device < 0 && answers) return;  // wait for a press
    if (device >= 0 && device == arrived) {
        g_controllerScreen.currentDevice = arrived;
        VxPadSetPort(0, arrived);
        ControlSchemeApply(CONTROL_CONTEXT_MENU, true, 1);
    }
    ControllerNoticeClose(dialog, 0);
}

void ControllerDeviceWatch(const VxPad* pad) {
    ControllerNoticeState& n = g_controllerNotice;
    const s32 arrived = VxInputArrivedDevice();
    if (n.arrivalHold > 0.0f) {
        VxInputSetArrivedDevice(-1);
    } else if (arrived >= 0) {
        const s32 attached = AttachedPort(0);
        if (arrived == attached) {
            VxInputSetArrivedDevice(-1);
        } else {
            g_controllerScreen.currentDevice = attached;
            ControllerNotice(arrived < VX_INPUT_FIRST_DINPUT ? NOTICE_PAD_ARRIVED : NOTICE_CONTROLLER_ARRIVED);
        }
    }
    if (pad && !(pad->status & VX_PAD_STATUS_CONNECTED))
        ControllerNotice(IsKeyboardDevice(AttachedPort(0)) ? NOTICE_KEYBOARD_GONE : NOTICE_PAD_GONE);
}
