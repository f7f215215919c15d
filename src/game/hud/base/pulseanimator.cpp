// The pulse animator (see pulseanimator.h).
#include "game/hud/base/pulseanimator.h"

#include "game/shell/gametime.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {
// Step advances a two-phase clock by the frame time and blends base with peak by the resulting
// fraction. SetMode decides which phases may end, sharing elapsed, phase and mode with Step, which
// itself enters the stopped mode.
f32 Ratio(f32 a, f32 b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

f32 PulseAnimator::Step() {
    if (mode == PULSE_STOPPED) {
        value = 0.0f;
        return 0.0f;
    }
    const f32 workBase = mode == PULSE_FALL_TO_ZERO ? 0.0f : base;
    elapsed += GameFrameTime;
    if (phase == 0) {
        // Fall-only mode cannot leave this phase, so its pulse waits here.
        if (elapsed >= riseTime && (mode == PULSE_LOOP || mode == PULSE_RISE_ONLY || mode == PULSE_FALL_TO_ZERO)) {
            phase = 1;
            ++count;
            // Keeps the overshoot: 1.1 s against a 1 s rise starts the fall at 0.1 s.
            elapsed -= riseTime;
        }
    } else if (phase == 1) {
        if (elapsed >= fallTime && (mode == PULSE_LOOP || mode == PULSE_FALL_ONLY)) {
            phase = 0;
            elapsed -= fallTime;
        }
    }
    f32 f = 0.0f;
    if (phase == 0)
        f = Ratio(elapsed, riseTime);
    else if (phase == 1)
        f = peak - Ratio(elapsed, fallTime);
    if (f < 0.0f) f = 0.0f;
    if (f > peak) f = peak;
    f32 out = (1.0f - f) * workBase + f * peak;
    if (out <= 0.0f) {
        out = 0.0f;
        if (mode == PULSE_FALL_TO_ZERO) mode = PULSE_STOPPED;
    }
    if (sineShaping == 1) out = VxAngSin((VxAngle)(out * 32768.0f));
    value = out;
    return out;
}

void PulseAnimator::SetMode(s32 m) {
    if ((m == PULSE_FALL_TO_ZERO && mode == PULSE_STOPPED) || m == mode) return;
    // With base 0.2, peak 1 and a 2 s rise, elapsed becomes -0.5; Step clamps the negative
    // fraction to 0.
    if (mode == PULSE_STOPPED) {
        // The rise starts again as if it had begun at the base.
        elapsed = -Ratio(base, Ratio(peak - base, riseTime));
        phase = 0;
        mode = PULSE_LOOP;
        return;
    }
    if (phase == 0 || phase == 1) {
        const f32 limit = phase == 0 ? riseTime : fallTime;
        // Elapsed keeps growing in a held phase; unclamped, the surplus would carry into the next
        // one.
        if (elapsed > limit) elapsed = limit;
        if (elapsed < 0.0f) elapsed = 0.0f;
    }
    mode = m == PULSE_RESET ? PULSE_LOOP : m;
}
