#pragma once
// The record of one render stage: 132 words that game code fills before the
// stage is recorded and the frame draw reads back. Words hold integers,
// floats or a pointer as their index says.
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_STAGE_WORDS = 132;

// Clear flags.
constexpr u32 VX_CLEAR_COLOUR = 0x100;
constexpr u32 VX_CLEAR_DEPTH = 0x200;
constexpr u32 VX_CLEAR_STENCIL = 0x800;
constexpr u32 VX_CLEAR_STENCIL2 = 0x1000;

// Word indices.
constexpr int VX_STAGE_NUMBER = 0;           // display-scene stage, -1 none
constexpr int VX_STAGE_SHADOW_VOLUMES = 1;
constexpr int VX_STAGE_CLEAR_FLAGS = 2;
constexpr int VX_STAGE_CLEAR_COLOUR = 3;
constexpr int VX_STAGE_CLEAR_DEPTH = 4;
constexpr int VX_STAGE_VIEW_SCALE_X = 5;     // the viewport relative to the screen
constexpr int VX_STAGE_VIEW_SCALE_Y = 6;
constexpr int VX_STAGE_VIEW_ORIGIN_X = 7;    // its origin in screen pixels
constexpr int VX_STAGE_VIEW_ORIGIN_Y = 8;
constexpr int VX_STAGE_CAPTURE = 14;
constexpr int VX_STAGE_CAPTURE_SET = 15;     // a shadow-map set
constexpr int VX_STAGE_CAPTURE_MAP = 16;     // -1 after the reset
constexpr int VX_STAGE_SCREEN_SHADOW = 18;
constexpr int VX_STAGE_SCREEN_SHADOW_PARAM = 19;
constexpr int VX_STAGE_BLOOM = 20;           // 21 words, the request first
constexpr int VX_STAGE_BLOOM_WORDS = 21;
constexpr int VX_STAGE_PASS8 = 41;           // request of the pass with flag 8
constexpr int VX_STAGE_SPEED_BLUR = 96;      // request
constexpr int VX_STAGE_VIEWPROJ = 97;        // 16 floats
constexpr int VX_STAGE_PREV_VIEWPROJ = 113;  // 16 floats
constexpr int VX_STAGE_FRAME_TIME = 129;
constexpr int VX_STAGE_BLUR_STRENGTH = 130;
constexpr int VX_STAGE_MASKED = 131;         // 1: drawn only inside the stencil mask (vxstage.h)

// One block seen as words, signed words or floats.
union VxRenderStage {
    u32 word[VX_STAGE_WORDS];
    s32 sword[VX_STAGE_WORDS];
    f32 f[VX_STAGE_WORDS];
};
static_assert(sizeof(VxRenderStage) == VX_STAGE_WORDS * 4, "render stage layout");
