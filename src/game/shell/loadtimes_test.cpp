// The timing report's marks, on the fake performance counter.
#include "game/shell/loadtimes.h"

#include <gtest/gtest.h>

#include "platform/os/osthread.h"

namespace {

struct LoadTimesTest : ::testing::Test {
    void SetUp() override {
        OsPerfSetFake(1, 1000, 1000);  // a tick is a millisecond
        LoadTimesReset();
    }
    void TearDown() override {
        LoadTimesReset();
        OsPerfSetFake(0, 0, 0);
    }
};

TEST_F(LoadTimesTest, OnlyTheFirstLoadCountsAndFramesGiveTheirMedian) {
    LoadTimesProgramStart();
    EXPECT_EQ(LoadTimesGet().startupMs, -1.0);
    OsPerfAdvance(150);
    LoadTimesLevelBegin();
    OsPerfAdvance(30);
    LoadTimesLevelEnd();
    OsPerfAdvance(500);
    LoadTimesLevelBegin();  // a later level: not the start-up's
    OsPerfAdvance(40);
    LoadTimesLevelEnd();
    // Frames of 1, 9, 2, 3 ms after the first: the slow one does not move the median.
    for (u64 step : {0, 1, 9, 2, 3}) {
        OsPerfAdvance(step);
        LoadTimesFrameEnd();
    }
    const LoadTimes t = LoadTimesGet();
    EXPECT_DOUBLE_EQ(t.startupMs, 150.0);
    EXPECT_DOUBLE_EQ(t.levelMs, 30.0);
    EXPECT_EQ(t.frames, 4u);
    EXPECT_DOUBLE_EQ(t.frameMs, 3.0);
}

TEST_F(LoadTimesTest, AnEndWithoutABeginAndNoFramesSayNothing) {
    LoadTimesLevelEnd();
    LoadTimesFrameEnd();  // the first frame only starts the count
    const LoadTimes t = LoadTimesGet();
    EXPECT_EQ(t.levelMs, -1.0);
    EXPECT_EQ(t.frames, 0u);
    EXPECT_EQ(t.frameMs, -1.0);
}

}  // namespace
