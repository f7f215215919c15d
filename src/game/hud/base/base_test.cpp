// The HUD's shared parts: the descriptor transition, the pulse animator and
// the window fader.
#include <gtest/gtest.h>

#include "game/hud/base/guiwindowfader.h"
#include "game/hud/base/huddescriptor.h"
#include "game/hud/base/hudlayout.h"
#include "game/hud/base/hudview.h"
#include "game/hud/base/hudwindow.h"
#include "game/hud/base/pulseanimator.h"
#include "game/hud/hud_testkit.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guielements.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class HudParts : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        HudDescriptorsReset();
        GameFrameTime = 0.0625f;
    }
};

// The pause window's row (rates 2.0): drawn from its first shown frame,
// fully in after 0.5 s, eased half-way at t = 0.5, and back at 0 only once
// the hidden steps have run it down again.
TEST_F(HudParts, ATransitionEasesBetweenItsHalvesAtItsRate) {
    HUDDescriptor* row = HudDescriptorRow(7);  // a head: slides down from 1.5 above
    ASSERT_NE(row, nullptr);
    HudDescriptorStep(row, 1, 0.125f);
    EXPECT_FLOAT_EQ(row->t, 0.25f);
    EXPECT_GT(row->t, 0.0f);
    HudDescriptorStep(row, 1, 0.125f);
    EXPECT_FLOAT_EQ(row->t, 0.5f);
    EXPECT_NEAR(row->current.position[1], 0.75f, 1e-4f);  // s = (sin 0 + 1) / 2
    EXPECT_NEAR(row->current.alpha, 0.5f, 1e-4f);
    HudDescriptorStep(row, 1, 0.25f);
    EXPECT_FLOAT_EQ(row->t, 1.0f);
    EXPECT_EQ(row->current.position[1], 0.0f);
    EXPECT_EQ(row->current.alpha, 1.0f);
    HudDescriptorStep(row, 0, 0.25f);
    EXPECT_FLOAT_EQ(row->t, 0.5f);
    HudDescriptorStep(row, 0, 1.0f);
    EXPECT_EQ(row->t, 0.0f);
    EXPECT_EQ(row->current.position[1], 1.5f);
    EXPECT_EQ(HudDescriptorRow(kHudNoDescriptor), nullptr);
    EXPECT_EQ(HudDescriptorRow(-1), nullptr);
}

TEST_F(HudParts, AWindowStartsShownAndTheHudOffPutsItHidden) {
    HUDWindow w(6);
    ASSERT_NE(w.descriptor, nullptr);
    EXPECT_EQ(w.descriptor->current.alpha, w.descriptor->shown.alpha);
    g_hudPrevFrameTime = 0.25f;
    w.Update(1, 0);
    EXPECT_FLOAT_EQ(w.descriptor->t, 0.5f);
    w.Update(1, 1);
    EXPECT_EQ(w.descriptor->current.scale, w.descriptor->hidden.scale);
    g_hudPrevFrameTime = 0.0f;
    HUDWindow none(kHudNoDescriptor);
    none.Update(1, 0);  // no row: nothing to step
    EXPECT_EQ(none.descriptor, nullptr);
}

// Mode 4 falls to zero and stops: from then on the output is 0; a new mode
// starts the rise again as if it had begun at the base.
TEST_F(HudParts, APulseFallsToZeroAndStopsThenRestartsFromItsBase) {
    PulseAnimator p;
    p.base = 0.2f;
    p.peak = 1.0f;
    p.riseTime = 0.25f;
    p.fallTime = 0.25f;
    p.SetMode(PULSE_FALL_TO_ZERO);
    EXPECT_EQ(p.mode, PULSE_FALL_TO_ZERO);
    f32 last = 1.0f;
    int steps = 0;
    while (p.mode != PULSE_STOPPED && steps < 100) {
        last = p.Step();
        ++steps;
    }
    EXPECT_EQ(p.mode, PULSE_STOPPED);
    EXPECT_EQ(last, 0.0f);
    EXPECT_EQ(p.count, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Step(), 0.0f);
    p.SetMode(PULSE_FALL_TO_ZERO);  // already stopped: ignored
    EXPECT_EQ(p.mode, PULSE_STOPPED);
    p.SetMode(PULSE_LOOP);
    EXPECT_EQ(p.mode, PULSE_LOOP);
    EXPECT_NEAR(p.elapsed, -0.0625f, 1e-6f);  // -(0.2 / (0.8 / 0.25))
    EXPECT_NEAR(p.Step(), 0.2f, 1e-6f);       // the base, where the rise was taken up
}

TEST_F(HudParts, APulseLoopsAndAResetKeepsItsPhase) {
    PulseAnimator p;
    p.base = 0.0f;
    p.peak = 1.0f;
    p.riseTime = 0.25f;
    p.fallTime = 0.25f;
    EXPECT_NEAR(p.Step(), 0.25f, 1e-6f);
    p.Step();
    p.Step();
    EXPECT_NEAR(p.Step(), 1.0f, 1e-6f);  // at the peak the fall begins
    EXPECT_EQ(p.phase, 1);
    EXPECT_EQ(p.count, 1);
    p.elapsed = 5.0f;
    p.SetMode(PULSE_RESET);  // stored as a loop; the elapsed time held to its limit
    EXPECT_EQ(p.mode, PULSE_LOOP);
    EXPECT_EQ(p.elapsed, 0.25f);
    PulseAnimator zero;  // no rise time: a fraction of 0, no division
    zero.peak = 1.0f;
    zero.base = 0.5f;
    zero.mode = PULSE_RISE_ONLY;
    EXPECT_EQ(zero.Step(), 1.0f);  // the rise is over at once; a fall of no time divides by nothing
}

// Layout values for the two screen shapes.
TEST_F(HudParts, TheWidescreenLayoutMovesThePanelsInwards) {
    HudLayout l{};
    HudLayoutCompute(&l, false, 0.75f);
    EXPECT_EQ(l.energyPanel[0], -174.0f);
    EXPECT_EQ(l.hudScale, 1.0f);
    HudLayoutCompute(&l, true, 0.5625f);
    EXPECT_FLOAT_EQ(l.energyPanel[0], -152.25f);
    EXPECT_FLOAT_EQ(l.allyPanel[1], 155.0f * 0.875f);
    EXPECT_FLOAT_EQ(l.hudScale, 0.75f / 0.5625f);
    EXPECT_EQ(l.pieceDepth, kHudPieceDepthFactor);
    EXPECT_EQ(l.wide, 1);
}

// The fader over a real GUI window and style.
class HudFaderTest : public HudTest {};

TEST_F(HudFaderTest, AFaderOpensFadesItsChosenColourAndClosesAtZero) {
    LoadHud(Page({"FadeMe"}, true));
    GuiWindowFader f;
    f.Bind("FadeMe", "plain", 2.0f, kFaderBackground);
    ASSERT_NE(f.window, nullptr);
    ASSERT_NE(f.style, nullptr);
    const u32 font = f.style->fontColour;
    g_hudPrevFrameTime = 0.5f;
    f.Step(1);
    EXPECT_TRUE(f.window->IsOpen());
    EXPECT_EQ(f.open, 1);
    f.Step(1);
    EXPECT_EQ(f.style->backgroundColour >> 24, 64u);  // one second of two
    EXPECT_EQ(f.style->backgroundColour & 0xFFFFFFu, 0x204060u);
    EXPECT_EQ(f.style->fontColour, font);
    EXPECT_EQ(f.done, 0);
    f.Step(1);
    f.Step(1);
    EXPECT_EQ(f.done, 1);
    EXPECT_EQ(f.style->backgroundColour >> 24, 128u);
    for (int i = 0; i < 4; ++i) f.Step(0);
    EXPECT_EQ(f.open, 0);
    EXPECT_EQ(f.done, 1);
    EXPECT_EQ(f.style->backgroundColour >> 24, 0u);
    EXPECT_TRUE(f.window->IsClosing());  // closing with its animation

    GuiWindowFader other;  // select 2 fades nothing
    other.Bind("FadeMe", "plain", 2.0f, 2);
    const u32 before = other.style->backgroundColour;
    other.Step(1);
    EXPECT_EQ(other.style->backgroundColour, before);
    other.HideNow();
    EXPECT_FALSE(other.window->IsOpen());
    EXPECT_EQ(other.elapsed, 0.0f);
    GuiWindowFader missing;  // no window, no style: nothing happens
    missing.Bind("NoSuchWindow", "nostyle", 1.0f, kFaderFont);
    missing.Step(1);
    missing.ShowNow();
    EXPECT_EQ(missing.open, 1);
    g_hudPrevFrameTime = 0.0f;
}

TEST_F(HudFaderTest, FollowOpensOnceAndClosesAtOnceWithTheHudOff) {
    LoadHud(Page({"Follower"}, true));
    GuiWindow* w = m_->FindWindow("Follower", 1);
    ASSERT_NE(w, nullptr);
    HudFollow(w, 1, 0);
    EXPECT_TRUE(w->IsOpening());
    Frames(20);
    HudFollow(w, 1, 0);  // open already: not opened again
    EXPECT_FALSE(w->IsOpening());
    HudFollow(w, 0, 0);
    EXPECT_TRUE(w->IsClosing());
    HudFollow(w, 1, 0);
    HudFollow(w, 0, 1);
    EXPECT_FALSE(w->IsOpen());  // at once
    HudFollow(w, 0, 0);         // closed: nothing
    HudFollow(nullptr, 1, 1);
    HudFollowCloseOnly(w, 1, 0);
    EXPECT_FALSE(w->IsOpen());
}

}  // namespace
