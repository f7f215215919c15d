// The shadow maps' part of the screen-space shadow pass.
//
// With shadows on and shadow method 2 the pass owns one 640 x 2048 depth
// surface (D24S8, sampled with border addressing and a white border, so
// that what lies outside a map is lit) and two R32F colour targets of the
// same size, one per map, receiving the light-space depth. Each frame every
// map of every queued set that is still active is rendered: its light
// projection is fitted, the display lists switch to the depth-only handler
// table, and the map's two caster batches and the display lists that
// stages recorded for it are drawn with the light's view-projection.
//
// Then, with the camera's view and projection back, each set's shadow is
// worked out per screen pixel from the frame's depth and normal buffers into
// pass target B (the screen-space shadow target), B is blurred down its mip
// chain, and the blurred shadow darkens the frame: read from the frame's
// colour and written over the output when the pass composes directly,
// blended onto the output otherwise. A set whose variant has no program
// (variant 0) renders its maps but adds no shadow.
#include "vx2api/vx3d/vxshadowpass.h"

#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxposteffect.h"
#include "vx2api/vx3d/pc/vxrndrhelp.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxviewport.h"

namespace {

VxShadowTargets g_targets;

VxSurface* DepthSurface() {
    VxSurface* s = VxSurfaceCreate(VX_SHADOW_TARGET_WIDTH, VX_SHADOW_TARGET_HEIGHT, 1, 1, VX_SURFACE_D24S8);
    if (!s) return nullptr;
    VxSurfaceSetMipRange(s, 0, 1);
    VxSurfaceSetAddressModes(s, 3, 3);  // border
    VxSurfaceSetBorderColour(s, 0xFFFFFFFFu);
    VxSurfaceSetFilters(s, 2, 2, 0);    // linear, no mips
    return s;
}

void RenderMap(VxShadowMapSet* set, s32 k) {
    VxShadowMap& m = set->maps[k];
    // The map is the light's view of the casters, not a part of the screen:
    // a screenshot tile's sub-window would move the casters within it while
    // the screen's lookup into the map stays where it was.
    const VxSubWindow tile = VxRndrSub;
    VxRndrResetSubWindow();
    VxRndrSetTargets(g_targets.sets[k]);
    const D3dViewport vp = {0, 0, VX_SHADOW_TARGET_WIDTH, VX_SHADOW_TARGET_HEIGHT, 0.0f, 1.0f};
    d3dSetViewport(&vp);
    d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, VX_SHADOW_CLEAR_COLOUR, 1.0f, 0);
    VxShadowMapLightFit(set, k);
    VxRndrSetDListMode(VX_DLIST_MODE_DEPTH);
    // Depth halved into 0..1 from the light's -1..1.
    VuMtx bias, viewProj, identity;
    VxMtxSetIdentity(&bias);
    bias.m[10] = 0.5f;
    bias.m[14] = 0.5f;
    VxMtxMulD3DX(&viewProj, &m.lightViewProj, &bias);
    VxMtxSetIdentity(&identity);
    VxRndrLoadCamera(&identity, &viewProj);
    d3dSetRenderState(D3DRS_ZENABLE, 1);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    for (VxDisplayBatch& b : m.batch) {
        // Closed where the frame's chain ends, then walked.
        if (VxDListItem* tail = b.currentTail.Get()) VxDListItemSet(tail, VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        VxDListRun(b.head.Get());
    }
    for (s32 i = 0; i < m.listCount; ++i) VxDisplayScenesRun(m.lists[i]);
    VxRndrSetDListMode(VX_DLIST_MODE_NORMAL);
    VxRndrSub = tile;
}

constexpr u32 kLinear = 2, kNoMip = 0;

void BindPair(const VxProgramPair* p) {
    d3dSetVertexShader(p ? p->vertexShader : nullptr);
    d3dSetPixelShader(p ? p->pixelShader : nullptr);
}

void Sample(u32 stage, VxSurface* s) {
    if (!s) {
        d3dSetTexture(stage, nullptr);
        return;
    }
    VxSurfaceSetFilters(s, kLinear, kLinear, kNoMip);
    VxSurfaceBind(stage, s);
}

void ScreenStates() {
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, 0);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 15);
}

// One set's screen-space shadow into the bound target B.
void ShadeSet(VxScreenShadowPass* pass, VxShadowMapSet* set) {
    VxProgramPair* pair = pass->shadowPairs[set->variant >= 2 ? 2 : (set->variant == 1 ? 1 : 0)];
    if (!pair) return;
    BindPair(pair);
    VxShadowSetConstants(set);
    Sample(VX_SHADOW_STAGE_DEPTH, VxPostEffectGetBinding(VX_POSTFX_DEPTH_RT)->surface);
    Sample(VX_SHADOW_STAGE_NORMAL, VxPostEffectGetBinding(VX_POSTFX_NORMAL)->surface);
    VxSurfaceBind(VX_SHADOW_STAGE_MAP_A, g_targets.colour[0]);
    VxSurfaceBind(VX_SHADOW_STAGE_MAP_B, g_targets.colour[1]);
    ScreenStates();
    VxRndrDrawScreenQuad();
    for (u32 stage = 0; stage <= VX_SHADOW_STAGE_SCREEN; ++stage) d3dSetTexture(stage, nullptr);
}

// The blurred screen-space shadow laid over the output.
void Composite(VxScreenShadowPass* pass, VxSurface* screen, u32 levels) {
    VxRndrBlur(screen, 0, screen, 1, 1, levels - 1, 1, 1.0f, VxBuiltinStartupPair(VX_PAIR_BLUR7));
    VxTargetSet* out = VxPostEffectGetOutput();
    // The composite's pixels map one to one onto the screen shadow and the
    // frame; each samples at its own texel's centre, half a pixel in from
    // the corner the quad's uv gives it.
    u32 w = VxSurfaceGetWidth(screen), h = VxSurfaceGetHeight(screen);
    if (out) {
        VxRndrSetTargets(out);
        w = VxTargetSetGetWidth(out), h = VxTargetSetGetHeight(out);
        VxRndrSetViewportRect(0, 0, (s32)w, (s32)h);
    }
    const bool direct = VxPostEffectComposesDirectly(out) != 0;
    BindPair(pass->composite[direct ? 0 : 1]);
    const f32 params[4] = {pass->shadow.blend, (f32)(levels - 1), w ? 0.5f / (f32)w : 0.0f, h ? 0.5f / (f32)h : 0.0f};
    d3dSetPixelShaderConstantF(VX_SHADOW_REG_SCREEN_PARAMS, params, 1);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    if (direct) {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        VxSurfaceBind(VX_SHADOW_STAGE_COLOUR, VxPostEffectGetBinding(VX_POSTFX_COLOUR)->surface);
    } else {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d3dSetTexture(VX_SHADOW_STAGE_COLOUR, nullptr);
    }
    // Only the frame's colour takes the shadow.
    d3dSetRenderState(D3DRS_COLORWRITEENABLE1, 0);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE2, 0);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE3, 0);
    VxSurfaceSetFilters(screen, kLinear, kLinear, kLinear);
    VxSurfaceSetMipRange(screen, 0, levels);
    VxSurfaceBind(VX_SHADOW_STAGE_SCREEN, screen);
    VxRndrDrawScreenQuad();
    d3dSetRenderState(D3DRS_COLORWRITEENABLE1, 15);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE2, 15);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE3, 15);
    // The final targets show a device surface: its record is the picture.
    if (out) VxPostEffectSetColour(VxPostEffectViewSurface(&out->views[0]));
}

}  // namespace

const VxShadowTargets* VxShadowPassTargets() { return &g_targets; }

void VxShadowPassCreate(VxScreenShadowPass* pass) {
    if (!pass) return;
    static const int kPairs[4][2] = {{VX_BP_SHADOW_SCREEN_VS, VX_BP_SHADOW_PS_1},
                                     {VX_BP_SHADOW_SCREEN_VS, VX_BP_SHADOW_PS_2},
                                     {VX_BP_SHADOW_COMPOSITE_VS, VX_BP_SHADOW_DIRECT_PS},
                                     {VX_BP_SHADOW_COMPOSITE_VS, VX_BP_SHADOW_BLEND_PS}};
    VxProgramPair** slots[4] = {&pass->shadowPairs[1], &pass->shadowPairs[2], &pass->composite[0],
                                &pass->composite[1]};
    for (int i = 0; i < 4; ++i)
        if (!*slots[i])
            *slots[i] = VxBuiltinProgramPair(0, VxBuiltinProgramCode(kPairs[i][0]), VxBuiltinProgramCode(kPairs[i][1]));
}

void VxShadowPassRelease(VxScreenShadowPass* pass) {
    if (!pass) return;
    for (VxProgramPair*& p : pass->shadowPairs) {
        VxBuiltinProgramPairRelease(p);
        p = nullptr;
    }
    for (VxProgramPair*& p : pass->composite) {
        VxBuiltinProgramPairRelease(p);
        p = nullptr;
    }
}

void VxShadowPassCreateSized(VxScreenShadowPass*, u32, u32) {
    VxShadowPassReleaseSized(nullptr);
    g_targets.depth = DepthSurface();
    for (int k = 0; k < 2; ++k) {
        g_targets.colour[k] =
            VxSurfaceCreate(VX_SHADOW_TARGET_WIDTH, VX_SHADOW_TARGET_HEIGHT, 1, 1, VX_SURFACE_R32F);
        g_targets.sets[k] = VxTargetSetCreate();
        if (g_targets.sets[k]) {
            VxTargetSetBindView(g_targets.sets[k], 0, g_targets.colour[k], 0);
            VxTargetSetBindView(g_targets.sets[k], VX_TARGET_DEPTH, g_targets.depth, 0);
        }
    }
    g_targets.screen = VxTargetSetCreate();
}

void VxShadowPassReleaseSized(VxScreenShadowPass*) {
    for (int k = 0; k < 2; ++k) {
        if (g_targets.sets[k]) VxTargetSetFree(g_targets.sets[k]);
        if (g_targets.colour[k]) VxSurfaceFree(g_targets.colour[k]);
    }
    if (g_targets.depth) VxSurfaceFree(g_targets.depth);
    if (g_targets.screen) VxTargetSetFree(g_targets.screen);
    g_targets = VxShadowTargets{};
}

void VxShadowPassExecute(VxScreenShadowPass* pass) {
    if (!pass || !g_targets.sets[0] || !g_targets.sets[1]) return;
    VxTargetSet* frame = VxRndrGetTargets();
    VxSurface* screen = VxRndrGetPassTarget(1);
    u32& levels = pass->shadow.levels;
    if (screen && VxSurfaceGetLevelCount(screen) < levels) levels = VxSurfaceGetLevelCount(screen);
    bool first = true;
    for (u32 i = 0; i < pass->shadow.setCount && i < VX_PASS_SHADOW_SETS; ++i) {
        VxShadowMapSet* set = pass->shadow.sets[i];
        if (!set || !set->active) continue;
        for (s32 k = 0; k < set->mapCount && k < VX_SHADOW_MAPS; ++k) RenderMap(set, k);
        VxRndrLoadCamera(VxCameraGetViewMatrix(), VxCameraGetProjMatrix());
        if (!screen || !g_targets.screen) continue;
        if (VxTargetSetGetSurface(g_targets.screen, 0, nullptr, 0) != screen)
            VxTargetSetBindView(g_targets.screen, 0, screen, 0);
        VxRndrSetTargets(g_targets.screen);
        VxRndrSetViewportRect(0, 0, (s32)VxSurfaceGetWidth(screen), (s32)VxSurfaceGetHeight(screen));
        if (first) {
            d3dClear(0, nullptr, D3DCLEAR_TARGET, VX_SHADOW_SCREEN_CLEAR, 1.0f, 0);
            d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            d3dSetRenderState(D3DRS_ZENABLE, 0);
        }
        ShadeSet(pass, set);
        first = false;
    }
    if (first) {
        if (frame) VxRndrSetTargets(frame);
        return;
    }
    if (levels >= 1) Composite(pass, screen, levels);
    else if (frame) VxRndrSetTargets(frame);
}

void VxShadowPassRegisterHooks() {
    VxShadowPassHooks h{};
    h.create = VxShadowPassCreate;
    h.release = VxShadowPassRelease;
    h.createSized = VxShadowPassCreateSized;
    h.releaseSized = VxShadowPassReleaseSized;
    h.execute = VxShadowPassExecute;
    h.resetBatches = VxShadowMapSetResetBatches;
    VxShadowPassSetHooks(&h);
    // A device reset recreates the maps' targets at their own size. The
    // screen-space shadow draws into pass target B, which the pass targets'
    // own restore brings back, so the pass has no screen surface of its own.
    VxSurfaceShadowHooks reset{};
    reset.exists = [] { return g_targets.depth ? 1 : 0; };
    reset.depthSurface = [] { return g_targets.depth; };
    reset.screenTarget = []() -> VxSurface* { return nullptr; };
    reset.colourSurface = [](int which) { return which == 0 || which == 1 ? g_targets.colour[which] : nullptr; };
    VxSurfaceSetShadowHooks(&reset);
}
