#pragma once
// A copy of a registered scene display for a scene loaded in several
// copies (see vxdisplaycopy.cpp).
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vxcore/vxtypes.h"

// Copies the display into [*cursor, end), every part 16-aligned: its own
// items, batches (with draw-state records and tail items), batch materials,
// display scenes, code and batch bit arrays, scroll node, a zeroed 408-byte
// render-state block and the per-display word; the entry, object and
// distance tables stay shared. The copy names the scene given (the
// original's when null) and is registered and marked as a copy inside the
// display-list lock: the frame end reads registered displays, and a loader
// makes copies on the worker.
// Null (with a warning, the cursor left as it was) when it does not fit or
// cannot be registered.
VxSceneDisplay* VxSceneDisplayCopy(VxSceneDisplay* display, u8** cursor, u8* end, VxScene* scene = nullptr);

constexpr u32 VX_DISPLAY_RENDER_STATE_SIZE = 408;
