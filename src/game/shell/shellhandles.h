#pragma once
// The handles and records the shell passes the engine through its hook
// tables: the renderer's materials, fonts, named scene objects (opaque here)
// and the camera records. No table lives here; each provider has its own
// header (shellhooks.h says which).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

typedef void* ShellMaterial;
typedef void* ShellFont;
typedef const void* ShellSpecial;  // a named object of a loaded scene (VxHSpecial); null none
typedef void* ShellTimeBar;

// The shell's camera record: what it hands the renderer to make current.
struct ShellCamera {
    f32 position[3];
    f32 target[3];
    f32 fieldOfView;
    f32 aspect;
    f32 nearPlane;
    f32 farPlane;
    f32 colour[3];
    f32 extra[4];
};

// The current camera as the play state's view tests see it: position,
// right axis and view direction in the world, the world-to-view matrix
// (view depth along +z) and the four side planes of the frustum in view
// space, their normals pointing inwards.
struct ShellViewCamera {
    VxVec position;
    VxVec right;
    VxVec forward;
    f32 worldToView[16];
    VxPlane sides[4];
};

// The four values of the current camera record the frame caches each frame.
struct ShellCameraCache {
    f32 a;
    f32 b;
    u32 word;
    const void* pointer;
};
