/*
 * Checks the angle routines in three ways: table entries against the formula behind them, edge
 * cases against exact expected angles, and sweeps against double-precision results from the
 * standard library. The sine lookups read VxSineTable, which no test here fills, so the table has
 * to be ready before the first test runs. Sweeps over continuous input keep the worst error or
 * allow a tolerance, which sets how much accuracy a changed routine may lose. Axis, wrap and
 * end-of-range cases mostly demand equality.
 */
#include "vx2api/vxmath/vxtrig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "vx2api/vxmath/vxmath_testkit.h"

// Registering from a static initialiser puts the environment in place before main, so its set-up
// runs ahead of every test. GoogleTest takes ownership of the object and deletes it.
static ::testing::Environment* const kMathEnv = ::testing::AddGlobalTestEnvironment(new VxMathEnv);

namespace {

const double kPi = 3.14159265358979323846;
// About 10430.38 angle units per radian, so a reference of pi / 2 becomes 16384.
const double kUnitsPerRad = 65536.0 / (2.0 * kPi);

TEST(VxTrig, SineTableFollowsItsRuleAndTheTrueSine) {
    // ASSERT ends the test at the first bad entry; EXPECT could report 32768 of them.
    for (int i = 0; i < VX_SINE_TABLE_SIZE; i++) {
        // Exact: entry i is sin(i x the float step), rounded once to float.
        ASSERT_EQ(VxSineTable[i], (float)std::sin(i * (double)VX_SINE_TABLE_STEP)) << i;
        // The float step drifts from 2 pi / 32768 by a few units in 1e-12.
        ASSERT_NEAR(VxSineTable[i], std::sin(i * 2.0 * kPi / 32768.0), 2.5e-7) << i;
    }
    EXPECT_EQ(VxSineTable[0], 0.0f);
}

TEST(VxTrig, LookupHalvesWithAnArithmeticShift) {
    EXPECT_EQ(VxAngSin(-2), VxSineTable[0x7fff]);     // sin of -2 units
    // -1 >> 1 is still -1, which masks to 0x7fff. Dividing by 2 would round toward zero and read
    // entry 0 instead.
    EXPECT_EQ(VxAngSin(-1), VxSineTable[0x7fff]);
    EXPECT_EQ(VxAngSin(16385), VxSineTable[8192]);    // odd angle: entry below
    EXPECT_EQ(VxAngSin(65536 + 100), VxAngSin(100));  // whole turns wrap
    EXPECT_EQ(VxAngCos(0), VxSineTable[8192]);
    EXPECT_EQ(VxAngCos(-16384), 0.0f);
    // The quarter turn is added in unsigned arithmetic, giving 0x80003fff; halved and masked that
    // is entry 8191. The right side reaches the same entry from -49153.
    EXPECT_EQ(VxAngCos(0x7fffffff), VxAngSin(-32768 - 16384 - 1));  // no overflow
}

TEST(VxTrig, AtanTableHoldsRoundedAngles) {
    for (int i = 0; i < VX_ATAN_TABLE_SIZE; i++)
        ASSERT_EQ(VxAtanTable[i], (u16)std::lround(std::atan(i / 512.0) * kUnitsPerRad)) << i;
    EXPECT_EQ(VxAtanTable[0], 0);
    EXPECT_EQ(VxAtanTable[512], 8192);
}

TEST(VxTrig, Atan2QuadrantsAndAxes) {
    struct Case {
        float x, z;
        VxAngle expect;
    } cases[] = {
        {0, 0, 0},          {0, -1, 32768},     {0, 5, 0},        {-1, 0, 49152},
        {1, 0, 16384},      {-1, 1, -8192},     {-1, -1, 40960},  {1, -1, 24576},
        {1, 1, 8192},       {2, 1, 16384 - VxAtanTable[256]},
    };
    // The inputs are whole numbers, so the casts to s32 lose nothing and the three forms can share
    // one expected value. For (-1, -1) that is 32768 + 8192 = 40960.
    for (const Case& c : cases) {
        EXPECT_EQ(VxAngAtan2(c.x, c.z), c.expect) << c.x << "," << c.z;
        EXPECT_EQ(VxAngAtan2Lerp(c.x, c.z), c.expect) << c.x << "," << c.z;
        EXPECT_EQ(VxAngAtan2I((s32)c.x, (s32)c.z), c.expect) << c.x << "," << c.z;
    }
    // The float form is symmetric: -x on the z axis and the third quadrant
    // come out negative.
    EXPECT_EQ(VxAngAtan2F(-1, 0), -16384.0f);
    EXPECT_EQ(VxAngAtan2F(-1, -1), 8192.0f - 32768.0f);
    EXPECT_EQ(VxAngAtan2F(1, -1), 24576.0f);
    EXPECT_EQ(VxAngAtan2F(0, -3), 32768.0f);

    // Non-finite input has a defined angle, and huge input is divided before
    // it is scaled, so neither can reach outside the table.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    // Entry 256 is atan(0.5), 4836 units. 2e38f is exactly twice 1e38f, so the position has no
    // fraction and the truncating and interpolating forms agree on it.
    const VxAngle half = VxAtanTable[256];
    struct FloatCase {
        float x, z;
        VxAngle expect;
    } floats[] = {
        {nan, 1, 0},          {1, nan, 0},           {nan, nan, 0},        {-nan, -1, 0},
        {inf, 1, 0},          {1, -inf, 0},          {-inf, inf, 0},       {inf, inf, 0},
        {1e38f, 2e38f, half}, {2e38f, 1e38f, (VxAngle)(16384 - half)},
        {-1e38f, -2e38f, (VxAngle)(32768 + half)},   {3e38f, -3e38f, 24576},
        {1e-38f, 3e38f, 0},   {3e38f, 1e-38f, 16384},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(VxAngAtan2(c.x, c.z), c.expect) << c.x << "," << c.z;
        EXPECT_EQ(VxAngAtan2Lerp(c.x, c.z), c.expect) << c.x << "," << c.z;
        f32 f = VxAngAtan2F(c.x, c.z);
        // Just the range is checked, because the float form reports the third quadrant as a
        // negative angle and would not match the shared expected value.
        EXPECT_TRUE(f >= -32768.0f && f <= 32768.0f) << c.x << "," << c.z;
        EXPECT_TRUE(std::isfinite(VxAtan2(c.x, c.z))) << c.x << "," << c.z;
    }
    EXPECT_EQ(VxAngAtan2F(nan, 1), 0.0f);
    EXPECT_EQ(VxAngAtan2F(1e38f, 2e38f), (f32)half);
}

TEST(VxTrig, Atan2AgainstDoubleReference) {
    // Truncating forms may lose one table step (about 20.4 units); the
    // interpolating forms stay within a unit or two.
    double worstTab = 0, worstLerp = 0, worstF = 0;
    for (int k = 1; k < 720; k++) {
        double h = (k / 720.0) * 2.0 * kPi - kPi;
        float x = (float)(3.0 * std::sin(h)), z = (float)(3.0 * std::cos(h));
        // k = 360 gives a heading of exactly 0 and so x = 0; axis headings have exact checks of
        // their own.
        if (x == 0 || z == 0) continue;
        // The reference is taken from the rounded floats, not from h, so the rounding of x and z
        // is not charged to the routines.
        double ref = std::atan2((double)x, (double)z) * kUnitsPerRad;  // -32768..32768
        // Brings v within half a turn of the reference before comparing. The integer forms give
        // 40960 where the reference says -24576; one turn less makes them equal.
        auto unwrap = [&](double v) {
            while (v - ref > 32768) v -= 65536;
            while (ref - v > 32768) v += 65536;
            return std::fabs(v - ref);
        };
        worstTab = std::fmax(worstTab, unwrap(VxAngAtan2(x, z)));
        worstLerp = std::fmax(worstLerp, unwrap(VxAngAtan2Lerp(x, z)));
        worstF = std::fmax(worstF, unwrap(VxAngAtan2F(x, z)));
        double r = VxAtan2(x, z) / (2 * kPi) * 65536.0;
        EXPECT_NEAR(r, VxAngAtan2(x, z), 0.01);
    }
    EXPECT_LE(worstTab, 21.0);
    // The integer form drops the fraction of the interpolated angle, which can cost almost one
    // unit more than the float form.
    EXPECT_LE(worstLerp, 1.5);
    EXPECT_LE(worstF, 0.6);
}

TEST(VxTrig, LerpMeetsExactlyAtFortyFiveDegrees) {
    EXPECT_EQ(VxAtanTabLerpF(1, 1), 8192.0f);
    EXPECT_EQ(VxAtanTabLerp(3, 3), 8192);
    // The ratio just below 1 lands at position 511.99997, between entries 8182 and 8192, and
    // interpolates to about 8191.9997. A jump at the octant border would show here.
    EXPECT_NEAR(VxAtanTabLerpF(std::nextafter(1.0f, 0.0f), 1.0f), 8192.0f, 0.01f);
    EXPECT_NEAR(VxAtanTabLerpF(1.0f, std::nextafter(1.0f, 0.0f)), 8192.0f, 0.01f);
}

TEST(VxTrig, IntegerAtan2Radians) {
    EXPECT_EQ(VxAtan2I(0, 0), 0.0f);
    EXPECT_EQ(VxAtan2I(0, -4), VX_PI);
    EXPECT_EQ(VxAtan2I(3, 0), VX_HALF_PI);
    EXPECT_EQ(VxAtan2I(-3, 0), 4.712389f);
    EXPECT_FLOAT_EQ(VxAtan2I(-5, -5), 40960 * VX_ANG_TO_RAD);
    // Large inputs neither overflow the shift nor the negation.
    EXPECT_EQ(VxAngAtan2I(-2147483647 - 1, 2147483647), -(16384 - VxAtanTable[511]));
}

TEST(VxTrig, ArcsineEdgesAndAccuracy) {
    EXPECT_EQ(VxAngAsin(1.0f), 16384);
    // With 2.0f the term 1 - s * s is -3, yet the result must stay at the end of the range.
    EXPECT_EQ(VxAngAsin(2.0f), 16384);
    EXPECT_EQ(VxAngAsin(-1.0f), -16384);
    EXPECT_EQ(VxAngAsin(0.0f), 0);
    EXPECT_EQ(VxAngAcos(-1.0f), 32768);
    EXPECT_EQ(VxAngAcos(1.0f), 0);
    double worst = 0;
    for (int k = -100; k <= 100; k++) {
        double s = k / 100.0;
        double ref = std::asin(s) * kUnitsPerRad;
        worst = std::fmax(worst, std::fabs(VxAngAsin((float)s) - ref));
    }
    // The series ends at the ninth power; near 45 degrees that costs a few
    // units.
    EXPECT_LE(worst, 8.0);
}

TEST(VxTrig, RadianArcsineAndSine) {
    EXPECT_EQ(VxAsinRad(1.0f), VX_HALF_PI);
    EXPECT_EQ(VxAsinRad(-3.0f), -VX_HALF_PI);
    for (int k = -99; k <= 99; k++) {
        double x = k / 100.0;
        EXPECT_NEAR(VxAsinRad((float)x), std::asin(x), 1e-4) << x;
    }
    for (int k = -628; k < 628; k++) {
        double r = k / 100.0;
        EXPECT_NEAR(VxSinRad((float)r), std::sin(r), 2e-6) << r;
    }
    // The end of the domain rounds onto the end of the table.
    EXPECT_NEAR(VxSinRad(std::nextafter(VX_TWO_PI, 0.0f)), 0.0, 1e-5);
    // 20 radians is table position 104303.8; taking off three whole tables of 32768 leaves about
    // 5999.8.
    EXPECT_NEAR(VxSinRad(20.0f), std::sin(20.0), 1e-4);
    EXPECT_EQ(VxSinRad(INFINITY), 0.0f);
}

TEST(VxTrig, PolynomialSineAndCosine) {
    // The range passes one whole turn both ways, and the odd step visits odd as well as even
    // angles.
    for (int a = -70000; a <= 70000; a += 97) {
        double r = a / kUnitsPerRad;
        ASSERT_NEAR(VxSinPoly(a), std::sin(r), 2e-6) << a;
        ASSERT_NEAR(VxCosPoly(a), std::cos(r), 2e-6) << a;
    }
    EXPECT_NEAR(VxAngSinPoly(16384), 1.0, 1e-6);
    EXPECT_NEAR(VxAngSinPoly(49152), -1.0, 1e-6);
}

TEST(VxTrig, AngleWrapping) {
    struct Case {
        // add and diff are a + b and a - b reduced to signed 16 bits: 65000 + 100 = 65100, less
        // 65536, is -436.
        VxAngle a, b, add, diff;
    } cases[] = {
        {0, 0, 0, 0},
        {32767, 1, -32768, 32766},
        {-32768, -1, 32767, -32767},
        {100, 65000, -436, -64900 + 65536},
        {65000, 100, -436, -636},
        {0x7fffffff, 1, 0, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VxAngAdd(c.a, c.b), c.add) << c.a << "+" << c.b;
        EXPECT_EQ(VxAngDiff(c.a, c.b), c.diff) << c.a << "-" << c.b;
    }
    // A half turn stays positive here, whereas VxAngAdd reports it as -32768.
    EXPECT_EQ(AngleWrap(32768), 32768);
    EXPECT_EQ(AngleWrap(32769), -32767);
    EXPECT_EQ(AngleWrap(-1), -1);
    EXPECT_EQ(AngleWrap(65536 * 3 + 5), 5);

    VxAngle x, y, z;
    VxAngVecFlip(&x, &y, &z, 100, 200, -300);
    // The flipped angles are not wrapped: 100 + 32768 stays 32868, and y becomes -32768 - 200.
    EXPECT_EQ(x, 32868);
    EXPECT_EQ(y, -32968);
    EXPECT_EQ(z, 32468);
}

}  // namespace
