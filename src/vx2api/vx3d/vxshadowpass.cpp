// The shadow maps' part of the screen-space shadow pass.
//
// With shadows on and shadow method 2 the pass owns one 640 x 2048 depth
// surface (D24S8, sampled with border addressing and a white border, so
// that what lies outside a map is lit) and two R32F colour targets of the
// same size, one per map, receiving the light-space depth. Each frame every
// map of every queued set that is still active is rendered: its light
// projection is fitted, the display lists switch to the depth-only handler
// table, and the map's two caster batches and the display lists that
// stages recorded for it are drawn with the light's view-projection. The
// camera's view and projection and the frame's targets come back after.
#include "vx2api/vx3d/vxshadowpass.h"

#include <cstring>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxshadowmap.h"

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
}

}  // namespace

const VxShadowTargets* VxShadowPassTargets() { return &g_targets; }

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
}

void VxShadowPassReleaseSized(VxScreenShadowPass*) {
    for (int k = 0; k < 2; ++k) {
        if (g_targets.sets[k]) VxTargetSetFree(g_targets.sets[k]);
        if (g_targets.colour[k]) VxSurfaceFree(g_targets.colour[k]);
    }
    if (g_targets.depth) VxSurfaceFree(g_targets.depth);
    g_targets = VxShadowTargets{};
}

void VxShadowPassExecute(VxScreenShadowPass* pass) {
    if (!pass || !g_targets.sets[0] || !g_targets.sets[1]) return;
    VxTargetSet* frame = VxRndrGetTargets();
    bool drew = false;
    for (u32 i = 0; i < pass->shadow.setCount && i < VX_PASS_SHADOW_SETS; ++i) {
        VxShadowMapSet* set = pass->shadow.sets[i];
        if (!set || !set->active) continue;
        for (s32 k = 0; k < set->mapCount && k < VX_SHADOW_MAPS; ++k) RenderMap(set, k);
        drew = true;
    }
    if (!drew) return;
    VxRndrLoadCamera(VxCameraGetViewMatrix(), VxCameraGetProjMatrix());
    if (frame) VxRndrSetTargets(frame);
}

void VxShadowPassRegisterHooks() {
    VxShadowPassHooks h{};
    h.createSized = VxShadowPassCreateSized;
    h.releaseSized = VxShadowPassReleaseSized;
    h.execute = VxShadowPassExecute;
    h.resetBatches = VxShadowMapSetResetBatches;
    VxShadowPassSetHooks(&h);
}
