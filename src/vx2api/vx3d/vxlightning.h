#pragma once
// Lightning bolts: queued by game code during the frame and drawn once as
// screen-space ribbons in a render stage of their own (see vxlightning.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxMaterial;

constexpr int VX_LIGHTNING_MAX = 16;

struct VxLightningBolt {
    VxVec start;
    VxVec end;
    VxVec sag;
    f32 width;
    f32 segmentLength;
    f32 jitter;
    f32 sagAmplitude;
    u8 type;
    u8 pad[3];
    u32 colour;      // byte 0 red, byte 2 blue, every channel doubled
    u32 spare;
    u32 seed;        // 0: drawn without jitter
};
static_assert(sizeof(VxLightningBolt) == 68, "bolt record layout");

void VxRndrSetLightningParams(VxMaterial* material, f32 uStart, f32 vSide1, f32 uEnd, f32 vSide2);
// Queues a bolt (colour 0xAARRGGBB); nothing once 16 are queued.
void VxRndrAddLightning(u8 type, const VxVec* start, const VxVec* end, const VxVec* sag, f32 width,
                        f32 segmentLength, f32 jitter, f32 sagAmplitude, u32 colour);
// Draws the queued bolts; with redraw set, the previous frame's again.
void VxRndrDrawLightning(int redraw);
// The game shell's per-frame effect step: the bolts, then the pending
// stage's shadow-volume request.
void VxRndrDrawFrameEffects(int redraw);

// What tests and tools read back.
const VxLightningBolt* VxRndrLightningBolts(s32* count, s32* previousCount);
u32 VxRndrLightningDraws();
void VxRndrLightningReset();  // start-up state (tests)
