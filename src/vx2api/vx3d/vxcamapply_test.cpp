// Camera application: the box test, the projection, and the viewport and
// camera reaching the device.
#include "vx2api/vx3d/vxcamapply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Checks the box test's codes, the projection matrix, and the viewport and transforms that reach
// the device, against values worked out by hand. The code under test keeps its state in globals
// (VxRndrViewport, VxCam, the vector path switch), so the fixture sets up a known screen, viewport
// and camera before a test body runs and restores the path afterwards. Box tests go through Test,
// which runs both transform paths and compares them. Device tests change the viewport state, apply
// it, and read the calls back from the log.
class CamApplyTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        // VxCameraProjection divides a cosine by a sine from this table, so it has to be filled
        // before a projection is computed.
        VxSineTableInit();
        VxRndrViewportReset();
        // The expected pixels, clip corrections and screen matrix below all depend on this 640 x
        // 480 size.
        VxRndrSetScreenSize(640, 480);
        VxRenderStateInit();
        VxCameraSystemInit();  // a default camera at the origin looking along +z
        VxCam.cullingOff = 0;
        VxCam.farOverride = 0.0f;
        ClearLog();
    }
    void TearDown() override {
        // The path setting is a global that outlives the test, and Test may have changed it.
        VxCameraSetVectorPath(1);
        VxRndrSetCameraSource(nullptr);
        VxDeviceTest::TearDown();
    }
    // The box test on both paths; they must agree.
    int Test(VxVec lo, VxVec hi, const VuMtx* m = nullptr, f32 far = 0.0f) {
        // Without SSE the setting has no effect and both runs take the scalar path. A far distance
        // of 0 means none is given, so the camera's own or the override applies.
        VxCameraSetVectorPath(0);
        const int scalar = VxCameraTestBox(&lo, &hi, m, far, 0);
        VxCameraSetVectorPath(1);
        const int vector = VxCameraTestBox(&lo, &hi, m, far, 0);
        EXPECT_EQ(scalar, vector);
        return vector;
    }
};

TEST_F(CamApplyTest, BoxesAreInsideOutsideOrCrossing) {
    struct Case {
        const char* what;
        VxVec lo, hi;
        int code;
    };
    const Case cases[] = {
        {"ahead", {-1, -1, 9}, {1, 1, 11}, 1},
        {"behind", {-1, -1, -11}, {1, 1, -9}, 0},
        {"across the near plane", {-0.05f, -0.05f, -1}, {0.05f, 0.05f, 1}, 2},
        {"off to the right", {100, -1, 9}, {102, 1, 11}, 0},
        {"across the left side", {-100, -1, 9}, {0, 1, 11}, 2},
        {"above", {-1, 50, 9}, {1, 52, 11}, 0},
        {"beyond the far plane", {-1, -1, 20000}, {1, 1, 20010}, 0},
        {"across the far plane", {-1, -1, 9990}, {1, 1, 10010}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Test(c.lo, c.hi), c.code) << c.what;

    // A matrix places the box first; a far distance replaces the camera's,
    // and the override does for boxes tested without one.
    VuMtx back = VxMtxIdentity;
    // Moves the box from z 9..11 to -11..-9, behind the camera.
    back.m[14] = -20.0f;
    EXPECT_EQ(Test({-1, -1, 9}, {1, 1, 11}, &back), 0);
    EXPECT_EQ(Test({-1, -1, 9}, {1, 1, 11}, &VxMtxIdentity), 1);
    // The box that was beyond the camera's far plane is inside once the far distance is 30000,
    // past its back face at 20010.
    EXPECT_EQ(Test({-1, -1, 20000}, {1, 1, 20010}, nullptr, 30000.0f), 1);
    EXPECT_EQ(Test({-1, -1, 9}, {1, 1, 11}, nullptr, 5.0f), 0);
    VxCam.farOverride = 5.0f;
    EXPECT_EQ(Test({-1, -1, 9}, {1, 1, 11}), 0);
    // A far distance passed in wins over the override: 50 lies past the box, though the override
    // of 5 lies before it.
    EXPECT_EQ(Test({-1, -1, 9}, {1, 1, 11}, nullptr, 50.0f), 1);
    VxCam.farOverride = 0.0f;

    // With culling off every box is inside, even one behind the camera.
    VxCam.cullingOff = 1;
    EXPECT_EQ(Test({-1, -1, -11}, {1, 1, -9}), 1);
    VxCam.cullingOff = 0;
}

TEST_F(CamApplyTest, BothTransformPathsGiveTheSameCodes) {
    VxCamera c;
    VxCameraSetDefaults(&c);
    // A turned and shifted camera gives the view matrix rotation and translation terms, so the
    // paths are compared on more than an identity transform.
    VxMtxSetRotateY(&c.matrix, 5000);
    c.matrix.m[12] = 3.0f;
    VxCameraSet(&c);
    // A fixed seed repeats the same boxes on each run.
    VxRandSetSeed(7);
    for (int i = 0; i < 2000; ++i) {
        const VxVec centre{RandRange(-60, 60), RandRange(-30, 30), RandRange(-20, 80)};
        const VxVec half{RandRange(0, 8), RandRange(0, 8), RandRange(0, 8)};
        const VxVec lo{centre.x - half.x, centre.y - half.y, centre.z - half.z};
        const VxVec hi{centre.x + half.x, centre.y + half.y, centre.z + half.z};
        // The code itself is not checked here; the comparison is the one inside Test.
        Test(lo, hi);
    }
    // The two routines themselves agree point by point.
    VxVec in[8], a[8], b[8];
    for (int i = 0; i < 8; ++i) in[i] = VxVec{(f32)i, (f32)(i * i) * 0.5f, -(f32)i};
    VxCameraTransformPoints(a, in, 8, VxCameraGetViewMatrix());
    VxCameraTransformPoints8(b, in, VxCameraGetViewMatrix());
    // Compares bits, not nearness: both routines must keep the same products in the same order of
    // addition, or rounding could differ.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    // Fewer than four, and a count that is not a multiple of four.
    VxVec c3[7];
    // Seven points take one block of four and then three single ones; the first seven results
    // above serve as the reference.
    VxCameraTransformPoints(c3, in, 7, VxCameraGetViewMatrix());
    EXPECT_EQ(std::memcmp(c3, a, sizeof c3), 0);
}

TEST_F(CamApplyTest, TheProjectionTakesTheClipCorrection) {
    VuMtx p;
    // A neutral correction first, so that the plain projection shows.
    VxRndrViewport.clipScale[0] = 1.0f;
    VxRndrViewport.clipScale[1] = 1.0f;
    VxRndrViewport.clipOffset[0] = VxRndrViewport.clipOffset[1] = 0.0f;
    // Near 1 and far 101 give q = 101 / 100 = 1.01 and m[14] = -1.01, so z = 1 maps to depth 0 and
    // z = 101 to 101 / 101 = 1.
    VxCameraProjection(&p, 1.0f, 0.75f, 1.0f, 101.0f);
    const VxAngle half = (VxAngle)(0.5f * VX_RADIANS_TO_ANGLE);
    const f32 c = VxAngCos(half) / VxAngSin(half);
    EXPECT_FLOAT_EQ(p.m[0], c * 0.75f);
    EXPECT_FLOAT_EQ(p.m[5], c);
    EXPECT_FLOAT_EQ(p.m[10], 101.0f / 100.0f);
    EXPECT_EQ(p.m[11], 1.0f);
    EXPECT_FLOAT_EQ(p.m[14], -101.0f / 100.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    // One scale and the other axis's offset: the scale multiplies m[0], while the offset is stored
    // in m[9] and leaves m[8] at 0.
    VxRndrViewport.clipScale[0] = 2.0f;
    VxRndrViewport.clipOffset[1] = -0.5f;
    VxCameraProjection(&p, 1.0f, 0.75f, 1.0f, 101.0f);
    EXPECT_FLOAT_EQ(p.m[0], c * 0.75f * 2.0f);
    EXPECT_EQ(p.m[8], 0.0f);
    EXPECT_EQ(p.m[9], -0.5f);
}

TEST_F(CamApplyTest, TheViewportGoesToTheDeviceWithItsClipCorrection) {
    struct Case {
        const char* what;
        s32 x, y, w, h;  // pixels
        std::string device;
        f32 scaleX, scaleY, offsetX, offsetY;
    };
    // In the third case 656 pixels are cut to 640, so the scale is 656 / 640 = 1.025 and the
    // offset 16 / 640, negated because x is below 0. In the last, 160 rows are cut to 80: scale 2,
    // offset -80 / 80 = -1.
    const Case cases[] = {
        {"inside", 10, 20, 300, 200, "SetViewport(10, 20, 300, 200, 0, 1)", 1, 1, 0, 0},
        {"wholly off the screen", 700, 0, 100, 100, "SetViewport(0, 0, 0, 0, 0, 1)", 1, 1, 0, 0},
        {"sixteen pixels left", -16, 0, 656, 480, "SetViewport(0, 0, 640, 480, 0, 1)", 656.0f / 640.0f, 1,
         -16.0f / 640.0f, 0},
        {"past the bottom", 0, 400, 640, 160, "SetViewport(0, 400, 640, 80, 0, 1)", 1, 2, 0, -1},
    };
    for (const Case& c : cases) {
        VxViewportState& v = VxRndrViewport;
        v.x16 = c.x * 16;
        v.y16 = c.y * 16;
        v.w16 = c.w * 16;
        v.h16 = c.h * 16;
        // Without this mark VxRndrApplyViewport returns at once and the new rectangle is ignored.
        v.pending = 1;
        ClearLog();
        VxRndrApplyViewport();
        EXPECT_EQ(Log("SetViewport"), std::vector<std::string>{c.device}) << c.what;
        EXPECT_FLOAT_EQ(v.clipScale[0], c.scaleX) << c.what;
        EXPECT_FLOAT_EQ(v.clipScale[1], c.scaleY) << c.what;
        EXPECT_FLOAT_EQ(v.clipOffset[0], c.offsetX) << c.what;
        EXPECT_FLOAT_EQ(v.clipOffset[1], c.offsetY) << c.what;
        EXPECT_EQ(v.pending, 0);
    }
    // Applied once: nothing until the next change.
    ClearLog();
    VxRndrApplyViewport();
    EXPECT_TRUE(Log("SetViewport").empty());

    // The screen matrix from the screen and the minimum depth.
    VxRndrViewport.minZ = 0.25f;
    VxRndrUpdateScreenMatrix();
    const VuMtx& s = VxRndrViewport.screen;
    // Half the screen's 640, not a viewport extent: the last viewport applied was 160 high, yet
    // m[5] comes from the screen's 480.
    EXPECT_EQ(s.m[0], 320.0f);
    EXPECT_EQ(s.m[5], -240.0f);
    EXPECT_EQ(s.m[10], 16777215.0f - 0.25f);
    EXPECT_EQ(s.m[12], 320.0f);
    EXPECT_EQ(s.m[13], 240.0f);
    EXPECT_EQ(s.m[14], 0.25f);
    EXPECT_EQ(s.m[15], 1.0f);
}

TEST_F(CamApplyTest, TheTwoDimensionalFactorsAndTheMatrix) {
    VxViewportState& v = VxRndrViewport;
    v.x16 = 0;
    v.y16 = 0;
    v.w16 = 640 * 16;
    v.h16 = 480 * 16;
    v.value[VX_VP_RANGE_X0] = 0.0f;
    v.value[VX_VP_RANGE_X1] = 1.0f;
    // A range of length 0.5 gives 1 / 0.5 = 2 for both y factors. The whole range in x gives 1 and
    // 10240 / 65536 = 0.15625 instead.
    v.value[VX_VP_RANGE_Y0] = 0.25f;
    v.value[VX_VP_RANGE_Y1] = 0.75f;
    v.pending = 1;
    // Spoils the matrix, so that the comparison at the end proves applying resets it to the
    // identity.
    VxRndr2DMatrix.m[3] = 9.0f;
    VxRndrApplyViewport();
    EXPECT_EQ(v.value[VX_VP_FACTOR0], 1.0f);
    EXPECT_EQ(v.value[VX_VP_FACTOR0 + 2], 640.0f * 16 / 65536.0f);
    EXPECT_EQ(v.value[VX_VP_FACTOR0 + 1], 2.0f);
    EXPECT_EQ(v.value[VX_VP_FACTOR0 + 3], 2.0f);
    EXPECT_EQ(std::memcmp(&VxRndr2DMatrix, &VxMtxIdentity, sizeof(VuMtx)), 0);
}

TEST_F(CamApplyTest, StartUpAndTheCameraReachTheDevice) {
    D3dViewport d{8, 4, 320, 200, 0.0f, 1.0f};
    d3dSetViewport(&d);
    VxRndrInitViewport();
    // The device counts in pixels, the viewport state in sixteenths of a pixel.
    EXPECT_EQ(VxRndrViewport.x16, 8 * 16);
    EXPECT_EQ(VxRndrViewport.w16, 320 * 16);
    EXPECT_EQ(VxRndrViewport.value[0], 0.5f);
    EXPECT_EQ(VxRndrViewport.value[4], 1.0f);
    EXPECT_EQ(VxRndrViewport.pending, 0);

    // The sizes go in as sixteenths, and the viewport stays at 8, 4. Its right edge at 648 and
    // bottom edge at 484 pass the screen, so the device gets 632 x 476.
    VxRndrSetViewportSizePixels(640 * 16, 480 * 16);
    ClearLog();
    VxCamera c;
    VxCameraSetDefaults(&c);
    c.matrix.m[12] = 4.0f;
    VxCameraSet(&c);
    // The viewport must go first, since applying it computes the clip correction that the
    // projection takes in. Transforms 2 and 3 are the view and the projection.
    EXPECT_EQ(Log("Set"), (std::vector<std::string>{"SetViewport(8, 4, 632, 476, 0, 1)", "SetTransform(2)",
                                                    "SetTransform(3)"}));
    D3dMatrix view, proj;
    VxPcDev.device->GetTransform(D3DTS_VIEW, &view);
    VxPcDev.device->GetTransform(D3DTS_PROJECTION, &proj);
    EXPECT_EQ(std::memcmp(view.m, VxCameraGetViewMatrix()->m, 64), 0);
    EXPECT_EQ(std::memcmp(proj.m, VxCameraGetProjMatrix()->m, 64), 0);
    // The view matrix is the inverse of the camera's placement, so a camera at x = 4 shifts the
    // world by -4.
    EXPECT_EQ(view.m[3][0], -4.0f);
}

}  // namespace
