// Time bars: set indices and the 17th set refused, start and stop against a
// test clock, flips, peaks over the 30-frame window, and what a draw puts on
// screen.
#include "vx2api/vx3d/vxtimebar.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/osthread.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"

namespace {

class TimeBarTest : public VxDrawTest {
protected:
    void SetUp() override {
        VxDrawTest::SetUp();
        OsPerfSetFake(1, 1000, 1000000);  // a microsecond a tick
        VxTimeInit();
        VxTimeBarShutdown();
        VxFontShutdown();
        VxFontPrintReset();
        fonts_.cursor = fonts_.Base();
    }
    void TearDown() override {
        VxTimeBarShutdown();
        VxFontShutdown();
        VxRndrFrameStagesClear();
        OsPerfSetFake(0, 0, 0);
        VxTimeInit();
        VxDrawTest::TearDown();
    }
    // Work of us microseconds on a mark.
    u32 Work(s32 set, s32 mark, u32 us, const char* name = "work") {
        VxTimeBarStart(set, mark, name);
        OsPerfAdvance(us);
        return VxTimeBarStop(set, mark);
    }
    VxLowArena fonts_{128 * 1024};
};

TEST_F(TimeBarTest, SetsAndTheirIndices) {
    EXPECT_EQ(VxTimeBarStop(-1, 0), 0u);  // before start-up: nothing
    EXPECT_EQ(VxTimeBarGet(-1), nullptr);
    VxTimeBarInit();
    ASSERT_NE(VxTimeBarGet(-1), nullptr);
    EXPECT_EQ(VxTimeBarGet(-1)->count, 8u);
    EXPECT_EQ(VxTimeBarGet(0)->count, 16u);
    EXPECT_EQ(VxTimeBarGet(-1)->colours[0], 0x00007F7Fu);
    EXPECT_EQ(VxTimeBarGet(0)->colours[15], 0x88888840u);
    EXPECT_EQ(VxTimeBarGet(-1)->flipsWhenDrawn, 0u);
    EXPECT_EQ(VxTimeBarGet(0)->flipsWhenDrawn, 1u);
    // The next sets: 1, 2, ... up to 14; a 17th is refused, not given
    // another set's index.
    const u32 colours[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(VxTimeBarCreate(0, nullptr, 0, colours, 3), 1);
    EXPECT_EQ(VxTimeBarGet(1)->colours[2], 0x33u);
    u8* before = fonts_.cursor;
    EXPECT_EQ(VxTimeBarCreate(0, &fonts_.cursor, 0, nullptr, 4), 2);  // at a cursor
    EXPECT_GT(fonts_.cursor, before);
    EXPECT_EQ(VxTimeBarGet(2)->placement, 1u);
    for (s32 i = 3; i <= 14; ++i) EXPECT_EQ(VxTimeBarCreateGame(nullptr), i);
    EXPECT_EQ(VxTimeBarCreateGame(nullptr), VX_TIMEBAR_NONE);
    EXPECT_TRUE(Reported("all 16 time-bar sets exist"));
    EXPECT_EQ(VxTimeBarGet(VX_TIMEBAR_NONE), nullptr);
    // Numbers outside the table are refused, not used.
    reports_.clear();
    VxTimeBarStart(VX_TIMEBAR_NONE, 0, "x");
    VxTimeBarStart(0, 16, "x");
    EXPECT_EQ(VxTimeBarStop(20, 0), 0u);
    EXPECT_EQ(reports_.size(), 3u);
    EXPECT_EQ(VxTimeBarCreate(0, nullptr, 0, nullptr, 0), VX_TIMEBAR_NONE);
}

TEST_F(TimeBarTest, StartStopAndFlip) {
    VxTimeBarInit();
    EXPECT_EQ(Work(0, 3, 2000), 2000u);  // 2 ms of work
    EXPECT_EQ(Work(0, 3, 500), 2500u);   // adds up in the frame
    VxTimeBarFlip(0, 3);
    const VxTimeBar* b = VxTimeBarGet(0);
    EXPECT_EQ(b->flip[3] ? b->accumulatorA[3] : b->accumulatorB[3], 2500u);  // held
    EXPECT_EQ(b->flip[3] ? b->accumulatorB[3] : b->accumulatorA[3], 0u);     // collecting again
    EXPECT_STREQ(b->names[3], "work");
    EXPECT_EQ(Work(0, 3, 100), 100u);
    // (-1, 0) flips every mark of the default set.
    for (s32 m = 0; m < 8; ++m) Work(-1, m, 10 + m);
    VxTimeBarFlip(-1, 0);
    const VxTimeBar* d = VxTimeBarGet(-1);
    for (s32 m = 0; m < 8; ++m) EXPECT_EQ(d->flip[m], 1u);
    EXPECT_EQ(d->accumulatorA[7], 17u);
    EXPECT_EQ(VxTimeBarDisplayValue(700000), 9999u);
    EXPECT_EQ(VxTimeBarDisplayValue(100000), 1573u);
    EXPECT_EQ(VxTimeBarDisplayValue(0), 0u);
}

// The window peak holds the largest total of its window and starts again
// when the 30-frame countdown has run out; the all-time peak holds until a
// reset is asked for.
TEST_F(TimeBarTest, PeaksOverThirtyFrames) {
    VxTimeBarInit();
    VxFontInit(&fonts_.cursor, fonts_.End());
    const s32 set = VxTimeBarCreateGame(nullptr);
    const VxTimeBar* b = VxTimeBarGet(set);
    std::vector<u32> window;
    for (int frame = 0; frame < 70; ++frame) {
        const u32 us = frame == 5 ? 9000 : frame == 40 ? 4000 : 1000 + frame;
        Work(set, 0, us);
        VxTimeBarFlip(set, 0);  // the frame's total is held; the draw shows it
        VxTimeBarDraw(set);     // and flips again: this set flips as it is drawn
        window.push_back(b->windowPeak[0]);
        if (frame == 60) VxTimeBarResetPeaks();
        list_->Build();
    }
    // The countdown starts at 30: frames 0 to 29 share the first window, frame
    // 30 clears it (countdown 0) and the next window runs 31 frames.
    EXPECT_EQ(window[4], 1004u);
    for (int f = 5; f < 30; ++f) EXPECT_EQ(window[f], 9000u) << f;
    EXPECT_EQ(window[30], 1030u);
    EXPECT_EQ(window[39], 1039u);
    for (int f = 40; f <= 60; ++f) EXPECT_EQ(window[f], 4000u) << f;
    EXPECT_EQ(window[61], 1061u);
    EXPECT_EQ(VxTimeBarPeakCountdown(), 30 - (70 - 62));
    EXPECT_EQ(b->allTimePeak[0], 1069u);  // cleared at frame 60, raised since
}

TEST_F(TimeBarTest, DrawShowsBarsNumbersAndNames) {
    VxTimeBarInit();
    VxFontInit(&fonts_.cursor, fonts_.End());
    VxRndrSetScreenSize(640, 448);
    Work(-1, 1, 16000, "Rnd");
    VxTimeBarFlip(-1, 0);
    // Off: the default set is not drawn.
    VxTimeBarDraw(-1);
    EXPECT_TRUE(Prims().empty());
    s32 stages = 0;
    VxRndrFrameStages(&stages);
    EXPECT_EQ(stages, 0);
    VxTimeBarShow(1);
    VxTimeBarDraw(-1);
    VxRndrFrameStages(&stages);
    EXPECT_EQ(stages, 1);  // a stage of its own
    const std::vector<const VxGeomPrim*> prims = Prims();
    // Mark 1 only: its bar, then 251 (16000 us in lines) digit by digit,
    // its all-time peak and its name.
    ASSERT_EQ(prims.size(), 1u + 3 + 1 + 1);
    EXPECT_EQ(prims[0]->type, VX_PRIM_RECTANGLES);
    const std::vector<VxImmVertex> bar = Vertices(prims[0]);
    EXPECT_NEAR(ScreenX(bar[0]), 0.075f * 2 * 640, 1.0f / 16);
    EXPECT_NEAR(ScreenX(bar[2]) - ScreenX(bar[0]), 0.025f * 640, 1.0f / 16);
    EXPECT_NEAR(ScreenY(bar[0]), 0.05f * 224, 1.0f / 16);  // whole sixteenths
    EXPECT_NEAR(ScreenY(bar[2]) - ScreenY(bar[0]), 16000 * 120.0 / 448 * 0.00006 * 224, 1.0f / 16);
    // Its colour 0x7F00007F: red 0x7F, alpha 0x7F, halved on an untextured material.
    EXPECT_EQ(bar[0].colour, 0x7F00003Fu);
    EXPECT_EQ(prims[1]->vertexCount, 6u);  // one digit each
    EXPECT_EQ(prims[4]->vertexCount, 3u * 6);  // "251"
    EXPECT_EQ(prims[5]->vertexCount, 3u * 6);  // "Rnd"
    EXPECT_EQ(VxRndrGet2DCoordMode(), 0);
    EXPECT_EQ(VxFontGetCoordMode(), VX_TEXT_MODE_SIXTEENTHS);
    // The default set does not flip as it is drawn.
    EXPECT_EQ(VxTimeBarGet(-1)->flip[1], 1u);
}

}  // namespace
