// The input system.
//
// Twelve device records stand for the controller ports of the pad layer:
// records 0 to 3 are XInput-style pads by user index, 4 to 9 the other game
// controllers in the order they are found, 10 the keyboard with the mouse,
// 11 the keyboard alone. Each record binds every entry of the game's list of
// up to 32 virtual controls to one physical control (a pad button or half
// axis, a mouse button or half axis, a key), and each frame its raw state
// becomes a virtual pad: four stick bytes with 128 at rest, four shoulder
// pressures and a 16-bit button mask. Digital sources drive analogue slots
// through a ramp (full scale in the ramp time); the mouse drives them by its
// motion in one of three axis modes.
//
// Each device is read at most once a frame; the first read of a frame also
// runs the re-enumeration schedule, reads the keyboard and the mouse and, on
// port 0, a pending control capture for the controls menu. Devices are found
// again from scratch after start-up (three times 0.2 s apart) and after a
// device-change notice (three times 2 s apart).
//
// The keyboard's state is read once a frame, so a key tapped and let go
// between two reads would never be seen: the window's press message marks
// the key, and the next read shows a marked key as down once.
//
// Everything runs on the main thread. Indexes that come from mappings are
// checked against the tables they address before any read.
#include "pc/pcwindow.h"
#include "pc/vxinput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pc/pcapi.h"
#include "pc/vxinputmap.h"
#include "pc/vxpad.h"
#include "platform/dinput/dikeys.h"
#include "platform/xinput/xinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

// The DirectInput owner.
struct VxDirectInput {
    // Seconds between scheduled passes. reenumTime counts down by the frame time and reenumCount
    // holds the passes still to run, so a count of 0 means nothing is scheduled.
    f32 reenumInterval;
    s32 reenumCount;
    f32 reenumTime;
    s32 joystickCount;
    DiDevice* mouse;
    // Owned here, but records 10 and 11 hold copies of the same pointer. Whoever releases it must
    // clear those copies too, or VxInputClose would release the device again through them.
    DiDevice* keyboard;
    // Set to 1 by VxInputReadKeyboard whenever a keyboard device exists, even if reading its state
    // then fails. VxInputReadDevice hands it back as the result for the two keyboard records.
    u32 keyboardReadFlag;
    s32 keyCount;
    DiInput* di;
    s32 mouseAxes;
    s32 mouseButtons;
    u32 mouseExclusive;
    u8 mouseEnabled;
};

namespace {

constexpr f32 kStartInterval = 0.2f;
constexpr int kStartEnums = 3;
// Half of full scale: a stick has to pass this before the controls menu takes it as a choice, so a
// resting stick with a small offset is not captured.
constexpr int kCaptureAxis = 16384;
// Seconds of nearly no motion after which an axis in mode 2 starts to drift back to its centre.
constexpr f32 kMouseIdle = 0.5f;
// The virtual pad's buttons that menu mode lets through. The others are dropped before the fixed
// menu keys add theirs.
constexpr u32 kMenuKeep = 0xF850;

VxDirectInput g_di = {0, 0, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, 0, 1, 1};
// Two buffers used in turn: g_keyCur names the newest, the other keeps the read before it, and
// VxInputKeyPressed compares the two to find new presses.
u8 g_keyBuf[2][VX_INPUT_KEYS];
u8 g_keyCur = 0;
DIMOUSESTATE2 g_mouseBuf[2];
u8 g_mouseCur = 0;
// Mode of each mouse axis: 0 uses the motion of the frame, other values use the accumulated
// position, and 2 also limits that position and lets it return to centre.
u8 g_mouseModes[8];
f32 g_mouseIdle[VX_INPUT_MOUSE_AXES];
u32 g_mouseHeld = 0;
u32 g_mousePressed = 0;
u32 g_lastKey = 0;
VxInputSetupHook g_setupHook = nullptr;
// The next pad record to fill during one enumeration. EnumerateAll sets it back to 0, so each pass
// fills the records from the start.
int g_xInputSlot = 0;
int g_firstController = -1;
// Keys held according to the window's messages, kept apart from the DirectInput buffers. It tells
// a key repeat from a new press and supplies the modifiers for typed keys.
u8 g_keyDown[VX_INPUT_KEYS];
// Keys whose press message came since the last keyboard read: a tap let go
// before the frame read the state still reads as down once.
u8 g_keyTapped[VX_INPUT_KEYS];
// Ring of typed keys with their modifiers. The u8 indexes wrap at 256 by themselves; equal indexes
// mean empty, so one entry stays free and the ring holds 255 keys.
u8 g_typedKeys[256];
u8 g_typedMods[256];
u8 g_typedRead = 0;
u8 g_typedWrite = 0;
VxInputSystem* g_sys = nullptr;
void* g_window = nullptr;
int g_arrivedDevice = -1;

// DirectInput's hat directions by 45-degree step: up, right, down, left bytes.
const u8 kPovHats[8][4] = {
    {1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 1, 0},
    {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 1},
};

bool DeviceInRange(int d) { return d >= 0 && d < VX_INPUT_DEVICES; }

// Record 10 exists without any enumeration, so Construct calls this too. When a keyboard is found,
// the callback calls it again and then replaces the button count of 255 with the reported one.
void SetKeyboardMouseDefaults(VxInputDevice* dev) {
    std::memset(dev->name, 0, sizeof dev->name);
    std::strcpy(dev->name, "KeyboardMouse");
    dev->type = VX_INPUT_TYPE_KEYBOARD_MOUSE;
    dev->productId = 1;
    dev->mappingPending = 1;
    dev->capsRead = 1;
    dev->buttonCount = 255;
}

// Accepts a pointer that is already null and nulls it after the release, so clean-up paths can run
// over records that hold no device or were released before.
void ReleaseDevice(DiDevice** device) {
    if (!*device) return;
    DiDeviceUnacquire(*device);
    DiDeviceRelease(*device);
    *device = nullptr;
}

// Clears the whole field and copies at most one byte less than its size, so a long product name is
// cut but still ends in a zero.
int CopyName(char* out, const char* name) {
    std::memset(out, 0, VX_INPUT_NAME_SIZE);
    size_t n = strnlen(name, VX_INPUT_NAME_SIZE - 1);
    std::memcpy(out, name, n);
    return 1;
}

void CopyProduct(VxInputDevice* dev, const DiGuid& g) {
    dev->productId = g.data1;
    dev->guid2 = g.data2;
    dev->guid3 = g.data3;
    std::memcpy(dev->guidTail, g.data4, 8);
}

// Called by DirectInput once for each attached device. Every path returns DIENUM_CONTINUE, so a
// device that cannot be opened or finds no free record does not hide those after it. XInput pads
// are tested first, since they are also listed as game controllers and would otherwise take a
// DirectInput record as well.
int VxInputEnumCallback(const DIDEVICEINSTANCE* inst, void*) {
    VxInputSystem* sys = g_sys;
    u32 type = inst->devType & 0xFF;
    if (VxInputIsXInputDevice(inst->guidProduct.data1)) {
        // Read through the pad interface; only four user indexes exist.
        if (g_xInputSlot >= VX_INPUT_XINPUT_COUNT) {
            VX_WARNING("Input: more than %d pads, \"%s\" ignored", VX_INPUT_XINPUT_COUNT, inst->productName);
            return DIENUM_CONTINUE;
        }
        // The record number is also the user index that VxInputReadDevice passes to XInput.
        int rec = VX_INPUT_FIRST_XINPUT + g_xInputSlot;
        VxInputDevice* dev = &sys->devices[rec];
        g_firstController = rec;
        CopyProduct(dev, inst->guidProduct);
        CopyName(dev->name, inst->productName);
        dev->type = VX_INPUT_TYPE_XINPUT;
        // Makes the next successful read ask for the capabilities again. VxInputReenumerate asked
        // before this product id was stored, and VxInputXInputCaps chooses its counts by that id.
        dev->capsRead = 0;
        dev->padSetting = 64;
        VxInputApplyDeviceMapping(VX_MAP_BUILTIN | VX_MAP_USER | VX_MAP_EXTRA, rec);
        g_xInputSlot++;
        return DIENUM_CONTINUE;
    }
    if (type == DI8DEVTYPE_JOYSTICK || type == DI8DEVTYPE_GAMEPAD) {
        DiDevice* device = nullptr;
        if (DiFailed(DiCreateDevice(g_di.di, &inst->guidInstance, &device))) return DIENUM_CONTINUE;
        int rec = -1;
        // Takes the first free record. VxInputReenumerate frees these records before it
        // enumerates, so the numbering follows the order in which DirectInput lists the
        // controllers.
        for (int d = VX_INPUT_FIRST_DINPUT; d < VX_INPUT_DINPUT_END; d++) {
            if (sys->devices[d].type == VX_INPUT_NONE) {
                rec = d;
                break;
            }
        }
        if (rec < 0) {
            // The device was created before the search for a record, so with all records taken it
            // has to be released here or it would leak.
            DiDeviceRelease(device);
            return DIENUM_CONTINUE;
        }
        VxInputDevice* dev = &sys->devices[rec];
        if (g_firstController == -1) g_firstController = rec;
        DIDEVCAPS caps = {};
        // DirectInput requires the size to be filled in before the call. The rest starts at zero,
        // so a failed query leaves the record with no buttons, axes or hats.
        caps.size = sizeof caps;
        dev->capsRead = !DiFailed(DiDeviceGetCapabilities(device, &caps));
        dev->hatCount = (u8)(caps.povs & 0xFF);
        // The state holds 128 buttons; a larger count would name bytes that do not exist.
        u32 buttons = caps.buttons & 0xFF;
        dev->buttonCount = (s16)(buttons > VX_INPUT_BUTTONS ? VX_INPUT_BUTTONS : buttons);
        dev->axisCount = (u8)(caps.axes & 0xFF);
        dev->padSetting = 32;
        dev->type = VX_INPUT_TYPE_DINPUT;
        dev->mappingPending = 1;
        dev->device = device;
        CopyProduct(dev, inst->guidProduct);
        CopyName(dev->name, inst->productName);
        DiDeviceSetDataFormat(device, DI_FORMAT_JOYSTICK2);
        // Background access keeps the controller readable while another window is in front.
        // VxInputReadPad is what withholds the input then.
        DiDeviceSetCooperativeLevel(device, g_window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
        DiDeviceAcquire(device);
        for (int a = 0; a < DI_JOY_AXIS_COUNT; a++) DiDeviceSetRange(device, DiJoyAxisOffset(a), -32768, 32767);
        VxInputApplyDeviceMapping(VX_MAP_BUILTIN | VX_MAP_USER | VX_MAP_EXTRA, rec);
        g_di.joystickCount++;
        return DIENUM_CONTINUE;
    }
    if (type == DI8DEVTYPE_KEYBOARD) {
        if (g_di.keyboard) return DIENUM_CONTINUE;  // the system keyboard is one device
        if (DiFailed(DiCreateDevice(g_di.di, &GUID_SysKeyboard, &g_di.keyboard))) {
            g_di.keyboard = nullptr;
            return DIENUM_CONTINUE;
        }
        // Foreground access means the keyboard is lost when the window loses focus, which is why
        // VxInputReadKeyboard acquires it again. DISCL_NOWINKEY turns the Windows key off while
        // the keyboard is acquired.
        DiDeviceSetCooperativeLevel(g_di.keyboard, g_window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY);
        DiDeviceSetDataFormat(g_di.keyboard, DI_FORMAT_KEYBOARD);
        DiDeviceAcquire(g_di.keyboard);
        DIDEVCAPS caps = {};
        caps.size = sizeof caps;
        DiDeviceGetCapabilities(g_di.keyboard, &caps);
        SetKeyboardMouseDefaults(&sys->devices[VX_INPUT_KEYBOARD_MOUSE]);
        // Both keyboard records share the one device, so their pointers are set together here and
        // cleared together in VxInputReenumerate and VxInputClose.
        for (int d = VX_INPUT_KEYBOARD_MOUSE; d <= VX_INPUT_KEYBOARD; d++) {
            sys->devices[d].device = g_di.keyboard;
            sys->devices[d].buttonCount = (s16)caps.buttons;
        }
        g_di.keyCount = VX_INPUT_KEYS;
    }
    return DIENUM_CONTINUE;
}

// Restarts the counters and lets the callback fill the records. It frees nothing itself: after the
// first time, the old devices must be released beforehand, as VxInputReenumerate does, or the
// callback finds no free records and keeps the old keyboard.
void EnumerateAll() {
    g_di.joystickCount = 0;
    g_xInputSlot = 0;
    if (!g_di.di) return;
    DiEnumDevices(g_di.di, DI8DEVCLASS_KEYBOARD, VxInputEnumCallback, nullptr, DIEDFL_ATTACHEDONLY);
    DiEnumDevices(g_di.di, DI8DEVCLASS_POINTER, VxInputEnumCallback, nullptr, DIEDFL_ATTACHEDONLY);
    DiEnumDevices(g_di.di, DI8DEVCLASS_GAMECTRL, VxInputEnumCallback, nullptr, DIEDFL_ATTACHEDONLY);
}

// Brings a fresh block to its starting state. The game's hook runs after the default controls and
// thresholds are set, so it can replace them.
void Construct(VxInputSystem* sys) {
    std::memset(sys, 0, sizeof *sys);
    sys->constructed = -1;
    // Zero is a valid record number, so after the memset "nothing captured" has to be set as -1.
    sys->capturedDevice = -1;
    VxInputClearControls();
    VxInputLoadMappings();
    for (VxInputDevice& dev : sys->devices) std::memset(dev.controls, 0, sizeof dev.controls);
    sys->analogueThreshold = 8191;
    sys->mouseCaptureThreshold = 32;
    sys->rampTime = 0.1f;
    // Makes the first mouse read take the position it finds as its base, instead of reporting it
    // as a large motion.
    sys->mouseReset = 1;
    VxInputDefaultControls();
    if (g_setupHook) g_setupHook(sys);
    SetKeyboardMouseDefaults(&sys->devices[VX_INPUT_KEYBOARD_MOUSE]);
    VxInputSelectTexts(VxGetLanguage());
    // Points at a cleared buffer, so code that looks at the keys before the first read finds them
    // all up.
    sys->keyboard = g_keyBuf[g_keyCur];
}

// DirectInput does not allow the cooperative level to change while a device is acquired, so the
// mouse is let go first and taken again after. The wish itself is stored by the caller in
// g_di.mouseExclusive.
void VxInputSetMouseExclusive(u32 exclusive) {
    if (!g_di.mouse) return;
    DiDeviceUnacquire(g_di.mouse);
    DiDeviceSetCooperativeLevel(g_di.mouse, g_window,
                                (exclusive == 1 ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_FOREGROUND);
    DiDeviceAcquire(g_di.mouse);
}

// Returns the newest key states, one byte per key and nonzero when down. If there is no keyboard
// or the read fails, the current buffer is cleared and returned, so held keys read as up rather
// than stuck.
const u8* VxInputReadKeyboard() {
    g_di.keyboardReadFlag = 0;
    if (g_di.keyboard) {
        g_di.keyboardReadFlag = 1;
        bool ok = true;
        // A failed poll usually means the focus was lost. One attempt to acquire the keyboard
        // again is made, and the buffers are switched only if it works.
        if (DiFailed(DiDevicePoll(g_di.keyboard))) {
            ok = !DiFailed(DiDeviceAcquire(g_di.keyboard));
            if (ok) DiDevicePoll(g_di.keyboard);
        }
        if (ok) {
            g_keyCur ^= 1;
            u8* buf = g_keyBuf[g_keyCur];
            if (!DiFailed(DiDeviceGetState(g_di.keyboard, VX_INPUT_KEYS, buf))) {
                for (int k = 0; k < VX_INPUT_KEYS; k++)
                    if (g_keyTapped[k] && !buf[k]) buf[k] = 0x80;
                // Cleared only after a successful read, so a tap marked while the keyboard could
                // not be read is kept for the next read that works. A mark shows for one read: the
                // next one sees the key as up unless it is really held.
                std::memset(g_keyTapped, 0, sizeof g_keyTapped);
                int found = -1;
                int count = g_di.keyCount > VX_INPUT_KEYS ? VX_INPUT_KEYS : g_di.keyCount;
                // Looks for the lowest key down other than the last one reported, so a new press
                // takes over while the old key is still held: with 30 reported and 30 and 31 down,
                // 31 is found. With nothing found, the last key falls back to 0 once it is let go.
                for (int k = 0; k < count; k++) {
                    if (buf[k] && (u32)k != g_lastKey) {
                        found = k;
                        break;
                    }
                }
                if (found > 0)
                    g_lastKey = (u32)found;
                else if (!buf[g_lastKey & 0xFF])
                    g_lastKey = 0;
                return buf;
            }
        }
    }
    std::memset(g_keyBuf[g_keyCur], 0, VX_INPUT_KEYS);
    return g_keyBuf[g_keyCur];
}

// Null means there is no reading this frame: no mouse, mouse switched off, or a failed poll or
// read. VxInputUpdateMouse treats all of these as a mouse at rest.
const DIMOUSESTATE2* VxInputReadMouse() {
    if (!g_di.mouse || !g_di.mouseEnabled) return nullptr;
    // The mouse is held with foreground access, so changing windows loses it. It is acquired again
    // here with the wanted exclusivity, and reading resumes with a later frame.
    if (DiFailed(DiDevicePoll(g_di.mouse))) {
        DiDeviceAcquire(g_di.mouse);
        VxInputSetMouseExclusive(g_di.mouseExclusive);
        return nullptr;
    }
    g_mouseCur ^= 1;
    if (DiFailed(DiDeviceGetState(g_di.mouse, sizeof(DIMOUSESTATE2), &g_mouseBuf[g_mouseCur]))) return nullptr;
    return &g_mouseBuf[g_mouseCur];
}

// Difference of two 16-bit positions that may have wrapped. From 32760 to -32760 the plain
// difference is -65520; adding 65536 gives the true step of 16.
f32 WrapDelta(s16 cur, s16 prev) {
    f32 d = (f32)((s32)cur - (s32)prev);
    if (d > 32767.0f) d -= 65536.0f;
    if (d < -32768.0f) d += 65536.0f;
    return d;
}

// Turns the mouse's running position into the frame's deltas and the accumulated position that
// BuildPad and the capture scan use. mouseRead limits it to once a frame; a second run would
// replace the deltas with zero or a fragment of motion.
void VxInputUpdateMouse() {
    VxInputSystem* sys = g_sys;
    if (sys->mouseRead) return;
    sys->mouseRead = 1;
    int used = (g_di.mouseAxes && g_di.mouseButtons) ? g_di.mouseButtons : 0;
    if (used > VX_INPUT_MOUSE_BUTTONS) used = VX_INPUT_MOUSE_BUTTONS;
    const DIMOUSESTATE2* st = VxInputReadMouse();
    // Also drops the accumulated position, so a mouse that was lost does not keep a virtual stick
    // pushed.
    if (!st) {
        std::memset(sys->mouseButtons, 0, sizeof sys->mouseButtons);
        for (int a = 0; a < VX_INPUT_MOUSE_AXES; a++) {
            sys->mousePrev[a] = sys->mouseCur[a];
            sys->mouseDelta[a] = 0;
            sys->mouseAcc[a] = 0;
        }
        return;
    }
    for (int a = 0; a < VX_INPUT_MOUSE_AXES; a++) sys->mousePrev[a] = sys->mouseCur[a];
    sys->mouseCur[0] = (s16)st->x;
    sys->mouseCur[1] = (s16)st->y;
    sys->mouseCur[2] = (s16)st->z;
    f32 s = (f32)sys->devices[VX_INPUT_KEYBOARD_MOUSE].keyMouseSetting;
    // The sensitivity grows with the square of the setting: 1 gives a factor of 4, 2 gives 16, and
    // 0 stops x and y. The wheel is not scaled.
    f32 f = (2.0f * s) * (2.0f * s);
    if (sys->mouseReset) {
        for (int a = 0; a < VX_INPUT_MOUSE_AXES; a++) {
            sys->mousePrev[a] = sys->mouseCur[a];
            sys->mouseAcc[a] = 0;
        }
        sys->mouseReset = 0;
    }
    sys->mouseDelta[0] = WrapDelta(sys->mouseCur[0], sys->mousePrev[0]) * f;
    sys->mouseDelta[1] = WrapDelta(sys->mouseCur[1], sys->mousePrev[1]) * f;
    sys->mouseDelta[2] = WrapDelta(sys->mouseCur[2], sys->mousePrev[2]);
    // Keeps x and y in units of 256 scaled counts. The wheel is accumulated unscaled, as its steps
    // are used directly.
    sys->mouseAcc[0] += sys->mouseDelta[0] / 256.0f;
    sys->mouseAcc[1] += sys->mouseDelta[1] / 256.0f;
    sys->mouseAcc[2] += sys->mouseDelta[2];
    // The held mask comes from the bytes stored by the previous read.
    u32 held = 0;
    for (int b = 0; b < VX_INPUT_MOUSE_BUTTONS; b++)
        if (sys->mouseButtons[b]) held |= 1u << b;
    g_mousePressed = held & ~g_mouseHeld;
    g_mouseHeld = held;
    std::memset(sys->mouseButtons, 0, VX_INPUT_MOUSE_BUTTONS);
    std::memcpy(sys->mouseButtons, st->buttons, (size_t)used);
}

void RunSchedule() {
    if (g_di.reenumCount <= 0) return;
    g_di.reenumTime -= VxGetFrameTime();
    if (g_di.reenumTime <= 0.0f) {
        // Adds the overshoot to the next wait so that late frames do not stretch the schedule:
        // with 0.01 s left and a frame of 0.03 s, the next pass is due in 0.18 s instead of 0.2 s.
        // At most one pass runs per call.
        g_di.reenumTime = g_di.reenumInterval + g_di.reenumTime;
        g_di.reenumCount--;
        VxInputReenumerate();
    }
}

void CaptureHit(int device, int kind, int index) {
    g_sys->capturedDevice = device;
    g_sys->capturedKind = kind;
    g_sys->capturedIndex = index;
}

// Looks for the first physical control in use, in record order, and leaves it in the captured
// fields for VxInputCaptureControl. It reads the pads into its own state and leaves devicesRead
// alone, so the normal read of the frame still takes place.
void VxInputCaptureScan() {
    VxInputSystem* sys = g_sys;
    sys->captureSeen = 1;
    // Without two axes and two buttons the mouse is not offered for capture.
    bool mouseOk = g_di.mouseAxes >= 2 && g_di.mouseButtons >= 2;
    for (int d = 0; d < VX_INPUT_DEVICES; d++) {
        if (sys->captureSkipMask & (1u << d)) continue;
        if (d < VX_INPUT_KEYBOARD_MOUSE) {
            VxPadState st;
            if (!VxInputReadDevice(d, &st)) continue;
            if (!sys->captureDigitalOnly) {
                for (int a = 0; a < VX_INPUT_AXES; a++) {
                    if (st.axes[a] > kCaptureAxis) return CaptureHit(d, VXCK_PADANALOGUEPOS, a);
                    if (st.axes[a] < -kCaptureAxis) return CaptureHit(d, VXCK_PADANALOGUENEG, a);
                }
            }
            int buttons = sys->devices[d].buttonCount;
            if (buttons > VX_INPUT_BUTTONS) buttons = VX_INPUT_BUTTONS;
            for (int b = 0; b < buttons; b++)
                if (st.buttons[b]) return CaptureHit(d, VXCK_PADDIGITAL, b);
            for (int h = 0; h < VX_INPUT_HATS; h++)
                if (st.hats[h]) return CaptureHit(d, VXCK_PADDIGITAL, VX_INPUT_HAT_BUTTON + h);
            continue;
        }
        if (sys->keyboard) {
            for (int k = 0; k < VX_INPUT_KEYS; k++) {
                if (!sys->keyboard[k]) continue;
                // Record 10 stands for keyboard and mouse together. When the mouse is not usable,
                // the key is credited to the plain keyboard record instead.
                int credited = (d == VX_INPUT_KEYBOARD_MOUSE && !mouseOk) ? VX_INPUT_KEYBOARD : d;
                return CaptureHit(credited, VXCK_KEYDIGITAL, k);
            }
        }
        if (d == VX_INPUT_KEYBOARD_MOUSE && mouseOk) {
            for (int b = 0; b < VX_INPUT_MOUSE_BUTTONS; b++)
                if (sys->mouseButtons[b]) return CaptureHit(d, VXCK_MOUSEDIGITAL, b);
            if (!sys->captureDigitalOnly) {
                int x = (int)sys->mouseAcc[0], y = (int)sys->mouseAcc[1], z = (int)sys->mouseAcc[2];
                int t = sys->mouseCaptureThreshold, axis = -1, value = 0;
                // The axis that moved further wins if it passed the threshold, with a tie going to
                // y; the wheel counts only when neither did. With a threshold of 32, x at 40 and y
                // at -50 give axis 1 in the negative direction.
                if (std::abs(x) <= std::abs(y) && std::abs(y) > t) {
                    axis = 1;
                    value = y;
                } else if (std::abs(x) > std::abs(y) && std::abs(x) > t) {
                    axis = 0;
                    value = x;
                } else if (sys->mouseAcc[2] != 0.0f) {
                    axis = 2;
                    value = z;
                }
                if (axis >= 0) return CaptureHit(d, value < 1 ? VXCK_MOUSEMOVENEG : VXCK_MOUSEMOVEPOS, axis);
            }
        }
    }
}

int ClampAxis(int a) { return a > 32767 ? 32767 : a < -32767 ? -32767 : a; }

// The value of a virtual control from a signed source value.
int ControlValue(int virtualKind, int a) {
    // A button takes the positive half like VXVC_POSITIVE. For a negative control -20000 passes
    // unchanged and 20000 gives 0, so each control reacts to one direction of its source.
    if (virtualKind == VXVC_POSITIVE || virtualKind == VXVC_BUTTON) return a >= 1 ? a : 0;
    if (virtualKind == VXVC_NEGATIVE) return a < 0 ? a : 0;
    return 0;
}

}  // namespace

void VxInputGrabMouse(int grab) {
    const u32 want = grab ? 1u : 0u;
    // Returning early when nothing changes lets callers repeat their wish every frame without the
    // mouse being released and acquired each time.
    if (g_di.mouseExclusive == want) return;
    g_di.mouseExclusive = want;
    VxInputSetMouseExclusive(want);
}

int VxInputMouseGrabbed() { return g_di.mouseExclusive == 1 ? 1 : 0; }

// ---- set-up, frames, ports ---------------------------------------------------

void VxInputSetSetupHook(VxInputSetupHook hook) { g_setupHook = hook; }
VxInputSystem* VxInputGetSystem() { return g_sys; }
int VxInputDeviceCount() { return VX_INPUT_DEVICES; }

static void HookKeyDown(u32 code) { VxInputKeyMessage((int)code); }
static void HookKeyUp(u32 code) { VxInputKeyUpMessage((int)code); }

// Starts the input system and makes the first enumeration. Missing DirectInput or a missing mouse
// is tolerated, as later steps test their pointers; only a failed allocation returns 0. A second
// call changes nothing and reports success.
int VxInputInit(void* instance, void* window) {
    (void)instance;
    if (g_sys) {
        VX_WARNING("Input: already started");
        return 1;
    }
    g_window = window;
    g_di = VxDirectInput{0, 0, 0, 0, nullptr, nullptr, 0, 0, nullptr, 0, 0, 1, 1};
    std::memset(g_keyBuf, 0, sizeof g_keyBuf);
    std::memset(g_mouseBuf, 0, sizeof g_mouseBuf);
    std::memset(g_mouseModes, 0, sizeof g_mouseModes);
    std::memset(g_mouseIdle, 0, sizeof g_mouseIdle);
    std::memset(g_keyDown, 0, sizeof g_keyDown);
    std::memset(g_keyTapped, 0, sizeof g_keyTapped);
    g_mouseHeld = g_mousePressed = g_lastKey = 0;
    g_typedRead = g_typedWrite = 0;
    g_arrivedDevice = -1;
    if (DiFailed(DirectInput8Create(DIRECTINPUT_VERSION, &g_di.di))) {
        VX_WARNING("Input: no DirectInput");
        g_di.di = nullptr;
    }
    if (g_di.di && !DiFailed(DiCreateDevice(g_di.di, &GUID_SysMouse, &g_di.mouse))) {
        DIDEVCAPS caps = {};
        caps.size = sizeof caps;
        DiDeviceGetCapabilities(g_di.mouse, &caps);
        if (caps.flags & DIDC_ATTACHED) {
            g_di.mouseAxes = (s32)caps.axes;
            g_di.mouseButtons = (s32)caps.buttons;
            DiDeviceSetCooperativeLevel(g_di.mouse, window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
            DiDeviceSetDataFormat(g_di.mouse, DI_FORMAT_MOUSE2);
            // With absolute axes the state is a running position instead of a motion per read.
            // VxInputUpdateMouse relies on this when it subtracts the previous position.
            DiDeviceSetAbsoluteAxes(g_di.mouse, 1);
            DiDeviceSetBufferSize(g_di.mouse, 16);
            DiDeviceAcquire(g_di.mouse);
        } else {
            // With both counts at zero, no button bytes are copied and the capture scan leaves the
            // mouse out.
            g_di.mouseAxes = g_di.mouseButtons = 0;
        }
    } else {
        g_di.mouse = nullptr;
    }
    g_sys = (VxInputSystem*)VX_MEM_ALLOC(sizeof(VxInputSystem));
    if (!g_sys) {
        VX_ERROR("Input: no memory for the input system");
        ReleaseDevice(&g_di.mouse);
        if (g_di.di) DiRelease(g_di.di);
        g_di.di = nullptr;
        return 0;
    }
    // Must come before the enumeration, because the callback writes into the records of g_sys and
    // applies mappings to them.
    Construct(g_sys);
    // The window reports keys and device changes; shutdown closes us.
    const VxPcInputHooks hooks = {HookKeyDown, HookKeyUp, VxInputScheduleReenumerate, VxInputClose};
    VxPcSetInputHooks(&hooks);
    EnumerateAll();
    g_firstController = -1;
    g_di.reenumInterval = kStartInterval;
    g_di.reenumCount = kStartEnums;
    g_di.reenumTime = kStartInterval;
    return 1;
}

// Releases every DirectInput device before DirectInput itself. Calling it again, or before
// VxInputInit, does nothing.
void VxInputClose() {
    VxInputSystem* sys = g_sys;
    if (!sys) return;
    ReleaseDevice(&g_di.keyboard);
    // The keyboard was released just above and these are copies of its pointer, so they must be
    // null before the loop below reaches the two records.
    sys->devices[VX_INPUT_KEYBOARD_MOUSE].device = nullptr;
    sys->devices[VX_INPUT_KEYBOARD].device = nullptr;
    for (int d = VX_INPUT_FIRST_DINPUT; d < VX_INPUT_DEVICES; d++) {
        ReleaseDevice(&sys->devices[d].device);
        sys->devices[d].type = VX_INPUT_NONE;
        sys->devices[d].capsRead = 0;
    }
    ReleaseDevice(&g_di.mouse);
    if (g_di.di) DiRelease(g_di.di);
    g_di.di = nullptr;
    sys->controlCount = 0;
    g_sys = nullptr;
    VX_MEM_FREE(sys);
    VxPcSetInputHooks(nullptr);
}

// Replaces any schedule still running. The first pass comes after one full interval, not at once.
void VxInputScheduleReenumerate(f32 interval, int count) {
    g_di.reenumInterval = interval;
    g_di.reenumTime = interval;
    g_di.reenumCount = count;
}

// Fills in the counts of an XInput pad. Two product ids get fixed values; for others, the set bits
// of the button mask are counted and a complete direction pad becomes one hat. A mask with 14 bits
// that includes all four directions gives 10 buttons and 1 hat.
void VxInputXInputCaps(const XINPUT_CAPABILITIES* caps, VxInputDevice* dev) {
    dev->hatCount = 0;
    dev->buttonCount = 0;
    dev->axisCount = 5;
    if (dev->productId == 0x028E045Eu || dev->productId == 0x0719045Eu) {
        dev->buttonCount = 10;
        dev->rumbleLeft = dev->rumbleRight = 65535;
        dev->hatCount = 1;
        return;
    }
    dev->rumbleLeft = caps->Vibration.wLeftMotorSpeed;
    dev->rumbleRight = caps->Vibration.wRightMotorSpeed;
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per button.
    for (u32 b = caps->Gamepad.wButtons; b; b &= b - 1) n++;
    const u16 dpad = XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_RIGHT;
    if ((caps->Gamepad.wButtons & dpad) == dpad) {
        n -= 4;
        dev->hatCount = 1;
    }
    dev->buttonCount = (s16)n;
}

// Drops the devices found before and finds them again, since a pass cannot tell which of the old
// ones are still attached. Bindings are applied again by the callback as it fills each record.
void VxInputReenumerate() {
    VxInputSystem* sys = g_sys;
    if (!sys) return;
    u32 before[VX_INPUT_DEVICES];
    // The old types are copied first because the steps below clear them. Without the copy, every
    // controller would look newly arrived at the end.
    for (int d = 0; d < VX_INPUT_DEVICES; d++) before[d] = sys->devices[d].type;
    for (int u = 0; u < VX_INPUT_XINPUT_COUNT; u++) {
        VxInputDevice* dev = &sys->devices[VX_INPUT_FIRST_XINPUT + u];
        XINPUT_CAPABILITIES caps;
        if (XInputGetCapabilities((u32)u, XINPUT_FLAG_GAMEPAD, &caps) == ERROR_SUCCESS) {
            dev->capsRead = 1;
            dev->mappingPending = 1;
            VxInputXInputCaps(&caps, dev);
        } else {
            dev->type = VX_INPUT_NONE;
            dev->device = nullptr;
            dev->capsRead = 0;
        }
    }
    for (int d = VX_INPUT_FIRST_DINPUT; d < VX_INPUT_DINPUT_END; d++) {
        ReleaseDevice(&sys->devices[d].device);
        sys->devices[d].type = VX_INPUT_NONE;
        sys->devices[d].capsRead = 0;
    }
    if (g_di.keyboard) {
        // The callback skips the keyboard while this pointer is set, so it has to be released and
        // nulled for a new one to be created.
        ReleaseDevice(&g_di.keyboard);
        for (int d = VX_INPUT_KEYBOARD_MOUSE; d <= VX_INPUT_KEYBOARD; d++) {
            sys->devices[d].type = VX_INPUT_NONE;
            sys->devices[d].device = nullptr;
            sys->devices[d].capsRead = 0;
        }
    }
    EnumerateAll();
    for (int d = 0; d < VX_INPUT_DEVICES; d++) {
        // Reports the lowest record that was empty before and is in use now. If nothing arrived,
        // the earlier value stays.
        if (before[d] == VX_INPUT_NONE && sys->devices[d].type != VX_INPUT_NONE) {
            g_arrivedDevice = d;
            break;
        }
    }
}

int VxInputArrivedDevice() { return g_arrivedDevice; }
void VxInputSetArrivedDevice(int device) { g_arrivedDevice = DeviceInRange(device) ? device : -1; }

int VxInputIsXInputDevice(u32 productId) { return XiIsXInputProduct(productId); }

// Stretches the round range of a stick towards a square, so diagonals can reach full scale on both
// axes. A push of (23170, 23170), on the edge of the circle, becomes about (32766, 32766), while
// (16384, 0) stays almost the same.
void VxInputSquareStick(s16* x, s16* y) {
    if (!x || !y) return;
    f32 fx = *x, fy = *y;
    f32 length = std::sqrt(fx * fx + fy * fy);
    f32 m = std::fabs(fx) > std::fabs(fy) ? std::fabs(fx) : std::fabs(fy);
    // At rest both parts are zero; the fixed scale avoids a division by zero and the result stays
    // (0, 0).
    f32 scale = m == 0.0f ? 1.0f : 32767.0f / m;
    f32 factor = length * scale / 32768.0f;
    f32 nx = fx * factor, ny = fy * factor;
    nx = nx > 32767.0f ? 32767.0f : nx < -32767.0f ? -32767.0f : nx;
    ny = ny > 32767.0f ? 32767.0f : ny < -32767.0f ? -32767.0f : ny;
    *x = (s16)nx;
    *y = (s16)ny;
}

// XInput counts up as positive, while the axes here grow downwards. -32768 has no positive partner
// in 16 bits, so it is raised by one before the sign changes.
static s16 NegateY(s16 v) {
    if (v == -32768) v = -32767;
    return (s16)-v;
}

// Reads the raw state of one record and returns nonzero if it is valid. The state is cleared
// first, so a failed read leaves all controls at rest. Keyboard records get an empty state and the
// flag of the last keyboard read, so the keyboard must be read first in the frame.
int VxInputReadDevice(int d, VxPadState* state) {
    if (!state) return 0;
    std::memset(state, 0, sizeof *state);
    VxInputSystem* sys = g_sys;
    if (!sys || !DeviceInRange(d)) return 0;
    VxInputDevice* dev = &sys->devices[d];
    if (d < VX_INPUT_FIRST_DINPUT) {
        XINPUT_STATE xs;
        u32 r = XInputGetState((u32)d, &xs);
        if (dev->type != VX_INPUT_TYPE_XINPUT || r != ERROR_SUCCESS) return 0;
        if (!dev->capsRead) {
            XINPUT_CAPABILITIES caps;
            if (XInputGetCapabilities((u32)d, XINPUT_FLAG_GAMEPAD, &caps) == ERROR_SUCCESS) {
                dev->capsRead = 1;
                VxInputXInputCaps(&caps, dev);
            }
        }
        const XINPUT_GAMEPAD& g = xs.Gamepad;
        static const u16 kButtons[10] = {
            XINPUT_GAMEPAD_A, XINPUT_GAMEPAD_B, XINPUT_GAMEPAD_X, XINPUT_GAMEPAD_Y,
            XINPUT_GAMEPAD_LEFT_SHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER, XINPUT_GAMEPAD_BACK,
            XINPUT_GAMEPAD_START, XINPUT_GAMEPAD_LEFT_THUMB, XINPUT_GAMEPAD_RIGHT_THUMB,
        };
        for (int b = 0; b < 10; b++) state->buttons[b] = (g.wButtons & kButtons[b]) ? 1 : 0;
        state->hats[0] = (g.wButtons & XINPUT_GAMEPAD_DPAD_UP) ? 1 : 0;
        state->hats[1] = (g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) ? 1 : 0;
        state->hats[2] = (g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) ? 1 : 0;
        state->hats[3] = (g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) ? 1 : 0;
        state->axes[0] = g.sThumbLX;
        state->axes[1] = NegateY(g.sThumbLY);
        state->axes[3] = g.sThumbRX;
        state->axes[4] = NegateY(g.sThumbRY);
        // Scales the trigger's 0 to 255 to nearly full axis scale: 255 * 128 is 32640, which still
        // fits in 16 bits.
        state->axes[6] = (s16)(g.bLeftTrigger * 128);
        state->axes[7] = (s16)(g.bRightTrigger * 128);
        VxInputSquareStick(&state->axes[0], &state->axes[1]);
        VxInputSquareStick(&state->axes[3], &state->axes[4]);
        return 1;
    }
    if (d < VX_INPUT_DINPUT_END) {
        if (!dev->device) return 0;
        // Acquires the controller again for a later read; this frame counts as a failed read.
        if (DiFailed(DiDevicePoll(dev->device))) {
            DiDeviceAcquire(dev->device);
            return 0;
        }
        DIJOYSTATE2 js;
        if (DiDeviceGetState(dev->device, sizeof js, &js) != DI_OK) return 0;
        const u8* bytes = (const u8*)&js;
        for (int a = 0; a < VX_INPUT_AXES; a++) {
            s32 v;
            std::memcpy(&v, bytes + DiJoyAxisOffset(a), 4);
            // Keeping the low 16 bits fits the range of -32768 to 32767 that the callback
            // requested for each axis.
            state->axes[a] = (s16)(v & 0xFFFF);
        }
        int buttons = dev->buttonCount < 0 ? 0 : dev->buttonCount > VX_INPUT_BUTTONS ? VX_INPUT_BUTTONS : dev->buttonCount;
        std::memcpy(state->buttons, js.buttons, (size_t)buttons);
        s32 pov = (s32)js.pov[0];
        // DirectInput gives the hat in hundredths of a degree clockwise from up, and a negative
        // value when centred. 13500 / 4500 is 3, whose entry sets right and down.
        u32 dir = pov < 0 ? 8 : (u32)pov / 4500;
        // A direction past a full turn is taken as centred.
        if (dir < 8) std::memcpy(state->hats, kPovHats[dir], 4);
        return 1;
    }
    return (int)g_di.keyboardReadFlag;
}

// Turns one record's raw state into its virtual pad. Each virtual control takes a value from its
// bound source, which may set its button bit and is added to its stick or shoulder slot. The
// values stay in dev->values because digital sources ramp from last frame's value, so calling it
// twice a frame would ramp twice as fast.
void VxInputBuildPad(int d, VxVirtualPad* output, int valid, const VxPadState* state, const u8* keyboard) {
    VxInputSystem* sys = g_sys;
    if (!sys || !DeviceInRange(d) || !output || !state) return;
    VxInputDevice* dev = &sys->devices[d];
    f32 frameTime = VxGetFrameTime();
    int r = 32768;
    if (sys->rampTime != 0.0f) {
        // Ramp step for this frame: 1/60 s with a ramp time of 0.1 s gives 5461, so full scale
        // takes seven frames. The minimum of 1 keeps the ramp moving when the frame time is tiny,
        // and a ramp time of 0 jumps in one step.
        r = (int)(frameTime / sys->rampTime * 32768.0f);
        if (r < 1) r = 1;
    }
    s16 sums[8] = {};
    u32 mask = 0;
    int thr = sys->analogueThreshold;
    int count = sys->controlCount > VX_INPUT_CONTROLS ? VX_INPUT_CONTROLS : sys->controlCount;
    for (int v = 0; v < count; v++) {
        const VxVirtualControl& vc = sys->controls[v];
        int k = dev->controls[v].kind, i = dev->controls[v].index;
        int c = dev->values[v];
        bool analogue = false, pressed = false;
        // A negative index means no source. The control then counts as released and its value
        // ramps back to zero.
        if (i >= 0) {
            switch (k) {
            case VXCK_PADDIGITAL:
                if (valid) {
                    // Indexes beyond the buttons name the hat directions, in the numbering that
                    // the capture scan stores.
                    if (i < VX_INPUT_BUTTONS)
                        pressed = state->buttons[i] != 0;
                    else if (i < VX_INPUT_HAT_BUTTON + VX_INPUT_HATS)
                        pressed = state->hats[i - VX_INPUT_HAT_BUTTON] != 0;
                }
                break;
            case VXCK_PADANALOGUEPOS:
            case VXCK_PADANALOGUENEG:
                // If the device could not be read, the control is not treated as analogue, so its
                // last value ramps down to zero below instead of staying where the stick was.
                if (valid && i < VX_INPUT_AXES) {
                    int a = state->axes[i];
                    if (k == VXCK_PADANALOGUENEG) a = -a;
                    // Negating -32768 gives 32768, which would not fit the 16-bit value stored
                    // later.
                    if (a > 32767) a = 32767;
                    c = ControlValue(vc.kind, a);
                    pressed = std::abs(c) > thr;
                    analogue = true;
                }
                break;
            case VXCK_MOUSEDIGITAL:
                pressed = i < (int)sizeof sys->mouseButtons && sys->mouseButtons[i] != 0;
                break;
            case VXCK_MOUSEMOVEPOS:
            case VXCK_MOUSEMOVENEG:
                if (valid && i < VX_INPUT_MOUSE_AXES) {
                    int mode = g_mouseModes[i], a;
                    // Mode 0 follows speed: eight times the motion of this frame, so 4096 or more
                    // is full deflection and a still mouse gives zero.
                    if (mode == 0) {
                        int t = (int)sys->mouseDelta[i];
                        if (k == VXCK_MOUSEMOVENEG) t = -t;
                        pressed = t > 0;
                        a = ClampAxis(8 * t);
                    } else {
                        f32& acc = sys->mouseAcc[i];
                        if (mode == 2) {
                            // The limit means a long sweep can be undone by a short motion back.
                            // After half a second nearly still, the position returns to centre: by
                            // 1 a step below 128, and by 1/128 of itself from there up, as from
                            // 256 to 254. Idle time and return both advance once for each control
                            // bound to the axis.
                            if (acc > 256.0f) acc = 256.0f;
                            if (acc < -256.0f) acc = -256.0f;
                            if (std::abs((int)sys->mouseDelta[i]) < 5)
                                g_mouseIdle[i] += frameTime;
                            else
                                g_mouseIdle[i] = 0;
                            if (g_mouseIdle[i] > kMouseIdle && acc != 0.0f) {
                                if (acc > 0.0f && acc < 128.0f)
                                    acc -= 1.0f;
                                else if (acc < 0.0f && acc > -128.0f)
                                    acc += 1.0f;
                                else
                                    acc *= 1.0f - 1.0f / 128.0f;
                            }
                        }
                        int t = (int)acc;
                        if (k == VXCK_MOUSEMOVENEG) t = -t;
                        // Leaves a dead zone around the centre and spreads the next 96 steps over
                        // the range: 31 gives 0, 32 gives 338, 127 gives 32512, and from 128 on
                        // the clamp holds it at 32767. On the other side, -32 gives 0 and -33
                        // gives -338.
                        a = t > 31 ? (t - 31) * 32512 / 96 : t < -32 ? (t + 32) * 32512 / 96 : 0;
                        a = ClampAxis(a);
                    }
                    c = ControlValue(vc.kind, a);
                    analogue = true;
                }
                break;
            case VXCK_KEYDIGITAL:
                pressed = keyboard && i < VX_INPUT_KEYS && keyboard[i] != 0;
                break;
            default:
                break;
            }
        }
        if (vc.bit >= 0 && vc.bit < 32) {
            // In mouse mode 0 any motion in the bound direction has already set pressed. In the
            // accumulating modes pressed stays false, so there the value has to pass the
            // threshold.
            if (pressed || (analogue && (c > thr || c < -thr))) mask |= 1u << vc.bit;
        }
        if (vc.slot >= 0 && vc.slot < 8) {
            if (!analogue) {
                if (pressed && (vc.kind == VXVC_POSITIVE || vc.kind == VXVC_BUTTON)) {
                    c += r;
                    if (c > 32767) c = 32767;
                } else if (pressed && vc.kind == VXVC_NEGATIVE) {
                    c -= r;
                    if (c < -32768) c = -32768;
                } else if (!pressed) {
                    // Released controls move towards zero and stop there: with a step of 5461,
                    // -10000 becomes -4539 and then 0.
                    c = c > 0 ? (c > r ? c - r : 0) : (c < -r ? c + r : 0);
                }
            }
            dev->values[v] = (s16)c;
            // Controls that share a slot add up, so the two halves of a stick axis cancel when
            // both are held: 32767 and -32768 leave -1, which becomes byte 127, next to the
            // centre.
            sums[(int)vc.slot] = (s16)(sums[(int)vc.slot] + c);
        }
    }
    // Sticks shift the signed range up before taking the high byte: -32768 gives 0, 0 gives 128
    // and 32767 gives 255. The shoulder slots below start at 0 and reach 255 at 32767.
    for (int s = 0; s < 4; s++) output->analogue[s] = (u8)(((u32)((s32)sums[s] + 32768) >> 8) & 0xFF);
    for (int s = 4; s < 8; s++) output->analogue[s] = (u8)(((u16)sums[s] >> 7) & 0xFF);
    output->buttons = mask;
}

// Adds fixed menu keys and mouse buttons to the mask, so menus can be used whatever the player has
// bound. They are added for every record, the game controllers included.
u32 VxInputMenuButtons(int d, u32 mask) {
    VxInputSystem* sys = g_sys;
    u32 out = mask & kMenuKeep;
    if (!sys || !DeviceInRange(d)) return out;
    const VxInputDevice* dev = &sys->devices[d];
    bool km = d == VX_INPUT_KEYBOARD_MOUSE || d == VX_INPUT_KEYBOARD;
    // On the keyboard records, a key or mouse button the player has bound loses its fixed menu
    // meaning, so that one press does not act as two different buttons. On other records nothing
    // counts as bound.
    auto bound = [&](int kindA, int kindB, int index) {
        if (!km) return false;
        for (const VxDeviceControl& c : dev->controls)
            if ((c.kind == kindA || c.kind == kindB) && c.index == index) return true;
        return false;
    };
    auto key = [&](int code) {
        return sys->keyboard && sys->keyboard[code] && !bound(VXCK_KEYDIGITAL, VXCK_KEYANALOGUEPAIR, code);
    };
    auto button = [&](int b) {
        return sys->mouseButtons[b] && !bound(VXCK_MOUSEDIGITAL, VXCK_MOUSEDIGITAL, b);
    };
    f32 wheel = sys->mouseDelta[2];
    if (key(DIK_RETURN) || key(DIK_NUMPADENTER) || key(DIK_SPACE) || button(0) || button(2)) out |= VXPAD_RDOWN;
    if (key(DIK_ESCAPE)) out |= VXPAD_START;
    if (key(DIK_BACK) || button(1)) out |= VXPAD_RUP;
    if (key(DIK_UP) || (wheel > 0.0f && !bound(VXCK_MOUSEMOVEPOS, VXCK_MOUSEMOVEPOS, 2))) out |= VXPAD_LUP;
    if (key(DIK_RIGHT)) out |= VXPAD_LRIGHT;
    if (key(DIK_DOWN) || (wheel < 0.0f && !bound(VXCK_MOUSEMOVENEG, VXCK_MOUSEMOVENEG, 2))) out |= VXPAD_LDOWN;
    if (key(DIK_LEFT)) out |= VXPAD_LLEFT;
    return out;
}

// Does the shared work of a frame on the first read and then builds the record's pad once. Later
// reads of the same record in the frame copy the stored pad and return 0.
static int VxInputReadPad(int p, u8* analogue, u32* mask) {
    VxInputSystem* sys = g_sys;
    if (!sys->keyboardRead) {
        // Runs before any device is read, because a pass may release the keyboard and the
        // controllers and create new ones.
        RunSchedule();
        sys->keyboardRead = 1;
        sys->keyboard = VxInputReadKeyboard();
    }
    VxInputUpdateMouse();
    if (p == 0) {
        // The flag changes when capturing starts and when it ends. Clearing the accumulated motion
        // at both points keeps earlier movement from being captured, and movement made in the menu
        // from reaching the game.
        if (sys->captureSeen != sys->captureSeenLast) VxInputResetMouse();
        sys->captureSeenLast = sys->captureSeen;
        sys->captureSeen = 0;
        // A request lasts for one frame, so the menu has to ask again each frame. Without a
        // request, a hit nobody collected is dropped.
        if (sys->captureRequested) {
            sys->captureRequested = 0;
            VxInputCaptureScan();
        } else {
            sys->capturedDevice = -1;
        }
    }
    int valid = 0;
    VxInputDevice* dev = &sys->devices[p];
    if (!(sys->devicesRead & (1u << p))) {
        sys->devicesRead |= 1u << p;
        valid = VxInputReadDevice(p, &sys->scratch);
        VxInputBuildPad(p, &dev->output, valid, &sys->scratch, sys->keyboard);
        if (sys->menuMode) dev->output.buttons = VxInputMenuButtons(p, dev->output.buttons);
    }
    // The pad is built even while the window is inactive, so ramps keep running down; only what
    // the caller receives is replaced.
    if (VxPcWindowActive()) {
        std::memcpy(analogue, dev->output.analogue, 8);
        *mask = dev->output.buttons;
    } else {
        std::memset(analogue, 128, 8);
        *mask = 0;
    }
    return valid;
}

// Any of the pointers may be null. x and y, when given, are always set to 0, and an invalid port
// or a system not yet started gives 128 in each byte and no buttons.
int VxInputReadPort(int port, u8 analogue[8], u32* mask, s32* x, s32* y) {
    u8 scratchBytes[8];
    u32 scratchMask;
    if (!analogue) analogue = scratchBytes;
    if (!mask) mask = &scratchMask;
    if (x) *x = 0;
    if (y) *y = 0;
    if (!g_sys || !DeviceInRange(port)) {
        std::memset(analogue, 128, 8);
        *mask = 0;
        return 0;
    }
    return VxInputReadPad(port, analogue, mask);
}

// Gives the logical pads the records in use, in record order and without sharing. When the records
// run out, the remaining pads keep the ports they had.
void VxInputAssignPorts(int count) {
    VxInputSystem* system = g_sys;
    if (!system) return;
    int rec = 0;
    for (int pad = 0; pad < count; pad++) {
        while (rec < VX_INPUT_DEVICES && system->devices[rec].type == VX_INPUT_NONE) rec++;
        if (rec >= VX_INPUT_DEVICES) return;
        VxPadSetPort(pad, rec);
        VxInputApplyDeviceMapping(VX_MAP_BUILTIN | VX_MAP_USER | VX_MAP_EXTRA, rec);
        rec++;
    }
}

namespace {
VxInputPortTable g_portTable = {{{0, -1, 0}, {0, -1, 0}}, -1, 0};
}  // namespace

void VxInputPortTableReset() {
    for (VxLogicalPad& p : g_portTable.pads) p = {0, -1, 0};
    g_portTable.primaryPort = -1;
    g_portTable.anyAssigned = 0;
}

void VxInputAttachPort(int pad, int port) {
    if (pad < 0 || pad >= VX_PAD_LOGICAL) return;
    g_portTable.pads[pad].port = port;
    g_portTable.pads[pad].assigned = 1;
    // The first pad attached after a reset decides the primary port; later ones leave it alone.
    if (!g_portTable.anyAssigned) g_portTable.primaryPort = port;
    g_portTable.anyAssigned = 1;
}

void VxInputSetPortAssigned(int pad, int value, int port) {
    if (pad < 0 || pad >= VX_PAD_LOGICAL) return;
    g_portTable.pads[pad].port = port;
    g_portTable.pads[pad].assigned = value;
    // Tested before the flag is worked out again below. Once no pad is assigned any more, the next
    // one set to 1 becomes the primary port.
    if (value == 1 && !g_portTable.anyAssigned) g_portTable.primaryPort = port;
    g_portTable.anyAssigned = 0;
    for (const VxLogicalPad& p : g_portTable.pads)
        if (p.assigned) g_portTable.anyAssigned = 1;
}

const VxInputPortTable* VxInputGetPortTable() { return &g_portTable; }

namespace {
VxInputFontCloner g_fontCloner;
VxFont* g_font;
}  // namespace

void VxInputSetFontCloner(VxInputFontCloner cloner) { g_fontCloner = cloner; }

VxFont* VxInputInitFont(u8** cursor, u8* end) {
    if (!g_fontCloner || !cursor || !*cursor || !end) return nullptr;
    // Stores whatever the cloner returns for VxInputGetFont. The early exit above leaves the
    // previous font in place.
    g_font = g_fontCloner(VX_INPUT_FONT_MATERIAL_CLASS, cursor, end);
    return g_font;
}

VxFont* VxInputGetFont() { return g_font; }

int VxInputGetGuiValue() { return VX_INPUT_GUI_VALUE; }

// Must run once a frame before the ports are read. The flags it clears are what lets the devices
// be read again; without it, callers keep getting the stored pads.
void VxInputNewFrame() {
    if (!g_sys) return;
    g_sys->devicesRead = 0;
    g_sys->keyboardRead = 0;
    g_sys->mouseRead = 0;
}

// For code that needs keys without reading a port. It marks the keyboard as read, so a port read
// later in the same frame neither reads it again nor runs the re-enumeration schedule.
void VxInputPollKeyboard() {
    if (!g_sys || g_sys->keyboardRead) return;
    g_sys->keyboardRead = 1;
    g_sys->keyboard = VxInputReadKeyboard();
}

// ---- keyboard and mouse ---------------------------------------------------------

void VxInputKeyMessage(int code) {
    if (code < 0 || code >= VX_INPUT_KEYS) return;
    if (!g_keyDown[code]) g_keyTapped[code] = 1;  // a repeat of a held key is no new press
    g_keyDown[code] = 1;
    // Bit 0 is either Shift, bit 1 either Ctrl and bit 2 the right Alt key; left Alt sets none.
    // Shift with left Ctrl gives 3.
    int mods = 0;
    if (g_keyDown[DIK_LSHIFT] || g_keyDown[DIK_RSHIFT]) mods |= 1;
    if (g_keyDown[DIK_LCONTROL] || g_keyDown[DIK_RCONTROL]) mods |= 2;
    if (g_keyDown[DIK_RMENU]) mods |= 4;
    switch (code) {
    case DIK_LCONTROL: case DIK_LSHIFT: case DIK_RSHIFT: case DIK_LMENU: case DIK_RCONTROL: case DIK_RMENU:
        // Modifier keys are recorded as held and tapped above, but do not enter the typed ring
        // themselves.
        return;
    default:
        break;
    }
    // The cast makes 255 + 1 wrap to 0 as the index does; as an int the sum would be 256 and could
    // not match. A key that finds the ring full is dropped and the older ones stay.
    if ((u8)(g_typedWrite + 1) == g_typedRead) return;  // full
    g_typedKeys[g_typedWrite] = (u8)code;
    g_typedMods[g_typedWrite] = (u8)mods;
    g_typedWrite++;
}

void VxInputKeyUpMessage(int code) {
    // Leaves the tapped mark alone, which is how a key already let go still shows in the next
    // read.
    if (code >= 0 && code < VX_INPUT_KEYS) g_keyDown[code] = 0;
}

// Takes the oldest typed key. On an empty ring it returns 0 and leaves the outputs untouched;
// either output may be null.
int VxInputTypedKey(int* code, int* modifiers) {
    if (g_typedRead == g_typedWrite) return 0;
    if (code) *code = g_typedKeys[g_typedRead];
    if (modifiers) *modifiers = g_typedMods[g_typedRead];
    g_typedRead++;
    return 1;
}

int VxInputKeyDown(int code) {
    if (code < 0 || code >= VX_INPUT_KEYS) return 0;
    return g_keyBuf[g_keyCur][code];
}

int VxInputKeyPressed(int code) {
    if (code < 0 || code >= VX_INPUT_KEYS) return 0;
    // Compares the last two reads, so the answer stays the same until the keyboard is read again.
    u8 now = g_keyBuf[g_keyCur][code], before = g_keyBuf[g_keyCur ^ 1][code];
    return now && now != before ? 1 : 0;
}

int VxInputLastKey() { return (int)g_lastKey; }
u32 VxInputMouseButtons() { return g_mouseHeld; }
f32 VxInputMouseDeltaX() { return g_sys ? g_sys->mouseDelta[0] * -4.0f : 0.0f; }
f32 VxInputMouseDeltaY() { return g_sys ? g_sys->mouseDelta[1] * -4.0f : 0.0f; }
f32 VxInputMouseDeltaZ() { return g_sys ? g_sys->mouseDelta[2] * -4.0f : 0.0f; }

// Moves the smoothed value an eighth of the way to the current delta on every call, so it should
// be called once per axis and frame. From 0 with a steady delta of 80 it returns 40, then 75. Tiny
// remainders are returned as 0.
static f32 Smooth(int axis) {
    if (!g_sys) return 0.0f;
    f32& s = g_sys->mouseSmooth[axis];
    s += (g_sys->mouseDelta[axis] - s) * 0.125f;
    f32 r = s * 4.0f;
    return std::fabs(r) < 0.01f ? 0.0f : r;
}
f32 VxInputSmoothMouseX() { return Smooth(0); }
f32 VxInputSmoothMouseY() { return Smooth(1); }

void VxInputResetMouse() {
    if (!g_sys) return;
    // Clears only the accumulated position; the last raw position stays, so the next delta is
    // still correct.
    for (f32& a : g_sys->mouseAcc) a = 0.0f;
}

// The buffers change roles with each read, so the pointer should be fetched again after every one.
const DIMOUSESTATE2* VxInputGetMouseState() { return &g_mouseBuf[g_mouseCur]; }

void VxInputSetMouseAxisModes(int x, int y, int wheel) {
    std::memset(g_mouseModes, 0, sizeof g_mouseModes);
    g_mouseModes[0] = (u8)x;
    g_mouseModes[1] = (u8)y;
    g_mouseModes[2] = (u8)wheel;
}

// ---- device settings and menus ------------------------------------------------------

static bool IsKeyboardRecord(int d) { return d == VX_INPUT_KEYBOARD_MOUSE || d == VX_INPUT_KEYBOARD; }

int VxInputGetPadSetting(int d) {
    if (!g_sys || !DeviceInRange(d) || IsKeyboardRecord(d)) return 0;
    return g_sys->devices[d].padSetting;
}

int VxInputGetKeyMouseSetting(int d) {
    if (!g_sys || !DeviceInRange(d) || !IsKeyboardRecord(d)) return 0;
    return g_sys->devices[d].keyMouseSetting;
}

void VxInputSetPadSetting(int d, int v) {
    if (!g_sys || !DeviceInRange(d)) return;
    // The two settings belong to different kinds of record. Writing one to the wrong kind stores
    // 0, and the getters return 0 there as well.
    g_sys->devices[d].padSetting = IsKeyboardRecord(d) ? 0 : (u8)v;
}

void VxInputSetKeyMouseSetting(int d, int v) {
    if (!g_sys || !DeviceInRange(d)) return;
    g_sys->devices[d].keyMouseSetting = IsKeyboardRecord(d) ? (u8)v : 0;
}

void VxInputGetDeviceCounts(int d, int* buttons, int* axes, int* hats) {
    const VxInputDevice* dev = g_sys && DeviceInRange(d) ? &g_sys->devices[d] : nullptr;
    if (buttons) *buttons = dev ? dev->buttonCount : 0;
    if (axes) *axes = dev ? dev->axisCount : 0;
    if (hats) *hats = dev ? dev->hatCount : 0;
}

// True only for record 10, keyboard with mouse; the plain keyboard record does not count.
int VxInputPortIsKeyboard(int pad) { return VxPadGetPort(pad) == VX_INPUT_KEYBOARD_MOUSE; }

void VxInputSetMenuMode(int on) {
    if (g_sys) g_sys->menuMode = on ? 1 : 0;
}

// Called every frame while the controls menu waits for a choice. It returns the record found by
// the scan of an earlier request, or -1, and asks for the next scan, so a hit arrives one call
// late. kind and index mean something only when the result is not -1.
int VxInputCaptureControl(u32 skipMask, int digitalOnly, int* kind, int* index) {
    VxInputSystem* sys = g_sys;
    if (!sys) return -1;
    sys->captureRequested = 1;
    sys->captureDigitalOnly = digitalOnly ? 1 : 0;
    sys->captureSkipMask = skipMask;
    int found = sys->capturedDevice;
    if (kind) *kind = sys->capturedKind;
    if (index) *index = sys->capturedIndex;
    // Hands each hit out once, so a second call before the next scan returns -1.
    sys->capturedDevice = -1;
    return found;
}
