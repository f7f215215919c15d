#pragma once
// The pad interface the PC input layer reads for up to four pads by user
// index: the state (buttons, triggers, sticks, a packet number) and the
// capabilities, in their fixed layouts. Beside it the plug-and-play question
// "is the controller with this product id one of these pads", which the
// input layer asks while it enumerates game controllers. Two backends:
// headless (pads set by tests, see xinput_headless.h) and SDL2 (SDL game
// controllers, in SDL's device order, are the pads).
#include <cstdint>

constexpr uint32_t XUSER_MAX_COUNT = 4;

constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_BAD_ARGUMENTS = 160;
constexpr uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;

constexpr uint32_t XINPUT_FLAG_GAMEPAD = 0x00000001;
constexpr uint8_t XINPUT_DEVTYPE_GAMEPAD = 0x01;
constexpr uint8_t XINPUT_DEVSUBTYPE_GAMEPAD = 0x01;

constexpr uint16_t XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr uint16_t XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr uint16_t XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr uint16_t XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr uint16_t XINPUT_GAMEPAD_START = 0x0010;
constexpr uint16_t XINPUT_GAMEPAD_BACK = 0x0020;
constexpr uint16_t XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr uint16_t XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr uint16_t XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr uint16_t XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr uint16_t XINPUT_GAMEPAD_A = 0x1000;
constexpr uint16_t XINPUT_GAMEPAD_B = 0x2000;
constexpr uint16_t XINPUT_GAMEPAD_X = 0x4000;
constexpr uint16_t XINPUT_GAMEPAD_Y = 0x8000;

struct XINPUT_GAMEPAD {
    uint16_t wButtons;
    uint8_t bLeftTrigger;   // 0..255
    uint8_t bRightTrigger;
    int16_t sThumbLX;       // y grows upwards
    int16_t sThumbLY;
    int16_t sThumbRX;
    int16_t sThumbRY;
};
static_assert(sizeof(XINPUT_GAMEPAD) == 12, "gamepad layout");

struct XINPUT_STATE {
    uint32_t dwPacketNumber;  // changes whenever the state changes
    XINPUT_GAMEPAD Gamepad;
};
static_assert(sizeof(XINPUT_STATE) == 16, "pad state layout");

struct XINPUT_VIBRATION {
    uint16_t wLeftMotorSpeed;
    uint16_t wRightMotorSpeed;
};
static_assert(sizeof(XINPUT_VIBRATION) == 4, "vibration layout");

struct XINPUT_CAPABILITIES {
    uint8_t Type;
    uint8_t SubType;
    uint16_t Flags;
    XINPUT_GAMEPAD Gamepad;       // set bits / non-zero values: what the pad has
    XINPUT_VIBRATION Vibration;   // motor resolutions
};
static_assert(sizeof(XINPUT_CAPABILITIES) == 20, "pad capabilities layout");

enum XiBackend : int { XI_BACKEND_DEFAULT = 0, XI_BACKEND_HEADLESS = 1, XI_BACKEND_SDL = 2 };
void XiSetBackend(XiBackend backend);  // DEFAULT reads BRINDLEMARK_BACKEND
XiBackend XiGetBackend();

uint32_t XInputGetState(uint32_t userIndex, XINPUT_STATE* state);
uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XINPUT_CAPABILITIES* caps);

// The plug-and-play walk: 1 when an attached pad of this kind has the product
// id (product << 16 | vendor), 0 when none has or the query fails.
int XiIsXInputProduct(uint32_t productId);
