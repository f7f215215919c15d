#pragma once
// Test hooks of the headless backend: controllers plugged in and out, and the
// per-frame states of the keyboard, the mouse and each controller.
#include "platform/dinput/dinput.h"

constexpr int DI_HEADLESS_MAX_JOYSTICKS = 16;

struct DiHeadlessJoystick {
    uint16_t vendor;
    uint16_t product;
    uint32_t devType;  // DI8DEVTYPE_JOYSTICK or DI8DEVTYPE_GAMEPAD
    const char* name;
    uint32_t axes, buttons, povs;
};

// Clears every device, failure and notice; keyboard and mouse present.
void DiHeadlessReset();
void DiHeadlessSetKeyboardPresent(int present);
void DiHeadlessSetMousePresent(int present, uint32_t axes, uint32_t buttons);

// Returns the controller's id (>= 0), or -1 when the table is full.
int DiHeadlessAttach(const DiHeadlessJoystick* joystick);
void DiHeadlessRemove(int id);
void DiHeadlessSetJoyState(int id, const DIJOYSTATE2* state);

void DiHeadlessSetKey(int code, int down);
void DiHeadlessClearKeys();
void DiHeadlessSetMouse(int32_t x, int32_t y, int32_t z, uint8_t buttonMask);

// The next count polls of a device (controller id, DI_HEADLESS_KEYBOARD or
// DI_HEADLESS_MOUSE) fail with DIERR_INPUTLOST; acquire failures likewise.
constexpr int DI_HEADLESS_KEYBOARD = -1;
constexpr int DI_HEADLESS_MOUSE = -2;
void DiHeadlessFailPolls(int device, int count);
void DiHeadlessFailAcquires(int device, int count);

// Whether the mouse is held exclusively at the moment (acquired exclusive).
int DiHeadlessMouseExclusive();
