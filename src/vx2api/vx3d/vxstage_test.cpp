// Render stages: clears, the end of a stage with its shadow capture, the
// frame's stage list, and the screen overlays.
#include "vx2api/vx3d/vxstage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"

namespace {

struct Capture {
    VxShadowMapSet* set;
    s32 map, stage;
};
std::vector<Capture> g_captures;
VxShadowMapSet* g_activeSet;

class StageTest : public VxStreamTest {
protected:
    void SetUp() override {
        VxStreamTest::SetUp();
        if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
        VxDisplayShutdown();
        VxDisplayRegisterHooks();
        ASSERT_EQ(VxDynMaterialInit(&memory_.cursor, memory_.End()), 1);
        VxMaterialSystemInit(&memory_.cursor, 32, memory_.End());
        VxDynMaterialUpdate();
        VxRndrSetImmediateDefaults(VxMaterialGetBuiltin(0), VxMaterialGetBuiltin(1), nullptr);
        VxRndrViewportReset();
        VxRenderStageReset(1);
        VxRndrFrameStagesClear();
        VxDisplayFrameFlip();
        g_captures.clear();
        g_activeSet = nullptr;
        VxSceneHooks h{};
        h.shadowMapIsActive = [](VxShadowMapSet* s) { return s == g_activeSet ? 1 : 0; };
        h.shadowMapAddDisplayList = [](VxShadowMapSet* s, s32 map, s32 stage) { g_captures.push_back({s, map, stage}); };
        VxSceneSetHooks(&h);
    }
    void TearDown() override {
        VxSceneSetHooks(nullptr);
        VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
        VxMaterialSystemShutdown();
        VxDisplayShutdown();
        VxRndrResetSubWindow();
        VxStreamTest::TearDown();
    }
    // A stage with something to draw: a primitive in the default list.
    void DrawSomething() {
        VxRndrBeginPrim2D(VX_PRIM_POINTS, 0, nullptr);
        VxRndrAddVertex2D(1, 1, 0);
        VxRndrEndPrim();
    }
};

TEST_F(StageTest, ClearsAccumulateAndRecordTheViewport) {
    VxRndrSetScreenSize(640, 480);
    VxRndrViewport.x16 = 16 * 64;
    VxRndrViewport.w16 = 16 * 320;
    VxRndrViewport.h16 = 16 * 240;
    VxRenderClear(VX_CLEAR_COLOUR, 0x11223344u, 0.5f);
    VxRenderClear(VX_CLEAR_DEPTH | VX_CLEAR_STENCIL, 0xFF000000u, 1.0f);
    const VxRenderStage& s = VxRndrPendingStage;
    EXPECT_EQ(s.word[VX_STAGE_CLEAR_FLAGS], VX_CLEAR_COLOUR | VX_CLEAR_DEPTH | VX_CLEAR_STENCIL);
    EXPECT_EQ(s.word[VX_STAGE_CLEAR_COLOUR], 0xFF000000u);
    EXPECT_EQ(s.f[VX_STAGE_CLEAR_DEPTH], 1.0f);
    EXPECT_EQ(s.f[VX_STAGE_VIEW_SCALE_X], 0.5f);
    EXPECT_EQ(s.f[VX_STAGE_VIEW_SCALE_Y], 0.5f);
    EXPECT_EQ(s.f[VX_STAGE_VIEW_ORIGIN_X], 64.0f);  // no device: the screen is the back buffer
    VxRenderStageEnd();
    s32 n = 0;
    const VxRenderStage* list = VxRndrFrameStages(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].word[VX_STAGE_CLEAR_FLAGS], VX_CLEAR_COLOUR | VX_CLEAR_DEPTH | VX_CLEAR_STENCIL);
    EXPECT_EQ(list[0].sword[VX_STAGE_NUMBER], -1);  // nothing to draw
}

TEST_F(StageTest, ACapturingStageHandsItsScenesToTheShadowMaps) {
    VxShadowMapSet* set = (VxShadowMapSet*)Low<u32>(4);
    // An active set takes the stage's list; the stage draws nothing itself.
    g_activeSet = set;
    DrawSomething();
    VxRndrPendingStage.word[VX_STAGE_CAPTURE] = 1;
    VxRndrPendingStage.word[VX_STAGE_CAPTURE_SET] = (u32)(uintptr_t)set;
    VxRndrPendingStage.sword[VX_STAGE_CAPTURE_MAP] = 2;
    VxRenderStageEnd();
    ASSERT_EQ(g_captures.size(), 1u);
    EXPECT_EQ(g_captures[0].set, set);
    EXPECT_EQ(g_captures[0].map, 2);
    EXPECT_EQ(g_captures[0].stage, 0);
    s32 n = 0;
    VxRenderStage* list = VxRndrFrameStages(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].sword[VX_STAGE_NUMBER], -1);
    EXPECT_EQ(list[0].word[VX_STAGE_CAPTURE], 1u);

    // An inactive set drops the list and the request.
    g_activeSet = nullptr;
    DrawSomething();
    VxRenderStageEnd();
    EXPECT_EQ(g_captures.size(), 1u);
    list = VxRndrFrameStages(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[1].sword[VX_STAGE_NUMBER], -1);
    EXPECT_EQ(list[1].word[VX_STAGE_CAPTURE], 0u);
    EXPECT_EQ(VxDisplayStageCount(), 2);

    // Without a capture the stage keeps its number.
    VxRenderStageReset(1);
    DrawSomething();
    VxRenderStageEnd();
    list = VxRndrFrameStages(&n);
    EXPECT_EQ(list[2].sword[VX_STAGE_NUMBER], 2);
    // The frame's list has a bound.
    for (u32 i = 3; i < VX_FRAME_STAGES_MAX + 2; ++i) VxRenderStageEnd();
    VxRndrFrameStages(&n);
    EXPECT_EQ(n, (s32)VX_FRAME_STAGES_MAX);
    EXPECT_TRUE(Reported("more than 32 in one frame"));
    VxRndrFrameStagesClear();
    VxRndrFrameStages(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(StageTest, AnOverlayIsAStageOfItsOwn) {
    const s32 classBefore = VxMaterialSetClass(5);
    VxRndrOverlayInit();
    EXPECT_EQ(VxMaterialGetClassCurrent(), 5);  // restored
    VxMaterialSetClass(classBefore);
    VxMaterial* mask = VxRndrOverlayMaterial(0);
    VxMaterial* picture = VxRndrOverlayMaterial(1);
    ASSERT_TRUE(mask && picture);
    EXPECT_EQ(VxMaterialGetClass(mask), VX_OVERLAY_MATERIAL_CLASS);
    EXPECT_EQ(VxMaterialGetClass(picture), VX_OVERLAY_MATERIAL_CLASS);
    EXPECT_EQ(mask->renderFlags & 0xF, 2u);            // additive
    EXPECT_EQ((mask->renderFlags >> 14) & 3, 2u);      // depth mode 2
    EXPECT_EQ((mask->renderFlags >> 20) & 7, 1u);      // alpha-test field 1
    EXPECT_EQ((picture->renderFlags >> 20) & 7, 6u);   // passes above 0
    EXPECT_EQ((picture->renderFlags >> 14) & 3, 2u);
    EXPECT_EQ(VxRndrSub.right, 640.0f);
    VxRndrOverlayInit();  // made once
    EXPECT_EQ(VxRndrOverlayMaterial(0), mask);

    VxRndrPendingStage.word[VX_STAGE_CLEAR_FLAGS] = VX_CLEAR_COLOUR;  // reset by the overlay
    VxRndrSet2DCoordMode(0);
    VxRndrDrawOverlay(7, 10, 20, 100, 50, 0.25f, 0.25f, 0.5f, 0.5f, 2);
    EXPECT_EQ(picture->texture, 7);
    EXPECT_EQ(VxRndrGet2DCoordMode(), 0);  // the mode pushed and popped
    s32 n = 0;
    VxRenderStage* list = VxRndrFrameStages(&n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].word[VX_STAGE_CLEAR_FLAGS], 0u);
    const s32 stage = list[0].sword[VX_STAGE_NUMBER];
    ASSERT_GE(stage, 0);
    // The stage draws the mask, then the picture over it, each a strip of
    // four corners in the chosen mode.
    const VxStageRecord* r = VxDisplayGetStage(stage);
    VxRecordingTable rec;
    VxRecordingTable::Calls().clear();
    for (s32 i = 0; i < r->count; ++i) VxDisplayListRun(r->scenes[i].Get()->list, rec.Table());
    std::vector<const void*> materials;
    std::vector<const VxGeomPrim*> prims;
    for (const VxWalkCall& c : VxRecordingTable::Calls()) {
        if (c.opcode == VX_OP_MTL) materials.push_back(c.data);
        if (c.opcode == VX_OP_GEOMCALL2D) prims.push_back((const VxGeomPrim*)c.data);
    }
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(materials.back(), picture);
    EXPECT_NE(std::find(materials.begin(), materials.end(), mask), materials.end());
    for (const VxGeomPrim* p : prims) {
        EXPECT_EQ(p->type, VX_PRIM_TRISTRIP);
        EXPECT_EQ(p->vertexCount, 4u);
    }
    const VxImmVertex* m = VxGeomPrimVertices(prims[0]);
    EXPECT_FLOAT_EQ(m[3].x, 2 * 110.0f - 1);  // mode 2: the unit square
    EXPECT_FLOAT_EQ(m[3].y, 1 - 2 * 70.0f);
    EXPECT_EQ(m[0].u, 0.0f);
    EXPECT_EQ(m[0].colour, 0xFF000000u);
    const VxImmVertex* p = VxGeomPrimVertices(prims[1]);
    EXPECT_FLOAT_EQ(p[0].x, -0.5f);
    EXPECT_EQ(p[0].z, 1.0f);
    EXPECT_EQ(p[3].u, 1.0f);
    EXPECT_EQ(p[3].v, 1.0f);
    EXPECT_EQ(p[1].u, 1.0f);
    EXPECT_EQ(p[1].v, 0.0f);

    VxRndrDrawOverlay(7, 0, 0, 1, 1, 0, 0, 1, 1, 3);
    EXPECT_TRUE(Reported("mode index 3"));
    VxRndrFrameStages(&n);
    EXPECT_EQ(n, 1);
}

// The stencil mask: the quad clears and sets the mask bit (the set through
// its texture's alpha test) and writes no colour; its two materials draw
// their texture in full (a white layer colour, else the alpha test would
// see 0 and set nothing); the masked stage between its begin and end is
// marked, the stages about it are not.
TEST_F(StageTest, TheStencilMaskMarksTheStageBetweenItsBeginAndEnd) {
    VxRndrSet2DCoordMode(2);
    DrawSomething();
    VxRndrMaskQuad2D(10, 20, 64, 64, 0, 0, 1, 1, 9);
    EXPECT_EQ(VxRndrGet2DCoordMode(), 2);  // the quad's mode pushed and popped
    VxMaterial* clear = VxRndrMaskMaterial(0);
    VxMaterial* set = VxRndrMaskMaterial(1);
    ASSERT_TRUE(clear && set);
    EXPECT_TRUE(clear->flags2 & VX_RF2_STENCIL_MASK_CLEAR);
    EXPECT_TRUE(set->flags2 & VX_RF2_STENCIL_MASK_SET);
    EXPECT_EQ(set->texture, 9);
    for (const VxMaterial* m : {clear, set}) {
        EXPECT_EQ(m->renderFlags & VX_RF_BLEND_MASK, 13u);       // no colour written
        EXPECT_EQ((m->renderFlags >> VX_RF_DEPTH_SHIFT) & 3, 3u);  // no depth
        EXPECT_EQ(VxMaterialAttrWord(&m->attributes, VX_ATTR_LAYER0_COLOUR), 0xFFFFFFFFu);
    }
    EXPECT_EQ((clear->renderFlags >> VX_RF_ALPHATEST_SHIFT) & 7, 0u);
    EXPECT_EQ((set->renderFlags >> VX_RF_ALPHATEST_SHIFT) & 7, 5u);
    EXPECT_EQ((set->renderFlags >> VX_RF_ALPHAREF_SHIFT) & 0xFF, 0x7Fu);
    VxRndrMaskedStageBegin();
    DrawSomething();
    VxRndrMaskedStageEnd();
    DrawSomething();
    VxRenderStageEnd();
    s32 n = 0;
    const VxRenderStage* list = VxRndrFrameStages(&n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(list[0].word[VX_STAGE_MASKED], 0u);
    EXPECT_EQ(list[1].word[VX_STAGE_MASKED], 1u);
    EXPECT_EQ(list[2].word[VX_STAGE_MASKED], 0u);
    // A texture id past the device's refuses the quad.
    VxRndrMaskQuad2D(0, 0, 1, 1, 0, 0, 1, 1, 0x8000);
    EXPECT_TRUE(Reported("texture id 32768 refused"));
}

}  // namespace
