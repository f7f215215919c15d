#pragma once
// What the cameras and the viewport call in renderer modules still to come:
// the viewport's application to the device, the camera's device transforms,
// the occluder set and the debug line. Each module registers its entries at
// start-up (get the table, fill yours, set it back). Every entry may be null:
// the call is then skipped, and what it would have done does not happen.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxSceneHooks {
    // applies the pending viewport (clip correction, screen matrix, the
    // post-projection matrix, the 2D factors) and clears its pending flag
    void (*applyViewport)();
    // hands a camera's view and projection to the device
    void (*cameraApply)(const VuMtx* view, const VuMtx* projection);
    // a new camera was made current: the occluder set must be rebuilt
    void (*occludersInvalidate)();
    // one 3D debug line in world space
    void (*debugLine)(const VxVec* a, const VxVec* b, u32 colour);
};

const VxSceneHooks* VxSceneGetHooks();
void VxSceneSetHooks(const VxSceneHooks* hooks);  // null clears
