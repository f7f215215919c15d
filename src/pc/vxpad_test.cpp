/*
 * Runs the pad layer against simulated joysticks and checks port assignment, stick dead zones,
 * pressure ramps, and recording with replay. Input takes one path throughout: a device state is
 * set on a headless joystick, a frame is run, and the result is read from a controller record or
 * through a created pad. A device state stays in force until it is replaced, so frames run without
 * a new state see the buttons as held. Edge results therefore depend on exactly how many frames
 * run between two states.
 */
#include <cstring>
#include <fstream>
#include <vector>

#include "pc/vxinput_testkit.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

constexpr u16 kLogitechVendor = 0x046D, kDualAction = 0xC216;

class PadTest : public InputTest {
protected:
    // Two pads on records 4 and 5, read through the Logitech row.
    void TwoPads() {
        // The returned ids address the simulated devices. The pad calls use record numbers
        // instead, so a_ goes with record 4 and b_ with record 5.
        a_ = PlugJoystick(kLogitechVendor, kDualAction);
        b_ = PlugJoystick(kLogitechVendor, kDualAction);
        Start();
    }
    // Starts from the rest state on each call, so a button or hat set earlier is released unless
    // it is passed again. A negative button presses nothing.
    void Set(int id, s32 lx, s32 ly, int button = -1) {
        DIJOYSTATE2 s = RestState();
        s.lX = lx;
        s.lY = ly;
        if (button >= 0) s.buttons[button] = 0x80;
        DiHeadlessSetJoyState(id, &s);
    }
    int a_ = -1, b_ = -1;
};

// An axis value whose stick byte is b.
s32 AxisFor(int b) { return b * 256 - 32768; }

// Port 0 has no assignment at first, so it moves between records by itself. Once VxPadSetPort has
// been called, a start press no longer moves it.
TEST_F(PadTest, PadZeroFollowsTheLastPadUntilStartIsPressed) {
    DiHeadlessSetKeyboardPresent(0);  // the keyboard records would be the last connected
    TwoPads();
    Set(a_, 0, 0);
    Set(b_, 0, 0);
    Frame();
    EXPECT_EQ(VxPadGetPort(0), 5);
    EXPECT_EQ(VxPadGetControllerPad(5), 0);
    Set(a_, 0, 0, 9);  // start (bit 11) on this pad
    Frame();
    EXPECT_EQ(VxPadGetPort(0), 4);
    Set(a_, 0, 0, 9);
    Frame();  // held, no longer pressed: back to the last one
    EXPECT_EQ(VxPadGetPort(0), 5);

    // Assigned pads stay; the first assignment is the primary port.
    VxPadSetPort(1, 4);
    // The arguments are port, then record. Port 1 was assigned first, so its record 4 is primary
    // even though port 0 is assigned afterwards.
    VxPadSetPort(0, 5);
    EXPECT_EQ(VxPadGetPrimaryPort(), 4);
    Set(a_, 0, 0, 9);
    Frame();
    Set(b_, 0, 0, 9);
    Frame();
    EXPECT_EQ(VxPadGetPort(0), 5);
    EXPECT_EQ(VxPadGetPort(1), 4);
    EXPECT_EQ(VxPadGetControllerPad(4), 1);
    EXPECT_EQ(VxPadGetControllerPad(10), -1);  // not the port of an assigned pad

    // Unplugged: the pad's port reads -1.
    DiHeadlessRemove(b_);
    Frame();
    EXPECT_EQ(VxPadGetPort(0), -1);
    VxPad* pad = VxPadCreate(0, 0);
    ASSERT_NE(pad, nullptr);
    // A read returns 0 for a disconnected pad and -1 for a connected one, so the result is not an
    // error code.
    EXPECT_EQ(VxPadRead(pad), 0);
    EXPECT_EQ(pad->status & VX_PAD_STATUS_CONNECTED, 0u);
    VX_MEM_FREE(pad);
}

TEST_F(PadTest, SticksEdgesAndDeadZones) {
    TwoPads();
    VxPadSetPort(0, 4);
    VxPad* pad = VxPadCreate(0, 7);
    ASSERT_NE(pad, nullptr);
    // The bytes are centred at 128 before any read has taken place.
    EXPECT_EQ(pad->sticks[0], 128);
    VxInputSetPadSetting(4, 0);
    Set(a_, AxisFor(200), AxisFor(56), 1);
    Frame();
    VxInputSetPadSetting(4, 0);  // the mapping set 32; take no dead zone
    Frame();
    ASSERT_EQ(VxPadRead(pad), -1);
    EXPECT_EQ(pad->status & VX_PAD_STATUS_CONNECTED, VX_PAD_STATUS_CONNECTED);
    // 200 - 128 = 72. For y, 56 - 128 = -72, which the inversion turns into 72.
    EXPECT_EQ(pad->stickInts[0], 72);
    EXPECT_EQ(pad->stickInts[1], 72);  // y inverted
    // The float is the offset over 128: 72 / 128 = 0.5625.
    EXPECT_FLOAT_EQ(pad->stickFloats[0], 0.5625f);
    EXPECT_EQ(pad->buttons, VXPAD_RDOWN);
    EXPECT_EQ(pad->pressed, 0u);  // went down the frame before
    Set(a_, AxisFor(200), AxisFor(56));
    Frame();
    VxPadRead(pad);
    EXPECT_EQ(pad->released, VXPAD_RDOWN);
    EXPECT_EQ(pad->secondWord, 7u);

    // With sw 1 each axis is cut and rescaled alone, so 53 * 127 / 108 = 62.3 truncates to 62.
    // With sw 0 the distance from the centre decides: (20, 20) is 28.3 out, inside 32, while (30,
    // 30) is 42.4 out and passes unscaled.
    struct Case {
        u8 sw;
        int zone, x, y, ox, oy;
    } cases[] = {
        {1, 20, 200, 128, 62, 0},     // square: (72 - 20 + 1) * 127 / 108
        {1, 20, 140, 128, 0, 0},
        {1, 20, 0, 128, -127, 0},
        {1, 127, 255, 128, 127, 0},   // the largest zone still divides
        {1, 200, 255, 128, 127, 0},   // a larger setting is taken as 127
        {0, 32, 148, 108, 0, 0},      // circular: (20, 20) is inside
        {0, 32, 158, 98, 30, 30},     // (30, 30) is not
    };
    for (const Case& c : cases) {
        VxPadSetSwitch(c.sw);
        VxInputSetPadSetting(4, c.zone);
        Set(a_, AxisFor(c.x), AxisFor(c.y));
        Frame();
        VxPadRead(pad);
        EXPECT_EQ(pad->stickInts[0], c.ox) << c.zone << " " << c.x;
        EXPECT_EQ(pad->stickInts[1], c.oy) << c.zone << " " << c.y;
        // The byte is rebuilt from the adjusted value, so 62 reads as 190 and not as the raw 200.
        EXPECT_EQ(pad->sticks[0], (u8)(c.ox + 128));
    }
    VX_MEM_FREE(pad);
}

TEST_F(PadTest, PressureRampsAndCurve) {
    EXPECT_EQ(VxPadPressureCurve(0.0f), 0.0f);
    // The curve is a staircase without interpolation: 0.3 and 0.5 both give 0.1, and inputs above
    // 1 stay at 1.
    EXPECT_EQ(VxPadPressureCurve(0.3f), 0.1f);
    EXPECT_EQ(VxPadPressureCurve(0.5f), 0.1f);
    EXPECT_EQ(VxPadPressureCurve(0.6f), 0.25f);
    EXPECT_EQ(VxPadPressureCurve(0.8f), 0.5f);
    EXPECT_EQ(VxPadPressureCurve(0.9f), 1.0f);
    EXPECT_EQ(VxPadPressureCurve(5.0f), 1.0f);
    TwoPads();
    DIJOYSTATE2 s = RestState();
    s.pov[0] = 0;  // hat up: bit 0x1000
    DiHeadlessSetJoyState(a_, &s);
    const VxPadController* c = VxPadGetController(4);
    // Each held frame adds 0.1 / 30, so 150 frames reach 0.5. The curve maps that to 0.1, and 25.5
    // truncates to a pressure of 25.
    for (int f = 0; f < 150; f++) Frame();
    EXPECT_NEAR(c->ramps[0], 0.5f, 1e-4);
    EXPECT_EQ(c->pressure[2], (u8)(0.1f * 255.0f));
    for (int f = 0; f < 151; f++) Frame();
    EXPECT_EQ(c->ramps[0], 1.0f);
    EXPECT_EQ(c->pressure[2], 255);
    EXPECT_EQ(c->pressure[0], 0);
    EXPECT_EQ(c->lastPairOut[0], 127);
    // Release has no ramp down: a single frame at rest returns the value to 0.
    DiHeadlessSetJoyState(a_, &(s = RestState()));
    Frame();
    EXPECT_EQ(c->ramps[0], 0.0f);

    // Full pressure on the 300th frame held, not one later.
    DiHeadlessSetJoyState(a_, &(s.pov[0] = 0, s));
    for (int f = 0; f < 299; f++) Frame();
    EXPECT_LT(c->ramps[0], 1.0f);
    // 299 steps give about 0.9967. Repeated float addition need not land exactly on 1, hence the
    // exact comparison after the next frame.
    EXPECT_NEAR(c->ramps[0], 299 * (0.1f / 30.0f), 1e-6);
    Frame();
    EXPECT_EQ(c->ramps[0], 1.0f);
    EXPECT_EQ(c->pressure[2], 255);
}

TEST_F(PadTest, RecordingPlaysBackTheSameRecords) {
    TwoPads();
    std::vector<u8> buffer(64 * 1024);
    std::string file = root_.string() + "/PadRec.Rec";
    // The stop mask is a button this test leaves alone, so recording is still running after the
    // loop.
    VxPadRecordSetup(VX_PAD_RECORDING, buffer.data(), (u32)buffer.size(), file.c_str(), VXPAD_SELECT);
    std::vector<VxPadController> recorded;
    std::vector<f32> times;
    for (int f = 0; f < 40; f++) {
        Set(a_, AxisFor(128 + f), AxisFor(100), f % 7 == 0 ? 1 : -1);
        Set(b_, AxisFor(20), AxisFor(250 - f), f % 5 == 0 ? 9 : -1);
        // Unplugging halfway puts a connection change into the recording, which the replay has to
        // reproduce.
        if (f == 20) DiHeadlessRemove(b_);
        // The frame is spelled out because the frame time must pass through the recorder between
        // the input step and the pad update. The replay loop keeps the same order.
        VxInputNewFrame();
        VxSys.frameTime = 0.01f + f * 0.001f;
        times.push_back(VxPadReplayFrameTime(VxSys.frameTime));
        VxPadUpdate();
        for (int p = 0; p < 12; p++) recorded.push_back(*VxPadGetController(p));
    }
    EXPECT_EQ(VxPadRecordMode(), VX_PAD_RECORDING);
    ASSERT_EQ(VxPadSaveRecording(file.c_str()), 1);
    EXPECT_EQ(VxPadRecordMode(), VX_PAD_RECORD_OFF);

    // Replay with the pads idle: the recorded states come back, through the
    // same dead zones, from the same starting point.
    Set(a_, 0, 0);
    // Clears what the recording run left behind; otherwise the first pressed and released edges
    // could differ.
    VxPadInit();
    std::vector<u8> replay(64 * 1024);
    s32 n = VxPadLoadRecording(file.c_str(), replay.data(), (u32)replay.size());
    ASSERT_GT(n, 0);
    VxPadRecordSetup(VX_PAD_REPLAYING, replay.data(), (u32)n, nullptr, 0);
    for (int f = 0; f < 40; f++) {
        VxInputNewFrame();
        // The argument 1.0 is ignored in favour of the recorded time.
        EXPECT_FLOAT_EQ(VxPadReplayFrameTime(1.0f), times[f]) << f;
        VxPadUpdate();
        for (int p = 0; p < 12; p++) {
            const VxPadController& want = recorded[(size_t)f * 12 + (size_t)p];
            const VxPadController& got = *VxPadGetController(p);
            ASSERT_EQ(got.connected, want.connected) << f << " " << p;
            // The contents of a disconnected record are not compared, only the flag.
            if (!want.connected) continue;
            EXPECT_EQ(std::memcmp(got.sticks, want.sticks, 4), 0) << f << " " << p;
            EXPECT_EQ(got.buttons, want.buttons);
            EXPECT_EQ(got.pressed, want.pressed);
            EXPECT_EQ(got.released, want.released);
            EXPECT_EQ(std::memcmp(got.stickInts, want.stickInts, sizeof want.stickInts), 0);
        }
    }
    VxInputNewFrame();
    VxPadUpdate();
    EXPECT_EQ(VxPadRecordMode(), VX_PAD_RECORD_OFF);  // ended at the end of the data
}

TEST_F(PadTest, RecordingStopsAndDamagedFiles) {
    TwoPads();
    std::string file = root_.string() + "/stop.rec";
    std::vector<u8> buffer(8000);
    VxPadRecordSetup(VX_PAD_RECORDING, buffer.data(), (u32)buffer.size(), file.c_str(), VXPAD_START);
    int frames = 0;
    // The limit of 100 keeps a recording that does not stop from hanging the test.
    while (VxPadRecordMode() == VX_PAD_RECORDING && frames < 100) {
        Frame();
        frames++;
    }
    // Less than the reserve left: recording ends without writing past the buffer.
    EXPECT_LT(frames, 100);
    // 8000 - 6208 leaves 1792 bytes before the reserve is reached; the extra 200 allows for the
    // frame that crosses that point.
    EXPECT_LE(VxPadRecordBytes(), 8000u - 6208u + 200u);
    // The stop mask saves the recording.
    VxPadRecordSetup(VX_PAD_RECORDING, buffer.data(), (u32)buffer.size(), file.c_str(), VXPAD_START);
    Frame();
    Set(a_, 0, 0, 9);
    Frame();
    EXPECT_EQ(VxPadRecordMode(), VX_PAD_RECORD_OFF);
    std::vector<u8> in(8000);
    s32 n = VxPadLoadRecording(file.c_str(), in.data(), (u32)in.size());
    ASSERT_GT(n, 0);
    EXPECT_EQ(VxPadLoadRecording(file.c_str(), in.data(), (u32)n - 1), -1);  // buffer too small

    std::ifstream is(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    // keep is how many bytes of the good file survive, and poke is the index of a byte to damage,
    // or -1 for none.
    struct Case {
        const char* what;
        size_t keep;
        int poke;
    } cases[] = {{"truncated", bytes.size() - 1, -1}, {"bad end word", bytes.size(), (int)bytes.size() - 1},
                 {"count too large", bytes.size(), 1}, {"short", 5, -1}};
    for (const Case& c : cases) {
        std::vector<char> b(bytes.begin(), bytes.begin() + (long)c.keep);
        if (c.poke >= 0) b[(size_t)c.poke] ^= 0x40;
        std::string bad = root_.string() + "/bad.rec";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded.
        std::ofstream(bad, std::ios::binary).write(b.data(), (std::streamsize)b.size());
        EXPECT_EQ(VxPadLoadRecording(bad.c_str(), in.data(), (u32)in.size()), -1) << c.what;
    }
    EXPECT_FALSE(reports_.empty());
}

}  // namespace
