// The frame bracket over the headless engine, with the test's clock: the
// measured time and its clamp, the inactive window's wait, the message
// screen and pad replay of the frame time.
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame_testkit.h"
#include "platform/os/oswindow.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim_testkit.h"
#include "vx2api/vxanim/vxhierarchy.h"

namespace {

using frametest::AdvanceSeconds;
using frametest::EngineTest;
using frametest::g_onSleep;
using frametest::g_sleeps;

std::vector<f32> g_seenTimes;  // the stored frame time when the frame is drawn
std::vector<s32> g_seenStages; // render stages recorded by then
double g_drawAdvance;           // seconds each draw takes on the test clock
int g_deviceTests;

void PreDraw() {
    g_seenTimes.push_back(VxSys.frameTime);
    s32 stages = 0;
    VxRndrFrameStages(&stages);
    g_seenStages.push_back(stages);
    if (g_drawAdvance > 0) AdvanceSeconds(g_drawAdvance);
}

s32 CountDeviceTest() {
    ++g_deviceTests;
    return 0;
}

class FrameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(VxPcInit(&cursor_, &end_, 0, 0), 1);
        g_seenTimes.clear();
        g_seenStages.clear();
        g_drawAdvance = 0;
        g_deviceTests = 0;
        VxSetPreDrawHook(PreDraw);
        VxPcDeviceHooks device = VxPc.device;
        device.testCooperativeLevel = CountDeviceTest;
        VxPcSetDeviceHooks(&device);
        Frame();  // the first frame measures from the start-up
        g_seenTimes.clear();
        g_seenStages.clear();
        g_sleeps.clear();
        g_deviceTests = 0;
    }
    f32 Frame(double seconds = 0) {
        VxFrameBegin();
        EXPECT_EQ(VxSys.inFrame, 1);
        AdvanceSeconds(seconds);
        f32 t = VxFrameEnd();
        EXPECT_EQ(VxSys.inFrame, 0);
        return t;
    }
};

TEST_F(FrameTest, MeasuresTheFrameAndClampsTheStoredTimeBeforeTheNextDraw) {
    const u32 counter = VxSys.frameCounter;
    EXPECT_NEAR(Frame(0.25), 0.25f, 1e-4f);
    EXPECT_NEAR(Frame(0.02), 0.02f, 1e-4f);
    EXPECT_NEAR(Frame(0.05), 0.05f, 1e-4f);
    ASSERT_EQ(g_seenTimes.size(), 3u);
    EXPECT_NEAR(g_seenTimes[1], 0.1f, 1e-6f);  // 0.25 clamped before the draw saw it
    EXPECT_NEAR(g_seenTimes[2], 0.02f, 1e-4f);
    EXPECT_EQ(VxSys.frameCounter, counter + 3);
    EXPECT_EQ(g_deviceTests, 3);  // an active window tests the device every frame
    EXPECT_TRUE(g_sleeps.empty());
}

// The pose records a frame samples come from the animation's frame memory,
// which each frame's begin empties: a frame that used all of it leaves the
// next one the whole of it.
TEST_F(FrameTest, EachFrameBeginsWithTheAnimationsFrameMemoryEmpty) {
    animwriter::CurveAnim a;
    a.frameCount = 5.0f;
    a.objectCount = 1;
    a.channelsPerObject = 1;
    a.channels.resize(1);
    a.channels[0].constant = 7.0f;
    animtest::LoadedAnim anim(animwriter::WriteCurveImage(a, 0x5000));
    ASSERT_NE(anim.anim, nullptr);
    const s32 list[1] = {0};
    VxFrameBegin();
    int taken = 0;
    while (taken < 100000 && VxAnimSampleObjects(1, list, anim.anim, 1.0f)) ++taken;
    VxFrameEnd();
    ASSERT_GT(taken, 0);
    ASSERT_LT(taken, 100000);  // the frame's memory ran out
    VxFrameBegin();
    VxAnimValues** again = VxAnimSampleObjects(1, list, anim.anim, 1.0f);
    VxFrameEnd();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[0]->values[0], 7.0f);
}

TEST_F(FrameTest, AnInactiveWindowWaitsInStepsUntilActivatedThenTestsTheDevice) {
    VxPc.windowActive = 0;
    g_onSleep = [](u32) {
        if (g_sleeps.size() == 3) OsPostMessage(VxPc.mainWindow, OS_WM_ACTIVATE, OS_WA_ACTIVE, 0);
    };
    const f32 t = Frame(0.01);
    EXPECT_EQ(g_sleeps, (std::vector<u32>{10, 10, 10}));
    EXPECT_EQ(VxPc.windowActive, 1);
    EXPECT_EQ(g_deviceTests, 1);
    EXPECT_NEAR(t, 0.04f, 1e-4f);  // the wait is part of the frame
}

TEST_F(FrameTest, AWindowAllowedToRunWithoutFocusOnlyYields) {
    VxPc.windowActive = 0;
    VxPc.noFocusProcess = 1;
    Frame();
    EXPECT_EQ(g_sleeps, (std::vector<u32>{1}));
    EXPECT_EQ(g_deviceTests, 0);
}

TEST_F(FrameTest, AQuitDuringTheWaitEndsItAndStaysQueuedForTheGame) {
    VxPc.windowActive = 0;
    g_onSleep = [](u32) { OsPostQuitMessage(0); };
    Frame();
    EXPECT_EQ(g_sleeps.size(), 1u);
    EXPECT_EQ(VxPcPumpMessages(), 0);  // the game's pump still sees it
}

TEST_F(FrameTest, TheMessageScreenShowsItsLinesForFiveSecondsOnce) {
    static const char kLines[] = "First line\0Second line\0";
    VxSysMessageSet(kLines, sizeof kLines - 1);
    EXPECT_STREQ(VxSysMessageLine(0), "First line");
    EXPECT_STREQ(VxSysMessageLine(2), "Second line");
    EXPECT_STREQ(VxSysMessageLine(3), "");
    const u32 counter = VxSys.frameCounter;
    g_drawAdvance = 0.5;
    Frame();
    // The outer frame and ten frames of half a second each, each of those
    // with one render stage more than the outer frame recorded.
    EXPECT_EQ(VxSys.frameCounter, counter + 11);
    ASSERT_EQ(g_seenStages.size(), 11u);
    for (size_t i = 1; i < g_seenStages.size(); ++i) EXPECT_EQ(g_seenStages[i], g_seenStages[0] + 1);
    EXPECT_EQ(VxSysMessageLength(), 0u);
    Frame();
    EXPECT_EQ(VxSys.frameCounter, counter + 12);
}

TEST_F(FrameTest, TheMessageScreenEndsWhenAButtonOfThePrimaryPadIsPressed) {
    // Replayed pads: the outer frame with nothing connected, then the
    // primary port held empty for a frame and then with Start pressed.
    const int ports = VxInputDeviceCount();
    ASSERT_GT(ports, 0);
    const int primary = VxPadGetPrimaryPort();
    ASSERT_GE(primary, 0);
    std::vector<u8> recording;
    auto put = [&](const void* p, size_t n) {
        recording.insert(recording.end(), (const u8*)p, (const u8*)p + n);
    };
    const f32 t = 0.5f;
    for (u32 buttons : {0xFFFFFFFFu, 0u, 0x800u}) {
        put(&t, 4);
        for (int port = 0; port < ports; ++port) {
            const u32 connected = port == primary && buttons != 0xFFFFFFFFu;
            put(&connected, 4);
            if (!connected) continue;
            const u8 sticks[8] = {128, 128, 128, 128, 0, 0, 0, 0};
            put(sticks, 8);
            put(&buttons, 4);
        }
    }
    recording.resize(recording.size() + 64 * 1024, 0);
    VxPadRecordSetup(VX_PAD_REPLAYING, recording.data(), (u32)recording.size(), nullptr, 0);
    static const char kLines[] = "Press a button";
    VxSysMessageSet(kLines, sizeof kLines);
    const u32 counter = VxSys.frameCounter;
    g_drawAdvance = 0.1;
    Frame();
    EXPECT_EQ(VxSys.frameCounter, counter + 3);  // the outer frame and two of the screen's
    EXPECT_EQ(VxSysMessageLength(), 0u);
}

TEST_F(FrameTest, PadReplayReplacesTheStoredFrameTime) {
    // Each replayed frame: the frame time, then a connected word per port (none).
    std::vector<u8> recording(64 * 1024, 0);
    const f32 replayed = 0.03125f;
    std::memcpy(recording.data(), &replayed, 4);
    VxPadRecordSetup(VX_PAD_REPLAYING, recording.data(), (u32)recording.size(), nullptr, 0);
    Frame(0.02);
    ASSERT_EQ(g_seenTimes.size(), 1u);
    EXPECT_EQ(g_seenTimes[0], replayed);
}

}  // namespace
