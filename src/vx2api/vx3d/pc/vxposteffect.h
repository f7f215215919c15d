#pragma once
// Post effects: the separable screen blur, and the drawing of the bloom,
// speed-blur and screen-filter passes (see vxposteffect.cpp).
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Registers the programs receive (vertex unless named pixel).
constexpr u32 VX_BLUR7_TAPS = 160;            // seven (x, y, weight, 0)
constexpr u32 VX_BLUR7_SCALE = 173;
constexpr u32 VX_BLUR7_EDGE = 128;
constexpr u32 VX_BLUR4_TAPS = 0;              // four (x, y, 0, 0)
constexpr u32 VX_BLUR4_SCALE = 4;
constexpr u32 VX_BLUR4_EDGE = 0;
constexpr u32 VX_BLUR4_WEIGHTS = 0;           // pixel
constexpr u32 VX_BLOOM_REGISTERS_1[4] = {0, 1, 2, 3};
constexpr u32 VX_BLOOM_REGISTERS_2[4] = {130, 136, 137, 138};
constexpr u32 VX_BLOOM_VIEW = 12;             // four rows
constexpr u32 VX_BLOOM_PROJECTION = 49;
constexpr u32 VX_BLOOM_FRUSTUM = 50;
constexpr u32 VX_BLOOM_BLUR_STAGE = 3;
constexpr u32 VX_SPEED_BLUR_REGISTER_1 = 0;
constexpr u32 VX_SPEED_BLUR_REGISTER_2 = 128;
constexpr u32 VX_FILTER_PARAMS = 138;         // pixel, then the seven offsets
constexpr u32 VX_TRAIL_WEIGHT = 138;          // pixel
constexpr f32 VX_MOTION_LIMIT = 0.02f;        // of the motion vector in x and y
constexpr f32 VX_MOTION_DEPTH_SCALE = -0.024f;
constexpr f32 VX_MOTION_MIN_W = 0.1f;
constexpr f32 VX_MOTION_FACTOR = 40000.0f;

// Blurs source (at its level) into destination: levels steps, each a
// horizontal pass into pass target A, edge strips where the destination is
// smaller than A, and a vertical pass into the destination's level, passes
// times over. With the same-surface flag the steps write the destination's
// levels destinationLevel + i; without it destination is an array of
// surfaces, one a step. The seven-tap filter at capability level 2 and
// above with the pair given, the four-tap filter and its own pair below.
// Returns the level count.
u32 VxRndrBlur(VxSurface* source, u32 sourceLevel, VxSurface* destination, u32 destinationLevel, u32 passes,
               u32 levels, int sameSurface, f32 weight, VxProgramPair* pair);
u32 VxRndrBlurSevenTap(VxSurface* source, u32 sourceLevel, VxSurface* destination, u32 destinationLevel, u32 passes,
                       u32 levels, int sameSurface, f32 weight, VxProgramPair* pair);
u32 VxRndrBlurFourTap(VxSurface* source, u32 sourceLevel, VxSurface* destination, u32 destinationLevel, u32 passes,
                      u32 levels, int sameSurface, f32 weight, VxProgramPair* pair);

// The speed blur's screen motion vector from its block's view-projections:
// (x, y, z, 0), or (0, 0, 0, 1) for a point behind the previous camera.
void VxSpeedBlurMotionVector(const VxSpeedBlurPass* pass, VxVec4* out);

// The drawing of the passes (their Execute).
void VxBloomPassExecute(VxRenderPass* pass);
void VxSpeedBlurPassExecute(VxRenderPass* pass);
void VxFilterPassExecute(VxRenderPass* pass);
void VxTrailPassExecute(VxRenderPass* pass);
// The filter's seven tap offsets (pow((i + 1) / 7, e) - 0.5) x s, s = b / a
// (0 for a of 0).
void VxFilterPassOffsets(const VxFilterPass* pass, f32* scale, f32 offsets[VX_RADIAL_TAPS]);
// The trail's cumulative normalised weights, one a tap.
void VxTrailPassWeights(const VxTrailPass* pass, f32* weights);
