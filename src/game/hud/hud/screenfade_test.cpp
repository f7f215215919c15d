// The screen fade: rescaled fades, the timed fade-in after the end screens,
// the stop word, the darkness overlay and what the shell reads of it.
#include <gtest/gtest.h>

#include "game/hud/hud_testkit.h"
#include "game/shell/hudhooks.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

class ScreenFadeTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        savedFrame_ = VxSys.frameTime;
        VxSys.frameTime = 0.25f;  // the engine's frame time: the fade's clock
        GameFrameTime = 0.25f;
    }
    void TearDown() override {
        VxSys.frameTime = savedFrame_;
        HudTest::TearDown();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) f_.Update();
    }
    ScreenFade f_;
    f32 savedFrame_ = 0.0f;
};

TEST_F(ScreenFadeTest, AFadeStartedDuringAnotherKeepsTheDarkness) {
    f_.FadeOut(2.0f);
    Run(4);
    EXPECT_EQ(f_.elapsed, 1.0f);
    f_.FadeIn(1.0f);
    EXPECT_EQ(f_.elapsed, 0.5f);
    EXPECT_EQ(f_.direction, -1.0f);
    Run(1);
    EXPECT_EQ(f_.elapsed, 0.25f);
    Run(1);
    EXPECT_EQ(f_.direction, 0.0f);  // clear again 0.5 s later
    EXPECT_EQ(f_.elapsed, 0.0f);
    f_.FadeIn(1.0f);  // from idle: fully dark first
    EXPECT_EQ(f_.elapsed, 1.0f);
    EXPECT_FALSE(f_.IsFadedOut());  // brightening from black is not "faded out"
    f_.FadeOut(1.0f);
    EXPECT_EQ(f_.elapsed, 1.0f);
    EXPECT_TRUE(f_.IsFadedOut());
}

TEST_F(ScreenFadeTest, TheEndScreensHoldTheBlackFiveSecondsThenFadeIn) {
    LoadHud(Page({}));
    f_.FadeOut(1.0f);
    Run(4);
    ASSERT_TRUE(f_.IsFadedOut());
    Run(8);
    EXPECT_TRUE(f_.IsFadedOut());  // nothing brightens it by itself
    g_hud.SetFlag((s32)HUD_BIT_MISSION_FAILED, 1);
    Run(19);
    EXPECT_TRUE(f_.IsFadedOut());
    Run(1);  // 5.0 s of game time
    EXPECT_EQ(f_.direction, -1.0f);
    EXPECT_EQ(f_.duration, 1.0f);
    Run(4);
    EXPECT_EQ(f_.direction, 0.0f);
}

TEST_F(ScreenFadeTest, TheStopWordFreezesTheFadeAndTheWaitEndsWhenDark) {
    f_.FadeOut(1.0f);
    f_.wait = 1;
    Run(2);
    f_.stop = 1;
    Run(4);
    EXPECT_EQ(f_.elapsed, 0.5f);
    EXPECT_EQ(f_.wait, 1);
    f_.stop = 0;
    Run(2);
    EXPECT_EQ(f_.wait, 0);
}

TEST_F(ScreenFadeTest, ItsColourReachesFullStrengthAtFiveSixthsAndTheShellReadsIt) {
    f_.FadeOut(1.2f);
    EXPECT_EQ(f_.Colour(), 0u);
    f_.elapsed = 0.6f;
    EXPECT_EQ(f_.Colour(), (u32)(int)(127 * 0.6f) << 24);
    f_.elapsed = 1.0f;
    EXPECT_EQ(f_.Colour(), 127u << 24);
    f_.colour[0] = 1.0f;  // the low byte is the first component
    EXPECT_EQ(f_.Colour(), (127u << 24) | 255u);

    ShellFadeState s{};
    f_.State(&s);
    EXPECT_EQ(s.level, 1.0f);
    EXPECT_EQ(s.direction, 1);
    EXPECT_NEAR(s.remaining, 1.0f - 1.0f / 1.2f, 1e-6f);
    EXPECT_TRUE(ShellFadeActive(s));
    ScreenFade idle;
    idle.State(&s);
    EXPECT_EQ(s.level, 0.0f);
    EXPECT_EQ(s.remaining, 1.0f);
    EXPECT_FALSE(ShellFadeActive(s));
    f_.SetDarken(0.5f);
    EXPECT_EQ(f_.DarkenColour(), 64u << 24);  // black, over any fade
    ScreenFade none;  // a zero duration draws at full strength, without a division
    none.direction = 1.0f;
    EXPECT_EQ(none.Colour(), 127u << 24);
}

TEST_F(ScreenFadeTest, TheOneFrameHoldRunsDownOnTheGameFrameTime) {
    f_.frameHold = 1;
    f_.frameHoldTimer = 0.5f;
    Run(1);
    EXPECT_EQ(f_.frameHold, 1);
    Run(2);
    EXPECT_EQ(f_.frameHold, 0);
    EXPECT_EQ(f_.frameHoldTimer, 0.0f);
}

}  // namespace
