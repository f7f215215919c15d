/*
 * Checks the vector functions against small hand-worked inputs, whose expected values fix
 * conventions that callers depend on: operand order, interpolation direction, rotation sense,
 * packed byte order and what happens to w. Each test builds its own inputs, so the tests can run
 * in any order. Within a test, though, result variables are reused, so a later check may depend on
 * what an earlier call left behind. Exact comparison is used where the arithmetic comes out exact,
 * and a tolerance where roots or trigonometry round.
 */
#include "vx2api/vxmath/vxvec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "vx2api/vxmath/vxtrig.h"

namespace {

// The tolerance is absolute and applies to each component separately, so tests with larger
// rounding error pass a wider one.
void ExpectVec(const VxVec& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(VxVec, ArithmeticAllowsTheOutputToBeAnInput) {
    VxVec a = {1, 2, 3}, b = {4, 5, 6};
    VxVec o;
    VxVecAdd(&o, &a, &b);
    ExpectVec(o, 5, 7, 9);
    VxVecSub(&o, &a, &b);
    ExpectVec(o, -3, -3, -3);
    VxVecAddScaled(&o, &a, &b, 0.5f);
    ExpectVec(o, 3, 4.5f, 6);
    VxVecDivide(&o, &b, 2.0f);
    ExpectVec(o, 2, 2.5f, 3);
    VxVecDivide(&o, &b, 0.0f);
    ExpectVec(o, 0, 0, 0);
    EXPECT_EQ(VxVecDot(&a, &b), 32.0f);

    VxVec c = a;
    // The inputs must be read in full before out is written. The x term is 2 * 6 - 3 * 5 = -3;
    // storing it early would spoil the y term, 3 * 4 - 1 * 6 = 6.
    VxVecCross(&c, &c, &b);  // out is the first input
    ExpectVec(c, -3, 6, -3);
    c = b;
    VxVecCross(&c, &a, &c);  // out is the second input
    ExpectVec(c, -3, 6, -3);
    c = a;
    VxVecAdd(&c, &c, &c);
    ExpectVec(c, 2, 4, 6);
    VxVecScaleIn(&c, 0.5f);
    ExpectVec(c, 1, 2, 3);
    VxVecAddScaledIn(&c, &b, -1.0f);
    ExpectVec(c, -3, -3, -3);
    VxVecNegate(&c, &c);
    ExpectVec(c, 3, 3, 3);
}

TEST(VxVec, NormaliseAndLengths) {
    VxVec v = {3, 0, 4}, o;
    EXPECT_EQ(VxVecLength(&v), 5.0f);
    EXPECT_EQ(VxVecLengthSq(&v), 25.0f);
    EXPECT_EQ(VxVecLengthXZ(&v), 5.0f);
    EXPECT_EQ(VxVecNormalise(&o, &v), 5.0f);
    ExpectVec(o, 0.6f, 0, 0.8f);
    EXPECT_EQ(VxVecNormalise(&v, &v), 5.0f);  // in place
    ExpectVec(v, 0.6f, 0, 0.8f);
    VxVec zero = {0, 0, 0};
    // The nines show that the call really writes zeros rather than leaving out untouched.
    o = {9, 9, 9};
    EXPECT_EQ(VxVecNormalise(&o, &zero), 0.0f);
    ExpectVec(o, 0, 0, 0);
    o = {9, 9, 9};
    EXPECT_EQ(VxVecNormaliseRaw(&o, &zero), 0.0f);
    ExpectVec(o, 0, 0, 0);
}

TEST(VxVec, DistancesWithOptionalDifference) {
    VxVec a = {4, 5, 6}, b = {1, 1, 2}, d;
    EXPECT_FLOAT_EQ(VxVecDist(&a, &b, &d), std::sqrt(41.0f));
    ExpectVec(d, 3, 4, 4);
    EXPECT_EQ(VxVecDistSq(&a, &b, nullptr), 41.0f);
    // The y difference of 4 is dropped, leaving sqrt(3 * 3 + 4 * 4) = 5.
    EXPECT_EQ(VxVecDistXZ(&a, &b, &d), 5.0f);
    ExpectVec(d, 3, 0, 4);
    EXPECT_EQ(VxVecDistSqXZ(&a, &b, nullptr), 25.0f);
    EXPECT_EQ(VxVecDistSqNoDiff(&a, &b), 41.0f);
    EXPECT_EQ(VxVecWithin(&a, &b, std::sqrt(41.0f)), 1);
    EXPECT_EQ(VxVecWithin(&a, &b, 6.0f), 0);
}

TEST(VxVec, MinMaxTakeTheSecondOnEqualityAndLerpRoles) {
    VxVec a = {1, 2, 3}, b = {1, 5, 0}, o;
    VxVecMax(&o, &a, &b);
    ExpectVec(o, 1, 5, 3);
    // Zero and minus zero compare equal, so only the sign bit reveals which operand was taken.
    VxVec pz = {0, 0, 0}, nz = {-0.0f, 0, 0};
    VxVecMax(&o, &pz, &nz);
    EXPECT_TRUE(std::signbit(o.x));  // the first component came from b
    VxVecMin(&o, &a, &b);
    ExpectVec(o, 1, 2, 0);

    VxVec p = {10, 0, 0}, q = {0, 10, 0};
    VxVecLerp(&o, &p, &q, 1.0f);
    ExpectVec(o, 10, 0, 0);  // t = 1 gives the first operand
    VxVecLerp(&o, &p, &q, 0.25f);
    ExpectVec(o, 2.5f, 7.5f, 0);
    VxVecLerp(&p, &p, &q, 0.0f);
    ExpectVec(p, 0, 10, 0);
}

TEST(VxVec, RotationsFollowTheTable) {
    // Heading 16384 turns +Z onto +X.
    VxVec z = {0, 0, 1}, x = {1, 0, 0}, y = {0, 1, 0}, o;
    VxVecRotateY(&o, &z, 16384);
    ExpectVec(o, 1, 0, 0);
    VxVecRotateX(&o, &y, 16384);
    ExpectVec(o, 0, 0, 1);
    VxVecRotateZ(&o, &x, 16384);
    ExpectVec(o, 0, 1, 0);
    VxVec v = {1, 2, 3};
    // The new z needs the old x, so x must be kept before it is overwritten. The expected values
    // are x cos + z sin and z cos - x sin, with 8192 being an eighth of a turn.
    VxVecRotateY(&v, &v, 8192);  // in place
    double c = std::cos(3.14159265358979 / 4), s = std::sin(3.14159265358979 / 4);
    ExpectVec(v, (float)(c + 3 * s), 2, (float)(3 * c - s), 2e-6f);
    VxVecFromYaw(&o, 2.0f, 16384);
    ExpectVec(o, 2, 0, 0);
    float rx, ry;
    VxRotate2D(16384, 1.0f, 0.0f, &rx, &ry);
    EXPECT_NEAR(rx, 0.0f, 1e-6f);
    EXPECT_NEAR(ry, 1.0f, 1e-6f);
}

TEST(VxVec, TriangleHelpersAndPacking) {
    VxVec p0 = {0, 0, 0}, p1 = {1, 0, 0}, p2 = {0, 0, 1}, o;
    // The edges from p0 run along +X and +Z, and X cross Z is -Y. The normal below comes out as +Y
    // for the same winding, so the two helpers face opposite ways.
    VxVecTriCross(&o, &p0, &p1, &p2);
    ExpectVec(o, 0, -1, 0);
    VxVec q1 = {2, 0, 0};
    VxVecTriNormal(&o, &p0, &q1, &p2);  // (p0 - p2) x (p0 - p1), unit
    ExpectVec(o, 0, 1, 0);

    VxVec up = {0, 1, 0};
    // From the top byte down the order is alpha, x, y, z. A component of 0 lands on 0x7F and 1 on
    // 0xFF.
    EXPECT_EQ(VxVecPackNormal(&up, 1.0f), 0xFF7FFF7Fu);
    VxVec over = {1.5f, -2.0f, 0};
    EXPECT_EQ(VxVecPackNormal(&over, 0.5f), 0x7FFF007Fu);  // held to a byte

    VxVec* t = VxVecTemp(1, 2, 3);
    ExpectVec(*t, 1, 2, 3);
    // The same pointer comes back, so t now reads (4, 5, 6).
    EXPECT_EQ(VxVecTemp(4, 5, 6), t);
    EXPECT_EQ(VxVec4Temp(1, 2, 3, 4)->w, 4.0f);
}

TEST(VxVec, FourFloatForms) {
    VxVec4 a = {1, 2, 3, 4}, b = {4, 3, 2, 1}, o;
    VxVec4Add(&o, &a, &b);
    EXPECT_EQ(o.w, 5.0f);
    VxVec4Sub(&o, &a, &b);
    EXPECT_EQ(o.x, -3.0f);
    VxVec4Scale(&o, &a, 2.0f);
    EXPECT_EQ(o.w, 8.0f);
    o = a;
    VxVec4AddScaledIn(&o, &b, 2.0f);
    EXPECT_EQ(o.w, 6.0f);
    EXPECT_EQ(VxVec4Dot(&a, &b), 20.0f);
    EXPECT_EQ(VxVec4LengthSq(&a), 30.0f);
    EXPECT_FLOAT_EQ(VxVec4Length(&a), std::sqrt(30.0f));
    VxVec4Max(&o, &a, &b);
    EXPECT_EQ(o.x, 4.0f);
    EXPECT_EQ(o.w, 4.0f);
    VxVec4Min(&o, &a, &b);
    EXPECT_EQ(o.y, 2.0f);
    VxVec4Lerp(&o, &a, &b, 1.0f);
    EXPECT_EQ(o.x, 1.0f);  // t = 1 gives a

    EXPECT_EQ(VxVec4SseDot(&a, &b), 20.0f);
    VxVec4SseCopy(&o, &a);
    EXPECT_EQ(o.z, 3.0f);
    VxVec4SseNegate(&o, &a);
    EXPECT_EQ(o.w, -4.0f);
    // The first weight belongs to a: 1 * 2 + 4 * 3 = 14. Swapped weights would give 11.
    VxVec4SseWeighted(&o, &a, &b, 2.0f, 3.0f);
    EXPECT_EQ(o.x, 14.0f);
    VxVec4SseLerp(&o, &a, &b, 0.25f);
    EXPECT_EQ(o.x, 3.25f);  // b (1 - t) + a t
    VxVec4SseNormalise(&o, &a);
    EXPECT_NEAR(VxVec4Length(&o), 1.0f, 1e-3f);  // approximate root
    VxVec4 zero = {0, 0, 0, 0};
    VxVec4SseNormalise(&o, &zero);
    // A NaN from dividing by zero length would fail this, since NaN equals nothing.
    EXPECT_EQ(o.x, 0.0f);
}

TEST(VxVec, HalfFloats) {
    auto bitsOf = [](float f) {
        u32 b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    // Pairs a float with its expected half bits. A float has 23 mantissa bits and a half 10, hence
    // the shift by 13. 1.00146484375 is 1 + 1.5 / 1024, so dropping the half step gives 0x3C01.
    struct Case {
        float f;
        u16 h;
    } toHalf[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65536.0f, 0x7C00},                                  // exponent 31
        {1e30f, (u16)(0x7C00 | (bitsOf(1e30f) & 0x7fffff) >> 13)},  // mantissa kept
        {1.00146484375f, 0x3C01},                            // truncated, not rounded
        {1e-10f, (u16)((bitsOf(1e-10f) & 0x7fffff) >> 13)},  // exponent 0, mantissa kept
        {0.0f, 0x0000},
    };
    for (const Case& c : toHalf) EXPECT_EQ(VxFloatToHalf(c.f), c.h) << c.f;
    EXPECT_EQ(VxHalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(VxHalfToFloat(0x0000), 0.0f);
    // Only the all-zero pattern reads as zero. With the sign bit set, exponent 0 is taken as an
    // ordinary power, 2^-15.
    EXPECT_EQ(VxHalfToFloat(0x8000), -std::ldexp(1.0f, -15));
    EXPECT_EQ(VxHalfToFloat(0x0001), std::ldexp(1.0f + 1.0f / 1024, -15));  // no denormals
    // Exponent 31 is also ordinary here, 2^(31 - 15) = 65536, not infinity.
    EXPECT_EQ(VxHalfToFloat(0x7C00), 65536.0f);

    VxVec4 v = {1.0f, -2.0f, 0.5f, 0.0f}, back;
    u16 h[4];
    VxVec4ToHalf4(&v, h);
    EXPECT_EQ(h[1], 0xC000);
    VxHalf4ToVec4(h, &back);
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.y, -2.0f);
    EXPECT_EQ(back.z, 0.5f);
    EXPECT_EQ(back.w, 0.0f);
}

TEST(VuVec, ConstructorsAndNewResultsSetWToOne) {
    VuVec d;
    EXPECT_EQ(d.w, 1.0f);
    VuVec a(1, 2, 3), b(4, 5, 6);
    // Values other than 1 make a w carried over from an input visible in the results.
    a.w = 7.0f;
    b.w = 9.0f;
    const VuVec results[] = {a.Add(b), a.Sub(b), a.Scale(2), a.Divide(2), VuVecScalarMul(3, a),
                             a.Negate(), VuVecLerpClamped(a, b, 0.5f), VuVecLerpLimited(a, b, 1, 1)};
    for (const VuVec& r : results) EXPECT_EQ(r.w, 1.0f);
    ExpectVec(a.Add(b), 5, 7, 9);
    ExpectVec(a.Divide(2), 0.5f, 1, 1.5f);
    EXPECT_EQ(VuVec::FromVxVec(VxVec{1, 2, 3}).w, 1.0f);

    // Only the component products touch w.
    VuVec m = a.MulElems(b);
    ExpectVec(m, 4, 10, 18);
    EXPECT_EQ(m.w, 63.0f);
    VuVec c = a;
    c.MulElemsAssign(b);
    EXPECT_EQ(c.w, 63.0f);
    c = a;
    // For x this is (1 + 4) * 2 - 4 = 6.
    c.AddAssign(b);
    c.ScaleAssign(2);
    c.SubAssign(b);
    ExpectVec(c, 6, 9, 12);
    EXPECT_EQ(c.w, 7.0f);  // in-place methods keep w
    c.Copy(b);
    EXPECT_EQ(c.w, 9.0f);
    // Unlike the in-place methods above, this one resets w, here from 9 to 1.
    c.Normalise();
    EXPECT_EQ(c.w, 1.0f);
    EXPECT_NEAR(c.Length(), 1.0f, 1e-6f);
    c.Cross(VuVec(1, 0, 0), VuVec(0, 1, 0));
    ExpectVec(c, 0, 0, 1);

    // A VuVec passes as a VxVec.
    VxVec out;
    VxVecAdd(&out, &a, &b);
    ExpectVec(out, 5, 7, 9);
}

TEST(VuVec, GameLerpsAndDistances) {
    VuVec from(0, 0, 0), to(10, 0, 0);
    ExpectVec(VuVecLerpClamped(from, to, 1.0f), 10, 0, 0);  // t = 1 gives to
    ExpectVec(VuVecLerpClamped(from, to, -1.0f), 0, 0, 0);
    ExpectVec(VuVecLerpClamped(from, to, 2.0f), 10, 0, 0);
    ExpectVec(VuVecLerpLimited(from, to, 2.0f, 100.0f), 10, 0, 0);  // t = 2 acts as 1
    // The full step of 10 is cut to length 1. In the next check the step is 0.05 * 10 = 0.5,
    // already under the limit, so it stays whole.
    ExpectVec(VuVecLerpLimited(from, to, 1.0f, 1.0f), 1, 0, 0);    // step limited
    ExpectVec(VuVecLerpLimited(from, to, 0.05f, 1.0f), 0.5f, 0, 0);
    VuVec a(1, 1, 1), b(4, 5, 1), d;
    EXPECT_EQ(DistSq(a, b), 25.0f);
    EXPECT_EQ(Dist(a, b), 5.0f);
    EXPECT_EQ(DistAndDelta(a, b, &d), 5.0f);
    ExpectVec(d, 3, 4, 0);
    VecAddScaled(&d, a, b, 2.0f);
    ExpectVec(d, 9, 11, 3);
}

}  // namespace
