// Markers on world points: the queue of a frame, the scale by distance and
// the place in front of the camera.
#include "game/hud/hud/markers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vx2api/vxmath/vxtrig.h"

namespace {

TEST(Markers, TheQueueHoldsThirtyTwoForOneFrame) {
    VxSineTableInit();
    Draw3Dto2DManager m;
    for (int i = 0; i < 33; ++i) m.AddMarker(6, VuVec(0, 0, 10), 15.0f, 50.0f, 0, 0, 1, 0, 1.0f);
    EXPECT_EQ(m.count, kMarkersMax) << "the 33rd is dropped";
    m.AddMarker(kMarkerTypes, VuVec(0, 0, 10), 1.0f, 1.0f, 0, 0, 0, 0, 1.0f);
    m.Draw();  // no type model was found: each is skipped
    EXPECT_EQ(m.count, 0) << "without a new call a marker is gone the next frame";
}

TEST(Markers, ModelsSitOnTheLineOfSightScaledByTheirMode) {
    VxSineTableInit();
    struct Case {
        s32 mode;
        f32 distanceToPoint, factor;
    };
    for (const Case& c : {Case{0, 40.0f, 1.0f}, Case{1, 40.0f, 1.0f / 40.0f}, Case{1, 400.0f, 1.0f / 150.0f},
                          Case{2, 3.0f, 1.0f / 6.0f}, Case{2, 10.0f, 0.1f}, Case{2, 50.0f, 1.0f / 20.0f}})
        EXPECT_FLOAT_EQ(c.mode == 0 ? 1.0f : Draw3Dto2DManager::ScaleFactor(c.mode, c.distanceToPoint), c.factor);

    Draw3Dto2DMarker m{};
    m.world = VuVec(30.0f, 0.0f, 40.0f);
    m.size = 2.0f;
    m.distance = 5.0f;
    m.scaleMode = 0;
    VuMtx out;
    Draw3Dto2DManager::MarkerMatrix(m, VuVec(0, 0, 0), &out);
    EXPECT_NEAR(out.m[12], 3.0f, 1e-3f);
    EXPECT_NEAR(out.m[14], 4.0f, 1e-3f);
    // Facing the camera: its forward axis points along the line of sight.
    EXPECT_NEAR(out.m[8] / 2.0f, 0.6f, 2e-3f);
    EXPECT_NEAR(out.m[10] / 2.0f, 0.8f, 2e-3f);
    const f32 len = std::sqrt(out.m[0] * out.m[0] + out.m[1] * out.m[1] + out.m[2] * out.m[2]);
    EXPECT_NEAR(len, 2.0f, 1e-3f);
}

}  // namespace
