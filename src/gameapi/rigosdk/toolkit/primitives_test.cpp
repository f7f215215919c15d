/*
 * The tests give each primitive small inputs whose answers can be worked out by hand. Sentinels
 * and results that are exact in floating point use exact comparison, while many computed values
 * use gtest's float tolerance. Tables of named cases cover the functions with several branches,
 * and the tests share nothing but two constant box corners.
 */
#include "gameapi/rigosdk/toolkit/primitives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const VuVec kMin(-1, -1, -1), kMax(1, 1, 1);

TEST(Primitives, RayAabbEntry) {
    struct Case {
        const char* name;
        VuVec o, d;
        f32 limit, want;
    } cases[] = {
        {"inside", VuVec(0, 0, 0), VuVec(1, 0, 0), 10, 0.0f},
        {"ahead", VuVec(-3, 0, 0), VuVec(1, 0, 0), 10, 2.0f},
        {"beyond the limit", VuVec(-3, 0, 0), VuVec(1, 0, 0), 1.5f, 3.4028235e38f},
        {"along a face plane", VuVec(-3, 1, 0), VuVec(1, 0, 0), 10, 2.0f},
        {"parallel outside", VuVec(-3, 1.5f, 0), VuVec(1, 0, 0), 10, 3.4028235e38f},
        {"pointing away", VuVec(-3, 0, 0), VuVec(-1, 0, 0), 10, 3.4028235e38f},
    };
    // The face-plane case sits at y = 1, exactly on the inclusive bound, and so still enters at 2.
    // Pointing away gives near -4 and far -2, and a negative far value is a miss.
    for (const Case& c : cases) {
        EXPECT_EQ(RayAabbEntry(kMin, kMax, c.o, c.d, c.limit), c.want) << c.name;
    }
}

TEST(Primitives, RayTriangleSingleAndTwoSided) {
    VuVec a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);  // normal +Z
    VuVec n;
    EXPECT_FLOAT_EQ(RayTriangle(a, b, c, VuVec(0.2f, 0.2f, 2), VuVec(0, 0, -1), &n, false), 2.0f);
    EXPECT_EQ(n.z, 1.0f);
    // Here d·n is +1, so the ray meets the back face: single-sided refuses it, and the same ray
    // hits at 2 once twoSided is set.
    EXPECT_EQ(RayTriangle(a, b, c, VuVec(0.2f, 0.2f, -2), VuVec(0, 0, 1), &n, false), -1.0f);
    EXPECT_FLOAT_EQ(RayTriangle(a, b, c, VuVec(0.2f, 0.2f, -2), VuVec(0, 0, 1), &n, true), 2.0f);
    // The crossing point gives u + v = 1.6, beyond the hypotenuse.
    EXPECT_EQ(RayTriangle(a, b, c, VuVec(0.8f, 0.8f, 2), VuVec(0, 0, -1), &n, false), -1.0f);
    // In the triangle's plane: both forms refuse.
    EXPECT_EQ(RayTriangleTwoSided(a, b, c, VuVec(-1, 0.2f, 0), VuVec(1, 0, 0), &n), -1.0f);
    EXPECT_EQ(RayTriangle(a, b, c, VuVec(-1, 0.2f, 0), VuVec(1, 0, 0), &n, false), -1.0f);
    // Behind the origin.
    EXPECT_EQ(RayTriangleTwoSided(a, b, c, VuVec(0.2f, 0.2f, 2), VuVec(0, 0, 1), &n), -1.0f);
}

TEST(Primitives, SweptPointRoots) {
    EXPECT_FLOAT_EQ(SweptPointSphere(VuVec(-3, 0, 0), VuVec(1, 0, 0), VuVec(0, 0, 0), 1), 2.0f);
    // From the centre the roots are -1 and 1, and the smaller one is behind the start.
    EXPECT_FLOAT_EQ(SweptPointSphere(VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 0, 0), 1), -1.0f);
    // The path passes 2 from the centre of a unit sphere: the discriminant is 36 - 48, which is
    // negative.
    EXPECT_EQ(SweptPointSphere(VuVec(-3, 2, 0), VuVec(1, 0, 0), VuVec(0, 0, 0), 1), -3.4028235e38f);
    EXPECT_EQ(SweptPointSphere(VuVec(-3, 0, 0), VuVec(0, 0, 0), VuVec(0, 0, 0), 1), -3.4028235e38f);
    VuVec e0(0, -1, 0), e1(0, 1, 0);
    // The point travels at y = 5, well past e1, and still hits because the cylinder is infinite.
    EXPECT_FLOAT_EQ(SweptPointCylinder(VuVec(-3, 5, 0), VuVec(1, 0, 0), e0, e1, 1), 2.0f);
    EXPECT_EQ(SweptPointCylinder(VuVec(3, 0, 0), VuVec(0, 1, 0), e0, e1, 1), -3.4028235e38f);
}

TEST(Primitives, ClosestPointsOnSegments) {
    VuVec q;
    // The projection is 2.5 segment lengths, clamped to 1, which is the end b.
    ClosestPointOnSegment(VuVec(5, 1, 0), VuVec(0, 0, 0), VuVec(2, 0, 0), &q);
    EXPECT_EQ(q.x, 2.0f);
    ClosestPointOnSegment(VuVec(1, 1, 0), VuVec(0, 0, 0), VuVec(2, 0, 0), &q);
    EXPECT_EQ(q.x, 1.0f);
    ClosestPointOnSegment(VuVec(1, 1, 0), VuVec(3, 3, 3), VuVec(3, 3, 3), &q);
    EXPECT_EQ(q.x, 3.0f);  // a point segment gives its end, not a NaN

    struct Case {
        const char* name;
        VuVec p1, d1, p2, d2;
        f32 s, t;
    } cases[] = {
        {"crossing", VuVec(-1, 0, 0), VuVec(2, 0, 0), VuVec(0, -1, 1), VuVec(0, 2, 0), 0.5f, 0.5f},
        {"parallel starts at 0", VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 1, 0), VuVec(1, 0, 0), 0.0f, 0.0f},
        {"two points", VuVec(0, 0, 0), VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 0, 0), 0.0f, 0.0f},
        {"first a point", VuVec(0.5f, 1, 0), VuVec(0, 0, 0), VuVec(0, 0, 0), VuVec(1, 0, 0), 0.0f, 0.5f},
        {"clamped past the end", VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(3, -1, 0), VuVec(0, 2, 0), 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        // Starting outside 0..1 makes an output that was never written fail the checks.
        f32 s = -9, t = -9;
        ClosestSegmentParams(c.p1, c.d1, c.p2, c.d2, &s, &t);
        EXPECT_FLOAT_EQ(s, c.s) << c.name;
        EXPECT_FLOAT_EQ(t, c.t) << c.name;
    }
}

TEST(Primitives, VecEqualAndInverse) {
    VuVec a(1, 2, 3), b(1, 2, 3);
    b.w = 7;
    EXPECT_TRUE(VecEqual(a, b));
    // One float step above 3, which shows that the comparison has no tolerance.
    b.z = 3.0000002f;
    EXPECT_FALSE(VecEqual(a, b));

    VuMtx m;
    VxMtxSetZero(&m);
    // The determinant is 2 * 4 * 0.5 = 4. Element 1 of the inverse is its cofactor, -1 * 0.5, over
    // 4, giving -0.125.
    m.m[0] = 2, m.m[1] = 1, m.m[5] = 4, m.m[10] = 0.5f;
    // Values outside the 3x3 part, which must not affect the inverse.
    m.m[3] = 9, m.m[12] = 9;
    VuMtx inv;
    VxMtxSetZero(&inv);
    inv.m[3] = 5, inv.m[12] = 5;
    Mtx3Inverse(&inv, m);
    EXPECT_FLOAT_EQ(inv.m[0], 0.5f);
    EXPECT_FLOAT_EQ(inv.m[1], -0.125f);
    EXPECT_FLOAT_EQ(inv.m[5], 0.25f);
    EXPECT_FLOAT_EQ(inv.m[10], 2.0f);
    EXPECT_EQ(inv.m[3], 5.0f);   // fourth column and row 3 untouched
    EXPECT_EQ(inv.m[12], 5.0f);
    VuMtx singular;
    VxMtxSetZero(&singular);
    // Two zero rows make the determinant 0, so the cofactors are scaled by 1 and the result stays
    // finite.
    singular.m[0] = 1;
    Mtx3Inverse(&inv, singular);
    EXPECT_FALSE(std::isinf(inv.m[0]));
}

}  // namespace
