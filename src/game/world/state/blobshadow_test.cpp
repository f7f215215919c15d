/*
 * Builds blob shadows over a flat test ground and checks the triangles, colours and refusals that
 * come back. The fixture lays the ground, empties the scorch mark store and reads the eye position
 * from the current camera, so each point is placed relative to the view. One test follows a
 * successful build through to drawing; the other runs a table of inputs that must each give
 * nothing.
 */
#include "game/world/state/blobshadow.h"

#include <cmath>

#include "game/shell/gamestate.h"
#include "game/world/state/scorchmarks.h"
#include "game/world/world_testkit.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

// A flat ground whose top is y = 0, seen from the kit's default view.
class BlobShadowTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AddGround(MakeWorld());
        g_scorchMarks.Reset();
        g_gameState.frameCounter = 1;
        const VxCamera* cam = VxCameraGetCurrent();
        ASSERT_NE(cam, nullptr);
        // Elements 12 to 14 of the camera matrix are its position, the same ones the range test
        // reads.
        eye = VuVec(cam->matrix.m[12], cam->matrix.m[13], cam->matrix.m[14]);
    }
    VuVec eye;
    ScorchMark blob{};
};

TEST_F(BlobShadowTest, ABlobLiesOnTheGroundBelowAtItsOpacityAndTakesNoMarkOfTheStore) {
    const VuVec at(eye.x, 3.0f, eye.z + 10.0f);
    ASSERT_TRUE(BlobShadowBuild(at, 100.0f, VuVec(2.0f, 2.0f, 2.0f), 0.5f, 0.0f, 2000.0f, &blob));
    EXPECT_EQ(blob.material, (u32)SCORCH_SHADOW_CIRCLE);
    ASSERT_GT(blob.triangleCount, 0);
    for (u16 t = 0; t < blob.triangleCount; ++t) {
        EXPECT_EQ(blob.colours[t] >> 24, 127u);
        for (const VuVec& v : blob.triangles[t]) {
            // The lift off the ground varies with the mark's created value: 0.05 for a remainder
            // of 0, up to 0.081 for 31.
            EXPECT_NEAR(v.y, 0.05f + (f32)(blob.created % 32) * 0.001f, 1e-4f);  // just off the ground
            EXPECT_LE(std::fabs(v.x - at.x), 2.0f + 1e-3f);
            EXPECT_LE(std::fabs(v.z - at.z), 2.0f + 1e-3f);
        }
    }
    EXPECT_EQ(g_scorchMarkCount, 0);  // drawn for the frame, not kept
    DrawBlobShadow(at, 100.0f, VuVec(2.0f, 2.0f, 2.0f), 0.5f, 0.0f, 2000.0f);
}

TEST_F(BlobShadowTest, NothingWithoutGroundInReachOutsideTheRangesOrWithoutOpacity) {
    const VuVec size(2.0f, 2.0f, 2.0f);
    // Each row breaks one condition. At height 150 a probe of 100 stops 50 above the ground; a
    // point 10 along z from the eye is at least 10 away, so a far range of 5 refuses it.
    const struct {
        VuVec at;
        f32 probe, opacity, nearRange, farRange;
        const char* why;
    } cases[] = {
        {VuVec(eye.x, 150.0f, eye.z + 10.0f), 100.0f, 1.0f, 0.0f, 2000.0f, "the ground is beyond the probe"},
        {VuVec(eye.x, 3.0f, eye.z + 10.0f), 100.0f, 0.0f, 0.0f, 2000.0f, "no opacity"},
        {VuVec(eye.x, 3.0f, eye.z + 10.0f), 100.0f, 1.0f, 0.0f, 5.0f, "beyond the far range"},
        {VuVec(eye.x, 3.0f, eye.z + 10.0f), 100.0f, 1.0f, 50.0f, 2000.0f, "nearer than the near range"},
        {VuVec(500.0f, 3.0f, 500.0f), 100.0f, 1.0f, 0.0f, 2000.0f, "off the ground's edge"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(BlobShadowBuild(c.at, c.probe, size, c.opacity, c.nearRange, c.farRange, &blob)) << c.why;
}

}  // namespace
