// The reward heads' process: heads light by the level's head times, the
// fifth's pulse completes the reward, a feat given up with all five in
// flashes and fades.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/hud/windows/rewardheads.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "game/shell/shellhooks.h"

namespace {

// Tests the reward heads against one hand-built level. The fixture points the award flag hook at
// this array, so a completed reward shows up as a byte turning 1, and it makes the level current
// with a fixed step of 0.05 s. One test runs whole frames through Process; the others call
// PulseStep, EndCheck and FinishStep directly on fields set by hand. The loops have a frame cap,
// so a stuck state fails instead of hanging.
u8 g_flags[64];

class RewardProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(g_flags, 0, sizeof g_flags);
        ShellPlayHooks p = g_shellPlay;
        p.awardFlags = [] { return g_flags; };
        p.cheatWord = nullptr;
        ShellSetPlayHooks(&p);
        level_ = std::make_unique<LevelRecord>();
        LevelRewardsInit(&level_->rewards);
        level_->rewards.offered[0] = 1;
        level_->rewards.offeredCount = -1;
        for (int k = 0; k < 5; ++k) level_->rewards.timings[2][k] = 0.1f * (f32)k;  // jumps keep the third array
        // Leaves the default hold of 0.5 s in place.
        for (f32& t : level_->rewards.timeout) t = -1.0f;
        g_currentLevel = level_.get();
        GameFrameTime = 0.05f;
    }
    void TearDown() override {
        // Has to happen before the fixture frees level_, or the global would dangle.
        g_currentLevel = nullptr;
        ShellPlayHooks p = g_shellPlay;
        p.awardFlags = nullptr;
        ShellSetPlayHooks(&p);
    }
    std::unique_ptr<LevelRecord> level_;
};

TEST_F(RewardProcess, AFeatLightsTheHeadsAndTheFifthCompletesTheReward) {
    RewardHeadsWindow w;
    ASSERT_TRUE(w.FeatEvent(0));
    int frames = 0;
    // Stops in the frame the flag appears, before the flight's Reset could clear stage and lit.
    while (!g_flags[40] && frames < 200) {
        w.FeatEvent(0);  // the feat goes on
        w.Process(0);
        ++frames;
    }
    EXPECT_EQ(g_flags[40], 1) << "the jump reward's award flag";
    EXPECT_EQ(w.stage, kRewardHeads - 1);
    EXPECT_EQ(w.done, 1);
    for (int i = 0; i < kRewardHeads; ++i) EXPECT_EQ(w.lit[i], 1) << i;
    EXPECT_EQ(RewardAwardFlag(4, true), -1);
    EXPECT_EQ(RewardAwardFlag(5, true), 37);
    EXPECT_EQ(RewardAwardFlag(5, false), 41);
}

TEST_F(RewardProcess, AHeadPulsesFromItsPeakBackToItsSize) {
    RewardHeadsWindow w;
    // Not the fifth head, so the end of this pulse does not call Complete.
    w.pulsing[1] = 1;
    w.pulseTimer[1] = 0.0f;
    w.PulseStep(0.05f);
    EXPECT_FLOAT_EQ(w.pulseScale[1], 1.7f);
    int frames = 1;
    while (w.pulsing[1] && frames < 20) {
        w.PulseStep(0.05f);
        ++frames;
    }
    // The calls see 0, 0.05, 0.10, 0.15 and 0.20 s; only the last gives a scale below 1, which
    // ends the pulse.
    EXPECT_EQ(frames, 5) << "0.15 s of pulse";
    EXPECT_FLOAT_EQ(w.pulseScale[1], 1.0f);
}

TEST_F(RewardProcess, AGivenUpFeatWithAllHeadsInFlashesFourTimesAndFades) {
    RewardHeadsWindow w;
    w.typeInProgress = 0;
    w.inProgress = 1;
    w.full = 1;
    for (int i = 0; i < kRewardHeads; ++i) w.lit[i] = 1, w.alpha[i] = 1.0f;
    w.EndCheck();
    ASSERT_EQ(w.finishing, 1);
    int frames = 0, flashes = 0;
    f32 last = 1.0f;
    while (w.finishing && frames < 200) {
        w.FinishStep(0.05f);
        // Counts steps from dark to full; the heads start full, so that state is not counted.
        if (w.alpha[0] == 1.0f && last == 0.0f) ++flashes;
        last = w.alpha[0];
        ++frames;
    }
    EXPECT_EQ(flashes, 4);
    EXPECT_EQ(w.finishing, 0);
    EXPECT_EQ(w.typeInProgress, kRewardTypeNone);
    EXPECT_FLOAT_EQ(w.alpha[0], 0.0f);
}

}  // namespace
