// Lightning bolts: the queue and its seeds, and the ribbons a draw writes.
#include "vx2api/vx3d/vxlightning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class Lightning : public VxStreamTest {
protected:
    void SetUp() override {
        VxStreamTest::SetUp();
        VxSineTableInit();
        if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
        VxDisplayShutdown();
        VxDisplayRegisterHooks();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxRenderStageReset(1);
        VxRndrFrameStagesClear();
        VxDisplayFrameFlip();
        batch_ = Low<VxTestBatch>();
        batch_->Build();
        VxRndrSetImmediateDefaults(nullptr, nullptr, &batch_->batch);
        material_ = Low<VxMaterial>();
        material_->texture = 1;  // textured: colours go out as they are
        VxRndrLightningReset();
        VxRndrSetLightningParams(material_, 0.0f, 0.0f, 1.0f, 1.0f);
        // Screen coordinates are the world's x and y (w 1).
        VxMtxSetIdentity(&VxCam.viewProjScreen);
    }
    void TearDown() override {
        VxRndrLightningReset();
        VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
        VxDisplayShutdown();
        VxRndrResetSubWindow();
        VxStreamTest::TearDown();
    }
    // The vertices of the frame's 2D primitives, in walk order.
    std::vector<VxImmVertex> Vertices() {
        VxRecordingTable table;
        VxRecordingTable::Calls().clear();
        VxDisplayListRun(batch_->batch.head.Get(), table.Table());
        std::vector<VxImmVertex> out;
        for (const VxWalkCall& c : VxRecordingTable::Calls()) {
            if (c.opcode != VX_OP_GEOMCALL2D) continue;
            const VxGeomPrim* p = (const VxGeomPrim*)c.data;
            const VxImmVertex* v = VxGeomPrimVertices(p);
            out.insert(out.end(), v, v + p->vertexCount);
        }
        return out;
    }
    void Add(VxVec a, VxVec b, f32 segment, f32 jitter, u32 colour = 0xFF204080u) {
        const VxVec sag = {0, 0, 0};
        VxRndrAddLightning(1, &a, &b, &sag, 0.01f, segment, jitter, 0.0f, colour);
    }
    VxTestBatch* batch_ = nullptr;
    VxMaterial* material_ = nullptr;
};

TEST_F(Lightning, QueueKeepsSixteenAndDoublesTheColour) {
    for (int i = 0; i < 17; ++i) Add({0, 0, 1}, {10, 0, 1}, 5, 0, i == 0 ? 0x90904020u : 0xFF40FF40u);
    s32 count = 0;
    const VxLightningBolt* b = VxRndrLightningBolts(&count, nullptr);
    EXPECT_EQ(count, 16);
    // 0x90 doubled is limited to 255; red goes to byte 0, blue to byte 2.
    EXPECT_EQ(b[0].colour, 0xFF4080FFu);
    EXPECT_EQ(b[1].colour, 0xFF80FF80u);
}

TEST_F(Lightning, SeedsFollowTheGeneratorAndAreKeptEverySecondDraw) {
    // A first bolt from a zero state: seed 1, the state then 12601 - 20870.
    Add({0, 0, 1}, {10, 0, 1}, 5, 0);
    s32 count;
    const VxLightningBolt* b = VxRndrLightningBolts(&count, nullptr);
    EXPECT_EQ(b[0].seed, 1u);
    std::vector<u32> seeds;
    for (int frame = 0; frame < 4; ++frame) {
        VxRndrDrawLightning(0);
        Add({0, 0, 1}, {10, 0, 1}, 5, 0);
        seeds.push_back(b[0].seed);
    }
    // After 1 draw (odd) the seed is kept, after 2 it changes, after 3 kept.
    EXPECT_EQ(seeds[0], 1u);
    EXPECT_NE(seeds[1], seeds[0]);
    EXPECT_EQ(seeds[2], seeds[1]);
    EXPECT_NE(seeds[3], seeds[2]);
    EXPECT_EQ(VxRndrLightningDraws(), 4u);
}

TEST_F(Lightning, ShortBoltIsOneSegmentAndSeedZeroHasNoJitter) {
    Add({100, 100, 1}, {110, 100, 1}, 50.0f, 5.0f);
    VxLightningBolt* b = const_cast<VxLightningBolt*>(VxRndrLightningBolts(nullptr, nullptr));
    b[0].seed = 0;
    VxRndrDrawLightning(0);
    const std::vector<VxImmVertex> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // Side vector of a horizontal bolt: (0, -1) x 0.01 x 150 = (0, -1.5).
    f32 sx, sy, ox, oy;
    VxRndrGet2DMapping(&sx, &sy, &ox, &oy);
    auto X = [&](f32 x) { return 2.0f / 640.0f * x - 1.0f; };
    auto Y = [&](f32 y) { return -2.0f / 224.0f * y + 1.0f; };
    EXPECT_NEAR(v[0].x, X(100), 1e-5);
    EXPECT_NEAR(v[0].y, Y(100 - 1.5f), 1e-5);
    EXPECT_NEAR(v[1].x, X(110), 1e-5);
    EXPECT_NEAR(v[2].y, Y(100 + 1.5f), 1e-5);
    // One whole segment: u runs from the end's to the start's.
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    EXPECT_EQ(v[0].colour, 0xFFFF8040u);
    s32 stages = 0;
    VxRndrFrameStages(&stages);
    EXPECT_EQ(stages, 1);
    // 25 long in steps of 10: two whole segments and a last one of half a
    // step, whose second u is cut in proportion.
    batch_->Build();
    Add({100, 100, 1}, {125, 100, 1}, 10.0f, 0.0f);
    VxRndrDrawLightning(0);
    const std::vector<VxImmVertex> w = Vertices();
    ASSERT_EQ(w.size(), 18u);
    EXPECT_NEAR(w[13].x, X(125), 1e-5);
    EXPECT_NEAR(w[13].u, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(w[7].u, 0.0f);
}

TEST_F(Lightning, JitterMovesInnerPointsSidewaysAndRedrawRepeatsTheFrame) {
    Add({100, 100, 1}, {200, 100, 1}, 10.0f, 0.05f);
    VxRndrDrawLightning(0);
    const std::vector<VxImmVertex> v = Vertices();
    ASSERT_EQ(v.size(), 60u);  // ten segments
    auto X = [&](f32 x) { return 2.0f / 640.0f * x - 1.0f; };
    // Points advance along x by 10; inner points move only in y.
    bool moved = false;
    for (int s = 0; s < 10; ++s) {
        EXPECT_NEAR(v[6 * s].x, X(100 + 10 * s), 1e-4) << s;
        if (s > 0 && std::fabs(v[6 * s].y - v[0].y) > 1e-4) moved = true;
    }
    EXPECT_TRUE(moved);
    // The end point is the end itself.
    EXPECT_NEAR(v[6 * 9 + 1].x, X(200), 1e-4);
    // A paused frame draws the same bolts again, the draw count unchanged.
    batch_->Build();
    VxRndrDrawLightning(1);
    const std::vector<VxImmVertex> again = Vertices();
    ASSERT_EQ(again.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(again[i].y, v[i].y) << i;
    EXPECT_EQ(VxRndrLightningDraws(), 1u);
}

TEST_F(Lightning, NothingDrawnWithoutMaterialOrBoltsAndEffectsRequestVolumes) {
    VxRndrSetLightningParams(nullptr, 0, 0, 1, 1);
    Add({0, 0, 1}, {10, 0, 1}, 5, 0);
    VxRndrDrawLightning(0);
    s32 count, previous;
    VxRndrLightningBolts(&count, &previous);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(Vertices().empty());
    VxRndrSetLightningParams(material_, 0, 0, 1, 1);
    VxRndrPendingStage.word[VX_STAGE_SHADOW_VOLUMES] = 0;
    VxRndrDrawFrameEffects(0);
    EXPECT_EQ(VxRndrPendingStage.word[VX_STAGE_SHADOW_VOLUMES], 1u);
    EXPECT_EQ(Vertices().size(), 12u);  // two segments of 5
    // A bolt wholly behind the camera is skipped.
    batch_->Build();
    VxCam.viewProjScreen.m[15] = 0.25f;  // w 0.25 everywhere
    Add({0, 0, 1}, {10, 0, 1}, 5, 0);
    VxRndrDrawLightning(0);
    EXPECT_TRUE(Vertices().empty());
}

}  // namespace
