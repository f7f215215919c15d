#pragma once
// The kit's rigid matrix helpers over VuMtx (row vectors, translation in
// row 3); every result has its fourth column (0, 0, 0, 1).
#include "vx2api/vxmath/vxmtx.h"

// out = a x b over all four rows, out's fourth column (0, 0, 0, 1).
void RigoMtxMul(const VuMtx& a, const VuMtx& b, VuMtx* out);
// The rotation parts only; translation 0, fourth column (0, 0, 0, 1).
void RigoMtxMul3x3(const VuMtx& a, const VuMtx& b, VuMtx* out);
// The inverse of a rotation plus translation.
void RigoMtxInvertRigid(const VuMtx& m, VuMtx* out);
