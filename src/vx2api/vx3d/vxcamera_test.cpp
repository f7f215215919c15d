/*
 * Checks the camera queries against answers worked out by hand or rebuilt from the same maths
 * helpers. The fixture brings up the sine table, the viewport, the screen size, the scene hooks
 * and the render state, then leaves a default camera in cam_ for a test to alter. Nothing in cam_
 * counts until VxCameraSet copies it into the global VxCam and derives the matrices and planes
 * there, so a test that changes cam_ sets it again before it queries. VxCam outlives each test,
 * which matters for the fields VxCameraSet does not write.
 */
#include "vx2api/vx3d/vxcamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Names of the hooks that ran, in order. It sits at namespace scope because the hook lambda
// captures nothing.
std::vector<std::string> g_calls;

class CameraTest : public VxReportTest {
protected:
    // The order matters: VxCameraSystemInit makes a default camera current, and that reads the
    // sine table, applies the viewport, divides by the screen size and calls the occluder hook.
    void SetUp() override {
        VxReportTest::SetUp();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        g_calls.clear();
        VxSceneHooks h{};
        h.occludersInvalidate = [] { g_calls.push_back("occluders"); };
        VxSceneSetHooks(&h);
        VxRenderStateInit();
        VxCameraSystemInit();
        // The default camera made current above has already logged one "occluders" entry; without
        // this second clear, a test expecting a single call would see two.
        g_calls.clear();
        // Fills cam_ only; the current camera is still the one VxCameraSystemInit made.
        VxCameraSetDefaults(&cam_);
    }
    // The hooks and the camera source are global, so they are withdrawn here rather than left for
    // the next test.
    void TearDown() override {
        VxSceneSetHooks(nullptr);
        VxRndrSetCameraSource(nullptr);
        VxReportTest::TearDown();
    }
    VxCamera cam_;
};

// The camera's half-angle tangents as the sine table gives them.
f32 TanV(const VxCamera& c) {
    // Takes the same path as the camera's own half angle, so both round alike: fov 0.75 gives
    // 0.375 * 10430.378, about 3911 of the 65536 units in a turn. A tangent from the maths library
    // could differ by the table's error.
    VxAngle a = (VxAngle)(c.fov * 0.5f * VX_RADIANS_TO_ANGLE);
    return VxAngSin(a) / VxAngCos(a);
}

TEST_F(CameraTest, ANewCameraHasTheDefaults) {
    VxCamera* c = VxCameraCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->fov, 0.75f);
    EXPECT_FLOAT_EQ(c->aspect, 0.75f);
    EXPECT_FLOAT_EQ(c->zNear, 0.15f);
    EXPECT_FLOAT_EQ(c->zFar, 10000.0f);
    EXPECT_FLOAT_EQ(c->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(c->scaleY, 1.0f);
    EXPECT_FLOAT_EQ(c->offsetX, 0.0f);
    EXPECT_FLOAT_EQ(c->viewScale.z, 1.0f);
    EXPECT_EQ(VxMtxCompare(&c->matrix, &VxMtxIdentity), 0);
    VxCameraDestroy(c);
    // Destroying null must do nothing.
    VxCameraDestroy(nullptr);
}

TEST_F(CameraTest, SettingACameraComputesItsMatrices) {
    // Nearly every input differs from its default, so a factor that is dropped or applied to the
    // wrong axis changes some expected element.
    cam_.fov = 1.2f;
    cam_.aspect = 0.5625f;
    cam_.zNear = 0.5f;
    cam_.zFar = 500.0f;
    cam_.scaleX = 2.0f;
    cam_.offsetY = 0.25f;
    cam_.viewScale = VxVec{1.0f, 3.0f, 1.0f};
    // No calculation reads this field; it shows that the whole struct is copied.
    cam_.reserved[1] = 42.0f;
    // 8192 of 65536 units is an eighth of a turn, 45 degrees.
    VxMtxSetRotateY(&cam_.matrix, 8192);
    cam_.matrix.m[12] = 10, cam_.matrix.m[13] = 20, cam_.matrix.m[14] = 30;
    VxRndrViewport.pending = 0;           // applied already: setting the camera keeps what it left
    VxRndrViewport.clipScale[1] = 1.5f;   // as applying a viewport reaching off screen leaves it
    VxRndrViewport.clipOffset[0] = -0.125f;
    VxRndrViewport.postProjection.m[0] = 2.0f;
    VxCameraSet(&cam_);
    // Exactly one invalidation for one VxCameraSet.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"occluders"}));

    VxCamera copy;
    VxCameraCopyCurrent(&copy);
    EXPECT_EQ(std::memcmp(&copy, &cam_, sizeof copy), 0);
    EXPECT_FLOAT_EQ(VxCameraGetCurrent()->reserved[1], 42.0f);

    VuMtx view;
    VxMtxInvRigid(&view, &cam_.matrix);
    // The view scale multiplies columns, so y is scaled in the translation row as well as in the
    // three axis rows.
    for (int r = 0; r < 4; ++r) view.m[r * 4 + 1] *= 3.0f;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(VxCameraGetViewMatrix()->m[i], view.m[i], 1e-5f) << i;

    const VuMtx* p = VxCameraGetProjMatrix();
    const f32 k = 1.0f / TanV(cam_);
    const f32 q = 500.0f / 499.5f;
    // Element 0 is cotangent * aspect * scaleX and element 5 takes the viewport's clip scale of
    // 1.5. Elements 8 and 9 are clip offset plus camera offset: -0.125 + 0 and 0 + 0.25. Depth
    // uses q = far / (far - near), about 1.001, and -q * near, about -0.5005; the 1 in element 11
    // carries view depth into w.
    const f32 want[16] = {k * 0.5625f * 2.0f, 0, 0, 0, 0, k * 1.5f, 0, 0, -0.125f, 0.25f, q, 1, 0, 0, -q * 0.5f, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p->m[i], want[i], 1e-4f) << i;

    VuMtx vp, test;
    VxMtxMulD3DX(&vp, &view, p);
    // The public view-projection getter returns the product that includes the viewport's
    // post-projection matrix, not the plain view x projection.
    VxMtxMulD3DX(&test, &vp, &VxRndrViewport.postProjection);
    VuMtx a, b;
    // Either output may be null, so each copy is fetched alone; they must match exactly because
    // one is assigned from the other.
    VxCameraGetViewProjMatrices(&a, nullptr);
    VxCameraGetViewProjMatrices(nullptr, &b);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(VxCameraGetViewProjMatrix()->m[i], test.m[i], 1e-3f) << i;
        EXPECT_EQ(a.m[i], b.m[i]);
    }
    // The render state's camera part follows the camera.
    EXPECT_EQ(std::memcmp(&VxRndrState.view, VxCameraGetViewMatrix(), 64), 0);
    EXPECT_FLOAT_EQ(VxRndrState.projection[0], p->m[0]);
    // The render state's projection is not a plain copy of the matrix: its index 4 holds element
    // 14, the depth offset.
    EXPECT_FLOAT_EQ(VxRndrState.projection[4], p->m[14]);

    VxVec pos;
    VxCameraGetPosition(&pos);
    EXPECT_FLOAT_EQ(pos.y, 20.0f);
    // Offset from the camera at (10, 20, 30) is (3, 4, 0), hence 25 squared and 5.
    VxVec point{13, 24, 30};
    EXPECT_FLOAT_EQ(VxCameraDistanceSq(&point), 25.0f);
    EXPECT_FLOAT_EQ(VxCameraDistance(&point), 5.0f);
}

TEST_F(CameraTest, OutcodesOfPointSets) {
    VxCameraSet(&cam_);
    struct Case {
        std::vector<VxVec> points;
        s32 want;
    };
    // The result is the AND of the points' codes, so a bit survives only when all points lie
    // outside that same plane. The default view is about 5.2 wide and 3.9 high to each side at
    // depth 10. In the near case the point at z = -5 also gets all four side bits, since the
    // bounds swap sign behind the eye, but the point at 0.1 has only 0x20, which is what remains.
    const Case cases[] = {
        {{}, -1},
        {{{-100, 0, 10}, {100, 0, 10}}, 0},      // left and right: nothing in common
        {{{-100, 0, 10}, {-100, 5, 20}}, 1},     // both left
        {{{100, 0, 10}}, 2},
        {{{0, 100, 10}}, 4},
        {{{0, -100, 10}}, 8},
        {{{0, 0, 0.1f}, {0, 0, -5}}, 0x20},      // both nearer than the near plane
        {{{0, 0, 20000}}, 0x10},
        {{{0, 0, 50}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VxCameraPointsOutcode(c.points.data(), (s32)c.points.size(), nullptr), c.want)
            << c.points.size();
    // With a matrix the points are placed first.
    VuMtx move;
    VxVec far{0, 0, 30000};
    VxMtxSetTranslation(&move, &far);
    VxVec origin{0, 0, 0};
    EXPECT_EQ(VxCameraPointsOutcode(&origin, 1, &move), 0x10);
    // A count of 0 gives -1, all bits set, even with a valid pointer.
    EXPECT_EQ(VxCameraPointsOutcode(&origin, 0, &move), -1);
}

TEST_F(CameraTest, SpheresOutsideTheViewAreCulled) {
    VxCameraSet(&cam_);
    const f32 h = TanV(cam_) / cam_.aspect;
    struct Case {
        VxVec centre;
        f32 radius;
        int culled;
    };
    // Side planes have unit normals, so distances compare directly with the radius. Five units
    // left of the edge is about 5 * 0.886 = 4.4 from the slanted plane, more than radius 1; half a
    // unit is about 0.44, so that sphere still touches the view.
    const Case cases[] = {
        {{0, 0, -5}, 1, 1},              // behind
        {{0, 0, 0.1f}, 0.1f, 0},         // 0.1 - 0.15 + 0.1 = 0.05
        {{0, 0, 0.01f}, 0.1f, 1},        // -0.04
        {{0, 0, 10002}, 1, 1},           // beyond the far plane
        {{0, 0, 10000.5f}, 1, 0},
        {{-h * 100 - 5, 0, 100}, 1, 1},  // left of the view
        {{-h * 100 - 0.5f, 0, 100}, 1, 0},
        {{0, 100, 100}, 1, 1},           // above
    };
    for (const Case& c : cases)
        EXPECT_EQ(VxCameraSphereCulled(&c.centre, c.radius, nullptr), c.culled)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z;
    VuMtx move;
    VxVec forward{0, 0, 10};
    VxMtxSetTranslation(&move, &forward);
    VxVec behind{0, 0, -5};
    // Placed by the matrix, the centre moves from z = -5 to 5, in front of the camera.
    EXPECT_EQ(VxCameraSphereCulled(&behind, 1, &move), 0);
}

TEST_F(CameraTest, BoxesAgainstTheViewAndTheGuardBand) {
    // A camera away from the origin, so the plane distances carry its place;
    // not turned, so the box extents (world axes) are camera axes too.
    cam_.matrix.m[12] = 5, cam_.matrix.m[13] = -2, cam_.matrix.m[14] = 7;
    VxCameraSet(&cam_);
    const f32 h = TanV(cam_) / cam_.aspect;
    // The guard band widens the view from 640 pixels to 4096, a factor of 6.4: at depth 100 the
    // half width grows from about 52 to about 336.
    const f32 guard = h * 4096.0f / 640.0f;
    const f32 z = 100.0f;
    struct Case {
        const char* what;
        VxVec centre;  // from the camera
        VxVec half;
        f32 far;
        int want;
    };
    // 0 is outside, 1 needs no side clipping, 2 crosses the guard band. The box on the left edge
    // gives 1 because it fails the full-inside test but clears every guard plane. The box around
    // the eye has distance 0 to the guard planes, less than its reach, so it gives 2.
    const Case cases[] = {
        {"inside", {0, 0, z}, {5, 5, 5}, 0, 1},
        {"straddles the left edge, inside the guard band", {-h * z, 0, z}, {5, 5, 5}, 0, 1},
        // reaches into the view from beyond the guard band's edge
        {"straddles the guard band", {-guard * z, 0, z}, {(guard - h) * z + 10, 5, 5}, 0, 2},
        {"wholly left", {-h * z - 20, 0, z}, {5, 5, 5}, 0, 0},
        {"wholly beyond the guard band", {-guard * z - 20, 0, z}, {5, 5, 5}, 0, 0},
        {"behind", {0, 0, -20}, {5, 5, 5}, 0, 0},
        {"beyond a near far distance", {0, 0, z}, {5, 5, 5}, 50, 0},
        {"within it", {0, 0, 40}, {5, 5, 5}, 50, 1},
        {"around the eye", {0, 0, 0}, {1, 1, 1}, 0, 2},
    };
    for (const Case& c : cases) {
        VxVec world;
        VxVecMtxTransform(&world, &c.centre, &cam_.matrix);
        EXPECT_EQ(VxCameraTestBoxFar(&world, &c.half, c.far), c.want) << c.what;
    }
    // The far distance given is for that test only.
    VxVec world, half{1, 1, 1}, beyond{0, 0, 9000};
    VxVecMtxTransform(&world, &beyond, &cam_.matrix);
    // Passing 0 falls back to the camera's far plane at 10000; had the earlier 50 stuck, this box
    // at 9000 would be outside.
    EXPECT_EQ(VxCameraTestBoxFar(&world, &half, 0), 1);
    // Turned, the same boxes keep their answers when placed along the turn.
    VxMtxSetRotateY(&cam_.matrix, 4096);
    // The world-space planes are computed only here, so the turned matrix has no effect before
    // this call.
    VxCameraSet(&cam_);
    VxVec inside{0, 0, z}, left{-h * z - 20, 0, z};
    VxVecMtxTransform(&world, &inside, &cam_.matrix);
    EXPECT_EQ(VxCameraTestBoxFar(&world, &half, 0), 1);
    VxVecMtxTransform(&world, &left, &cam_.matrix);
    EXPECT_EQ(VxCameraTestBoxFar(&world, &half, 0), 0);
}

TEST_F(CameraTest, ScreenPointsBecomeRaysThroughTheCamera) {
    VxMtxSetRotateX(&cam_.matrix, -3000);
    cam_.matrix.m[12] = 1, cam_.matrix.m[13] = 2, cam_.matrix.m[14] = 3;
    cam_.zNear = 1.0f;
    cam_.zFar = 100.0f;
    VxCameraSet(&cam_);
    const f32 t = TanV(cam_);
    struct Case {
        f32 sx, sy;
        VxVec nearLocal;  // at distance 1
    };
    // Screen coordinates run from 0 to 1 with y downwards, so (0, 0) is the top left: x = -tan /
    // aspect and y = +tan at distance 1. With near at 1 and far at 100, the far point is the near
    // one times 100 in camera space.
    const Case cases[] = {
        {0.5f, 0.5f, {0, 0, 1}},
        {0.0f, 0.0f, {-t / 0.75f, t, 1}},
        {1.0f, 1.0f, {t / 0.75f, -t, 1}},
    };
    for (const Case& c : cases) {
        VxVec n, f, wantN, wantF;
        VxCameraScreenToRay(c.sx, c.sy, &n, &f, nullptr);
        VxVec farLocal{c.nearLocal.x * 100, c.nearLocal.y * 100, 100};
        VxVecMtxTransform(&wantN, &c.nearLocal, &cam_.matrix);
        VxVecMtxTransform(&wantF, &farLocal, &cam_.matrix);
        EXPECT_NEAR(n.x, wantN.x, 1e-4f);
        EXPECT_NEAR(n.y, wantN.y, 1e-4f);
        EXPECT_NEAR(n.z, wantN.z, 1e-4f);
        EXPECT_NEAR(f.x, wantF.x, 1e-2f);
        EXPECT_NEAR(f.y, wantF.y, 1e-2f);
        EXPECT_NEAR(f.z, wantF.z, 1e-2f);
    }
    // Another camera may be named; the current one stays.
    VxCamera other;
    VxCameraSetDefaults(&other);
    VxVec n;
    // The far output may be null. The named camera is unturned at the origin, so the screen centre
    // lands on its near plane at z = 0.15.
    VxCameraScreenToRay(0.5f, 0.5f, &n, nullptr, &other);
    EXPECT_NEAR(n.z, 0.15f, 1e-6f);
}

TEST_F(CameraTest, ProjectedPointsAndTheFacingMatrix) {
    VxMtxSetRotateY(&cam_.matrix, 5000);
    cam_.matrix.m[14] = -10;
    VxCameraSet(&cam_);
    VxVec in[2] = {{1, 2, 10}, {-3, 0.5f, 40}}, out[2];
    VxCameraProjectPoints(out, in, 2, nullptr);
    const VuMtx* m = VxCameraGetViewProjMatrix();
    for (int i = 0; i < 2; ++i) {
        f32 v[4];
        // A point is a row vector with w = 1 times the matrix; the division by v[3] below is the
        // perspective step.
        for (int c = 0; c < 4; ++c) v[c] = in[i].x * m->m[c] + in[i].y * m->m[4 + c] + in[i].z * m->m[8 + c] + m->m[12 + c];
        EXPECT_NEAR(out[i].x, v[0] / v[3], 1e-4f);
        EXPECT_NEAR(out[i].y, v[1] / v[3], 1e-4f);
        EXPECT_NEAR(out[i].z, v[2] / v[3], 1e-4f);
    }
    VuMtx face;
    VxVec at{4, 5, 6};
    VxCameraFacingMatrix(&face, &at);
    const VuMtx* v = VxCameraGetViewMatrix();
    // The facing matrix's rows are the view's columns, that is the camera's axes in world space,
    // with X and Z negated so the result turns towards the camera.
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(face.m[0 * 4 + c], -v->m[c * 4 + 0]);
        EXPECT_FLOAT_EQ(face.m[1 * 4 + c], v->m[c * 4 + 1]);
        EXPECT_FLOAT_EQ(face.m[2 * 4 + c], -v->m[c * 4 + 2]);
    }
    EXPECT_FLOAT_EQ(face.m[3], 0.0f);
    EXPECT_FLOAT_EQ(face.m[13], 5.0f);
    EXPECT_FLOAT_EQ(face.m[15], 1.0f);
    // A null position clears the translation; the 4 left from the previous call would show
    // otherwise.
    VxCameraFacingMatrix(&face, nullptr);
    EXPECT_FLOAT_EQ(face.m[12], 0.0f);
}

TEST_F(CameraTest, BoxesByTheirCornersAndTheCullingSwitch) {
    VxCameraSet(&cam_);
    struct Case {
        const char* what;
        VxVec lo, hi;
        f32 far;
        f32 farOverride;
        int want;
    };
    // All eight corners sharing an outside bit gives 0, no bits at all gives 1, anything else 2.
    // The box across the near distance has four corners at 0.1, below 0.15, and four at 0.2, so
    // the AND is 0 and the OR is not. A far distance passed in beats the override, which beats the
    // camera's own.
    const Case cases[] = {
        {"inside", {-1, -1, 10}, {1, 1, 12}, 0, 0, 1},
        {"straddles the near distance", {-0.01f, -0.01f, 0.1f}, {0.01f, 0.01f, 0.2f}, 0, 0, 2},
        {"behind", {-1, -1, -10}, {1, 1, -5}, 0, 0, 0},
        {"wholly right", {100, -1, 10}, {110, 1, 12}, 0, 0, 0},
        {"beyond the far distance given", {-1, -1, 50}, {1, 1, 60}, 40, 0, 0},
        {"beyond the override", {-1, -1, 50}, {1, 1, 60}, 0, 40, 0},
        {"the far distance given wins", {-1, -1, 50}, {1, 1, 60}, 100, 40, 1},
        {"crosses the override", {-1, -1, 30}, {1, 1, 60}, 0, 40, 2},
    };
    for (const Case& c : cases) {
        VxCam.farOverride = c.farOverride;
        EXPECT_EQ(VxCameraTestBox(&c.lo, &c.hi, nullptr, c.far, 0), c.want) << c.what;
    }
    // Neither VxCameraSet nor the fixture resets the override, so it must be put back for later
    // tests.
    VxCam.farOverride = 0;
    // A matrix places the box; the identity counts as none.
    VuMtx back;
    VxVec away{0, 0, -30};
    VxMtxSetTranslation(&back, &away);
    const VxVec lo{-1, -1, 10}, hi{1, 1, 12};
    // Moved by -30, the box spans z from -20 to -18, behind the camera.
    EXPECT_EQ(VxCameraTestBox(&lo, &hi, &back, 0, 0), 0);
    EXPECT_EQ(VxCameraTestBox(&lo, &hi, &VxMtxIdentity, 0, 0), 1);
    VxCam.cullingOff = 1;
    // The same box that was outside now counts as inside, because the switch is checked before
    // anything else.
    EXPECT_EQ(VxCameraTestBox(&lo, &hi, &back, 0, 0), 1);
    // Like the override, this switch survives into the next test unless it is cleared.
    VxCam.cullingOff = 0;
}

}  // namespace
