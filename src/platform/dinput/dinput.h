#pragma once
// The keyboard, mouse and game-controller interface the PC input layer reads:
// an enumerator of attached devices by class, device objects created from an
// instance identifier, their capabilities, data formats, cooperative levels,
// axis ranges, acquisition, polling and state reads. States come in the fixed
// layouts the input layer indexes (256 key bytes, the 20-byte mouse state,
// the 272-byte joystick state). Two backends: headless (devices set by tests,
// see dinput_headless.h) and SDL2 (the window's keyboard and mouse, SDL
// joysticks). BRINDLEMARK_BACKEND picks one; DiSetBackend overrides it.
#include <cstddef>
#include <cstdint>

typedef int32_t DiResult;

// Results. Failures are negative, as callers test them.
constexpr DiResult DI_OK = 0;
constexpr DiResult DI_NOEFFECT = 1;  // poll on a device that needs none
constexpr DiResult DIERR_NOTACQUIRED = (DiResult)0x8007000Cu;
constexpr DiResult DIERR_NOTINITIALIZED = (DiResult)0x80070015u;
constexpr DiResult DIERR_INPUTLOST = (DiResult)0x8007001Eu;
constexpr DiResult DIERR_INVALIDPARAM = (DiResult)0x80070057u;
constexpr DiResult DIERR_DEVICENOTREG = (DiResult)0x80040154u;
constexpr DiResult DIERR_UNPLUGGED = (DiResult)0x80040209u;
constexpr DiResult DIERR_OUTOFMEMORY = (DiResult)0x8007000Eu;

inline bool DiFailed(DiResult r) { return r < 0; }

constexpr uint32_t DIRECTINPUT_VERSION = 0x0800;

// Enumeration classes and device types (type in the low byte of devType).
constexpr uint32_t DI8DEVCLASS_ALL = 0;
constexpr uint32_t DI8DEVCLASS_DEVICE = 1;
constexpr uint32_t DI8DEVCLASS_POINTER = 2;
constexpr uint32_t DI8DEVCLASS_KEYBOARD = 3;
constexpr uint32_t DI8DEVCLASS_GAMECTRL = 4;
constexpr uint32_t DI8DEVTYPE_DEVICE = 0x11;
constexpr uint32_t DI8DEVTYPE_MOUSE = 0x12;
constexpr uint32_t DI8DEVTYPE_KEYBOARD = 0x13;
constexpr uint32_t DI8DEVTYPE_JOYSTICK = 0x14;
constexpr uint32_t DI8DEVTYPE_GAMEPAD = 0x15;
constexpr uint32_t DIEDFL_ATTACHEDONLY = 1;

constexpr int DIENUM_STOP = 0;
constexpr int DIENUM_CONTINUE = 1;

// Cooperative levels.
constexpr uint32_t DISCL_EXCLUSIVE = 0x01;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x02;
constexpr uint32_t DISCL_FOREGROUND = 0x04;
constexpr uint32_t DISCL_BACKGROUND = 0x08;
constexpr uint32_t DISCL_NOWINKEY = 0x10;

constexpr uint32_t DIDC_ATTACHED = 0x01;
constexpr uint32_t DIDC_POLLEDDEVICE = 0x02;

constexpr int DI_NAME_SIZE = 260;

struct DiGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(DiGuid) == 16, "guid layout");

inline bool DiGuidEqual(const DiGuid& a, const DiGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; i++)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

// The system keyboard and mouse have fixed instance identifiers.
extern const DiGuid GUID_SysKeyboard;
extern const DiGuid GUID_SysMouse;

// Product identifier of a USB controller: data1 = product << 16 | vendor,
// tail 0, 0, "PIDVID".
DiGuid DiMakeProductGuid(uint16_t vendor, uint16_t product);

struct DIDEVICEINSTANCE {
    DiGuid guidInstance;
    DiGuid guidProduct;
    uint32_t devType;
    char instanceName[DI_NAME_SIZE];
    char productName[DI_NAME_SIZE];
};

struct DIDEVCAPS {
    uint32_t size;  // 44
    uint32_t flags;
    uint32_t devType;
    uint32_t axes;
    uint32_t buttons;
    uint32_t povs;
    uint32_t ffSamplePeriod;
    uint32_t ffMinTimeResolution;
    uint32_t firmwareRevision;
    uint32_t hardwareRevision;
    uint32_t ffDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44, "device caps layout");

struct DIMOUSESTATE2 {
    int32_t x;  // absolute axis mode: running positions
    int32_t y;
    int32_t z;  // the wheel, 120 a notch
    uint8_t buttons[8];  // 0x80 = held; 0 left, 1 right, 2 middle
};
static_assert(sizeof(DIMOUSESTATE2) == 20, "mouse state layout");

struct DIJOYSTATE2 {
    int32_t lX, lY, lZ, lRx, lRy, lRz;
    int32_t slider[2];
    uint32_t pov[4];  // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
    uint8_t buttons[128];
    int32_t lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    int32_t velSlider[2];
    int32_t lAX, lAY, lAZ, lARx, lARy, lARz;
    int32_t accSlider[2];
    int32_t lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    int32_t frcSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272, "joystick state layout");

constexpr uint32_t DI_POV_CENTRED = 0xFFFFFFFFu;

// Byte offsets of the 32 axes of DIJOYSTATE2, in state order (for ranges).
constexpr uint32_t DIJOFS_X = 0, DIJOFS_Y = 4, DIJOFS_Z = 8, DIJOFS_RX = 12, DIJOFS_RY = 16,
              DIJOFS_RZ = 20, DIJOFS_SLIDER0 = 24, DIJOFS_SLIDER1 = 28;
constexpr int DI_JOY_AXIS_COUNT = 32;
uint32_t DiJoyAxisOffset(int axis);  // 0..31 -> byte offset in DIJOYSTATE2

enum DiDataFormat : int {
    DI_FORMAT_NONE = 0,
    DI_FORMAT_KEYBOARD = 1,  // 256 bytes
    DI_FORMAT_MOUSE2 = 2,    // DIMOUSESTATE2
    DI_FORMAT_JOYSTICK2 = 3, // DIJOYSTATE2
};

enum DiBackend : int { DI_BACKEND_DEFAULT = 0, DI_BACKEND_HEADLESS = 1, DI_BACKEND_SDL = 2 };

struct DiInput;   // the DirectInput object
struct DiDevice;  // one created device

// Backend for later DirectInput8Create calls (DEFAULT reads the environment:
// BRINDLEMARK_BACKEND=sdl gives SDL2, anything else headless).
void DiSetBackend(DiBackend backend);
DiBackend DiGetBackend();

DiResult DirectInput8Create(uint32_t version, DiInput** out);
void DiRelease(DiInput* di);

typedef int (*DiEnumCallback)(const DIDEVICEINSTANCE* instance, void* user);
DiResult DiEnumDevices(DiInput* di, uint32_t devClass, DiEnumCallback callback, void* user, uint32_t flags);
DiResult DiCreateDevice(DiInput* di, const DiGuid* instance, DiDevice** out);

void DiDeviceRelease(DiDevice* device);
DiResult DiDeviceGetCapabilities(DiDevice* device, DIDEVCAPS* caps);
DiResult DiDeviceSetDataFormat(DiDevice* device, DiDataFormat format);
DiResult DiDeviceSetCooperativeLevel(DiDevice* device, void* window, uint32_t flags);
DiResult DiDeviceSetRange(DiDevice* device, uint32_t axisOffset, int32_t minimum, int32_t maximum);
DiResult DiDeviceSetAbsoluteAxes(DiDevice* device, int absolute);
DiResult DiDeviceSetBufferSize(DiDevice* device, uint32_t size);
DiResult DiDeviceAcquire(DiDevice* device);
DiResult DiDeviceUnacquire(DiDevice* device);
DiResult DiDevicePoll(DiDevice* device);
DiResult DiDeviceGetState(DiDevice* device, uint32_t size, void* data);
