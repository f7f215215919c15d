#include "game/world/managers/physbreak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "chardef/charscenemodel.h"
#include "game/world/managers/physbreak_testkit.h"
#include "game/world/records/specialbounds.h"
#include "platform/os/oslowmem.h"

namespace physbreaktest {

namespace {
constexpr size_t kFixtureBytes = 8192;
}  // namespace

Fixture::Fixture() {
    base_ = static_cast<u8*>(OsLowMemReserve(kFixtureBytes));
    std::memset(base_, 0, kFixtureBytes);
    size_t used = 0;
    auto take = [&](size_t bytes) {
        u8* p = base_ + used;
        used += (bytes + 15) & ~size_t(15);
        return p;
    };
    auto* m = new (take(sizeof(CharSceneModel))) CharSceneModel{};
    auto* layers = reinterpret_cast<VxJointLayer*>(take(2 * sizeof(VxJointLayer)));
    auto* scene = reinterpret_cast<VxScene*>(take(64));
    VxHSpecial* sets[2];
    for (int l = 0; l < 2; ++l) {
        sets[l] = reinterpret_cast<VxHSpecial*>(take(3 * sizeof(VxHSpecial)));
        layers[l].rigid = sets[l];
    }
    const struct {
        int set, joint;
        VxVec hi;
    } boxes[] = {{0, 0, {2, 1, 1}}, {0, 2, {0.5f, 0.5f, 0.5f}}, {1, 1, {1, 1, 1}}};
    for (const auto& b : boxes) {
        auto* o = reinterpret_cast<VxSceneObject*>(take(sizeof(VxSceneObject)));
        o->boxMin = VxVec{0, 0, 0}, o->boxMax = b.hi;
        sets[b.set][b.joint].scene = scene;
        sets[b.set][b.joint].object = o;
        parts[b.set][b.joint] = &sets[b.set][b.joint];
    }
    m->object.jointCount = 3;
    m->object.layerCount = 2;
    m->object.layers = layers;
    model = m;
}

Fixture::~Fixture() { OsLowMemRelease(base_, kFixtureBytes); }

}  // namespace physbreaktest

namespace {

// A model's part sets live where 32-bit words reach them: one set of three
// joints, its first list with parts on joints 0 and 2, its second list with
// one on joint 1.
struct LowModel {
    static constexpr size_t kSize = 4096;
    LowModel() {
        base = static_cast<u8*>(OsLowMemReserve(kSize));
        std::memset(base, 0, kSize);
        model = new (base) CharSceneModel{};
        layer = reinterpret_cast<VxJointLayer*>(base + 512);
        rigid = reinterpret_cast<VxHSpecial*>(base + 1024);
        rigid2 = reinterpret_cast<VxHSpecial*>(base + 2048);
        model->object.jointCount = 3;
        model->object.layerCount = 1;
        model->object.layers = layer;
        layer->rigid = rigid;
        layer->rigid2 = rigid2;
        for (int j : {0, 2}) Fill(&rigid[j]);
        Fill(&rigid2[1]);
        rigid[1].scene.SetWord(0x100);  // a scene without an object names no part
    }
    ~LowModel() { OsLowMemRelease(base, kSize); }
    static void Fill(VxHSpecial* h) {
        h->scene.SetWord(0x100);
        h->object.SetWord(0x200);
    }
    u8* base;
    CharSceneModel* model;
    VxJointLayer* layer;
    VxHSpecial* rigid;
    VxHSpecial* rigid2;
};

TEST(PhysModelParts, EachRigidPartOfEverySetWithItsJoint) {
    LowModel m;
    VuMtx joints[3];
    for (int j = 0; j < 3; ++j) {
        joints[j] = VxMtxIdentity;
        joints[j].m[12] = (f32)(10 * j);
    }
    BodyModelPart parts[8];
    ASSERT_EQ(PhysModelParts(m.model, joints, parts, 8), 3);
    const struct {
        const VxHSpecial* part;
        f32 x;
    } want[] = {{&m.rigid[0], 0.0f}, {&m.rigid[2], 20.0f}, {&m.rigid2[1], 10.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].part, want[i].part) << i;
        EXPECT_EQ(parts[i].joint.m[12], want[i].x) << i;
    }
    // No more than the room given; nothing without a model or a pose.
    EXPECT_EQ(PhysModelParts(m.model, joints, parts, 2), 2);
    EXPECT_EQ(PhysModelParts(nullptr, joints, parts, 8), 0);
    EXPECT_EQ(PhysModelParts(m.model, nullptr, parts, 8), 0);
    // The shared fixture: set by set, with the parts' own boxes as bounds.
    physbreaktest::Fixture f;
    ASSERT_EQ(PhysModelParts(f.model, joints, parts, 8), 3);
    EXPECT_EQ(parts[1].part, f.parts[0][2]);
    EXPECT_EQ(parts[2].part, f.parts[1][1]);
    VxVec lo, hi;
    ASSERT_TRUE(SpecialBounds(parts[0].part, &lo, &hi));
    EXPECT_FLOAT_EQ(hi.x, 2.0f);
    // A model without part sets has no parts.
    m.model->object.layers = nullptr;
    EXPECT_EQ(PhysModelParts(m.model, joints, parts, 8), 0);
}

}  // namespace
