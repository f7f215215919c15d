// Device-layer helpers.
//
// Pieces several renderer modules call: the device viewport set in pixels,
// the two occlusion switches, the shader time handed to the shader runtime
// (above this library, through the renderer hooks), and the quaternion
// product and full point transform the jointed-object code uses.
#include "vx2api/vx3d/pc/vxrndrhelp.h"

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vxmath/vxquat.h"

VxOcclusionSwitches VxRndrOcclusion;

void VxRndrSetViewportRect(s32 x, s32 y, s32 width, s32 height) {
    D3dViewport v{(u32)(x > 0 ? x : 0), (u32)(y > 0 ? y : 0), (u32)(width > 0 ? width : 0),
                  (u32)(height > 0 ? height : 0), 0.0f, 1.0f};
    d3dSetViewport(&v);
}

int VxOcclusionIsActive() { return VxRndrOcclusion.ready && VxRndrOcclusion.enabled ? 1 : 0; }

void VxOcclusionSetEnabled(int flag) { VxRndrOcclusion.enabled = flag ? 1 : 0; }

void VxRndrSetShaderTime(f32 seconds) {
    if (VxRndrGetHooks()->setShaderTime) VxRndrGetHooks()->setShaderTime(seconds);
}

// The maths library's product applies its first operand first, which is the
// Hamilton product the other way round.
void VxQuatMulHamilton(const VxQuat* a, const VxQuat* b, VxQuat* out) { VxQuatMul(out, b, a); }

void VxVecMtxTransformFull(const VuMtx* matrix, const VxVec* point, VxVec4* out) {
    VxVecMtxTransform4(out, point, matrix);
}
