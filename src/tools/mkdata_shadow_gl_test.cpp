// The sample level's shadows on the OpenGL device. Shadow method 2: the
// level's scene drawn by its materials' colour programs into the frame's
// three targets (colour, view-space normal, depth), its casters gathered
// into a shadow map and drawn there by the materials' depth programs, and
// the shadow pass working out the screen-space shadow from those outputs.
// Shadow method 1: a caster's stencil volume darkening the level's ground.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "pc/vxpcvdecl.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "testsupport/pngwriter.h"
#include "tools/mkdata.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shaderrecord.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxshadowpass.h"
#include "vx2api/vx3d/vxshadowvol.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kSize = 128;

// Where a world point lands on the screen of the current camera.
bool ScreenOf(const VxVec& p, s32* x, s32* y) {
    VuMtx viewProj;
    VxMtxMulD3DX(&viewProj, VxCameraGetViewMatrix(), VxCameraGetProjMatrix());
    VxVec4 c;
    VxVecMtxTransform4(&c, &p, &viewProj);
    if (c.w <= 0.0f) return false;
    *x = (s32)((c.x / c.w * 0.5f + 0.5f) * kSize);
    *y = (s32)((0.5f - c.y / c.w * 0.5f) * kSize);
    return *x >= 0 && *x < (s32)kSize && *y >= 0 && *y < (s32)kSize;
}

u32 Grey(u32 argb) { return (((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF)) / 3; }

// The sample folder written into a fresh temporary folder.
std::string WriteSample(const char* name) {
    const std::string dir = ::testing::TempDir() + name + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::vector<mkdata::File> files;
    std::string why;
    mkdata::Options o;
    o.sourceData = BM_DATA_DIR;
    EXPECT_EQ(mkdata::Build(o, &files, &why), 1) << why;
    EXPECT_EQ(mkdata::Write(dir, files, &why), 1) << why;
    return dir;
}

// The camera above the ground before the buildings, looking down the
// street at the tower (x -6 to 6, z 60 to 72, 36 high).
void SetCamera(VxCamera* cam) {
    VxCameraSetDefaults(cam);
    cam->zNear = 1.0f;
    cam->zFar = 200.0f;
    cam->aspect = 1.0f;
    const VxVec eye = {0, 30, -10}, target = {0, 0, 40}, up = {0, 1, 0};
    VuMtx view;
    VxMtxViewLookAt(&view, &eye, &target, &up);
    VxMtxInvRigid(&cam->matrix, &view);
    VxCameraSet(cam);
}

// The scene's whole display drawn for the current camera into the bound
// targets, as lit by a white ambient light; false when no stage was free.
bool DrawScene(VxScene* scene) {
    VxRndrDrawHandlersReset();
    const f32 tint[4] = {1, 1, 1, 1};
    VxRndrGetHooks()->loadTint(tint);
    // A white ambient light and no sun of the light set's own.
    VxLightsSnapshot lights{};
    lights.ambient = {1, 1, 1, 1};
    for (VxVec4& d : lights.direction) d = {0, -1, 0, 0};
    VxMtxSetIdentity(&lights.shine);
    VxDrawLights(&lights);
    VxRndrLoadCamera(VxCameraGetViewMatrix(), VxCameraGetProjMatrix());
    VxDisplayFrameFlip();
    VxSceneDisplay* d = scene->display;
    for (s32 b = 0; b < d->batchCount; ++b) d->batches[b]->head->kind = VX_DLIST_CALL;
    d->flags |= VX_DISPLAY_CLIPPED;
    const s32 stage = VxDisplayStageSnapshot();
    if (stage < 0) return false;
    VxDisplayScenesRun(stage);
    return true;
}

void Keep(const char* name, const std::vector<u32>& pixels) {
    const char* keep = std::getenv("BM_SAMPLE_SHOT_DIR");
    if (keep && keep[0]) {
        EXPECT_TRUE(testsupport::PngWrite(std::string(keep) + "/" + name, kSize, kSize, pixels));
    }
}

u32 At(const std::vector<u32>& p, s32 x, s32 y) { return p[(size_t)y * kSize + (size_t)x]; }

TEST(SampleShadowGl, TheFramesOutputsAndTheMapsCastersReachTheShadowPass) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    const std::string dir = WriteSample("mkdata_shadow_map_");
    VxSineTableInit();
    VxPcDevUseGl(gl);
    VxPcDev.present.backBufferWidth = kSize;
    VxPcDev.present.backBufferHeight = kSize;
    VxPcDev.present.backBufferFormat = D3DFMT_X8R8G8B8;
    // Shadow method 2: the target plan gives the frame a normal and a depth
    // target beside the colour, the materials' colour programs write them,
    // and each material has a depth program for the shadow maps.
    const PcConfig saved = VxPcConfig;
    VxPcConfig.ShadowsEnabled = 1;
    VxPcConfig.DesiredShadowMethod = 2;
    VxPcConfig.DesiredBloomMethod = 0;
    std::vector<u32> pixels;
    VxReportCollector reports;
    {
        VxTestRenderer renderer(32u << 20);
        ASSERT_TRUE(renderer.Start({.library = dir, .dataPath = dir})) << renderer.why;
        VxPcCreateVertexDecls();
        VxPcCreateDeviceTargets();  // the plan, and the full-screen quad the passes draw
        ASSERT_EQ(VxPcDev.renderFlags & 0x20, 0x20u);
        ASSERT_EQ(VxPcDev.targetCount, 3);
        const D3dVertexElement quad[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
        d3dCreateVertexDeclaration(quad, &VxPcDev.quadDeclaration);
        VxSurfaceInitTable();
        VxRndrViewportReset();
        VxRndrSetScreenSize(kSize, kSize);
        VxCameraSystemInit();
        VxShadowMapPoolReset();
        VxShadowMapRegisterHooks();

        VxLowArena& arena = renderer.arena;
        scenetest::SceneRig rig;
        VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena.cursor, arena.End());
        ASSERT_NE(scene, nullptr) << reports.First();
        for (s32 i = 0; i < scene->materialCount; ++i)
            EXPECT_GT(scene->materials[i]->attributes.fragmentProgram, 0) << "material " << i << " has no depth program";

        VxCamera cam;
        SetCamera(&cam);

        // The sun high behind the tower: its shadow reaches from the tower's
        // foot (z 60) towards the camera, 36 units along the ground.
        VxShadowMapSet* set = VxShadowMapSetCreate();
        ASSERT_NE(set, nullptr);
        set->lightDirection = {0.0f, -1.0f, -1.0f};
        VxVecNormalise(&set->lightDirection, &set->lightDirection);
        const VxVec sunAt = {0, 0, 40};
        const VxVec sun = {sunAt.x - 150 * set->lightDirection.x, sunAt.y - 150 * set->lightDirection.y,
                           sunAt.z - 150 * set->lightDirection.z};
        const VxVec north = {0, 0, 1};
        VxMtxViewLookAt(&set->lightMatrix[0], &sun, &sunAt, &north);
        set->variant = 1;
        const f32 splits[2] = {cam.zNear, 150.0f};
        VxShadowMapSetFit(set, &cam, splits, 1);
        VxShadowMapSetActive(set, 1);
        // The buildings' objects are hidden in the scene: in the game the
        // building code shows and draws them. Drawn here without it, they
        // are shown as it shows them, clipped and casting.
        VxSceneDisplay* shown = scene->display;
        VxSceneObject* objects = shown && shown->objects ? (VxSceneObject*)shown->objects.Get() : nullptr;
        for (s32 i = 0; objects && shown->objectFlags && i < shown->objectCount; ++i) {
            const s32 k = objects[i].index >= 0 && objects[i].index < shown->objectCount ? objects[i].index : i;
            if (!(shown->objectFlags[k] & VX_OBJFLAG_SHADOW) || (objects[i].flags & VX_OBJECT_VISIBLE)) continue;
            objects[i].flags |= VX_OBJECT_VISIBLE | VX_OBJECT_ENABLED;
            shown->objectFlags[k] |= VX_OBJFLAG_CLIP;
        }
        VxShadowGatherScene(set, scene);
        EXPECT_NE(set->maps[0].batch[0].currentTail.Get(), set->maps[0].batch[0].staticTail.Get())
            << "no caster was gathered into the map";

        // The frame's three targets over one depth surface.
        VxSurface* colour = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_A8R8G8B8);
        VxSurface* normal = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_A8R8G8B8);
        VxSurface* depthRt = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_R32F);
        VxSurface* depth = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_D24S8);
        ASSERT_TRUE(colour && normal && depthRt && depth);
        VxTargetSet* frame = VxTargetSetCreate();
        VxTargetSetBindView(frame, 0, colour, 0);
        VxTargetSetBindView(frame, 1, normal, 0);
        VxTargetSetBindView(frame, 2, depthRt, 0);
        VxTargetSetBindView(frame, VX_TARGET_DEPTH, depth, 0);
        VxTargetSet* out = VxTargetSetCreate();
        VxTargetSetBindView(out, 0, colour, 0);

        VxRndrCreatePassTargets(kSize, kSize);
        VxPostEffectBindBuffers();
        VxBuiltinProgramsInit();
        VxScreenShadowPass pass;
        VxShadowPassCreateSized(nullptr, kSize, kSize);
        pass = VxScreenShadowPass{};
        pass.shadow.levels = VX_PASS_SHADOW_LEVELS;
        pass.shadow.blend = 1.0f;
        VxShadowPassCreate(&pass);
        ASSERT_NE(pass.shadowPairs[1], nullptr);

        gl.dev->BeginScene();
        VxRndrSetTargets(frame);
        const D3dViewport vp{0, 0, kSize, kSize, 0.0f, 1.0f};
        d3dSetViewport(&vp);
        // Sky far away, normals towards the camera, the depth target far.
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        ASSERT_TRUE(DrawScene(scene));
        std::vector<u32> before;
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &before));

        // The pass reads the frame's outputs where the post-effect chain
        // binds them: the frame's target set.
        VxPostEffectGetBinding(VX_POSTFX_COLOUR)->surface = colour;
        VxPostEffectGetBinding(VX_POSTFX_NORMAL)->surface = normal;
        VxPostEffectGetBinding(VX_POSTFX_DEPTH_RT)->surface = depthRt;
        VxPostEffectSetOutput(out);
        pass.shadow.sets[0] = set;
        pass.shadow.setCount = 1;
        // The camera's near plane in the vertex registers the camera load
        // fills below shader level 4.
        f32 l, r, b, t, n, f;
        VxMtxGetFrustum(VxCameraGetProjMatrix(), &l, &r, &b, &t, &n, &f);
        const f32 projection[4] = {n, f, f - n, 1.0f / VxCameraGetProjMatrix()->m[10]};
        const f32 frustum[4] = {l, r - l, b, t - b};
        d3dSetVertexShaderConstantF(49, projection, 1);
        d3dSetVertexShaderConstantF(50, frustum, 1);
        // The states the post-effect chain starts its passes with.
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetRenderState(D3DRS_ZENABLE, 0);
        d3dSetRenderState(D3DRS_COLORWRITEENABLE, 15);
        VxShadowPassExecute(&pass);
        ASSERT_EQ(VxRndrGetTargets(), out);
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
        // What the pass read and worked out: the frame's depth and normal
        // outputs, and its screen-space shadow (red: the share in shadow).
        std::vector<u32> depthOut, normalOut, screen;
        {
            VxTargetSet* read = VxTargetSetCreate();
            auto readBack = [&](VxSurface* surface, std::vector<u32>* p) {
                VxTargetSetBindView(read, 0, surface, 0);
                VxRndrSetTargets(read);
                EXPECT_TRUE(gltest::ReadTarget(gl.dev, p));
            };
            readBack(depthRt, &depthOut);
            readBack(normal, &normalOut);
            readBack(VxRndrGetPassTarget(1), &screen);
            VxTargetSetFree(read);
        }
        gl.dev->EndScene();

        // The ground at the tower's foot and nearer the camera: the colour
        // programs wrote its depth (z / w, nearer is less) and a normal into
        // the frame's other two targets; the depth programs drew the casters
        // into the map; the pass found shadowed pixels on the screen.
        s32 fx, fy, nx, ny;
        ASSERT_TRUE(ScreenOf({0, 0, 44}, &fx, &fy));
        ASSERT_TRUE(ScreenOf({0, 0, 14}, &nx, &ny));
        auto red = [](u32 argb) { return (argb >> 16) & 0xFF; };
        EXPECT_GT(Grey(At(before, fx, fy)), 0x20u) << std::hex << "the ground is drawn: " << At(before, fx, fy);
        EXPECT_GT(red(At(depthOut, fx, fy)), red(At(depthOut, nx, ny))) << std::hex << At(depthOut, fx, fy);
        EXPECT_GT(red(At(depthOut, nx, ny)), 0x80u) << std::hex << At(depthOut, nx, ny);
        // The ground's up, turned into the camera's space, is what the
        // normal target holds, each axis from 0 to 1.
        const VxVec up = {0, 1, 0};
        VxVec viewUp;
        VxVecMtxRotate(&viewUp, &up, VxCameraGetViewMatrix());
        const u32 packed = At(normalOut, fx, fy);
        EXPECT_EQ(packed >> 24, 0xFFu);
        const f32 axes[3] = {viewUp.x, viewUp.y, viewUp.z};
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(((packed >> (16 - 8 * a)) & 0xFF) / 255.0f * 2.0f - 1.0f, axes[a], 0.03f)
                << "axis " << a << " of the ground's view-space normal, from " << std::hex << packed;
        u32 casterTexels = 0;
        {
            VxRndrSetTargets(VxShadowPassTargets()->sets[0]);
            std::vector<u32> map;
            ASSERT_TRUE(gltest::ReadTarget(gl.dev, &map));
            for (u32 v : map) casterTexels += red(v) < 0xFF;
        }
        EXPECT_GT(casterTexels, 1000u) << "the map holds no caster";
        // The tower's shadow falls on the ground from its foot (z 60) 36
        // units towards the camera: the ground there is darkened to well
        // under half, the ground beside it, clear of every building's
        // shadow, keeps nearly all its light (the blur spreads the edge).
        s32 ux, uy, bx, by;
        ASSERT_TRUE(ScreenOf({0, 0, 44}, &ux, &uy));
        ASSERT_TRUE(ScreenOf({9, 0, 52}, &bx, &by));
        EXPECT_GT(red(At(screen, ux, uy)), 0xB0u) << std::hex << "in shadow: " << At(screen, ux, uy);
        EXPECT_EQ(red(At(screen, bx, by)), 0u) << std::hex << "beside: " << At(screen, bx, by);
        const u32 under = Grey(At(before, ux, uy)), beside = Grey(At(before, bx, by));
        EXPECT_LT(Grey(At(pixels, ux, uy)), under / 2) << "under the tower's shadow, from " << under;
        EXPECT_GT(Grey(At(pixels, bx, by)), beside * 9 / 10) << "beside it, from " << beside;
        Keep("sample_shadow_map.png", pixels);

        VxShadowPassRelease(&pass);
        VxShadowPassReleaseSized(nullptr);
        VxPostEffectSetOutput(nullptr);
        VxRenderPassesDestroy();
        VxTargetSetFree(frame);
        VxTargetSetFree(out);
        VxSurfaceFree(colour);
        VxSurfaceFree(normal);
        VxSurfaceFree(depthRt);
        VxSurfaceFree(depth);
        VxSceneFree(scene);
        VxSurfaceShutdown();
        VxPcReleaseDeviceTargets();
        d3dRelease(&VxPcDev.quadDeclaration);
        VxPcReleaseVertexDecls();
        VxShadowMapPoolReset();
    }
    VxPcDev = VxPcDevice{};
    VxPcConfig = saved;
    std::filesystem::remove_all(dir);
}

// Shadow method 1: a box hovering over the street, the sun straight down;
// its stencil volume, depth-tested against the ground the ground's material
// drew, darkens the ground under it to about 71 % and leaves the ground
// beside it as it was.
TEST(SampleShadowGl, AStencilVolumeDarkensTheGroundUnderItsCaster) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    const std::string dir = WriteSample("mkdata_shadow_volume_");
    VxSineTableInit();
    const PcConfig saved = VxPcConfig;
    VxPcConfig.ShadowsEnabled = 1;
    VxPcConfig.ShadowMethod = 1;
    VxPcDevUseGl(gl);
    VxPcDev.present.backBufferWidth = kSize;
    VxPcDev.present.backBufferHeight = kSize;
    VxPcDev.renderFlags = 1;
    VxPcDev.targetFlags = 1;
    std::vector<u32> before, pixels;
    VxReportCollector reports;
    {
        VxTestRenderer renderer(32u << 20);
        ASSERT_TRUE(renderer.Start({.library = dir, .dataPath = dir})) << renderer.why;
        VxPcCreateVertexDecls();
        VxRndrCreateScreenQuad();
        VxShadowVolumesReset();
        VxShadowVolumeDefaults();
        VxRndrViewportReset();
        VxRndrSetScreenSize(kSize, kSize);
        VxCameraSystemInit();
        VxLowArena& arena = renderer.arena;
        scenetest::SceneRig rig;
        VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena.cursor, arena.End());
        ASSERT_NE(scene, nullptr) << reports.First();
        VxCamera cam;
        SetCamera(&cam);
        d3dSetTransform(D3DTS_VIEW, (const D3dMatrix*)VxCameraGetViewMatrix());
        d3dSetTransform(D3DTS_PROJECTION, (const D3dMatrix*)VxCameraGetProjMatrix());

        gl.dev->BeginScene();
        const D3dViewport full = {0, 0, kSize, kSize, 0.0f, 1.0f};
        d3dSetViewport(&full);
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f,
                 VX_SHADOW_STENCIL_CLEAR);
        ASSERT_TRUE(DrawScene(scene));
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &before));

        const VxVec down = {0, -1, 0};
        VxShadowSetParams(&down, 0, 4.0f, 200.0f);
        VxShadowBox* box = arena.Take<VxShadowBox>();
        *box = VxShadowBox{{0, 2, 30}, {3, 0, 0}, {0, 1, 0}, 0, {0, 0, 3}, {0, 0, 0}};
        VuMtx identity;
        VxMtxSetIdentity(&identity);
        VxShadowAddCaster(&identity, nullptr, 0, box, 1, nullptr, 0);
        VxShadowVolumesDraw();
        ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
        gl.dev->EndScene();
        Keep("sample_shadow_volume.png", pixels);

        s32 ux, uy, bx, by;
        ASSERT_TRUE(ScreenOf({0, 0, 30}, &ux, &uy));
        ASSERT_TRUE(ScreenOf({8, 0, 30}, &bx, &by));
        const u32 under = Grey(At(before, ux, uy));
        EXPECT_GT(under, 0x20u) << std::hex << "the ground is drawn: " << At(before, ux, uy);
        // 1 - 75 / 255 of the colour is left where the volume covers.
        const u32 dark = under * 180 / 255;
        EXPECT_NEAR((s32)Grey(At(pixels, ux, uy)), (s32)dark, 4) << "under the box, from " << under;
        EXPECT_EQ(At(pixels, bx, by), At(before, bx, by)) << "beside the box";

        VxSceneFree(scene);
        VxRndrReleaseScreenQuad();
        VxPcReleaseVertexDecls();
    }
    VxPcDev = VxPcDevice{};
    VxPcConfig = saved;
    VxShadowVolumesReset();
    std::filesystem::remove_all(dir);
}

}  // namespace
