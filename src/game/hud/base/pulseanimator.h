#pragma once
// A value that rises from a base to a peak and falls back, in one of six
// modes: 0 loop, 1 fall only, 2 rise only, 3 reset (stored as 0), 4 fall to
// zero and stop, 5 stopped (output 0). The sub-mission counter, the
// sub-mission screen and the reticle pulse their alphas with it. It runs on
// the game frame time; a zero rise or fall time gives a fraction of 0.
#include "vx2api/vxcore/vxtypes.h"

enum PulseMode : s32 {
    PULSE_LOOP = 0,
    PULSE_FALL_ONLY = 1,
    PULSE_RISE_ONLY = 2,
    PULSE_RESET = 3,
    PULSE_FALL_TO_ZERO = 4,
    PULSE_STOPPED = 5,
};

struct PulseAnimator {
    f32 elapsed = 0.0f;
    f32 value = 0.0f;
    f32 base = 0.0f;
    f32 peak = 0.0f;
    f32 riseTime = 0.0f;
    f32 fallTime = 0.0f;
    s32 count = 0;   // rises completed
    s32 phase = 0;   // 0 rising, 1 falling, other values hold
    s32 mode = PULSE_LOOP;
    s32 sineShaping = 0;

    f32 Step();
    void SetMode(s32 m);
};
