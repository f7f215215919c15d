#pragma once
// Applying the viewport and the current camera to the device, the camera's
// projection, and the point transforms of the box test (see
// vxcamapply.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// The pending viewport to the device: the part on the screen in pixels,
// the clip correction of a viewport reaching beyond the screen, the screen
// matrix and the 2D mapping factors. Nothing when none is pending.
void VxRndrApplyViewport();
// Start-up: the current viewport from the device's, applied.
void VxRndrInitViewport();
// The screen matrix from the screen size and the viewport's minimum depth.
void VxRndrUpdateScreenMatrix();

// The view and projection matrices as the device's view and projection
// transforms.
void VxCameraApply(const VuMtx* view, const VuMtx* projection);
// A left-handed perspective projection (c = cot(fov / 2) from the sine
// table: [0][0] c x aspect, [1][1] c, [2][2] far / (far - near), [2][3] 1,
// [3][2] -near x far / (far - near)) with the viewport's clip correction
// applied: its scales multiply [0][0] and [1][1], its offsets replace [2][0]
// and [2][1].
void VxCameraProjection(VuMtx* out, f32 fov, f32 aspect, f32 zNear, f32 zFar);

// The box test's transforms of points by the upper 4 x 3 part of a matrix:
// n points (four at a time, then the rest), and eight at once on the
// vector unit. Both give the same results.
void VxCameraTransformPoints(VxVec* out, const VxVec* points, s32 count, const VuMtx* matrix);
void VxCameraTransformPoints8(VxVec* out, const VxVec* points, const VuMtx* matrix);
// The box test's path: 1 the vector path (the default where the processor
// has one), 0 the scalar one. Returns the previous setting.
int VxCameraSetVectorPath(int on);
int VxCameraVectorPath();
