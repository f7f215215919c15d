#pragma once
// The small maths the vehicles share with the rest of the game: an arc sine
// in angle units, the rotation about the right axis, clamps, and the matrix
// products that keep a transform affine.
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

// asin(x) as an angle (65536 units a turn), truncated toward zero, from the
// engine's series: -16384 .. 16384. |x| above 1 counts as 1.
VxAngle VehAngAsin(f32 x);
// A rotation about X: rows 1 and 2 (0, cos, sin) and (0, -sin, cos), rows 0
// and 3 from the identity.
void MtxSetRotationX(VuMtx* out, VxAngle a);
// A rotation about Y as a whole matrix (the vehicles' RotY).
inline void SetRotateY(VuMtx* out, VxAngle a) { VxMtxSetRotateY(out, a); }
// lo when v < lo, else hi when v > hi, else v.
f32 ClampFloat(f32 v, f32 lo, f32 hi);
// Scales x, y and z down to maxLen when the vector is at least that long.
void VecClampLength(VuVec* v, f32 maxLen);
// out = a x b with the fourth column (0, 0, 0, 1); out may be a or b.
void MtxMulAffine(VuMtx* out, const VuMtx* a, const VuMtx* b);
// The product of the 3 x 3 parts, with no translation; out may be a or b.
void MtxMulRot(VuMtx* out, const VuMtx* a, const VuMtx* b);
