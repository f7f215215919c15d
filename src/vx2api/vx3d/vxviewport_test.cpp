/*
 * Checks how viewport settings travel from virtual units through sixteenths of a pixel to the
 * device, and how the sub-window, pending render stage, particle wrap box, debug sphere and wind
 * parameters come out. Most tests set global renderer state, call one function and compare that
 * state with numbers worked out by hand. The screen size and sub-window have to be set before the
 * viewport, because its conversion depends on both. The two fixtures reset the shared state around
 * a test; the second one runs on a device, so the viewport that finally reaches it can be read
 * back.
 */
#include "vx2api/vx3d/vxviewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Fixture for the tests that need no device viewport. The viewport, sub-window, scene hooks and
// camera source are globals that outlive a test, so they are reset on both sides of it.
class ViewportTest : public VxReportTest {
protected:
    // The base fixture comes first here and last in TearDown. The sine table is filled before any
    // test turns a camera, draws the sphere or asks for wind values.
    void SetUp() override {
        VxReportTest::SetUp();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrResetSubWindow();
        VxSceneSetHooks(nullptr);
        VxRenderStateInit();
        VxCameraSystemInit();
    }
    void TearDown() override {
        VxRndrResetSubWindow();
        VxRndrViewportReset();
        VxSceneSetHooks(nullptr);
        VxRndrSetCameraSource(nullptr);
        VxReportTest::TearDown();
    }
};

TEST_F(ViewportTest, VirtualUnitsBecomeSixteenthsOfAPixel) {
    // Pixels are virtual units times screen size over 640 or 224, then times 16. On 640 x 480, y
    // 3.3 gives 3.3 * 480 / 224 * 16 = 113.14, kept as 113. Reading it back gives 113 / 16 * 224 /
    // 480 = 3.2958, so a round trip can lose up to a sixteenth of a pixel.
    struct Case {
        u32 w, h;
        f32 sub[8];       // the sub-window
        VxViewport in;
        s32 x16, y16, w16, h16;
        f32 backX, backY, backW, backH;  // what getting gives
    };
    const f32 whole[8] = {0, 0, 640, 224, 0, 0, 640, 224};
    const Case cases[] = {
        {1280, 720, {0, 0, 640, 224, 0, 0, 640, 224}, {0, 0, 640, 224, {}, {}}, 0, 0, 20480, 11520, 0, 0, 640, 224},
        {1280, 720, {0, 0, 640, 224, 0, 0, 640, 224}, {320, 112, 320, 112, {}, {}}, 10240, 5760, 10240, 5760, 320,
         112, 320, 112},
        {640, 480, {0, 0, 640, 224, 0, 0, 640, 224}, {10.5f, 3.3f, 100, 50, {}, {}}, 168, 113, 1600, 1714, 10.5f,
         3.2958f, 100, 49.99f},
        // Inside the right half of the screen as sub-window: the viewport is
        // placed there, and getting does not undo it.
        {1280, 720, {0, 0, 640, 224, 320, 0, 640, 224}, {0, 0, 640, 224, {}, {}}, 10240, 0, 10240, 11520, 320, 0,
         320, 224},
    };
    for (const Case& c : cases) {
        // The order matters: the viewport is converted with the screen size and sub-window in
        // force when it is set. In the last case the sub-window puts the full width into the right
        // half, so x16 is 320 * 2 * 16 = 10240 and w16 is 10240 as well.
        VxRndrSetScreenSize(c.w, c.h);
        VxRndrSetSubWindow(c.sub[0], c.sub[1], c.sub[2], c.sub[3], c.sub[4], c.sub[5], c.sub[6], c.sub[7]);
        VxViewport in = c.in;
        for (int i = 0; i < VX_VIEWPORT_FLOATS; ++i) in.value[i] = (f32)i;
        // Cleared by hand so that the 1 expected below can only come from this call.
        VxRndrViewport.pending = 0;
        VxRndrSetViewport(&in);
        EXPECT_EQ(VxRndrViewport.x16, c.x16) << c.in.x;
        EXPECT_EQ(VxRndrViewport.y16, c.y16) << c.in.y;
        EXPECT_EQ(VxRndrViewport.w16, c.w16) << c.in.width;
        EXPECT_EQ(VxRndrViewport.h16, c.h16) << c.in.height;
        EXPECT_EQ(VxRndrViewport.pending, 1);
        VxViewport out;
        // A marker: getting the viewport must leave the reserved words of the caller's record as
        // they were.
        out.reserved[0] = 77;
        VxRndrGetViewport(&out);
        EXPECT_NEAR(out.x, c.backX, 0.01f);
        EXPECT_NEAR(out.y, c.backY, 0.01f);
        EXPECT_NEAR(out.width, c.backW, 0.02f);
        EXPECT_NEAR(out.height, c.backH, 0.02f);
        EXPECT_EQ(out.reserved[0], 77u);
        // The ten floats are numbered 0 to 9 on the way in and must come back bit for bit, with no
        // conversion applied.
        EXPECT_EQ(std::memcmp(out.value, in.value, sizeof in.value), 0);
    }
    VxRndrSetSubWindow(whole[0], whole[1], whole[2], whole[3], whole[4], whole[5], whole[6], whole[7]);
}

TEST_F(ViewportTest, PixelSettersAndAScreenOfNoSize) {
    VxRndrSetScreenSize(1280, 720);
    VxRndrSetViewportPosPixels(160, 320);  // 10 and 20 pixels
    EXPECT_EQ(VxRndrViewport.x16, 160);
    EXPECT_EQ(VxRndrViewport.y16, 320);
    f32 x, y;
    // 160 sixteenths are 10 pixels, and 10 * 640 / 1280 = 5 virtual units. Vertically, 20 pixels
    // of 720 are about 6.22 units.
    VxRndrGetViewportPos(&x, &y);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_NEAR(y, 20.0f * 224.0f / 720.0f, 1e-4f);
    VxRndrSetViewportSizePixels(1280 * 16, 720 * 16);
    EXPECT_EQ(VxRndrViewport.w16, 20480);
    EXPECT_EQ(VxRndrViewport.h16, 11520);
    // The device layer resets through these after binding a target.
    VxPcRenderHooks pc{};
    // The table starts zeroed, so the pointers called and checked below can only have been filled
    // in here.
    VxRndrFillPcHooks(&pc);
    pc.setScreenSize(800, 600);
    EXPECT_EQ(VxRndrScreen.width, 800u);
    EXPECT_EQ(VxRndrScreen.centreY, 300);
    pc.setDepthRange(0.25f, 0.75f);
    EXPECT_FLOAT_EQ(VxRndrViewport.minZ, 0.25f);
    EXPECT_FLOAT_EQ(VxRndrViewport.maxZ, 0.75f);
    pc.setViewportPosPixels(0, 0);
    // The new 800 x 600 screen is already in force, so this size is the whole screen and reads
    // back as 640 x 224.
    pc.setViewportSizePixels(800 * 16, 600 * 16);
    f32 w, h;
    VxRndrGetViewportSize(&w, &h);
    EXPECT_NEAR(w, 640.0f, 1e-3f);
    EXPECT_NEAR(h, 224.0f, 1e-3f);
    EXPECT_NE(pc.vertexRingRelease, nullptr);
    EXPECT_NE(pc.applyViewport, nullptr);
    // No screen: conversions to units give 0 instead of dividing by nothing.
    VxRndrSetScreenSize(0, 0);
    VxRndrGetViewportPos(&x, &y);
    VxRndrGetViewportSize(&w, &h);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    // With a screen of no size the pixel setter stores 0, not the 100 it was given.
    VxRndrSetViewportSizePixels(100, 100);
    EXPECT_EQ(VxRndrViewport.w16, 0);
    VuMtx post;
    // Element 5 is on the diagonal and is 1 in an identity matrix, so reading 3 proves that the
    // stored matrix was copied out. The later call with a null pointer passes if it simply
    // returns.
    VxRndrViewport.postProjection.m[5] = 3.0f;
    VxRndrGetPostProjMatrix(&post);
    EXPECT_FLOAT_EQ(post.m[5], 3.0f);
    VxRndrGetPostProjMatrix(nullptr);
}

// The device layer's reset to a target of any size, through the camera's
// snapshot (pixels to virtual units and back), reaches the device as the
// whole target: no last row or column lost to a float a hair under.
class ViewportDeviceTest : public VxDeviceTest {
protected:
    // The viewport and sub-window go back to their start-up values before the camera system
    // starts, so the snapshots below begin from the whole screen.
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxRndrViewportReset();
        VxRndrResetSubWindow();
        VxRenderStateInit();
        VxCameraSystemInit();
    }
    void TearDown() override {
        VxRndrViewportReset();
        VxRndrSetCameraSource(nullptr);
        VxRndrDrawHandlersReset();
        VxDeviceTest::TearDown();
    }
};

TEST_F(ViewportDeviceTest, TheCameraSnapshotSetsTheWholeTarget) {
    VxCameraSnapshot snapshot{};
    snapshot.view = snapshot.projection = VxMtxIdentity;
    int wrong = 0;
    // Square targets from 1 to 480 pixels cover many ratios that a float cannot hold exactly, such
    // as n / 224. The loop gives up after five wrong sizes to keep the failure output short.
    for (u32 n = 1; n <= 480 && wrong < 5; ++n) {
        VxRndrSetScreenSize(n, n);
        VxRndrSetViewportPosPixels(0, 0);
        VxRndrSetViewportSizePixels((s32)n * 16, (s32)n * 16);
        VxRndrUpdateCameraState();
        std::memcpy(snapshot.viewport, VxRndrState.viewport, sizeof snapshot.viewport);
        // The key changes with n, so no two snapshots drawn in this test share one; the 9999 used
        // after the loop lies outside the range as well.
        snapshot.key = n;
        VxDrawCamera(&snapshot);
        D3dViewport vp{};
        d3dGetViewport(&vp);
        if (vp.x != 0 || vp.y != 0 || vp.width != n || vp.height != n) {
            ADD_FAILURE() << n << " x " << n << " became " << vp.x << ", " << vp.y << ", " << vp.width << " x "
                          << vp.height;
            ++wrong;
        }
    }
    // A place that truly falls inside a pixel is still cut to it.
    VxRndrSetScreenSize(640, 480);
    // These four are in pixels, and each is cut by itself: 100.9 becomes 100, not 101. The width
    // is not taken from cut edges either, since 10.5 + 100.9 = 111.4 would then give 111 - 10 =
    // 101.
    snapshot.viewport[0] = 10.5f;
    snapshot.viewport[1] = 3.75f;
    snapshot.viewport[2] = 100.9f;
    snapshot.viewport[3] = 50.5f;
    snapshot.key = 9999;
    VxDrawCamera(&snapshot);
    D3dViewport vp{};
    d3dGetViewport(&vp);
    EXPECT_EQ(vp.x, 10u);
    EXPECT_EQ(vp.y, 3u);
    EXPECT_EQ(vp.width, 100u);
    EXPECT_EQ(vp.height, 50u);
}

TEST_F(ViewportTest, TheSubWindowKeepsScaleAndOffset) {
    struct Case {
        f32 l, t, r, b;
        f32 scaleX, scaleY, offsetX, offsetY;
    };
    // The scale is 640 over the rectangle's width, and the offset moves its centre to 0. The tile
    // from -80 to 560 is 640 wide, so its scale is 1; its centre 240 lies at 2 * 240 / 640 - 1 =
    // -0.25, so the offset is 0.25. Y points up in clip space, which turns the sign of the
    // vertical offsets.
    const Case cases[] = {
        {0, 0, 640, 224, 1, 1, 0, 0},
        {0, 0, 320, 112, 2, 2, 1, -1},           // top-left quarter
        {320, 112, 640, 224, 2, 2, -1, 1},       // bottom-right quarter
        {-80, -28, 560, 196, 1, 1, 0.25f, -0.25f},  // a screenshot tile at scale 1
        {160, 56, 320, 112, 4, 4, 1, -1},        // a tile at scale 4
    };
    for (const Case& c : cases) {
        VxRndrSetSubWindow(c.l, c.t, c.r, c.b, 0, 0, 640, 224);
        EXPECT_FLOAT_EQ(VxRndrSub.scaleX, c.scaleX) << c.l;
        EXPECT_FLOAT_EQ(VxRndrSub.scaleY, c.scaleY) << c.t;
        EXPECT_FLOAT_EQ(VxRndrSub.offsetX, c.offsetX) << c.l;
        EXPECT_FLOAT_EQ(VxRndrSub.offsetY, c.offsetY) << c.t;
        // The rectangle's corners land on the screen's edges: x' = s x + o.
        const f32 left = 2 * c.l / 640 - 1, right = 2 * c.r / 640 - 1;
        EXPECT_NEAR(VxRndrSub.scaleX * left + VxRndrSub.offsetX, -1.0f, 1e-5f);
        EXPECT_NEAR(VxRndrSub.scaleX * right + VxRndrSub.offsetX, 1.0f, 1e-5f);
        const f32 top = 1 - 2 * c.t / 224, bottom = 1 - 2 * c.b / 224;
        EXPECT_NEAR(VxRndrSub.scaleY * top + VxRndrSub.offsetY, 1.0f, 1e-5f);
        EXPECT_NEAR(VxRndrSub.scaleY * bottom + VxRndrSub.offsetY, -1.0f, 1e-5f);
    }
    VxRndrSetSubWindow(10, 10, 10, 50, 0, 0, 640, 224);  // empty: refused
    // 160 is the left edge of the last case in the table, so a refused rectangle leaves the
    // previous sub-window in place and makes one report.
    EXPECT_FLOAT_EQ(VxRndrSub.left, 160.0f);
    EXPECT_EQ(reports_.size(), 1u);
    VxRndrResetSubWindow();
    EXPECT_FLOAT_EQ(VxRndrSub.stepX, 1.0f);
    EXPECT_FLOAT_EQ(VxRndrSub.right, 640.0f);
}

TEST_F(ViewportTest, TheStageResetClearsItsWordsOnly) {
    VxRenderStage& s = VxRndrPendingStage;
    // Distinct nonzero values show both a word that was wrongly cleared and one that was wrongly
    // left. Words 0 and 16 are the exceptions that become -1 instead of 0.
    for (int i = 0; i < VX_STAGE_WORDS; ++i) s.word[i] = 1000 + i;
    EXPECT_EQ(VxRenderStageReset(5), 1);
    const int cleared[] = {1, 2, 9, 10, 14, 15, 18, 19, 20, 41, 47, 54, 55, 91, 92, 96, 131};
    for (int i = 0; i < VX_STAGE_WORDS; ++i) {
        bool zero = std::find(std::begin(cleared), std::end(cleared), i) != std::end(cleared);
        if (i == 0 || i == 16)
            EXPECT_EQ(s.sword[i], -1) << i;
        else if (zero)
            EXPECT_EQ(s.word[i], 0u) << i;
        else
            EXPECT_EQ(s.word[i], 1000u + i) << i;
    }
    for (int i = 0; i < VX_STAGE_WORDS; ++i) s.word[i] = 7;
    VxRenderStageBegin(1, 2, 3);
    EXPECT_EQ(s.sword[16], -1);
    EXPECT_EQ(s.word[17], 7u);

    // The block's 21 words go to words 20 to 40, so bloom[20] = 520 ends in word 40. Word 41 lies
    // just past the block and must read 0.
    u32 bloom[21];
    for (int i = 0; i < 21; ++i) bloom[i] = 500 + i;
    VxRenderStageSetBloom(0, bloom);
    EXPECT_EQ(s.word[20], 500u);
    EXPECT_EQ(s.word[40], 520u);
    EXPECT_EQ(s.word[41], 0u);
    VxRenderStageRequestScreenShadow();
    EXPECT_EQ(s.word[18], 1u);
    // With the flag set the value 99 is not stored and word 19 reads 0; with the flag at 0 the
    // value goes in.
    VxRenderStageSetScreenShadowParam(1, 99);
    EXPECT_EQ(s.word[19], 0u);
    VxRenderStageSetScreenShadowParam(0, 99);
    EXPECT_EQ(s.word[19], 99u);
}

TEST_F(ViewportTest, SpeedBlurKeepsItsMatricesWhenAsked) {
    VxCamera cam;
    VxCameraSetDefaults(&cam);
    cam.matrix.m[12] = 3;
    VxCameraSet(&cam);
    VuMtx previousCamera;
    VxMtxSetRotateY(&previousCamera, 2000);
    previousCamera.m[14] = -4;
    VxRenderStageSetPreviousCamera(&previousCamera);
    VuMtx previousView;
    // Until the speed blur is set, the previous view-projection slot holds only the view, the
    // rigid inverse of the camera matrix. VxRenderStageSetSpeedBlur then multiplies it by the
    // current projection.
    VxMtxInvRigid(&previousView, &previousCamera);
    EXPECT_EQ(std::memcmp(&VxRndrPendingStage.f[VX_STAGE_PREV_VIEWPROJ], previousView.m, 64), 0);

    VxSys.frameTime = 0.02f;
    VxRenderStageSetSpeedBlur(0, 0.7f);
    VuMtx current, previous;
    // The comparisons are bit for bit over 16 floats, so the expected matrices use the same
    // functions in the same order, view before projection.
    VxMtxMulD3DX(&current, VxCameraGetViewMatrix(), VxCameraGetProjMatrix());
    VxMtxMulD3DX(&previous, &previousView, VxCameraGetProjMatrix());
    EXPECT_EQ(VxRndrPendingStage.word[VX_STAGE_SPEED_BLUR], 1u);
    EXPECT_EQ(std::memcmp(&VxRndrPendingStage.f[VX_STAGE_VIEWPROJ], current.m, 64), 0);
    EXPECT_EQ(std::memcmp(&VxRndrPendingStage.f[VX_STAGE_PREV_VIEWPROJ], previous.m, 64), 0);
    EXPECT_FLOAT_EQ(VxRndrPendingStage.f[VX_STAGE_FRAME_TIME], 0.02f);
    EXPECT_FLOAT_EQ(VxRndrPendingStage.f[VX_STAGE_BLUR_STRENGTH], 0.7f);

    // The camera moves; with keep set the last matrices come again.
    cam.matrix.m[12] = 50;
    VxCameraSet(&cam);
    // Keep preserves only the two matrices, even though the camera has moved; the strength is
    // still replaced.
    VxRenderStageSetSpeedBlur(1, 0.1f);
    EXPECT_EQ(std::memcmp(&VxRndrPendingStage.f[VX_STAGE_VIEWPROJ], current.m, 64), 0);
    EXPECT_EQ(std::memcmp(&VxRndrPendingStage.f[VX_STAGE_PREV_VIEWPROJ], previous.m, 64), 0);
    EXPECT_FLOAT_EQ(VxRndrPendingStage.f[VX_STAGE_BLUR_STRENGTH], 0.1f);
    // The frame time is a global, so it is put back for the tests that follow.
    VxSys.frameTime = 0;
}

TEST_F(ViewportTest, TheWrapBoxFollowsTheCamera) {
    struct Case {
        VxVec position;
        VxAngle turn;
        VxVec size;
        VxVec origin;
    };
    // Sideways the box is centred on the camera; along the view it reaches mostly forward. For
    // size 10 the noted range of -0.5 to 8 has its middle at 3.75, and 3.75 - 5 gives the origin
    // -1.25. The quarter turn moves that offset from z to x.
    const Case cases[] = {
        {{0, 0, 0}, 0, {10, 10, 10}, {-5, -5, -1.25f}},          // z from -0.5 to 8
        {{100, 20, -30}, 0, {10, 4, 20}, {95, 18, -32.5f}},      // z from -1 to 16
        {{0, 0, 0}, 16384, {10, 10, 10}, {-1.25f, -5, -5}},      // a quarter turn: forward is +X
    };
    for (const Case& c : cases) {
        VxCamera cam;
        VxCameraSetDefaults(&cam);
        VxMtxSetRotateY(&cam.matrix, c.turn);
        // The position goes in after the rotation, which writes the matrix anew.
        cam.matrix.m[12] = c.position.x, cam.matrix.m[13] = c.position.y, cam.matrix.m[14] = c.position.z;
        VxCameraSet(&cam);
        VxParticleWrapBoxUpdate(&c.size);
        EXPECT_NEAR(VxRndrWrapBox.origin.x, c.origin.x, 1e-4f) << c.turn;
        EXPECT_NEAR(VxRndrWrapBox.origin.y, c.origin.y, 1e-4f) << c.turn;
        EXPECT_NEAR(VxRndrWrapBox.origin.z, c.origin.z, 1e-4f) << c.turn;
        EXPECT_FLOAT_EQ(VxRndrWrapBox.size.z, c.size.z);
    }
}

struct Line {
    VxVec a, b;
    u32 colour;
};
// Global because the line hook is a lambda without captures and can reach no local variable.
std::vector<Line> g_lines;

TEST_F(ViewportTest, TheDebugSphereIsEightBandsOfLines) {
    VxSceneHooks h{};
    h.debugLine = [](const VxVec* a, const VxVec* b, u32 colour) { g_lines.push_back({*a, *b, colour}); };
    VxSceneSetHooks(&h);
    g_lines.clear();
    const VxVec centre{1, 2, 3};
    // A step of 16384 is a quarter of the 65536 units in a turn, which gives four longitudes. The
    // vertical scale 0.5 flattens the sphere, so its poles lie at y = 2 + 1 and 2 - 1.
    VxRndrDebugSphere(&centre, 2.0f, 0xFF00FF00u, 0.5f, 16384);
    ASSERT_EQ(g_lines.size(), 8u * 4u * 2u);  // eight bands, four longitudes, two lines each
    // The first band starts at the top pole, the last ends at the bottom one.
    EXPECT_NEAR(g_lines.front().a.x, 1.0f, 1e-5f);
    EXPECT_NEAR(g_lines.front().a.y, 2.0f + 2.0f * 0.5f, 1e-5f);
    const Line& last = g_lines[g_lines.size() - 2];  // the last meridian segment
    EXPECT_NEAR(last.b.y, 2.0f - 2.0f * 0.5f, 1e-5f);
    EXPECT_NEAR(last.b.z, 3.0f, 1e-5f);
    for (const Line& l : g_lines) {
        EXPECT_EQ(l.colour, 0xFF00FF00u);
        for (const VxVec& p : {l.a, l.b}) {
            // Moves the point back to the origin and undoes the flattening, so the plain distance
            // must equal the radius 2.
            const f32 dx = p.x - 1, dy = (p.y - 2) / 0.5f, dz = p.z - 3;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.0f, 2e-3f);  // on the sphere
        }
    }
    g_lines.clear();
    VxRndrDebugSphere(&centre, 2.0f, 0, 1.0f, 0);
    EXPECT_TRUE(g_lines.empty());
    // Counts the reports of the whole test, so the valid sphere above must have made none.
    EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(ViewportTest, WindParametersForTheShaders) {
    VxWind wind;
    VxWindInit(&wind);
    struct Case {
        f32 phase, strength, time, fastTime;
        VxVec4 want;
    };
    // A quarter turn has sine 1, giving 0.1; three quarters have sine -1, giving -1/30. The last
    // case adds 1000 whole turns, which must not change the result beyond the tolerance.
    const Case cases[] = {
        {0.25f, 1.0f, 0.0f, 0.0f, {0.25f, 1.0f, 0.0f, 0.0f}},
        {0.5f, 2.0f, 1.5707963f, 4.712389f, {0.5f, 2.0f, 0.1f, -1.0f / 30.0f}},  // quarter and three-quarter turns
        {0.0f, 1.0f, 1000.0f * 6.2831853f + 1.5707963f, 0.0f, {0.0f, 1.0f, 0.1f, 0.0f}},  // far into the run
    };
    for (const Case& c : cases) {
        wind.phase = c.phase, wind.strength = c.strength, wind.time = c.time, wind.fastTime = c.fastTime;
        VxVec4 p;
        VxWindShaderParams(&wind, &p);
        EXPECT_FLOAT_EQ(p.x, c.want.x);
        EXPECT_FLOAT_EQ(p.y, c.want.y);
        EXPECT_NEAR(p.z, c.want.z, 2e-3f) << c.time;
        EXPECT_NEAR(p.w, c.want.w, 1e-3f) << c.fastTime;
    }
    // A wind that has only been initialised names no texture, which is reported as -1.
    EXPECT_EQ(VxWindGetTexture(&wind), -1);
}

}  // namespace
