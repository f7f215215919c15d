#pragma once
// The shockwave module: one sonic-boom wave, a VFX sequence followed by up to
// five explosion rings of growing radius. See shockwaves.cpp.
#include "game/shell/thing.h"
#include "vx2api/vxmath/vxvec.h"

constexpr f32 SHOCKWAVE_TIME = 0.8f;          // seconds a wave lasts at most
constexpr f32 SHOCKWAVE_INTERVAL = 0.16f;     // between two rings
constexpr f32 SHOCKWAVE_SPACING = 18.0f;      // each ring this much wider
constexpr f32 SHOCKWAVE_FIRST_RADIUS = 10.0f;
constexpr int SHOCKWAVE_RINGS = 5;
constexpr s32 SHOCKWAVE_EFX = 100;            // EFX_SONICBOOM
constexpr u32 SHOCKWAVE_ACTIVE = 1u << 0;
constexpr u32 SHOCKWAVE_JUST_STARTED = 1u << 1;

class ShockWaves : public thing {
public:
    ShockWaves();
    ~ShockWaves() override;
    void Process(ThingContext* context, VxPad** pads) override;

    // Sets the wave off at a position (a running one moves and starts again;
    // the rings it already set off still count).
    void Start(const VuVec* position);
    void Update();

    VuVec position;
    s32 vfx = -1;      // the VFX player's slot, -1 none
    f32 timer = 0.0f;  // seconds left
    f32 rings = 0.0f;  // rings set off
    u32 flags = 0;

private:
    void Stop();
};

// The level's one module, made in the level heap (at the cursor when given)
// when there is none; null when the heap is full.
ShockWaves* ShockWavesGet(u8** cursor = nullptr, u8** end = nullptr);
