// Byte layouts of the scene side's records.
#include <gtest/gtest.h>

#include <cstddef>

#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vx3d/vxviewport.h"

namespace {

// Pins byte offsets of chosen camera, viewport and texture animation node fields, so that adding,
// removing or resizing a member ahead of one of them fails here.
TEST(VxSceneRecords, CameraAndViewportFields) {
    EXPECT_EQ(offsetof(VxCamera, fov), 64u);
    EXPECT_EQ(offsetof(VxCamera, zFar), 76u);
    EXPECT_EQ(offsetof(VxCamera, scaleX), 88u);
    EXPECT_EQ(offsetof(VxCamera, viewScale), 108u);
    EXPECT_EQ(offsetof(VxViewport, value), 24u);
    EXPECT_EQ(offsetof(VxTexAnimNode, next), 4u);
}

}  // namespace
