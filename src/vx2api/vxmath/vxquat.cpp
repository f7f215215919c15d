// vxquat: quaternions and blending.
//
// A rotation by a about the unit axis n is (n sin(a/2), cos(a/2)); q and -q
// are the same rotation, so the interpolations first flip the second operand
// into the hemisphere of the first. The matrix of a quaternion follows the
// row-vector convention of the matrices, and VxQuatMul(a, b) has the matrix
// of a times the matrix of b: a is applied first.
//
// There are three spherical interpolations. VxQuatSlerp measures the angle
// with the integer arcsine and takes its weights from the sine table, so it
// is exact to table precision. VxQuatSlerpFast, the animation blend, uses a
// polynomial arccosine and cosine with one reciprocal root and falls back to
// a normalised lerp for close rotations (the common case). VxQuatSlerpRad
// works in radians through the table sine.
//
// VuMtxBlend is the game's way to ease one frame toward another: the
// rotation slerps by t and the position moves by t of the gap but never more
// than a given step.
#include "vx2api/vxmath/vxquat.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

// Expects the upper 3x3 part to be a pure rotation, since scale would distort the roots. Sums and
// differences of mirrored elements are products of two components times 4, so once one component
// is known from a root the others follow by division.
void VxQuatFromMtx(const VuMtx* m, VxQuat* out) {
    const f32* a = m->m;
    f32 trace = a[0] + a[5] + a[10];
    // A positive trace means s is above 1, so dividing by it is well conditioned. For a rotation
    // trace + 1 is 4 w * w, hence w = s / 2, and this branch gives a positive w.
    if (trace > 0.0f) {
        f32 s = std::sqrt(trace + 1.0f);
        f32 w = s * 0.5f;
        s = 0.5f / s;
        *out = {(a[6] - a[9]) * s, (a[8] - a[2]) * s, (a[1] - a[4]) * s, w};
        return;
    }
    static const int kNext[3] = {1, 2, 0};
    int i = 0;
    // Picks the largest diagonal element, and with it the largest of x, y and z, to keep the
    // divisor away from 0. Element 5 * i is the diagonal entry of the current winner.
    if (a[5] > a[0]) i = 1;
    if (a[10] > a[5 * i]) i = 2;
    int j = kNext[i], k = kNext[j];
    auto at = [a](int r, int c) { return a[4 * r + c]; };
    // A half turn about X has the diagonal (1, -1, -1): i is 0, s = sqrt(1 + 2 + 1) = 2, so x is 1
    // and w comes out as 0.
    f32 s = VxSqrt(at(i, i) - (at(j, j) + at(k, k)) + 1.0f);
    f32 q[3];
    q[i] = s * 0.5f;
    s = s == 0.0f ? 0.0f : 0.5f / s;
    f32 w = (at(j, k) - at(k, j)) * s;
    q[j] = (at(i, j) + at(j, i)) * s;
    q[k] = (at(i, k) + at(k, i)) * s;
    *out = {q[0], q[1], q[2], w};
}

// Expects a unit quaternion: the diagonal is not reduced by assuming length 1, so any other length
// scales the 3x3 part by its square. A quarter turn about Z, (0, 0, 0.7071, 0.7071), gives m[0] =
// 0 and m[1] = 1, taking +X to +Y.
void VxQuatToMtx(const VxQuat* q, VuMtx* m) {
    f32 x = q->x, y = q->y, z = q->z, w = q->w;
    f32 xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    VuMtx& o = *m;
    // Starting from the identity fills the translation and the last column, which the lines below
    // don't write.
    o = VxMtxIdentity;
    o.m[0] = xx + ww - yy - zz, o.m[1] = 2.0f * (x * y + z * w), o.m[2] = 2.0f * (x * z - y * w);
    o.m[4] = 2.0f * (x * y - z * w), o.m[5] = yy + ww - xx - zz, o.m[6] = 2.0f * (y * z + x * w);
    o.m[8] = 2.0f * (x * z + y * w), o.m[9] = 2.0f * (y * z - x * w), o.m[10] = ww - xx - yy + zz;
}

// Composes the turns as X first, then Y, then Z, the same as VxQuatMul(VxQuatMul(qx, qy), qz)
// written out.
void VxQuatFromAngles(VxQuat* out, VxAngle ax, VxAngle ay, VxAngle az) {
    auto half = [](VxAngle a, f32* s, f32* c) {
        // The table is read with 32768 steps to the turn, half the angle resolution, hence the
        // shift and mask. The cosine is the sine a quarter turn further on: for an angle of 16384,
        // h is 8192 and the entries are 4096 and 12288, the sines of 45 and 135 degrees.
        VxAngle h = a / 2;
        *s = VxSineTable[(h >> 1) & 0x7fff];
        *c = VxSineTable[((VxAngle)((u32)h + 16384u) >> 1) & 0x7fff];
    };
    f32 sx, cx, sy, cy, sz, cz;
    half(ax, &sx, &cx);
    half(ay, &sy, &cy);
    half(az, &sz, &cz);
    *out = {cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx, sz * cy * cx - cz * sy * sx,
            cz * cy * cx + sz * sy * sx};
}

// Reads the angles from the matrix elements the quaternion would have, matching the X, Y, Z order
// of VxQuatFromAngles. The Y angle comes from an arcsine and stays within a quarter turn either
// way, so other input angles return as an equivalent triple. Near that limit both arctangents get
// arguments close to 0, and X and Z are no longer determined separately.
void VxQuatToAngles(VxAngle* ax, VxAngle* ay, VxAngle* az, const VxQuat* q) {
    f32 x = q->x, y = q->y, z = q->z, w = q->w;
    f32 s = -2.0f * (x * z - y * w);
    // Rounding can push the sine slightly past 1, outside the domain of the arcsine.
    if (s > 1.0f) s = 1.0f;
    if (s < -1.0f) s = -1.0f;
    if (ay) *ay = VxAngAsin(s);
    if (ax) *ax = VxAngAtan2(2.0f * (y * z + w * x), w * w - x * x - y * y + z * z);
    if (az) *az = VxAngAtan2(2.0f * (w * z + x * y), w * w + x * x - y * y - z * z);
}

void VxQuatAdd(VxQuat* out, const VxQuat* a, const VxQuat* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}
void VxQuatSub(VxQuat* out, const VxQuat* a, const VxQuat* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}
void VxQuatNegate(VxQuat* out, const VxQuat* q) { *out = {-q->x, -q->y, -q->z, -q->w}; }
f32 VxQuatDot(const VxQuat* a, const VxQuat* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
f32 VxQuatLengthSq(const VxQuat* q) { return VxQuatDot(q, q); }

void VxQuatMul(VxQuat* out, const VxQuat* a, const VxQuat* b) {
    // The local result lets out be the same quaternion as a or b.
    VxQuat r;
    r.w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
    r.x = b->w * a->x + a->w * b->x + a->z * b->y - a->y * b->z;
    r.y = b->w * a->y + a->w * b->y + a->x * b->z - a->z * b->x;
    r.z = b->w * a->z + a->w * b->z + a->y * b->x - a->x * b->y;
    *out = r;
}

// Dividing the conjugate by the squared length makes this right for non-unit quaternions too: (0,
// 0, 0, 2) gives (0, 0, 0, 0.5). A zero quaternion divides by zero.
void VxQuatInverse(VxQuat* out, const VxQuat* q) {
    f32 k = 1.0f / VxQuatLengthSq(q);
    *out = {-q->x * k, -q->y * k, -q->z * k, q->w * k};
}

void VxQuatNormalise(VxQuat* out, const VxQuat* q) {
    f32 l2 = VxQuatLengthSq(q);
    // A zero quaternion has no direction and is copied as it is instead of being divided by 0.
    if (l2 <= 0.0f) {
        *out = *q;
        return;
    }
    f32 k = 1.0f / std::sqrt(l2);
    *out = {q->x * k, q->y * k, q->z * k, q->w * k};
}

// Changes b in place. A dot product of exactly 0 leaves it alone.
void VxQuatSameHemisphere(const VxQuat* a, VxQuat* b) {
    if (VxQuatDot(a, b) < 0.0f) VxQuatNegate(b, b);
}

// Neither flips nor normalises; callers that need the short way or unit length must see to both.
void VxQuatLerp(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t) { VxQuatWeighted(out, a, b, 1.0f - t, t); }

void VxQuatWeighted(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 sa, f32 sb) {
    *out = {a->x * sa + b->x * sb, a->y * sa + b->y * sb, a->z * sa + b->z * sb, a->w * sa + b->w * sb};
}

// With a negative dot product this negates a rather than b: the result runs from -a at t = 0 to b
// at t = 1. It is the same rotation path, but its sign differs from that of the interpolations
// using FlipInto. The result is not normalised.
void VxQuatLerpShortest(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t) {
    if (VxQuatDot(a, b) >= 0.0f) {
        *out = {a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t,
                a->w + (b->w - a->w) * t};
        return;
    }
    *out = {(a->x + b->x) * t - a->x, (a->y + b->y) * t - a->y, (a->z + b->z) * t - a->z,
            (a->w + b->w) * t - a->w};
}

// b, or -b when it lies in the other hemisphere; d becomes |a . b|.
static VxQuat FlipInto(const VxQuat* a, const VxQuat* b, f32* d) {
    VxQuat nb = *b;
    *d = VxQuatDot(a, b);
    if (*d < 0.0f) {
        VxQuatNegate(&nb, b);
        *d = -*d;
    }
    return nb;
}

void VxQuatSlerp(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t) {
    f32 d;
    VxQuat nb = FlipInto(a, b, &d);
    f32 wa = 1.0f - t, wb = t;
    // Below this gap, an angle of about 0.0045 radians or 47 angle units, whole-unit angles are
    // too coarse and the sine is near 0, so the plain lerp weights stay.
    if (1.0f - d > 0.00001f) {
        // The arccosine, as a quarter turn minus the arcsine. For d = 0 theta is 16384, and at t =
        // 0.5 both weights are sin 45 / sin 90 = 0.7071.
        VxAngle theta = 16384 - VxAngAsin(d);
        f32 sinTheta = VxSineTable[(theta >> 1) & 0x7fff];
        f32 na = VxSineTable[((VxAngle)((1.0f - t) * (f32)theta) >> 1) & 0x7fff];
        f32 nbw = VxSineTable[((VxAngle)(t * (f32)theta) >> 1) & 0x7fff];
        wa = (na == 0.0f || sinTheta == 0.0f) ? 0.0f : na / sinTheta;
        wb = (nbw == 0.0f || sinTheta == 0.0f) ? 0.0f : nbw / sinTheta;
    }
    VxQuatWeighted(out, a, &nb, wa, wb);
}

void VxQuatSlerpRad(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t) {
    f32 d;
    VxQuat nb = FlipInto(a, b, &d);
    f32 wa = 1.0f - t, wb = t;
    // Guards the reciprocal below: at d = 1, or slightly above it from rounding, the sine would be
    // 0 or the arcsine out of range.
    if (1.0f - d > 0.0f) {
        f32 theta = VX_HALF_PI - VxAsinRad(d);
        f32 r = 1.0f / VxSinRad(theta);
        wa = VxSinRad((1.0f - t) * theta) * r;
        wb = VxSinRad(t * theta) * r;
    }
    VxQuatWeighted(out, a, &nb, wa, wb);
}

// Polynomial weights of the fast slerp for 0 <= d <= 0.85.
static void SlerpFastWeights(f32 d, f32 t, f32* wa, f32* wb) {
    // Keeps 1 - d * d clear of 0 for the reciprocal root.
    if (d > 0.995f) d = 0.995f;
    f32 d2 = d * d;
    // Approximates the arccosine of d. At d = 0 the two roots cancel and a quarter turn,
    // 1.5707964, remains.
    f32 theta = std::sqrt(2.2184808f + 0.22340366f * d2 - 2.4418843f * d) -
                std::sqrt(2.2184808f + 0.22340366f * d2 + 2.4418843f * d) + 0.63912874f * d + 1.5707964f;
    // The reciprocal of sin(theta), from sin^2 = 1 - cos^2, without a sine evaluation.
    f32 r = 1.0f / std::sqrt(1.0f - d2);
    // Cosine as a polynomial in u * u. The weights need sines, so their arguments are shifted by a
    // quarter turn; for t in 0..1 they stay between -pi/2 and 0.
    auto cosPoly = [](f32 u) {
        f32 u2 = u * u;
        return (((2.3154014e-5f * u2 - 0.0013853709f) * u2 + 0.041663583f) * u2 - 0.49999905f) * u2 + 0.99999994f;
    };
    *wa = cosPoly((1.0f - t) * theta - 1.5707964f) * r;
    *wb = cosPoly(t * theta - 1.5707964f) * r;
}

void VxQuatSlerpFast(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t) {
    f32 d;
    VxQuat nb = FlipInto(a, b, &d);
    // A dot product of 0.85 corresponds to rotations about 64 degrees apart. Lerp shortens the
    // quaternion between its ends, so this branch has to normalise, while the spherical weights
    // below preserve length closely enough to go without.
    if (d > 0.85f) {
        VxQuatLerp(out, a, &nb, t);
        VxQuatNormalise(out, out);
        return;
    }
    f32 wa, wb;
    SlerpFastWeights(d, t, &wa, &wb);
    VxQuatWeighted(out, a, &nb, wa, wb);
}

void VxQuatSlerpFastSse(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t) {
#if defined(__SSE__)
    f32 d;
    VxQuat nb = FlipInto(a, b, &d);
    f32 wa, wb;
    if (d > 0.85f) {
        wa = 1.0f - t, wb = t;
    } else {
        SlerpFastWeights(d, t, &wa, &wb);
    }
    // Loads four floats starting at x, so VxQuat must keep x, y, z, w adjacent and in that order.
    // The unaligned forms put no alignment demand on the callers.
    __m128 r = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&a->x), _mm_set1_ps(wa)),
                          _mm_mul_ps(_mm_loadu_ps(&nb.x), _mm_set1_ps(wb)));
    if (d > 0.85f) {
        __m128 sq = _mm_mul_ps(r, r);
        // Sums the four squares: first x + z and y + w side by side, then those two into the
        // lowest lane.
        __m128 h = _mm_add_ps(sq, _mm_movehl_ps(sq, sq));
        h = _mm_add_ss(h, _mm_shuffle_ps(h, h, 1));
        if (_mm_cvtss_f32(h) > 0.0f) {
            // The reciprocal root is an estimate good to about 12 bits, so lengths and results can
            // differ slightly from VxQuatSlerpFast.
            __m128 k = _mm_rsqrt_ss(h);
            r = _mm_mul_ps(r, _mm_shuffle_ps(k, k, 0));
        }
    }
    _mm_storeu_ps(&out->x, r);
#else
    VxQuatSlerpFast(out, a, b, t);
#endif
}

// The cubic through all four values, with p0 at t = -1, p1 at 0, p2 at 1 and p3 at 2. The slope
// generally jumps where one span meets the next.
f32 VxCubicLagrange(f32 p0, f32 p1, f32 p2, f32 p3, f32 t) {
    f32 a = (-p0 + 3.0f * p1 - 3.0f * p2 + p3) / 6.0f;
    f32 b = (p0 + p2) / 2.0f - p1;
    f32 c = -p0 / 3.0f - p1 / 2.0f + p2 - p3 / 6.0f;
    return ((a * t + b) * t + c) * t + p1;
}

// Runs from p1 at t = 0 to p2 at t = 1 with end slopes (p2 - p0) / 2 and (p3 - p1) / 2.
// Neighbouring spans compute the same slope at their shared key, so the motion stays smooth across
// it.
f32 VxCatmullRom(f32 p0, f32 p1, f32 p2, f32 p3, f32 t) {
    f32 t2 = t * t, t3 = t2 * t;
    return (t3 - 2.0f * t2 + t) * (p2 - p0) / 2.0f + (t3 - t2) * (p3 - p1) / 2.0f +
           (2.0f * t3 - 3.0f * t2 + 1.0f) * p1 + (-2.0f * t3 + 3.0f * t2) * p2;
}

typedef f32 (*ScalarSpline)(f32, f32, f32, f32, f32);

static void QuatSpline(VxQuat* out, const VxQuat* q0, VxQuat* q1, VxQuat* q2, VxQuat* q3, f32 t,
                       ScalarSpline f) {
    // The order matters: each key is aligned with its predecessor after that one may itself have
    // been flipped. The flips are written back to the caller's q1, q2 and q3. The components are
    // then splined independently, so the result is not of unit length in general.
    VxQuatSameHemisphere(q0, q1);
    VxQuatSameHemisphere(q1, q2);
    VxQuatSameHemisphere(q2, q3);
    *out = {f(q0->x, q1->x, q2->x, q3->x, t), f(q0->y, q1->y, q2->y, q3->y, t), f(q0->z, q1->z, q2->z, q3->z, t),
            f(q0->w, q1->w, q2->w, q3->w, t)};
}

void VxQuatCubic(VxQuat* out, const VxQuat* q0, VxQuat* q1, VxQuat* q2, VxQuat* q3, f32 t) {
    QuatSpline(out, q0, q1, q2, q3, t, VxCubicLagrange);
}

void VxQuatCatmullRom(VxQuat* out, const VxQuat* q0, VxQuat* q1, VxQuat* q2, VxQuat* q3, f32 t) {
    QuatSpline(out, q0, q1, q2, q3, t, VxCatmullRom);
}

void VuMtxBlend(VuMtx* out, const VuMtx* target, const VuMtx* current, f32 t, f32 maxStep) {
    // Clamping keeps the blend between the frames: t = 0 gives the rotation of current, t = 1 that
    // of target. Note that target comes first in the arguments.
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    VxQuat qc, qt, q;
    VxQuatFromMtx(current, &qc);
    VxQuatFromMtx(target, &qt);
    VxQuatSlerp(&q, &qc, &qt, t);
    VuMtx r;
    VxQuatToMtx(&q, &r);
    VxVec x = {r.m[0], r.m[1], r.m[2]}, y = {r.m[4], r.m[5], r.m[6]}, z;
    // Removes the length error left by the table-based slerp. X keeps its direction, Z is made
    // perpendicular to X and Y, and Y is rebuilt from Z and X, so the order of the cross products
    // fixes the handedness.
    VxVecNormalise(&x, &x);
    VxVecNormalise(&y, &y);
    VxVecCross(&z, &x, &y);
    VxVecCross(&y, &z, &x);
    VuVec from(current->m[12], current->m[13], current->m[14]);
    VuVec to(target->m[12], target->m[13], target->m[14]);
    // maxStep bounds the movement alone; the rotation follows t however large the turn is.
    VuVec pos = VuVecLerpLimited(from, to, t, maxStep);
    r.SetRowX(x);
    r.SetRowY(y);
    r.SetRowZ(z);
    // The frame is finished in a local before being stored, so out may be the same matrix as
    // target or current.
    r.SetTrans(pos);
    *out = r;
}
