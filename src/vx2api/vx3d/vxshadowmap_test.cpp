// Shadow maps: the pool, the fit's numbers (slice corners, sphere, caster
// planes), the box test, the warp distance and the shader constants.
#include "vx2api/vx3d/vxshadowmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxvis_testkit.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class ShadowMaps : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxCameraSystemInit();
        VxShadowMapPoolReset();
        set_ = VxShadowMapSetCreate();
        VxCameraSetDefaults(&cam_);
        cam_.fov = 3.14159265f / 2;  // 90 degrees: a half-angle tangent of 1
        cam_.aspect = 1.0f;
        cam_.zNear = 0.15f;
        VxCameraSet(&cam_);  // at the origin, looking along +z
    }
    void TearDown() override {
        VxShadowMapPoolReset();
        VxDeviceTest::TearDown();
    }
    void Fit(VxVec light) {
        set_->lightDirection = light;
        VxShadowMapSetFit(set_, &cam_, splits_, 2);
    }
    f32 Tan() const {
        const VxAngle a = (VxAngle)(cam_.fov * 0.5f * VX_RADIANS_TO_ANGLE);
        return VxAngSin(a) / VxAngCos(a);
    }
    VxShadowMapSet* set_ = nullptr;
    VxCamera cam_;
    f32 splits_[3] = {1.0f, 10.0f, 50.0f};
};

TEST_F(ShadowMaps, PoolHandsOutEightSetsWithTheirDefaults) {
    for (int i = 1; i < 8; ++i) EXPECT_NE(VxShadowMapSetCreate(), nullptr) << i;
    EXPECT_EQ(VxShadowMapSetCreate(), nullptr);
    EXPECT_EQ(set_->maxMaps, 2);
    EXPECT_EQ(set_->variant, 1);
    EXPECT_FLOAT_EQ(set_->strength, 0.8f);
    EXPECT_FLOAT_EQ(set_->softness, 4.0f);
    EXPECT_FLOAT_EQ(set_->fade, 0.25f);
    EXPECT_FLOAT_EQ(set_->fadeStart, 100.0f);
    EXPECT_FLOAT_EQ(set_->fadeEnd, 110.0f);
    EXPECT_FLOAT_EQ(set_->maps[1].depthBias, 0.01f);
    EXPECT_FLOAT_EQ(set_->maps[1].slope, 0.001f);
    EXPECT_FLOAT_EQ(set_->maps[1].warp, 1.0f);
}

TEST_F(ShadowMaps, FitGivesSliceCornersSphereAndDepthRow) {
    Fit({0, -1, 0});
    ASSERT_EQ(VxShadowMapSetCount(set_), 2);
    const f32 t = Tan();
    const VxShadowMap& m = set_->maps[0];
    const f32 want[8][3] = {{-t, -t, 1}, {-t, t, 1}, {t, t, 1}, {t, -t, 1},
                            {-10 * t, -10 * t, 10}, {-10 * t, 10 * t, 10}, {10 * t, 10 * t, 10}, {10 * t, -10 * t, 10}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(m.corners[i].x, want[i][0], 1e-4) << i;
        EXPECT_NEAR(m.corners[i].y, want[i][1], 1e-4) << i;
        EXPECT_NEAR(m.corners[i].z, want[i][2], 1e-4) << i;
    }
    EXPECT_NEAR(m.centre.z, 5.5f, 1e-4);
    EXPECT_NEAR(m.radius, std::sqrt(200 * t * t + 4.5f * 4.5f), 1e-3);
    EXPECT_NEAR(m.capsuleEnd.y, 100.0f, 1e-4);  // against the light
    EXPECT_FLOAT_EQ(set_->depthRow[1].z, 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(set_->depthRow[1].w, -1.0f);
    EXPECT_FLOAT_EQ(set_->split[1], 10.0f);
    // A fit of more maps than a set holds is refused.
    VxShadowMapSetFit(set_, &cam_, splits_, 3);
    EXPECT_TRUE(Reported("a fit of 3 maps"));
    EXPECT_EQ(VxShadowMapSetCount(set_), 2);
}

TEST_F(ShadowMaps, CasterVolumeKeepsFacesAwayFromTheLightAndSilhouettes) {
    struct Case {
        const char* what;
        VxVec light;
        s32 planes;
    } cases[] = {
        {"seen straight along the light: the far face and four edges", {0, 0, 1}, 5},
        {"from above: the bottom face and four edges", {0, -1, 0}, 5},
        {"from a corner: three faces and six edges", {0.5f, -1.0f, 0.3f}, 9},
        {"from behind the camera's side", {-1.0f, -0.2f, -0.4f}, 9},
    };
    for (const Case& c : cases) {
        Fit(c.light);
        for (int k = 0; k < 2; ++k) {
            const VxShadowMap& m = set_->maps[k];
            EXPECT_EQ(m.planeCount, c.planes) << c.what;
            EXPECT_LE(m.planeCount, VX_SHADOW_PLANES_MAX);
            // Every corner of the slice lies inside (or on) every plane.
            for (int p = 0; p < m.planeCount; ++p)
                for (const VxVec4& q : m.corners) {
                    const VxPlane& pl = m.planes[p];
                    EXPECT_GE(pl.a * q.x + pl.b * q.y + pl.c * q.z + pl.d, -1e-3) << c.what << " plane " << p;
                }
        }
    }
}

TEST_F(ShadowMaps, BoxTestTellsWhichMapsABoxMayCastInto) {
    Fit({0, 0, 1});  // light along the view: volumes reach back towards the camera
    struct Case {
        const char* what;
        VxVec lo, hi;
        u32 bits;
    } cases[] = {
        {"in the first slice", {-1, -1, 4}, {1, 1, 5}, 3},
        {"between the light and the first slice", {-1, -1, -50}, {1, 1, -40}, 3},
        {"beyond both slices", {-1, -1, 60}, {1, 1, 70}, 0},
        {"beside the first, inside the second", {30, -1, 20}, {32, 1, 22}, 2},
        {"beyond the first only", {-1, -1, 20}, {1, 1, 22}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(VxShadowTestBox(set_, &c.lo, &c.hi), c.bits) << c.what;
    VxShadowMapSet* empty = VxShadowMapSetCreate();
    const VxVec lo = {-1, -1, 4}, hi = {1, 1, 5};
    EXPECT_EQ(VxShadowTestBox(empty, &lo, &hi), 0u);
}

TEST_F(ShadowMaps, ShadowClipTestsAgainstTheCapturedMap) {
    Fit({0, 0, 1});
    VxRenderStage& st = VxRndrPendingStage;
    st.word[VX_STAGE_CAPTURE] = 1;
    st.word[VX_STAGE_CAPTURE_SET] = (u32)(uintptr_t)set_;
    const VxVec c = {0, 0, 20}, h = {1, 1, 1};  // beyond the first slice, inside the second
    st.sword[VX_STAGE_CAPTURE_MAP] = 0;
    EXPECT_EQ(VxShadowClipTest(&c, &h), 0u);
    st.sword[VX_STAGE_CAPTURE_MAP] = 1;
    EXPECT_EQ(VxShadowClipTest(&c, &h), 2u);
    st.word[VX_STAGE_CAPTURE] = 0;  // no capture: nothing
    EXPECT_EQ(VxShadowClipTest(&c, &h), 0u);
    st.word[VX_STAGE_CAPTURE_SET] = 0;
    st.sword[VX_STAGE_CAPTURE_MAP] = -1;
}

TEST_F(ShadowMaps, WarpDistanceGrowsTowardsTheLightAndStaysFinite) {
    Fit({0, -1, 0});  // across the view
    const f32 across = VxShadowMapLightFit(set_, 0);
    // Light space: z along the view, so the depth range is the slice's, 9.
    EXPECT_NEAR(across, 0.15f + std::sqrt(0.15f * 9.0f), 1e-4);
    Fit({0, -0.5f, 0.866f});  // 30 degrees from the view
    const f32 closer = VxShadowMapLightFit(set_, 0);
    EXPECT_GT(closer, across);
    Fit({0, 0, 1});  // along the view: 1 - |cos| would be 0
    const f32 along = VxShadowMapLightFit(set_, 0);
    EXPECT_TRUE(std::isfinite(along));
    EXPECT_GT(along, closer);
    for (f32 v : set_->maps[0].lightViewProj.m) EXPECT_TRUE(std::isfinite(v));
    // The slice's corners land inside the light projection.
    Fit({0, -1, 0.2f});
    VxShadowMapLightFit(set_, 0);
    for (const VxVec4& c : set_->maps[0].corners) {
        VxVec4 q;
        const VxVec p = {c.x, c.y, c.z};
        VxVecMtxTransform4(&q, &p, &set_->maps[0].lightViewProj);
        ASSERT_GT(q.w, 0.0f);
        EXPECT_LE(std::fabs(q.x / q.w), 1.0f + 1e-3f);
    }
}

TEST_F(ShadowMaps, ConstantsGoToTheShadowShaderRegisters) {
    set_->softness = 2.0f;
    Fit({0, -1, 0});
    VxShadowMapLightFit(set_, 0);
    VxShadowMapLightFit(set_, 1);
    VxMtxSetIdentity(&set_->lightMatrix[0]);  // the light's view: its -z is world -z
    VxShadowSetConstants(set_);
    f32 r[4];
    VxPcDev.device->GetPixelShaderConstantF(133, r, 1);
    EXPECT_NEAR(r[2], -1.0f, 1e-5);
    VxPcDev.device->GetPixelShaderConstantF(134, r, 1);
    EXPECT_FLOAT_EQ(r[0], 0.8f);
    EXPECT_FLOAT_EQ(r[1], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 0.75f);
    VxPcDev.device->GetPixelShaderConstantF(136, r, 1);
    EXPECT_FLOAT_EQ(r[0], 10.0f);
    VxPcDev.device->GetPixelShaderConstantF(137 + 7 + 6, r, 1);  // the second map's bias
    EXPECT_FLOAT_EQ(r[0], 0.01f);
    EXPECT_FLOAT_EQ(r[1], 0.999f);
    EXPECT_FLOAT_EQ(r[2], 100.0f);
    EXPECT_FLOAT_EQ(r[3], 10.0f);
    f32 t[16];
    VxPcDev.device->GetPixelShaderConstantF(137, t, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(t[i * 4 + j], set_->maps[0].textureMatrix.m[j * 4 + i]);
}

TEST_F(ShadowMaps, StagesRecordDisplayListsIntoActiveSets) {
    VxShadowMapRegisterHooks();
    const VxSceneHooks* h = VxSceneGetHooks();
    EXPECT_EQ(h->shadowMapIsActive(set_), 0);
    VxShadowMapSetActive(set_, 1);
    EXPECT_EQ(h->shadowMapIsActive(set_), 1);
    for (int i = 0; i < 9; ++i) h->shadowMapAddDisplayList(set_, 1, 100 + i);
    EXPECT_EQ(set_->maps[1].listCount, 8);
    EXPECT_EQ(set_->maps[1].lists[7], 107);
    EXPECT_TRUE(Reported("more than 8 display lists"));
    VxShadowMapSetResetBatches(set_);
    EXPECT_EQ(set_->maps[1].listCount, 0);
    VxDisplayBatch* b = VxShadowMapBatch(set_, 0, 1);
    EXPECT_EQ(b, &set_->maps[0].batch[1]);
    EXPECT_EQ(b->currentTail.Get(), b->staticTail.Get());
    VxSceneSetHooks(nullptr);
    VxObjectDrawSetShadowOps(nullptr);
    VxDisplaySetShadowBoxTest(nullptr);
}

// A loaded scene's moving objects gathered as casters: each map's first
// batch takes a draw an object.
class ShadowGather : public VxDeviceTest {};

TEST_F(ShadowGather, SceneInstanceObjectsGoToEveryMapOfTheSet) {
    vistest::VisRig rig;
    VxScene* s = rig.Load(vistest::Boxes(4, 3.0f));
    ASSERT_NE(s, nullptr);
    // The instance's walk takes the objects that move.
    VxSceneObject* objects = (VxSceneObject*)s->display->objects.Get();
    for (s32 i = 0; i < s->display->objectCount; ++i) objects[i].flags |= VX_OBJECT_MOVED;
    rig.Look({0, 1, -20}, {0, 0, 0});
    rig.Frame();
    VxShadowMapPoolReset();
    VxShadowMapSet* set = VxShadowMapSetCreate();
    const f32 splits[3] = {1, 10, 50};
    VxShadowMapSetFit(set, &rig.camera, splits, 2);
    VxShadowMapRegisterHooks();
    VxShadowGatherScene(set, s);
    auto draws = [](const VxDisplayBatch& b) { return vistest::GeometryDraws(b); };
    EXPECT_EQ(draws(set->maps[0].batch[0]), 4);
    EXPECT_EQ(draws(set->maps[1].batch[0]), 4);
    // Outside a gathering nothing is taken.
    VxShadowMapSetResetBatches(set);
    rig.Frame();
    VxSceneInstanceDraw(s);
    EXPECT_EQ(draws(set->maps[0].batch[0]), 0);
    VxObjectDrawSetShadowOps(nullptr);
    VxDisplaySetShadowBoxTest(nullptr);
    VxSceneSetHooks(nullptr);
    VxShadowMapPoolReset();
}

// The items a caster batch's chain holds from its static tail to its chain
// end, and the chunks (jumps) it passes.
struct Chain {
    std::vector<const VxDListItem*> items;
    int jumps = 0;
};
Chain Walk(const VxDisplayBatch& b) {
    Chain c;
    const VxDListItem* it = b.staticTail.Get();
    for (int guard = 0; guard < 100000 && it && it != b.currentTail.Get(); ++guard) {
        if (it->kind == VX_DLIST_JUMP) {
            ++c.jumps;
            it = (const VxDListItem*)it->data.Get();
            continue;
        }
        c.items.push_back(it);
        ++it;
    }
    return c;
}
int Geometries(const Chain& c) {
    int n = 0;
    for (const VxDListItem* it : c.items) n += it->opcode == VX_OP_GEOMCALL;
    return n;
}

TEST_F(ShadowGather, StaticCastersGoInChunksToTheMapsTheyMayCastInto) {
    vistest::VisRig rig;
    // 40 boxes about the origin, every other one of the cut-out material;
    // box 40 casts no shadow, box 41 lies far beside every split.
    scenewriter::Scene scene = vistest::Boxes(42, 1.0f, 2);
    for (scenewriter::Object& o : scene.objects) o.extraFlags = VX_OBJFLAG_SHADOW;
    scene.objects[40].extraFlags = 0;
    scene.objects[41].matrix.m[12] = 5000.0f;
    scene.objects[41].matrix.m[14] = 0.0f;
    scene.objects[41].boxMin = {4999.5f, 0.0f, -0.5f};
    scene.objects[41].boxMax = {5000.5f, 1.0f, 0.5f};
    VxScene* s = rig.Load(scene);
    ASSERT_NE(s, nullptr);
    VxSceneDisplay* d = s->display.Get();
    d->batchMaterials[1]->attributes.lastWord |= VX_ATTR_SHADOW_LAYER0;
    rig.Look({0, 1, -20}, {0, 0, 0});
    rig.Frame();
    VxShadowMapPoolReset();
    VxShadowMapSet* set = VxShadowMapSetCreate();
    set->lightDirection = {0, -1, 0};
    const f32 splits[3] = {1, 10, 50};
    VxShadowMapSetFit(set, &rig.camera, splits, 2);
    VxShadowMapRegisterHooks();
    // The boxes lie 17 to 23 ahead: in the second split's capsule only.
    const VxVec origin = {0, 0.5f, 0}, far = {5000, 0.5f, 0};
    ASSERT_EQ(VxShadowCapsuleTest(&set->maps[0], &origin, 0.9f), 0);
    ASSERT_NE(VxShadowCapsuleTest(&set->maps[1], &origin, 0.9f), 0);
    ASSERT_EQ(VxShadowCapsuleTest(&set->maps[1], &far, 0.9f), 0);
    VxShadowGatherScene(set, s);
    const Chain plain = Walk(set->maps[1].batch[0]), cutOut = Walk(set->maps[1].batch[1]);
    EXPECT_EQ(Geometries(plain), 20);
    EXPECT_EQ(Geometries(cutOut), 20);
    EXPECT_EQ(Geometries(Walk(set->maps[0].batch[0])) + Geometries(Walk(set->maps[0].batch[1])), 0);
    // Each caster a material item, the matrix and the geometry; 16 casters
    // a chunk, so 20 take two chunks, and the batch ends with a material
    // item of its own.
    ASSERT_GE(plain.items.size(), 3u * 20);
    for (size_t i = 0; i + 3 <= 3u * 20; i += 3) {
        EXPECT_EQ(plain.items[i]->opcode, VX_OP_MTL) << i;
        EXPECT_EQ(plain.items[i]->data.Get(), d->batchMaterials[0].Get());
        EXPECT_EQ(plain.items[i + 1]->opcode, VX_OP_TRANSFORM_REF) << i;
        EXPECT_EQ(plain.items[i + 2]->opcode, VX_OP_GEOMCALL) << i;
        EXPECT_EQ(plain.items[i + 2]->kind, VX_DLIST_CALL) << i;
    }
    EXPECT_EQ(plain.jumps, 1 + 2);  // the static tail and the two chunks; the closing chunk ends the chain
    EXPECT_EQ(plain.items.back()->opcode, VX_OP_MTL);
    EXPECT_EQ(plain.items.back()->data.Get(), nullptr);
    // A hidden instance casts nothing.
    VxSceneInstanceFlags(s) |= VX_INSTANCE_HIDDEN;
    rig.Frame();
    VxShadowGatherScene(set, s);
    EXPECT_EQ(Geometries(Walk(set->maps[1].batch[0])), 0);
    VxSceneInstanceFlags(s) &= ~VX_INSTANCE_HIDDEN;
    // An object the instance's walk draws (it moved) is not cast twice.
    VxSceneObject* objects = (VxSceneObject*)d->objects.Get();
    objects[0].flags |= VX_OBJECT_MOVED;
    rig.Frame();
    VxShadowGatherScene(set, s);
    EXPECT_EQ(Geometries(Walk(set->maps[1].batch[0])), 20);
    VxObjectDrawSetShadowOps(nullptr);
    VxDisplaySetShadowBoxTest(nullptr);
    VxSceneSetHooks(nullptr);
    VxShadowMapPoolReset();
}

// What the game draws while it marks the maps its box touches casts into
// those maps of the active set, beside what the scenes' gathering adds in
// the same frame; the next frame's casters start the batches again.
TEST_F(ShadowGather, GameDrawsCastIntoTheMapsTheirMaskNames) {
    vistest::VisRig rig;
    VxScene* s = rig.Load(vistest::Boxes(4, 3.0f));
    ASSERT_NE(s, nullptr);
    VxSceneObject* objects = (VxSceneObject*)s->display->objects.Get();
    for (s32 i = 0; i < s->display->objectCount; ++i) objects[i].flags |= VX_OBJECT_MOVED;
    rig.Look({0, 1, -20}, {0, 0, 0});
    rig.Frame();
    VxShadowMapPoolReset();
    VxShadowMapSet* set = VxShadowMapSetCreate();
    const f32 splits[3] = {1, 10, 50};
    VxShadowMapSetFit(set, &rig.camera, splits, 2);
    VxShadowMapSetActive(set, 1);
    VxShadowMapRegisterHooks();
    VxHSpecial h{};
    h.scene = s;
    h.object = &objects[0];
    VuMtx at = VxMtxIdentity;
    auto count = [&](int map) { return Geometries(Walk(set->maps[map].batch[0])); };

    VxShadowMapSetDrawCasters(set, 2u);
    VxSpecialDraw(&h, &at);
    EXPECT_EQ(count(0), 0);
    EXPECT_EQ(count(1), 1);
    // Nothing while the set is off, or once the mask is cleared.
    set->active = 0;
    VxSpecialDraw(&h, &at);
    set->active = 1;
    VxShadowMapSetDrawCasters(set, 0);
    VxSpecialDraw(&h, &at);
    EXPECT_EQ(count(1), 1);
    // The level's scene gathered after the game's draws keeps them.
    VxShadowGatherScene(set, s);
    EXPECT_EQ(count(0), 4);
    EXPECT_EQ(count(1), 5);
    rig.Frame();
    VxShadowGatherScene(set, s);
    EXPECT_EQ(count(1), 4) << "a new frame's casters start again";
    VxObjectDrawSetShadowOps(nullptr);
    VxDisplaySetShadowBoxTest(nullptr);
    VxSceneSetHooks(nullptr);
    VxShadowMapPoolReset();
}

}  // namespace
