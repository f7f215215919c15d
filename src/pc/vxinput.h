#pragma once
// The input system: keyboard, mouse, XInput-style pads and other game
// controllers as twelve device records, each read once a frame into a
// virtual pad through its table of control bindings. The records and the
// mapping layout live here; the mappings that fill the tables, the virtual
// control list and the user's mapping file are the input map's
// (pc/vxinputmap.h).
#include "platform/dinput/dinput.h"
#include "vx2api/vxcore/vxtypes.h"

// Device records: 0..3 pads by user index, 4..9 other game controllers in
// the order found, 10 the keyboard with the mouse, 11 the keyboard alone.
constexpr int VX_INPUT_DEVICES = 12;
constexpr int VX_INPUT_FIRST_XINPUT = 0;
constexpr int VX_INPUT_XINPUT_COUNT = 4;
constexpr int VX_INPUT_FIRST_DINPUT = 4;
constexpr int VX_INPUT_DINPUT_END = 10;  // one past the last
constexpr int VX_INPUT_KEYBOARD_MOUSE = 10;
constexpr int VX_INPUT_KEYBOARD = 11;

constexpr int VX_INPUT_CONTROLS = 32;      // virtual controls
constexpr int VX_INPUT_MAPPINGS = 64;      // user and extra mapping tables
constexpr int VX_INPUT_BUILTIN_MAPPINGS = 18;
constexpr int VX_INPUT_EDIT_TABLES = 4;
constexpr int VX_INPUT_AXES = 32;
constexpr int VX_INPUT_BUTTONS = 128;
constexpr int VX_INPUT_HATS = 4;
constexpr int VX_INPUT_HAT_BUTTON = 128;   // buttons 128..131 name the hat bytes
constexpr int VX_INPUT_KEYS = 256;
constexpr int VX_INPUT_MOUSE_BUTTONS = 8;  // of the 16 button bytes
constexpr int VX_INPUT_MOUSE_AXES = 3;     // x, y, wheel
constexpr int VX_INPUT_NAME_SIZE = 64;

enum VxInputDeviceType : u32 {
    VX_INPUT_NONE = 0,
    VX_INPUT_TYPE_KEYBOARD_MOUSE = 1,
    VX_INPUT_TYPE_DINPUT = 3,
    VX_INPUT_TYPE_XINPUT = 4,
};

// Physical control kinds, as the mapping file stores them.
enum VxControlKind : u8 {
    VXCK_NOTSET = 0,
    VXCK_PADDIGITAL = 1,
    VXCK_PADANALOGUEPOS = 2,
    VXCK_PADANALOGUENEG = 3,
    VXCK_MOUSEDIGITAL = 4,
    VXCK_MOUSEMOVEPOS = 5,
    VXCK_MOUSEMOVENEG = 6,
    VXCK_KEYDIGITAL = 7,
    VXCK_KEYDIGITALPOS = 8,
    VXCK_KEYDIGITALNEG = 9,
    VXCK_KEYANALOGUEPAIR = 10,
    VXCK_PADANALOGUEPAIR = 11,
    VXCK_FORCEDMOUSEX = 12,
    VXCK_FORCEDMOUSEY = 13,
};
constexpr int VXCK_COUNT = 14;

// Virtual control kinds.
enum VxVirtualKind : u8 {
    VXVC_NONE = 0,
    VXVC_NEGATIVE = 1,  // negative half of an analogue slot
    VXVC_POSITIVE = 2,  // positive half
    VXVC_BUTTON = 3,    // button only
};

// Virtual pad button bits.
constexpr u32 VXPAD_L2 = 0x0001, VXPAD_R2 = 0x0002, VXPAD_L1 = 0x0004, VXPAD_R1 = 0x0008,
              VXPAD_RUP = 0x0010, VXPAD_RRIGHT = 0x0020, VXPAD_RDOWN = 0x0040, VXPAD_RLEFT = 0x0080,
              VXPAD_SELECT = 0x0100, VXPAD_L3 = 0x0200, VXPAD_R3 = 0x0400, VXPAD_START = 0x0800,
              VXPAD_LUP = 0x1000, VXPAD_LRIGHT = 0x2000, VXPAD_LDOWN = 0x4000, VXPAD_LLEFT = 0x8000;

struct VxPadState {
    s16 axes[VX_INPUT_AXES];
    u8 buttons[VX_INPUT_BUTTONS];  // non-zero = pressed
    u8 hats[VX_INPUT_HATS];        // up, right, down, left
};

struct VxVirtualPad {
    u8 analogue[8];  // 0..3 sticks (128 at rest), 4..7 shoulder pressures
    u32 buttons;
};

struct VxVirtualControl {
    u8 kind;   // VxVirtualKind
    s8 slot;   // analogue slot 0..7, -1 none
    s8 bit;    // digital bit 0..15, -1 none
    u16 value;
};

struct VxDeviceControl {
    u8 kind;  // VxControlKind
    u8 spare;
    s16 index;
};

struct VxInputDevice {
    u32 type;  // VxInputDeviceType
    DiDevice* device;
    u32 productId;  // product << 16 | vendor; 1 for the keyboard with mouse
    u16 guid2;
    u16 guid3;
    u8 guidTail[8];
    s16 buttonCount;
    u8 axisCount;
    u8 hatCount;
    u8 padSetting;
    u8 keyMouseSetting;  // the mouse sensitivity
    u8 spare[2];
    u32 rumbleLeft;
    u32 rumbleRight;
    u8 mappingPending;
    u8 mappingApplied;
    u8 hasMapping;
    u8 capsRead;
    char name[VX_INPUT_NAME_SIZE];
    VxDeviceControl controls[VX_INPUT_CONTROLS];
    s16 values[VX_INPUT_CONTROLS];
    u16 spare2;
    VxVirtualPad output;
};

struct VxAnalogueEntry {
    u8 kind;
    u8 first;   // negative half for the pair kinds
    u8 second;  // positive half
};
struct VxDigitalEntry {
    u8 kind;
    u8 index;
};

// One control mapping; the record of the mapping file and the built-in table.
struct VxControlMapping {
    char name[VX_INPUT_NAME_SIZE];
    u32 productId;
    u32 guid2;
    u32 guid3;
    u8 guidTail[8];
    s16 buttonCount;
    u16 hatCount;
    u16 axisCount;
    u16 padSetting;
    u16 keyMouseSetting;
    u16 version;
    u32 reserved;
    VxAnalogueEntry analogue[8];
    VxDigitalEntry digital[16];
};
static_assert(sizeof(VxControlMapping) == 156, "control mapping record layout");

struct VxInputSystem {
    VxControlMapping userMappings[VX_INPUT_MAPPINGS];
    VxControlMapping extraMappings[VX_INPUT_MAPPINGS];
    s32 constructed;  // -1 once constructed
    u32 devicesRead;
    u8 keyboardRead;
    u8 mouseRead;
    VxInputDevice devices[VX_INPUT_DEVICES];
    // mouse block
    s16 mouseCur[VX_INPUT_MOUSE_AXES];
    s16 mousePrev[VX_INPUT_MOUSE_AXES];
    f32 mouseAcc[VX_INPUT_MOUSE_AXES];
    f32 mouseDelta[VX_INPUT_MOUSE_AXES];
    f32 mouseSmooth[VX_INPUT_MOUSE_AXES];
    u8 mouseButtons[16];
    // capture block
    u8 captureRequested;
    u8 captureDigitalOnly;
    u32 captureSkipMask;
    s32 capturedIndex;
    s32 capturedKind;
    s32 capturedDevice;
    VxDeviceControl editTables[VX_INPUT_EDIT_TABLES][VX_INPUT_CONTROLS];
    s32 analogueThreshold;
    s32 mouseCaptureThreshold;
    f32 rampTime;
    u16 mappingVersion;
    u32 blockedMask;
    u8 mouseReset;
    u8 block;
    VxPadState scratch;
    u8 menuMode;
    u8 captureSeen;
    u8 captureSeenLast;
    s32 controlCount;
    VxVirtualControl controls[VX_INPUT_CONTROLS];
    const u8* keyboard;
};

typedef void (*VxInputSetupHook)(VxInputSystem* system);

// The font the input layer keeps. The font module lies above this layer, so
// it registers how to clone the current font (material class, memory cursor
// and its end); VxInputInitFont keeps and returns the clone, or null while no
// cloner is registered.
struct VxFont;
typedef VxFont* (*VxInputFontCloner)(int materialClass, u8** cursor, u8* end);
constexpr int VX_INPUT_FONT_MATERIAL_CLASS = 22;
constexpr int VX_INPUT_GUI_VALUE = 20;
void VxInputSetFontCloner(VxInputFontCloner cloner);
VxFont* VxInputInitFont(u8** cursor, u8* end);
VxFont* VxInputGetFont();
// The fixed value the GUI asks the input layer for.
int VxInputGetGuiValue();

// ---- the port table --------------------------------------------------------
// Which device record (port) drives each of the game's two logical pads. The
// table belongs here, where ports are assigned; the pad layer reads it and
// changes it only through these calls.
constexpr int VX_PAD_LOGICAL = 2;
struct VxLogicalPad {
    s32 spare;
    s32 port;      // -1 none
    s32 assigned;
};
struct VxInputPortTable {
    VxLogicalPad pads[VX_PAD_LOGICAL];
    s32 primaryPort;  // the port that drives the menus, -1 none
    s32 anyAssigned;
};
void VxInputPortTableReset();                   // no port, nothing assigned
void VxInputAttachPort(int pad, int port);      // the first attachment names the primary port
void VxInputSetPortAssigned(int pad, int value, int port);  // port: the pad's port from now on
const VxInputPortTable* VxInputGetPortTable();

// ---- set-up, frames, ports ------------------------------------------------
void VxInputSetSetupHook(VxInputSetupHook hook);
int VxInputInit(void* instance, void* window);  // 1 when the input object exists
void VxInputClose();
VxInputSystem* VxInputGetSystem();
int VxInputDeviceCount();
int VxInputReadPort(int port, u8 analogue[8], u32* mask, s32* x, s32* y);
// Attaches the first count present devices to logical pads 0..count-1.
void VxInputAssignPorts(int count);
void VxInputNewFrame();
void VxInputPollKeyboard();
void VxInputScheduleReenumerate(f32 interval, int count);
void VxInputReenumerate();
// The device a re-enumeration found that was not there before it (-1 none);
// the game's device notices read it and set it back to -1.
int VxInputArrivedDevice();
void VxInputSetArrivedDevice(int device);

// ---- keyboard and mouse ---------------------------------------------------
void VxInputKeyMessage(int code);
void VxInputKeyUpMessage(int code);
int VxInputKeyDown(int code);
int VxInputKeyPressed(int code);
int VxInputLastKey();
u32 VxInputMouseButtons();
f32 VxInputMouseDeltaX();
f32 VxInputMouseDeltaY();
f32 VxInputMouseDeltaZ();
f32 VxInputSmoothMouseX();
f32 VxInputSmoothMouseY();
void VxInputResetMouse();
const DIMOUSESTATE2* VxInputGetMouseState();
void VxInputSetMouseAxisModes(int x, int y, int wheel);
// Holds the pointer in the window (1: hidden, every motion the game's) or
// gives it back to the desktop (0); the mouse is re-acquired only when the
// wish changes, and a lost mouse comes back the way last asked.
void VxInputGrabMouse(int grab);
int VxInputMouseGrabbed();

// ---- device settings and menus ---------------------------------------------
int VxInputGetPadSetting(int device);
int VxInputGetKeyMouseSetting(int device);
void VxInputSetPadSetting(int device, int value);
void VxInputSetKeyMouseSetting(int device, int value);
void VxInputGetDeviceCounts(int device, int* buttons, int* axes, int* hats);
int VxInputPortIsKeyboard(int pad);
void VxInputSetMenuMode(int on);
int VxInputCaptureControl(u32 skipMask, int digitalOnly, int* kind, int* index);

// ---- steps of a read, exposed for the pad layer and tests --------------------
int VxInputReadDevice(int device, VxPadState* state);
void VxInputSquareStick(s16* x, s16* y);
void VxInputBuildPad(int device, VxVirtualPad* output, int valid, const VxPadState* state,
                     const u8* keyboard);
u32 VxInputMenuButtons(int device, u32 mask);
int VxInputIsXInputDevice(u32 productId);
struct XINPUT_CAPABILITIES;
void VxInputXInputCaps(const XINPUT_CAPABILITIES* caps, VxInputDevice* device);
// Typed-key queue (text entry): 1 and the next code with its modifiers
// (bit 0 shift, bit 1 control, bit 2 right alt), 0 when empty.
int VxInputTypedKey(int* code, int* modifiers);

// The declarations of the input map live in its own header; it is included here
// so that code written against this header keeps compiling.
#include "pc/vxinputmap.h"
