// Scene-object drawing, the world render set-up's branches, the occluder
// entry points, the scene instance render with sway, and jointed objects.
#include "vx2api/vx3d/vxobjdraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxvis_testkit.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

namespace sw = scenewriter;

// The draws appended to a batch this frame: the matrix (transposed back)
// and the primitive of each matrix-and-geometry pair.
struct Draw {
    VuMtx matrix;
    const void* prim;
    u8 opcode;
};
std::vector<Draw> Draws(const VxDisplayBatch* b) {
    std::vector<Draw> out;
    const VxDListItem* it = b->staticTail.Get();
    if (it == b->currentTail.Get()) return out;
    for (int guard = 0; guard < 10000 && it; ++guard) {
        if (it->kind == VX_DLIST_JUMP) {
            if (it == b->currentTail.Get()) break;
            it = (const VxDListItem*)it->data.Get();
            continue;
        }
        if ((it->opcode == VX_OP_GEOMCALL || it->opcode == VX_OP_SKINNED_GEOMCALL) && out.size() < 1000) {
            const VxDListItem* m = it - (it->opcode == VX_OP_SKINNED_GEOMCALL ? 2 : 1);
            Draw d;
            VxMtxTranspose(&d.matrix, (const VuMtx*)m->data.Get());
            d.prim = it->data.Get();
            d.opcode = it->opcode;
            out.push_back(d);
        }
        ++it;
    }
    return out;
}

class ObjectDrawTest : public vistest::VisTest {
protected:
    void SetUp() override {
        vistest::VisTest::SetUp();
        VxRndrSetVisibilityOverride(0, 0);
        VxObjectDrawSetShadowOps(nullptr);
    }
    void TearDown() override {
        VxRndrSetVisibilityOverride(0, 0);
        VxRndrSetMaterialRemap(0, nullptr);
        VxObjectDrawSetShadowOps(nullptr);
        VxOccluderSetOps(nullptr);
        VxOccluderShutdown();
        vistest::VisTest::TearDown();
    }
    VxHSpecial Handle(VxScene* s, u32 i) {
        VxHSpecial h;
        VxSpecialClear(&h);
        VxSpecialGetByIndex(&h, s, (s32)i);
        return h;
    }
    VxDisplayBatch* BatchOf(VxScene* s, u32 b) { return s->display->batches[b].Get(); }
};

TEST_F(ObjectDrawTest, AppendsItsLevelToItsMaterialsBatch) {
    sw::Scene d = vistest::Boxes(4, 3.0f, 2);
    d.objects[2].fade = true;
    d.objects[2].fadeStart = 20, d.objects[2].fadeEnd = 10;  // fading in: nothing nearer than 10
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 1, -20}, {0, 0, 0});
    rig_->Frame();
    VxHSpecial h = Handle(s, 1);
    VuMtx at = VxMtxIdentity;
    at.m[12] = 2;
    EXPECT_EQ(VxSpecialDraw(&h, &at), 1);
    std::vector<Draw> got = Draws(BatchOf(s, 1));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0].matrix.m[12], 2.0f);
    EXPECT_EQ(got[0].prim, s->display->items[((const VxDisplayEntry*)s->display->entries.Get())[1].items[0]].data.Get());
    EXPECT_TRUE(s->display->flags & VX_DISPLAY_DREW);
    EXPECT_TRUE(s->display->batchBits[VxSceneDisplayBuffer(s->display.Get())][0] & 2);
    EXPECT_TRUE(Draws(BatchOf(s, 0)).empty());
    // Drawn twice, two draws.
    VxSpecialDraw(&h, &at);
    EXPECT_EQ(Draws(BatchOf(s, 1)).size(), 2u);

    // Behind the camera: nothing; with the override 1 it is appended all the
    // same; with the override 0 nothing is, and 0 comes back.
    rig_->Frame();
    VuMtx behind = VxMtxIdentity;
    behind.m[14] = -60;
    EXPECT_EQ(VxSpecialDraw(&h, &behind), 0);
    EXPECT_TRUE(Draws(BatchOf(s, 1)).empty());
    EXPECT_EQ(VxRndrSetVisibilityOverride(1, 1), -1);
    EXPECT_EQ(VxSpecialDraw(&h, &behind), 1);
    EXPECT_EQ(Draws(BatchOf(s, 1)).size(), 1u);
    VxRndrSetVisibilityOverride(1, 0);
    EXPECT_EQ(VxSpecialDraw(&h, &at), 0);
    EXPECT_EQ(Draws(BatchOf(s, 1)).size(), 1u);
    VxRndrSetVisibilityOverride(0, 0);

    // A fading-in object at distance 5 is not drawn at all.
    rig_->Frame();
    VxHSpecial f = Handle(s, 2);
    rig_->Look({-1.5f, 1, -6.5f}, {-1.5f, 0.5f, 0});
    VuMtx place = s->display->objects ? ((VxSceneObject*)s->display->objects.Get())[2].world : VxMtxIdentity;
    EXPECT_EQ(VxSpecialDraw(&f, &place), 0);
    EXPECT_TRUE(Draws(BatchOf(s, 0)).empty());

    // A handle naming a special record, or nothing, draws nothing.
    VxHSpecial none;
    VxSpecialClear(&none);
    EXPECT_EQ(VxSpecialDraw(&none, &at), 0);
}

TEST_F(ObjectDrawTest, RemapTintAndShadowGathering) {
    VxScene* s = rig_->Load(vistest::Boxes(2, 3.0f, 2));
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 1, -20}, {0, 0, 0});
    rig_->Frame();
    VxMaterial* m0 = s->display->batchMaterials[0].Get();
    VxMaterial* m1 = s->display->batchMaterials[1].Get();
    // A remap entry that is null leaves the material; a set one replaces it.
    m0->remap = 3;
    VxMaterial* table[8] = {};
    VxRndrSetMaterialRemap(1, table);
    VxHSpecial h = Handle(s, 0);
    VxSpecialDraw(&h, &VxMtxIdentity);
    EXPECT_EQ(Draws(BatchOf(s, 0)).size(), 1u);
    table[3] = m1;
    VxSpecialDraw(&h, &VxMtxIdentity);
    EXPECT_EQ(Draws(BatchOf(s, 0)).size(), 1u);
    EXPECT_EQ(Draws(BatchOf(s, 1)).size(), 1u);
    VxRndrSetMaterialRemap(0, nullptr);
    // The object tint is applied around the draw and cleared after it.
    VxRndrSetObjectTint(1, 0.25f);
    VxSpecialDraw(&h, &VxMtxIdentity);
    EXPECT_EQ(VxRndrState.tintEnable, 0u);
    VxRndrSetObjectTint(0, 0);

    // Shadow maps gathering: an object outside the view goes only to the
    // caster batches and the draw answers 0.
    static VxDisplayBatch* caster;
    caster = BatchOf(s, 1);
    static int binds;
    binds = 0;
    VxShadowGatherOps ops{};
    ops.gatherMask = [] { return 1u; };
    ops.casterBatch = [](int map, VxMaterial*) { return map == 0 ? caster : nullptr; };
    ops.bindState = [](VxDisplayBatch*) { ++binds; };
    VxObjectDrawSetShadowOps(&ops);
    rig_->Frame();
    VuMtx behind = VxMtxIdentity;
    behind.m[14] = -60;
    EXPECT_EQ(VxSpecialDraw(&h, &behind), 0);
    EXPECT_TRUE(Draws(BatchOf(s, 0)).empty());
    const std::vector<Draw> shadow = Draws(caster);
    ASSERT_EQ(shadow.size(), 1u);
    EXPECT_FLOAT_EQ(shadow[0].matrix.m[14], -60.0f);
    EXPECT_EQ(binds, 1);
}

// A model of three pieces (object 0 given the three boxes' items, one
// material each): each visibility array leaves out exactly the pieces whose
// byte is 0, in the frame's batches and in a shadow map's casters alike.
TEST_F(ObjectDrawTest, APieceArrayLeavesOutThePiecesItHides) {
    VxScene* s = rig_->Load(vistest::Boxes(3, 3.0f, 3));
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 1, -20}, {0, 0, 0});
    VxHSpecial h = vistest::ThreePieceModel(s);
    ASSERT_TRUE(VxSpecialExists(&h));
    // Batch 0 doubles as shadow map 0's caster batch: it holds piece 0's
    // draw and the shadow of every piece drawn.
    static VxDisplayBatch* caster;
    caster = BatchOf(s, 0);
    VxShadowGatherOps ops{};
    ops.gatherMask = [] { return 1u; };
    ops.casterBatch = [](int map, VxMaterial*) { return map == 0 ? caster : nullptr; };
    VxObjectDrawSetShadowOps(&ops);

    struct Case {
        std::vector<u8> bytes;  // empty: no array
        bool drawn[3];
    };
    const Case cases[] = {
        {{}, {true, true, true}},
        {{1, 1, 1}, {true, true, true}},
        {{1, 0, 2}, {true, false, true}},
        {{0, 0, 0}, {false, false, false}},
        {{0}, {false, true, true}},  // pieces past the array are drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        rig_->Frame();
        VxByteArray* a = nullptr;
        if (!c.bytes.empty()) {
            static u8 arena[64];
            u8* cursor = arena;
            a = VxByteArrayCreate(&cursor, (s32)c.bytes.size(), arena + sizeof arena);
            ASSERT_NE(a, nullptr);
            for (size_t i = 0; i < c.bytes.size(); ++i) VxByteArraySet(a, (s32)i, c.bytes[i]);
        }
        VxSpecialDrawPieces(&h, &VxMtxIdentity, a);
        const size_t shadows = (size_t)c.drawn[0] + c.drawn[1] + c.drawn[2];
        EXPECT_EQ(Draws(BatchOf(s, 0)).size(), (size_t)c.drawn[0] + shadows);
        EXPECT_EQ(Draws(BatchOf(s, 1)).size(), (size_t)c.drawn[1]);
        EXPECT_EQ(Draws(BatchOf(s, 2)).size(), (size_t)c.drawn[2]);
    }
    VxObjectDrawSetShadowOps(nullptr);
}

TEST_F(ObjectDrawTest, TheSetUpsBranches) {
    sw::Scene rooms = vistest::Boxes(4, 3.0f);
    sw::Zone z;
    z.planes = {{-1, 0, 0, -100}, {1, 0, 0, -100}, {0, 0, -1, -100}, {0, 0, 1, -100}};
    z.objects = {0, 1, 2, 3};
    rooms.zones = {z};
    rooms.portalDepth = 4;
    rooms.zoneWalk = 1;
    VxScene* s = rig_->Load(rooms);
    ASSERT_NE(s, nullptr) << (reports_.empty() ? "" : reports_[0]);
    ASSERT_NE(s->setup.boxTree.Get(), nullptr);
    u8* codes = rig_->arena.Take<u8>(VX_SCENE_CODE_BUFFER_BYTES);
    rig_->Look({0, 1, -20}, {0, 0, 0});
    // A null buffer: null, the record untouched.
    s->setup.flags = 0xFFu;
    EXPECT_EQ(VxWorldRenderSetup(s, nullptr, 16), nullptr);
    EXPECT_EQ(s->setup.flags, 0xFFu);
    // Portal data while portal visibility is on: the walk, not the tree.
    VxSceneRenderSetup* r = VxWorldRenderSetup(s, codes, VX_SCENE_CODE_BUFFER_BYTES);
    ASSERT_EQ(r, &s->setup);
    EXPECT_EQ(r->flags & (VX_SETUP_TREE_CULLED | VX_SETUP_TREE_FLAG), 0u);
    EXPECT_EQ(r->flags & 0xEAu, 0xEAu);  // bits other than 0, 2 and 4 kept
    EXPECT_EQ(r->zoneVisible.Get() != nullptr, true);
    EXPECT_EQ(r->instanceCount, 4);
    // Portal visibility off: the tree is culled into the buffer.
    VxSetPortalVisibility(0);
    r = VxWorldRenderSetup(s, codes, VX_SCENE_CODE_BUFFER_BYTES);
    EXPECT_TRUE(r->flags & VX_SETUP_TREE_CULLED);
    EXPECT_EQ(r->codes.Get(), codes);
    VxSetPortalVisibility(1);
    // Tree culling off: neither.
    VxBoxTreeSetCulling(0);
    s->setup.portalData = nullptr;
    r = VxWorldRenderSetup(s, codes, VX_SCENE_CODE_BUFFER_BYTES);
    EXPECT_EQ(r->flags & VX_SETUP_TREE_CULLED, 0u);
    VxBoxTreeSetCulling(1);
    // The set-up switched off: null.
    EXPECT_EQ(VxWorldRenderSetupEnable(0), 1);
    EXPECT_EQ(VxWorldRenderSetup(s, codes, VX_SCENE_CODE_BUFFER_BYTES), nullptr);
    VxWorldRenderSetupEnable(1);
}

TEST_F(ObjectDrawTest, OccludersTestOnlyWhenInitialisedAndBuildOncePerCamera) {
    static int builds, tests;
    builds = tests = 0;
    VxOccluderOps ops{};
    ops.init = [](int, s32, s32, s32) {};
    ops.build = [](int, const VuMtx*, const VuMtx*) { ++builds; };
    ops.testSphere = [](int, const VxVec* c, f32) { return c->x > 0 ? 1 : 0; };
    ops.testBox = [](int, const VxVec* lo, const VxVec*, const VuMtx*) {
        ++tests;
        return lo->x > 0 ? 1 : 0;
    };
    VxOccluderSetOps(&ops);
    const VxVec right{1, 0, 0}, left{-1, 0, 0};
    VxOccluderInit(0, 0, 0);
    EXPECT_EQ(VxOccluderTestSphere(&right, 1), 0);
    EXPECT_EQ(VxOccluderGetBlock()->tests, 0u);
    VxOccluderInit(64, 1, 2);
    EXPECT_FLOAT_EQ(VxOccluderGetBlock()->minFacing, 0.3f);
    EXPECT_EQ(VxOccluderTestSphere(&right, 1), 1);
    EXPECT_EQ(VxOccluderTestBox(&left, &right, nullptr), 0);
    EXPECT_EQ(VxOccluderTestBox(&right, &right, nullptr), 1);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(VxOccluderGetBlock()->tests, 3u);
    EXPECT_EQ(VxOccluderGetBlock()->hits, 2u);
    const VxSceneHooks sceneHooks = *VxSceneGetHooks();
    const VxRndrHooks rndrHooks = *VxRndrGetHooks();
    VxSceneObjectsRegisterHooks();
    EXPECT_NE(VxRndrGetHooks()->sceneDraw, nullptr);
    rig_->Look({0, 0, -5}, {0, 0, 0});  // a camera change makes the set stale
    VxOccluderTestSphere(&right, 1);
    EXPECT_EQ(builds, 2);
    VxSceneSetHooks(&sceneHooks);
    VxRndrSetHooks(&rndrHooks);
}

TEST_F(ObjectDrawTest, TheInstanceRenderDrawsMovingAndSwayingObjectsAndSkipsHiddenOnes) {
    sw::Scene d = vistest::Boxes(4, 3.0f);
    d.objects[3].swayAmplitude = 6553;  // a tenth
    d.objects[3].swaySpeed = 0;
    VxScene* s = rig_->Load(d);
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 1, -20}, {0, 0, 0});
    VxSys.frameCounter = 10;
    rig_->Frame();
    VxSceneInstanceDraw(s);
    EXPECT_TRUE(s->display->flags & VX_DISPLAY_CLIPPED);
    std::vector<Draw> got = Draws(BatchOf(s, 0));
    ASSERT_EQ(got.size(), 1u);  // the swaying one alone; the others run as static items
    // Row 1 leans by the sway offsets of the amplitude and speed words.
    f32 dx, dz;
    VxSwayOffsets(&dx, &dz, 6553, 0);
    EXPECT_NE(dx, 0.0f);
    const VuMtx& w = ((VxSceneObject*)s->display->objects.Get())[3].world;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[0].matrix.m[4 + c], w.m[4 + c] + dx * w.m[c] + dz * w.m[8 + c], 1e-5f);
    // Speed 0 freezes the phase: the same lean at another frame.
    VxSys.frameCounter = 500;
    f32 dx2, dz2;
    VxSwayOffsets(&dx2, &dz2, 6553, 0);
    EXPECT_FLOAT_EQ(dx, dx2);
    EXPECT_FLOAT_EQ(dz, dz2);
    // A moved object (in a display that keeps its objects' tables) leaves
    // the static items for the object drawing.
    s->display->flags |= VX_DISPLAY_SPECIAL_FLAGS;
    VxHSpecial h;
    ASSERT_EQ(VxSpecialFind(s, &h, "box1"), 1);
    VuMtx to = h.object->world;
    to.m[13] = 0.5f;
    VxSpecialSetMatrix(&h, &to);
    rig_->Frame();
    VxSceneInstanceDraw(s);
    got = Draws(BatchOf(s, 0));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0].matrix.m[13] + got[1].matrix.m[13], 0.5f);
    // Hidden, the walk draws nothing; with no-draw nothing is clipped
    // either; draw-once sets no-draw after one draw.
    VxSceneInstanceFlags(s) = VX_INSTANCE_HIDDEN;
    rig_->Frame();
    VxSceneInstanceDraw(s);
    EXPECT_TRUE(Draws(BatchOf(s, 0)).empty());
    EXPECT_TRUE(s->display->flags & VX_DISPLAY_CLIPPED);
    VxSceneInstanceFlags(s) = 0;
    VxSceneInstanceDrawOnce(s) = 1;
    rig_->Frame();
    VxSceneInstanceDraw(s);
    EXPECT_EQ(Draws(BatchOf(s, 0)).size(), 2u);
    rig_->Frame();
    VxSceneInstanceDraw(s);
    EXPECT_TRUE(Draws(BatchOf(s, 0)).empty());
    EXPECT_FALSE(s->display->flags & VX_DISPLAY_CLIPPED);
    VxSys.frameCounter = 0;
}

TEST_F(ObjectDrawTest, JointedObjectsDrawLayerByLayer) {
    VxScene* s = rig_->Load(vistest::Boxes(3, 3.0f));
    ASSERT_NE(s, nullptr);
    rig_->Look({0, 1, -20}, {0, 0, 0});
    rig_->Frame();
    // Two joints; layer 0 a rigid part on joint 1 and a skinned part,
    // layer 1 a rigid part on joint 0.
    VxHSpecial* rigid0 = rig_->arena.Take<VxHSpecial>(2);
    VxHSpecial* rigid1 = rig_->arena.Take<VxHSpecial>(2);
    VxSpecialGetByIndex(&rigid0[1], s, 0);
    VxSpecialGetByIndex(&rigid1[0], s, 2);
    VxJointLayer* layers = rig_->arena.Take<VxJointLayer>(2);
    layers[0].rigid = rigid0;
    VxSpecialGetByIndex(&layers[0].skinned, s, 1);
    layers[1].rigid = rigid1;
    VuMtx* inverse = rig_->arena.Take<VuMtx>(2);
    inverse[0] = inverse[1] = VxMtxIdentity;
    VxJointObj o{};
    o.jointCount = 2;
    o.inverseBind = inverse;
    o.boxMin = {-1, -1, -1};
    o.boxMax = {1, 1, 1};
    o.layerCount = 2;
    o.layers = layers;
    VuMtx joints[2] = {VxMtxIdentity, VxMtxIdentity};
    joints[1].m[13] = 3;
    // No list: layer 0 alone; the rigid part at joint x world. Its casters
    // join the frame with the same matrices.
    static std::vector<const VuMtx*> casters;
    casters.clear();
    VxJointObjSetShadowCasterHook([](VxJointObj*, const VuMtx* w, const VuMtx* j) {
        casters.push_back(w);
        casters.push_back(j);
    });
    EXPECT_EQ(VxJointObjDraw(&o, &VxMtxIdentity, 0, nullptr, joints, nullptr), 1);
    EXPECT_EQ(casters, (std::vector<const VuMtx*>{&VxMtxIdentity, joints}));
    std::vector<Draw> got = Draws(BatchOf(s, 0));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0].matrix.m[13], 3.0f);
    EXPECT_EQ(got[1].opcode, VX_OP_SKINNED_GEOMCALL);
    // Listed layers outside the object are skipped.
    rig_->Frame();
    const s32 list[] = {-1, 1, 2};
    EXPECT_EQ(VxJointObjDraw(&o, &VxMtxIdentity, 3, list, joints, nullptr), 1);
    EXPECT_EQ(Draws(BatchOf(s, 0)).size(), 1u);
    // Outside the view nothing is drawn; with the override in force it is,
    // without a box test.
    rig_->Frame();
    VuMtx behind = VxMtxIdentity;
    behind.m[14] = -60;
    casters.clear();
    EXPECT_EQ(VxJointObjDraw(&o, &behind, 0, nullptr, joints, nullptr), 0);
    EXPECT_TRUE(Draws(BatchOf(s, 0)).empty());
    EXPECT_TRUE(casters.empty());
    VxJointObjSetShadowCasterHook(nullptr);
    VxRndrSetVisibilityOverride(1, 2);
    EXPECT_EQ(VxJointObjDraw(&o, &behind, 0, nullptr, joints, nullptr), 2);
    EXPECT_EQ(Draws(BatchOf(s, 0)).size(), 2u);
    EXPECT_EQ(VxRndrGetVisibilityOverride(), 2);
}

}  // namespace
