#pragma once
// How far a top-level window has opened, in seconds of its animation: the
// zone text waits for its window to have closed before it counts down.
#include "vx2api/vxcore/vxtypes.h"

// The window's progress (0 closed, its duration when fully open); 0 when
// there is no manager or no such window in the visible databanks.
f32 GuiWindowFade(const char* name);
