// vxvec: three- and four-float vectors.
//
// Every routine reads all of its inputs before it writes its output, so an
// output may always be one of the inputs. Angles are read through the sine
// table. Two conventions differ from the usual: VxVecLerp and VxVec4Lerp
// return the first operand at t = 1 (the game's lerps return it at t = 0),
// and the min and max routines take the second operand when components are
// equal. Normalising a zero vector yields the zero vector and length 0.
//
// The half-float form keeps the top bits of the float: the exponent is moved
// into five bits and clamped, the mantissa truncated, and a half word with a
// zero exponent reads back as a normal number (only the all-zero word is 0).
#include "vx2api/vxmath/vxvec.h"

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

void VxVecAdd(VxVec* out, const VxVec* a, const VxVec* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z};
}
void VxVecSub(VxVec* out, const VxVec* a, const VxVec* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
}
void VxVecScale(VxVec* out, const VxVec* v, f32 s) { *out = {v->x * s, v->y * s, v->z * s}; }
void VxVecScaleIn(VxVec* v, f32 s) { VxVecScale(v, v, s); }
void VxVecNegate(VxVec* out, const VxVec* v) { *out = {-v->x, -v->y, -v->z}; }
void VxVecAddScaled(VxVec* out, const VxVec* a, const VxVec* b, f32 s) {
    *out = {a->x + b->x * s, a->y + b->y * s, a->z + b->z * s};
}
void VxVecAddScaledIn(VxVec* v, const VxVec* b, f32 s) { VxVecAddScaled(v, v, b, s); }

// A zero divisor gives the zero vector instead of infinities. Other divisors go through the
// reciprocal, so the last bit can differ from a true division.
void VxVecDivide(VxVec* out, const VxVec* v, f32 s) {
    if (s == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    VxVecScale(out, v, 1.0f / s);
}

f32 VxVecDot(const VxVec* a, const VxVec* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void VxVecCross(VxVec* out, const VxVec* a, const VxVec* b) {
    VxVec r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
}

// The result is not normalised: its length is twice the triangle's area. With a at the origin, b =
// (1, 0, 0) and c = (0, 1, 0) it is (0, 0, 1).
void VxVecTriCross(VxVec* out, const VxVec* a, const VxVec* b, const VxVec* c) {
    VxVec e1, e2;
    VxVecSub(&e1, b, a);
    VxVecSub(&e2, c, a);
    VxVecCross(out, &e1, &e2);
}

// The edges are taken in the opposite order to VxVecTriCross, so the same three points give a
// normal facing the other way, (0, 0, -1) in that example. A triangle without area gives the zero
// vector.
void VxVecTriNormal(VxVec* out, const VxVec* p0, const VxVec* p1, const VxVec* p2) {
    VxVec e1, e2, n;
    VxVecSub(&e1, p0, p2);
    VxVecSub(&e2, p0, p1);
    VxVecCross(&n, &e1, &e2);
    VxVecNormalise(out, &n);
}

f32 VxVecLengthSq(const VxVec* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
f32 VxVecLength(const VxVec* v) { return VxSqrt(VxVecLengthSq(v)); }
f32 VxVecLengthXZ(const VxVec* v) { return VxSqrt(v->x * v->x + v->z * v->z); }
// Uses std::sqrt directly; a sum of squares cannot be negative, so no range check is needed before
// the root.
f32 VxVecLengthUnguarded(const VxVec* v) { return std::sqrt(VxVecLengthSq(v)); }

// Returns the length from before scaling, so (3, 0, 4) yields 5 and leaves about (0.6, 0, 0.8).
// Callers can test the result for 0 to detect a vector without direction.
f32 VxVecNormalise(VxVec* out, const VxVec* v) {
    f32 len = VxVecLength(v);
    if (len == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    VxVecScale(out, v, 1.0f / len);
    return len;
}

f32 VxVecNormaliseRaw(VxVec* out, const VxVec* v) {
    f32 len = VxVecLengthUnguarded(v);
    if (len == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return 0.0f;
    }
    VxVecScale(out, v, 1.0f / len);
    return len;
}

// diff is optional and receives a - b, pointing from b to a. It is written from a local copy, so
// it may overlap either input.
f32 VxVecDistSq(const VxVec* a, const VxVec* b, VxVec* diff) {
    VxVec d;
    VxVecSub(&d, a, b);
    if (diff) *diff = d;
    return VxVecLengthSq(&d);
}
f32 VxVecDist(const VxVec* a, const VxVec* b, VxVec* diff) { return VxSqrt(VxVecDistSq(a, b, diff)); }

// The height difference is ignored, and diff gets y = 0 so that it matches the returned distance.
f32 VxVecDistSqXZ(const VxVec* a, const VxVec* b, VxVec* diff) {
    f32 dx = a->x - b->x, dz = a->z - b->z;
    if (diff) *diff = {dx, 0.0f, dz};
    return dx * dx + dz * dz;
}
f32 VxVecDistXZ(const VxVec* a, const VxVec* b, VxVec* diff) { return VxSqrt(VxVecDistSqXZ(a, b, diff)); }
f32 VxVecDistNoDiff(const VxVec* a, const VxVec* b) { return VxVecDist(a, b, nullptr); }
f32 VxVecDistSqNoDiff(const VxVec* a, const VxVec* b) { return VxVecDistSq(a, b, nullptr); }
// The bound is inclusive: a distance of exactly r counts as within.
int VxVecWithin(const VxVec* a, const VxVec* b, f32 r) { return VxVecDist(a, b, nullptr) <= r ? 1 : 0; }

void VxVecMax(VxVec* out, const VxVec* a, const VxVec* b) {
    *out = {VxFMax(a->x, b->x), VxFMax(a->y, b->y), VxFMax(a->z, b->z)};
}
void VxVecMin(VxVec* out, const VxVec* a, const VxVec* b) {
    *out = {VxFMin(a->x, b->x), VxFMin(a->y, b->y), VxFMin(a->z, b->z)};
}

// t is the weight of a and is not clamped. With a = 0, b = 8 and t = 0.25 the result is 6.
void VxVecLerp(VxVec* out, const VxVec* a, const VxVec* b, f32 t) {
    f32 u = 1.0f - t;
    *out = {a->x * t + b->x * u, a->y * t + b->y * u, a->z * t + b->z * u};
}

// The braced value is complete before it is assigned, so out may be v; storing y first would feed
// the new y into z. A quarter turn takes +Y to +Z.
void VxVecRotateX(VxVec* out, const VxVec* v, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    *out = {v->x, v->y * c - v->z * s, v->z * c + v->y * s};
}
// A quarter turn takes +Z to +X, the same sense as the headings of VxAngAtan2.
void VxVecRotateY(VxVec* out, const VxVec* v, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    *out = {v->x * c + v->z * s, v->y, v->z * c - v->x * s};
}
// A quarter turn takes +X to +Y.
void VxVecRotateZ(VxVec* out, const VxVec* v, VxAngle a) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    *out = {v->x * c - v->y * s, v->y * c + v->x * s, v->z};
}

// Equals VxVecRotateY applied to (0, 0, r). For positive r, VxAngAtan2 of the x and z gives the
// heading back to within the table steps.
void VxVecFromYaw(VxVec* out, f32 r, VxAngle a) { *out = {r * VxAngSin(a), 0.0f, r * VxAngCos(a)}; }

// The same turn as VxVecRotateZ. Either output may be null when one coordinate is enough.
void VxRotate2D(VxAngle a, f32 x, f32 y, f32* outX, f32* outY) {
    f32 c = VxAngCos(a), s = VxAngSin(a);
    if (outX) *outX = x * c - y * s;
    if (outY) *outY = x * s + y * c;
}

// Returns one shared static vector: the next call overwrites it, and two calls in one expression
// yield the same pointer. Copy the value to keep it, and do not call this from several threads at
// once.
VxVec* VxVecTemp(f32 x, f32 y, f32 z) {
    static VxVec temp;
    temp = {x, y, z};
    return &temp;
}

// Has storage separate from VxVecTemp, so a result of each can be held at the same time.
VxVec4* VxVec4Temp(f32 x, f32 y, f32 z, f32 w) {
    static VxVec4 temp;
    temp = {x, y, z, w};
    return &temp;
}

// Out-of-range components would spill into the neighbouring byte; they are
// held to a byte.
static u32 PackByte(f32 v) {
    // Written as a negated test so that NaN also becomes 0. Both limits must come before the cast,
    // since converting an out-of-range float to u32 is undefined.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u32)v;
}

// Maps -1 .. 1 onto 0 .. 255 and truncates, so a component of 0 becomes 127. The bytes from the
// top are alpha, x, y, z: (0, 1, 0) with alpha 1 packs to 0xff7fff7f.
u32 VxVecPackNormal(const VxVec* n, f32 alpha) {
    return PackByte(alpha * 255.0f) << 24 | PackByte((n->x + 1.0f) * 127.5f) << 16 |
           PackByte((n->y + 1.0f) * 127.5f) << 8 | PackByte((n->z + 1.0f) * 127.5f);
}

void VxVec4Add(VxVec4* out, const VxVec4* a, const VxVec4* b) {
    *out = {a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
}
void VxVec4Sub(VxVec4* out, const VxVec4* a, const VxVec4* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
}
void VxVec4Scale(VxVec4* out, const VxVec4* v, f32 s) { *out = {v->x * s, v->y * s, v->z * s, v->w * s}; }
void VxVec4AddScaledIn(VxVec4* v, const VxVec4* b, f32 s) {
    *v = {v->x + b->x * s, v->y + b->y * s, v->z + b->z * s, v->w + b->w * s};
}
f32 VxVec4Dot(const VxVec4* a, const VxVec4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}
f32 VxVec4LengthSq(const VxVec4* v) { return VxVec4Dot(v, v); }
f32 VxVec4Length(const VxVec4* v) { return VxSqrt(VxVec4LengthSq(v)); }
void VxVec4Max(VxVec4* out, const VxVec4* a, const VxVec4* b) {
    *out = {VxFMax(a->x, b->x), VxFMax(a->y, b->y), VxFMax(a->z, b->z), VxFMax(a->w, b->w)};
}
void VxVec4Min(VxVec4* out, const VxVec4* a, const VxVec4* b) {
    *out = {VxFMin(a->x, b->x), VxFMin(a->y, b->y), VxFMin(a->z, b->z), VxFMin(a->w, b->w)};
}
// Exact at t = 0, but at t = 1 a is rebuilt as (a - b) + b and may be rounded. VxVecLerp weights
// both operands instead, so the two formulas are not interchangeable bit for bit.
void VxVec4Lerp(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 t) {
    *out = {(a->x - b->x) * t + b->x, (a->y - b->y) * t + b->y, (a->z - b->z) * t + b->z,
            (a->w - b->w) * t + b->w};
}

#if defined(__SSE__)
// Loads without an alignment requirement, but relies on x, y, z and w lying next to each other in
// that order.
static __m128 Load4(const VxVec4* v) { return _mm_loadu_ps(&v->x); }
static void Store4(VxVec4* out, __m128 r) { _mm_storeu_ps(&out->x, r); }
// Adds the upper pair onto the lower, then lane 1 onto lane 0: (1, 2, 3, 4) gives 4 and 6, then
// 10. The order (x + z) + (y + w) can round differently from VxVec4Dot.
static f32 Sum4(__m128 p) {
    __m128 h = _mm_add_ps(p, _mm_movehl_ps(p, p));
    h = _mm_add_ss(h, _mm_shuffle_ps(h, h, 1));
    return _mm_cvtss_f32(h);
}
void VxVec4SseCopy(VxVec4* out, const VxVec4* v) { Store4(out, Load4(v)); }
// Subtracting from zero turns a 0 component into +0, while the plain negation in the non-SSE
// branch gives -0.
void VxVec4SseNegate(VxVec4* out, const VxVec4* v) { Store4(out, _mm_sub_ps(_mm_setzero_ps(), Load4(v))); }
f32 VxVec4SseDot(const VxVec4* a, const VxVec4* b) { return Sum4(_mm_mul_ps(Load4(a), Load4(b))); }
void VxVec4SseWeighted(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 s, f32 r) {
    Store4(out, _mm_add_ps(_mm_mul_ps(Load4(a), _mm_set1_ps(s)), _mm_mul_ps(Load4(b), _mm_set1_ps(r))));
}
void VxVec4SseLerp(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 t) {
    VxVec4SseWeighted(out, a, b, t, 1.0f - t);
}
void VxVec4SseNormalise(VxVec4* out, const VxVec4* v) {
    __m128 q = Load4(v);
    f32 sum = Sum4(_mm_mul_ps(q, q));
    if (!(sum > 0.0f)) {  // the approximate root of 0 is infinite
        Store4(out, _mm_setzero_ps());
        return;
    }
    // The reciprocal root is an estimate good to about 12 bits and is not refined, so the result
    // has a length of 1 to roughly three decimals.
    __m128 r = _mm_rsqrt_ss(_mm_set_ss(sum));
    Store4(out, _mm_mul_ps(q, _mm_shuffle_ps(r, r, 0)));
}
#else
void VxVec4SseCopy(VxVec4* out, const VxVec4* v) { *out = *v; }
void VxVec4SseNegate(VxVec4* out, const VxVec4* v) { *out = {-v->x, -v->y, -v->z, -v->w}; }
f32 VxVec4SseDot(const VxVec4* a, const VxVec4* b) { return VxVec4Dot(a, b); }
void VxVec4SseWeighted(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 s, f32 r) {
    *out = {a->x * s + b->x * r, a->y * s + b->y * r, a->z * s + b->z * r, a->w * s + b->w * r};
}
void VxVec4SseLerp(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 t) {
    VxVec4SseWeighted(out, a, b, t, 1.0f - t);
}
// Follows the same rule for zero and NaN sums as the SSE form, but uses a full-precision root, so
// the two builds differ in the low bits.
void VxVec4SseNormalise(VxVec4* out, const VxVec4* v) {
    f32 sum = VxVec4Dot(v, v);
    if (!(sum > 0.0f)) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    VxVec4Scale(out, v, 1.0f / std::sqrt(sum));
}
#endif

u16 VxFloatToHalf(f32 f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    // 112 is the difference between the exponent biases, 127 - 15. For 1.0 the exponent 127
    // becomes 15 and the word is 0x3c00.
    s32 e = (s32)((bits >> 23) & 0xff) - 112;
    if (e < 0) e = 0;
    // The mantissa is kept when the exponent is clamped, so large values do not saturate to one
    // number: 131072 reads back as 65536, and 196608 as 98304.
    if (e > 31) e = 31;
    return (u16)(((bits >> 16) & 0x8000u) | ((u32)e << 10) | ((bits & 0x7fffffu) >> 13));
}

f32 VxHalfToFloat(u16 h) {
    // Zero needs its own case because the rebuilt exponent is at least 112. The word 0x8000, made
    // from -0.0, therefore reads back as -2^-15.
    if (h == 0) return 0.0f;
    u32 bits = ((u32)(h & 0x8000u) << 16) | (((u32)((h >> 10) & 31) + 112) << 23) | ((u32)(h & 0x3ffu) << 13);
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void VxVec4ToHalf4(const VxVec4* v, u16* out) {
    out[0] = VxFloatToHalf(v->x);
    out[1] = VxFloatToHalf(v->y);
    out[2] = VxFloatToHalf(v->z);
    out[3] = VxFloatToHalf(v->w);
}

void VxHalf4ToVec4(const u16* h, VxVec4* out) {
    *out = {VxHalfToFloat(h[0]), VxHalfToFloat(h[1]), VxHalfToFloat(h[2]), VxHalfToFloat(h[3])};
}

// There is no zero case as in VxVecDivide: s = 0 makes the reciprocal infinite, and a 0 component
// then becomes NaN. Callers must pass a non-zero s.
VuVec VuVec::Divide(f32 s) const {
    f32 r = 1.0f / s;
    return VuVec(x * r, y * r, z * r);
}

VuVec VuVec::MulElems(const VuVec& v) const {
    VuVec r(x * v.x, y * v.y, z * v.z);
    r.w = w * v.w;
    return r;
}

// w is set to 1 in every case, even when the vector was zero and x, y, z stay 0 with a returned
// length of 0.
f32 VuVec::Normalise() {
    f32 len = VxVecNormalise(this, this);
    w = 1.0f;
    return len;
}

VuVec VuVecScalarMul(f32 s, const VuVec& v) { return v.Scale(s); }

// NaN fails both comparisons and is returned unchanged.
static f32 Clamp01(f32 t) {
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t;
}

// Runs from the first operand at t = 0 to the second at t = 1, the reverse of VxVecLerp, so
// arguments cannot be carried over between the two.
VuVec VuVecLerpClamped(const VuVec& from, const VuVec& to, f32 t) {
    t = Clamp01(t);
    return VuVec(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
}

// Moves by the fraction t of the remaining way, but no farther than maxStep. From 0 toward 10 with
// t = 0.5 the step is 5; a maxStep of 2 shortens it to 2 in the same direction.
VuVec VuVecLerpLimited(const VuVec& start, const VuVec& target, f32 t, f32 maxStep) {
    t = Clamp01(t);
    VuVec step = target.Sub(start).Scale(t);
    if (step.Length() > maxStep) {
        step.Normalise();
        step.ScaleAssign(maxStep);
    }
    return start.Add(step);
}

f32 DistSq(const VuVec& a, const VuVec& b) { return b.Sub(a).LengthSq(); }
f32 Dist(const VuVec& a, const VuVec& b) { return b.Sub(a).Length(); }

// The delta is b - a, the opposite sign to the diff of VxVecDist. It goes through a local, so out
// may be a or b.
f32 DistAndDelta(const VuVec& a, const VuVec& b, VuVec* out) {
    VuVec d = b.Sub(a);
    if (out) *out = d;
    return d.Length();
}

void VecAddScaled(VuVec* out, const VuVec& a, const VuVec& b, f32 s) {
    *out = VuVec(a.x + b.x * s, a.y + b.y * s, a.z + b.z * s);
}
