// Geometric primitives: the slab test, ray against triangle, swept point
// against sphere and infinite cylinder, closest points on segments, exact
// vector equality and the 3x3 inverse. Degenerate input (a zero-length
// segment) gives a defined point rather than a division by zero.
#include "gameapi/rigosdk/toolkit/primitives.h"

#include "vx2api/vxmath/vxscalar.h"

namespace {

// Direction components smaller than this count as parallel to the slab, which avoids dividing by
// almost nothing.
constexpr f32 kParallel = 0.00001f;
constexpr f32 kTriangleDet = 0.0000001f;
constexpr f32 kTwoSidedDen = 1.1920929e-07f;
// Compared with squared lengths, so a segment of length 0.01 or less is treated as a point.
constexpr f32 kSegmentTolerance = 0.0001f;

inline f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// Intersects the ray's intervals inside the three slabs. Starting tmin at 0 makes an inside origin
// return 0 and rejects a box behind the ray, whose far value is negative. From x = -3 along +X to
// a box of -1..1, near is 2 and far is 4, so the result is 2, measured in lengths of d.
f32 RayAabbEntry(const VuVec& min, const VuVec& max, const VuVec& o, const VuVec& d, f32 limit) {
    const f32 lo[3] = {min.x, min.y, min.z};
    const f32 hi[3] = {max.x, max.y, max.z};
    const f32 org[3] = {o.x, o.y, o.z};
    const f32 dir[3] = {d.x, d.y, d.z};
    f32 tmin = 0.0f;
    f32 tmax = VX_FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        // A parallel ray never crosses this slab, so the origin alone decides. The bounds are
        // inclusive: a ray lying in a face plane still counts.
        if (VxFAbs(dir[i]) < kParallel) {
            if (org[i] < lo[i] || org[i] > hi[i]) return VX_FLT_MAX;
            continue;
        }
        f32 k = 1.0f / dir[i];
        f32 t1 = (lo[i] - org[i]) * k;
        f32 t2 = (hi[i] - org[i]) * k;
        f32 nearT = t1 < t2 ? t1 : t2;
        f32 farT = t1 < t2 ? t2 : t1;
        // The entry is the largest near value, so one axis beyond the limit already settles the
        // miss.
        if (nearT > limit) return VX_FLT_MAX;
        if (nearT > tmin) tmin = nearT;
        if (farT < tmax) tmax = farT;
        if (tmin > tmax) return VX_FLT_MAX;
    }
    return tmin;
}

f32 RayTriangle(const VuVec& a, const VuVec& b, const VuVec& c, const VuVec& o, const VuVec& d,
                VuVec* normal, bool twoSided) {
    if (twoSided) return RayTriangleTwoSided(a, b, c, o, d, normal);
    VuVec e1 = b.Sub(a);
    VuVec e2 = c.Sub(a);
    VuVec n;
    n.Cross(e1, e2);
    // Written before any rejection, so the caller receives the normal on a miss too.
    if (normal) *normal = n;
    if (VxVecDot(&d, &n) > 0.0f) return -1.0f;
    VuVec p;
    p.Cross(d, e2);
    // Equals minus d·n, hence positive for a front face. u and v stay scaled by it, so the one
    // division waits until the hit is certain. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and a ray
    // from (0.2,0.2,2) along -Z: det = 1, u = v = 0.2 and the result is 2.
    f32 det = VxVecDot(&p, &e1);
    if (det < kTriangleDet) return -1.0f;
    VuVec t = o.Sub(a);
    f32 u = VxVecDot(&t, &p);
    if (u < 0.0f || u > det) return -1.0f;
    VuVec q;
    q.Cross(t, e1);
    f32 v = VxVecDot(&q, &d);
    if (v < 0.0f || u + v > det) return -1.0f;
    return VxVecDot(&q, &e2) / det;
}

f32 RayTriangleTwoSided(const VuVec& a, const VuVec& b, const VuVec& c, const VuVec& o,
                        const VuVec& d, VuVec* normal) {
    VuVec e1 = b.Sub(a);
    VuVec e2 = c.Sub(a);
    VuVec n;
    n.Cross(e1, e2);
    if (normal) *normal = n;
    f32 den = VxVecDot(&d, &n);
    // A ray in or nearly in the plane has no usable crossing; the absolute value lets either side
    // through.
    if (VxFAbs(den) < kTwoSidedDen) return -1.0f;
    VuVec ao = a.Sub(o);
    f32 t = VxVecDot(&ao, &n) / den;
    if (t < 0.0f) return -1.0f;
    VuVec p;
    VecAddScaled(&p, o, d, t);
    VuVec ap = p.Sub(a);
    // Barycentric coordinates scaled by the Gram determinant (never negative).
    f32 d00 = VxVecDot(&e1, &e1);
    f32 d01 = VxVecDot(&e1, &e2);
    f32 d11 = VxVecDot(&e2, &e2);
    f32 d20 = VxVecDot(&ap, &e1);
    f32 d21 = VxVecDot(&ap, &e2);
    f32 den2 = d00 * d11 - d01 * d01;
    f32 u = d11 * d20 - d01 * d21;
    f32 v = d00 * d21 - d01 * d20;
    // den2 stands for 1 in these scaled coordinates, so no division is needed and points on an
    // edge count as hits.
    if (u >= 0.0f && v >= 0.0f && u + v <= den2) return t;
    return -1.0f;
}

// Solves a t² + b t + k = 0 for the moving point. The smaller root is negative when the point
// starts inside the sphere, so the sign has to be read by the caller.
f32 SweptPointSphere(const VuVec& p, const VuVec& d, const VuVec& c, f32 r) {
    VuVec m = p.Sub(c);
    f32 a = VxVecDot(&d, &d);
    f32 b = 2.0f * VxVecDot(&m, &d);
    f32 k = VxVecDot(&m, &m) - r * r;
    f32 disc = b * b - 4.0f * a * k;
    if (disc < 0.0f || a == 0.0f) return -VX_FLT_MAX;
    f32 s = VxSqrt(disc);
    f32 t0 = (-b - s) / (2.0f * a);
    f32 t1 = (s - b) / (2.0f * a);
    return t0 < t1 ? t0 : t1;
}

// Uses |u x (m + t d)|² = |u|² r², which avoids normalising the axis. b is half the usual linear
// coefficient, so the discriminant has no factor 4, unlike the sphere's. The ends e0 and e1 only
// define the line; if they coincide, a is 0 and there is no root.
f32 SweptPointCylinder(const VuVec& p, const VuVec& d, const VuVec& e0, const VuVec& e1, f32 r) {
    VuVec u = e1.Sub(e0);
    VuVec m = p.Sub(e0);
    VuVec x;
    x.Cross(u, m);
    VuVec y;
    y.Cross(u, d);
    f32 a = VxVecDot(&y, &y);
    f32 b = VxVecDot(&x, &y);
    f32 k = VxVecDot(&x, &x) - VxVecDot(&u, &u) * r * r;
    f32 disc = b * b - a * k;
    // A direction along the axis never changes the distance: no root.
    if (disc < 0.0f || a == 0.0f) return -VX_FLT_MAX;
    f32 s = VxSqrt(disc);
    f32 t0 = (s - b) / a;
    f32 t1 = (-b - s) / a;
    return t0 < t1 ? t0 : t1;
}

void ClosestPointOnSegment(const VuVec& p, const VuVec& a, const VuVec& b, VuVec* q) {
    VuVec ab = b.Sub(a);
    f32 len2 = VxVecDot(&ab, &ab);
    if (len2 <= 0.0f) {
        *q = a;
        return;
    }
    VuVec ap = p.Sub(a);
    f32 t = Clamp01(VxVecDot(&ap, &ab) / len2);
    VecAddScaled(q, a, ab, t);
}

void ClosestSegmentParams(const VuVec& p1, const VuVec& d1, const VuVec& p2, const VuVec& d2,
                          f32* s, f32* t) {
    VuVec r = p1.Sub(p2);
    f32 a = VxVecDot(&d1, &d1);
    f32 e = VxVecDot(&d2, &d2);
    f32 f = VxVecDot(&d2, &r);
    if (a <= kSegmentTolerance && e <= kSegmentTolerance) {
        *s = 0.0f;
        *t = 0.0f;
        return;
    }
    if (a <= kSegmentTolerance) {
        *s = 0.0f;
        *t = Clamp01(f / e);
        return;
    }
    f32 c = VxVecDot(&d1, &r);
    if (e <= kSegmentTolerance) {
        *t = 0.0f;
        *s = Clamp01(-c / a);
        return;
    }
    // den is the squared length of d1 x d2, so it vanishes for parallel segments, where s = 0 is
    // picked from the many equal answers.
    f32 b = VxVecDot(&d1, &d2);
    f32 den = a * e - b * b;
    f32 sv = den != 0.0f ? Clamp01((b * f - c * e) / den) : 0.0f;
    // t follows from the clamped s. If t then leaves 0..1 it is pinned to that end and s is solved
    // again for it. With p1 = (0,0,0), d1 = (1,0,0), p2 = (3,-1,0), d2 = (0,2,0), the raw s of 3
    // clamps to 1 and t = 2/4 = 0.5.
    f32 tv = (b * sv + f) / e;
    if (tv < 0.0f) {
        tv = 0.0f;
        sv = Clamp01(-c / a);
    } else if (tv > 1.0f) {
        tv = 1.0f;
        sv = Clamp01((b - c) / a);
    }
    *s = sv;
    *t = tv;
}

// No tolerance is applied and w is ignored; a NaN component makes the result false.
bool VecEqual(const VuVec& u, const VuVec& v) {
    return u.x == v.x && u.y == v.y && u.z == v.z;
}

void Mtx3Inverse(VuMtx* out, const VuMtx& in) {
    const f32* m = in.m;
    // The cofactors are stored already transposed and are complete, with the determinant, before
    // out is written, so out may be the same matrix as in.
    f32 c[9];
    c[0] = m[5] * m[10] - m[6] * m[9];
    c[1] = m[2] * m[9] - m[1] * m[10];
    c[2] = m[1] * m[6] - m[2] * m[5];
    c[3] = m[6] * m[8] - m[4] * m[10];
    c[4] = m[0] * m[10] - m[2] * m[8];
    c[5] = m[2] * m[4] - m[0] * m[6];
    c[6] = m[4] * m[9] - m[5] * m[8];
    c[7] = m[1] * m[8] - m[0] * m[9];
    c[8] = m[0] * m[5] - m[1] * m[4];
    f32 det = m[0] * c[0] + m[1] * c[3] + m[2] * c[6];
    f32 k = det != 0.0f ? 1.0f / det : 1.0f;
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) out->m[r * 4 + col] = c[r * 3 + col] * k;
    }
}
