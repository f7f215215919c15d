// The vehicles' maths helpers. Most are the engine's own operations under
// the names the game calls them by; the arc sine is the engine's series, so
// that steering and slip angles come out in whole angle units exactly as the
// rest of the game computes them.
#include "game/vehicles/base/vehmath.h"

#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

VxAngle VehAngAsin(f32 x) { return VxAngAsin(ClampFloat(x, -1.0f, 1.0f)); }

void MtxSetRotationX(VuMtx* out, VxAngle a) { VxMtxSetRotateX(out, a); }

f32 ClampFloat(f32 v, f32 lo, f32 hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

void VecClampLength(VuVec* v, f32 maxLen) {
    const f32 length = VxVecLength(v);
    if (length >= maxLen && length > 0.0f) v->ScaleAssign(maxLen / length);
}

void MtxMulAffine(VuMtx* out, const VuMtx* a, const VuMtx* b) { VxMtxMul(out, a, b); }

void MtxMulRot(VuMtx* out, const VuMtx* a, const VuMtx* b) { VxMtxMul3x3(out, a, b); }
