/*
 * Checks the curve and patch evaluators against independent references: Bernstein sums in double
 * precision, finite differences and known control points. The bicubic tests share a fixture that
 * builds one curved net, and there the corner stencils are compared with the general evaluator,
 * whose own derivatives are compared with differences of the order below. Tolerances follow the
 * source of error, from zero where both sides do the same arithmetic to looser values where a
 * small step divides rounding error.
 */
#include "vx2api/vxmath/vxpatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance is absolute and applies to each component; 0 demands equal values.
void ExpectVec(const VxVec& v, const VxVec& w, float tol) {
    EXPECT_NEAR(v.x, w.x, tol);
    EXPECT_NEAR(v.y, w.y, tol);
    EXPECT_NEAR(v.z, w.z, tol);
}

// Relies on pow(0, 0) being 1, so the end weights come out right at t = 0 and t = 1.
double Bernstein(int i, double t) {
    static const double c[4] = {1, 3, 3, 1};
    return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
}

TEST(VxPatch, ScalarBezierAndSplit) {
    const float p[4] = {1, 4, -2, 3};
    for (int k = 0; k <= 10; k++) {
        double t = k / 10.0, ref = 0;
        for (int i = 0; i < 4; i++) ref += Bernstein(i, t) * p[i];
        EXPECT_NEAR(VxBezierEval(p, (float)t), ref, 1e-5) << t;
    }
    float left[4], right[4];
    VxBezierSplit(p, 0.3f, left, right);
    // Exact comparison holds because both entries are copies of the same split point.
    EXPECT_EQ(left[3], right[0]);
    EXPECT_NEAR(left[3], VxBezierEval(p, 0.3f), 1e-5f);
    EXPECT_EQ(left[0], 1.0f);
    EXPECT_EQ(right[3], 3.0f);
    // Each half traces its part of the curve.
    EXPECT_NEAR(VxBezierEval(left, 0.5f), VxBezierEval(p, 0.15f), 1e-5f);
    // The right half covers 0.3 to 1, so its middle is 0.3 + 0.5 * 0.7 = 0.65; the left half's
    // middle is 0.5 * 0.3 = 0.15.
    EXPECT_NEAR(VxBezierEval(right, 0.5f), VxBezierEval(p, 0.65f), 1e-5f);
}

class PatchNet : public ::testing::Test {
protected:
    VxVec P[16];
    // The net differs between rows and columns, so swapping u and v would change the results. The
    // sine gives z nonzero higher differences in both directions.
    void SetUp() override {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++)
                P[4 * r + c] = {(float)c + 0.1f * r * r, (float)r - 0.2f * c, std::sin(0.7f * r + 1.3f * c) * 2};
    }
    VxVec Eval(float u, float v, int du = 0, int dv = 0) {
        VxVec o;
        VxPatchEval(&o, P, u, v, du, dv);
        return o;
    }
};

TEST_F(PatchNet, PointsAndDerivatives) {
    ExpectVec(Eval(0, 0), P[0], 1e-6f);
    ExpectVec(Eval(1, 0), P[3], 1e-6f);  // u runs along a row
    ExpectVec(Eval(0, 1), P[12], 1e-6f);
    ExpectVec(Eval(1, 1), P[15], 1e-6f);
    // Each derivative order against central differences of the one below.
    const float h = 1e-3f;
    for (float u : {0.2f, 0.55f})
        for (float v : {0.3f, 0.8f})
            for (int order = 1; order <= 3; order++) {
                // Dividing by 2h = 0.002 multiplies float rounding error by 500, hence the wide
                // tolerance below.
                VxVec du = Eval(u, v, order, 0), a = Eval(u + h, v, order - 1, 0), b = Eval(u - h, v, order - 1, 0);
                ExpectVec(du, {(a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)}, 2e-2f);
                VxVec dv = Eval(u, v, 0, order), c = Eval(u, v + h, 0, order - 1), d = Eval(u, v - h, 0, order - 1);
                ExpectVec(dv, {(c.x - d.x) / (2 * h), (c.y - d.y) / (2 * h), (c.z - d.z) / (2 * h)}, 2e-2f);
            }
    // Starts nonzero so the check proves that an order of 4 writes zeros rather than leaving the
    // output alone.
    VxVec o = {9, 9, 9};
    VxPatchEval(&o, P, 0.5f, 0.5f, 4, 0);
    ExpectVec(o, {0, 0, 0}, 0.0f);
}

TEST_F(PatchNet, CornerStencilsMatchTheBasisDerivatives) {
    typedef void (*CornerFn)(const VxVec*, VxVec*, VxVec*, VxVec*, VxVec*);
    struct Case {
        CornerFn fn;
        int du, dv;
    } cases[] = {
        {VxPatchCornerDu, 1, 0},   {VxPatchCornerDuu, 2, 0},   {VxPatchCornerDuuu, 3, 0},
        {VxPatchCornerDvv, 0, 2},  {VxPatchCornerDvvv, 0, 3},  {VxPatchCornerDuuv, 2, 1},
        {VxPatchCornerDuvv, 1, 2}, {VxPatchCornerDuuvv, 2, 2}, {VxPatchCornerDuuvvv, 2, 3},
    };
    // Same corner order as the c0 to c3 outputs, so index k matches in both.
    const float corner[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const Case& c : cases) {
        VxVec out[4];
        c.fn(P, &out[0], &out[1], &out[2], &out[3]);
        for (int k = 0; k < 4; k++)
            ExpectVec(out[k], Eval(corner[k][0], corner[k][1], c.du, c.dv), 2e-4f);
    }
    VxVec d[4];
    VxPatchCornerDu(P, &d[0], &d[1], &d[2], &d[3]);
    // d[1] is the corner (0, 1), the start of the last row, so its u difference uses points 12 and
    // 13.
    ExpectVec(d[1], {3 * (P[13].x - P[12].x), 3 * (P[13].y - P[12].y), 3 * (P[13].z - P[12].z)}, 1e-5f);
    VxPatchCornerDuuu(P, &d[0], &d[1], &d[2], &d[3]);
    // A third u derivative does not depend on u, so corners differing only in u agree exactly; the
    // third v derivative below pairs corners differing only in v.
    ExpectVec(d[0], d[2], 0.0f);
    ExpectVec(d[1], d[3], 0.0f);
    VxPatchCornerDuuvvv(P, &d[0], &d[1], &d[2], &d[3]);
    ExpectVec(d[0], d[1], 0.0f);
    ExpectVec(d[2], d[3], 0.0f);
}

TEST(VxPatch, TriangularPatch) {
    const VxVec P[6] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {2, 0, 0}, {1, 1, 2}, {0, 2, 0}};
    VxVec o;
    VxTriPatchEval(&o, P, 1, 0, 0);
    ExpectVec(o, P[0], 0.0f);
    VxTriPatchEval(&o, P, 0, 1, 0);
    ExpectVec(o, P[3], 0.0f);
    VxTriPatchEval(&o, P, 0, 0, 1);
    ExpectVec(o, P[5], 0.0f);
    VxTriPatchEvalUV(&o, P, 0, 0);  // (t, 1 - s - t, s) = (0, 1, 0)
    ExpectVec(o, P[3], 0.0f);
    // Maps to (0.5, 0.25, 0.25); these fractions are exact in binary, so zero tolerance works.
    VxTriPatchEvalUV(&o, P, 0.25f, 0.5f);
    VxVec ref;
    VxTriPatchEval(&ref, P, 0.5f, 0.25f, 0.25f);
    ExpectVec(o, ref, 0.0f);

    // Second derivatives along the edges, against differences.
    auto along = [&](float a, float b, float c) {
        VxVec r;
        VxTriPatchEval(&r, P, a, b, c);
        return r;
    };
    // A central second difference is exact for a quadratic apart from rounding, so the step can be
    // fairly large. A smaller one would magnify rounding through the division by h * h.
    const float h = 0.01f;
    VxVec d2;
    // Here the expected value is 2(P3 - 2 P4 + P5) = (0, 0, -8).
    VxTriPatchEdgeD2A(&d2, P);  // a = 0, from b to c
    VxVec m = along(0, 0.5f, 0.5f), p = along(0, 0.5f - h, 0.5f + h), n = along(0, 0.5f + h, 0.5f - h);
    ExpectVec(d2, {(p.x - 2 * m.x + n.x) / (h * h), (p.y - 2 * m.y + n.y) / (h * h), (p.z - 2 * m.z + n.z) / (h * h)},
              1e-2f);
    VxTriPatchEdgeD2B(&d2, P);  // c = 0, from a to b
    m = along(0.5f, 0.5f, 0), p = along(0.5f - h, 0.5f + h, 0), n = along(0.5f + h, 0.5f - h, 0);
    ExpectVec(d2, {(p.x - 2 * m.x + n.x) / (h * h), (p.y - 2 * m.y + n.y) / (h * h), (p.z - 2 * m.z + n.z) / (h * h)},
              1e-2f);
    VxTriPatchEdgeD2C(&d2, P);  // b = 0, from a to c
    m = along(0.5f, 0, 0.5f), p = along(0.5f - h, 0, 0.5f + h), n = along(0.5f + h, 0, 0.5f - h);
    ExpectVec(d2, {(p.x - 2 * m.x + n.x) / (h * h), (p.y - 2 * m.y + n.y) / (h * h), (p.z - 2 * m.z + n.z) / (h * h)},
              1e-2f);
}

}  // namespace
