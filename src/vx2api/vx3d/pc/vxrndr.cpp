// The render-state block.
//
// Shaders need more than the material: the lights, the camera, fog, a tint,
// vertex-group states and a cull flip. All of it lives in one block. Drawing
// is recorded, not executed, so the setters never touch the device: each
// bumps its part's revision and the global revision and drops its part's
// snapshot. When a display list receives geometry, VxRndrEmitStateChanges
// compares the block's revisions with the list's record of what it last
// received (one comparison when nothing changed), copies each changed part
// once into the command stream as an immutable snapshot (shared by every
// list until the part changes again) and links a state item pointing at it
// into the list. The draw handlers load the snapshots into the device.
//
// Snapshots live in the stream and die with its frame: the frame draw
// invalidates them first. A snapshot that does not fit the stream is not
// written; the emit stops there and leaves the parts it did not send marked
// as unsent.
//
// The block also reads the current camera and viewport through a source the
// camera module registers (the scene side lies above this library), and
// turns a material's render-flag word into device states.
#include "vx2api/vx3d/pc/vxrndr.h"

#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

VxRndrCameraSource g_source;

constexpr f32 kVirtualWidth = 640.0f;
constexpr f32 kVirtualHeight = 224.0f;

void Bump(VxRenderState* s, u16* part) {
    ++*part;
    ++s->rev.global;
}

// Each takes its record from the stream; null when the stream is full.
VxLightsSnapshot* WriteLights(const VxRenderState* s) {
    VxLightsSnapshot* l = (VxLightsSnapshot*)VxStreamTake(sizeof(VxLightsSnapshot));
    if (!l) return nullptr;
    l->ambient = VxVec4{s->ambient.x, s->ambient.y, s->ambient.z, 1.0f};
    for (int i = 0; i < 3; ++i) {
        l->colour[i] = VxVec4{s->lightColour[i].x, s->lightColour[i].y, s->lightColour[i].z, 1.0f};
        l->direction[i] = VxVec4{s->lightDirection[i].x, s->lightDirection[i].y, s->lightDirection[i].z, 1.0f};
    }
    l->shine = s->shine;
    for (int i = 0; i < 3; ++i) l->extra[i] = s->shineExtra[i];
    return l;
}

VxCameraSnapshot* WriteCamera(const VxRenderState* s) {
    VxCameraSnapshot* c = (VxCameraSnapshot*)VxStreamTake(sizeof(VxCameraSnapshot));
    if (!c) return nullptr;
    // The key changes with every snapshot: the frame counter enters it.
    c->key = (u32)((s32)(s16)s->rev.camera + 5) * (u32)(s->rev.global + 13) + VxSys.frameCounter;
    c->view = s->view;
    std::memset(&c->projection, 0, sizeof c->projection);
    for (int i = 0; i < 5; ++i) c->projection.m[VX_PROJ_TERMS[i]] = s->projection[i];
    for (int i = 0; i < 4; ++i) c->viewport[i] = s->viewport[i];
    return c;
}

VxFogSnapshot* WriteFog(const VxRenderState* s) {
    VxFogSnapshot* f = (VxFogSnapshot*)VxStreamTake(s->fogEnable ? sizeof(VxFogSnapshot) : 4);
    if (!f) return nullptr;
    f->enable = s->fogEnable;
    if (s->fogEnable) {
        f->colour = s->fogColour;
        f->start = s->fogStart;
        f->end = s->fogEnd;
        f->fourth = s->fogFourth;
    }
    return f;
}

// The vertex groups: count, second byte, then the values as floats padded
// to whole vectors of four.
u32* WriteVertexGroups(const VxVertexGroups* t) {
    u32 n = t->count;
    u32 floats = (n + 3) & ~3u;
    u32* w = (u32*)VxStreamTake(8 + floats * 4);
    if (!w) return nullptr;
    w[0] = n;
    w[1] = t->second;
    f32* v = (f32*)(w + 2);
    const s8* values = t->values;
    for (u32 i = 0; i < floats; ++i) v[i] = (i < n && values) ? (f32)values[i] : 0.0f;
    return w;
}

void SetRS(D3dRenderState state, u32 value) { d3dSetRenderState(state, value); }

}  // namespace

VxRenderState VxRndrState;
VxRndrDrawState VxRndrDraw = {{1, 1, 1, 1}, -1.0f, 0xFFFFFFFFu, 0, -1, 0, 0};

void VxRndrSetCameraSource(const VxRndrCameraSource* source) { g_source = source ? *source : VxRndrCameraSource{}; }

const VuMtx* VxRndrCameraView() { return g_source.view ? g_source.view() : &VxMtxIdentity; }

void VxRenderStateInit() {
    VxRenderState& s = VxRndrState;
    std::memset(&s, 0, sizeof s);
    VxMtxSetIdentity(&s.view);
    VxMtxSetIdentity(&s.shine);
    s.fogEnable = 0;
    VxRndrDraw = VxRndrDrawState{{1, 1, 1, 1}, -1.0f, 0xFFFFFFFFu, 0, -1, 0, 0};
    VxRndrUpdateCameraState();
}

void VxRenderStateCopy(VxRenderState* destination) {
    if (!destination) return;
    *destination = VxRndrState;
    destination->lightsSnapshot = nullptr;
    destination->cameraSnapshot = nullptr;
    destination->fogSnapshot = nullptr;
    destination->tintSnapshot = nullptr;
}

namespace {

void ClearCaches(VxRenderState* s) {
    s->lightsSnapshot = nullptr;
    s->cameraSnapshot = nullptr;
    s->fogSnapshot = nullptr;
    s->tintSnapshot = nullptr;
    s->cullFlipSnapshot = nullptr;
    s->tintEnable = 0;
    s->spareCache = 0;
}

}  // namespace

void VxRenderStateResetCaches(VxRenderState* record) {
    if (!record) return;
    ClearCaches(record);
    // Stale revisions are those of a list that received nothing.
    VxRenderStateResetSent(&VxRndrState.rev);
}

void VxRenderStateInvalidate() {
    ClearCaches(&VxRndrState);
    VxRenderStateResetSent(&VxRndrState.rev);
}

void VxRenderStateResetSent(VxRenderRevisions* sent) {
    if (!sent) return;
    sent->word0 = 0;
    sent->word1 = -1;
    sent->global = 0xFFFFFFFFu;
    sent->lights = 0xFFFF;
    sent->camera = 0xFFFF;
    sent->fog = 0xFFFF;
    sent->tint = 0xFFFF;
}

namespace {

// Links a call item for data (or for the 16 bytes behind it when data is
// null) in front of the list's chain end; 0 when the list has no chain end
// or the stream is full.
int AddItem(VxDisplayBatch* list, u8 opcode, void* data, void** payloadOut) {
    if (!list || !list->currentTail || !list->returnItem) {
        VX_WARNING("VxDListAddStateItem: a list without a chain end gets no state item %u", opcode);
        return 0;
    }
    VxDListItem* items = VxDListReserveWithData(list, 1, data ? 0 : (u32)sizeof(VxDListItem));
    if (!items) return 0;
    void* payload = data ? data : (void*)&items[2];
    VxDListItemSet(&items[0], opcode, VX_DLIST_CALL, payload);
    if (payloadOut) *payloadOut = payload;
    return 1;
}

int SendVertexGroups(VxDisplayBatch* list, VxRenderState* state, VxRenderRevisions* sent) {
    if (state->vertexGroups) {
        u32* w = WriteVertexGroups(state->vertexGroups);
        if (!w || !AddItem(list, VX_OP_VERTEX_GROUPS, w, nullptr)) return 0;
    }
    sent->vertexGroups = state->rev.vertexGroups;
    return 1;
}

}  // namespace

void* VxDListAddStateItem(VxDisplayBatch* list, u8 opcode, void* data) {
    void* payload = nullptr;
    if (!AddItem(list, opcode, data, &payload)) return nullptr;
    return data ? nullptr : payload;
}

void VxRndrEmitStateChanges(VxDisplayBatch* list, VxRenderState* state) {
    if (!state || !list) return;
    VxRenderRevisions* sent = list->stateCache;
    if (!sent || state->rev.global == sent->global) return;
    if (state->rev.lights != sent->lights) {
        if (!state->lightsSnapshot) state->lightsSnapshot = WriteLights(state);
        if (!state->lightsSnapshot || !AddItem(list, VX_OP_LIGHTS, state->lightsSnapshot.Get(), nullptr)) return;
        sent->lights = state->rev.lights;
    }
    if (state->rev.camera != sent->camera) {
        if (!state->cameraSnapshot) state->cameraSnapshot = WriteCamera(state);
        if (!state->cameraSnapshot || !AddItem(list, VX_OP_CAMERA, state->cameraSnapshot.Get(), nullptr)) return;
        sent->camera = state->rev.camera;
    }
    if (state->rev.fog != sent->fog) {
        if (!state->fogSnapshot) state->fogSnapshot = WriteFog(state);
        if (!state->fogSnapshot || !AddItem(list, VX_OP_FOG, state->fogSnapshot.Get(), nullptr)) return;
        sent->fog = state->rev.fog;
    }
    if (state->rev.tint != sent->tint) {
        if (!state->tintSnapshot) {
            f32* t = (f32*)VxStreamTake(4);
            if (t) *t = state->tintEnable ? state->tintValue : 1.0f;
            state->tintSnapshot = t;
        }
        if (!state->tintSnapshot || !AddItem(list, VX_OP_TINT, state->tintSnapshot.Get(), nullptr)) return;
        sent->tint = state->rev.tint;
    }
    if (state->rev.cullFlip != sent->cullFlip) {
        if (!state->cullFlipSnapshot) {
            u32* w = (u32*)VxStreamTake(4);
            if (w) *w = state->cullFlip;
            state->cullFlipSnapshot = w;
        }
        if (!state->cullFlipSnapshot || !AddItem(list, VX_OP_CULL_FLIP, state->cullFlipSnapshot.Get(), nullptr))
            return;
        sent->cullFlip = state->rev.cullFlip;
    }
    // Vertex groups have no cache: a fresh snapshot every time they changed.
    if (state->rev.vertexGroups != sent->vertexGroups && !SendVertexGroups(list, state, sent)) return;
    sent->global = state->rev.global;
}

void VxRndrEmitVertexGroupChanges(VxDisplayBatch* list, VxRenderState* state) {
    if (!state || !list || !list->stateCache) return;
    VxRenderRevisions* sent = list->stateCache;
    if (state->rev.vertexGroups != sent->vertexGroups) SendVertexGroups(list, state, sent);
}

void VxRndrUpdateCameraState() {
    VxRenderState& s = VxRndrState;
    s.view = *VxRndrCameraView();
    VuMtx proj;
    if (g_source.projection)
        proj = *g_source.projection();
    else
        VxMtxSetIdentity(&proj);
    for (int i = 0; i < 5; ++i) s.projection[i] = proj.m[VX_PROJ_TERMS[i]];
    f32 x = 0, y = 0, w = 0, h = 0;
    if (g_source.viewportPos) g_source.viewportPos(&x, &y);
    if (g_source.viewportSize) g_source.viewportSize(&w, &h);
    f32 sw = g_source.screenWidth ? (f32)g_source.screenWidth() : 0.0f;
    f32 sh = g_source.screenHeight ? (f32)g_source.screenHeight() : 0.0f;
    s.viewport[0] = x * sw / kVirtualWidth;
    s.viewport[1] = y * sh / kVirtualHeight;
    s.viewport[2] = w * sw / kVirtualWidth;
    s.viewport[3] = h * sh / kVirtualHeight;
    Bump(&s, &s.rev.camera);
    s.cameraSnapshot = nullptr;
}

void VxRndrSetTint(u32 enable, u32, f32 value, u32, u32 third) {
    VxRenderState& s = VxRndrState;
    s.tintEnable = enable;
    s.tintValue = value;
    s.tintThird = third;
    Bump(&s, &s.rev.tint);
    s.tintSnapshot = nullptr;
}

void VxRndrSetFogEnable(u32 value) {
    VxRenderState& s = VxRndrState;
    s.fogEnable = value;
    Bump(&s, &s.rev.fog);
    s.fogSnapshot = nullptr;
}

void VxRndrSetFog(f32 start, f32 end, u32 colour, f32 fourth) {
    VxRenderState& s = VxRndrState;
    s.fogStart = start;
    s.fogEnd = end;
    s.fogColour = colour;
    s.fogFourth = fourth;
    Bump(&s, &s.rev.fog);
    s.fogSnapshot = nullptr;
}

void VxRndrSetVertexGroups(const VxVertexGroups* table) {
    VxRenderState& s = VxRndrState;
    s.vertexGroups = table;
    Bump(&s, &s.rev.vertexGroups);
}

VxRndrSettings VxRndrDrawSettings;

void VxRndrSetOffsetTable(s32 count, const VxVec4* entries) {
    VxRndrDrawSettings.offsetCount = count;
    VxRndrDrawSettings.offsetEntries = entries;
}

void VxRndrSetObjectTint(u32 enable, f32 value) {
    if (enable) {
        VxRndrDrawSettings.objectTintEnable = enable;
        VxRndrDrawSettings.objectTintValue = value;
    } else {
        VxRndrDrawSettings.objectTintEnable = 0;
    }
}

void VxRndrSetDepthMode(s32 mode) {
    VxRndrDraw.depthMode = mode;
    switch (mode) {
    case 0:
        SetRS(D3DRS_ZENABLE, 1);
        SetRS(D3DRS_ZWRITEENABLE, 1);
        SetRS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        break;
    case 1:
        SetRS(D3DRS_ZENABLE, 1);
        SetRS(D3DRS_ZWRITEENABLE, 0);
        SetRS(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        break;
    case 2:
        SetRS(D3DRS_ZENABLE, 1);
        SetRS(D3DRS_ZWRITEENABLE, 1);
        SetRS(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        break;
    case 3: SetRS(D3DRS_ZENABLE, 0); break;  // write and compare as the last mode left them
    default: break;
    }
}

namespace {

void StageStencil() {
    if (VxRndrDraw.maskedStage) {
        SetRS(D3DRS_STENCILENABLE, 1);
        SetRS(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        SetRS(D3DRS_STENCILREF, VX_STENCIL_MASK_BIT);
        SetRS(D3DRS_STENCILMASK, VX_STENCIL_MASK_BIT);
        SetRS(D3DRS_STENCILWRITEMASK, 0);
        SetRS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        SetRS(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        SetRS(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        SetRS(D3DRS_TWOSIDEDSTENCILMODE, 0);
    } else {
        SetRS(D3DRS_STENCILENABLE, 0);
    }
}

// A mask material writes the mask bit and nothing else: every pixel it
// draws (clear), or those that pass its alpha test (set).
void MaskStencil(u32 set) {
    SetRS(D3DRS_STENCILENABLE, 1);
    SetRS(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    SetRS(D3DRS_STENCILREF, set ? VX_STENCIL_MASK_BIT : 0);
    SetRS(D3DRS_STENCILMASK, 0xFF);
    SetRS(D3DRS_STENCILWRITEMASK, VX_STENCIL_MASK_BIT);
    SetRS(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    SetRS(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
    SetRS(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    SetRS(D3DRS_TWOSIDEDSTENCILMODE, 0);
}

}  // namespace

void VxRndrSetMaskedStage(u32 masked) {
    VxRndrDraw.maskedStage = masked ? 1 : 0;
    VxRndrDraw.stencilByMaterial = 0;
    StageStencil();
}

void VxRndrApplyMaterialStates(const VxMaterial* material) {
    if (!material) return;
    const u32 rf = material->renderFlags;
    if (material->flags2 & (VX_RF2_STENCIL_MASK_CLEAR | VX_RF2_STENCIL_MASK_SET)) {
        MaskStencil((material->flags2 & VX_RF2_STENCIL_MASK_SET) != 0);
        VxRndrDraw.stencilByMaterial = 1;
    } else if (VxRndrDraw.stencilByMaterial) {
        VxRndrDraw.stencilByMaterial = 0;
        StageStencil();
    }
    const u32 blend = rf & VX_RF_BLEND_MASK;
    const u32 ref = (rf >> VX_RF_ALPHAREF_SHIFT) & 0xFF;
    VxRndrSetDepthMode((s32)((rf >> VX_RF_DEPTH_SHIFT) & 3));

    const u32 alphaMode = (rf >> VX_RF_ALPHATEST_SHIFT) & 7;
    if (material->flags2 & VX_RF2_FORCE_ALPHATEST) {
        SetRS(D3DRS_ALPHATESTENABLE, 1);
        SetRS(D3DRS_ALPHAREF, 2);
        SetRS(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    } else if (alphaMode >= 2) {
        SetRS(D3DRS_ALPHATESTENABLE, 1);
        SetRS(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        SetRS(D3DRS_ALPHAREF, alphaMode == 5 ? ref : 0);
    } else {
        SetRS(D3DRS_ALPHATESTENABLE, 0);
    }

    int colourOff = 0;
    switch (blend) {
    case 0: SetRS(D3DRS_ALPHABLENDENABLE, 0); break;
    case 1:
        SetRS(D3DRS_ALPHABLENDENABLE, 1);
        SetRS(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        SetRS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        SetRS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case 2:
        SetRS(D3DRS_ALPHABLENDENABLE, 1);
        SetRS(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        SetRS(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        SetRS(D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case 3:
        SetRS(D3DRS_ALPHABLENDENABLE, 1);
        SetRS(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT);
        SetRS(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        SetRS(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        break;
    case 10:
        SetRS(D3DRS_ALPHABLENDENABLE, 0);
        SetRS(D3DRS_ALPHATESTENABLE, 1);
        SetRS(D3DRS_ALPHAREF, ref);
        SetRS(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        break;
    case 13: colourOff = 1; break;  // blending as it was; colour not written
    default: break;
    }

    const u32 flip = VxRndrDraw.cullFlip;
    switch ((rf >> VX_RF_CULL_SHIFT) & 3) {
    case 0: SetRS(D3DRS_CULLMODE, flip ? D3DCULL_CW : D3DCULL_CCW); break;
    case 1: SetRS(D3DRS_CULLMODE, flip ? D3DCULL_CCW : D3DCULL_CW); break;
    case 2: SetRS(D3DRS_CULLMODE, D3DCULL_NONE); break;
    default: break;
    }

    VxPcSetColourWriteMask(colourOff, (rf & VX_RF_ALPHA_WRITE) ? 0 : 1, VX_PC_TARGET_MAIN);

    for (f32& t : VxRndrDraw.tint) t = 1.0f;
    // The runtime constants are the shader builder's; until it registers,
    // the tint is not loaded.
    if (VxRndrGetHooks()->loadTint) VxRndrGetHooks()->loadTint(VxRndrDraw.tint);
    VxRndrDraw.lastMatrixOpacity = -1.0f;
}
