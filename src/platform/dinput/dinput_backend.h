#pragma once
// What a backend provides under the device objects of dinput.cpp. Devices of
// the game-controller class are addressed by an instance identifier the
// backend hands out at enumeration; a removed controller fails its reads.
#include "platform/dinput/dinput.h"

constexpr int DI_HANDLE_KEYBOARD = -1;
constexpr int DI_HANDLE_MOUSE = -2;

struct DiJoystickInfo {
    DIDEVICEINSTANCE instance;
    DIDEVCAPS caps;
};

struct DiBackendOps {
    int (*start)();      // 1 when the backend can serve devices
    void (*stop)();
    int (*keyboardPresent)();
    int (*mousePresent)(DIDEVCAPS* caps);  // caps filled either way
    int (*joystickCount)();
    int (*joystickInfo)(int index, DiJoystickInfo* out);  // attached controllers
    // Opens the controller with this instance identifier; a handle >= 0 or -1.
    int (*joystickOpen)(const DiGuid* instance, DIDEVCAPS* caps);
    void (*joystickClose)(int handle);
    // handle is a controller, DI_HANDLE_KEYBOARD or DI_HANDLE_MOUSE.
    DiResult (*acquire)(int handle, int exclusive);
    void (*unacquire)(int handle);
    DiResult (*poll)(int handle);
    // Full-range (-32768..32767) axes; DIERR_INPUTLOST once unplugged.
    DiResult (*joystickRead)(int handle, DIJOYSTATE2* state);
    DiResult (*keyboardRead)(uint8_t keys[256]);
    DiResult (*mouseRead)(DIMOUSESTATE2* state);
};

extern const DiBackendOps DiHeadlessOps;
extern const DiBackendOps DiSdlOps;
