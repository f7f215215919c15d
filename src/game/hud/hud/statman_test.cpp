// The bars' fractions, queue, distance fade and size.
#include "game/hud/hud/statman.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the bar arithmetic and the queue without a level, a camera or drawing. The queue test
// lends the manager a vector's memory and sets the capacity itself in place of Init; the other two
// compare the plain functions with tables of worked values.
TEST(StatMan, FractionsFollowTheEnergyWithAVisibleFloor) {
    struct Case {
        f32 in;
        bool root;
        f32 out;
    };
    for (const Case& c : {Case{0.05f, false, 0.1f}, Case{0.0f, false, 0.0f}, Case{0.25f, true, 0.5f},
                          Case{0.6f, false, 0.6f}, Case{1.5f, false, 1.0f}, Case{-0.3f, true, 0.0f}})
        EXPECT_FLOAT_EQ(StatBarFraction(c.in, c.root), c.out) << c.in;
}

TEST(StatMan, AFullQueueRefusesFurtherBars) {
    std::vector<StatBar> memory(3);
    StatMan m;
    m.queue = memory.data();
    m.capacity = 3;
    // 20 segments are asked for, to run into the limit of 16.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m.AddBar(VuVec(0, 1, 0), 2.0f, 0.5f, 20, STAT_BAR_SEGMENTS, 1.0f, 0));
    EXPECT_FALSE(m.AddBar(VuVec(0, 1, 0), 2.0f, 0.5f, 4, STAT_BAR_SEGMENTS, 1.0f, 0));
    EXPECT_EQ(m.count, 3);
    EXPECT_FLOAT_EQ(memory[0].position[1], 1.0f + 1.6f);
    EXPECT_EQ(memory[0].segments, kStatBarMaxSegments);
    m.Reset();
    // The slot just emptied is used again, and a health bar stores 0 for the 4 segments given.
    EXPECT_TRUE(m.AddBar(VuVec(0, 0, 0), 0.0f, 0.5f, 4, STAT_BAR_HEALTH, 1.0f, 0));
    EXPECT_EQ(memory[0].segments, 0);
}

TEST(StatMan, BarsFadeWithDistanceAndKeepTheirSize) {
    struct Case {
        f32 depth, alpha, size;
    };
    // One depth in each range: hidden near, fading in, full, fading out, hidden far.
    for (const Case& c : {Case{1.5f, 0.0f, 0.15f}, Case{2.5f, 64.0f, 0.25f}, Case{20.0f, 128.0f, 1.0f},
                          Case{80.0f, 64.0f, 80.0f / 35.0f}, Case{95.0f, 0.0f, 95.0f / 35.0f}}) {
        EXPECT_FLOAT_EQ(StatBarAlpha(c.depth, 1.0f), c.alpha) << c.depth;
        EXPECT_FLOAT_EQ(StatBarSizeFactor(c.depth), c.size) << c.depth;
    }
    EXPECT_FLOAT_EQ(StatBarAlpha(20.0f, 0.5f), 64.0f);
}

}  // namespace
