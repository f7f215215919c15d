#pragma once
// Vectors: the engine's VxVec and VxVec4 free functions (output first), the
// half-float packing of four floats, and the game's VuVec class. Vector
// pointers must be valid; an optional output is named as such.
#include "vx2api/vxmath/vxmathtypes.h"

void VxVecAdd(VxVec* out, const VxVec* a, const VxVec* b);
void VxVecSub(VxVec* out, const VxVec* a, const VxVec* b);
void VxVecScale(VxVec* out, const VxVec* v, f32 s);
void VxVecScaleIn(VxVec* v, f32 s);
void VxVecNegate(VxVec* out, const VxVec* v);
void VxVecAddScaled(VxVec* out, const VxVec* a, const VxVec* b, f32 s);
void VxVecAddScaledIn(VxVec* v, const VxVec* b, f32 s);
void VxVecDivide(VxVec* out, const VxVec* v, f32 s);   // zero vector for s = 0
f32 VxVecDot(const VxVec* a, const VxVec* b);
void VxVecCross(VxVec* out, const VxVec* a, const VxVec* b);
void VxVecTriCross(VxVec* out, const VxVec* a, const VxVec* b, const VxVec* c);
void VxVecTriNormal(VxVec* out, const VxVec* p0, const VxVec* p1, const VxVec* p2);
f32 VxVecLength(const VxVec* v);
f32 VxVecLengthSq(const VxVec* v);
f32 VxVecLengthXZ(const VxVec* v);
f32 VxVecLengthUnguarded(const VxVec* v);
// out = v / |v|, returns |v|; a zero vector gives (0, 0, 0) and 0.
f32 VxVecNormalise(VxVec* out, const VxVec* v);
f32 VxVecNormaliseRaw(VxVec* out, const VxVec* v);
// Distances; diff (optional) receives a - b (with y = 0 for the XZ forms).
f32 VxVecDist(const VxVec* a, const VxVec* b, VxVec* diff);
f32 VxVecDistSq(const VxVec* a, const VxVec* b, VxVec* diff);
f32 VxVecDistXZ(const VxVec* a, const VxVec* b, VxVec* diff);
f32 VxVecDistSqXZ(const VxVec* a, const VxVec* b, VxVec* diff);
f32 VxVecDistNoDiff(const VxVec* a, const VxVec* b);
f32 VxVecDistSqNoDiff(const VxVec* a, const VxVec* b);
int VxVecWithin(const VxVec* a, const VxVec* b, f32 r);
void VxVecMax(VxVec* out, const VxVec* a, const VxVec* b);  // b on equality
void VxVecMin(VxVec* out, const VxVec* a, const VxVec* b);
// a t + b (1 - t): t = 1 gives a.
void VxVecLerp(VxVec* out, const VxVec* a, const VxVec* b, f32 t);
void VxVecRotateX(VxVec* out, const VxVec* v, VxAngle a);
void VxVecRotateY(VxVec* out, const VxVec* v, VxAngle a);
void VxVecRotateZ(VxVec* out, const VxVec* v, VxAngle a);
void VxVecFromYaw(VxVec* out, f32 r, VxAngle a);
void VxRotate2D(VxAngle a, f32 x, f32 y, f32* outX, f32* outY);
// One static result each, overwritten by the next call; main thread only.
VxVec* VxVecTemp(f32 x, f32 y, f32 z);
VxVec4* VxVec4Temp(f32 x, f32 y, f32 z, f32 w);
u32 VxVecPackNormal(const VxVec* n, f32 alpha);

void VxVec4Add(VxVec4* out, const VxVec4* a, const VxVec4* b);
void VxVec4Sub(VxVec4* out, const VxVec4* a, const VxVec4* b);
void VxVec4Scale(VxVec4* out, const VxVec4* v, f32 s);
void VxVec4AddScaledIn(VxVec4* v, const VxVec4* b, f32 s);
f32 VxVec4Dot(const VxVec4* a, const VxVec4* b);
f32 VxVec4Length(const VxVec4* v);
f32 VxVec4LengthSq(const VxVec4* v);
void VxVec4Max(VxVec4* out, const VxVec4* a, const VxVec4* b);
void VxVec4Min(VxVec4* out, const VxVec4* a, const VxVec4* b);
void VxVec4Lerp(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 t);  // t = 1 gives a

// Four-wide forms.
void VxVec4SseCopy(VxVec4* out, const VxVec4* v);
void VxVec4SseNegate(VxVec4* out, const VxVec4* v);
f32 VxVec4SseDot(const VxVec4* a, const VxVec4* b);
void VxVec4SseWeighted(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 s, f32 r);
void VxVec4SseLerp(VxVec4* out, const VxVec4* a, const VxVec4* b, f32 t);
void VxVec4SseNormalise(VxVec4* out, const VxVec4* v);

// Half floats: truncated mantissa, exponent clamped into 0..31, no
// denormals (source first).
u16 VxFloatToHalf(f32 f);
f32 VxHalfToFloat(u16 h);
void VxVec4ToHalf4(const VxVec4* v, u16* out);
void VxHalf4ToVec4(const u16* h, VxVec4* out);

struct VuMtx;

// The game's vector: x, y, z as a VxVec (so it passes wherever one is
// expected) and w. Constructors and the copy-returning methods set w to 1.0;
// only the component products touch all four floats.
struct alignas(16) VuVec : VxVec {
    f32 w;

    VuVec() : VxVec{0.0f, 0.0f, 0.0f}, w(1.0f) {}
    VuVec(f32 vx, f32 vy, f32 vz) : VxVec{vx, vy, vz}, w(1.0f) {}

    static VuVec FromVxVec(const VxVec& v) { return VuVec(v.x, v.y, v.z); }
    void Assign(const VuVec& v) { *this = v; }
    void Copy(const VuVec& v) { *this = v; }
    VuVec Negate() const { return VuVec(-x, -y, -z); }
    VuVec Add(const VxVec& v) const { return VuVec(x + v.x, y + v.y, z + v.z); }
    VuVec Sub(const VxVec& v) const { return VuVec(x - v.x, y - v.y, z - v.z); }
    VuVec Scale(f32 s) const { return VuVec(x * s, y * s, z * s); }
    VuVec Divide(f32 s) const;
    void AddAssign(const VxVec& v) { x += v.x, y += v.y, z += v.z; }
    void SubAssign(const VxVec& v) { x -= v.x, y -= v.y, z -= v.z; }
    void ScaleAssign(f32 s) { x *= s, y *= s, z *= s; }
    VuVec MulElems(const VuVec& v) const;
    void MulElemsAssign(const VuVec& v) { x *= v.x, y *= v.y, z *= v.z, w *= v.w; }
    void Cross(const VxVec& a, const VxVec& b) { VxVecCross(this, &a, &b); }
    f32 Length() const { return VxVecLength(this); }
    f32 LengthSq() const { return VxVecLengthSq(this); }
    f32 Normalise();  // returns the old length
    VuVec TransformedBy(const VuMtx& m) const;  // v x M, w = 1.0
};
static_assert(sizeof(VuVec) == 16 && alignof(VuVec) == 16, "game vector layout");

VuVec VuVecScalarMul(f32 s, const VuVec& v);
// from + (to - from) t with t clamped to 0..1: t = 0 gives from.
VuVec VuVecLerpClamped(const VuVec& from, const VuVec& to, f32 t);
// As above, but the step is at most maxStep long.
VuVec VuVecLerpLimited(const VuVec& start, const VuVec& target, f32 t, f32 maxStep);
f32 DistSq(const VuVec& a, const VuVec& b);
f32 Dist(const VuVec& a, const VuVec& b);
f32 DistAndDelta(const VuVec& a, const VuVec& b, VuVec* out);  // out = b - a
void VecAddScaled(VuVec* out, const VuVec& a, const VuVec& b, f32 s);
