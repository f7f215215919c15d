// Jointed models of written scenes on the headless device: the joints and
// bounds a model gets from its parts, the draw through posing's hooks, and
// the loads that leave nothing behind.
#include "chardef/charscenemodel.h"

#include <gtest/gtest.h>

#include "chardef/charbase.h"
#include "chardef/charbaseint.h"
#include "chardef/charbasepose.h"
#include "vx2api/vx3d/vxvis_testkit.h"

namespace {

using vistest::sw::Scene;

// Three unit parts about their own origins, placed apart along x and up.
Scene Parts() {
    Scene s = vistest::Boxes(3, 1.0f);
    for (size_t i = 0; i < s.objects.size(); ++i) {
        vistest::sw::Object& o = s.objects[i];
        o.matrix = VxMtxIdentity;
        o.matrix.m[12] = 2.0f * (f32)i, o.matrix.m[13] = 1.0f;
        o.boxMin = {-0.5f, 0.0f, -0.5f};
        o.boxMax = {0.5f, 1.0f, 0.5f};
    }
    return s;
}

class CharSceneModelTest : public vistest::VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        CharSceneModelInstallHooks();
    }
    void TearDown() override {
        charbaseSetJointObjHooks(nullptr);
        charbaseSetHooks(nullptr);
        VisTest::TearDown();
    }
    void* Load(const Scene& s, u8* end = nullptr) {
        file_ = vistest::sw::WriteScene(s);
        return charbase::Hooks().sceneLoadMemory(file_.data(), (u32)file_.size(), &rig_->arena.cursor,
                                                  end ? end : rig_->arena.End());
    }
    vistest::sw::Bytes file_;
};

TEST_F(CharSceneModelTest, EachPartIsAJointAtItsPlaceAndDrawsWithThePose) {
    void* object = Load(Parts());
    ASSERT_NE(CharSceneModelOf(object), nullptr);
    CharJointObj obj;
    ASSERT_EQ(charbase::JointObjHooks().describe(object, &obj), 1);
    ASSERT_EQ(obj.skeleton.jointCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(obj.skeleton.joints[i].parent, VX_SKEL_NO_PARENT);
        EXPECT_EQ(obj.skeleton.jointMap[i], i);
        EXPECT_FLOAT_EQ(obj.skeleton.joints[i].matrix.m[12], 2.0f * (f32)i);
        EXPECT_FLOAT_EQ(obj.skeleton.joints[i].matrix.m[13], 1.0f);
    }
    const f32 lo[3] = {-0.5f, 1.0f, -0.5f}, hi[3] = {4.5f, 2.0f, 0.5f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(obj.boundsMin[k], lo[k]);
        EXPECT_FLOAT_EQ(obj.boundsMax[k], hi[k]);
    }

    // The rest pose drawn where the camera looks, and culled by the model's
    // bounds where it does not.
    VuMtx joints[3];
    VxHierarchyPose(&obj.skeleton, 0, nullptr, joints);
    EXPECT_FLOAT_EQ(joints[2].m[12], 4.0f);
    rig_->Look({2.0f, 3.0f, -12.0f}, {2.0f, 1.5f, 0.0f});
    rig_->Frame();
    const s32 layer = 0;
    EXPECT_EQ(charbase::JointObjHooks().draw(object, &VxMtxIdentity, 1, &layer, joints, nullptr), 1);
    VuMtx away = VxMtxIdentity;
    away.m[14] = -100.0f;  // behind the camera
    EXPECT_EQ(charbase::JointObjHooks().draw(object, &away, 1, &layer, joints, nullptr), 0);

    // A part's locator is its joint's origin wherever the pose puts the
    // joint; there is none past the parts.
    ASSERT_EQ(obj.locatorCount, 3);
    joints[1].m[12] = 7.0f, joints[1].m[13] = -3.0f;
    VuMtx at;
    charbase::JointObjHooks().locatorMatrix(object, 1, joints, &at);
    EXPECT_FLOAT_EQ(at.m[12], 7.0f);
    EXPECT_FLOAT_EQ(at.m[13], -3.0f);

    charbase::Hooks().sceneFree(object);
    EXPECT_EQ(CharSceneModelOf(object), nullptr);
    EXPECT_EQ(charbase::JointObjHooks().describe(object, &obj), 0);
}

TEST_F(CharSceneModelTest, AModelThatDoesNotFitLeavesNothing) {
    // Room for the scene but not for its model: the scene is freed and the
    // cursor goes back where the load began.
    file_ = vistest::sw::WriteScene(Parts());
    u8* const start = rig_->arena.cursor;
    VxScene* scene = VxSceneLoadMemory(file_.data(), (u32)file_.size(), &rig_->arena.cursor, rig_->arena.End());
    ASSERT_NE(scene, nullptr);
    u8* const after = rig_->arena.cursor;
    EXPECT_EQ(CharSceneModelBuild(scene, &rig_->arena.cursor, after + sizeof(CharSceneModel)), nullptr);
    EXPECT_EQ(rig_->arena.cursor, after);
    VxSceneFree(scene);
    rig_->arena.cursor = start;
    EXPECT_EQ(Load(Parts(), after + 64), nullptr);
    EXPECT_EQ(rig_->arena.cursor, start);

    // Foreign objects are no models.
    int other = 0;
    EXPECT_EQ(CharSceneModelOf(&other), nullptr);
    EXPECT_EQ(CharSceneModelOf(nullptr), nullptr);
}

TEST_F(CharSceneModelTest, ASceneWithoutPartsHasNoJointedObject) {
    Scene s = Parts();
    s.objects.clear();
    void* object = Load(s);
    ASSERT_NE(CharSceneModelOf(object), nullptr);
    CharJointObj obj;
    EXPECT_EQ(charbase::JointObjHooks().describe(object, &obj), 0);
    charbase::Hooks().sceneFree(object);
}

}  // namespace
