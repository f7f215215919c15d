// Render stages and screen overlays.
//
// A frame is drawn as a sequence of render stages (the world, a map view,
// the HUD, menus, the loading screen). While game code builds a stage it
// fills the one pending stage block: the clear request, the viewport, the
// post-effect requests and the shadow capture. Ending the stage snapshots
// its display scenes into a stage record and appends a copy of the block to
// the frame's list, which the frame draw replays in order. A stage that
// captures shadow casters hands its display scenes to the shadow-map set
// instead and draws nothing itself.
//
// The overlays draw a masked picture (the map screen's) as a stage of its
// own with two materials made once at start-up: an additive mask and the
// picture, both in the overlay material class.
//
// The stencil mask marks a stencil bit (VX_STENCIL_MASK_BIT, above the
// counts the shadow volumes leave about their clear value) where a mask
// texture is opaque; a masked stage, marked in its block, draws only there.
// The mask's materials write no colour and test no depth. Main thread only.
#include "vx2api/vx3d/vxstage.h"

#include <cstring>

#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// The mask: additive, depth mode 2, alpha test field 1.
constexpr u32 kMaskSet = 0x108002;
constexpr u32 kMaskClear = 0x60400D;
// The picture: additive, depth mode 2, alpha passing above 0.
constexpr u32 kPictureKeep = 0x806FBFF2;
constexpr u32 kPictureSet = 0x608002;
constexpr u32 kPictureFlags2Clear = 0x3;
constexpr u32 kOpaqueBlack = 0xFF000000u;
constexpr s32 kModes[VX_OVERLAY_MODES] = {0, 1, 2};

VxRenderStage g_stages[VX_FRAME_STAGES_MAX];
s32 g_stageCount;
int g_warnedFull;
VxMaterial* g_overlay[2];
VxMaterial* g_mask[2];  // the clear and the set

// The mask: colour not written, no depth, no culling; the set takes the
// texture's alpha through an alpha test at one half.
constexpr u32 kMaskBlendNoColour = 13;
constexpr u32 kMaskAlphaTestRef = 0x7F;
constexpr u32 kMaskAlphaTestMode = 5;

u32 FloatBits(f32 f) {
    u32 w;
    std::memcpy(&w, &f, 4);
    return w;
}

// A rectangle as a triangle strip: top left, top right, bottom left, bottom
// right, with a texture corner each.
void StripRect(VxMaterial* m, f32 x, f32 y, f32 w, f32 h, u32 z, const f32 uv[4][2]) {
    VxRndrBeginPrim2D(VX_PRIM_TRISTRIP, 0, m);
    const f32 corners[4][2] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
    for (int i = 0; i < 4; ++i) {
        VxRndrSetVertexColour(kOpaqueBlack);
        VxRndrSetVertexUV(uv[i][0], uv[i][1]);
        VxRndrAddVertex2D(corners[i][0], corners[i][1], z);
    }
    VxRndrEndPrim();
}

}  // namespace

void VxRenderClear(u32 flags, u32 colour, f32 depth) {
    VxRenderStage& s = VxRndrPendingStage;
    s.word[VX_STAGE_CLEAR_FLAGS] |= flags;
    s.word[VX_STAGE_CLEAR_COLOUR] = colour;
    s.f[VX_STAGE_CLEAR_DEPTH] = depth;
    const f32 w = (f32)VxRndrScreen.width, h = (f32)VxRndrScreen.height;
    const VxViewportState& v = VxRndrViewport;
    s.f[VX_STAGE_VIEW_SCALE_X] = w > 0 ? (f32)v.w16 * 0.0625f / w : 0.0f;
    s.f[VX_STAGE_VIEW_SCALE_Y] = h > 0 ? (f32)v.h16 * 0.0625f / h : 0.0f;
    // The physical back buffer may differ from the screen the viewport
    // was placed in.
    const f32 pw = (f32)VxPcDev.present.backBufferWidth, ph = (f32)VxPcDev.present.backBufferHeight;
    const f32 rx = pw > 0 && w > 0 ? pw / w : 1.0f, ry = ph > 0 && h > 0 ? ph / h : 1.0f;
    s.f[VX_STAGE_VIEW_ORIGIN_X] = (f32)v.x16 * 0.0625f / rx;
    s.f[VX_STAGE_VIEW_ORIGIN_Y] = (f32)v.y16 * 0.0625f / ry;
}

void VxRenderStageEnd() {
    VxRenderStage& s = VxRndrPendingStage;
    const s32 stage = VxDisplayStageSnapshot();
    s.sword[VX_STAGE_NUMBER] = stage;
    if (s.word[VX_STAGE_CAPTURE] && stage != -1) {
        VxShadowMapSet* set = (VxShadowMapSet*)(uintptr_t)s.word[VX_STAGE_CAPTURE_SET];
        const VxSceneHooks* h = VxSceneGetHooks();
        if (set && h->shadowMapIsActive && h->shadowMapIsActive(set)) {
            if (h->shadowMapAddDisplayList) h->shadowMapAddDisplayList(set, s.sword[VX_STAGE_CAPTURE_MAP], stage);
        } else {
            s.word[VX_STAGE_CAPTURE] = 0;
        }
        s.sword[VX_STAGE_NUMBER] = -1;
    }
    if (g_stageCount >= (s32)VX_FRAME_STAGES_MAX) {
        if (!g_warnedFull) VX_WARNING("render stages: more than %u in one frame, the rest are not drawn", VX_FRAME_STAGES_MAX);
        g_warnedFull = 1;
        return;
    }
    g_stages[g_stageCount++] = s;
}

VxRenderStage* VxRndrFrameStages(s32* count) {
    if (count) *count = g_stageCount;
    return g_stages;
}

void VxRndrFrameStagesClear() {
    g_stageCount = 0;
    g_warnedFull = 0;
}

void VxRndrOverlayInit() {
    if (!g_overlay[0] || !g_overlay[1]) {
        const s32 previous = VxMaterialSetClass(VX_OVERLAY_MATERIAL_CLASS);
        VxMaterial* mask = g_overlay[0] ? g_overlay[0] : VxMaterialAlloc(1);
        VxMaterial* picture = g_overlay[1] ? g_overlay[1] : VxMaterialAlloc(1);
        VxMaterialSetClass(previous);
        if (mask && !g_overlay[0]) {
            mask->renderFlags = (mask->renderFlags | kMaskSet) & ~kMaskClear;
            VxMaterialUpdate(mask);
            g_overlay[0] = mask;
        }
        if (picture && !g_overlay[1]) {
            picture->renderFlags = (picture->renderFlags & kPictureKeep) | kPictureSet;
            picture->flags2 &= ~kPictureFlags2Clear;
            VxMaterialUpdate(picture);
            g_overlay[1] = picture;
        }
    }
    VxRndrSetSubWindow(0, 0, VX_VIRTUAL_WIDTH, VX_VIRTUAL_HEIGHT, 0, 0, VX_VIRTUAL_WIDTH, VX_VIRTUAL_HEIGHT);
}

VxMaterial* VxRndrOverlayMaterial(int which) { return which == 0 || which == 1 ? g_overlay[which] : nullptr; }

namespace {

VxMaterial* MakeMaskMaterial(u32 flags2) {
    VxMaterial* m = VxMaterialAlloc(1);
    if (!m) return nullptr;
    u32 rf = m->renderFlags;
    rf = (rf & ~VX_RF_BLEND_MASK) | kMaskBlendNoColour;
    rf = (rf & ~(3u << VX_RF_CULL_SHIFT)) | (2u << VX_RF_CULL_SHIFT);
    rf = (rf & ~(3u << VX_RF_DEPTH_SHIFT)) | (3u << VX_RF_DEPTH_SHIFT);
    rf &= ~((7u << VX_RF_ALPHATEST_SHIFT) | (0xFFu << VX_RF_ALPHAREF_SHIFT));
    if (flags2 & VX_RF2_STENCIL_MASK_SET)
        rf |= (kMaskAlphaTestMode << VX_RF_ALPHATEST_SHIFT) | (kMaskAlphaTestRef << VX_RF_ALPHAREF_SHIFT);
    m->renderFlags = rf;
    m->flags2 |= flags2;
    VxMaterialSetAttrWord(&m->attributes, VX_ATTR_LAYER0_COLOUR, 0xFFFFFFFFu);
    VxMaterialUpdate(m);
    return m;
}

}  // namespace

VxMaterial* VxRndrMaskMaterial(int which) { return which == 0 || which == 1 ? g_mask[which] : nullptr; }

void VxRndrMaskQuad2D(f32 x, f32 y, f32 width, f32 height, f32 u0, f32 v0, f32 u1, f32 v1, s32 texture) {
    if (!g_mask[0]) g_mask[0] = MakeMaskMaterial(VX_RF2_STENCIL_MASK_CLEAR);
    if (!g_mask[1]) g_mask[1] = MakeMaskMaterial(VX_RF2_STENCIL_MASK_SET);
    if (!g_mask[0] || !g_mask[1]) {
        VX_WARNING("VxRndrMaskQuad2D: the mask materials could not be made");
        return;
    }
    if (texture < 0 || texture > 0x7FFF) {
        VX_WARNING("VxRndrMaskQuad2D: texture id %d refused", texture);
        return;
    }
    if (g_mask[1]->texture != (s16)texture) {
        g_mask[1]->texture = (s16)texture;
        VxMaterialUpdate(g_mask[1]);
    }
    static const f32 kNoUv[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const f32 uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    VxRndrPush2DCoordMode(kModes[0]);
    StripRect(g_mask[0], x, y, width, height, 0, kNoUv);
    StripRect(g_mask[1], x, y, width, height, 0, uv);
    VxRndrPop2DCoordMode();
}

void VxRndrMaskedStageBegin() {
    VxRenderStageEnd();
    VxRenderStageBegin(0, 0, 0);
    VxRndrPendingStage.word[VX_STAGE_MASKED] = 1;
}

void VxRndrMaskedStageEnd() {
    VxRenderStageEnd();
    VxRenderStageBegin(0, 0, 0);
}

void VxRndrDrawOverlay(s32 texture, f32 maskX, f32 maskY, f32 maskWidth, f32 maskHeight, f32 imageX, f32 imageY,
                       f32 imageWidth, f32 imageHeight, s32 modeIndex) {
    if (modeIndex < 0 || modeIndex >= VX_OVERLAY_MODES) {
        VX_WARNING("VxRndrDrawOverlay: coordinate mode index %d outside the %d modes", modeIndex, VX_OVERLAY_MODES);
        return;
    }
    VxMaterial* mask = g_overlay[0];
    VxMaterial* picture = g_overlay[1];
    if (!mask || !picture) {
        VX_WARNING("VxRndrDrawOverlay: the overlay materials were not made");
        return;
    }
    if (texture < 0 || texture > 0x7FFF) {
        VX_WARNING("VxRndrDrawOverlay: texture id %d refused", texture);
        return;
    }
    picture->texture = (s16)texture;
    VxMaterialUpdate(picture);
    VxRenderStageReset(1);
    static const f32 kNoUv[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    static const f32 kCornersUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    VxRndrPush2DCoordMode(kModes[modeIndex]);
    StripRect(mask, maskX, maskY, maskWidth, maskHeight, 0, kNoUv);
    VxRndrPop2DCoordMode();
    VxRndrPush2DCoordMode(kModes[modeIndex]);
    StripRect(picture, imageX, imageY, imageWidth, imageHeight, FloatBits(1.0f), kCornersUv);
    VxRndrPop2DCoordMode();
    VxRenderStageEnd();
}
