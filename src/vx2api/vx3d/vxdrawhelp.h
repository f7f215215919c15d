#pragma once
// Draw helpers for special objects and jointed objects: the faded draw of a
// special object, a locator's matrix and the pose-and-draw of a jointed
// object (see vxdrawhelp.cpp).
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxHSpecial;  // a special-object handle
struct VxSkeleton;

// Draws a special object with an opacity: nothing (0) for a handle that
// names nothing or an opacity of 0 or below, a plain draw at 1 or above,
// otherwise the draw with the object tint set to the opacity around it.
// Returns the draw's visibility code.
s32 VxSpecialDrawFaded(const VxHSpecial* handle, const VuMtx* matrix, f32 opacity);

// A locator of a jointed object: its matrix, then the joint it hangs on.
constexpr u8 VX_LOCATOR_NO_JOINT = 255;
struct VxJointLocator {
    VuMtx matrix;
    u8 joint;
    u8 reserved[15];
};
static_assert(sizeof(VxJointLocator) == 80, "locator layout");

// The fields of a jointed object these helpers read.
struct VxJointObj {
    s32 jointCount;
    VxPtr32<VuMtx> inverseBind;                 // one per joint
    VxVec boxMin;
    VxVec boxMax;
    s32 layerCount;
    VxPtr32<void> layers;
    s32 locatorCount;
    VxPtr32<VxPtr32<VxJointLocator>> locators;  // by locator number
};

// The locator's matrix times its joint's matrix, or the locator's own
// matrix when it hangs on no joint. 0 (out untouched, with a warning) for a
// locator outside the object; a joint outside the object counts as none.
int VxJointObjGetLocatorMatrix(const VxJointObj* object, s32 locator, const VuMtx* joints, VuMtx* out);

// Poses the hierarchy (no channel values) into a work buffer on the stack
// and draws the object with the joint matrices; the OR of the visibility
// codes drawn.
constexpr u32 VX_POSE_BUFFER_BYTES = 32868;
s32 VxJointObjPoseAndDraw(VxJointObj* object, const VxSkeleton* hierarchy, const VuMtx* world, s32 layerCount, const s32* layers);
