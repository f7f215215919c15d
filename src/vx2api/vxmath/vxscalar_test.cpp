/*
 * Pins down the answers of the scalar helpers at the edges of their domains and the accuracy of
 * the table-driven logarithm and powers. The epsilon, the power cache and the tables are global
 * state that outlives a test. The epsilon test therefore puts the default back, and the cache test
 * counts misses relative to a starting value.
 */
#include "vx2api/vxmath/vxscalar.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(VxScalar, GuardedRootsAndSigns) {
    EXPECT_EQ(VxSqrt(-1.0f), 0.0f);
    EXPECT_EQ(VxSqrt(9.0f), 3.0f);
    EXPECT_EQ(VxRSqrt(0.0f), 0.0f);
    EXPECT_EQ(VxRSqrt(-4.0f), 0.0f);
    EXPECT_EQ(VxRSqrt(4.0f), 0.5f);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it was cleared.
    EXPECT_FALSE(std::signbit(VxFAbs(-0.0f)));
    EXPECT_EQ(VxFAbs(-3.5f), 3.5f);
    EXPECT_EQ(VxFNegAbs(2.0f), -2.0f);
    EXPECT_EQ(VxFNegAbs(-2.0f), -2.0f);
    EXPECT_EQ(VxFNeg(2.0f), -2.0f);
    EXPECT_EQ(VxFSign(-0.0f), -1.0f);
    EXPECT_EQ(VxFSign(0.0f), 1.0f);
    EXPECT_EQ(VxFSign(-7.0f), -1.0f);
    EXPECT_EQ(VxFDivSafe(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(VxFDivSafe(3.0f, 0.0f), 0.0f);
    EXPECT_EQ(VxFDivSafe(3.0f, 2.0f), 1.5f);
}

TEST(VxScalar, MinMaxTakeTheSecondOnEquality) {
    // The two zeros compare equal but differ in sign, which reveals which operand was returned.
    EXPECT_TRUE(std::signbit(VxFMax(0.0f, -0.0f)));
    EXPECT_FALSE(std::signbit(VxFMax(-0.0f, 0.0f)));
    EXPECT_TRUE(std::signbit(VxFMin(0.0f, -0.0f)));
    EXPECT_EQ(VxFMax(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(VxFMin(1.0f, 2.0f), 1.0f);
}

TEST(VxScalar, EqualityEpsilon) {
    EXPECT_EQ(VxFEqual(1.0f, 1.005f), 1);
    EXPECT_EQ(VxFEqual(1.0f, 1.02f), 0);
    VxFSetEpsilon(0.1f);
    EXPECT_EQ(VxFEqual(1.0f, 1.05f), 1);
    // Restores the default of 0.01, since the value is shared with everything that runs later in
    // this program.
    VxFSetEpsilon(0.01f);
    EXPECT_EQ(VxFEqual(1.0f, 1.05f), 0);
}

TEST(VxScalar, FloorAndRemainder) {
    // -0.25 truncates to 0 and needs the step down, while -2 must not get one. 3e9 is outside the
    // signed 32-bit range, and 8388607.5 is the last float below 2^23, where fractions end.
    struct Case {
        float x, floor;
    } cases[] = {{-1.5f, -2.0f}, {2.0f, 2.0f},  {-2.0f, -2.0f}, {0.5f, 0.0f},
                 {-0.25f, -1.0f}, {3e9f, 3e9f}, {-3e9f, -3e9f}, {8388607.5f, 8388607.0f}};
    for (const Case& c : cases) EXPECT_EQ(VxFloor(c.x), c.floor) << c.x;
    EXPECT_TRUE(std::isnan(VxFloor(NAN)));
    // -5 / 3 truncates to -1, leaving -5 + 3 = -2; the sign follows the first argument.
    EXPECT_EQ(VxFmod(-5.0f, 3.0f), -2.0f);
    EXPECT_EQ(VxFmod(5.0f, 3.0f), 2.0f);
    EXPECT_EQ(VxFmod(5.5f, -2.0f), 1.5f);
}

TEST(VxScalar, PowCachedComputesOncePerPair) {
    EXPECT_EQ(VxPowCached(0.0f, 3.0f), 0.0f);
    // Zero is answered before the exponent is looked at, so even a negative power gives 0 and not
    // infinity.
    EXPECT_EQ(VxPowCached(0.0f, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(VxPowCached(2.0f, 0.5f), (float)std::sqrt(2.0));
    EXPECT_FLOAT_EQ(VxPowCached(10.0f, -2.0f), 0.01f);

    // Fill the whole ring with fresh pairs, then watch the 33rd evict the
    // oldest.
    u32 start = VxPowCachedMisses();
    // 3^100 is already too large for a float, which does not matter here: a lookup compares only x
    // and y. After 32 misses the ring is back at the slot holding exponent 100, wherever it
    // started.
    for (int i = 0; i < VX_POW_CACHE_SLOTS; i++) VxPowCached(3.0f, 100.0f + i);
    EXPECT_EQ(VxPowCachedMisses(), start + 32);
    for (int i = 0; i < VX_POW_CACHE_SLOTS; i++) VxPowCached(3.0f, 100.0f + i);
    EXPECT_EQ(VxPowCachedMisses(), start + 32);  // all hits
    VxPowCached(3.0f, 500.0f);                   // the 33rd distinct pair
    EXPECT_EQ(VxPowCachedMisses(), start + 33);
    // A hit does not move the ring on, so slots are replaced in order of insertion, not of last
    // use.
    VxPowCached(3.0f, 101.0f);                   // the second is still there
    EXPECT_EQ(VxPowCachedMisses(), start + 33);
    VxPowCached(3.0f, 100.0f);                   // the first was overwritten
    EXPECT_EQ(VxPowCachedMisses(), start + 34);
}

TEST(VxScalar, Log10FromItsTable) {
    EXPECT_EQ(VxLog10(1000.0f), 3.0f);
    EXPECT_EQ(VxLog10(1.0f), 0.0f);
    EXPECT_EQ(VxLog10(0.0f), VX_FLT_MAX);
    EXPECT_EQ(VxLog10(-5.0f), VX_FLT_MAX);
    // A mantissa of exactly 10000 used to read past the table.
    EXPECT_EQ(VxLog10(10000.0f), 4.0f);
    // One scaling step gives exactly 10000, which ends the loop with e = 4. Index 9000 is then
    // past the table, and e + 1 = 5 is returned.
    EXPECT_EQ(VxLog10(100000.0f), 5.0f);
    // Non-finite input would never leave the scaling loop.
    EXPECT_EQ(VxLog10(INFINITY), VX_FLT_MAX);
    EXPECT_EQ(VxLog10(NAN), VX_FLT_MAX);
    double worst = 0;
    // The reference takes the same rounded float, so the conversion from double does not count as
    // error.
    for (double x = 1e-30; x < 1e30; x *= 1.37) worst = std::fmax(worst, std::fabs(VxLog10((float)x) - std::log10((float)x)));
    // The last table step (mantissas 9999 to 10000) is not interpolated:
    // up to log10(10 / 9.999) = 4.3e-5.
    EXPECT_LE(worst, 4.5e-5);
    // So small a float holds only a few significant bits: the stored value's logarithm is about
    // -44.008, not -44.
    EXPECT_NEAR(VxLog10(1e-44f), std::log10(1e-44f), 1e-4);  // denormal
}

TEST(VxScalar, Pow10FromItsTable) {
    EXPECT_EQ(VxPow10(0.0f), 1.0f);
    EXPECT_EQ(VxPow10(2.0f), 100.0f);
    EXPECT_EQ(VxPow10(VX_FLT_MAX), VX_FLT_MAX);
    // -1.5 splits into a fraction of 0.5 and a whole power of -2, as the table covers only
    // fractions from 0 up.
    EXPECT_NEAR(VxPow10(-1.5f), std::pow(10.0, -1.5), 1e-7);
    // The ratio tests relative error, as the results span some forty powers of ten.
    for (double x = -20; x < 20; x += 0.173)
        EXPECT_NEAR(VxPow10((float)x) / std::pow(10.0, x), 1.0, 1e-5) << x;
    // A fraction that rounds up to a whole step past the table.
    EXPECT_NEAR(VxPow10(-1e-9f), 1.0, 1e-6);
    // Huge exponents end at once with the value the scaling reaches.
    EXPECT_EQ(VxPow10(1e30f), INFINITY);
    // The exponent is bounded to -64, and scaling by 0.1 that often still drops below the smallest
    // float to 0.
    EXPECT_EQ(VxPow10(-1e30f), 0.0f);
    EXPECT_EQ(VxPow10(NAN), VX_FLT_MAX);
}

TEST(VxScalar, PowFast) {
    EXPECT_EQ(VxPowFast(0.0f, 2.0f), 0.0f);
    // Any error in the logarithm is multiplied by y before the power is taken, hence the wider
    // tolerance.
    EXPECT_NEAR(VxPowFast(2.0f, 10.0f), 1024.0, 0.05);
    EXPECT_NEAR(VxPowFast(0.5f, 0.5f), std::sqrt(0.5), 1e-5);
    // The exponent of 1 matters: VX_FLT_MAX is multiplied by y before VxPow10 compares against it.
    EXPECT_EQ(VxPowFast(-3.0f, 1.0f), VX_FLT_MAX);  // a failed logarithm survives
}

TEST(VxScalar, PowersOfTwo) {
    // The last row is the largest s32, whose next power, 2^31, fits only the unsigned result.
    struct Case {
        s32 n;
        u32 next;
        s32 floor, ceil;
    } cases[] = {
        {-5, 1, 0, 0},     {0, 1, 0, 0},       {1, 1, 0, 0},       {2, 2, 1, 1},
        {3, 4, 1, 2},      {1024, 1024, 10, 10}, {1025, 2048, 10, 11},
        {0x7fffffff, 0x80000000u, 30, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VxNextPow2(c.n), c.next) << c.n;
        EXPECT_EQ(VxPow2AtLeast(c.n), c.next) << c.n;
        EXPECT_EQ(VxLog2Floor(c.n), c.floor) << c.n;
        EXPECT_EQ(VxLog2Ceil(c.n), c.ceil) << c.n;
    }
}

}  // namespace
