// The sub-window. The offset laid after the scale is scale x (640 - right -
// left) / 640 across and -scale x (224 - bottom - top) / 224 down, which puts
// the rectangle exactly over the screen at every scale (screenshot tiles run
// from half to four times), not only at the whole screen and at scale 2.
#include "vx2api/vx3d/pc/vxsubwindow.h"

#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr f32 kVirtualWidth = 640.0f;
constexpr f32 kVirtualHeight = 224.0f;

}  // namespace

VxSubWindow VxRndrSub = {0, 0, 640, 224, 0, 0, 640, 224, 1, 1, 1, 1, 0, 0};

void VxRndrSetSubWindow(f32 left, f32 top, f32 right, f32 bottom, f32 s0, f32 t0, f32 s1, f32 t1) {
    if (!(right != left) || !(bottom != top)) {
        VX_WARNING("VxRndrSetSubWindow: empty rectangle (%g, %g)-(%g, %g) refused", left, top, right, bottom);
        return;
    }
    VxSubWindow& w = VxRndrSub;
    w.left = left;
    w.top = top;
    w.right = right;
    w.bottom = bottom;
    w.s0 = s0;
    w.t0 = t0;
    w.s1 = s1;
    w.t1 = t1;
    w.stepX = (s1 - s0) / kVirtualWidth;
    w.stepY = (t1 - t0) / kVirtualHeight;
    w.scaleX = kVirtualWidth / (right - left);
    w.scaleY = kVirtualHeight / (bottom - top);
    w.offsetX = w.scaleX * (kVirtualWidth - right - left) / kVirtualWidth;
    w.offsetY = -w.scaleY * (kVirtualHeight - bottom - top) / kVirtualHeight;
}
