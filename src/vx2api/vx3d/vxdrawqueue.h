#pragma once
// The frame draw: the recorded render stages of a frame turned into device
// work, with the post-effect chain and the present; the renderer's device
// resources made at start-up (see vxdrawqueue.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_SCREEN_QUAD_VERTICES = 4;
constexpr u32 VX_SCREEN_QUAD_STRIDE = 28;          // x, y, z, rhw, colour, u, v
constexpr u32 VX_SCREEN_QUAD_COLOUR = 75u << 24;   // black at alpha 75
constexpr u32 VX_STAGE_STENCIL_CLEAR = 0x60;
constexpr s32 VX_DRAW_TIMEBAR = -1;                // the default bar
constexpr s32 VX_DRAW_MARK_FRAME = 0;
constexpr s32 VX_DRAW_MARK_QUEUE = 5;

// Draws the frame's stages and presents when present is non-zero. Returns 1.
int VxRndrDrawQueue(int present);
// The hook (when given) first, then the draw.
int VxRndrDrawQueueWithHook(int present, void (*hook)());

// Start-up (from VxStreamSetup through the renderer hooks): the screen quad,
// the shadow-volume defaults and the screen overlays.
void VxRndrCreateDeviceResources();
// The pre-transformed full-screen quad of the darkening pass, made again
// after a device reset.
void VxRndrCreateScreenQuad();
D3d9VertexBuffer* VxRndrGetScreenQuad();
void VxRndrReleaseScreenQuad();
// Frames drawn since start-up (the sway reads it).
u32 VxRndrFrameCount();
// Registers the start-up entry in the renderer hooks.
void VxFrameDrawRegisterHooks();
