#pragma once
// The matrix operations of VFX keys: composing a key with its play matrix,
// the scale a key's world matrix carries, a turn about Z through the sine
// table, and turning a matrix to face the current camera (fully, or about Y
// only). See vfxmatrix.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// out = a x b (affine; out may be either input).
void VfxMtxMul(VuMtx* out, const VuMtx* a, const VuMtx* b);
// A rotation about X or Z through the sine table, translation (0, 0, 0, 1):
// rows 1 = (0, c, s), 2 = (0, -s, c) about X; 0 = (c, s, 0), 1 = (-s, c, 0)
// about Z, as the turns below compose.
void VfxMtxSetRotateX(VuMtx* matrix, VxAngle angle);
void VfxMtxSetRotateZ(VuMtx* matrix, VxAngle angle);
// M := M x RotZ(angle) in place.
void VfxMtxPostRotateZ(VuMtx* matrix, VxAngle angle);
// The length of row 1: the scale effects started at the matrix take.
f32 VfxMatrixScale(const VuMtx* matrix);
// Turns the matrix so that its Z axis points at the current camera, each
// axis keeping its length and the translation kept; nothing for null.
void VfxFaceCamera(VuMtx* matrix);
// The same, turning about Y only.
void VfxFaceCameraY(VuMtx* matrix);
