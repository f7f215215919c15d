// Draw helpers for special and jointed objects.
//
// A special object is drawn faded by setting the object tint around its
// draw; a locator of a jointed object is placed by its joint's matrix; a
// jointed object is posed from its hierarchy into a work buffer and drawn
// with the joint matrices. The object drawing, the jointed-object draw and
// the hierarchy pose belong to other modules, reached through the scene
// hooks: a missing one draws nothing.
#include "vx2api/vx3d/vxdrawhelp.h"

#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vxcore/vxerror.h"

s32 VxSpecialDrawFaded(const VxHSpecial* handle, const VuMtx* matrix, f32 opacity) {
    const VxSceneHooks* h = VxSceneGetHooks();
    if (!handle || !(opacity > 0.0f) || !h->specialExists || !h->specialExists(handle) || !h->sceneObjectDraw)
        return 0;
    if (opacity >= 1.0f) return h->sceneObjectDraw(handle, matrix);
    VxRndrSetObjectTint(1, opacity);
    const s32 r = h->sceneObjectDraw(handle, matrix);
    VxRndrSetObjectTint(0, 0.0f);
    return r;
}

int VxJointObjGetLocatorMatrix(const VxJointObj* object, s32 locator, const VuMtx* joints, VuMtx* out) {
    if (!object || !out) return 0;
    const VxJointLocator* l =
        locator >= 0 && locator < object->locatorCount && object->locators ? object->locators[locator].Get() : nullptr;
    if (!l) {
        VX_WARNING("VxJointObjGetLocatorMatrix: locator %d outside the object's %d", locator, object->locatorCount);
        return 0;
    }
    if (l->joint == VX_LOCATOR_NO_JOINT || !joints || l->joint >= object->jointCount) {
        *out = l->matrix;
        return 1;
    }
    VxMtxMulD3DX(out, &l->matrix, &joints[l->joint]);
    return 1;
}

s32 VxJointObjPoseAndDraw(VxJointObj* object, const VxSkeleton* hierarchy, const VuMtx* world, s32 layerCount, const s32* layers) {
    const VxSceneHooks* h = VxSceneGetHooks();
    if (!object || !h->hierarchyPose || !h->jointObjDraw) return 0;
    alignas(16) u8 pose[VX_POSE_BUFFER_BYTES];
    h->hierarchyPose(hierarchy, 0, nullptr, reinterpret_cast<VuMtx*>(pose));
    return h->jointObjDraw(object, world, layerCount, layers, (const VuMtx*)pose, nullptr);
}
