// Special-object handles on written scenes with and without a display, the
// spline lookup, the per-draw settings and byte arrays.
#include "vx2api/vx3d/vxspecial.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxvis_testkit.h"

namespace {

namespace sw = scenewriter;

using SpecialTest = vistest::VisTest;

TEST_F(SpecialTest, HandlesNameDisplayObjectsOrSpecialRecords) {
    VxScene* withDisplay = rig_->Load(scenetest::Example());
    sw::Scene plain = scenetest::Example();
    plain.display = false;
    plain.texAnims.clear();
    VxScene* without = rig_->Load(plain);
    ASSERT_NE(withDisplay, nullptr);
    ASSERT_NE(without, nullptr) << (reports_.empty() ? "" : reports_[0]);

    EXPECT_EQ(VxSceneGetSpecialCount(withDisplay), 4);  // the display's objects
    EXPECT_EQ(VxSceneGetNamedCount(withDisplay), 2);    // its special records
    EXPECT_EQ(VxSceneGetSpecialCount(without), 2);
    EXPECT_EQ(VxSceneGetNamedCount(without), 2);

    VxHSpecial h;
    // With a display, a name only a special record carries is not found.
    EXPECT_EQ(VxSpecialFind(withDisplay, &h, "door"), 0);
    EXPECT_EQ(VxSpecialExists(&h), 0);
    ASSERT_EQ(VxSpecialFind(withDisplay, &h, "OBJECT2"), 1);
    EXPECT_STREQ(VxSpecialGetName(&h), "object2");
    EXPECT_EQ(VxSpecialGetRecord(&h), (void*)h.object.Get());
    EXPECT_EQ(VxSpecialFind(withDisplay, &h, nullptr), 0);
    EXPECT_EQ(VxSpecialExists(&h), 0);
    ASSERT_EQ(VxSpecialFind(without, &h, "Door"), 1);
    EXPECT_NE(h.special.Get(), nullptr);
    EXPECT_EQ(VxSpecialIsEnabled(&h), 1);
    EXPECT_EQ(VxSpecialIsVisible(&h), 1);  // its instance's bit 0

    // By index: past the count the handle is left as it was.
    VxHSpecial a, b;
    VxSpecialGetByIndex(&a, withDisplay, 3);
    VxSpecialGetByIndex(&b, withDisplay, 3);
    EXPECT_EQ(VxSpecialSame(&a, &b), 1);
    const VxHSpecial keep = a;
    VxSpecialGetByIndex(&a, withDisplay, 4);
    EXPECT_EQ(std::memcmp(&a, &keep, sizeof a), 0);
    VxSpecialGetByIndex(&b, withDisplay, 0);
    EXPECT_EQ(VxSpecialSame(&a, &b), 0);

    VxHSpecial all[8];
    EXPECT_EQ(VxSpecialFindAll(all, withDisplay, "JECT", 8), 4);
    EXPECT_EQ(VxSpecialFindAll(all, withDisplay, "ject", 2), 2);
    EXPECT_EQ(VxSpecialFindAll(all, without, "ject", 8), 0);

    // Splines by name and by prefix.
    VxSpline* found[4];
    EXPECT_NE(VxSceneFindSpline(withDisplay, "PATH"), nullptr);
    EXPECT_EQ(VxSceneFindSpline(withDisplay, "pat"), nullptr);
    EXPECT_EQ(VxSceneFindSplines(withDisplay, "Pa", found, 4), 1);
    EXPECT_EQ(VxSceneFindSplines(withDisplay, "Pa", found, 0), 0);
    EXPECT_EQ(VxSceneFindSplines(nullptr, "Pa", found, 4), 0);
}

TEST_F(SpecialTest, QueriesAndSettersOnBothKinds) {
    sw::Scene d = scenetest::Example();
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    VxHSpecial h;
    ASSERT_EQ(VxSpecialFind(s, &h, "object1"), 1);
    VxVec lo, hi, c;
    f32 r;
    ASSERT_EQ(VxSpecialGetBoundingBox(&h, &lo, &hi), 1);
    EXPECT_FLOAT_EQ(lo.x, -1.0f);
    EXPECT_FLOAT_EQ(hi.x, -0.2f);
    ASSERT_EQ(VxSpecialGetBoundingSphere(&h, &c, &r), 1);
    EXPECT_FLOAT_EQ(c.x, -0.6f);
    EXPECT_EQ(VxSpecialGetMaterialCount(&h), 1);
    EXPECT_EQ(VxSpecialGetMaterial(&h, 0), s->materials[1].Get());
    EXPECT_EQ(VxSpecialGetMaterial(&h, 1), nullptr);
    EXPECT_EQ(VxSpecialGetAnimMatrix(&h), nullptr);

    // Hiding clears both the visible and the enabled flag; with display
    // flag bit 16 the object's shown bit follows.
    VxSceneDisplay* disp = s->display.Get();
    disp->flags |= VX_DISPLAY_SPECIAL_FLAGS;
    VxSpecialSetVisible(&h, 0);
    EXPECT_EQ(h.object->flags & 0x202u, 0u);
    EXPECT_EQ(disp->objectFlags[1] & VX_OBJECT_SHOWN, 0);
    VxSpecialSetVisible(&h, 1);
    EXPECT_EQ(h.object->flags & 0x202u, 0x202u);
    EXPECT_EQ(disp->objectFlags[1] & VX_OBJECT_SHOWN, VX_OBJECT_SHOWN);

    // Moving an object recomputes its bounds entry: a turn by 90 degrees
    // about y and a shift, box form (centre, radius, half extents).
    VuMtx m = VxMtxIdentity;
    m.m[0] = 0, m.m[2] = -1, m.m[8] = 1, m.m[10] = 0;
    m.m[12] = 10, m.m[13] = 0, m.m[14] = 3;
    VxSpecialSetMatrix(&h, &m);
    EXPECT_TRUE(h.object->flags & VX_OBJECT_MOVED);
    const f32* b = disp->objectBounds.Get() + 8;
    EXPECT_NEAR(b[0], 10.0f + 5.0f, 1e-5f);  // the local centre (-0.6, 0, 5) turned: x = z, z = -x
    EXPECT_NEAR(b[2], 3.0f + 0.6f, 1e-5f);
    EXPECT_NEAR(b[4], 0.0f, 1e-5f);            // half extents (0.4, 1, 0) turned: (0, 1, 0.4)
    EXPECT_NEAR(b[5], 1.0f, 1e-5f);
    EXPECT_NEAR(b[6], 0.4f, 1e-5f);
    EXPECT_NEAR(b[3], std::sqrt(1.0f + 0.16f), 1e-5f);
    VxVec p;
    ASSERT_EQ(VxSpecialGetPosition(&h, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    const VxVec to{1, 2, 3};
    VxSpecialSetPosition(&h, &to);
    ASSERT_EQ(VxSpecialGetPosition(&h, &p), 1);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    VxSpecialGetBasePosition(&h, &p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);  // the base matrix is its own
    VxSpecialSetBaseMatrix(&h, &m);
    VxSpecialGetBasePosition(&h, &p);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    // Corner form without bit 14.
    disp->flags &= ~VX_DISPLAY_BOX_BOUNDS;
    VxSpecialSetMatrix(&h, &VxMtxIdentity);
    EXPECT_NEAR(b[0], -1.0f, 1e-5f);
    EXPECT_NEAR(b[4], -0.2f, 1e-5f);

    // A special record: its instance's matrix and geometry.
    sw::Scene plain = scenetest::Example();
    plain.display = false;
    plain.texAnims.clear();
    VxScene* t = rig_->Load(plain);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(VxSpecialFind(t, &h, "door"), 1);
    ASSERT_EQ(VxSpecialGetBoundingBox(&h, &lo, &hi), 1);
    EXPECT_FLOAT_EQ(lo.x, -1.0f);  // instance 1's geometry
    EXPECT_EQ(VxSpecialGetMaterialCount(&h), 1);
    EXPECT_EQ(VxSpecialGetMaterial(&h, 0), t->materials[1].Get());
    VxSpecialSetVisible(&h, 0);
    EXPECT_EQ(VxSpecialIsVisible(&h), 0);
    EXPECT_EQ(VxSpecialIsEnabled(&h), 0);
    VxSpecialSetPosition(&h, &to);
    EXPECT_FLOAT_EQ(h.special->instance->matrix.m[13], 2.0f);
    ASSERT_EQ(VxSpecialFind(t, &h, "marker"), 1);  // no instance
    EXPECT_EQ(VxSpecialGetBoundingBox(&h, &lo, &hi), 0);
    EXPECT_EQ(VxSpecialGetMatrix(&h), nullptr);
    VxSpecialClear(&h);
    EXPECT_EQ(VxSpecialGetName(&h), nullptr);
    EXPECT_EQ(VxSpecialGetPosition(&h, &p), 0);
}

TEST(SpecialSettings, OverrideRemapAndByteArrays) {
    EXPECT_EQ(VxRndrSetVisibilityOverride(1, 2), -1);
    EXPECT_EQ(VxRndrSetVisibilityOverride(0, 7), 2);
    EXPECT_EQ(VxRndrGetVisibilityOverride(), -1);
    VxMaterial* table[4] = {};
    VxRndrSetMaterialRemap(1, table);
    EXPECT_EQ(VxRndrGetMaterialRemap(), table);
    VxRndrSetMaterialRemap(0, table);
    EXPECT_EQ(VxRndrGetMaterialRemap(), nullptr);

    VxLowArena arena(4096);
    u8* start = arena.cursor + 1;
    arena.cursor = start;
    VxByteArray* a = VxByteArrayCreate(&arena.cursor, 17, arena.End());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((uintptr_t)a % 4, 0u);
    EXPECT_EQ(a->count, 17);
    EXPECT_EQ(a->blocks, 2);
    EXPECT_EQ((uintptr_t)a->bytes.Get() % 16, 0u);
    EXPECT_EQ(arena.cursor, a->bytes.Get() + 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(a->bytes[i], 0);
    EXPECT_EQ(VxByteArraySet(a, 16, 0x5A), 16);
    EXPECT_EQ(a->bytes[16], 0x5A);
    EXPECT_EQ(VxByteArraySet(a, 32, 1), 32);  // past the blocks: refused, nothing written
    EXPECT_EQ(VxByteArrayCreate(&arena.cursor, 256, arena.End()), nullptr);
}

}  // namespace
