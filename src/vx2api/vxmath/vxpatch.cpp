// vxpatch: Bezier evaluators.
//
// The bicubic patch sums its 16 control points weighted by a cubic Bernstein
// basis in each direction, or by the basis's first, second or third
// derivative. The corner routines give the same derivatives at the four
// corners directly as difference stencils of the net next to each corner:
// first 3 (-1, 1), second 6 (1, -2, 1), third 6 (-1, 3, -3, 1); a mixed
// derivative is the product of a u stencil and a v stencil.
#include "vx2api/vxmath/vxpatch.h"

#include "vx2api/vxmath/vxmtx.h"

// Turns the four control values into power-basis coefficients, k.x for t^3 down to k.w for the
// constant, then evaluates them by Horner's rule. For p = {1, 4, -2, 3}, k is (20, -27, 9, 1), so
// t = 0 gives 1 and t = 1 gives 20 - 27 + 9 + 1 = 3, the two end values.
f32 VxBezierEval(const f32 p[4], f32 t) {
    // The matrix is symmetric, so the result is the same whether the transform treats pts as a row
    // or a column.
    static const VuMtx kBezier = {{-1, 3, -3, 1, 3, -6, 3, 0, -3, 3, 0, 0, 1, 0, 0, 0}};
    VxVec4 pts = {p[0], p[1], p[2], p[3]}, k;
    VxVec4MtxTransform(&k, &pts, &kBezier);
    return ((k.x * t + k.y) * t + k.z) * t + k.w;
}

// De Casteljau subdivision: three rounds of linear interpolation at t, whose outer values become
// the control values of the two halves. Each half is again a cubic over its own 0 to 1 range.
void VxBezierSplit(const f32 p[4], f32 t, f32 left[4], f32 right[4]) {
    f32 p01 = p[0] + (p[1] - p[0]) * t, p12 = p[1] + (p[2] - p[1]) * t, p23 = p[2] + (p[3] - p[2]) * t;
    f32 q0 = p01 + (p12 - p01) * t, q1 = p12 + (p23 - p12) * t;
    f32 mid = q0 + (q1 - q0) * t;
    // Both results are built in locals before anything is stored, so left or right may be the same
    // array as p. Both halves share mid, which keeps the joint exact.
    f32 l[4] = {p[0], p01, q0, mid}, r[4] = {mid, q1, p23, p[3]};
    for (int i = 0; i < 4; i++) left[i] = l[i], right[i] = r[i];
}

// Fills the four cubic Bernstein weights at w, or their derivative of the given order. Order 0
// weights sum to 1, the others to 0. At w = 0, order 1 gives (-3, 3, 0, 0), the first-difference
// stencil times 3.
static void Basis(f32 w, int order, f32 out[4]) {
    f32 iw = 1.0f - w;
    switch (order) {
    case 0:
        out[0] = iw * iw * iw, out[1] = 3.0f * w * iw * iw, out[2] = 3.0f * w * w * iw, out[3] = w * w * w;
        break;
    case 1:
        out[0] = -3.0f * iw * iw, out[1] = 3.0f - 12.0f * w + 9.0f * w * w, out[2] = 6.0f * w - 9.0f * w * w,
        out[3] = 3.0f * w * w;
        break;
    case 2:
        out[0] = 6.0f - 6.0f * w, out[1] = 18.0f * w - 12.0f, out[2] = 6.0f - 18.0f * w, out[3] = 6.0f * w;
        break;
    // Third derivatives of a cubic are constant, so w plays no part. Other orders would land here
    // too, which is why the caller checks the range first.
    default:
        out[0] = -6.0f, out[1] = 18.0f, out[2] = -18.0f, out[3] = 6.0f;
        break;
    }
}

void VxPatchEval(VxVec* out, const VxVec P[16], f32 u, f32 v, int du, int dv) {
    if (!out || !P) return;
    if (du < 0 || du > 3 || dv < 0 || dv > 3) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    f32 bu[4], bv[4];
    Basis(u, du, bu);
    Basis(v, dv, bv);
    VxVec r = {0.0f, 0.0f, 0.0f};
    for (int row = 0; row < 4; row++)
        for (int col = 0; col < 4; col++) {
            // Columns take the u weight and rows the v weight, matching the row-major net.
            f32 w = bu[col] * bv[row];
            const VxVec& p = P[4 * row + col];
            r.x += w * p.x, r.y += w * p.y, r.z += w * p.z;
        }
    *out = r;
}

// Stencils by derivative order: factor and coefficients in increasing index.
struct Stencil {
    f32 factor;
    // Number of points used, order + 1; the entries of k past it are padding and are not read.
    int size;
    f32 k[4];
};
static const Stencil kStencils[4] = {
    {1.0f, 1, {1, 0, 0, 0}},
    {3.0f, 2, {-1, 1, 0, 0}},
    {6.0f, 3, {1, -2, 1, 0}},
    {6.0f, 4, {-1, 3, -3, 1}},
};

static VxVec CornerValue(const VxVec P[16], int ku, int kv, int atU1, int atV1) {
    const Stencil& su = kStencils[ku];
    const Stencil& sv = kStencils[kv];
    // At the far end the stencil is shifted to finish on the last row or column: size 2 starts at
    // 4 - 2 = 2 and uses 2 and 3. Size 4 starts at 0 at either end.
    int col0 = atU1 ? 4 - su.size : 0, row0 = atV1 ? 4 - sv.size : 0;
    VxVec r = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < sv.size; j++)
        for (int i = 0; i < su.size; i++) {
            f32 w = su.k[i] * sv.k[j];
            const VxVec& p = P[4 * (row0 + j) + col0 + i];
            r.x += w * p.x, r.y += w * p.y, r.z += w * p.z;
        }
    f32 f = su.factor * sv.factor;
    return {r.x * f, r.y * f, r.z * f};
}

// Skips null outputs. Each result is stored before the next is computed, so the outputs must not
// overlap P.
static void Corners(const VxVec P[16], int ku, int kv, VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) {
    if (!P) return;
    if (c0) *c0 = CornerValue(P, ku, kv, 0, 0);
    if (c1) *c1 = CornerValue(P, ku, kv, 0, 1);
    if (c2) *c2 = CornerValue(P, ku, kv, 1, 0);
    if (c3) *c3 = CornerValue(P, ku, kv, 1, 1);
}

void VxPatchCornerDu(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 1, 0, c0, c1, c2, c3); }
void VxPatchCornerDuu(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 2, 0, c0, c1, c2, c3); }
void VxPatchCornerDuuu(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 3, 0, c0, c1, c2, c3); }
void VxPatchCornerDvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 0, 2, c0, c1, c2, c3); }
void VxPatchCornerDvvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 0, 3, c0, c1, c2, c3); }
void VxPatchCornerDuuv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 2, 1, c0, c1, c2, c3); }
void VxPatchCornerDuvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 1, 2, c0, c1, c2, c3); }
void VxPatchCornerDuuvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 2, 2, c0, c1, c2, c3); }
void VxPatchCornerDuuvvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3) { Corners(P, 2, 3, c0, c1, c2, c3); }

// The weights are the terms of (a + b + c)^2, so they sum to 1 only when a + b + c = 1; the caller
// must supply such coordinates.
void VxTriPatchEval(VxVec* out, const VxVec P[6], f32 a, f32 b, f32 c) {
    const f32 w[6] = {a * a, 2.0f * a * b, 2.0f * a * c, b * b, 2.0f * b * c, c * c};
    VxVec r = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; i++) r.x += w[i] * P[i].x, r.y += w[i] * P[i].y, r.z += w[i] * P[i].z;
    *out = r;
}

void VxTriPatchEvalUV(VxVec* out, const VxVec P[6], f32 s, f32 t) { VxTriPatchEval(out, P, t, 1.0f - s - t, s); }

// Second derivative of a quadratic Bezier curve, 2(a - 2b + c). It is constant along the curve, so
// no parameter is needed, and swapping the end points changes nothing.
static void SecondDiff(VxVec* out, const VxVec& a, const VxVec& b, const VxVec& c) {
    *out = {2.0f * a.x - 4.0f * b.x + 2.0f * c.x, 2.0f * a.y - 4.0f * b.y + 2.0f * c.y,
            2.0f * a.z - 4.0f * b.z + 2.0f * c.z};
}
// On an edge one coordinate is 0, which leaves three points with weight: a = 0 keeps P3, P4 and
// P5. The next two do the same for c = 0 and b = 0.
void VxTriPatchEdgeD2A(VxVec* out, const VxVec P[6]) { SecondDiff(out, P[3], P[4], P[5]); }
void VxTriPatchEdgeD2B(VxVec* out, const VxVec P[6]) { SecondDiff(out, P[0], P[1], P[3]); }
void VxTriPatchEdgeD2C(VxVec* out, const VxVec P[6]) { SecondDiff(out, P[0], P[2], P[5]); }
