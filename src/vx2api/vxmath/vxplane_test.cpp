/*
 * Checks the plane, box, triangle and closest-point functions against small hand-worked cases with
 * axis-aligned or otherwise simple geometry, so expected values can be redone on paper. The cases
 * share no state: each one builds its own inputs on the stack, calls the function and compares
 * return code and outputs. Output vectors are often preset to a marker such as 9 or 7, which shows
 * whether a call that reports no hit left them alone. Exact comparison is used where sign bits or
 * untouched outputs matter, and a tolerance where roots and divisions round.
 */
#include "vx2api/vxmath/vxplane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tolerance of 0 turns this into an exact comparison, though -0.0 and +0.0 still count as equal.
// The untouched-output checks rely on that.
void ExpectVec(const VxVec& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(VxPlane, BuildersAndDistance) {
    VxVec p0 = {0, 2, 0}, p1 = {0, 2, 1}, p2 = {1, 2, 0};
    VxPlane pl;
    // The corner order fixes which way the normal points: (p1 - p0) x (p2 - p0) = (0,0,1) x
    // (1,0,0) = (0,1,0), so b is 1 and d is -2. Swapping two corners would negate both.
    VxPlaneFromPoints(&pl, &p0, &p1, &p2);
    EXPECT_NEAR(pl.b, 1.0f, 1e-6f);
    EXPECT_NEAR(pl.d, -2.0f, 1e-6f);
    VxVec q = {5, 7, -3};
    EXPECT_NEAR(VxPlaneDist(&pl, &q), 5.0f, 1e-6f);
    VxVec n = {0, 0, -1};
    VxPlaneFromPointNormal(&pl, &q, &n);
    // d is minus the dot of normal and point: -((-1) * (-3)) = -3. The origin therefore lies 3
    // behind this plane, which faces -z.
    EXPECT_EQ(pl.d, -3.0f);
    VxVec origin = {0, 0, 0};
    EXPECT_EQ(VxPlaneDist(&pl, &origin), -3.0f);
}

TEST(VxPlane, TwoPlanesMeetInALine) {
    struct Case {
        VxPlane a, b;
    } cases[] = {
        {{1, 0, 0, -2}, {0, 1, 0, -3}},          // line along z
        {{0, 0, 1, -1}, {1, 0, 0, 4}},           // line along y
        {{0, 1, 0, 1}, {0.6f, 0, 0.8f, -5}},     // tilted
        {{0, 0.6f, 0.8f, 2}, {0, 0.8f, -0.6f, 1}},  // line along x, first coefficient 0
    };
    // The cases reach both ways of solving for the point. The first and third have a zero pivot
    // coefficient in the second plane and divide by the first plane's instead, giving (2, 3, 0)
    // and (0, -1, 6.25). The other two divide by the second plane's and give (-4, 0, 1) and (0,
    // -2, -1).
    for (const Case& c : cases) {
        VxVec point, dir;
        EXPECT_EQ(VxPlanesLine(&c.a, &c.b, &point, &dir), 0);
        EXPECT_NEAR(VxPlaneDist(&c.a, &point), 0, 1e-5f);
        EXPECT_NEAR(VxPlaneDist(&c.b, &point), 0, 1e-5f);
        // A second point 3 units along the line must also lie on both planes, which tests the
        // direction as well as the point.
        VxVec further = {point.x + dir.x * 3, point.y + dir.y * 3, point.z + dir.z * 3};
        EXPECT_NEAR(VxPlaneDist(&c.a, &further), 0, 1e-5f);
        EXPECT_NEAR(VxPlaneDist(&c.b, &further), 0, 1e-5f);
        EXPECT_NEAR(VxVecLength(&dir), 1, 1e-6f);
    }
}

TEST(VxPlane, SegmentDistanceAndCrossing) {
    VxPlane ground = {0, 1, 0, 0};
    struct Case {
        float y0, y1, dist;
    } cases[] = {{3, 5, 3}, {5, 3, 3}, {-3, -5, -3}, {-1, 2, 0}, {0, 4, 0}};
    // The result keeps its sign, so two ends at -3 and -5 give -3. An end exactly at 0 is not
    // strictly on a side, hence 0 for the pair 0 and 4.
    for (const Case& c : cases) {
        VxVec a = {0, c.y0, 0}, b = {1, c.y1, 0};
        EXPECT_EQ(VxPlaneSegDist(&ground, &a, &b), c.dist) << c.y0 << " " << c.y1;
    }
    VxVec hit = {9, 9, 9};
    VxVec a = {0, -1, 0}, b = {2, 3, 0};
    // The distances are -1 and 3, so the crossing lies at 1 / 4 of the segment: x = 2 * 0.25 =
    // 0.5.
    EXPECT_EQ(VxSegPlane(&ground, &a, &b, &hit), 1);
    ExpectVec(hit, 0.5f, 0, 0);
    // An end exactly on the plane at +0.0 is in front: no crossing.
    VxVec on = {4, 0, 0}, front = {4, 2, 0};
    hit = {9, 9, 9};
    EXPECT_EQ(VxSegPlane(&ground, &on, &front, &hit), 0);
    ExpectVec(hit, 9, 9, 9, 0.0f);
    // At -0.0 it is behind, and the crossing is that end.
    VxPlane tilted = {-1, -1, 0, -0.0f};
    VxVec negZero = {0, 0, -1}, ahead = {-2, 0, 0};
    // The sum is -0.0 only if all its terms are, because -0.0 + 0.0 gives +0.0. That is why the
    // plane has negative coefficients and a d of -0.0, and why the point has z = -1 against c = 0.
    ASSERT_TRUE(std::signbit(VxPlaneDist(&tilted, &negZero)));
    EXPECT_EQ(VxSegPlane(&tilted, &negZero, &ahead, &hit), 1);
    ExpectVec(hit, 0, 0, -1, 0.0f);
}

TEST(VxPlane, RayNormalisesItsDirection) {
    VxPlane wall = {1, 0, 0, -10};
    VxVec origin = {0, 1, 2}, dir = {4, 0, 3}, hit;
    // The direction has length 5 before the call, and t is measured along the normalised one: 10 /
    // 0.8 = 12.5, which puts z at 2 + 12.5 * 0.6 = 9.5.
    float t = VxRayPlane(&wall, &origin, &dir, &hit);
    ExpectVec(dir, 0.8f, 0, 0.6f);
    EXPECT_NEAR(t, 12.5f, 1e-5f);
    ExpectVec(hit, 10, 1, 9.5f);
    VxVec back = {-1, 0, 0};
    // A plane behind the origin is still reported, with a negative distance (-10 here), so the
    // sign must be tested to treat the line as a ray.
    EXPECT_LT(VxRayPlane(&wall, &origin, &back, &hit), 0.0f);
}

TEST(VxPlane, OutcodesAndLinePoints) {
    VxVec max = {1, 1, 1}, min = {-1, -1, -1};
    // The maximum corner comes before the minimum in the arguments. A corner lies on three faces,
    // giving 1 + 2 + 4 = 7 or 8 + 16 + 32 = 56.
    EXPECT_EQ(VxBoxOutcode(&max, &max, &min), 7);
    EXPECT_EQ(VxBoxOutcode(&min, &max, &min), 56);
    VxVec centre = {0, 0, 0};
    EXPECT_EQ(VxBoxOutcode(&centre, &max, &min), 0);
    VxVec mixed = {5, -5, 0.5f};
    EXPECT_EQ(VxBoxOutcode(&mixed, &max, &min), VX_OUT_MAX_X | VX_OUT_MIN_Y);
    VxVec flat = {0, 0, 0};  // a flat box: both bits possible, max wins
    EXPECT_EQ(VxBoxOutcode(&centre, &flat, &flat), 7);

    VxVec origin = {1, 2, 3}, dir = {2, 1, -1}, out = {7, 7, 7};
    float x = 5;
    // The parameter is (5 - 1) / 2 = 2, so y = 2 + 2 and z = 3 - 2. The Y case below needs a
    // parameter of -2, showing that the line extends both ways.
    EXPECT_EQ(VxLineAtX(&out, &origin, &dir, &x), 1);
    ExpectVec(out, 5, 4, 1);
    float y = 0;
    EXPECT_EQ(VxLineAtY(&out, &origin, &dir, &y), 1);
    ExpectVec(out, -3, 0, 5);
    float z = 0;
    EXPECT_EQ(VxLineAtZ(&out, &origin, &dir, &z), 1);
    ExpectVec(out, 7, 5, 0);
    out = {7, 7, 7};
    EXPECT_EQ(VxLineAtX(&out, &origin, &dir, nullptr), 0);
    ExpectVec(out, 7, 7, 7, 0.0f);
}

TEST(VxPlane, SegmentAgainstATurnedBox) {
    VxVec min = {-1, -1, -1}, max = {1, 1, 1};
    VuMtx m;
    // Angles count 65536 to the turn, so 16384 is a quarter turn.
    VxMtxSetRotateY(&m, 16384);
    VxVec t = {10, 0, 0};
    m.SetTrans(t);
    VxVec hit;
    // The box's +Z is world +X; come in from world -X through its -z face.
    VxVec p0 = {5, 0, 0}, p1 = {10, 0, 0};
    EXPECT_EQ(VxSegBox(&min, &max, &m, &p0, &p1, 0.0f, &hit), 1);
    ExpectVec(hit, 0, 0, -1);  // in the box's frame
    EXPECT_EQ(VxSegBox(&min, &max, &m, &p0, &p1, 0.5f, &hit), 1);
    ExpectVec(hit, 0, 0, -1.5f);  // expanded by r
    EXPECT_EQ(VxSegBox(&min, &max, &m, &p0, &p1, 0.0f, nullptr), 1);
    // Both ends beyond the same face.
    VxVec q0 = {5, 3, 0}, q1 = {12, 3, 0};
    // Both ends have y = 3 against a top face at 1, so their outcodes share a bit and the test
    // ends before any face is intersected.
    EXPECT_EQ(VxSegBox(&min, &max, &m, &q0, &q1, 0.0f, &hit), 0);
    // Passing by a corner.
    VxVec c0 = {7, 0, 3}, c1 = {13, 0, 3.5f};
    EXPECT_EQ(VxSegBox(&min, &max, &m, &c0, &c1, 0.0f, &hit), 0);
    // Both ends inside.
    VxVec i0 = {10, 0.5f, 0}, i1 = {10.2f, 0, 0.3f};
    hit = {9, 9, 9};
    EXPECT_EQ(VxSegBox(&min, &max, &m, &i0, &i1, 0.0f, &hit), 1);
    ExpectVec(hit, 0, 0, 0, 0.0f);
    // Starting inside and leaving: there is no entry face, so asking for the
    // point gives no hit and leaves the point alone; without it, a hit.
    hit = {9, 9, 9};
    EXPECT_EQ(VxSegBox(&min, &max, &m, &i0, &p0, 0.0f, &hit), 0);
    ExpectVec(hit, 9, 9, 9, 0.0f);
    EXPECT_EQ(VxSegBox(&min, &max, &m, &i0, &p0, 0.0f, nullptr), 1);
    // Ending inside: the entry point.
    EXPECT_EQ(VxSegBox(&min, &max, &m, &p0, &i0, 0.0f, &hit), 1);
    // In the box's frame the segment runs from (0, 0, -5) to (0, 0.5, 0) and enters at y = 0.4, so
    // z alone is compared with the face.
    EXPECT_NEAR(hit.z, -1.0f, 1e-5f);
}

TEST(VxPlane, PointInTriangle) {
    // Counter-clockwise in each pair's own axes.
    VxVec a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0}, in = {0.2f, 0.2f, 0}, out = {1, 1, 0};
    EXPECT_EQ(VxPointInTriXYRev(&in, &a, &b, &c), 1);
    EXPECT_EQ(VxPointInTriXY(&in, &a, &b, &c), 0);
    EXPECT_EQ(VxPointInTriXY(&in, &a, &c, &b), 1);
    EXPECT_EQ(VxPointInTriXYRev(&out, &a, &b, &c), 0);
    EXPECT_EQ(VxPointInTriXYRev(&b, &a, &b, &c), 1);  // a corner
    VxVec edge = {0.5f, 0, 0};
    EXPECT_EQ(VxPointInTriXYRev(&edge, &a, &b, &c), 1);
    // With two equal corners and the point on them all three edge products are 0, which either
    // winding would accept. The separate test for coincident corners is what rejects it.
    EXPECT_EQ(VxPointInTriXYRev(&a, &a, &a, &c), 0);  // coincident corners
    EXPECT_EQ(VxPointInTriXY(&a, &a, &a, &c), 0);

    VxVec xa = {0, 5, 0}, xb = {1, 5, 0}, xc = {0, 9, 1}, xin = {0.2f, 0, 0.2f};
    // The y values 5, 9 and 0 disagree on purpose: the X-Z form ignores them.
    EXPECT_EQ(VxPointInTriXZRev(&xin, &xa, &xb, &xc), 1);
    EXPECT_EQ(VxPointInTriXZ(&xin, &xa, &xc, &xb), 1);
    VxVec ya = {5, 0, 0}, yb = {5, 1, 0}, yc = {5, 0, 1}, yin = {0, 0.2f, 0.2f};
    EXPECT_EQ(VxPointInTriYZRev(&yin, &ya, &yb, &yc), 1);
    EXPECT_EQ(VxPointInTriYZ(&yin, &ya, &yc, &yb), 1);

    // In 3D, a counter-clockwise triangle about its normal is accepted in
    // every projection, whichever way it faces.
    struct Tri {
        VxVec a, b, c;
    } tris[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0.2f, 0.1f}, {0.1f, 0.3f, 1}},
    };
    // The first six triangles face +z, -z, +y, -y, +x and -x in turn, and the last is tilted with
    // its normal mostly along -y. The normals are passed unnormalised, since their signs and
    // relative sizes are what select the projection.
    for (const Tri& t : tris) {
        VxVec n, centroid = {(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3};
        VxVecTriCross(&n, &t.a, &t.b, &t.c);
        EXPECT_EQ(VxPointInTri3D(&centroid, &t.a, &t.b, &t.c, &n), 1);
        // With a at the origin, b + c is the far corner of the parallelogram: still in the
        // triangle's plane, but beyond the edge from b to c.
        VxVec away = {t.b.x + t.c.x, t.b.y + t.c.y, t.b.z + t.c.z};
        EXPECT_EQ(VxPointInTri3D(&away, &t.a, &t.b, &t.c, &n), 0);
    }
}

TEST(VxPlane, SegmentThroughTriangle) {
    VxVec a = {0, 0, 0}, b = {0, 0, 4}, c = {4, 0, 0};
    VxPlane pl;
    VxPlaneFromPoints(&pl, &a, &b, &c);  // normal +y
    VxVec p0 = {1, 2, 1}, p1 = {1, -6, 1}, hit;
    float dist = 0, frac = 0;
    EXPECT_EQ(VxSegTriangle(&pl, &a, &b, &c, &p0, &p1, &hit, &dist, &frac), 1);
    ExpectVec(hit, 1, 0, 1);
    EXPECT_NEAR(dist, 2.0f, 1e-5f);
    // The fraction is distance over segment length, 2 / 8.
    EXPECT_NEAR(frac, 0.25f, 1e-6f);
    VxVec m0 = {5, 2, 5}, m1 = {5, -2, 5};
    // This segment crosses the plane at (5, 0, 5), outside the triangle; the next one stays above
    // the plane and fails earlier.
    EXPECT_EQ(VxSegTriangle(&pl, &a, &b, &c, &m0, &m1, nullptr, nullptr, nullptr), 0);
    VxVec s0 = {1, 2, 1}, s1 = {1, 1, 1};
    EXPECT_EQ(VxSegTriangle(&pl, &a, &b, &c, &s0, &s1, &hit, nullptr, nullptr), 0);
}

TEST(VxPlane, ClosestPointsAndDistances) {
    VxVec p0 = {0, 0, 0}, d0 = {1, 0, 0}, p1 = {5, 3, -2}, d1 = {0, 0, 2};
    float s = -1, t = -1;
    EXPECT_EQ(VxLineClosest(&p0, &d0, &p1, &d1, &s, &t), 1);
    // The parameters count in multiples of the given directions, not in units of length: d1 is 2
    // long, so t = 1 moves from z = -2 to z = 0.
    EXPECT_NEAR(s, 5.0f, 1e-5f);
    EXPECT_NEAR(t, 1.0f, 1e-5f);
    VxVec par = {-3, 0, 0};
    s = t = 9;
    EXPECT_EQ(VxLineClosest(&p0, &d0, &p1, &par, &s, &t), 0);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);

    VxVec a = {0, 0, 0}, b = {4, 0, 0}, closest;
    struct Case {
        VxVec p;
        float segSq, lineSq;
        VxVec segPoint;
    } cases[] = {
        {{2, 3, 0}, 9, 9, {2, 0, 0}},
        {{6, 1, 0}, 5, 1, {4, 0, 0}},   // beyond b: b
        {{-2, 0, 2}, 8, 4, {0, 0, 0}},  // before a: a
    };
    // The point (6, 1, 0) separates the two forms: clamped to b it gives 2 * 2 + 1 = 5, while the
    // unbounded line gives 1.
    for (const Case& c : cases) {
        EXPECT_NEAR(VxPointSegDistSq(&a, &b, &c.p, &closest), c.segSq, 1e-5f);
        ExpectVec(closest, c.segPoint.x, c.segPoint.y, c.segPoint.z);
        EXPECT_NEAR(VxPointSegDistSq(&a, &b, &c.p), c.segSq, 1e-5f);
        EXPECT_NEAR(VxPointLineDistSq(&a, &b, &c.p), c.lineSq, 1e-5f);
    }
    VxPointLineDistSq(&a, &b, &cases[1].p, &closest);
    ExpectVec(closest, 6, 0, 0);

    VxVec q0 = {0, 2, 0}, q1 = {0, 2, 1};
    // The distance is signed by (p1 - p0) x (q1 - q0). Here that is (0, -4, 0), and its dot with
    // (0, 2, 0) over 4 gives -2; reversing one line flips the sign.
    EXPECT_NEAR(VxLineLineDist(&a, &b, &q0, &q1), -2.0f, 1e-6f);
    EXPECT_NEAR(VxLineLineDist(&a, &b, &q1, &q0), 2.0f, 1e-6f);
}

}  // namespace
