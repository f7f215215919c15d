// Scripted camera paths over splines of a test level: sampling by length,
// a path flown on the real frame time, the HUD it hides and gives back, and
// the refusal of a missing spline.
#include "game/fx/camera_testkit.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/splinefile.h"
#include "game/shell/splinewriter.h"
#include "vx2api/vxcore/vxmem.h"

namespace {


class CameraPathTest : public CameraTest {
protected:
    static constexpr u32 kHeap = 64 * 1024;

    void SetUp() override {
        CameraTest::SetUp();
        block_ = VxMemAlloc(kHeap, __FILE__, __LINE__);
        MainHeapUse(block_, kHeap);
        const std::vector<u8> image = SplineFileImage({
            {"Eye", {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
            {"Target", {{0, 5, 50}, {30, 5, 50}}},
        });
        ASSERT_TRUE(SplineFileRead(image.data(), image.size(), &g_heapCursor, g_mainHeapEnd));
        g_hud.windowList = &windows_;
        g_hud.SetRequested(0xF0000000000004FFull);
        g_hud.hudOff = 0;
    }
    void TearDown() override {
        g_hud.windowList = nullptr;
        CameraTest::TearDown();
        FixedFrameRate = 0.0f;
        SplineFileClear();
        VxMemFree(block_, __FILE__, __LINE__);
    }
    void* block_ = nullptr;
    HUDWindowList windows_;
};

TEST_F(CameraPathTest, SplineIsSampledByFractionOfItsLength) {
    SplinePath path;
    ASSERT_TRUE(path.Init(LevelFindSpecialEntry("Eye"), 0, nullptr, 0));
    EXPECT_EQ(path.totalLength, 30.0f);
    EXPECT_STREQ(path.GetName(), "Eye");
    const struct {
        f32 fraction;
        f32 x;
    } cases[] = {
        {0.0f, 0.0f}, {0.4f, 12.0f}, {0.5f, 15.0f}, {2.0f / 3.0f, 20.0f}, {1.0f, 30.0f},
        // The end segments repeat their end point as the outer neighbour.
        {0.25f, 7.265625f},
    };
    for (const auto& c : cases) {
        VxVec out;
        CameraPathSampleSpline(&path, c.fraction, &out);
        EXPECT_NEAR(out.x, c.x, 1e-4f) << c.fraction;
        EXPECT_EQ(out.y, 0.0f);
    }
    // A bound path keeps its spline.
    EXPECT_FALSE(path.Init(LevelFindSpecialEntry("Target"), 0, nullptr, 0));
}

TEST_F(CameraPathTest, PathIsFlownOnTheRealFrameTimeAndEnds) {
    FixedFrameRate = 120.0f;  // game time runs at a quarter of the real time
    SetFrameTime(kDt);
    ASSERT_TRUE(CameraPathStart("Eye", 3.0f, 0, 0));
    ASSERT_NE(g_cameraPath, nullptr);
    const VuMtx rigBefore = g_cameraLive->matrix;
    for (int i = 0; i < 45; ++i) {
        camera_->PreProcess(nullptr, nullptr);
        camera_->Update(nullptr, nullptr);  // the rig waits while a path runs
    }
    // 1.5 s of 3: the eye at the middle of the spline, looking along it.
    EXPECT_NEAR(Eye().x, 15.0f - 30.0f * kDt / 3.0f, 1e-3f);
    EXPECT_GT(Forward().x, 0.99f);
    EXPECT_EQ(camera_->pathFrame, 1u);
    EXPECT_GT(g_gameState.buttonLockTimer, 0.0f);
    EXPECT_EQ(VxMtxCompare(&g_cameraLive->matrix, &rigBefore), 0);
    EXPECT_NEAR(CameraPathProgress(), 0.5f, 1e-4f);
    for (int i = 0; i < 44; ++i) camera_->PreProcess(nullptr, nullptr);
    EXPECT_NE(g_cameraPath, nullptr);
    camera_->PreProcess(nullptr, nullptr);
    camera_->PreProcess(nullptr, nullptr);
    EXPECT_EQ(g_cameraPath, nullptr);
    EXPECT_EQ(CameraPathProgress(), 1.0f);
}

TEST_F(CameraPathTest, TargetSplineAndFixedPointAreLookedAt) {
    ASSERT_TRUE(CameraPathStartWithTargetSpline("Eye", "Target", 2.0f, 0, 0));
    VuMtx m;
    g_cameraPath->Evaluate(&m);
    EXPECT_GT(m.m[10], 0.9f);  // from (0,0,0) toward (0,5,50)
    VuVec point;
    point.x = 0.0f, point.y = -10.0f, point.z = 0.0f;
    ASSERT_TRUE(CameraPathStartWithTargetPoint("Eye", &point, 2.0f, 0, 0));
    g_cameraPath->Evaluate(&m);
    EXPECT_LT(m.m[9], -0.99f);  // straight down
    // A missing target spline looks ahead along the eye spline.
    ASSERT_TRUE(CameraPathStartWithTargetSpline("Eye", "Nowhere", 2.0f, 0, 0));
    EXPECT_EQ(g_cameraPath->targetSpline, nullptr);
    g_cameraPath->Evaluate(&m);
    EXPECT_GT(m.m[8], 0.99f);
}

TEST_F(CameraPathTest, HiddenHudComesBackAndAStartReplacesTheRunningPath) {
    const u64 shown = g_hud.Requested();
    // Hide off: the HUD is left alone on start and end.
    ASSERT_TRUE(CameraPathStart("Eye", 1.0f, 0, 0));
    EXPECT_EQ(g_hud.Requested(), shown);
    g_cameraPath->End();
    EXPECT_EQ(g_hud.Requested(), shown);
    // Hide on: only window 0x400 stays requested.
    ASSERT_TRUE(CameraPathStart("Eye", 1.0f, 0, 1));
    EXPECT_EQ(g_hud.Requested(), 0x400u);
    EXPECT_EQ(g_hud.hudOff, 1);
    CameraPath* first = g_cameraPath;
    // A second start gives the first path's HUD back, then hides it again.
    ASSERT_TRUE(CameraPathStart("Eye", 1.0f, 1, 1));
    EXPECT_NE(g_cameraPath, first);
    EXPECT_EQ(g_hud.Requested(), 0x400u);
    EXPECT_EQ(g_cameraPath->savedHudRequest[0], (u32)shown);
    EXPECT_EQ(g_cameraPath->savedHudRequest[1], (u32)(shown >> 32));
    // A start on a missing spline ends the running path and starts nothing.
    EXPECT_FALSE(CameraPathStart("Nowhere", 1.0f, 0, 1));
    EXPECT_EQ(g_cameraPath, nullptr);
    EXPECT_EQ(g_hud.Requested(), shown);
    EXPECT_EQ(g_hud.hudOff, 0);
}

}  // namespace
