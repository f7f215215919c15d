// pedmarker: the pedestrians' marker style (pedmarker.h).
#include "game/vehicles/base/pedmarker.h"

namespace {

PedMarkerState g_styles[2];

// Any state but 1 falls back to entry 0, so the index stays within the array.
const PedMarkerState& Style(u32 state) { return g_styles[state == 1 ? 1 : 0]; }

}  // namespace

// Unlike the reads, a write to another state is dropped and doesn't fall back to state 0.
void PedMarkerSetStyle(u32 state, const PedMarkerState& style) {
    if (state <= 1) g_styles[state] = style;
}

const void* PedMarkerImage(u32 state) { return Style(state).image; }
f32 PedMarkerSize(u32 state) { return Style(state).size; }
u32 PedMarkerColour(u32 state) { return Style(state).colour; }
// Alpha 0x80 with scale 0.5 gives 128 x 0.5 / 255, about 0.25. The result isn't clamped.
f32 PedMarkerOpacity(u32 state) { return (f32)(Style(state).colour >> 24) * Style(state).alphaScale / 255.0f; }
