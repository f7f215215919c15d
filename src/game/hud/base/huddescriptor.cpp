// The descriptor table and its transition.
//
// A window moves from its hidden to its shown state in 1 / rate seconds:
// t runs linearly and the current state follows the eased value
// s = (sin((2t - 1) x a quarter turn) + 1) / 2, which leaves both ends with
// zero slope. At either end the current state takes that half outright (the
// rotation is left as the blend last put it).
#include "game/hud/base/huddescriptor.h"

#include <cmath>

#include "vx2api/vxmath/vxtrig.h"

// Holds one shared array of rows, each blended between a shown and a hidden state taken from a
// constant table. HudDescriptorsReset has to run first to fill the rows; HudDescriptorRow then
// hands out pointers into the array, and HudDescriptorStep moves such a row by the caller's time
// step. Whoever asks for the same row shares its t and current state, so two steps in one frame
// move it twice as far.
HUDDescriptor g_hudDescriptors[kHudDescriptorRows];

namespace {

// The table fills these by position, so the field order must match its columns.
struct Half {
    f32 x, y;
    s32 rx, ry, rz;
    f32 rate, scale, alpha, v2, v3;
};
struct Row {
    Half shown, hidden;
};

// Rows 0 to 18; row 19 belongs to no window and stays empty.
const Row kRows[kHudDescriptorRows - 1] = {
    {{1.095f, -0.615f, 0, 0, 0, 1.6f, 0.0565f, 1, 0, 0}, {1.095f, -0.615f, 0, 0, 0, 1.6f, 0.0565f, 0, 0, 0}},
    {{0.76f, 1.07f, 0, 0, 0, 1.6f, 0.04f, 1, 0, 0}, {0.76f, 1.07f, -21845, 0, 0, 1.6f, 0.04f, 1, 0, 0}},
    {{0, 0.6f, 0, 0, 0, 1.2f, 0.3f, 1, 0, 0}, {0, 1.6f, 0, 0, 0, 1.2f, 0.3f, 1, 0, 0}},
    {{-0.82f, -0.66f, 0, -2731, 0, 3, 0.08f, 1, 0, 0}, {-1.16f, -0.66f, 0, -2731, 0, 3, 0.08f, 1, 0, 0}},
    {{-0.25f, 0.84f, 0, 0, 0, 1.8f, 0.036f, 1, 0, 0}, {-0.25f, 1.22f, 0, 0, 0, 1.8f, 0.036f, 1, 0, 0}},
    {{-0.85f, -0.9f, 0, 0, 0, 1.6f, 0.018f, 1, 0, 0}, {-1.2f, -1.25f, 0, 0, 0, 1.6f, 0.018f, 1, 0, 0}},
    {{0, 0, 0, 0, 0, 2, 0.04f, 1, 0, 0}, {0, 0, 0, 0, 0, 2, 0.04f, 1, 0, 0}},
    {{0, 0, 0, 0, 0, 2, 0.0091f, 1, 0, 0}, {0, 1.5f, 0, 0, 0, 2, 0.0091f, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 2, 0.0091f, 1, 0, 0}, {1.5f, 0, 0, 0, 0, 2, 0.0091f, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 2, 0.0091f, 1, 0, 0}, {0, -1.5f, 0, 0, 0, 2, 0.0091f, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 2, 0.0091f, 1, 0, 0}, {-1.5f, 0, 0, 0, 0, 2, 0.0091f, 0, 0, 0}},
    {{0, -0.05f, 0, 0, 0, 2, 0.0091f, 1, 0.05f, 0.19f}, {0, -0.05f, 0, 0, 0, 2, 0.0091f, 0, 0.05f, 0.19f}},
    {{0, -0.73f, 0, 0, 0, 3, 0.0091f, 1, 0.056f, 0.03f}, {0, -1.4f, 0, 0, 0, 3, 0.0091f, 0, 0.056f, 0}},
    {{-0.77f, -0.7f, 0, 0, 0, 2, 0.012f, 1, 0, 0}, {-0.77f, -0.7f, 0, 0, 0, 2, 0.012f, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 1, 0.0091f, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0.0091f, 0, 0, 0}},
    {{-0.8f, 0.65f, 0, 0, 0, 1.6f, 0.02f, 1, 0, 0}, {-1.4f, 0.65f, 0, 0, 0, 1.6f, 0.02f, 0, 0, 0}},
    {{0.87f, 0.65f, 0, 0, 0, 1.6f, 0.018f, 1, 0, 0}, {1.4f, 0.65f, 0, 0, 0, 1.6f, 0.018f, 1, 0, 0}},
    {{0, 0, 0, 0, 0, 1, 0.0091f, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0.0091f, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 1, 0.0091f, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0.0091f, 0, 0, 0}},
};

HUDState StateOf(const Half& h) {
    return HUDState{{h.x, h.y, 0.0f, 1.0f}, {h.rx, h.ry, h.rz}, h.rate, h.scale, h.alpha, h.v2, h.v3};
}

f32 Blend(f32 shown, f32 hidden, f32 s) { return shown * s + hidden * (1.0f - s); }

// The rate is not copied, because HudDescriptorStep has already set it for the current direction.
void TakeHalf(HUDState* current, const HUDState& half) {
    for (int i = 0; i < 4; ++i) current->position[i] = half.position[i];
    current->scale = half.scale;
    current->alpha = half.alpha;
    current->value2 = half.value2;
    current->value3 = half.value3;
}

}  // namespace

// An index out of range gives null, which HudDescriptorStep accepts.
HUDDescriptor* HudDescriptorRow(int type) {
    return (type >= 0 && type < kHudDescriptorRows) ? &g_hudDescriptors[type] : nullptr;
}

// Pointers handed out earlier stay valid, but the rows they point to lose their progress.
void HudDescriptorsReset() {
    for (int i = 0; i < kHudDescriptorRows; ++i) {
        HUDDescriptor& d = g_hudDescriptors[i];
        d = HUDDescriptor{};
        if (i < kHudDescriptorRows - 1) {
            d.shown = StateOf(kRows[i].shown);
            d.hidden = StateOf(kRows[i].hidden);
        }
        // Apart from this, the current state keeps its defaults until a first step.
        d.current.position[3] = 1.0f;
        d.t = 0.0f;
    }
}

// Turning round midway carries on from the present t. At rate 2, a step of 0.125 s changes t by
// 0.25.
void HudDescriptorStep(HUDDescriptor* d, int show, f32 dt) {
    if (!d) return;
    if (show) {
        d->current.rate = d->shown.rate;
        d->t += d->shown.rate * dt;
    } else {
        d->current.rate = d->hidden.rate;
        d->t -= d->hidden.rate * dt;
    }
    // Clamping makes a long frame land exactly on an end, which the two tests below rely on.
    if (d->t < 0.0f) d->t = 0.0f;
    if (d->t > 1.0f) d->t = 1.0f;
    if (d->t <= 0.0f) {
        TakeHalf(&d->current, d->hidden);
        return;
    }
    if (d->t >= 1.0f) {
        TakeHalf(&d->current, d->shown);
        return;
    }
    // For t = 0.25 the angle is -8192, its sine about -0.707 and s about 0.146.
    const VxAngle a = (VxAngle)((2.0f * d->t - 1.0f) * 16384.0f);
    const f32 s = (VxAngSin(a) + 1.0f) * 0.5f;
    HUDState& c = d->current;
    for (int i = 0; i < 4; ++i) c.position[i] = Blend(d->shown.position[i], d->hidden.position[i], s);
    // Rotations are whole numbers, so they are blended as floats and rounded: halfway between 0
    // and -21845 gives -10923.
    for (int i = 0; i < 3; ++i)
        c.rotation[i] = (s32)std::lround(Blend((f32)d->shown.rotation[i], (f32)d->hidden.rotation[i], s));
    c.scale = Blend(d->shown.scale, d->hidden.scale, s);
    c.alpha = Blend(d->shown.alpha, d->hidden.alpha, s);
    c.value2 = Blend(d->shown.value2, d->hidden.value2, s);
    c.value3 = Blend(d->shown.value3, d->hidden.value3, s);
}
