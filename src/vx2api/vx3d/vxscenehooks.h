#pragma once
// What the scene side of the renderer calls in modules of their own: the
// occluder set, the debug line, the shadow maps, special objects and
// jointed objects. Each module registers its entries at
// start-up (get the table, fill yours, set it back). Every entry may be null:
// the call is then skipped, and what it would have done does not happen.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxShadowMapSet;
struct VxHSpecial;
struct VxJointObj;
struct VxSkeleton;
struct VxHierarchyChannel;

struct VxSceneHooks {
    // a new camera was made current: the occluder set must be rebuilt
    void (*occludersInvalidate)();
    // one 3D debug line in world space
    void (*debugLine)(const VxVec* a, const VxVec* b, u32 colour);
    // the shadow maps: whether a set takes captures, and the capture of a
    // render stage's display scenes into one map of a set
    // (VxShadowMapAddDisplayList)
    int (*shadowMapIsActive)(VxShadowMapSet* set);
    void (*shadowMapAddDisplayList)(VxShadowMapSet* set, s32 map, s32 stage);
    // special objects: whether a handle names an object, and the draw of
    // its scene object at a matrix (VxSceneObjectDraw), returning the
    // visibility code of what it drew
    int (*specialExists)(const VxHSpecial* handle);
    s32 (*sceneObjectDraw)(const VxHSpecial* handle, const VuMtx* matrix);
    // jointed objects: the pose of a hierarchy into joint matrices
    // (VxHierarchyPose, a channel count, channel records or null, the
    // buffer) and the draw with them (VxJointObjDraw), returning the OR of
    // the visibility codes drawn
    void (*hierarchyPose)(const VxSkeleton* hierarchy, s32 channelCount, const VxHierarchyChannel* channels, VuMtx* out);
    s32 (*jointObjDraw)(VxJointObj* object, const VuMtx* world, s32 layerCount, const s32* layers,
                        const VuMtx* joints, const u32* extraWords);
    // the frame draw's steps in modules of their own: the per-frame fix-up
    // of the registered displays (VxDisplayFixup), the stencil shadow
    // volumes of a stage (VxShadowVolumesDraw) and their start-up defaults
    void (*displayFixup)();
    void (*shadowVolumesDraw)();
    void (*shadowVolumeDefaults)();
};

const VxSceneHooks* VxSceneGetHooks();
void VxSceneSetHooks(const VxSceneHooks* hooks);  // null clears
