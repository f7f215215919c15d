// The layout values of the two screen shapes (see hudlayout.h).
#include "game/hud/base/hudlayout.h"

// Holds the current layout and recomputes it from the 4:3 tables below. The initial values equal
// the 4:3 result, so a reader that runs before the first compute still gets a usable layout.
HudLayout g_hudLayout = {{0.75f, 0.75f}, {1.0f, 1.2f, 1.3f}, {-174.0f, 155.0f, 13.0f, 96.0f, 18.0f},
                         {19.0f, 155.0f, 36.0f, 30.0f, 18.0f}, 1.0f, {1.0f, 1.0f, 1.0f}, kHudPieceDepthFactor, 0};

namespace {

const f32 kCameraScale[2] = {0.75f, 0.75f};
const f32 kCameraScales[3] = {1.0f, 1.2f, 1.3f};
const f32 kEnergyPanel[kHudPanelPlacement] = {-174.0f, 155.0f, 13.0f, 96.0f, 18.0f};
const f32 kAllyPanel[kHudPanelPlacement] = {19.0f, 155.0f, 36.0f, 30.0f, 18.0f};

// Works from the constant tables, not the previous output, so computing each frame does not shrink
// the values further. At r 0.5625 a box width of 96 becomes (72 + 96) / 2 = 84.
void Place(f32* out, const f32* narrow, int n, bool wide, f32 r) {
    for (int i = 0; i < n; ++i) out[i] = wide ? (r * narrow[i] / 0.75f + narrow[i]) * 0.5f : narrow[i];
}

}  // namespace

void HudLayoutCompute(HudLayout* out, bool wide, f32 r) {
    if (!out) return;
    // The negated test also catches NaN, and it keeps r from being a zero divisor below.
    if (!(r > 0.0f)) r = 0.75f;  // no display answer: the 4:3 shape
    Place(out->cameraScale, kCameraScale, 2, wide, r);
    Place(out->cameraScales, kCameraScales, 3, wide, r);
    Place(out->energyPanel, kEnergyPanel, kHudPanelPlacement, wide, r);
    Place(out->allyPanel, kAllyPanel, kHudPanelPlacement, wide, r);
    out->hudScale = wide ? 0.75f / r : 1.0f;
    for (f32& f : out->further) f = 1.0f;
    out->pieceDepth = kHudPieceDepthFactor;
    out->wide = wide ? 1 : 0;
}
