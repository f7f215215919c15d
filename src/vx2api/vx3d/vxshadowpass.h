#pragma once
// The shadow maps' part of the screen-space shadow pass: the light-depth
// targets it renders every map of every queued set into (see
// vxshadowpass.cpp).
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_SHADOW_TARGET_WIDTH = 640;
constexpr u32 VX_SHADOW_TARGET_HEIGHT = 2048;
constexpr u32 VX_SHADOW_CLEAR_COLOUR = 0xFFFFFFFFu;  // white: farthest light depth

// The pass's map resources: one depth surface shared by the maps, a colour
// target per map receiving the light-space depth, and a target set per map.
struct VxShadowTargets {
    VxSurface* depth;
    VxSurface* colour[2];
    VxTargetSet* sets[2];
};
const VxShadowTargets* VxShadowPassTargets();

// The pass's entries, registered with the pass registry.
void VxShadowPassCreateSized(VxScreenShadowPass* pass, u32 width, u32 height);
void VxShadowPassReleaseSized(VxScreenShadowPass* pass);
// Renders the maps of every queued active set into their targets.
void VxShadowPassExecute(VxScreenShadowPass* pass);
void VxShadowPassRegisterHooks();
