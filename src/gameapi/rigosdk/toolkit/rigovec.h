#pragma once
// The small vector helpers of the kit's geometry, contact and solver code,
// in one place: value-returning forms with the engine's own arithmetic (the
// same products in the same order as VxVecDot and VxVecCross), component
// access by index, and the three-float forms of the solver's rows.
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

namespace rigovec {

inline f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline VuVec Cross(const VxVec& a, const VxVec& b) {
    return VuVec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// v / |v| with w = 1; the zero vector stays zero.
inline VuVec Unit(const VuVec& v) {
    VuVec r;
    VxVecNormalise(&r, &v);
    r.w = 1.0f;
    return r;
}
// The unit vector along axis i (0 X, 1 Y, 2 Z).
inline VuVec Axis(int i) { return VuVec(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f); }
inline f32 Comp(const VxVec& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline void SetComp(VxVec* v, int i, f32 f) { (i == 0 ? v->x : (i == 1 ? v->y : v->z)) = f; }
// Row r of a matrix (0 to 2: an axis; 3: the position).
inline VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

// The solver's rows keep their vectors as plain floats.
inline f32 Dot3(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline f32 Dot3(const f32* a, const VuVec& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }
inline void AddScaled(VuVec* v, const f32* d, f32 s) {
    v->x += d[0] * s;
    v->y += d[1] * s;
    v->z += d[2] * s;
}

}  // namespace rigovec
