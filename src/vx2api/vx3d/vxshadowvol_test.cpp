// Stencil shadow volumes: the caster queue and its limits, the volumes the
// build makes, the order of the stencil passes, and one frame drawn with
// OpenGL where a box's shadow falls on a plane.
#include "vx2api/vx3d/vxshadowvol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "pc/vxpcvdecl.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The tests queue casters made by hand, run the build or the whole draw, and read the results back
// through VxShadowCasters, VxShadowVolumes, the log of device calls or the rendered pixels. Most
// use the ShadowVolumes fixture, which switches the method on, restores the default parameters and
// puts the camera at the origin, so a caster's distance is just the length of its translation.
// Item lists that a build reads are taken from a low arena, because the records only point to
// them. The last test needs a real OpenGL device and does its own setup and cleanup.
VxShadowBox Box(VxVec c, VxVec a, VxVec b, VxVec cc, bool rounded = false) {
    VxShadowBox box{};
    box.centre[0] = c.x;
    box.centre[1] = c.y;
    box.centre[2] = c.z;
    if (rounded) {
        u32 w;
        // The flag is set in the bits of a centre that has already been written; storing the
        // coordinate afterwards would erase it. For x = 0 the result is the smallest denormal, so
        // the box does not move in any way the tests could notice.
        memcpy(&w, &box.centre[0], 4);
        w |= 1;
        memcpy(&box.centre[0], &w, 4);
    }
    const VxVec* axes[3] = {&a, &b, &cc};
    f32* out[3] = {box.axisA, box.axisB, box.axisC};
    for (int k = 0; k < 3; ++k) {
        out[k][0] = axes[k]->x;
        out[k][1] = axes[k]->y;
        out[k][2] = axes[k]->z;
    }
    return box;
}

// Every test starts from the same configuration, parameters and camera, and the global
// configuration is put back afterwards.
class ShadowVolumes : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        // The ring of directions is computed with the angle functions, so their table has to exist
        // before any build.
        VxSineTableInit();
        saved_ = VxPcConfig;
        VxPcConfig.ShadowsEnabled = 1;
        VxPcConfig.ShadowMethod = 1;
        VxShadowVolumesReset();
        // The reset keeps the shadow parameters, so the defaults are applied as well; otherwise
        // the direction and lengths set by one test would carry over into the next.
        VxShadowVolumeDefaults();
        VxCameraSystemInit();
        VxCamera cam;
        VxCameraSetDefaults(&cam);
        VxCameraSet(&cam);  // at the origin
        VxMtxSetIdentity(&identity_);
        // List addresses are stored in four-byte VxPtr32 fields, so the items come from this arena
        // and not from the stack. Joint lists are passed by ordinary pointer and can be local
        // arrays.
        arena_ = new VxLowArena(1 << 20);
    }
    void TearDown() override {
        // The queue is emptied before the arena goes, since its records may still point into it.
        VxShadowVolumesReset();
        VxPcConfig = saved_;
        delete arena_;
        VxDeviceTest::TearDown();
    }
    VuMtx At(f32 x, f32 y, f32 z) {
        // Elements 12 to 14 are the translation row, which the build also uses as the caster's
        // reference position.
        VuMtx m = identity_;
        m.m[12] = x;
        m.m[13] = y;
        m.m[14] = z;
        return m;
    }
    PcConfig saved_;
    VuMtx identity_;
    VxLowArena* arena_ = nullptr;
};

TEST_F(ShadowVolumes, FrameDrawReachesTheVolumesThroughItsHooks) {
    // Starting from no hooks shows that the registration itself supplies both, and clearing them
    // at the end keeps them from reaching other tests.
    VxSceneSetHooks(nullptr);
    VxShadowVolumeRegisterHooks();
    const VxSceneHooks* h = VxSceneGetHooks();
    ASSERT_NE(h->shadowVolumeDefaults, nullptr);
    const VxVec d = {1, 0, 0};
    // These values differ from the defaults, so the z of -0.75 read below can only come from the
    // defaults hook; without it z would be 0.
    VxShadowSetParams(&d, 0xFF000000u, 1, 1);
    h->shadowVolumeDefaults();
    VxShadowAddCaster(&identity_, nullptr, 0, nullptr, 0, nullptr, 0);
    s32 n;
    EXPECT_EQ(VxShadowCasters(&n)[0].lightDirection.z, -0.75f);
    // A caster without items makes no volume, yet the stage still runs and has to empty the queue.
    h->shadowVolumesDraw();
    VxShadowCasters(&n);
    EXPECT_EQ(n, 0);
    VxSceneSetHooks(nullptr);
}

TEST_F(ShadowVolumes, ParametersAreStoredHalvedAndDoubled) {
    s32 n;
    VxShadowAddCaster(&identity_, nullptr, 0, nullptr, 0, nullptr, 0);
    const VxShadowCaster* c = VxShadowCasters(&n);
    // The first record holds the defaults as they are, colour included, because those are stored
    // without the halving.
    EXPECT_EQ(c[0].lightDirection.y, -0.75f);
    EXPECT_EQ(c[0].colour, 0x00101010u);
    EXPECT_EQ(c[0].length1, 4.0f);
    EXPECT_EQ(c[0].length2, 6.0f);
    const VxVec d = {1, 2, 3};
    VxShadowSetParams(&d, 0x90402010u, 1.0f, 2.0f);
    VxShadowAddCaster(&identity_, nullptr, 0, nullptr, 0, nullptr, 0);
    c = VxShadowCasters(&n);
    // Alpha 0x90 doubles to 0x120 and keeps 0x20, while 0x40, 0x20 and 0x10 are halved to 0x20,
    // 0x10 and 0x08.
    EXPECT_EQ(c[1].colour, 0x20201008u);
    EXPECT_EQ(c[1].alpha, 0x20u);
    EXPECT_EQ(c[1].lightDirection.z, 3.0f);
    EXPECT_EQ(c[1].length2, 2.0f);
    // Each added record takes the next light index, which is what makes it a light group of its
    // own.
    EXPECT_EQ(c[1].lightIndex, c[0].lightIndex + 1);
}

TEST_F(ShadowVolumes, QueueRefusesThe281stAndEmptiesAtEveryDraw) {
    // One more than the queue holds, so exactly the last call is refused and reported.
    for (int i = 0; i < 281; ++i) VxShadowAddCaster(&identity_, nullptr, 0, nullptr, 0, nullptr, 0);
    s32 n;
    VxShadowCasters(&n);
    EXPECT_EQ(n, 280);
    EXPECT_TRUE(Reported("more than 280 casters"));
    // With the other method the queue is emptied without drawing.
    VxPcConfig.ShadowMethod = 2;
    ClearLog();
    VxShadowVolumesDraw();
    VxShadowCasters(&n);
    EXPECT_EQ(n, 0);
    // The 280 records are still waiting at this point, so an empty log shows that the method
    // check, not an empty queue, prevented the drawing.
    EXPECT_TRUE(Log("Draw").empty());
    // Objects register nothing under it.
    VxShadowJointCaster list[2] = {};
    VxShadowBox box = Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    list[0].boxes = arena_->Take<VxShadowBox>();
    *const_cast<VxShadowBox*>(list[0].boxes.Get()) = box;
    // The entry is complete and would be queued under method 1, which leaves the method as the
    // only reason for the count of 0.
    list[0].boxCount = 1;
    list[0].joint = 0;
    list[1].joint = VX_SHADOW_JOINT_END;
    VxShadowJointCasters object = {list, 0};
    VxShadowAddJointedCasters(&object, &identity_, &identity_);
    VxShadowCasters(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(ShadowVolumes, JointedObjectsQueueOneCasterAnEntry) {
    // Each joint moves along a different axis, so the records show which joint was used. Joint 0
    // is named by no entry; had it been applied, x would be 11 instead of 10.
    VuMtx joints[3] = {At(1, 0, 0), At(0, 2, 0), At(0, 0, 3)};
    VxShadowJointCaster list[3] = {};
    list[0].joint = 2;
    list[1].joint = 1;
    list[2].joint = VX_SHADOW_JOINT_END;
    VxShadowJointCasters object = {list, 0};
    const VuMtx world = At(10, 0, 0);
    // Cleared beforehand so that the 1 checked below must come from this call.
    VxRndrPendingStage.word[VX_STAGE_SHADOW_VOLUMES] = 0;
    VxShadowAddJointedCasters(&object, &world, joints);
    s32 n;
    const VxShadowCaster* c = VxShadowCasters(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c[0].matrix.m[12], 10.0f);
    // The first entry hangs on joint 2: its z of 3 is joined with the world's x of 10, so both
    // matrices took part. Records follow the order of the list, not that of the joints.
    EXPECT_EQ(c[0].matrix.m[14], 3.0f);
    EXPECT_EQ(c[1].matrix.m[13], 2.0f);
    EXPECT_EQ(VxRndrPendingStage.word[VX_STAGE_SHADOW_VOLUMES], 1u);
    // An end marker first, or the no-shadow mark: nothing.
    VxShadowVolumesReset();
    VxShadowJointCaster none[1] = {};
    none[0].joint = VX_SHADOW_JOINT_END;
    VxShadowJointCasters empty = {none, 0};
    VxShadowAddJointedCasters(&empty, &world, joints);
    // The same list queued two records above, so only the mark can stop it now.
    object.noShadow = 1;
    VxShadowAddJointedCasters(&object, &world, joints);
    VxShadowCasters(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(ShadowVolumes, BuildMakesSidesFromTheOutlineExtrudedAlongTheLight) {
    const VxVec down = {0, -1, 0};
    // The distance of 50 keeps the caster in range, as it stands 5 units from the camera at the
    // origin.
    VxShadowSetParams(&down, 0, 4.0f, 50.0f);
    VxShadowBox* boxes = arena_->Take<VxShadowBox>(2);
    // The two boxes share all their dimensions and differ only in the flag, so the change from 4
    // to 10 sides comes from the flag alone.
    boxes[0] = Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2});
    boxes[1] = Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, true);
    VxShadowEllipsoid* ell = arena_->Take<VxShadowEllipsoid>();
    *ell = {{0, 0, 0}, {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}};
    const VuMtx at = At(0, 5, 0);
    VxShadowAddCaster(&at, ell, 1, boxes, 2, nullptr, 0);
    VxShadowVolumesBuild();
    const VxShadowVolumeSet* v = VxShadowVolumes();
    ASSERT_EQ(v->volumeCount, 3u);
    // Boxes first, then ellipsoids.
    EXPECT_EQ(v->volumes[0].sides, 4u);
    EXPECT_EQ(v->volumes[1].sides, 10u);
    EXPECT_EQ(v->volumes[2].sides, 8u);
    // A volume takes five vertices a side: the plain box fills 0 to 19, the rounded one 20 to 69,
    // and the ellipsoid starts at 70 for a total of 110.
    EXPECT_EQ(v->volumes[1].firstVertex, 20u);
    EXPECT_EQ(v->vertexCount, 5u * (4 + 10 + 8));
    // The flat box seen from above: its footprint x +-1, z +-2 at y 5; each
    // side p, p + e, q + e, q with e = 5 x 4 x the light.
    const VxShadowVertex* q = v->vertices;
    for (int s = 0; s < 4; ++s) {
        const VxShadowVertex* p = q + 4 * s;
        EXPECT_NEAR(std::fabs(p[0].x), 1.0f, 1e-5) << s;
        EXPECT_NEAR(std::fabs(p[0].z), 2.0f, 1e-5) << s;
        EXPECT_NEAR(p[0].y, 5.0f, 1e-5);
        EXPECT_NEAR(p[1].y, 5.0f - 20.0f, 1e-5);
        // The light has no sideways part, so the extruded point must have exactly the same x as
        // the point it came from.
        EXPECT_EQ(p[1].x, p[0].x);
        EXPECT_EQ(p[2].x, p[3].x);
        EXPECT_NEAR(p[3].y, 5.0f, 1e-5);
        EXPECT_EQ(p[3].x, q[4 * ((s + 1) % 4)].x);  // the next side starts where this one ends
    }
    // A sphere's outline is a circle of its radius around the light.
    const VxShadowVertex* e = v->vertices + v->volumes[2].firstVertex;
    for (int s = 0; s < 8; ++s) {
        // With the light straight down the ring lies flat, so the points keep the height of the
        // centre and the distance in x and z is the radius. The tolerance is wider than for the
        // box because the ring passes through the angle functions and two rotations.
        EXPECT_NEAR(std::hypot(e[4 * s].x, e[4 * s].z), 3.0f, 0.01f) << s;
        EXPECT_NEAR(e[4 * s].y, 5.0f, 0.01f) << s;
    }
}

TEST_F(ShadowVolumes, DistantGroupsAndMeshPolygonsFacingAwayAddNothing) {
    const VxVec down = {0, -1, 0};
    // The camera is at the origin, so the near caster has 25 < 100 and is built, while the far one
    // has 100 < 100, which is false. This fixes the limit itself as out of range.
    VxShadowSetParams(&down, 0, 4.0f, 10.0f);
    VxShadowMeshVertex* verts = arena_->Take<VxShadowMeshVertex>(8);
    VxShadowMeshPolygon* polys = arena_->Take<VxShadowMeshPolygon>(3);
    const VxShadowMeshVertex square[4] = {{-1, 0, -1, 0}, {1, 0, -1, 0}, {1, 0, 1, 0}, {-1, 0, 1, 0}};
    // The square is stored twice because polygons read their vertices one after another: the first
    // uses 0 to 3 and the second 4 to 7.
    for (int i = 0; i < 4; ++i) verts[i] = verts[4 + i] = square[i];
    polys[0] = {{0, 1, 0}, 4};   // faces the light: a volume of 4 sides
    polys[1] = {{0, -1, 0}, 4};  // faces away: nothing
    polys[2] = {{0, 0, 0}, 0};   // the end
    VxShadowMesh* meshes = arena_->Take<VxShadowMesh>(2);
    meshes[0] = {verts, polys};
    meshes[1] = {verts, polys};
    const VuMtx nearby = At(0, 0, 5), far = At(0, 0, 10);
    VxShadowAddCaster(&nearby, nullptr, 0, nullptr, 0, meshes, 2);
    VxShadowAddCaster(&far, nullptr, 0, nullptr, 0, meshes, 1);
    // A second record of the far group (the same light index) adds nothing
    // either, even though it lies near.
    VxShadowAddCaster(&nearby, nullptr, 0, nullptr, 0, meshes, 1);
    // Adding a caster always gives it a new light index, so the queued record is edited in place
    // to form a group of two.
    VxShadowCaster* c = const_cast<VxShadowCaster*>(VxShadowCasters(nullptr));
    c[2].lightIndex = c[1].lightIndex;
    VxShadowVolumesBuild();
    const VxShadowVolumeSet* v = VxShadowVolumes();
    ASSERT_EQ(v->volumeCount, 2u);  // one per mesh item of the near record
    EXPECT_EQ(v->volumes[0].sides, 4u);
    // A mesh side is extruded by the light vector itself (4 x the light).
    EXPECT_NEAR(v->vertices[1].y, -4.0f, 1e-5);
}

TEST_F(ShadowVolumes, The251stVolumeIsNotDrawn) {
    const VxVec down = {0, -1, 0};
    VxShadowSetParams(&down, 0, 4.0f, 50.0f);
    VxShadowBox* boxes = arena_->Take<VxShadowBox>(251);
    // The boxes stand apart along x, but the distance test looks only at the record's matrix, so
    // even the one at x = 250 is built.
    for (int i = 0; i < 251; ++i) boxes[i] = Box({(f32)i, 0, 0}, {0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f});
    VxShadowAddCaster(&identity_, nullptr, 0, boxes, 251, nullptr, 0);
    VxShadowVolumesBuild();
    EXPECT_EQ(VxShadowVolumes()->volumeCount, 250u);
    // The last box still writes its 20 vertices although it gets no entry. The 5020 vertices are
    // far below the vertex limit, so only the volume limit is reached here.
    EXPECT_EQ(VxShadowVolumes()->vertexCount, 251u * 20);
    EXPECT_TRUE(Reported("more than 250 volumes"));
}

TEST_F(ShadowVolumes, PassesCountFrontFacesUpThenBackFacesDownThenDarken) {
    const VxVec down = {0, -1, 0};
    VxShadowSetParams(&down, 0, 4.0f, 50.0f);
    VxShadowBox* box = arena_->Take<VxShadowBox>();
    *box = Box({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    VxShadowAddCaster(&identity_, nullptr, 0, box, 1, nullptr, 0);
    // The screen quad is created after the back buffer size is set, and it must exist before the
    // draw: without it the darkening step returns early and the DrawPrimitive expected near the
    // end would be missing.
    VxPcDev.present.backBufferWidth = 640;
    VxPcDev.present.backBufferHeight = 480;
    VxRndrCreateScreenQuad();
    ClearLog();
    VxShadowVolumesDraw();
    std::vector<std::string> log;
    // Only the states numbered in the fifties, which include the stencil ones, the cull mode (22)
    // and the draw calls are kept. The order of the passes is thus fixed, while other state
    // changes may vary freely.
    for (const std::string& s : Log())
        if (s.rfind("SetRenderState(5", 0) == 0 || s.rfind("SetRenderState(22,", 0) == 0 || s.rfind("Draw", 0) == 0)
            log.push_back(s);
    // Stencil on, always, reference 1, depth-fail keep, pass increment; the
    // counter-clockwise faces culled; five fans (four sides and the cap);
    // then the clockwise faces culled with decrement; then compare less
    // against 0x60, keep, and the one full-screen quad; stencil off.
    const std::vector<std::string> want = {
        "SetRenderState(52, 1)",  "SetRenderState(56, 8)", "SetRenderState(57, 1)", "SetRenderState(54, 1)",
        "SetRenderState(55, 4)",  "SetRenderState(22, 3)", "DrawPrimitiveUP(6, 2, data, 16)",
        "DrawPrimitiveUP(6, 2, data, 16)", "DrawPrimitiveUP(6, 2, data, 16)", "DrawPrimitiveUP(6, 2, data, 16)",
        "DrawPrimitiveUP(6, 2, data, 16)", "SetRenderState(22, 2)", "SetRenderState(55, 5)",
        "DrawPrimitiveUP(6, 2, data, 16)", "DrawPrimitiveUP(6, 2, data, 16)", "DrawPrimitiveUP(6, 2, data, 16)",
        "DrawPrimitiveUP(6, 2, data, 16)", "DrawPrimitiveUP(6, 2, data, 16)", "SetRenderState(56, 2)",
        "SetRenderState(57, 96)", "SetRenderState(55, 1)", "SetRenderState(22, 1)",
        "DrawPrimitive(6, 0, 2)", "SetRenderState(52, 0)", "SetRenderState(22, 3)"};
    // The whole sequence is compared at once, so a step that is moved, repeated or left out fails
    // the test.
    EXPECT_EQ(log, want);
    VxRndrReleaseScreenQuad();
    s32 n;
    VxShadowCasters(&n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(VxShadowVolumes()->volumeCount, 0u);
}

// A box at height 2 over a grey plane, the light straight down, the camera
// above and in front: the plane under the box is darkened to about 71 %, a
// point beside it keeps its colour.
TEST(ShadowVolumesGl, BoxShadowFallsUnderTheBox) {
    // Without a usable OpenGL device the test is skipped, as pixels can only be checked on one.
    GL_DEVICE_OR_SKIP(gl, 64, 64);
    VxSineTableInit();
    const PcConfig saved = VxPcConfig;
    VxPcConfig.ShadowsEnabled = 1;
    VxPcConfig.ShadowMethod = 1;
    VxPcDevUseGl(gl);
    VxPcDev.present.backBufferWidth = 64;
    VxPcDev.present.backBufferHeight = 64;
    VxPcCreateVertexDecls();
    VxRndrCreateScreenQuad();
    VxShadowVolumesReset();
    VxShadowVolumeDefaults();

    const VxVec eye = {0, 10, -10}, target = {0, 0, 0}, up = {0, 1, 0};
    VuMtx view, proj, camera;
    VxMtxViewLookAt(&view, &eye, &target, &up);
    VxMtxPerspective(&proj, 60.0f, 1.0f, 1.0f, 100.0f);
    // The camera matrix is the inverse of the view, so the position used for the distance test
    // agrees with the view that is drawn.
    VxMtxInvRigid(&camera, &view);
    VxCameraSystemInit();
    VxCamera cam;
    VxCameraSetDefaults(&cam);
    cam.matrix = camera;
    VxCameraSet(&cam);
    d3dSetTransform(D3DTS_VIEW, (const D3dMatrix*)&view);
    d3dSetTransform(D3DTS_PROJECTION, (const D3dMatrix*)&proj);
    VxPcSetIdentityWorld();

    std::vector<u32> pixels;
    {
        // The arena lives only in this block. The draw inside it empties the queue, so no record
        // is left pointing at the box when the arena is gone.
        VxLowArena arena(4096);
        gl.dev->BeginScene();
        const D3dViewport full = {0, 0, 64, 64, 0.0f, 1.0f};
        d3dSetViewport(&full);
        // The stencil has to start at the value the darkening step compares with; from another
        // value the counts would mean nothing.
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f,
                 VX_SHADOW_STENCIL_CLEAR);
        // (The viewport is the full target, as the frame sets it; the scene
        // is opened on the device itself, without the PC frame start.)
        // The plane y = 0, grey.
        struct V {
            f32 x, y, z;
            u32 c;
        } plane[4] = {{-20, 0, -20, 0xFF808080u}, {-20, 0, 20, 0xFF808080u}, {20, 0, 20, 0xFF808080u},
                      {20, 0, -20, 0xFF808080u}};
        VxPcSetVertexDecl(VX_PC_DECL_POSITION_COLOUR);
        d3dSetVertexShader(nullptr);
        d3dSetPixelShader(nullptr);
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d3dSetRenderState(D3DRS_LIGHTING, 0);
        d3dSetRenderState(D3DRS_ZENABLE, 1);
        // The plane must write its depth, because the volumes are counted by testing their faces
        // against it.
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
        d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d3dDrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, plane, sizeof plane[0]);

        const VxVec down = {0, -1, 0};
        // The eye is about 14.1 units from the origin, beyond the default distance of 6, so the
        // caster would be skipped without this larger one.
        VxShadowSetParams(&down, 0, 4.0f, 100.0f);
        VxShadowBox* box = arena.Take<VxShadowBox>();
        *box = Box({0, 2, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 2});
        VxShadowAddCaster(&cam.matrix, nullptr, 0, nullptr, 0, nullptr, 0);  // a caster with no items
        VuMtx identity;
        VxMtxSetIdentity(&identity);
        // The box's outline lies at y 2 and is extruded by 20 to y -18, so the volume passes
        // through the plane at y 0. Over the square within 2 units in x and z, a front face counts
        // and the back face below the plane is hidden, which leaves 0x61.
        VxShadowAddCaster(&identity, nullptr, 0, box, 1, nullptr, 0);
        VxShadowVolumesDraw();
        gl.dev->EndScene();
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
    }
    VxRndrReleaseScreenQuad();
    VxPcReleaseVertexDecls();
    // The device goes back to its empty state only after the quad and the declarations were
    // released, so later tests do not find this one's OpenGL device.
    VxPcDev = VxPcDevice{};
    VxPcConfig = saved;
    VxShadowVolumesReset();
    // Checked before indexing, because the pixel lookup below relies on 64 rows of 64.
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // Project plane points to pixels.
    VuMtx vp;
    VxMtxMulD3DX(&vp, &view, &proj);
    auto pixel = [&](f32 x, f32 z) {
        VxVec4 c;
        const VxVec p = {x, 0, z};
        VxVecMtxTransform4(&c, &p, &vp);
        // After the division by w, x and y run from -1 to 1 and are mapped to 0 to 64, with y
        // turned over because rows count downwards. The point the camera looks at lands on 32, 32,
        // index 2080. Nothing is clamped, so the probed points must be on screen.
        const int px = (int)((c.x / c.w * 0.5f + 0.5f) * 64), py = (int)((0.5f - c.y / c.w * 0.5f) * 64);
        return pixels[(size_t)py * 64 + px];
    };
    const u32 dark = 0xFF5A5A5Au;  // 0x80 x (1 - 75 / 255)
    EXPECT_TRUE(gltest::Near(pixel(0, 0), dark, 3)) << std::hex << pixel(0, 0);
    // The second point is off the centre but still within the 2-unit half-width of the box, so the
    // shadow is shown to have an area.
    EXPECT_TRUE(gltest::Near(pixel(1.2f, -1.2f), dark, 3)) << std::hex << pixel(1.2f, -1.2f);
    EXPECT_TRUE(gltest::Near(pixel(4, 0), 0xFF808080u, 3)) << std::hex << pixel(4, 0);
    // The last two points lie outside the footprint to the side and towards the camera. Their
    // lines of sight never enter the volume, so the stencil stays at 0x60 and the grey is kept.
    EXPECT_TRUE(gltest::Near(pixel(0, -4), 0xFF808080u, 3)) << std::hex << pixel(0, -4);
}

}  // namespace
