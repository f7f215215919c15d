/*
 * Runs the pad interface against both backends and checks how the backend is chosen. The headless
 * test takes one pad from connect through state changes to disconnect by way of the hooks, and
 * reads it back through the public calls. The SDL test attaches a virtual controller beside
 * whatever real ones the machine has and follows it until it is detached. The backend choice is
 * global, so each test sets the one it needs before it asks anything.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/xinput/xinput.h"
#include "platform/xinput/xinput_headless.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

namespace {

TEST(XinputHeadless, PadsByUserIndex) {
    XiSetBackend(XI_BACKEND_HEADLESS);
    XiHeadlessReset();
    XINPUT_STATE st;
    XINPUT_CAPABILITIES caps;
    EXPECT_EQ(XInputGetState(0, &st), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(XInputGetState(4, &st), ERROR_BAD_ARGUMENTS);
    // Flag 2 lies outside XINPUT_FLAG_GAMEPAD, so the call is refused before the backend can
    // report the missing pad.
    EXPECT_EQ(XInputGetCapabilities(0, 2, &caps), ERROR_BAD_ARGUMENTS);

    // Headless pads keep the index they were given: with only pad 1 connected, index 0 still
    // answers not connected.
    XiHeadlessConnect(1, 0x028E045Eu, nullptr);
    EXPECT_EQ(XInputGetState(0, &st), ERROR_DEVICE_NOT_CONNECTED);
    ASSERT_EQ(XInputGetCapabilities(1, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
    EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);
    EXPECT_EQ(caps.Vibration.wLeftMotorSpeed, 65535);

    XINPUT_GAMEPAD pad = {};
    pad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT;
    pad.sThumbLY = -32768;
    pad.bRightTrigger = 255;
    XiHeadlessSetState(1, &pad);
    ASSERT_EQ(XInputGetState(1, &st), ERROR_SUCCESS);
    EXPECT_EQ(st.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT);
    EXPECT_EQ(st.Gamepad.sThumbLY, -32768);
    uint32_t packet = st.dwPacketNumber;
    XiHeadlessSetState(1, &pad);
    XInputGetState(1, &st);
    EXPECT_EQ(st.dwPacketNumber, packet);  // unchanged state, same packet

    EXPECT_EQ(XiIsXInputProduct(0x028E045Eu), 1);
    EXPECT_EQ(XiIsXInputProduct(0xC216046Du), 0);
    XiHeadlessFailQuery(1);
    EXPECT_EQ(XiIsXInputProduct(0x028E045Eu), 0);  // a failed query answers no
    XiHeadlessDisconnect(1);
    EXPECT_EQ(XInputGetState(1, &st), ERROR_DEVICE_NOT_CONNECTED);
}

TEST(XinputSdl, GameControllersAreThePads) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    XiSetBackend(XI_BACKEND_SDL);
    XINPUT_STATE st;
    // Real controllers take the first user indexes, so the virtual one is expected at the index
    // equal to their count.
    int before = 0;
    for (int i = 0; i < SDL_NumJoysticks(); i++) before += SDL_IsGameController(i) ? 1 : 0;
    if (before == 0) {
        EXPECT_EQ(XInputGetState(0, &st), ERROR_DEVICE_NOT_CONNECTED);
    }
    EXPECT_EQ(XiIsXInputProduct(0x12345678u), 0);

    // A virtual controller with its own vendor and product ids.
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Test Pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    EXPECT_EQ(XiIsXInputProduct(0x56781234u), 1);
    uint32_t user = (uint32_t)before;
    // With four or more real controllers the virtual pad has no user index, and only the product
    // check above applies to it.
    if (user < XUSER_MAX_COUNT) {
        // This read also opens the controller; SDL_JoystickFromInstanceID below finds only
        // joysticks that are open.
        ASSERT_EQ(XInputGetState(user, &st), ERROR_SUCCESS);
        SDL_Joystick* vj = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(vj, nullptr);
        SDL_JoystickSetVirtualButton(vj, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickSetVirtualAxis(vj, SDL_CONTROLLER_AXIS_LEFTY, -32768);
        SDL_JoystickSetVirtualAxis(vj, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        // Virtual buttons and axes reach the controller's readable state only on an update, so
        // this has to come before the next read.
        SDL_GameControllerUpdate();
        ASSERT_EQ(XInputGetState(user, &st), ERROR_SUCCESS);
        EXPECT_TRUE(st.Gamepad.wButtons & XINPUT_GAMEPAD_A);
        EXPECT_EQ(st.Gamepad.sThumbLY, 32767);  // SDL's up is these pads' plus
        EXPECT_EQ(st.Gamepad.bRightTrigger, 255);
        XINPUT_CAPABILITIES caps;
        EXPECT_EQ(XInputGetCapabilities(user, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
    }
    SDL_JoystickDetachVirtual(index);
    if (user < XUSER_MAX_COUNT) {
        // The lookup no longer finds a controller at this index, so this call also closes the
        // slot's handle, before SDL_Quit.
        EXPECT_EQ(XInputGetState(user, &st), ERROR_DEVICE_NOT_CONNECTED);
    }
    XiSetBackend(XI_BACKEND_HEADLESS);
    SDL_Quit();
}

}  // namespace

// The pads follow the same backend choice as the window, so a real window is
// never paired with headless pads.
TEST(XInputBackend, FollowsTheHostLayersChoice) {
    // An explicit backend left by an earlier test would win over the host layer's choice.
    XiSetBackend(XI_BACKEND_DEFAULT);
    OsBackendForce(OS_BACKEND_SDL);
    EXPECT_EQ(XiGetBackend(), XI_BACKEND_SDL);
    OsBackendForce(OS_BACKEND_HEADLESS);
    EXPECT_EQ(XiGetBackend(), XI_BACKEND_HEADLESS);
    OsBackendForce(-1);
}
