// A jointed model's parts at a pose: which parts of which sets come, with
// which joint's matrix, and what a pose of fewer joints or no model gives.
#include "game/world/managers/bodymodelparts.h"

#include <cstring>

#include "chardef/animinstance.h"
#include "chardef/charscenemodel.h"
#include "game/shell/levelheap.h"
#include "game/world/managers/bodymodel_testkit.h"
#include "game/world/records/specialbounds.h"
#include "game/shell/shell_testkit.h"

namespace bodymodeltest {

namespace {

void* Zeroed(size_t bytes) {
    void* p = LevelHeapAlloc((u32)bytes, true);
    std::memset(p, 0, bytes);
    return p;
}

}  // namespace

Fixture Make() {
    Fixture f{};
    auto* model = static_cast<CharSceneModel*>(Zeroed(sizeof(CharSceneModel)));
    auto* layers = static_cast<VxJointLayer*>(Zeroed(2 * sizeof(VxJointLayer)));
    auto* scene = static_cast<VxScene*>(Zeroed(64));
    VxHSpecial* sets[2];
    for (int l = 0; l < 2; ++l) {
        sets[l] = static_cast<VxHSpecial*>(Zeroed(3 * sizeof(VxHSpecial)));
        layers[l].rigid = sets[l];
    }
    const struct {
        int set, joint;
        VxVec hi;
    } parts[] = {{0, 0, {2, 1, 1}}, {0, 2, {0.5f, 0.5f, 0.5f}}, {1, 1, {1, 1, 1}}};
    for (const auto& p : parts) {
        auto* o = static_cast<VxSceneObject*>(Zeroed(sizeof(VxSceneObject)));
        o->boxMin = VxVec{0, 0, 0}, o->boxMax = p.hi;
        sets[p.set][p.joint].scene = scene;
        sets[p.set][p.joint].object = o;
        f.parts[p.set][p.joint] = &sets[p.set][p.joint];
    }
    model->object.jointCount = 3;
    model->object.layerCount = 2;
    model->object.layers = layers;
    f.model = model;
    return f;
}

}  // namespace bodymodeltest

namespace {

// The main heap the level heap takes from (its pointer words are 32-bit).
class BodyModelPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        heap_ = new shelltest::Heap(1u << 20);
    }
    void TearDown() override { delete heap_; }
    shelltest::Heap* heap_ = nullptr;
};

TEST_F(BodyModelPartsTest, EachSetsPartsComeInOrderWithTheirJointsMatrix) {
    const bodymodeltest::Fixture f = bodymodeltest::Make();
    VuMtx joints[3] = {VxMtxIdentity, VxMtxIdentity, VxMtxIdentity};
    for (int j = 0; j < 3; ++j) joints[j].m[12] = (f32)(j + 1);
    std::vector<BodyModelPart> out;
    ASSERT_EQ(BodyModelPartsOf(f.model, joints, 3, &out), 3);
    const struct {
        int set, joint;
    } want[] = {{0, 0}, {0, 2}, {1, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].part, f.parts[want[i].set][want[i].joint]) << i;
        EXPECT_FLOAT_EQ(out[i].joint.m[12], (f32)(want[i].joint + 1)) << i;
    }
    // The bounds the pieces take are the parts' own boxes.
    VxVec lo, hi;
    ASSERT_TRUE(SpecialBounds(out[0].part, &lo, &hi));
    EXPECT_FLOAT_EQ(hi.x, 2.0f);

    // A pose of fewer joints than the model reaches only those; parts are
    // added after what the list held.
    EXPECT_EQ(BodyModelPartsOf(f.model, joints, 2, &out), 2);
    EXPECT_EQ(out.size(), 5u);
    EXPECT_EQ(out[4].part, f.parts[1][1]);

    // No model, no pose, no joints, or an instance with no character loaded.
    out.clear();
    EXPECT_EQ(BodyModelPartsOf(nullptr, joints, 3, &out), 0);
    EXPECT_EQ(BodyModelPartsOf(f.model, nullptr, 3, &out), 0);
    EXPECT_EQ(BodyModelPartsOf(f.model, joints, 0, &out), 0);
    AnimInstance* bare = static_cast<AnimInstance*>(LevelHeapAlloc(sizeof(AnimInstance), true));
    std::memset(bare, 0, sizeof *bare);
    EXPECT_EQ(BodyModelPartsPosed(bare, &out), 0);
    EXPECT_EQ(BodyModelPartsPosed(nullptr, &out), 0);
    EXPECT_TRUE(out.empty());
}

}  // namespace
