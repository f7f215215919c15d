/*
 * Tests the input layer through its public calls, first on the headless backend and then on SDL
 * with its dummy video driver. The headless tests share a fixture that resets the simulated
 * devices and creates a fresh input object, then feed states through the DiHeadless hooks and read
 * them back through devices. A device goes through a fixed order in them: create, set the data
 * format, acquire, read, release. The SDL test follows the same order with a virtual joystick, and
 * puts the headless backend back when it ends.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dinput/dikeys.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/os/oswindow.h"

namespace {

// Receives copies of the enumerated records, so they can be examined after DiEnumDevices has
// returned.
struct Seen {
    std::vector<DIDEVICEINSTANCE> devices;
};

// Returning DIENUM_CONTINUE keeps the enumeration going to the last device. Results are appended,
// so a Seen used twice has to be cleared in between.
int Collect(const DIDEVICEINSTANCE* inst, void* user) {
    static_cast<Seen*>(user)->devices.push_back(*inst);
    return DIENUM_CONTINUE;
}

class DinputHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend has to be chosen before DirectInput8Create, and the reset clears what an
        // earlier test left plugged in or set to fail.
        DiSetBackend(DI_BACKEND_HEADLESS);
        DiHeadlessReset();
        ASSERT_EQ(DirectInput8Create(DIRECTINPUT_VERSION, &di), DI_OK);
    }
    void TearDown() override { DiRelease(di); }
    DiInput* di = nullptr;
};

// The three counts, 4 axes, 12 buttons and 1 hat, come back in the capability checks below.
const DiHeadlessJoystick kPad = {0x046D, 0xC216, DI8DEVTYPE_GAMEPAD, "Logitech Dual Action", 4, 12, 1};

TEST_F(DinputHeadless, EnumeratesByClassWithProductGuidAndName) {
    int id = DiHeadlessAttach(&kPad);
    ASSERT_GE(id, 0);
    Seen kb, mouse, ctrl;
    DiEnumDevices(di, DI8DEVCLASS_KEYBOARD, Collect, &kb, DIEDFL_ATTACHEDONLY);
    DiEnumDevices(di, DI8DEVCLASS_POINTER, Collect, &mouse, DIEDFL_ATTACHEDONLY);
    DiEnumDevices(di, DI8DEVCLASS_GAMECTRL, Collect, &ctrl, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(kb.devices.size(), 1u);
    EXPECT_EQ(kb.devices[0].devType & 0xFF, DI8DEVTYPE_KEYBOARD);
    ASSERT_EQ(mouse.devices.size(), 1u);
    ASSERT_EQ(ctrl.devices.size(), 1u);
    const DIDEVICEINSTANCE& c = ctrl.devices[0];
    // The product identifier holds the product number in the high half and the vendor number in
    // the low half: 0xC216 and 0x046D give 0xC216046D.
    EXPECT_EQ(c.guidProduct.data1, 0xC216046Du);
    // memcmp over all eight bytes is needed because the text starts with two zero bytes, where a
    // string comparison would stop at once.
    EXPECT_EQ(std::memcmp(c.guidProduct.data4, "\0\0PIDVID", 8), 0);
    EXPECT_STREQ(c.productName, "Logitech Dual Action");

    DiDevice* dev = nullptr;
    ASSERT_EQ(DiCreateDevice(di, &c.guidInstance, &dev), DI_OK);
    DIDEVCAPS caps = {};
    caps.size = sizeof caps;
    ASSERT_EQ(DiDeviceGetCapabilities(dev, &caps), DI_OK);
    EXPECT_EQ(caps.axes, 4u);
    EXPECT_EQ(caps.buttons, 12u);
    EXPECT_EQ(caps.povs, 1u);
    DiDeviceRelease(dev);
}

// Walks one controller through its states: no format, format set, acquired, lost, acquired again,
// unplugged. Each step checks the error for calls made too early as well as the success.
TEST_F(DinputHeadless, StateNeedsFormatAndAcquireAndFollowsRanges) {
    int id = DiHeadlessAttach(&kPad);
    Seen ctrl;
    DiEnumDevices(di, DI8DEVCLASS_GAMECTRL, Collect, &ctrl, 0);
    DiDevice* dev = nullptr;
    ASSERT_EQ(DiCreateDevice(di, &ctrl.devices[0].guidInstance, &dev), DI_OK);
    DIJOYSTATE2 st = {};
    EXPECT_EQ(DiDeviceAcquire(dev), DIERR_INVALIDPARAM);  // no data format yet
    EXPECT_EQ(DiDeviceSetDataFormat(dev, DI_FORMAT_KEYBOARD), DIERR_INVALIDPARAM);
    ASSERT_EQ(DiDeviceSetDataFormat(dev, DI_FORMAT_JOYSTICK2), DI_OK);
    EXPECT_EQ(DiDeviceGetState(dev, sizeof st, &st), DIERR_NOTACQUIRED);
    ASSERT_EQ(DiDeviceSetRange(dev, DIJOFS_Y, -100, 100), DI_OK);
    EXPECT_EQ(DiDeviceSetRange(dev, 2, -1, 1), DIERR_INVALIDPARAM);  // not an axis offset
    ASSERT_EQ(DiDeviceAcquire(dev), DI_OK);

    DIJOYSTATE2 in = {};
    // X has no range set and must come back raw as -32768. Y was given -100..100, so its largest
    // raw value 32767 must arrive as 100.
    in.lX = -32768;
    in.lY = 32767;
    in.buttons[3] = 0x80;
    in.pov[0] = 31500;
    DiHeadlessSetJoyState(id, &in);
    // 16 bytes is not the size of the joystick format chosen above, so the read is refused
    // although the device is acquired.
    EXPECT_EQ(DiDeviceGetState(dev, 16, &st), DIERR_INVALIDPARAM);
    ASSERT_EQ(DiDeviceGetState(dev, sizeof st, &st), DI_OK);
    EXPECT_EQ(st.lX, -32768);
    EXPECT_EQ(st.lY, 100);
    EXPECT_EQ(st.buttons[3], 0x80);
    EXPECT_EQ(st.pov[0], 31500u);

    // A lost poll unacquires; acquiring again restores reads.
    DiHeadlessFailPolls(id, 1);
    EXPECT_TRUE(DiFailed(DiDevicePoll(dev)));
    // The failure is used up by the one poll, yet reading still fails, which shows that the loss
    // itself dropped the acquisition.
    EXPECT_EQ(DiDeviceGetState(dev, sizeof st, &st), DIERR_NOTACQUIRED);
    ASSERT_EQ(DiDeviceAcquire(dev), DI_OK);
    EXPECT_EQ(DiDevicePoll(dev), DI_OK);

    // Unplugged: polls and reads fail, acquiring fails too.
    DiHeadlessRemove(id);
    EXPECT_TRUE(DiFailed(DiDevicePoll(dev)));
    EXPECT_TRUE(DiFailed(DiDeviceAcquire(dev)));
    DiDeviceRelease(dev);
}

TEST_F(DinputHeadless, KeyboardAndMouseStates) {
    DiDevice* kb = nullptr;
    DiDevice* mouse = nullptr;
    ASSERT_EQ(DiCreateDevice(di, &GUID_SysKeyboard, &kb), DI_OK);
    ASSERT_EQ(DiCreateDevice(di, &GUID_SysMouse, &mouse), DI_OK);
    ASSERT_EQ(DiDeviceSetDataFormat(kb, DI_FORMAT_KEYBOARD), DI_OK);
    ASSERT_EQ(DiDeviceSetCooperativeLevel(kb, nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY), DI_OK);
    // The two flags contradict each other. The valid level set just before is what the following
    // acquire works with.
    EXPECT_EQ(DiDeviceSetCooperativeLevel(kb, nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    ASSERT_EQ(DiDeviceAcquire(kb), DI_OK);
    DiHeadlessSetKey(DIK_NUMPADENTER, 1);
    uint8_t keys[256];
    ASSERT_EQ(DiDeviceGetState(kb, 256, keys), DI_OK);
    // The index is written as a number on purpose: it pins DIK_NUMPADENTER to 156, where comparing
    // through the constant would pass with any value. The main Enter key must stay up, as the two
    // are separate keys.
    EXPECT_EQ(keys[156], 0x80);
    EXPECT_EQ(keys[DIK_RETURN], 0);

    DIDEVCAPS caps = {};
    caps.size = sizeof caps;
    DiDeviceGetCapabilities(mouse, &caps);
    EXPECT_TRUE(caps.flags & DIDC_ATTACHED);
    ASSERT_EQ(DiDeviceSetDataFormat(mouse, DI_FORMAT_MOUSE2), DI_OK);
    ASSERT_EQ(DiDeviceSetCooperativeLevel(mouse, nullptr, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(DiDeviceAcquire(mouse), DI_OK);
    EXPECT_EQ(DiHeadlessMouseExclusive(), 1);
    // The mask 0x5 has bits 0 and 2 set, so buttons 0 and 2 read 0x80 and button 1 reads 0. The
    // 240 is two wheel notches of 120.
    DiHeadlessSetMouse(10, -20, 240, 0x5);
    DIMOUSESTATE2 ms;
    ASSERT_EQ(DiDeviceGetState(mouse, sizeof ms, &ms), DI_OK);
    EXPECT_EQ(ms.x, 10);
    EXPECT_EQ(ms.y, -20);
    EXPECT_EQ(ms.z, 240);
    EXPECT_EQ(ms.buttons[0], 0x80);
    EXPECT_EQ(ms.buttons[1], 0);
    EXPECT_EQ(ms.buttons[2], 0x80);
    DiDeviceRelease(mouse);
    // Releasing the device must also end exclusive use, though it was never unacquired explicitly.
    EXPECT_EQ(DiHeadlessMouseExclusive(), 0);
    DiDeviceRelease(kb);
}

// Creating the system mouse succeeds even when there is none. A caller learns of its absence only
// from the missing DIDC_ATTACHED flag.
TEST_F(DinputHeadless, AbsentMouseReportsNotAttached) {
    DiHeadlessSetMousePresent(0, 0, 0);
    DiDevice* mouse = nullptr;
    ASSERT_EQ(DiCreateDevice(di, &GUID_SysMouse, &mouse), DI_OK);
    DIDEVCAPS caps = {};
    caps.size = sizeof caps;
    ASSERT_EQ(DiDeviceGetCapabilities(mouse, &caps), DI_OK);
    EXPECT_FALSE(caps.flags & DIDC_ATTACHED);
    DiDeviceRelease(mouse);
}

// Axis numbers run 0..31 in groups of eight, six axes and two sliders each. So 7 is the second
// slider, 4 bytes after the first, 8 opens the next group, and 32 is out of range.
TEST(DinputAxes, OffsetsFollowTheStateLayout) {
    EXPECT_EQ(DiJoyAxisOffset(0), offsetof(DIJOYSTATE2, lX));
    EXPECT_EQ(DiJoyAxisOffset(7), offsetof(DIJOYSTATE2, slider) + 4);
    EXPECT_EQ(DiJoyAxisOffset(8), offsetof(DIJOYSTATE2, lVX));
    EXPECT_EQ(DiJoyAxisOffset(31), offsetof(DIJOYSTATE2, frcSlider) + 4);
    EXPECT_EQ(DiJoyAxisOffset(32), 0xFFFFFFFFu);
}

// The keyboard state is indexed by the codes of dikeys.h, so the window
// module's table must give exactly those.
TEST(DinputSdl, KeyTableGivesTheKeyCodes) {
    struct { SDL_Scancode sc; DiKey key; } cases[] = {
        {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
        {SDL_SCANCODE_RCTRL, DIK_RCONTROL}, {SDL_SCANCODE_RALT, DIK_RMENU},
        {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
        {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ}, {SDL_SCANCODE_PAUSE, DIK_PAUSE},
        {SDL_SCANCODE_UP, DIK_UP}, {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
        {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_F13, DIK_F13},
        {SDL_SCANCODE_F14, DIK_F14}, {SDL_SCANCODE_F15, DIK_F15}, {SDL_SCANCODE_RGUI, DIK_RWIN},
    };
    for (const auto& c : cases) EXPECT_EQ(OsSdlScancodeToKey(c.sc), (uint32_t)c.key) << c.sc;
}

// The SDL backend under SDL's dummy drivers: a keyboard and a mouse, no
// controllers until a virtual one is attached.
TEST(DinputSdl, EnumeratesUnderDummyDrivers) {
    // SDL reads the variable when video starts, so it has to be set before SDL_Init. Video must
    // run because the SDL backend reports a keyboard and mouse only then.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    DiSetBackend(DI_BACKEND_SDL);
    DiInput* di = nullptr;
    ASSERT_EQ(DirectInput8Create(DIRECTINPUT_VERSION, &di), DI_OK);
    Seen kb, mouse, ctrl;
    DiEnumDevices(di, DI8DEVCLASS_KEYBOARD, Collect, &kb, DIEDFL_ATTACHEDONLY);
    DiEnumDevices(di, DI8DEVCLASS_POINTER, Collect, &mouse, DIEDFL_ATTACHEDONLY);
    DiEnumDevices(di, DI8DEVCLASS_GAMECTRL, Collect, &ctrl, DIEDFL_ATTACHEDONLY);
    EXPECT_EQ(kb.devices.size(), 1u);
    EXPECT_EQ(mouse.devices.size(), 1u);
    // The machine may have real controllers, so the virtual one is checked as one more than this
    // count.
    size_t before = ctrl.devices.size();

    DiDevice* keyboard = nullptr;
    ASSERT_EQ(DiCreateDevice(di, &GUID_SysKeyboard, &keyboard), DI_OK);
    ASSERT_EQ(DiDeviceSetDataFormat(keyboard, DI_FORMAT_KEYBOARD), DI_OK);
    ASSERT_EQ(DiDeviceAcquire(keyboard), DI_OK);
    uint8_t keys[256];
    ASSERT_EQ(DiDeviceGetState(keyboard, 256, keys), DI_OK);
    DiDeviceRelease(keyboard);

    // A virtual joystick plugged in shows up with its axes, buttons and hats.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Collect appends, so without this the earlier controllers would be counted twice.
    ctrl.devices.clear();
    DiEnumDevices(di, DI8DEVCLASS_GAMECTRL, Collect, &ctrl, DIEDFL_ATTACHEDONLY);
    ASSERT_EQ(ctrl.devices.size(), before + 1);
    DiDevice* joy = nullptr;
    ASSERT_EQ(DiCreateDevice(di, &ctrl.devices.back().guidInstance, &joy), DI_OK);
    DIDEVCAPS caps = {};
    caps.size = sizeof caps;
    DiDeviceGetCapabilities(joy, &caps);
    EXPECT_EQ(caps.axes, 6u);
    EXPECT_EQ(caps.buttons, 15u);
    EXPECT_EQ(caps.povs, 1u);
    ASSERT_EQ(DiDeviceSetDataFormat(joy, DI_FORMAT_JOYSTICK2), DI_OK);
    ASSERT_EQ(DiDeviceAcquire(joy), DI_OK);
    // SDL finds a joystick by instance id only while it is open, so a non-null result also shows
    // that the device opened the right one.
    SDL_Joystick* vj = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(vj, nullptr);
    SDL_JoystickSetVirtualAxis(vj, 1, -12345);
    SDL_JoystickSetVirtualButton(vj, 2, 1);
    SDL_JoystickSetVirtualHat(vj, 0, SDL_HAT_LEFTUP);
    // The virtual values reach the readable joystick state only with this update; the backend's
    // read does not run one itself.
    SDL_JoystickUpdate();
    DIJOYSTATE2 st;
    ASSERT_EQ(DiDeviceGetState(joy, sizeof st, &st), DI_OK);
    // Axis 1 lands in lY, unscaled because no range was set, and the up-left hat becomes 315
    // degrees.
    EXPECT_EQ(st.lY, -12345);
    EXPECT_EQ(st.buttons[2], 0x80);
    EXPECT_EQ(st.pov[0], 31500u);

    SDL_JoystickDetachVirtual(index);
    EXPECT_TRUE(DiFailed(DiDevicePoll(joy)));
    DiDeviceRelease(joy);
    DiRelease(di);
    // The backend choice outlives this test, so it is put back for tests that run later in the
    // same process.
    DiSetBackend(DI_BACKEND_HEADLESS);
    SDL_Quit();
}

}  // namespace
