#pragma once
// Blending two packed colours channel by channel (red in the lowest byte).
#include "vx2api/vxcore/vxtypes.h"

// a towards b by t (t clamped to 0..1), each of the red, green and blue
// channels clamped to 0..255; the alpha byte is 255.
u32 ColourLerp(u32 a, u32 b, f32 t);
