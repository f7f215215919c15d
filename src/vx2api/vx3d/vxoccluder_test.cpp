// Occluders: which quads are taken, the build's order, the sphere and box
// tests with their limits, and the swap of the two sets.
#include "vx2api/vx3d/vxoccluder.h"

#include <gtest/gtest.h>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class Occluders : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxRenderStateInit();
        VxCameraSystemInit();
        VxCamera cam;
        VxCameraSetDefaults(&cam);
        VxCameraSet(&cam);  // at the origin, looking along +z
        u8* cursor = arena_.cursor;
        ASSERT_EQ(VxOccludersInit(200, &cursor, arena_.End()), 1);
    }
    void TearDown() override {
        VxOccludersShutdown();
        VxReportTest::TearDown();
    }
    // A wall facing the camera at depth z, x0..x1 by y0..y1.
    void Wall(f32 x0, f32 x1, f32 y0, f32 y1, f32 z) {
        const VxVec a = {x0, y0, z}, b = {x1, y0, z}, c = {x1, y1, z}, d = {x0, y1, z};
        VxOccluderAddQuad(&VxOccluders, &a, &b, &c, &d);
    }
    // Last frame's quads become the tested set, built for the camera.
    VxOccluderSet* Tested() {
        VxOccluderSwap();
        VxOccluderSetBuild(VxOccluders.testing, &VxCam.view, &VxCam.viewProj);
        return VxOccluders.testing;
    }
    VxLowArena arena_{1 << 20};
};

TEST_F(Occluders, QuadsSeenEdgeOnBehindOrTooSmallAreRefused) {
    struct Case {
        const char* what;
        VxVec p[4];
        f32 facing, area;
        int taken;
    } cases[] = {
        {"a wall facing the camera", {{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}}, 0.3f, -1.0f, 1},
        {"a floor seen edge-on", {{-1, -1, 5}, {1, -1, 5}, {1, -1, 15}, {-1, -1, 15}}, 0.3f, -1.0f, 0},
        {"a corner behind the camera", {{-1, -1, 10}, {1, -1, 10}, {1, 1, -1}, {-1, 1, 10}}, 0.3f, -1.0f, 0},
        {"too small a part of the screen", {{-0.1f, -0.1f, 10}, {0.1f, -0.1f, 10}, {0.1f, 0.1f, 10}, {-0.1f, 0.1f, 10}},
         0.3f, 0.01f, 0},
        {"large enough", {{-5, -5, 10}, {5, -5, 10}, {5, 5, 10}, {-5, 5, 10}}, 0.3f, 0.01f, 1},
        {"both tests off: taken as it is", {{-1, -1, 5}, {1, -1, 5}, {1, -1, -15}, {-1, -1, -15}}, -1.0f, -1.0f, 1},
    };
    for (const Case& c : cases) {
        VxOccluders.filling->count = 0;
        VxOccluders.minFacing = c.facing;
        VxOccluders.minArea = c.area;
        VxOccluderAddQuad(&VxOccluders, &c.p[0], &c.p[1], &c.p[2], &c.p[3]);
        EXPECT_EQ(VxOccluders.filling->count, c.taken) << c.what;
    }
    // A full set drops the rest of the frame's quads; a disabled block takes none.
    VxOccluders.minFacing = VX_OCCLUDER_DEFAULT_FACING;
    VxOccluders.minArea = VX_OCCLUDER_DEFAULT_AREA;
    VxOccluders.filling->count = 0;
    for (int i = 0; i < 205; ++i) Wall(-1, 1, -1, 1, 10);
    EXPECT_EQ(VxOccluders.filling->count, 200);
    VxOccluders.filling->count = 0;
    VxOccluders.enable[1] = 0;
    Wall(-1, 1, -1, 1, 10);
    EXPECT_EQ(VxOccluders.filling->count, 0);
}

TEST_F(Occluders, BuildKeepsThoseInFrontOnScreenNearestFirst) {
    Wall(-1, 1, -1, 1, 30);
    Wall(100, 101, -1, 1, 10);  // off the screen to the right
    Wall(-1, 1, -1, 1, 10);
    Wall(-1, 1, -1, 1, 20);
    VxOccluderSet* s = Tested();
    ASSERT_EQ(s->count, 4);
    EXPECT_EQ(s->built, 1);
    const s32 want[4] = {2, 3, 0, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->indexes[i], want[i]) << i;
    EXPECT_FLOAT_EQ(s->occluders[2].farW, 10.0f);
    EXPECT_EQ(VxOccluders.filling->count, 0);  // the new frame's set starts empty
}

TEST_F(Occluders, SpheresAndBoxesBehindAWallAreHidden) {
    Wall(-5, 5, -5, 5, 10);
    VxOccluderSet* s = Tested();
    struct Case {
        const char* what;
        VxVec centre;
        f32 radius;
        int hidden;
    } spheres[] = {
        {"straight behind", {0, 0, 30}, 1.0f, 1},
        {"reaching past the edge", {14, 0, 30}, 2.0f, 0},
        {"beside it", {40, 0, 30}, 1.0f, 0},
        {"in front of it", {0, 0, 5}, 1.0f, 0},
        {"within the margin behind it", {0, 0, 12}, 0.5f, 0},
        {"around the camera", {0, 0, 0.5f}, 1.0f, 0},
    };
    for (const Case& c : spheres) EXPECT_EQ(VxOccluderSetTestSphere(s, &c.centre, c.radius), c.hidden) << c.what;
    const VxVec lo = {-1, -1, 29}, hi = {1, 1, 31}, wide = {20, 1, 31};
    EXPECT_EQ(VxOccluderSetTestBox(s, &lo, &hi, nullptr), 1);
    EXPECT_EQ(VxOccluderSetTestBox(s, &lo, &wide, nullptr), 0);
    VuMtx back;
    VxMtxSetIdentity(&back);
    back.m[14] = -40.0f;  // moved behind the camera
    EXPECT_EQ(VxOccluderSetTestBox(s, &lo, &hi, &back), 0);
}

TEST_F(Occluders, OnlyTheHundredNearestAreLookedAt) {
    for (int n : {99, 100}) {
        VxOccluders.filling->count = 0;
        for (int i = 0; i < n; ++i) Wall(-0.9f, -0.8f, -0.05f, 0.05f, 5.0f + 0.01f * i);  // small, off to the left
        Wall(-5, 5, -5, 5, 7.0f);
        VxOccluderSet* s = Tested();
        const VxVec c = {0, 0, 30};
        EXPECT_EQ(VxOccluderSetTestSphere(s, &c, 1.0f), n < 100 ? 1 : 0) << n;
    }
}

TEST_F(Occluders, SwapExchangesTheSetsAndBoxesAreTwoSections) {
    VxOccluderSet* first = VxOccluders.filling;
    const VxVec lo = {-1, -1, 9}, hi = {1, 1, 11};
    VxOccluderAddBox(&lo, &hi, nullptr);
    EXPECT_EQ(first->count, 2);
    // Its two vertical diagonal sections.
    EXPECT_EQ(first->occluders[0].world[0].x, -1.0f);
    EXPECT_EQ(first->occluders[0].world[0].z, 9.0f);
    EXPECT_EQ(first->occluders[0].world[1].z, 11.0f);
    EXPECT_EQ(first->occluders[1].world[0].z, 11.0f);
    EXPECT_EQ(first->occluders[1].world[1].z, 9.0f);
    VxOccluderSwap();
    EXPECT_EQ(VxOccluders.testing, first);
    EXPECT_EQ(VxOccluders.testing->count, 2);
    EXPECT_EQ(VxOccluders.filling->count, 0);
    // An unbuilt set hides nothing.
    const VxVec c = {0, 0, 30};
    EXPECT_EQ(VxOccluderSetTestSphere(VxOccluders.testing, &c, 1.0f), 0);
}

// Through the entry points: last frame's wall hides a sphere; the set is
// built once per camera change however many tests ask, and the swap clears
// the counts.
TEST_F(Occluders, EntryPointsBuildOncePerCameraChange) {
    VxOccluderRegisterOps();
    VxSceneHooks h{};
    h.occludersInvalidate = VxOccluderInvalidate;
    VxSceneSetHooks(&h);
    VxOccluderInit(64, 0, 0);
    Wall(-5, 5, -5, 5, 10);
    VxOccluderSwap();
    const VxVec behind = {0, 0, 30}, beside = {40, 0, 30};
    const VxVec lo = {-1, -1, 29}, hi = {1, 1, 31};
    EXPECT_EQ(VxOccluderTestSphere(&behind, 1.0f), 1);
    EXPECT_EQ(VxOccluderTestSphere(&beside, 1.0f), 0);
    EXPECT_EQ(VxOccluderTestBox(&lo, &hi, nullptr), 1);
    EXPECT_EQ(VxOccluderGetBlock()->tests, 3u);
    EXPECT_EQ(VxOccluderGetBlock()->hits, 2u);
    // Not built again for the same camera: a build would bring the wall
    // back into the sorted list.
    VxOccluders.testing->indexes[0] = -1;
    EXPECT_EQ(VxOccluderTestSphere(&behind, 1.0f), 0);
    VxCamera cam;
    VxCameraSetDefaults(&cam);
    cam.matrix.m[12] = 1.0f;
    VxCameraSet(&cam);  // a new camera: built again at the next test
    EXPECT_EQ(VxOccluderTestSphere(&behind, 1.0f), 1);
    EXPECT_EQ(VxOccluders.testing->viewProj.m[12], VxCam.viewProj.m[12]);
    VxOccluderSwap();  // this frame's (empty) set is tested now, the counts cleared
    EXPECT_EQ(VxOccluderGetBlock()->tests, 0u);
    EXPECT_EQ(VxOccluderTestSphere(&behind, 1.0f), 0);
    VxOccluderSetOps(nullptr);
    VxSceneSetHooks(nullptr);
    VxOccluderShutdown();
}

}  // namespace
