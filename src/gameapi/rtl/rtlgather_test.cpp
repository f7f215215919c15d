#include "gameapi/rtl/rtlgather.h"

#include <cmath>

#include "gameapi/rtl/rtl_testkit.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

class GatherTest : public RtlTest {
protected:
    void SetUp() override {
        RtlTest::SetUp();
        VxRndrSetCameraSource(nullptr);
        VxRenderStateInit();
        VxCameraSystemInit();
        VxRndrLights = VxRndrLighting{};
        LightGatherReset();
    }
    void TearDown() override {
        LightGatherReset();
        VxRndrSetCameraSource(nullptr);
        RtlTest::TearDown();
    }
};

// What the view gathers is what the renderer gets when it is prepared, and
// the ambient the level's lighting sets is the gathered one, not black.
TEST_F(GatherTest, TheGatheredLightsAndAmbientReachTheRenderer) {
    RtlLightSet* image = RtlTestSet();
    image->lights[0] = RtlTestLight(RTL_POINT, {0, 0, 5}, 10.0f, 0.0f, {0.0f, 1.0f, 0.0f});
    image->lights[1] = RtlTestLight(RTL_AMBIENT, {0, 0, 0}, 20.0f, 0.0f, {0.4f, 0.0f, 0.0f});
    RtlLightSet* set = LoadImage(image);
    ASSERT_NE(set, nullptr);
    LightSetUpdate(0.0f);

    const VxVec at{0.0f, 0.0f, 0.0f};
    LightGatherSearch(set, &at, 1.0f);
    const RtlObjectLight* view = LightGatherRecord();
    ASSERT_NE(view->chosen[0], nullptr);

    f32 ambient[3] = {-1.0f, -1.0f, -1.0f};
    LightGatherAmbient(ambient);
    EXPECT_FLOAT_EQ(ambient[0], view->ambient.x);
    EXPECT_FLOAT_EQ(ambient[1], view->ambient.y);
    EXPECT_FLOAT_EQ(ambient[2], view->ambient.z);
    EXPECT_GT(ambient[0] + ambient[1] + ambient[2], 0.0f);

    LightGatherPrepare();
    // The render state keeps light colours at half strength.
    EXPECT_FLOAT_EQ(VxRndrState.ambient.x, view->ambient.x * VX_LIGHT_SCALE);
    EXPECT_FLOAT_EQ(VxRndrState.ambient.y, view->ambient.y * VX_LIGHT_SCALE);
    EXPECT_FLOAT_EQ(VxRndrState.ambient.z, view->ambient.z * VX_LIGHT_SCALE);

    // Out of every light's reach the next gather is dark again.
    const VxVec far{500.0f, 0.0f, 0.0f};
    LightGatherSearch(set, &far, 1.0f);
    EXPECT_EQ(LightGatherRecord()->chosen[0], nullptr);
    LightGatherAmbient(ambient);
    EXPECT_FLOAT_EQ(ambient[0] + ambient[1] + ambient[2], 0.0f);
}

// The blend is the shadow smoothing the searches use: kept across a search,
// held to 0..1, and a NaN leaves it as it was.
TEST_F(GatherTest, TheBlendSurvivesASearchAndStaysInRange) {
    EXPECT_FLOAT_EQ(LightGatherBlend(), 1.0f);
    LightGatherSetBlend(0.25f);
    const VxVec at{0.0f, 0.0f, 0.0f};
    LightGatherSearch(nullptr, &at, 1.0f);
    EXPECT_FLOAT_EQ(LightGatherBlend(), 0.25f);
    struct Case {
        f32 in, out;
    } cases[] = {{2.0f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {0.75f, 0.75f}};
    for (const Case& c : cases) {
        LightGatherSetBlend(c.in);
        EXPECT_FLOAT_EQ(LightGatherBlend(), c.out) << c.in;
    }
    LightGatherSearch(nullptr, nullptr, 1.0f);  // no position: nothing gathered, nothing broken
    LightGatherAmbient(nullptr);
}

}  // namespace
