#pragma once
// Small helpers of the renderer's device layer: the device viewport in
// pixels, the occlusion switches, the shader time, and two maths helpers of
// the jointed-object code (see vxrndrhelp.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// The device viewport in pixels with the depth range 0 to 1; negative
// corners are cut to 0.
void VxRndrSetViewportRect(s32 x, s32 y, s32 width, s32 height);

// Occlusion is active only while both switches are set: the first belongs
// to the occluder set-up, the second is the on/off switch.
struct VxOcclusionSwitches {
    u8 ready;
    u8 enabled;
};
extern VxOcclusionSwitches VxRndrOcclusion;
int VxOcclusionIsActive();
void VxOcclusionSetEnabled(int flag);

// Hands the time to the shader runtime (which keeps a tenth of it).
void VxRndrSetShaderTime(f32 seconds);

// The product a x b of two quaternions (x, y, z, w; the scalar last) in the
// Hamilton order, the output last; out may be a or b. The maths library's
// VxQuatMul(out, a, b) is the opposite product (a applied first): this is
// VxQuatMul(out, b, a).
void VxQuatMulHamilton(const VxQuat* a, const VxQuat* b, VxQuat* out);
// (x, y, z, 1) times a full 4 x 4 matrix into four floats.
void VxVecMtxTransformFull(const VuMtx* matrix, const VxVec* point, VxVec4* out);
