#include "vx2api/vxmath/vxrand.h"

#include <gtest/gtest.h>

namespace {

// The 16-bit and minimal-standard generators have no setter for their
// global seeds, so their first values are checked before anything else in
// this program draws from them.
TEST(VxRand, SixteenBitFromItsInitialSeed) {
    EXPECT_EQ(VxRand16(), 48098u);
    EXPECT_EQ(VxRand16(), 15355u);
}

TEST(VxRand, MinimalStandardGlobalAndCallerSeeds) {
    EXPECT_EQ(VxRandPM(nullptr), 408344269u);  // global seed starts at 1
    EXPECT_EQ(VxRandPM(nullptr), 366231752u);
    u32 mine = 0;
    EXPECT_EQ(VxRandPM(&mine), 408344269u);  // 0 is taken as 1
    EXPECT_EQ(mine, 408344269u);
    EXPECT_EQ(VxRandPM(&mine), 366231752u);
    EXPECT_EQ(VxRandPM(&mine), 379160413u);
    EXPECT_EQ(VxRandPMSeed(&mine, 1), &mine);
    EXPECT_EQ(VxRandPM(&mine), 408344269u);
    u32* global = VxRandPMSeed(nullptr, 1);
    EXPECT_NE(global, nullptr);
    EXPECT_EQ(VxRandPM(nullptr), 408344269u);
    EXPECT_FLOAT_EQ(VxRandPMFloat(&mine), (float)366231752u * 4.656613e-10f);

    // A seed whose masked word is negative still lands in range.
    u32 high = 0xF0000000u;
    for (int i = 0; i < 1000; i++) EXPECT_LT(VxRandPM(&high), 0x80000000u);
}

TEST(VxRand, LinearCongruentialSequence) {
    VxRandSetSeed(0);
    EXPECT_EQ(VxRand(), 1013904223u);
    EXPECT_EQ(VxRand(), 1196435762u);
    EXPECT_EQ(VxRandGetSeed(), 1196435762u);
    VxRandSetSeed(0);
    EXPECT_EQ(VxRandFloat(), (1013904223u & 0x7fffff) / 8388608.0f);
    VxRandSetSeed(0);
    EXPECT_FLOAT_EQ(RandRange(2.0f, 4.0f), 2.0f + 2.0f * ((1013904223u & 0x7fffff) / 8388608.0f));

    u32 mine = 0;
    EXPECT_EQ(VxRandSeed(&mine), 1013904223u);
    EXPECT_EQ(mine, 1013904223u);
    EXPECT_EQ(VxRandSeed(&mine), 1196435762u);
    EXPECT_EQ(VxRandFloatSeed(&mine), (3519870697u & 0x7fffff) / 8388608.0f);
}

TEST(VxRand, FloatsStayBelowOne) {
    // A state whose low 23 bits are all set gives the largest value.
    u32 seed = (0x7fffffu - 1013904223u) * 0xFEE058C5u;  // inverse of 1664525 mod 2^32
    ASSERT_EQ((seed * 1664525u + 1013904223u) & 0x7fffffu, 0x7fffffu);
    float f = VxRandFloatSeed(&seed);
    EXPECT_LT(f, 1.0f);
    EXPECT_EQ(f, 1.0f - 1.0f / 8388608.0f);
    VxRandSetSeed(1);
    for (int i = 0; i < 100000; i++) {
        float r = VxRandFloat();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
    for (int i = 0; i < 1000; i++) {
        float c = VxRandCrtFloat();
        ASSERT_GE(c, 0.0f);
        ASSERT_LE(c, 1.0f);
    }
}

}  // namespace
