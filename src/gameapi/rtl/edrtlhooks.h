#pragma once
// What the realtime light editor calls in the editor framework: the editors'
// camera and the editor camera that moves the cursor. The framework fills
// the table when it registers the editor (get it, fill yours, set it back).
// Every entry may be null; the default beside it then holds, so the editor
// runs without a framework with its cursor where it was last put.
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxCamera;

struct EdrtlHooks {
    // eduiSetCamera: the camera the editors draw with (null: the framework's
    // default one). Default: nothing.
    void (*setCamera)(VxCamera* camera);
    // eduiCameraUpdate: the editor camera moves and turns from the pad for a
    // frame. Default: it stays.
    void (*cameraUpdate)(VxPad* pad, f32 frameTime);
    // eduiCameraGet: its pivot (the cursor) and its two angles; a null
    // pointer skips a value. Default: the last pivot put, angles 0.
    void (*cameraGet)(VxVec* position, VxAngle* first, VxAngle* second);
    // eduiCameraSetPos: the pivot at a point, its offset cleared.
    void (*cameraSetPos)(const VxVec* position);
    // eduiCameraSetAngles.
    void (*cameraSetAngles)(VxAngle first, VxAngle second);
    // eduiCameraGetDistance: from the camera to its pivot. Default: 0.
    f32 (*cameraGetDistance)();
    // eduiCameraApply: the editor camera's matrix into the editors' camera,
    // made current. Default: the editors' camera made current as it is.
    void (*cameraApply)();
};

const EdrtlHooks* EdrtlGetHooks();
void EdrtlSetHooks(const EdrtlHooks* hooks);  // null clears
