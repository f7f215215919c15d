#include "game/world/managers/physbreak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "chardef/charscenemodel.h"
#include "platform/os/oslowmem.h"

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
    // A model without part sets has no parts.
    m.model->object.layers = nullptr;
    EXPECT_EQ(PhysModelParts(m.model, joints, parts, 8), 0);
}

}  // namespace
