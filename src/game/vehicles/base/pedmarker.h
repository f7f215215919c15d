#pragma once
// The two-state marker style the HUD draws over pedestrians: per state an
// image record, a size, a packed colour (alpha in the top byte) and an alpha
// scale. The HUD sets the two states (PedMarkerSetStyle) and reads them back
// through the accessors; a state other than 0 or 1 reads state 0. Until a
// state is set it has no image, size 0 and a clear colour.
#include "vx2api/vxcore/vxtypes.h"

struct PedMarkerState {
    const void* image = nullptr;  // the HUD's image record
    f32 size = 0.0f;
    u32 colour = 0;
    f32 alphaScale = 0.0f;
};

void PedMarkerSetStyle(u32 state, const PedMarkerState& style);
const void* PedMarkerImage(u32 state);
f32 PedMarkerSize(u32 state);
u32 PedMarkerColour(u32 state);
// The colour's alpha byte x the state's alpha scale / 255.
f32 PedMarkerOpacity(u32 state);
