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
constexpr u32 VX_SHADOW_SCREEN_CLEAR = 0xFF0000FFu;  // the screen-space shadow: none yet
// Sampler stages of the shadow programs.
constexpr u32 VX_SHADOW_STAGE_DEPTH = 0;    // depth_tex: the frame's depth
constexpr u32 VX_SHADOW_STAGE_MAP_A = 1;    // shadow_tex
constexpr u32 VX_SHADOW_STAGE_NORMAL = 2;   // normal_tex
constexpr u32 VX_SHADOW_STAGE_MAP_B = 4;    // shadow2_tex
constexpr u32 VX_SHADOW_STAGE_COLOUR = 4;   // color_tex of the direct composite
constexpr u32 VX_SHADOW_STAGE_SCREEN = 5;   // luminance_tex: the blurred shadow

// The pass's map resources: one depth surface shared by the maps, a colour
// target per map receiving the light-space depth, and a target set per map.
struct VxShadowTargets {
    VxSurface* depth;
    VxSurface* colour[2];
    VxTargetSet* sets[2];
    VxTargetSet* screen;  // shows pass target B, the screen-space shadow
};
const VxShadowTargets* VxShadowPassTargets();

// The pass's entries, registered with the pass registry: its program pairs
// (the shadow of variants 1 and 2, the direct and the blended composite),
// its sized targets and its drawing.
void VxShadowPassCreate(VxScreenShadowPass* pass);
void VxShadowPassRelease(VxScreenShadowPass* pass);
void VxShadowPassCreateSized(VxScreenShadowPass* pass, u32 width, u32 height);
void VxShadowPassReleaseSized(VxScreenShadowPass* pass);
// Renders the maps of every queued active set into their targets, their
// screen-space shadow into pass target B, and B blurred over the output.
void VxShadowPassExecute(VxScreenShadowPass* pass);
void VxShadowPassRegisterHooks();
