/*
 * Checks that a push and a pop bring back the lights in the render-state block, and that a push
 * onto a full stack or a pop from an empty one is refused. The stack and its current record are
 * module globals, so the fixture resets them before each test.
 */
#include "vx2api/vx3d/pc/vxlightstate.h"

#include <gtest/gtest.h>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class LightStateTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        VxSineTableInit();
        VxRndrSetCameraSource(nullptr);
        VxRenderStateInit();
        VxRndrLights = VxRndrLighting{};
        VxRndrLightingStateReset();
    }
};

TEST_F(LightStateTest, APopPutsBackTheAmbientAndTheStoredLights) {
    const VxVec level{0.4f, 0.4f, 0.4f}, tint{2.0f, 0.0f, 0.0f};
    const VxVec d[3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, c[3] = {{1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}};
    VxRndrSetAmbientColour(&level);
    VxRndrStoreDirectionalLights(&d[0], &c[0], &d[1], &c[1], &d[2], &c[2]);
    const VxVec storedColour = VxRndrState.lightColour[1];
    ASSERT_EQ(VxRndrPushLightingState(), 1);
    // Changes the block alone. The push recorded currentAmbient, 0.4, so the pop stores 0.4 times
    // 0.5, which is 0.2.
    VxRndrSetAmbientLight(&tint);
    const VxVec other[3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    VxRndrSetDirectionalLights(&d[0], &other[0], &d[1], &other[1], &d[2], &other[2]);
    // The directional lights are re-applied too, because the store call above marked them as
    // stored; light 1 returns to 0.5 halved, 0.25.
    ASSERT_EQ(VxRndrPopLightingState(), 1);
    EXPECT_FLOAT_EQ(VxRndrState.ambient.x, 0.4f * VX_LIGHT_SCALE);
    EXPECT_FLOAT_EQ(VxRndrState.lightColour[1].x, storedColour.x);
    EXPECT_FLOAT_EQ(VxLightingCurrent.directions[0].y, -1.0f);
}

TEST_F(LightStateTest, AFullStackAndAnEmptyOneAreRefusedWithAWarning) {
    EXPECT_EQ(VxRndrPopLightingState(), 0);
    for (int i = 0; i < VX_LIGHTING_STACK_DEPTH; ++i) EXPECT_EQ(VxRndrPushLightingState(), 1);
    EXPECT_EQ(VxRndrPushLightingState(), 0);
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_NE(reports_[0].find("VxRndrPopLightingState tried to pop an empty stack"), std::string::npos);
    EXPECT_NE(reports_[1].find("VxRndrPushLightingState reached stack limit"), std::string::npos);
}

}  // namespace
