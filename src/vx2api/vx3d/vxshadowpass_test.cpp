// The shadow maps' part of the shadow pass: its targets, and the maps of the
// queued active sets rendered into them.
#include "vx2api/vx3d/vxshadowpass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxviewport.h"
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
        VxShadowMapPoolReset();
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
    VxShadowPassCreateSized(nullptr, 640, 480);
    VxScreenShadowPass pass{};
    pass.shadow.levels = VX_PASS_SHADOW_LEVELS;
    pass.shadow.blend = 0.6f;
    VxShadowPassCreate(&pass);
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

}  // namespace
