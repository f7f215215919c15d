#pragma once
// The rain driver: one emitter of the "GORV_RAIN" effect whose drops it
// writes itself, every frame, in a band in front of the camera. See rain.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr const char* RAIN_TYPE_NAME = "GORV_RAIN";
constexpr s32 RAIN_PARTICLES = 640;          // 20 chunks
constexpr f32 RAIN_MARKER = 123456.0f;        // the saved matrix before the first frame
constexpr f32 RAIN_LIFE_RATE = 106.66666f;    // a drop lives 0.6 s
constexpr f32 RAIN_FALL = -15.0f;
constexpr f32 RAIN_JUMP = 1.0f;               // a camera move beyond this on an axis is a cut

struct RainState {
    s32 emitter;     // -1 none
    u32 enabled;
    f32 strength;    // 0 to 1
    VuMtx lastCamera;  // its first word holds the marker until the first frame
};
extern RainState g_rain;

// Back to the start: no emitter, enabled, strength 0, the marker.
void RainReset();
// The strength, clamped to 0..1; a value that is no number gives 0.
void RainSetStrength(f32 strength);
// The per-frame driver (the shell's overlay stage); paused writes no drops.
void RainUpdate(u32 paused);
// The drops written a frame at a strength.
int RainDropsPerFrame(f32 strength);
