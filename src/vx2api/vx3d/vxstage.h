#pragma once
// Render stages: the clear request, the end of a stage with its shadow
// capture, the frame's list of recorded stages, and the screen overlays
// drawn as stages of their own (see vxstage.cpp).
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

constexpr u32 VX_FRAME_STAGES_MAX = 32;     // stages recorded in one frame
constexpr s32 VX_OVERLAY_MATERIAL_CLASS = 22;
constexpr int VX_OVERLAY_MODES = 3;

// ORs the flags into the pending stage's clear flags, stores colour and
// depth, and records the viewport's scale and origin on the screen.
void VxRenderClear(u32 flags, u32 colour, f32 depth);
// Ends the pending stage: snapshots its display scenes (or hands them to the
// shadow-map set it captures into) and appends a copy of the block to the
// frame's list. A frame that records more than 32 stages loses the rest,
// with a warning.
void VxRenderStageEnd();

// The frame's recorded stages; the frame draw empties the list after
// replaying it.
VxRenderStage* VxRndrFrameStages(s32* count);
void VxRndrFrameStagesClear();

// The stencil mask (the HUD radar's round window on its map): the mask
// quad, a textured rectangle in 2D coordinate mode 0 (the 640 x 224
// screen), clears the stencil mask bit over the rectangle and sets it where
// the texture's alpha is above one half; the masked stage that follows
// draws only where the bit is set, until it ends. Beginning and ending a
// masked stage end the stage in progress and begin the next, which keep
// their order in the frame. The mask's two materials are made on first use.
void VxRndrMaskQuad2D(f32 x, f32 y, f32 width, f32 height, f32 u0, f32 v0, f32 u1, f32 v1, s32 texture);
void VxRndrMaskedStageBegin();
void VxRndrMaskedStageEnd();
VxMaterial* VxRndrMaskMaterial(int which);  // 0 the clear, 1 the set; null before the first mask

// Start-up: the two overlay materials (created once) and the full-screen
// sub-window.
void VxRndrOverlayInit();
VxMaterial* VxRndrOverlayMaterial(int which);  // 0 the mask, 1 the picture
// A masked picture as a stage of its own: the mask rectangle, then the
// picture rectangle over it, in the 2D coordinate mode the index chooses
// (0 to 2; another index is refused).
void VxRndrDrawOverlay(s32 texture, f32 maskX, f32 maskY, f32 maskWidth, f32 maskHeight, f32 imageX, f32 imageY,
                       f32 imageWidth, f32 imageHeight, s32 modeIndex);
