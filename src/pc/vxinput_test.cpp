#include <cmath>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/vxinput_testkit.h"
#include "pc/vxinputmap.h"
#include "platform/dinput/dikeys.h"

namespace {

constexpr u16 kLogitechVendor = 0x046D, kDualAction = 0xC216;
constexpr u16 kMsVendor = 0x045E, kX360 = 0x028E;

TEST_F(InputTest, EnumerationFillsTheFixedRecords) {
    PlugXInput(0, kMsVendor, kX360);
    PlugJoystick(kLogitechVendor, kDualAction);
    PlugJoystick(0x1111, 0x2222, "Unknown Pad");
    VxInputSystem* sys = Start();
    const VxInputDevice& pad = sys->devices[0];
    EXPECT_EQ(pad.type, VX_INPUT_TYPE_XINPUT);
    EXPECT_EQ(pad.productId, 0x028E045Eu);
    EXPECT_EQ(pad.padSetting, 16);  // from the built-in row
    EXPECT_EQ(pad.hasMapping, 1);
    const VxInputDevice& dual = sys->devices[4];
    EXPECT_EQ(dual.type, VX_INPUT_TYPE_DINPUT);
    EXPECT_STREQ(dual.name, "Logitech Dual Action");
    EXPECT_EQ(dual.buttonCount, 12);
    EXPECT_EQ(dual.axisCount, 4);
    EXPECT_EQ(dual.hatCount, 1);
    EXPECT_EQ(dual.hasMapping, 1);
    EXPECT_EQ(std::memcmp(dual.guidTail, "\0\0PIDVID", 8), 0);
    EXPECT_EQ(sys->devices[5].type, VX_INPUT_TYPE_DINPUT);
    EXPECT_EQ(sys->devices[5].hasMapping, 0);
    EXPECT_EQ(sys->devices[5].padSetting, 32);
    EXPECT_EQ(sys->devices[10].type, VX_INPUT_TYPE_KEYBOARD_MOUSE);
    EXPECT_STREQ(sys->devices[10].name, "KeyboardMouse");
    EXPECT_EQ(sys->devices[10].productId, 1u);
    EXPECT_EQ(sys->devices[11].type, VX_INPUT_NONE);
    EXPECT_EQ(sys->controlCount, 24);
}

// The game's hook runs while the input object is built, before any device is
// found: its list and its mappings are in place for the first apply.
void GameLikeSetup(VxInputSystem* sys) {
    VxInputClearControls();
    const int pairs[4] = {1, 0, 3, 2};
    for (int s : pairs) {
        VxInputPushControl(VXVC_NEGATIVE, s, -1, 0);
        VxInputPushControl(VXVC_POSITIVE, s, -1, 0);
    }
    VxControlMapping m = *VxInputBuiltinMapping(1);
    m.version = 0;
    m.padSetting = 40;  // tells it from the built-in row
    VxInputAddUserMapping(&m);
    EXPECT_EQ(sys->userMappings[0].productId, 0x028E045Eu);
}

TEST_F(InputTest, SetupHookInstallsTheGameList) {
    PlugXInput(0, kMsVendor, kX360);
    VxInputSetSetupHook(GameLikeSetup);
    VxInputSystem* sys = Start();
    VxInputSetSetupHook(nullptr);
    EXPECT_EQ(sys->controlCount, 8);
    EXPECT_EQ(sys->controls[0].slot, 1);
    // Control 0 is the left stick's y now, read from the pad's axis 1.
    EXPECT_EQ(sys->devices[0].controls[0].kind, VXCK_PADANALOGUEPOS);
    EXPECT_EQ(sys->devices[0].controls[0].index, 1);
    EXPECT_EQ(sys->devices[0].controls[8].kind, VXCK_NOTSET);
    EXPECT_EQ(sys->devices[0].padSetting, 40);  // the user mapping came first
}

TEST_F(InputTest, SeventhControllerAndFifthPadAreNotKept) {
    for (int i = 0; i < 7; i++) PlugJoystick(0x1000, (u16)(0x100 + i), "Pad");
    for (u32 u = 0; u < 4; u++) PlugXInput(u, kMsVendor, kX360);
    PlugXInput(4, kMsVendor, kX360);  // no fifth user index; still listed as a controller
    VxInputSystem* sys = Start();
    for (int d = 0; d < 10; d++) EXPECT_NE(sys->devices[d].type, VX_INPUT_NONE) << d;
    EXPECT_EQ(sys->devices[9].productId, 0x01051000u);  // the sixth; the seventh is dropped
    EXPECT_EQ(sys->devices[10].type, VX_INPUT_TYPE_KEYBOARD_MOUSE);
}

TEST_F(InputTest, XInputPadBecomesAVirtualPad) {
    PlugXInput(0, kMsVendor, kX360);
    Start();
    u8 b[8];
    u32 mask;
    ASSERT_EQ(ReadPort(0, b, &mask), 1);
    for (int s = 0; s < 4; s++) EXPECT_EQ(b[s], 128) << s;
    for (int s = 4; s < 8; s++) EXPECT_EQ(b[s], 0) << s;
    EXPECT_EQ(mask, 0u);

    struct Case {
        int16_t lx, ly;
        u8 rt;
        u16 buttons;
        u8 x, y, shoulder7;
        u32 mask;
    } cases[] = {
        {-32768, 0, 0, 0, 0, 128, 0, 0},
        {32767, 0, 0, 0, 255, 128, 0, 0},
        {0, 32767, 0, 0, 128, 0, 0, 0},                  // pushed up reads below 128
        {0, -32768, 0, 0, 128, 255, 0, 0},               // -32768 is taken as -32767
        {0, 0, 255, 0, 128, 128, 255, VXPAD_R2},         // full trigger
        {0, 0, 64, 0, 128, 128, 64, VXPAD_R2},           // 8192 exceeds the threshold
        {0, 0, 63, 0, 128, 128, 63, 0},                  // 8064 does not
        {0, 0, 0, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT, 128, 128, 0, VXPAD_RDOWN | VXPAD_LLEFT},
        {0, 0, 0, XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_Y, 128, 128, 0, VXPAD_START | VXPAD_RUP},
    };
    for (const Case& c : cases) {
        XINPUT_GAMEPAD g = {};
        g.sThumbLX = c.lx;
        g.sThumbLY = c.ly;
        g.bRightTrigger = c.rt;
        g.wButtons = c.buttons;
        XiHeadlessSetState(0, &g);
        ASSERT_EQ(ReadPort(0, b, &mask), 1);
        EXPECT_EQ(b[0], c.x) << c.lx;
        EXPECT_EQ(b[1], c.y) << c.ly;
        EXPECT_EQ(b[7], c.shoulder7) << (int)c.rt;
        EXPECT_EQ(mask, c.mask) << c.buttons;
    }
}

TEST_F(InputTest, SquareStickReachesTheCorners) {
    struct Case {
        s16 x, y, ox, oy;
    } cases[] = {
        {0, 0, 0, 0},
        {23170, 23170, 32766, 32766},  // a full circular diagonal
        {32767, 0, 32766, 0},
        {-32768, 0, -32767, 0},
        {10000, -5000, 11179, -5589},
    };
    for (const Case& c : cases) {
        s16 x = c.x, y = c.y;
        VxInputSquareStick(&x, &y);
        EXPECT_NEAR(x, c.ox, 1) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.oy, 1) << c.x << "," << c.y;
    }
}

TEST_F(InputTest, DirectInputAxesButtonsAndPov) {
    int id = PlugJoystick(kLogitechVendor, kDualAction);
    Start();
    u8 b[8];
    u32 mask;
    DIJOYSTATE2 s = RestState();
    s.lX = 32767;
    s.lY = -32768;
    s.buttons[1] = 0x80;   // bit 6 (rdown) on this pad
    s.pov[0] = 31500;      // up-left
    DiHeadlessSetJoyState(id, &s);
    ASSERT_EQ(ReadPort(4, b, &mask), 1);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(mask, VXPAD_RDOWN | VXPAD_LUP | VXPAD_LLEFT);
    s = RestState();
    DiHeadlessSetJoyState(id, &s);
    ASSERT_EQ(ReadPort(4, b, &mask), 1);
    EXPECT_EQ(mask, 0u);  // centred clears the hat
    s.pov[0] = 36000 + 9000;  // past a full turn: centred, not outside the table
    DiHeadlessSetJoyState(id, &s);
    ASSERT_EQ(ReadPort(4, b, &mask), 1);
    EXPECT_EQ(mask, 0u);

    // A failed poll re-acquires and gives no state for that frame.
    DiHeadlessFailPolls(id, 1);
    EXPECT_EQ(ReadPort(4, b, &mask), 0);
    EXPECT_EQ(ReadPort(4, b, &mask), 1);
}

TEST_F(InputTest, PortIsReadOnceAFrameAndRestsWhileInactive) {
    PlugXInput(0, kMsVendor, kX360);
    Start();
    XINPUT_GAMEPAD g = {};
    g.sThumbLX = 32767;
    g.wButtons = XINPUT_GAMEPAD_A;
    XiHeadlessSetState(0, &g);
    u8 b[8];
    u32 mask;
    ASSERT_EQ(ReadPort(0, b, &mask), 1);
    s32 x, y;
    EXPECT_EQ(VxInputReadPort(0, b, &mask, &x, &y), 0);  // same frame: stored output
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(mask, VXPAD_RDOWN);
    VxPc.windowActive = 0;
    ReadPort(0, b, &mask);
    for (int s = 0; s < 8; s++) EXPECT_EQ(b[s], 128);
    EXPECT_EQ(mask, 0u);
}

TEST_F(InputTest, DigitalControlsRampTheSticks) {
    VxInputSystem* sys = Start();
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN | VX_MAP_USER | VX_MAP_EXTRA, 10);
    // KeyboardMouse: the left stick's x halves are A and D.
    EXPECT_EQ(sys->devices[10].controls[0].kind, VXCK_KEYDIGITAL);
    EXPECT_EQ(sys->devices[10].controls[0].index, DIK_A);
    EXPECT_EQ(sys->devices[10].controls[1].index, DIK_D);
    u8 b[8];
    u32 mask;
    DiHeadlessSetKey(DIK_D, 1);
    const u8 rising[] = {149, 170, 191, 213, 234, 255, 255};
    for (u8 want : rising) {
        ReadPort(10, b, &mask);
        EXPECT_EQ(b[0], want);
    }
    DiHeadlessSetKey(DIK_D, 0);
    const u8 falling[] = {234, 213, 192, 170, 149, 128, 128};
    for (u8 want : falling) {
        ReadPort(10, b, &mask);
        EXPECT_EQ(b[0], want);
    }
    DiHeadlessSetKey(DIK_A, 1);
    for (int f = 0; f < 6; f++) ReadPort(10, b, &mask);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(mask & VXPAD_LLEFT, 0u);  // bit 15 is the left arrow, not A
    DiHeadlessSetKey(DIK_A, 0);
    for (int f = 0; f < 6; f++) ReadPort(10, b, &mask);
    // At a frame time of 0 the ramp still moves by 1.
    VxSys.frameTime = 0.0f;
    DiHeadlessSetKey(DIK_D, 1);
    ReadPort(10, b, &mask);
    EXPECT_EQ(sys->devices[10].values[1], 1);
}

TEST_F(InputTest, MouseAxisModes) {
    VxInputSystem* sys = Start();
    VxInputSetKeyMouseSetting(10, 8);  // (2 * 8)^2 = 256: one count is one unit
    VxDeviceControl* t = sys->devices[10].controls;
    VxInputClearTable(10, t);
    VxInputAssignControl(1, 10, VXCK_MOUSEMOVEPOS, 0, t);  // both halves of slot 0
    ASSERT_EQ(t[0].kind, VXCK_MOUSEMOVEPOS);
    ASSERT_EQ(t[1].kind, VXCK_MOUSEMOVEPOS);
    VxInputSetMouseAxisModes(1, 1, 0);
    u8 b[8];
    u32 mask;
    DiHeadlessSetMouse(1000, 0, 0, 0);
    ReadPort(10, b, &mask);  // the first read is the rest position
    // Accumulated units straight, as the table reads them.
    struct Acc {
        f32 acc;
        int pos, neg;
    } accs[] = {{31, 0, 0}, {32, 338, 0}, {-32, 0, 0}, {-33, 0, -338}};
    for (const Acc& a : accs) {
        sys->mouseAcc[0] = a.acc;
        ReadPort(10, b, &mask);
        EXPECT_EQ(sys->devices[10].values[1], a.pos) << a.acc;
        EXPECT_EQ(sys->devices[10].values[0], a.neg) << a.acc;
    }

    // Mode 2 clamps to 256 and decays once idle for more than 0.5 s.
    VxInputClearTable(10, t);
    VxInputAssignControl(15, 10, VXCK_MOUSEMOVEPOS, 0, t);  // one button-only control
    VxInputSetMouseAxisModes(2, 1, 0);
    VxSys.frameTime = 0.25f;
    sys->mouseAcc[0] = 300.0f;
    ReadPort(10, b, &mask);
    EXPECT_EQ(sys->mouseAcc[0], 256.0f);
    ReadPort(10, b, &mask);  // idle 0.5
    EXPECT_EQ(sys->mouseAcc[0], 256.0f);
    ReadPort(10, b, &mask);  // idle 0.75
    EXPECT_EQ(sys->mouseAcc[0], 254.0f);
    int frames = 0;
    while (sys->mouseAcc[0] >= 128.0f && frames < 1000) {
        ReadPort(10, b, &mask);
        frames++;
    }
    f32 before = sys->mouseAcc[0];
    ReadPort(10, b, &mask);
    EXPECT_FLOAT_EQ(sys->mouseAcc[0], before - 1.0f);
    for (int f = 0; f < 200; f++) ReadPort(10, b, &mask);
    EXPECT_LT(sys->mouseAcc[0], 1.0f);
    EXPECT_GE(sys->mouseAcc[0], 0.0f);
}

TEST_F(InputTest, MouseButtonsWheelAndDeltas) {
    VxInputSystem* sys = Start();
    VxInputSetKeyMouseSetting(10, 8);
    u8 b[8];
    u32 mask;
    DiHeadlessSetMouse(0, 0, 0, 0);
    ReadPort(10, b, &mask);
    DiHeadlessSetMouse(10, -4, 120, 0x1);
    ReadPort(10, b, &mask);
    EXPECT_FLOAT_EQ(sys->mouseDelta[0], 10.0f * 256.0f);
    EXPECT_FLOAT_EQ(VxInputMouseDeltaY(), -4.0f * 256.0f * -4.0f);
    EXPECT_FLOAT_EQ(VxInputMouseDeltaZ(), 120.0f * -4.0f);
    EXPECT_EQ(VxInputGetMouseState()->z, 120);
    EXPECT_EQ(VxInputMouseButtons(), 0u);  // the held mask follows one read behind
    ReadPort(10, b, &mask);
    EXPECT_EQ(VxInputMouseButtons(), 1u);
    // Positions wrap at 16 bits.
    DiHeadlessSetMouse(32767, -4, 120, 0);
    ReadPort(10, b, &mask);
    DiHeadlessSetMouse(32767 + 10, -4, 120, 0);
    ReadPort(10, b, &mask);
    EXPECT_FLOAT_EQ(sys->mouseDelta[0], 10.0f * 256.0f);
}

// The device layer's mouse-button helper gives the bytes of the last mouse
// state the input system read: a change shows from the next read on.
TEST_F(InputTest, MouseButtonHelperFollowsTheLastRead) {
    Start();
    u8 b[8];
    u32 mask;
    struct Case {
        u8 buttons;  // held on the mouse for this frame
        u8 want[3];  // left, right, middle after the frame's read
    } cases[] = {
        {0x0, {0, 0, 0}},
        {0x1, {0x80, 0, 0}},
        {0x2, {0, 0x80, 0}},
        {0x7, {0x80, 0x80, 0x80}},
        {0x0, {0, 0, 0}},
    };
    u8 before[3] = {0, 0, 0};
    for (const Case& c : cases) {
        DiHeadlessSetMouse(0, 0, 0, c.buttons);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(VxPcMouseButton(i), before[i]) << "unread, button " << i;
        ReadPort(10, b, &mask);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(VxPcMouseButton(i), c.want[i]) << "mask " << (int)c.buttons << ", button " << i;
            before[i] = c.want[i];
        }
    }
    DiHeadlessSetMouse(0, 0, 0, 0xFF);
    ReadPort(10, b, &mask);
    EXPECT_EQ(VxPcMouseButton(7), 0x80);
    EXPECT_EQ(VxPcMouseButton(8), 0) << "the state has eight button bytes";
    EXPECT_EQ(VxPcMouseButton(-1), 0);
}

TEST_F(InputTest, CaptureFindsTheNextControl) {
    DiHeadlessSetMousePresent(1, 2, 1);  // a one-button mouse
    int id = PlugJoystick(kLogitechVendor, kDualAction);
    VxInputSystem* sys = Start();
    int kind = -1, index = -1;
    u8 b[8];
    u32 mask;
    EXPECT_EQ(VxInputCaptureControl(0, 0, &kind, &index), -1);
    DIJOYSTATE2 s = RestState();
    s.lZ = -20000;
    DiHeadlessSetJoyState(id, &s);
    ReadPort(0, b, &mask);
    EXPECT_EQ(sys->captureSeen, 1);
    EXPECT_EQ(VxInputCaptureControl(0, 0, &kind, &index), 4);
    EXPECT_EQ(kind, VXCK_PADANALOGUENEG);
    EXPECT_EQ(index, 2);
    // Digital only: the axis is passed over for the button.
    s.buttons[5] = 0x80;
    DiHeadlessSetJoyState(id, &s);
    ReadPort(0, b, &mask);
    EXPECT_EQ(VxInputCaptureControl(0, 1, &kind, &index), 4);
    EXPECT_EQ(kind, VXCK_PADANALOGUENEG);  // the scan armed by the previous call
    ReadPort(0, b, &mask);
    EXPECT_EQ(VxInputCaptureControl(1u << 4, 0, &kind, &index), 4);
    EXPECT_EQ(kind, VXCK_PADDIGITAL);
    EXPECT_EQ(index, 5);
    // Record 4 skipped: a key is found, credited to record 11 for this mouse.
    DiHeadlessSetKey(DIK_Q, 1);
    ReadPort(0, b, &mask);
    EXPECT_EQ(VxInputCaptureControl(0, 0, &kind, &index), 11);
    EXPECT_EQ(kind, VXCK_KEYDIGITAL);
    EXPECT_EQ(index, DIK_Q);
    // Without a request the result is dropped.
    ReadPort(0, b, &mask);
    ReadPort(0, b, &mask);
    EXPECT_EQ(sys->capturedDevice, -1);
}

TEST_F(InputTest, CaptureTakesMouseButtonsAndMovement) {
    VxInputSystem* sys = Start();
    int kind = -1, index = -1;
    u8 b[8];
    u32 mask;
    const u32 skipPads = 0x3FF;
    // As the menu does it: arm every frame, take the previous frame's result.
    auto scan = [&] {
        int r = VxInputCaptureControl(skipPads, 0, &kind, &index);
        ReadPort(0, b, &mask);
        return r;
    };
    DiHeadlessSetMouse(0, 0, 0, 0x2);
    scan();
    EXPECT_EQ(scan(), 10);
    EXPECT_EQ(kind, VXCK_MOUSEDIGITAL);
    EXPECT_EQ(index, 1);
    DiHeadlessSetMouse(0, 0, 0, 0);
    scan();
    EXPECT_EQ(scan(), -1);
    sys->mouseAcc[0] = -40.0f;
    sys->mouseAcc[1] = 10.0f;
    scan();
    EXPECT_EQ(scan(), 10);
    EXPECT_EQ(kind, VXCK_MOUSEMOVENEG);
    EXPECT_EQ(index, 0);
    // Stopping the capture clears the accumulators.
    ReadPort(0, b, &mask);
    ReadPort(0, b, &mask);
    EXPECT_EQ(sys->mouseAcc[0], 0.0f);
}

TEST_F(InputTest, UnplugAndArrival) {
    PlugXInput(0, kMsVendor, kX360);
    VxInputSystem* sys = Start();
    VxInputAssignPorts(1);
    Frame();
    EXPECT_EQ(VxPadGetPort(0), 0);
    // The pad stops answering at once; its record goes at the next re-enumeration.
    XiHeadlessDisconnect(0);
    Frame();
    EXPECT_EQ(VxPadGetPort(0), -1);
    EXPECT_EQ(sys->devices[0].type, VX_INPUT_TYPE_XINPUT);

    // A controller plugged in: the window's device-change message schedules
    // three re-enumerations 2 s apart.
    PlugJoystick(kLogitechVendor, kDualAction);
    ASSERT_NE(VxPc.input.scheduleReenumerate, nullptr);
    VxPc.input.scheduleReenumerate(2.0f, 3);
    VxSys.frameTime = 0.5f;
    for (int f = 0; f < 3; f++) Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_NONE);
    Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_TYPE_DINPUT);
    EXPECT_EQ(sys->devices[0].type, VX_INPUT_NONE);
    EXPECT_EQ(sys->devices[10].type, VX_INPUT_TYPE_KEYBOARD_MOUSE);
    u8 b[8];
    u32 mask;
    EXPECT_EQ(ReadPort(4, b, &mask), 1);
}

TEST_F(InputTest, StartupReenumeratesThreeTimes) {
    VxInputSystem* sys = Start();
    VxSys.frameTime = 0.1f;
    // Re-enumerations run at 0.2, 0.4 and 0.6 s, then no more.
    int id = PlugJoystick(kLogitechVendor, kDualAction);
    Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_NONE);
    Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_TYPE_DINPUT);
    DiHeadlessRemove(id);
    Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_TYPE_DINPUT);
    Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_NONE);
    id = PlugJoystick(kLogitechVendor, kDualAction);
    Frame();
    Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_TYPE_DINPUT);
    DiHeadlessRemove(id);
    for (int f = 0; f < 20; f++) Frame();
    EXPECT_EQ(sys->devices[4].type, VX_INPUT_TYPE_DINPUT);  // kept, but it reads as absent
    u8 b[8];
    u32 mask;
    EXPECT_EQ(ReadPort(4, b, &mask), 0);
    EXPECT_EQ(b[0], 128);
}

TEST_F(InputTest, KeyboardQueriesAndLastKey) {
    Start();
    u8 b[8];
    u32 mask;
    DiHeadlessSetKey(DIK_D, 1);
    ReadPort(10, b, &mask);
    EXPECT_EQ(VxInputKeyDown(DIK_D), 0x80);
    EXPECT_EQ(VxInputKeyPressed(DIK_D), 1);
    EXPECT_EQ(VxInputLastKey(), DIK_D);
    DiHeadlessSetKey(DIK_A, 1);
    ReadPort(10, b, &mask);
    EXPECT_EQ(VxInputKeyPressed(DIK_D), 0);
    EXPECT_EQ(VxInputLastKey(), DIK_A);  // a new key while the first is held
    DiHeadlessSetKey(DIK_A, 0);
    ReadPort(10, b, &mask);
    EXPECT_EQ(VxInputLastKey(), DIK_D);
    DiHeadlessSetKey(DIK_D, 0);
    ReadPort(10, b, &mask);
    EXPECT_EQ(VxInputLastKey(), 0);
    EXPECT_EQ(VxInputKeyDown(-1), 0);
    EXPECT_EQ(VxInputKeyDown(256), 0);
    VxInputPollKeyboard();  // already read this frame: nothing changes
}

TEST_F(InputTest, AKeyTappedBetweenTwoReadsIsAPressOnce) {
    Start();
    VxInputSetMenuMode(1);
    u8 b[8];
    u32 mask;
    ReadPort(0, b, &mask);
    // Down and up through the window's report path before the frame's read.
    VxPc.input.keyDown(DIK_RETURN);
    VxPc.input.keyUp(DIK_RETURN);
    ReadPort(0, b, &mask);
    EXPECT_EQ(mask & VXPAD_RDOWN, VXPAD_RDOWN);
    EXPECT_EQ(VxInputKeyPressed(DIK_RETURN), 1);
    ReadPort(0, b, &mask);
    EXPECT_EQ(mask & VXPAD_RDOWN, 0u);
    EXPECT_EQ(VxInputKeyDown(DIK_RETURN), 0);
    // A held key's repeats are not taps: let go, it reads as up at once.
    DiHeadlessSetKey(DIK_SPACE, 1);
    VxPc.input.keyDown(DIK_SPACE);
    ReadPort(0, b, &mask);
    VxPc.input.keyDown(DIK_SPACE);
    DiHeadlessSetKey(DIK_SPACE, 0);
    VxPc.input.keyUp(DIK_SPACE);
    ReadPort(0, b, &mask);
    EXPECT_EQ(VxInputKeyDown(DIK_SPACE), 0);
}

TEST_F(InputTest, TypedKeyQueue) {
    Start();
    VxPc.input.keyDown(DIK_LSHIFT);  // the window's report path
    VxInputKeyMessage(DIK_A);
    VxInputKeyUpMessage(DIK_LSHIFT);
    VxInputKeyMessage(DIK_RMENU);
    VxInputKeyMessage(DIK_B);
    int code, mods;
    ASSERT_EQ(VxInputTypedKey(&code, &mods), 1);
    EXPECT_EQ(code, DIK_A);
    EXPECT_EQ(mods, 1);
    ASSERT_EQ(VxInputTypedKey(&code, &mods), 1);
    EXPECT_EQ(code, DIK_B);
    EXPECT_EQ(mods, 4);
    EXPECT_EQ(VxInputTypedKey(&code, &mods), 0);
    for (int i = 0; i < 300; i++) VxInputKeyMessage(DIK_C);
    int n = 0;
    while (VxInputTypedKey(&code, &mods)) n++;
    EXPECT_EQ(n, 255);
    VxInputKeyMessage(300);  // out of range: ignored
    EXPECT_EQ(VxInputTypedKey(&code, &mods), 0);
}

TEST_F(InputTest, MenuModeAddsKeysUnlessBound) {
    PlugXInput(0, kMsVendor, kX360);
    VxInputSystem* sys = Start();
    VxInputApplyDeviceMapping(VX_MAP_BUILTIN, 10);
    VxInputSetMenuMode(1);
    u8 b[8];
    u32 mask;
    DiHeadlessSetKey(DIK_RETURN, 1);
    DiHeadlessSetKey(DIK_ESCAPE, 1);
    ReadPort(0, b, &mask);
    EXPECT_EQ(mask, VXPAD_RDOWN | VXPAD_START);
    DiHeadlessClearKeys();
    // UP is bound on the keyboard record as KEYDIGITAL, so it adds nothing there...
    DiHeadlessSetKey(DIK_UP, 1);
    ReadPort(10, b, &mask);
    EXPECT_EQ(mask & VXPAD_LUP, VXPAD_LUP);  // ... but the binding itself gives lup
    ReadPort(0, b, &mask);
    EXPECT_EQ(mask, VXPAD_LUP);  // on a pad it is the menu's
    // Bits outside 0xF850 are dropped in menu mode.
    DiHeadlessClearKeys();
    XINPUT_GAMEPAD g = {};
    g.bLeftTrigger = 255;
    g.wButtons = XINPUT_GAMEPAD_START;
    XiHeadlessSetState(0, &g);
    ReadPort(0, b, &mask);
    EXPECT_EQ(mask, VXPAD_START);
    // A key bound on the keyboard record adds nothing there.
    sys->devices[10].controls[20] = {VXCK_KEYDIGITAL, 0, DIK_BACK};
    sys->devices[10].controls[21] = {VXCK_NOTSET, 0, 0};
    DiHeadlessSetKey(DIK_BACK, 1);
    ReadPort(10, b, &mask);
    EXPECT_EQ(mask & VXPAD_RUP, 0u);
    ReadPort(0, b, &mask);
    EXPECT_EQ(mask & VXPAD_RUP, VXPAD_RUP);
}

TEST_F(InputTest, SettingsFollowTheRecordKind) {
    PlugJoystick(kLogitechVendor, kDualAction);
    Start();
    VxInputSetPadSetting(4, 40);
    VxInputSetPadSetting(10, 40);
    VxInputSetKeyMouseSetting(4, 9);
    VxInputSetKeyMouseSetting(10, 9);
    EXPECT_EQ(VxInputGetPadSetting(4), 40);
    EXPECT_EQ(VxInputGetPadSetting(10), 0);
    EXPECT_EQ(VxInputGetKeyMouseSetting(4), 0);
    EXPECT_EQ(VxInputGetKeyMouseSetting(10), 9);
    EXPECT_EQ(VxInputGetPadSetting(12), 0);
    int buttons, axes, hats;
    VxInputGetDeviceCounts(4, &buttons, &axes, &hats);
    EXPECT_EQ(buttons, 12);
    EXPECT_EQ(axes, 4);
    EXPECT_EQ(hats, 1);
    VxInputGetDeviceCounts(-1, &buttons, &axes, &hats);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(VxInputDeviceCount(), 12);
}

TEST_F(InputTest, NoDevicesReadAsAbsent) {
    DiHeadlessSetKeyboardPresent(0);
    DiHeadlessSetMousePresent(0, 0, 0);
    VxInputSystem* sys = Start();
    for (int d = 0; d < 12; d++) {
        if (d == 10) continue;  // keeps its keyboard-with-mouse defaults
        EXPECT_EQ(sys->devices[d].type, VX_INPUT_NONE) << d;
    }
    u8 b[8];
    u32 mask;
    for (int p = 0; p < 12; p++) EXPECT_EQ(ReadPort(p, b, &mask), 0) << p;
    EXPECT_EQ(b[0], 128);
    EXPECT_EQ(VxInputReadPort(-1, b, &mask, nullptr, nullptr), 0);
}

// The font clone is made by the font layer's cloner, at the caller's cursor,
// with the input layer's material class, and kept.
TEST_F(InputTest, InitFontKeepsTheClonerCopyAndTheGuiValueIsTwenty) {
    static int seenClass;
    static u8* seenCursor;
    static VxFont* made;
    seenClass = -1;
    made = reinterpret_cast<VxFont*>(0x1000);
    u8 memory[64];
    u8* cursor = memory;
    EXPECT_EQ(VxInputInitFont(&cursor, memory + sizeof memory), nullptr);  // no cloner yet
    VxInputSetFontCloner([](int materialClass, u8** at, u8*) {
        seenClass = materialClass;
        seenCursor = *at;
        *at += 16;
        return made;
    });
    EXPECT_EQ(VxInputInitFont(&cursor, memory + sizeof memory), made);
    EXPECT_EQ(seenClass, 22);
    EXPECT_EQ(seenCursor, memory);
    EXPECT_EQ(cursor, memory + 16);
    EXPECT_EQ(VxInputGetFont(), made);
    VxInputSetFontCloner(nullptr);
    EXPECT_EQ(VxInputGetGuiValue(), 20);
}

}  // namespace
