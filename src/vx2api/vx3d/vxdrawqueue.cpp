// The frame draw.
//
// A frame is recorded before it is drawn: while the game runs, display
// lists, state snapshots and primitives go into the command stream and the
// render stages into the frame's list. The engine's frame end then calls
// the frame draw, which replays the stages in order: each stage binds its
// targets, clears, runs its display scenes, draws its stencil shadow
// volumes and hands its post-effect requests to the render passes. The
// stages up to the last one with a post effect draw off-screen into the
// scene set; that stage's chain composes the picture into the final set
// (the back buffer), where the rest of the stages draw on top. Requests
// whose setting is off ("BloomEnabled", "ShadowsEnabled",
// "SpeedBlurEnabled") are dropped first, and a request for a pass the
// feature mask lacks moves nothing off-screen.
//
// The draw is timed by the default time bar's mark 5, "CPU_QUEUE_DRAW",
// and opens and closes a requested display-list dump. The modules still to
// come that it reaches (the display fix-up, the shadow volumes) come
// through the scene hooks.
// Main thread only, in the frame end's locks.
#include "vx2api/vx3d/vxdrawqueue.h"

#include <cstring>

#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdldump.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxtimebar.h"

struct VxShadowMapSet;

namespace {

constexpr u32 kUnboundStages = 4;
constexpr const char* kQueueMark = "CPU_QUEUE_DRAW";

D3d9VertexBuffer* g_quad;
u32 g_frames;

const VxSceneHooks* H() { return VxSceneGetHooks(); }

void StartMark(s32 mark, const char* name) { VxTimeBarStart(VX_DRAW_TIMEBAR, mark, name); }
void StopMark(s32 mark) { VxTimeBarStop(VX_DRAW_TIMEBAR, mark); }

// The stage colour's bytes are red, green, blue and alpha from the lowest;
// the device takes alpha, red, green, blue. Alpha is forced to 0xFF and
// written back.
u32 ClearColour(VxRenderStage* s) {
    u32 c = s->word[VX_STAGE_CLEAR_COLOUR] | 0xFF000000u;
    s->word[VX_STAGE_CLEAR_COLOUR] = c;
    return (c & 0xFF000000u) | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

void Clear(VxRenderStage* s) {
    const u32 flags = s->word[VX_STAGE_CLEAR_FLAGS];
    if (!flags) return;
    d3dSetRenderState(D3DRS_ZENABLE, 1);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dSetRenderState(D3DRS_STENCILENABLE, 1);
    u32 what = 0;
    if (flags & VX_CLEAR_COLOUR) what |= D3DCLEAR_TARGET;
    if (flags & VX_CLEAR_DEPTH) what |= D3DCLEAR_ZBUFFER;
    if (flags & (VX_CLEAR_STENCIL | VX_CLEAR_STENCIL2)) what |= D3DCLEAR_STENCIL;
    const u32 colour = ClearColour(s);
    if (what) d3dClear(0, nullptr, what, colour, s->f[VX_STAGE_CLEAR_DEPTH], VX_STAGE_STENCIL_CLEAR);
    d3dSetRenderState(D3DRS_STENCILENABLE, 0);
}

void LoadScreenSize() {
    if (!VxRndrGetHooks()->setUniform) return;
    const f32 w = (f32)VxPcScreenWidth(), h = (f32)VxPcScreenHeight();
    const f32 size[4] = {w, h, w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f};
    VxRndrGetHooks()->setUniform(VX_UNIFORM_SCREEN_SIZE, size);
}

void LoadOffsetTable() {
    const VxRndrSettings& s = VxRndrDrawSettings;
    if (!s.offsetEntries || s.offsetCount <= 0 || !VxRndrGetHooks()->setUniformRaw) return;
    const u32 n = s.offsetCount < (s32)VX_OFFSET_TABLE_LOADED ? (u32)s.offsetCount : VX_OFFSET_TABLE_LOADED;
    VxRndrGetHooks()->setUniformRaw(VX_UNIFORM_OFFSET_TABLE, 0, n, &s.offsetEntries[0].x);
}

// Drops the requests whose setting is off; the last stage whose request
// a pass can serve, or -1.
s32 LastEffectStage(VxRenderStage* stages, s32 count) {
    s32 last = -1;
    for (s32 i = 0; i < count; ++i) {
        VxRenderStage& s = stages[i];
        if (!VxPcConfig.BloomEnabled) s.word[VX_STAGE_BLOOM] = 0;
        if (!VxPcConfig.ShadowsEnabled) s.word[VX_STAGE_SCREEN_SHADOW] = 0;
        if (!VxPcConfig.SpeedBlurEnabled) s.word[VX_STAGE_SPEED_BLUR] = 0;
        if ((s.word[VX_STAGE_BLOOM] && VxRenderPassIsAvailable(VX_PASS_BLOOM)) ||
            (s.word[VX_STAGE_SCREEN_SHADOW] && VxRenderPassIsAvailable(VX_PASS_SHADOW)) ||
            (s.word[VX_STAGE_SPEED_BLUR] && VxRenderPassIsAvailable(VX_PASS_SPEED_BLUR)))
            last = i;
    }
    return last;
}

// The stage's requests handed to the passes; 1 when it has post effects.
int HandRequests(VxRenderStage* s) {
    int effects = 0;
    if (s->word[VX_STAGE_BLOOM] && VxRenderPassIsAvailable(VX_PASS_BLOOM)) {
        VxRenderPassRequest(VX_PASS_BLOOM);
        VxRenderPassSetBloomBlock(&s->f[VX_STAGE_BLOOM]);
        s->word[VX_STAGE_BLOOM] = 0;
        effects = 1;
    }
    if (s->word[VX_STAGE_SCREEN_SHADOW]) {
        VxRenderPassRequest(VX_PASS_SHADOW);
        VxRenderPassSetShadowParams(&s->word[VX_STAGE_SCREEN_SHADOW]);
        s->word[VX_STAGE_SCREEN_SHADOW] = 0;
        effects = 1;
    }
    if (s->word[VX_STAGE_SPEED_BLUR]) {
        VxRenderPassRequest(VX_PASS_SPEED_BLUR);
        VxRenderPassSetSpeedBlurBlock(&s->f[VX_STAGE_SPEED_BLUR]);
        effects = 1;
    }
    return effects;
}

void Capture(const VxRenderStage* s) {
    if (!s->word[VX_STAGE_CAPTURE] || s->sword[VX_STAGE_CAPTURE_MAP] != 0) return;
    VxShadowMapSet* set = (VxShadowMapSet*)(uintptr_t)s->word[VX_STAGE_CAPTURE_SET];
    if (set && H()->shadowMapIsActive && H()->shadowMapIsActive(set)) VxRenderPassAddShadowMap(set);
}

}  // namespace

int VxRndrDrawQueue(int present) {
    VxRndrResetAnimPools();
    VxPcBeginFrame();
    for (u32 i = 0; i < kUnboundStages; ++i) {
        d3dSetTexture(i, nullptr);
        d3dSetStreamSource(i, nullptr, 0, 0);
    }
    if (VxRndrGetHooks()->shaderBind) VxRndrGetHooks()->shaderBind(nullptr);
    VxVertexRingBeginFrame();
    if (H()->displayFixup) H()->displayFixup();
    VxStreamFlip();
    StopMark(VX_DRAW_MARK_FRAME);
    VxDumpOpen();
    StartMark(VX_DRAW_MARK_QUEUE, kQueueMark);
    LoadOffsetTable();
    VxPcSetSamplerFilters();
    VxRenderPassClearRunCount();

    s32 count = 0;
    VxRenderStage* stages = VxRndrFrameStages(&count);
    const s32 last = LastEffectStage(stages, count);
    VxTargetSet* scene = VxRndrGetDefaultTargets(0);
    VxTargetSet* final = VxRndrGetDefaultTargets(1);
    if (last >= 0) VxRndrSetTargets(scene);
    for (s32 i = 0; i < count; ++i) {
        VxRenderStage* s = &stages[i];
        VxTargetSet* destination = last >= 0 && i < last ? scene : final;
        Capture(s);
        const int effects = HandRequests(s);
        if (i <= last)
            VxRndrSetTargets(scene);
        else
            VxRndrSetTargets(final);
        LoadScreenSize();
        Clear(s);
        const u32 masked = s->word[VX_STAGE_MASKED];
        if (masked) VxRndrSetMaskedStage(1);
        if (s->sword[VX_STAGE_NUMBER] != -1) VxDisplayScenesRun(s->sword[VX_STAGE_NUMBER]);
        if (masked || VxRndrDraw.stencilByMaterial) VxRndrSetMaskedStage(0);
        if (s->word[VX_STAGE_SHADOW_VOLUMES]) {
            if (H()->shadowVolumesDraw) H()->shadowVolumesDraw();
            s->word[VX_STAGE_SHADOW_VOLUMES] = 0;
        }
        if (effects) {
            VxRenderPassRunAll(destination);
            VxPcSetSamplerFilters();
        }
    }

    VxRndrFrameStagesClear();
    VxRenderPassBeginAll();
    StopMark(VX_DRAW_MARK_QUEUE);
    VxDumpClose();
    VxDisplayFrameFlip();
    VxDListGlobals.cursor = VxStreamCursorPtr();
    VxDListGlobals.end = VxStreamEnd();
    ++g_frames;
    VxRenderStageEnd();
    VxPcEndScene();
    if (present) VxPcPresentFrame();
    VxTimeBarFlip(VX_DRAW_TIMEBAR, VX_DRAW_MARK_FRAME);
    StartMark(VX_DRAW_MARK_FRAME, nullptr);
    return 1;
}

int VxRndrDrawQueueWithHook(int present, void (*hook)()) {
    if (hook) hook();
    return VxRndrDrawQueue(present);
}

void VxRndrCreateScreenQuad() {
    VxRndrReleaseScreenQuad();
    const u32 bytes = VX_SCREEN_QUAD_VERTICES * VX_SCREEN_QUAD_STRIDE;
    if (d3dCreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &g_quad) != D3D_OK) {
        g_quad = nullptr;
        return;
    }
    void* p = nullptr;
    if (d3dLockBuffer(g_quad, 0, 0, &p, 0) != D3D_OK) return;
    const f32 w = (f32)VxPcDev.present.backBufferWidth, h = (f32)VxPcDev.present.backBufferHeight;
    const f32 corners[VX_SCREEN_QUAD_VERTICES][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    u8* at = (u8*)p;
    for (const auto& c : corners) {
        const f32 position[4] = {c[0], c[1], 0.5f, 1.0f};
        std::memcpy(at, position, sizeof position);
        std::memcpy(at + 16, &VX_SCREEN_QUAD_COLOUR, 4);
        at += VX_SCREEN_QUAD_STRIDE;  // u and v are not written
    }
    d3dUnlockBuffer(g_quad);
}

D3d9VertexBuffer* VxRndrGetScreenQuad() { return g_quad; }
void VxRndrReleaseScreenQuad() { d3dRelease(&g_quad); }

void VxRndrCreateDeviceResources() {
    VxRndrCreateScreenQuad();
    if (H()->shadowVolumeDefaults) H()->shadowVolumeDefaults();
    VxRndrOverlayInit();
}

u32 VxRndrFrameCount() { return g_frames; }

void VxFrameDrawRegisterHooks() {
    VxRndrHooks h = *VxRndrGetHooks();
    h.createDeviceResources = VxRndrCreateDeviceResources;
    VxRndrSetHooks(&h);
}
