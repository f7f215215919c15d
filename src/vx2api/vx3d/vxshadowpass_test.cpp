// The shadow pass: its targets, the maps of the queued active sets
// rendered into them, their screen-space shadow blurred and laid over the
// output (by its device calls), and on the OpenGL device a prepared map
// darkening the wall it covers.
#include "vx2api/vx3d/vxshadowpass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "pc/vxpcvdecl.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class ShadowPass : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        VxPcDev.present.backBufferWidth = 640;
        VxPcDev.present.backBufferHeight = 480;
        VxPcDev.present.backBufferFormat = D3DFMT_X8R8G8B8;
        VxSurfaceInitTable();
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(640, 480);
        VxRenderStateInit();
        VxCameraSystemInit();
        VxShadowMapPoolReset();
    }
    void TearDown() override {
        VxShadowPassReleaseSized(nullptr);
        VxShadowPassSetHooks(nullptr);
        VxSurfaceSetShadowHooks(nullptr);
        VxShadowMapPoolReset();
        VxRenderPassesDestroy();  // the post-effect bindings too
        VxSurfaceShutdown();
        VxBuiltinShutdown();
        VxDeviceTest::TearDown();
    }
};

TEST_F(ShadowPass, MapsOfActiveSetsAreRenderedIntoTheirTargets) {
    VxShadowPassRegisterHooks();
    VxShadowPassCreateSized(nullptr, 640, 480);
    const VxShadowTargets* t = VxShadowPassTargets();
    ASSERT_NE(t->depth, nullptr);
    ASSERT_NE(t->colour[1], nullptr);
    EXPECT_EQ(t->depth->format, VX_SURFACE_D24S8);
    EXPECT_EQ(t->colour[0]->format, VX_SURFACE_R32F);
    EXPECT_EQ(VxSurfaceGetHeight(t->colour[0]), 2048u);
    EXPECT_EQ(t->depth->border, 0xFFFFFFFFu);

    VxCamera cam;
    VxCameraSetDefaults(&cam);
    VxCameraSet(&cam);
    VxShadowMapSet* on = VxShadowMapSetCreate();
    VxShadowMapSet* off = VxShadowMapSetCreate();
    const f32 splits[3] = {1, 10, 50};
    VxShadowMapSetFit(on, &cam, splits, 2);
    VxShadowMapSetFit(off, &cam, splits, 1);
    VxShadowMapSetActive(on, 1);
    VxScreenShadowPass pass{};
    pass.shadow.sets[0] = off;
    pass.shadow.sets[1] = on;
    pass.shadow.setCount = 2;
    ClearLog();
    VxShadowPassExecute(&pass);
    EXPECT_EQ(Log("SetViewport(0, 0, 640, 2048").size(), 2u);  // the active set's two maps
    EXPECT_EQ(Log("Clear(").size(), 2u);
    EXPECT_EQ(VxRndrGetDListTable(), VxRndrDListTable(VX_DLIST_MODE_NORMAL));
    // The light projection was fitted for each map at the render.
    EXPECT_NE(on->maps[1].lightViewProj.m[0], 1.0f);
    // A set that is not active is skipped: nothing at all is drawn.
    pass.shadow.sets[1] = nullptr;
    ClearLog();
    VxShadowPassExecute(&pass);
    EXPECT_TRUE(Log("Clear(").empty());

    VxShadowPassReleaseSized(nullptr);
    EXPECT_EQ(VxShadowPassTargets()->depth, nullptr);
}

// A device reset releases every device surface; the maps' targets, which
// the plain restore leaves to their owner, come back at their own size.
TEST_F(ShadowPass, ADeviceResetBringsTheMapsTargetsBack) {
    VxShadowPassRegisterHooks();
    VxShadowPassCreateSized(nullptr, 640, 480);
    const VxShadowTargets* t = VxShadowPassTargets();
    ASSERT_NE(t->depth, nullptr);
    ASSERT_NE(t->colour[1], nullptr);
    VxSurfaceReleaseAll();
    EXPECT_EQ(t->colour[0]->texture, nullptr);
    VxSurfaceRestoreAll(0);
    VxRndrRestorePassTargets();
    EXPECT_TRUE(t->depth->texture || t->depth->depth);
    for (VxSurface* c : t->colour) {
        ASSERT_NE(c->texture, nullptr);
        EXPECT_EQ(c->width, t->depth->width);
        EXPECT_EQ(c->height, t->depth->height);
    }
}

// The view-projections the renderer loads, in order.
std::vector<VuMtx>* g_loadedViewProj = nullptr;

// A screenshot tile's sub-window moves the screen's part of the frame, not
// the maps: each map is drawn with its light's own view-projection (its
// depth halved into 0..1), and the tile's sub-window is back afterwards.
TEST_F(ShadowPass, AScreenshotTileLeavesTheMapsWhereTheLightSeesThem) {
    VxShadowPassRegisterHooks();
    VxShadowPassCreateSized(nullptr, 640, 480);
    VxCamera cam;
    VxCameraSetDefaults(&cam);
    VxCameraSet(&cam);
    VxShadowMapSet* set = VxShadowMapSetCreate();
    const f32 splits[2] = {1, 50};
    VxShadowMapSetFit(set, &cam, splits, 1);
    VxShadowMapSetActive(set, 1);
    VxScreenShadowPass pass{};
    pass.shadow.sets[0] = set;
    pass.shadow.setCount = 1;
    const VxRndrHooks saved = *VxRndrGetHooks();
    VxRndrHooks watch = saved;
    watch.setUniform = [](int u, const f32* data) {
        if (u == VX_UNIFORM_VIEW_PROJ && g_loadedViewProj) {
            VuMtx m;
            std::memcpy(m.m, data, sizeof m.m);
            g_loadedViewProj->push_back(m);
        }
    };
    std::vector<VuMtx> loaded;
    g_loadedViewProj = &loaded;
    VxRndrSetHooks(&watch);
    // The first tile of a shot at scale 1.
    VxRndrSetSubWindow(-80, -28, 560, 196, 0, 0, 640, 224);
    VxShadowPassExecute(&pass);
    VxRndrSetHooks(&saved);
    g_loadedViewProj = nullptr;
    EXPECT_EQ(VxRndrSub.left, -80.0f);
    EXPECT_EQ(VxRndrSub.offsetY, -0.25f);
    ASSERT_GE(loaded.size(), 1u);
    VuMtx bias, expect;
    VxMtxSetIdentity(&bias);
    bias.m[10] = 0.5f;
    bias.m[14] = 0.5f;
    VxMtxMulD3DX(&expect, &set->maps[0].lightViewProj, &bias);
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(loaded[0].m[e], expect.m[e], 1e-5f) << e;
    VxRndrSetSubWindow(0, 0, 640, 224, 0, 0, 640, 224);
    VxShadowPassReleaseSized(nullptr);
}

// The pass with its program pairs and the shadow maps' targets of the
// given screen size; the blend strength is the stage's.
void MakePass(VxScreenShadowPass* pass, u32 width, u32 height, f32 blend) {
    VxShadowPassCreateSized(nullptr, width, height);
    *pass = VxScreenShadowPass{};
    pass->shadow.levels = VX_PASS_SHADOW_LEVELS;
    pass->shadow.blend = blend;
    VxShadowPassCreate(pass);
}

// Where in the log the first call starting with text lies at or after from
// (the log's size when there is none).
size_t At(const std::vector<std::string>& log, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].rfind(text, 0) == 0) return i;
    return log.size();
}
size_t Count(const std::vector<std::string>& log, const std::string& text, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to && i < log.size(); ++i) n += log[i].rfind(text, 0) == 0;
    return n;
}

TEST_F(ShadowPass, ScreenShadowIsShadedBlurredAndLaidOverTheOutput) {
    VxRndrCreatePassTargets(640, 480);
    VxPostEffectBindBuffers();
    VxBuiltinProgramsInit();
    VxShadowPassRegisterHooks();
    VxScreenShadowPass pass;
    MakePass(&pass, 640, 480, 0.6f);
    ASSERT_NE(pass.shadowPairs[1], nullptr);
    ASSERT_NE(pass.shadowPairs[2], nullptr);
    ASSERT_NE(pass.composite[1], nullptr);
    EXPECT_EQ(pass.shadowPairs[0], nullptr);  // variant 0 has no program
    EXPECT_EQ(pass.shadowPairs[1]->vertexShader, pass.shadowPairs[2]->vertexShader);

    VxSurface* depthRt = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_R32F);
    VxSurface* normal = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_A8R8G8B8);
    VxSurface* outColour = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_A8R8G8B8);
    VxTargetSet* out = VxTargetSetCreate();
    VxTargetSetBindView(out, 0, outColour, 0);
    VxPostEffectGetBinding(VX_POSTFX_DEPTH_RT)->surface = depthRt;
    VxPostEffectGetBinding(VX_POSTFX_NORMAL)->surface = normal;
    VxPostEffectSetOutput(out);

    VxCamera cam;
    VxCameraSetDefaults(&cam);
    VxCameraSet(&cam);
    VxShadowMapSet* one = VxShadowMapSetCreate();
    VxShadowMapSet* two = VxShadowMapSetCreate();
    VxShadowMapSet* none = VxShadowMapSetCreate();
    const f32 splits[3] = {1, 10, 50};
    for (VxShadowMapSet* s : {one, two, none}) {
        VxShadowMapSetFit(s, &cam, splits, 2);
        VxShadowMapSetActive(s, 1);
    }
    one->variant = 1;
    two->variant = 2;
    none->variant = 0;
    pass.shadow.sets[0] = one;
    pass.shadow.sets[1] = none;
    pass.shadow.sets[2] = two;
    pass.shadow.setCount = 3;

    const VxShadowTargets* t = VxShadowPassTargets();
    VxSurface* screen = VxRndrGetPassTarget(1);
    ASSERT_NE(screen, nullptr);
    const u32 levels = std::min<u32>(VX_PASS_SHADOW_LEVELS, VxSurfaceGetLevelCount(screen));
    ASSERT_GE(levels, 2u);
    ClearLog();
    VxShadowPassExecute(&pass);
    const std::vector<std::string> log = Log();
    const std::string shadowPs1 = "SetPixelShader(" + Id(pass.shadowPairs[1]->pixelShader) + ")";
    const std::string shadowPs2 = "SetPixelShader(" + Id(pass.shadowPairs[2]->pixelShader) + ")";
    const std::string blendPs = "SetPixelShader(" + Id(pass.composite[1]->pixelShader) + ")";
    // Every map of the three sets, the screen target cleared once, for the
    // first set.
    EXPECT_EQ(Count(log, "SetViewport(0, 0, 640, 2048", 0, log.size()), 6u);
    const size_t firstShade = At(log, shadowPs1);
    ASSERT_LT(firstShade, log.size());
    EXPECT_EQ(Count(log, "Clear(0, null, 0x1, 0xff0000ff", 0, log.size()), 1u);
    EXPECT_LT(At(log, "Clear(0, null, 0x1, 0xff0000ff"), firstShade);
    // Set one: the constants from 133, the four samplers, a full-screen
    // draw, samplers 0 to 5 unbound.
    const size_t draw1 = At(log, "DrawPrimitive(", firstShade);
    EXPECT_EQ(Count(log, "SetPixelShaderConstantF(133, 1)", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetPixelShaderConstantF(137, 4)", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetPixelShaderConstantF(144, 4)", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetTexture(0, " + Id(depthRt->texture) + ")", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetTexture(1, " + Id(t->colour[0]->texture) + ")", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetTexture(2, " + Id(normal->texture) + ")", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetTexture(4, " + Id(t->colour[1]->texture) + ")", firstShade, draw1), 1u);
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_ALPHABLENDENABLE) + ", 0)", firstShade, draw1), 1u);
    const size_t secondShade = At(log, shadowPs2, draw1);
    ASSERT_LT(secondShade, log.size());
    for (u32 stage = 0; stage <= 5; ++stage)
        EXPECT_EQ(Count(log, "SetTexture(" + std::to_string(stage) + ", null)", draw1, secondShade), 1u) << stage;
    // The set of variant 0 drew its maps but no shadow: one draw between the
    // two shades is none of its.
    EXPECT_EQ(Count(log, "DrawPrimitive(", draw1 + 1, secondShade), 0u);
    // After the last set: the blur of B down its levels (each level below
    // the first is smaller than A: two passes and two edge strips a level),
    // then the blended composite.
    const size_t draw2 = At(log, "DrawPrimitive(", secondShade);
    const size_t composite = At(log, blendPs, draw2);
    ASSERT_LT(composite, log.size());
    EXPECT_EQ(Count(log, "DrawPrimitive(", draw2 + 1, composite), 4u * (levels - 1));
    const size_t last = At(log, "DrawPrimitive(", composite);
    ASSERT_LT(last, log.size());
    EXPECT_EQ(At(log, "DrawPrimitive(", last + 1), log.size());  // the composite is the last draw
    EXPECT_EQ(Count(log, "SetPixelShaderConstantF(160, 1)", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetTexture(5, " + Id(screen->texture) + ")", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetTexture(4, null)", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_SRCBLEND) + ", " +
                             std::to_string(D3DBLEND_SRCALPHA) + ")", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_COLORWRITEENABLE1) + ", 0)", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_COLORWRITEENABLE1) + ", 15)", last, log.size()), 1u);
    f32 r[4];
    VxPcDev.device->GetPixelShaderConstantF(160, r, 1);
    EXPECT_FLOAT_EQ(r[0], 0.6f);
    EXPECT_FLOAT_EQ(r[1], (f32)(levels - 1));
    EXPECT_EQ(screen->sampler & 0xFFu, levels << 4) << std::hex << screen->sampler;  // mip range (0, levels)
    // The output's picture is the colour the next pass reads.
    EXPECT_EQ(VxPostEffectGetBinding(VX_POSTFX_COLOUR)->surface, outColour);

    // No active set: nothing beyond the map targets is touched.
    for (VxShadowMapSet* s : {one, two, none}) VxShadowMapSetActive(s, 0);
    ClearLog();
    VxShadowPassExecute(&pass);
    EXPECT_TRUE(Log("DrawPrimitive(").empty());
    EXPECT_TRUE(Log("Clear(").empty());

    VxShadowPassRelease(&pass);
    EXPECT_EQ(pass.composite[0], nullptr);
    VxPostEffectSetOutput(nullptr);
    VxTargetSetFree(out);
}

// Onto the final targets of a device with its own colour target, the pass
// composes directly: the frame's colour read at stage 4 and written over the
// output without blending. As at start-up, the default targets come first
// (making them clears the set table: sets made before would be lost to
// their owners and their views' surfaces never released, which keeps the
// whole device alive), and the device's target surface is released as the
// device targets' release does.
TEST_F(ShadowPass, OnTheFinalTargetsTheCompositeWritesTheFrameColourOverTheOutput) {
    VxSurface* target = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->texture->GetSurfaceLevel(0, &VxPcDev.targetSurfaces[0]), D3D_OK);
    VxPcDev.targetRecords[0] = target;
    VxRndrCreateDefaultTargets(1);
    VxRndrCreatePassTargets(640, 480);
    VxPostEffectBindBuffers();
    VxBuiltinProgramsInit();
    VxShadowPassRegisterHooks();
    VxTargetSet* out = VxRndrGetDefaultTargets(1);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(VxPostEffectComposesDirectly(out));
    VxScreenShadowPass pass;
    MakePass(&pass, 640, 480, 0.5f);
    ASSERT_NE(pass.composite[0], nullptr);

    VxSurface* depthRt = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_R32F);
    VxSurface* normal = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_A8R8G8B8);
    VxSurface* frameColour = VxSurfaceCreate(640, 480, 1, 1, VX_SURFACE_A8R8G8B8);
    VxPostEffectGetBinding(VX_POSTFX_DEPTH_RT)->surface = depthRt;
    VxPostEffectGetBinding(VX_POSTFX_NORMAL)->surface = normal;
    VxPostEffectGetBinding(VX_POSTFX_COLOUR)->surface = frameColour;
    VxPostEffectSetOutput(out);
    VxCamera cam;
    VxCameraSetDefaults(&cam);
    VxCameraSet(&cam);
    VxShadowMapSet* set = VxShadowMapSetCreate();
    const f32 splits[3] = {1, 10, 50};
    VxShadowMapSetFit(set, &cam, splits, 2);
    VxShadowMapSetActive(set, 1);
    set->variant = 1;
    pass.shadow.sets[0] = set;
    pass.shadow.setCount = 1;
    VxSurface* screen = VxRndrGetPassTarget(1);
    ASSERT_NE(screen, nullptr);
    const u32 levels = std::min<u32>(VX_PASS_SHADOW_LEVELS, VxSurfaceGetLevelCount(screen));

    ClearLog();
    VxShadowPassExecute(&pass);
    const std::vector<std::string> log = Log();
    const std::string directPs = "SetPixelShader(" + Id(pass.composite[0]->pixelShader) + ")";
    const std::string blendPs = "SetPixelShader(" + Id(pass.composite[1]->pixelShader) + ")";
    const size_t composite = At(log, directPs);
    ASSERT_LT(composite, log.size());
    EXPECT_EQ(At(log, blendPs), log.size());
    const size_t last = At(log, "DrawPrimitive(", composite);
    ASSERT_LT(last, log.size());
    EXPECT_EQ(At(log, "DrawPrimitive(", last + 1), log.size());  // the composite is the last draw
    // Onto the device's own target, not blended, the frame's colour at 4
    // and the blurred shadow at 5.
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_ALPHABLENDENABLE) + ", 0)", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_ALPHABLENDENABLE) + ", 1)", composite, last), 0u);
    EXPECT_EQ(Count(log, "SetTexture(4, " + Id(frameColour->texture) + ")", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetTexture(4, null)", composite, last), 0u);
    EXPECT_EQ(Count(log, "SetTexture(5, " + Id(screen->texture) + ")", composite, last), 1u);
    EXPECT_EQ(Count(log, "SetRenderState(" + std::to_string(D3DRS_COLORWRITEENABLE1) + ", 15)", last, log.size()), 1u);
    f32 r[4];
    VxPcDev.device->GetPixelShaderConstantF(160, r, 1);
    EXPECT_FLOAT_EQ(r[0], 0.5f);
    EXPECT_FLOAT_EQ(r[1], (f32)(levels - 1));
    // The output's picture, the device's target, is the colour the next
    // pass reads.
    EXPECT_EQ(VxPostEffectGetBinding(VX_POSTFX_COLOUR)->surface, target);

    VxShadowPassRelease(&pass);
    VxPostEffectSetOutput(nullptr);
    VxRndrReleaseDefaultTargets();
    d3dRelease(&VxPcDev.targetSurfaces[0]);
    VxPcDev.targetRecords[0] = nullptr;  // the surface table's, freed with it
}

constexpr u32 kSize = 64;

// A camera facing a wall (z = 0) from the distance where the wall's depth
// is exactly what a clear of the depth buffer to 0xF0 leaves (240 / 255),
// its normal facing the camera, the sun falling at 45 degrees: then every
// buffer the pass reads can be made by clears. The map holds the nearest
// depth over the part of the wall left of the screen's centre. Both ways of
// laying the shadow over the frame: blended onto a colour target of its
// own, and (as the game's frame does) composed directly onto the final
// targets, which show the device's main colour surface, the same surface
// the frame's colour is read from.
// How the wall is shaded: the map's texels in shadow (from where a screen
// pixel's wall point falls in the map, in map texels across), the set's
// softness, and how many levels of the screen-space shadow the pass uses
// (1: the composite reads the shadow as the taps left it, unblurred).
struct WallShadow {
    bool direct = false;
    f32 softness = 4.0f;
    u32 levels = VX_PASS_SHADOW_LEVELS;
    std::function<D3dRect(const std::function<f32(f32, f32)>& texelAt)> cover;
};

// The wall's picture through the pass (kSize x kSize) on an opened device.
void ShadeWall(gltest::GlDevice& gl, const WallShadow& w, std::vector<u32>* picture) {
    const bool direct = w.direct;
    std::vector<u32>& pixels = *picture;
    VxSineTableInit();
    VxPcDevUseGl(gl);
    VxPcDev.present.backBufferWidth = kSize;
    VxPcDev.present.backBufferHeight = kSize;
    VxPcDev.present.backBufferFormat = D3DFMT_X8R8G8B8;
    const int savedLevel = VxPcShaderLevel;
    VxPcShaderLevel = 3;  // the seven-tap blur
    VxPcCreateVertexDecls();
    VxPcCreateDeviceTargets();  // the full-screen quad the passes draw
    const D3dVertexElement quad[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    d3dCreateVertexDeclaration(quad, &VxPcDev.quadDeclaration);
    VxSurfaceInitTable();
    VxRndrViewportReset();
    VxRndrSetScreenSize(kSize, kSize);
    VxCameraSystemInit();
    VxShadowMapPoolReset();

    VxCamera cam;
    VxCameraSetDefaults(&cam);
    cam.zNear = 1.0f;
    cam.zFar = 100.0f;
    cam.aspect = 1.0f;
    VxCameraSet(&cam);
    const VuMtx proj = *VxCameraGetProjMatrix();
    f32 l, r, b, t, n, f;
    VxMtxGetFrustum(&proj, &l, &r, &b, &t, &n, &f);
    const f32 q = proj.m[10];
    const f32 depth = 240.0f / 255.0f;
    const f32 height = n / (1.0f - depth / q);
    const VxVec eye = {0, 0, -height}, target = {0, 0, 0}, north = {0, 0, 1}, up = {0, 1, 0};
    VuMtx view;
    VxMtxViewLookAt(&view, &eye, &target, &up);
    VxMtxInvRigid(&cam.matrix, &view);
    VxCameraSet(&cam);

    VxShadowMapSet* set = VxShadowMapSetCreate();
    ASSERT_NE(set, nullptr);
    set->lightDirection = {0.0f, -1.0f, 1.0f};
    VxVecNormalise(&set->lightDirection, &set->lightDirection);
    const VxVec sun = {-20 * set->lightDirection.x, -20 * set->lightDirection.y, -20 * set->lightDirection.z};
    VxMtxViewLookAt(&set->lightMatrix[0], &sun, &target, &north);
    set->variant = 1;
    set->softness = w.softness;
    const f32 splits[2] = {n, 60.0f};
    VxShadowMapSetFit(set, &cam, splits, 1);
    VxShadowMapLightFit(set, 0);
    // Where a wall point seen at screen pixel (x, y) falls in the map.
    auto mapU = [&](f32 px, f32 py) {
        const f32 u = (px + 0.5f) / kSize, v = (py + 0.5f) / kSize;
        const VxVec p = {(l + u * (r - l)) / n * height, (b + (1 - v) * (t - b)) / n * height, height};
        VxVec4 c;
        VxVecMtxTransform4(&c, &p, &set->maps[0].textureMatrix);
        return c.x / c.w;
    };
    const D3dRect cover = w.cover([&](f32 px, f32 py) { return mapU(px, py) * VX_SHADOW_TARGET_WIDTH; });

    // The device's main colour surface and the default sets showing it
    // come first: making them clears the set table.
    VxSurface* colour = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_NE(colour, nullptr);
    if (direct) {
        ASSERT_EQ(colour->texture->GetSurfaceLevel(0, &VxPcDev.targetSurfaces[0]), D3D_OK);
        VxPcDev.targetRecords[0] = colour;
        VxRndrCreateDefaultTargets(1);
    }
    VxRndrCreatePassTargets(kSize, kSize);
    VxPostEffectBindBuffers();
    VxBuiltinProgramsInit();
    VxScreenShadowPass pass;
    MakePass(&pass, kSize, kSize, 1.0f);
    pass.shadow.levels = w.levels;
    ASSERT_NE(pass.shadowPairs[1], nullptr);
    ASSERT_NE(pass.composite[1], nullptr);
    const VxShadowTargets* maps = VxShadowPassTargets();
    ASSERT_NE(maps->sets[0], nullptr);

    VxSurface* depthRt = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_R32F);
    VxSurface* normal = VxSurfaceCreate(kSize, kSize, 1, 1, VX_SURFACE_A8R8G8B8);
    ASSERT_TRUE(depthRt && normal);
    VxTargetSet* out = direct ? VxRndrGetDefaultTargets(1) : VxTargetSetCreate();
    VxTargetSet* fill = VxTargetSetCreate();
    if (!direct) VxTargetSetBindView(out, 0, colour, 0);
    VxPostEffectGetBinding(VX_POSTFX_DEPTH_RT)->surface = depthRt;
    VxPostEffectGetBinding(VX_POSTFX_NORMAL)->surface = normal;
    // What the pass runner names as the frame's colour: the picture the
    // frame's targets show.
    VxPostEffectGetBinding(VX_POSTFX_COLOUR)->surface = colour;
    VxPostEffectSetOutput(out);
    ASSERT_EQ(VxPostEffectComposesDirectly(out) != 0, direct);

    gl.dev->BeginScene();
    auto clearInto = [&](VxSurface* s, u32 argb, const D3dRect* rect) {
        // The map through its own set, whose depth surface is as large.
        if (s == maps->colour[0]) {
            VxRndrSetTargets(maps->sets[0]);
        } else {
            VxTargetSetBindView(fill, 0, s, 0);
            VxRndrSetTargets(fill);
        }
        // A clear covers the viewport: the rectangle's, or the whole surface.
        const D3dViewport vp = rect ? D3dViewport{(u32)rect->left, (u32)rect->top, (u32)(rect->right - rect->left),
                                                  (u32)(rect->bottom - rect->top), 0.0f, 1.0f}
                                    : D3dViewport{0, 0, VxSurfaceGetWidth(s), VxSurfaceGetHeight(s), 0.0f, 1.0f};
        d3dSetViewport(&vp);
        d3dClear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
    };
    clearInto(depthRt, 0xFFF00000u, nullptr);
    clearInto(normal, 0xFF808000u, nullptr);  // (0, 0, -1): towards the camera
    clearInto(colour, 0xFF808080u, nullptr);
    // The map: far (lit) everywhere, nearest depth on the shadowed side of
    // the centre's column.
    clearInto(maps->colour[0], 0xFFFFFFFFu, nullptr);
    clearInto(maps->colour[0], 0x00000000u, &cover);
    // The map is ready: the pass shades from it without drawing casters,
    // with the registers a render of map 0 loads and the camera's near
    // plane in the vertex registers the frame's camera load fills.
    VxShadowSetConstants(set);
    const f32 projection[4] = {n, f, f - n, 1.0f / q};
    const f32 frustum[4] = {l, r - l, b, t - b};
    d3dSetVertexShaderConstantF(49, projection, 1);
    d3dSetVertexShaderConstantF(50, frustum, 1);
    set->mapCount = 0;
    VxShadowMapSetActive(set, 1);
    pass.shadow.sets[0] = set;
    pass.shadow.setCount = 1;
    VxShadowPassExecute(&pass);
    ASSERT_EQ(VxRndrGetTargets(), out);
    ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
    gl.dev->EndScene();
    set->mapCount = 1;

    VxShadowPassRelease(&pass);
    VxShadowPassReleaseSized(nullptr);
    VxPostEffectSetOutput(nullptr);
    VxRenderPassesDestroy();
    if (direct) {
        VxRndrReleaseDefaultTargets();
        d3dRelease(&VxPcDev.targetSurfaces[0]);
        VxPcDev.targetRecords[0] = nullptr;  // the surface table's, freed with it
    }
    VxSurfaceShutdown();
    VxBuiltinShutdown();
    VxPcReleaseDeviceTargets();
    d3dRelease(&VxPcDev.quadDeclaration);
    VxPcReleaseVertexDecls();
    VxPcDev = VxPcDevice{};
    VxPcShaderLevel = savedLevel;
    VxShadowMapPoolReset();
}

// The map's texels on the far side of a column, the side towards pixel
// column from; the column stands where pixel column at falls, moved by
// shift texels towards the other side.
D3dRect CoverBeyond(const std::function<f32(f32, f32)>& texelAt, f32 from, f32 at, f32 shift) {
    const f32 edge = texelAt(at, 32), towards = texelAt(from, 32);
    const s32 h = (s32)VX_SHADOW_TARGET_HEIGHT, w = (s32)VX_SHADOW_TARGET_WIDTH;
    if (towards < edge) return D3dRect{0, 0, (s32)(edge - shift), h};
    return D3dRect{(s32)(edge + shift), 0, w, h};
}

class ShadowPassGl : public ::testing::TestWithParam<bool> {};

TEST_P(ShadowPassGl, AMapDarkensTheWallItCoversAndLeavesTheRestLit) {
    WallShadow w;
    w.direct = GetParam();
    w.cover = [](const std::function<f32(f32, f32)>& texelAt) { return CoverBeyond(texelAt, 12, 32, 0); };
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    std::vector<u32> pixels;
    ShadeWall(gl, w, &pixels);
    ASSERT_EQ(pixels.size(), (size_t)kSize * kSize);
    const u32 shadowed = pixels[32 * kSize + 12] & 0xFFu, lit = pixels[32 * kSize + 52] & 0xFFu;
    // Strength 0.8 at full blend: about a fifth of the grey is left.
    EXPECT_LT(shadowed, 0x40u) << std::hex << pixels[32 * kSize + 12];
    EXPECT_GE(lit, 0x7Du) << std::hex << pixels[32 * kSize + 52];
}

// The shadow programs' taps stand 1 / softness map texels apart (what the
// set's register holds): the wall point of pixel 40, 5 texels from the
// map's shadow, stays lit under the levels' softness of 47.222 (taps a
// fiftieth of a texel apart) and takes the shadow of the two taps that reach
// past the edge under a softness of 0.125 (taps 8 texels apart), unblurred.
// A screen pixel covers some 3.4 map texels here.
TEST(ShadowPassTapsGl, TapsStandOneOverTheSoftnessTexelsApart) {
    struct Case {
        f32 softness;
        bool shadowed;
    } const cases[] = {{47.222f, false}, {4.0f, false}, {0.125f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.softness);
        WallShadow w;
        w.softness = c.softness;
        w.levels = 1;
        w.cover = [](const std::function<f32(f32, f32)>& texelAt) { return CoverBeyond(texelAt, 12, 40, 5); };
        GL_DEVICE_OR_SKIP(gl, kSize, kSize);
        std::vector<u32> pixels;
        ShadeWall(gl, w, &pixels);
        ASSERT_EQ(pixels.size(), (size_t)kSize * kSize);
        const u32 centre = pixels[32 * kSize + 40] & 0xFFu, shadowed = pixels[32 * kSize + 4] & 0xFFu;
        EXPECT_LT(shadowed, 0x40u) << std::hex << pixels[32 * kSize + 4];
        if (c.shadowed) {
            // Two of the four taps: half the taps over 1 - fade (0.75), times
            // the strength 0.8, takes 0.53 of the grey 0x80.
            EXPECT_NEAR((f32)centre, 0x80 * (1.0f - 0.5f / 0.75f * 0.8f), 6.0f) << std::hex << pixels[32 * kSize + 40];
        } else {
            EXPECT_GE(centre, 0x7Du) << std::hex << pixels[32 * kSize + 40];
        }
    }
}

// The composite samples each pixel's own texel of the screen shadow: the
// wall shadowed from the boundary of pixel columns 31 and 32 rightwards,
// unblurred, keeps column 32 as dark as the shadow's middle and column 31
// as light as the lit side, and column 0 takes nothing of the shadowed
// column 63 across the texture's edge.
TEST_P(ShadowPassGl, TheCompositeTakesEachPixelsOwnTexel) {
    WallShadow w;
    w.direct = GetParam();
    w.softness = 47.222f;  // the taps within a fiftieth of a texel
    w.levels = 1;
    w.cover = [](const std::function<f32(f32, f32)>& texelAt) { return CoverBeyond(texelAt, 52, 31.25f, 0); };
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    std::vector<u32> pixels;
    ShadeWall(gl, w, &pixels);
    ASSERT_EQ(pixels.size(), (size_t)kSize * kSize);
    auto at = [&](u32 x) { return pixels[32 * kSize + x] & 0xFFu; };
    const u32 dark = at(48), light = at(16);
    EXPECT_LT(dark, 0x40u);
    EXPECT_GE(light, 0x7Du);
    for (u32 x : {0u, 31u})
        EXPECT_EQ(at(x), light) << "column " << x << std::hex << ": " << pixels[32 * kSize + x];
    for (u32 x : {32u, 63u})
        EXPECT_EQ(at(x), dark) << "column " << x << std::hex << ": " << pixels[32 * kSize + x];
}

INSTANTIATE_TEST_SUITE_P(Composite, ShadowPassGl, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Direct" : "Blended"; });

}  // namespace
