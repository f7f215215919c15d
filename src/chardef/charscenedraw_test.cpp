// A plain scene of parts drawn as a posed model on the headless device: the
// joints the draw hands the renderer at rest and under an animation, and
// the draws that show nothing.
#include "chardef/charscenedraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chardef/charbasepose.h"
#include "chardef/charscenemodel.h"
#include "chardef/instance_testkit.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxvis_testkit.h"

namespace {

std::vector<VuMtx>& Joints() {
    static std::vector<VuMtx> joints;
    return joints;
}

class CharSceneDrawTest : public vistest::VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        cdtest::DefaultPoseOnce();
        CharSceneModelInstallHooks();
        Joints().clear();
        // The casters' hook sees the joints every jointed draw is handed.
        VxJointObjSetShadowCasterHook([](VxJointObj* object, const VuMtx*, const VuMtx* joints) {
            Joints().assign(joints, joints + object->jointCount);
        });
        // Two unit parts, one at (0, 1, 0) and one at (2, 1, 0).
        vistest::sw::Scene s = vistest::Boxes(2, 1.0f);
        for (size_t i = 0; i < s.objects.size(); ++i) {
            s.objects[i].matrix = VxMtxIdentity;
            s.objects[i].matrix.m[12] = 2.0f * (f32)i, s.objects[i].matrix.m[13] = 1.0f;
        }
        scene_ = rig_->Load(s);
        rig_->Look({1.0f, 2.0f, -12.0f}, {1.0f, 1.0f, 0.0f});
        rig_->Frame();
    }
    void TearDown() override {
        VxJointObjSetShadowCasterHook(nullptr);
        charbaseSetJointObjHooks(nullptr);
        charbaseSetHooks(nullptr);
        VisTest::TearDown();
    }
    // An animation relocated where loads put them.
    void* Anim(const std::vector<u8>& bytes) {
        u8* at = reinterpret_cast<u8*>(((uintptr_t)rig_->arena.cursor + 15) & ~(uintptr_t)15);
        std::memcpy(at, bytes.data(), bytes.size());
        rig_->arena.cursor = at + bytes.size();
        void* image = at;
        return VxAnimFromMemory((u32)bytes.size(), &image);
    }
    VxScene* scene_ = nullptr;
};

TEST_F(CharSceneDrawTest, TheScenesPartsDrawAtRestOrPosedByTheAnimation) {
    ASSERT_NE(scene_, nullptr);
    ASSERT_EQ(CharSceneDrawPosed(scene_, nullptr, 0.0f, &VxMtxIdentity), 1);
    ASSERT_EQ(Joints().size(), 2u);
    EXPECT_FLOAT_EQ(Joints()[0].m[12], 0.0f);
    EXPECT_FLOAT_EQ(Joints()[1].m[12], 2.0f);
    EXPECT_FLOAT_EQ(Joints()[1].m[13], 1.0f);

    // The root's x is the frame less one; the second joint stands one up.
    void* walk = Anim(cdtest::MovingAnim(5));
    ASSERT_NE(walk, nullptr);
    Joints().clear();
    ASSERT_EQ(CharSceneDrawPosed(scene_, walk, 3.0f, &VxMtxIdentity), 1);
    ASSERT_EQ(Joints().size(), 2u);
    EXPECT_NEAR(Joints()[0].m[12], 2.0f, 1e-3);  // keys are stored in 16 bits
    EXPECT_NEAR(Joints()[1].m[12], 0.0f, 1e-3);
    EXPECT_NEAR(Joints()[1].m[13], 1.0f, 1e-3);

    // The scratch model is made again for every draw: the next one is at rest.
    ASSERT_EQ(CharSceneDrawPosed(scene_, nullptr, 0.0f, &VxMtxIdentity), 1);
    EXPECT_FLOAT_EQ(Joints()[1].m[12], 2.0f);
}

// The scratch block holds a model of as many parts as a skeleton takes.
TEST_F(CharSceneDrawTest, ASceneOfTheMostPartsAModelHoldsIsDrawn) {
    VxScene* most = rig_->Load(vistest::Boxes(CHAR_SCENE_MODEL_JOINTS_MAX, 1.0f));
    ASSERT_NE(most, nullptr);
    rig_->Look({0.0f, 30.0f, -30.0f}, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(CharSceneDrawPosed(most, nullptr, 0.0f, &VxMtxIdentity), 1);
    EXPECT_EQ(Joints().size(), (size_t)CHAR_SCENE_MODEL_JOINTS_MAX);
}

TEST_F(CharSceneDrawTest, NothingIsDrawnBehindTheCameraOrWithoutASceneOrMatrix) {
    VuMtx behind = VxMtxIdentity;
    behind.m[14] = -100.0f;
    EXPECT_EQ(CharSceneDrawPosed(scene_, nullptr, 0.0f, &behind), 0);
    EXPECT_EQ(CharSceneDrawPosed(nullptr, nullptr, 0.0f, &VxMtxIdentity), 0);
    EXPECT_EQ(CharSceneDrawPosed(scene_, nullptr, 0.0f, nullptr), 0);
    EXPECT_TRUE(Joints().empty());
}

}  // namespace
