#pragma once
// The sub-window: one rectangle of the 640 x 224 virtual screen drawn as if
// it were the whole screen (screenshot tiles, the full-screen quad). The
// camera load scales and shifts the projection by it; the viewport places
// viewports inside it.
#include "vx2api/vxcore/vxtypes.h"

struct VxSubWindow {
    f32 left, top, right, bottom;  // the rectangle drawn
    f32 s0, t0, s1, t1;            // where viewports are placed
    f32 stepX, stepY;              // (s1 - s0) / 640, (t1 - t0) / 224
    f32 scaleX, scaleY;            // 640 / (right - left), 224 / (bottom - top)
    f32 offsetX, offsetY;          // added after the scale
};
extern VxSubWindow VxRndrSub;      // the whole screen at start

// An empty rectangle is refused with a warning and changes nothing.
void VxRndrSetSubWindow(f32 left, f32 top, f32 right, f32 bottom, f32 s0, f32 t0, f32 s1, f32 t1);
