// Draw helpers: the faded draw of a special object, a locator's matrix and
// the pose-and-draw of a jointed object, through the scene hooks.
#include "vx2api/vx3d/vxdrawhelp.h"

#include <gtest/gtest.h>

#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxscenehooks.h"

namespace {

struct Draw {
    f32 tintValue;
    u32 tintEnable;
};
std::vector<Draw> g_draws;
const VxHSpecial* g_known;
s32 g_poseChannels = -1;
const void* g_poseBuffer;
const VuMtx* g_drawJoints;

class DrawHelpTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        g_draws.clear();
        VxSceneHooks h{};
        h.specialExists = [](const VxHSpecial* s) { return s == g_known ? 1 : 0; };
        h.sceneObjectDraw = [](const VxHSpecial*, const VuMtx*) {
            g_draws.push_back({VxRndrDrawSettings.objectTintValue, VxRndrDrawSettings.objectTintEnable});
            return (s32)1;
        };
        h.hierarchyPose = [](const VxSkeleton*, s32 channels, const VxHierarchyChannel*, VuMtx* out) {
            g_poseChannels = channels;
            g_poseBuffer = out;
        };
        h.jointObjDraw = [](VxJointObj*, const VuMtx*, s32, const s32*, const VuMtx* joints, const u32*) {
            g_drawJoints = joints;
            return (s32)2;
        };
        VxSceneSetHooks(&h);
        VxRndrSetObjectTint(0, 0.0f);
    }
    void TearDown() override {
        VxSceneSetHooks(nullptr);
        VxReportTest::TearDown();
    }
};

TEST_F(DrawHelpTest, AFadedDrawTintsItsObjectInBetween) {
    int object = 0;
    g_known = (const VxHSpecial*)&object;
    EXPECT_EQ(VxSpecialDrawFaded(g_known, &VxMtxIdentity, 0.0f), 0);
    EXPECT_EQ(VxSpecialDrawFaded(g_known, &VxMtxIdentity, -1.0f), 0);
    EXPECT_TRUE(g_draws.empty());
    EXPECT_EQ(VxSpecialDrawFaded(g_known, &VxMtxIdentity, 1.5f), 1);  // plain
    EXPECT_EQ(VxSpecialDrawFaded(g_known, &VxMtxIdentity, 0.25f), 1);
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].tintEnable, 0u);
    EXPECT_EQ(g_draws[1].tintEnable, 1u);
    EXPECT_EQ(g_draws[1].tintValue, 0.25f);
    EXPECT_EQ(VxRndrDrawSettings.objectTintEnable, 0u);  // off again after the draw
    int other = 0;
    EXPECT_EQ(VxSpecialDrawFaded((const VxHSpecial*)&other, &VxMtxIdentity, 0.5f), 0);  // names nothing
    EXPECT_EQ(g_draws.size(), 2u);
}

TEST_F(DrawHelpTest, LocatorsHangOnTheirJoints) {
    // Locator records and their table live in low memory, as in a scene.
    VxLowArena memory(4096);
    VxJointLocator* locators = memory.Take<VxJointLocator>(2);
    VxPtr32<VxJointLocator>* table = memory.Take<VxPtr32<VxJointLocator>>(2);
    locators[0].matrix = VxMtxIdentity;
    locators[0].matrix.m[12] = 1.0f;
    locators[0].joint = 1;
    locators[1].matrix = VxMtxIdentity;
    locators[1].matrix.m[13] = 2.0f;
    locators[1].joint = VX_LOCATOR_NO_JOINT;
    table[0] = &locators[0];
    table[1] = &locators[1];
    VxJointObj object{};
    object.jointCount = 2;
    object.locatorCount = 2;
    object.locators = table;
    VuMtx joints[2] = {VxMtxIdentity, VxMtxIdentity};
    joints[1].m[14] = 5.0f;
    VuMtx out;
    ASSERT_EQ(VxJointObjGetLocatorMatrix(&object, 0, joints, &out), 1);
    EXPECT_EQ(out.m[12], 1.0f);  // the locator's matrix times its joint's
    EXPECT_EQ(out.m[14], 5.0f);
    ASSERT_EQ(VxJointObjGetLocatorMatrix(&object, 1, joints, &out), 1);
    EXPECT_EQ(out.m[13], 2.0f);  // on no joint: its own
    EXPECT_EQ(out.m[14], 0.0f);
    EXPECT_EQ(VxJointObjGetLocatorMatrix(&object, 2, joints, &out), 0);
    EXPECT_TRUE(Reported("locator 2 outside"));
    locators[0].joint = 9;  // past the object's joints: as none
    ASSERT_EQ(VxJointObjGetLocatorMatrix(&object, 0, joints, &out), 1);
    EXPECT_EQ(out.m[14], 0.0f);

    // Posed from no channels into a buffer of its own, then drawn with it.
    int hierarchy = 0;
    EXPECT_EQ(VxJointObjPoseAndDraw(&object, reinterpret_cast<const VxSkeleton*>(&hierarchy), &VxMtxIdentity, 0, nullptr), 2);
    EXPECT_EQ(g_poseChannels, 0);
    EXPECT_EQ(g_drawJoints, g_poseBuffer);
}

}  // namespace
