#pragma once
// Quaternions (x, y, z, w; the scalar last), their conversions, products in
// the matrix order (a then b), the three spherical interpolations, rotation
// splines and the game's matrix blend. t = 0 selects the first quaternion in
// every interpolation here.
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

void VxQuatFromMtx(const VuMtx* m, VxQuat* out);
void VxQuatToMtx(const VxQuat* q, VuMtx* m);
void VxQuatFromAngles(VxQuat* out, VxAngle ax, VxAngle ay, VxAngle az);
void VxQuatToAngles(VxAngle* ax, VxAngle* ay, VxAngle* az, const VxQuat* q);

void VxQuatAdd(VxQuat* out, const VxQuat* a, const VxQuat* b);
void VxQuatSub(VxQuat* out, const VxQuat* a, const VxQuat* b);
void VxQuatNegate(VxQuat* out, const VxQuat* q);
f32 VxQuatDot(const VxQuat* a, const VxQuat* b);
f32 VxQuatLengthSq(const VxQuat* q);
void VxQuatMul(VxQuat* out, const VxQuat* a, const VxQuat* b);  // a then b
void VxQuatInverse(VxQuat* out, const VxQuat* q);               // no guard
void VxQuatNormalise(VxQuat* out, const VxQuat* q);             // zero stays zero
void VxQuatSameHemisphere(const VxQuat* a, VxQuat* b);          // may negate b

void VxQuatLerp(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t);
void VxQuatWeighted(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 sa, f32 sb);
void VxQuatLerpShortest(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t);
void VxQuatSlerp(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t);
void VxQuatSlerpRad(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t);
void VxQuatSlerpFast(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t);
void VxQuatSlerpFastSse(VxQuat* out, const VxQuat* a, const VxQuat* b, f32 t);

// Scalar splines: the cubic through p0..p3 at -1, 0, 1, 2, and Catmull-Rom
// between p1 and p2.
f32 VxCubicLagrange(f32 p0, f32 p1, f32 p2, f32 p3, f32 t);
f32 VxCatmullRom(f32 p0, f32 p1, f32 p2, f32 p3, f32 t);
// Per-component splines of rotation keys; q1 to q3 may be negated in place
// to keep neighbours in one hemisphere. Not normalised.
void VxQuatCubic(VxQuat* out, const VxQuat* q0, VxQuat* q1, VxQuat* q2, VxQuat* q3, f32 t);
void VxQuatCatmullRom(VxQuat* out, const VxQuat* q0, VxQuat* q1, VxQuat* q2, VxQuat* q3, f32 t);

// Moves current toward target by the fraction t (0..1) of the rotation and
// of the gap, the translation by at most maxStep.
void VuMtxBlend(VuMtx* out, const VuMtx* target, const VuMtx* current, f32 t, f32 maxStep);
