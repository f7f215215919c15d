#pragma once
// Shared by the input and pad tests: a fresh PC state with the headless
// devices, the input system started on demand and frames run by hand.
#include <cstring>

#include "pc/pc_testkit.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/xinput/xinput_headless.h"
#include "vx2api/vxcore/vxtime.h"

class InputTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        DiSetBackend(DI_BACKEND_HEADLESS);
        XiSetBackend(XI_BACKEND_HEADLESS);
        DiHeadlessReset();
        XiHeadlessReset();
        VxSysStateInit();
        VxSys.frameTime = 1.0f / 60.0f;
        VxSetLanguage(1);
        VxSetEngineSwitch(0);
        VxPadInit();
        VxPadRecordSetup(VX_PAD_RECORD_OFF, nullptr, 0, nullptr, 0);
        VxInputSetSetupHook(nullptr);
    }
    void TearDown() override {
        VxInputClose();
        PcTest::TearDown();
    }
    VxInputSystem* Start() {
        EXPECT_EQ(VxInputInit(nullptr, nullptr), 1);
        return VxInputGetSystem();
    }
    void Frame() {
        VxInputNewFrame();
        VxPadUpdate();
    }
    // One port read as the pad layer does it, in a frame of its own.
    int ReadPort(int port, u8* bytes, u32* mask) {
        VxInputNewFrame();
        s32 x, y;
        return VxInputReadPort(port, bytes, mask, &x, &y);
    }
    // An XInput pad shows up in both the pad interface and the controller list.
    static int PlugXInput(u32 user, u16 vendor, u16 product) {
        XiHeadlessConnect(user, ((u32)product << 16) | vendor, nullptr);
        DiHeadlessJoystick j = {vendor, product, DI8DEVTYPE_GAMEPAD, "XBOX 360 For Windows (Controller)", 6, 10, 1};
        return DiHeadlessAttach(&j);
    }
    static int PlugJoystick(u16 vendor, u16 product, const char* name = "Logitech Dual Action") {
        DiHeadlessJoystick j = {vendor, product, DI8DEVTYPE_GAMEPAD, name, 4, 12, 1};
        return DiHeadlessAttach(&j);
    }
    static DIJOYSTATE2 RestState() {
        DIJOYSTATE2 s;
        std::memset(&s, 0, sizeof s);
        for (u32& p : s.pov) p = DI_POV_CENTRED;
        return s;
    }
};
