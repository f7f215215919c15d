// The shell's shadow entries as the glue fills them: the level state's
// shadow view is a shadow-map set aimed and fitted as the shell asks, and
// the stage words the frame draw reads are the ones the shell sets.
#include "main/shadowglue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "game/shell/renderhooks.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

struct ShadowGlueTest : ::testing::Test {
    ShellRenderHooks r{};
    VxCamera cam{};
    void SetUp() override {
        VxSineTableInit();
        VxShadowMapPoolReset();
        ShadowGlueFill(&r);
        VxCameraSystemInit();
        VxCameraSetDefaults(&cam);
        cam.zNear = 1.0f;
        cam.zFar = 500.0f;
        VxCameraSet(&cam);  // at the origin, looking along +z
        std::memset(&VxRndrPendingStage, 0, sizeof VxRndrPendingStage);
    }
    void TearDown() override { VxShadowMapPoolReset(); }
};

TEST_F(ShadowGlueTest, TheLevelsViewLooksAtTheOriginAndTakesTheLevelsShadowBlock) {
    VxShadowMapSet* view = r.shadowViewCreate();
    ASSERT_NE(view, nullptr);
    const VxShadowMapSet* set = static_cast<VxShadowMapSet*>(view);
    EXPECT_EQ(r.shadowViewIsOn(view), 1);
    EXPECT_EQ(r.shadowViewSplits(view), 0) << "no fit before the first aim";
    // From (0, 6, 6) at the origin: the eye is the view's origin, the
    // origin lies straight ahead of it, the light travels down and back.
    const VxVec eye = {0, 6, 6}, origin = {0, 0, 0};
    VxVec e, o;
    VxVecMtxTransform(&e, &eye, &set->lightMatrix[0]);
    VxVecMtxTransform(&o, &origin, &set->lightMatrix[0]);
    EXPECT_NEAR(VxVecLength(&e), 0.0f, 1e-4f);
    EXPECT_NEAR(o.x, 0.0f, 1e-4f);
    EXPECT_NEAR(o.y, 0.0f, 1e-4f);
    EXPECT_NEAR(o.z, std::sqrt(72.0f), 1e-3f);
    EXPECT_NEAR(set->lightDirection.y, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(set->lightDirection.z, -std::sqrt(0.5f), 1e-5f);
    // The orthographic box: x and y -60..60 to -1..1.
    EXPECT_NEAR(set->lightMatrix[1].m[0], 1.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(set->lightMatrix[1].m[5], 1.0f / 60.0f, 1e-6f);

    // The level state's default block, words 3 to 14, switched off.
    f32 block[12] = {0.607f, 0.001f, 47.222f, 0.767f, 150.0f, 160.0f, 2.0f, 6.0f, 0.15f, 0.16f, 0.001f, 0.0015f};
    const f32 slope0 = set->maps[0].slope, slope1 = set->maps[1].slope;
    EXPECT_LT(slope0, 0.01f);
    r.shadowViewApply(view, block, 0);
    EXPECT_EQ(r.shadowViewIsOn(view), 0);
    EXPECT_FLOAT_EQ(set->strength, 0.607f);
    EXPECT_FLOAT_EQ(set->offset, 0.001f);
    EXPECT_FLOAT_EQ(set->softness, 47.222f);
    EXPECT_FLOAT_EQ(set->fade, 0.767f);
    EXPECT_FLOAT_EQ(set->fadeStart, 150.0f);
    EXPECT_FLOAT_EQ(set->fadeEnd, 160.0f);
    EXPECT_FLOAT_EQ(set->maps[0].warp, 2.0f);
    EXPECT_FLOAT_EQ(set->maps[1].warp, 6.0f);
    // The slope scales are not the screen test's slope term: its margin
    // would then exceed the map's depth range and nothing would be shadowed.
    EXPECT_FLOAT_EQ(set->maps[0].slope, slope0);
    EXPECT_FLOAT_EQ(set->maps[1].slope, slope1);
    EXPECT_FLOAT_EQ(set->maps[0].depthBias, 0.001f);
    EXPECT_FLOAT_EQ(set->maps[1].depthBias, 0.0015f);
    // A value that is not a number leaves the field as it was.
    block[0] = std::numeric_limits<f32>::quiet_NaN();
    block[4] = std::numeric_limits<f32>::infinity();
    r.shadowViewApply(view, block, 1);
    EXPECT_EQ(r.shadowViewIsOn(view), 1);
    EXPECT_FLOAT_EQ(set->strength, 0.607f);
    EXPECT_FLOAT_EQ(set->fadeStart, 150.0f);
}

// The player's aim fits the view to the current camera: one map to the
// range's far value, two split at its near value when it reaches past it;
// a range that ends before the camera's near plane fits nothing.
TEST_F(ShadowGlueTest, TheAimFitsOneOrTwoMapsToTheCamera) {
    VxShadowMapSet* view = r.shadowViewCreate();
    ASSERT_NE(view, nullptr);
    const VxShadowMapSet* set = static_cast<VxShadowMapSet*>(view);
    const VxVec eye = {0, 400, 20}, target = {0, 0, 20};
    VuMtx ortho;
    VxMtxOrtho(&ortho, -300, 300, -300, 300, 0, 400);
    struct Case {
        f32 rangeNear, rangeFar;
        int splits;
        f32 split[3];
    };
    const Case cases[] = {
        {420.0f, 300.0f, 1, {1.0f, 300.0f, 0.0f}},
        {420.0f, 1000.0f, 2, {1.0f, 420.0f, 500.0f}},  // the far value held to the camera's
        {100.0f, 250.0f, 2, {1.0f, 100.0f, 250.0f}},
    };
    for (const Case& c : cases) {
        r.shadowViewAim(view, &eye, &target, &ortho, c.rangeNear, c.rangeFar);
        ASSERT_EQ(r.shadowViewSplits(view), c.splits) << c.rangeNear << " " << c.rangeFar;
        for (int i = 0; i <= c.splits; ++i) EXPECT_FLOAT_EQ(set->split[i], c.split[i]) << i;
        EXPECT_NEAR(set->lightDirection.y, -1.0f, 1e-6f) << "straight down";
        EXPECT_EQ(std::memcmp(&set->lightMatrix[1], &ortho, sizeof ortho), 0);
    }
    r.shadowViewAim(view, &eye, &target, &ortho, 420.0f, 0.5f);
    EXPECT_EQ(r.shadowViewSplits(view), 2) << "the last fit stands";

    // What the fitted maps cover: a box before the camera, not one behind it.
    const VxVec inLo = {-5, 0, 50}, inHi = {5, 10, 60};
    const VxVec outLo = {-5, 0, -900}, outHi = {5, 10, -800};
    EXPECT_EQ(r.shadowTestBox(view, &inLo, &inHi) & 1u, 1u);
    EXPECT_EQ(r.shadowTestBox(view, &outLo, &outHi), 0u);
}

// The shadow draw's stage captures one map of the view; the post-effect
// stage asks for the screen-space shadow with the block's blend word.
TEST_F(ShadowGlueTest, TheStageWordsAndTheForcedVisibility) {
    VxShadowMapSet* view = r.shadowViewCreate();
    r.shadowTarget(view, 1);
    const VxRenderStage& st = VxRndrPendingStage;
    EXPECT_EQ(st.word[VX_STAGE_CAPTURE], 1u);
    EXPECT_EQ((void*)(uintptr_t)st.word[VX_STAGE_CAPTURE_SET], view);
    EXPECT_EQ(st.sword[VX_STAGE_CAPTURE_MAP], 1);
    f32 blend = 0.3f;
    u32 bits;
    std::memcpy(&bits, &blend, 4);
    r.setShadowWord(0, bits);
    r.setShadowWord(1, 7);  // only word 0 has a place
    EXPECT_EQ(st.word[VX_STAGE_SCREEN_SHADOW_PARAM], bits);
    EXPECT_EQ(st.word[VX_STAGE_SCREEN_SHADOW], 0u);
    r.enableShadowComposite();
    EXPECT_EQ(st.word[VX_STAGE_SCREEN_SHADOW], 1u);

    // On for the shadow draw, then back to what it was.
    EXPECT_EQ(r.forceVisibility(1), 0);
    EXPECT_EQ(VxRndrGetVisibilityOverride(), 1);
    EXPECT_EQ(r.forceVisibility(0), 1);
    EXPECT_EQ(VxRndrGetVisibilityOverride(), -1);
}

TEST_F(ShadowGlueTest, TheCameraCornerRaysAreUnitAndSpreadAboutItsAxis) {
    VxVec rays[4];
    f32 far = 0.0f;
    ASSERT_EQ(r.cameraCornerRays(rays, &far), 1);
    EXPECT_FLOAT_EQ(far, 500.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(VxVecLength(&rays[i]), 1.0f, 1e-5f) << i;
        EXPECT_GT(rays[i].z, 0.0f) << i;
    }
    // Top corners look up, bottom ones down; left ones left.
    EXPECT_GT(rays[0].y, 0.0f);
    EXPECT_LT(rays[2].y, 0.0f);
    EXPECT_LT(rays[0].x, 0.0f);
    EXPECT_GT(rays[1].x, 0.0f);
}

}  // namespace
