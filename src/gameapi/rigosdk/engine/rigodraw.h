#pragma once
// The kit's debug drawing primitives. They reach the renderer through a sink
// of function pointers that the side owning the renderer installs; with no
// sink (tests, headless runs) nothing is drawn.
#include "vx2api/vxcore/vxtypes.h"

struct RigoDrawSink {
    // Screen text at (x, y) in the kit's text units.
    void (*text2D)(f32 x, f32 y, const char* text, f32 scale, u32 colour);
};

// Installs the sink (copied); null removes it.
void RigoDrawSetSink(const RigoDrawSink* sink);

// Null text draws nothing.
void RigoDrawText2D(f32 x, f32 y, const char* text, f32 scale, u32 colour);
