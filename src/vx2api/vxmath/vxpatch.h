#pragma once
// Bezier curves and patches: the scalar cubic and its subdivision, the
// bicubic patch with its derivatives, and the quadratic triangular patch.
#include "vx2api/vxmath/vxmathtypes.h"

f32 VxBezierEval(const f32 p[4], f32 t);
void VxBezierSplit(const f32 p[4], f32 t, f32 left[4], f32 right[4]);

// P is the 4 x 4 net, row-major (point 4r + c); u runs along a row, v down a
// column. du and dv (0 to 3) pick the derivative order in each direction.
void VxPatchEval(VxVec* out, const VxVec P[16], f32 u, f32 v, int du, int dv);

// Corner derivatives, written for the corners (u, v) = (0, 0), (0, 1),
// (1, 0) and (1, 1) in that order.
void VxPatchCornerDu(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDuu(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDuuu(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDvvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDuuv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDuvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDuuvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);
void VxPatchCornerDuuvvv(const VxVec P[16], VxVec* c0, VxVec* c1, VxVec* c2, VxVec* c3);

// Quadratic triangle: a^2 P0 + 2ab P1 + 2ac P2 + b^2 P3 + 2bc P4 + c^2 P5.
void VxTriPatchEval(VxVec* out, const VxVec P[6], f32 a, f32 b, f32 c);
void VxTriPatchEvalUV(VxVec* out, const VxVec P[6], f32 s, f32 t);  // (t, 1 - s - t, s)
void VxTriPatchEdgeD2A(VxVec* out, const VxVec P[6]);
void VxTriPatchEdgeD2B(VxVec* out, const VxVec P[6]);
void VxTriPatchEdgeD2C(VxVec* out, const VxVec P[6]);
