// Draw handlers by display-list opcode.
//
// The walker hands each call item's data to the handler its current table
// holds for the opcode. There are two tables of 44 entries (opcodes 128 to
// 171): the normal one serves every colour pass; the depth-only one serves
// the passes that only lay depth, and has no entry for what such a pass
// does not draw (sprites, lights, the camera, screen geometry, tints, fog,
// particles, the cull flip). The handlers bind materials and their
// programs, load matrices, lights, the camera, fog and the other state
// snapshots of the render-state block into shader constants, and issue the
// draws. The programs and the constants are the shader runtime's, which
// lies above this library and registers its entries in the renderer hooks;
// a missing entry is skipped.
//
// Between items the handlers keep the current material, whether a program
// is bound (geometry is drawn only then), the current tint, the opacity of
// the last world matrix, the key of the last camera snapshot and the cull
// flip. A camera snapshot whose key repeats the last is not loaded again.
// Data in the stream is read, never changed: a list may be walked by more
// than one pass.
#include "vx2api/vx3d/pc/vxdraw.h"

#include <cmath>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhelp.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr u32 kImmediateStride = sizeof(VxImmVertex);
constexpr f32 kPointSize = 32.0f;
constexpr u32 kVertexGroupVectors = VX_VERTEX_GROUP_VECTORS;
// Registers the built-in material sets read, and those of the face-on
// transforms.
constexpr u32 kSetViewProj = 0;
constexpr u32 kSetView = 12;
constexpr u32 kSetFog = 48;
constexpr u32 kFaceOnMatrix = 80;
constexpr u32 kFaceOnScale = 84;
constexpr u32 kFaceOnFacing = 85;
constexpr u32 kFaceOnTranslation = 89;

VxMaterial* g_material;
int g_bound;
int g_builtinSet;  // the bound programs are a built-in set's: the camera in registers
const VxDListHandler* g_table;

// Stream 0 and the indices as this walk last bound them: strips from the
// same buffers (the common case, a scene's draws share its few buffers)
// bind them once. Forgotten at the start of every walk and after every
// draw or bind that changes them behind this record.
struct Streams {
    D3d9VertexBuffer* vertices;
    u32 stride;
    D3d9IndexBuffer* indices;
    int known;
};
Streams g_streams;

void BindStrip(D3d9VertexBuffer* vertices, u32 stride, D3d9IndexBuffer* indices) {
    Streams& s = g_streams;
    if (!s.known || s.vertices != vertices || s.stride != stride) d3dSetStreamSource(0, vertices, 0, stride);
    if (!s.known || s.indices != indices) d3dSetIndices(indices);
    s = Streams{vertices, stride, indices, 1};
}

const VxRndrHooks* H() { return VxRndrGetHooks(); }

void SetUniform(int u, const f32* data) {
    if (H()->setUniform) H()->setUniform(u, data);
}
void SetUniformRaw(int u, u32 offset, u32 count, const f32* data) {
    if (H()->setUniformRaw && count) H()->setUniformRaw(u, offset, count, data);
}
void LoadTint(const f32* tint) {
    if (H()->loadTint) H()->loadTint(tint);
}

u32 FloatBits(f32 f) {
    u32 w;
    std::memcpy(&w, &f, 4);
    return w;
}

void Transposed(f32* out, const VuMtx* m) {
    VuMtx t;
    VxMtxTranspose(&t, m);
    std::memcpy(out, t.m, sizeof t.m);
}

// A built-in material set: its declaration and programs bound directly (the
// runtime is told that none of its programs is current), the camera below
// shader level 4, and the material's texture at stage 0.
void BindBuiltinSet(int set, const VxMaterial* m) {
    if (H()->shaderSetCurrent) H()->shaderSetCurrent(nullptr);
    const VxBuiltinMaterialSet* s = VxBuiltinGetMaterialSet(set);
    if (!s) {
        g_bound = 0;
        g_builtinSet = 0;
        return;
    }
    d3dSetVertexDeclaration(s->declaration);
    d3dSetVertexShader(s->vertexShader);
    d3dSetPixelShader(s->pixelShader);
    g_bound = s->vertexShader && s->pixelShader;
    g_builtinSet = g_bound;
    if (VxPcShaderLevel != 4) {
        const VxRndrDeviceState* ds = VxRndrGetDeviceState();
        VuMtx m4;
        f32 r[16];
        std::memcpy(m4.m, ds->viewProjection.m, sizeof m4.m);
        Transposed(r, &m4);
        d3dSetVertexShaderConstantF(kSetViewProj, r, 4);
        std::memcpy(m4.m, ds->view.m, sizeof m4.m);
        Transposed(r, &m4);
        d3dSetVertexShaderConstantF(kSetView, r, 4);
        const f32 zero[4] = {0, 0, 0, 0};
        d3dSetVertexShaderConstantF(kSetFog, zero, 1);
        d3dSetPixelShaderConstantF(0, zero, 1);
    }
    const VxTexture* t = m->texture > 0 ? VxTexGetRecord(m->texture) : nullptr;
    d3dSetTexture(0, t ? t->texture.Get() : nullptr);
}

// Immediate vertices behind a header, by type; 2D primitives draw fewer
// types and need more vertices for lists and strips.
// Screen primitives are placed by the 2D view alone: their world is the
// identity. It is loaded for each, since the registers hold whatever the
// last 3D object left (or nothing, when no 3D object came before).
void LoadScreenWorld() {
    static const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SetUniform(VX_UNIFORM_WORLD, kIdentity);
}

// A projection as the sub-window adjusts it: its scale, then its offset.
void SubWindowAdjust(VuMtx* out, const VuMtx* projection) {
    const VxSubWindow& sub = VxRndrSub;
    VuMtx scale = VxMtxIdentity;
    scale.m[0] = sub.scaleX;
    scale.m[5] = sub.scaleY;
    VuMtx shift = VxMtxIdentity;
    shift.m[12] = sub.offsetX;
    shift.m[13] = sub.offsetY;
    VxMtxMulD3DX(out, projection, &scale);
    VxMtxMulD3DX(out, out, &shift);
}

// Screen primitives are in the screen's -1..1 already (the 2D mapping put
// them there): the camera's view and projection are not theirs, only the
// sub-window's scale and offset, which every picture of a tile takes. The
// camera comes back after each, for the 3D draws that follow in the list.
void LoadScreenView(bool on) {
    VuMtx m = VxMtxIdentity;
    if (on) {
        SubWindowAdjust(&m, &VxMtxIdentity);
    } else {
        std::memcpy(m.m, VxRndrGetDeviceState()->viewProjection.m, sizeof m.m);
    }
    if (g_builtinSet) {
        if (VxPcShaderLevel == 4) return;
        f32 r[16];
        Transposed(r, &m);
        d3dSetVertexShaderConstantF(kSetViewProj, r, 4);
    } else {
        SetUniform(VX_UNIFORM_VIEW_PROJ, m.m);
    }
}

// Screen primitives sit at the front of the picture, over everything drawn
// before them (text of a depth-tested material included): their depth test
// passes while they are drawn, and the material's test comes back after.
void ScreenDepthFront(bool on) {
    const s32 mode = VxRndrDraw.depthMode;
    if (mode != 0 && mode != 1) return;
    d3dSetRenderState(D3DRS_ZFUNC, on ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL);
}

void DrawImmediate(const VxGeomPrim* p, int screen) {
    const u32 n = p->vertexCount;
    const void* v = VxGeomPrimVertices(p);
    D3dPrimitiveType type = D3DPT_TRIANGLELIST;
    u32 count = 0;
    switch (p->type) {
    case VX_PRIM_RECTANGLES:
        if (!screen) return;
        [[fallthrough]];
    case VX_PRIM_TRIANGLES:
        if (screen && n <= 2) return;
        count = n / 3;
        break;
    case VX_PRIM_TRISTRIP:
        if (n < 3) return;
        type = D3DPT_TRIANGLESTRIP;
        count = n - 2;
        break;
    case VX_PRIM_LINES:
        if (screen && n <= 1) return;
        type = D3DPT_LINELIST;
        count = n / 2;
        break;
    case VX_PRIM_LINESTRIP:
        if (n < 2) return;
        type = D3DPT_LINESTRIP;
        count = n - 1;
        break;
    case VX_PRIM_TRIFAN:
        if (screen || n < 3) return;
        type = D3DPT_TRIANGLEFAN;
        count = n - 2;
        break;
    case VX_PRIM_POINTS:
        if (screen) {
            LoadScreenWorld();
            LoadScreenView(true);
        }
        d3dSetRenderState(D3DRS_POINTSIZE, FloatBits(kPointSize));
        d3dDrawPrimitiveUP(D3DPT_POINTLIST, n, v, kImmediateStride);
        d3dSetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
        if (screen) LoadScreenView(false);
        VxRndrDrawForgetStreams();  // a user-pointer draw unbinds them
        return;
    default: return;
    }
    if (!count) return;
    if (screen) {
        LoadScreenWorld();
        LoadScreenView(true);
        ScreenDepthFront(true);
    }
    d3dDrawPrimitiveUP(type, count, v, kImmediateStride);
    if (screen) {
        ScreenDepthFront(false);
        LoadScreenView(false);
    }
    VxRndrDrawForgetStreams();
}

void DrawPrim(void* data, int screen) {
    const VxGeomPrim* p = (const VxGeomPrim*)data;
    if (!p || !g_bound || p->vertexCount == 0) return;
    if (p->type == VX_PRIM_STRIP_A || p->type == VX_PRIM_STRIP_B) {
        const u32 triangles = VxGeomPrimCount(p);
        if (screen || !triangles) return;
        BindStrip(p->vertexBuffer[0], p->stride, p->indexBuffer);
        d3dDrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, (s32)p->baseVertex, 0, p->vertexCount, p->startIndex, triangles);
        return;
    }
    DrawImmediate(p, screen);
}

// A world matrix whose element 15 carries the draw's opacity.
void LoadWorld(const f32* data, int transposed) {
    const f32 a = data[15];
    VxRndrDrawState& d = VxRndrDraw;
    if (a != d.lastMatrixOpacity) {
        if (a >= 1.0f) {
            if (g_material) VxRndrSetDepthMode((s32)((g_material->renderFlags >> VX_RF_DEPTH_SHIFT) & 3));
            LoadTint(d.tint);
        } else {
            VxRndrSetDepthMode(1);  // test on, writes off, less-or-equal
            const f32 tint[4] = {d.tint[0], d.tint[1], d.tint[2], d.tint[3] * a};
            LoadTint(tint);
        }
        if (VxPcShaderLevel == 4) d.lastMatrixOpacity = a;
    }
    f32 m[16];
    std::memcpy(m, data, sizeof m);
    m[15] = 1.0f;
    if (transposed)
        SetUniformRaw(VX_UNIFORM_WORLD, 0, 4, m);
    else
        SetUniform(VX_UNIFORM_WORLD, m);
}

struct Table {
    VxDListHandler h[VX_OP_COUNT];
    constexpr void Set(int opcode, VxDListHandler fn) { h[opcode - VX_OP_FIRST] = fn; }
};

constexpr Table MakeNormal() {
    Table t{};
    t.Set(VX_OP_MTL, VxDrawMaterial);
    t.Set(VX_OP_GEOMCALL, VxDrawPrim);
    t.Set(VX_OP_MTXLOAD, VxDrawMatrix);
    t.Set(VX_OP_DYNAMIC_GEOMETRY, VxDrawPrim);
    t.Set(VX_OP_TRANSFORM_REF, VxDrawMatrixRef);
    t.Set(VX_OP_FACEON, VxDrawFaceOn);
    t.Set(VX_OP_FACEON_TRANSFORM, VxDrawFaceOnTransform);
    t.Set(VX_OP_GEOMCALL2D, VxDrawPrim2D);
    t.Set(VX_OP_LIGHTS, VxDrawLights);
    t.Set(VX_OP_SKINNED_GEOMCALL, VxDrawPrim);
    t.Set(VX_OP_SKIN_PALETTE, VxDrawSkinMatrices);
    t.Set(VX_OP_CAMERA, VxDrawCamera);
    t.Set(VX_OP_TINT, VxDrawTint);
    t.Set(VX_OP_FOG, VxDrawFog);
    t.Set(VX_OP_VERTEX_RUN, VxDrawVertexRun);
    t.Set(VX_OP_VERTEX_GROUPS, VxDrawVertexGroups);
    t.Set(VX_OP_OFFSET_TABLE, VxDrawOffsetTable);
    t.Set(VX_OP_CULL_FLIP, VxDrawCullFlip);
    return t;
}

// What a pass that only lays depth draws.
constexpr Table MakeDepth() {
    Table t{};
    t.Set(VX_OP_MTL, VxDrawMaterialDepth);
    t.Set(VX_OP_GEOMCALL, VxDrawPrim);
    t.Set(VX_OP_MTXLOAD, VxDrawMatrix);
    t.Set(VX_OP_DYNAMIC_GEOMETRY, VxDrawPrim);
    t.Set(VX_OP_TRANSFORM_REF, VxDrawMatrixRef);
    t.Set(VX_OP_SKINNED_GEOMCALL, VxDrawPrim);
    t.Set(VX_OP_SKIN_PALETTE, VxDrawSkinMatrices);
    t.Set(VX_OP_VERTEX_GROUPS, VxDrawVertexGroups);
    t.Set(VX_OP_OFFSET_TABLE, VxDrawOffsetTable);
    return t;
}

constexpr Table kNormalTable = MakeNormal();
constexpr Table kDepthTable = MakeDepth();
const VxDListHandler* const kNormal = kNormalTable.h;
const VxDListHandler* const kDepth = kDepthTable.h;

// The snapshot's pixels were turned into virtual units and back in floats,
// so a whole number can arrive a hair under it, which a plain cut would
// take a row or column from; anything truly inside a pixel is cut as before.
constexpr f32 kPixelSnap = 1.0f / 256.0f;

s32 SnapshotPixels(f32 value) {
    const f32 nearest = std::nearbyint(value);
    return (s32)(std::fabs(value - nearest) < kPixelSnap ? nearest : value);
}

}  // namespace

// ---- tables and state ----

void VxRndrSetDListMode(s32 mode) {
    if (const VxDListHandler* t = VxRndrDListTable(mode)) g_table = t;
}

const VxDListHandler* VxRndrGetDListTable() { return g_table ? g_table : kNormal; }

const VxDListHandler* VxRndrDListTable(s32 mode) {
    return mode == VX_DLIST_MODE_NORMAL ? kNormal : mode == VX_DLIST_MODE_DEPTH ? kDepth : nullptr;
}

VxMaterial* VxRndrCurrentMaterial() { return g_material; }
int VxRndrShaderBound() { return g_bound; }

void VxRndrDrawHandlersReset() {
    g_material = nullptr;
    g_bound = 0;
    g_builtinSet = 0;
    g_table = kNormal;
    g_streams = Streams{};
}

void VxRndrDrawForgetStreams() { g_streams.known = 0; }

// ---- materials ----

void VxDrawMaterial(void* data) {
    VxMaterial* m = (VxMaterial*)data;
    if (!m) return;
    const VxRndrHooks* h = H();
    ShaderRecord* shader = h->shaderFromHandle && m->attributes.vertexProgram > 0 ? h->shaderFromHandle(m->attributes.vertexProgram)
                                                                          : nullptr;
    g_material = m;
    ShaderRecord* program = nullptr;
    if (m->flags2 & (VX_MTL2_SET2 | VX_MTL2_SET1)) {
        BindBuiltinSet((m->flags2 & VX_MTL2_SET2) ? 2 : 1, m);
    } else if (shader) {
        if (h->shaderUploadMaterial) h->shaderUploadMaterial(shader, m);
        if (h->shaderBind) h->shaderBind(shader);
        d3dSetVertexDeclaration(m->declaration);
        g_bound = 1;
        g_builtinSet = 0;
        program = shader;
    } else {
        if (h->shaderBind) h->shaderBind(nullptr);
        g_bound = 0;
        g_builtinSet = 0;
        if (!VxMaterialIsDynamic(m)) BindBuiltinSet(3, m);
    }
    VxRndrApplyMaterialStates(m);
    const u32 out = program && h->shaderOutputFlags ? h->shaderOutputFlags(program) : 0;
    const int second = (out & (VX_SHADER_OUT_NORMAL | VX_SHADER_OUT_GLOW)) ? 0 : 1;
    const int third = (out & VX_SHADER_OUT_DEPTH) ? 0 : 1;
    VxPcSetColourWriteMask(second, second, VX_PC_TARGET_SECOND);
    VxPcSetColourWriteMask(third, third, VX_PC_TARGET_SHADOW);
    if (VxPcShaderLevel != 4 && program) {
        if (h->shaderHasUniform && h->shaderHasUniform(program, VX_UNIFORM_VERTEX_GROUP_STATES)) {
            f32 ones[kVertexGroupVectors * 4];
            for (f32& v : ones) v = 1.0f;
            SetUniform(VX_UNIFORM_VERTEX_GROUP_STATES, ones);
        }
        const VxRndrSettings& s = VxRndrDrawSettings;
        if (s.offsetEntries && s.offsetCount > 0) {
            const u32 n = s.offsetCount < (s32)VX_OFFSET_TABLE_LOADED ? (u32)s.offsetCount : VX_OFFSET_TABLE_LOADED;
            SetUniformRaw(VX_UNIFORM_OFFSET_TABLE, 0, n, &s.offsetEntries[0].x);
        }
    }
}

void VxDrawMaterialDepth(void* data) {
    VxMaterial* m = (VxMaterial*)data;
    if (!m) return;
    const VxRndrHooks* h = H();
    ShaderRecord* shader = h->shaderFromHandle && m->attributes.fragmentProgram > 0
                       ? h->shaderFromHandle(m->attributes.fragmentProgram)
                       : nullptr;
    if (!shader) return;
    g_material = m;
    // Every material with a depth program binds it, static scene materials
    // too: left to dynamic ones, a static caster drew into the map with the
    // last program bound, a colour program writing no depth.
    if (!(m->flags2 & (VX_MTL2_SET2 | VX_MTL2_SET1))) {
        if (h->shaderUploadMaterial) h->shaderUploadMaterial(shader, m);
        if (h->shaderBind) h->shaderBind(shader);
        d3dSetVertexDeclaration(m->declaration);
        g_bound = 1;
        g_builtinSet = 0;
    }
    VxRndrApplyMaterialStates(m);
}

// ---- geometry ----

void VxDrawPrim(void* data) { DrawPrim(data, 0); }
void VxDrawPrim2D(void* data) { DrawPrim(data, 1); }

void VxDrawFaceOn(void* data) {
    const VxSpritePrim* s = (const VxSpritePrim*)data;
    if (!s || !s->count) return;
    d3dSetStreamSource(0, s->vertexBuffer, 0, VX_SPRITE_STRIDE);
    VxRndrDrawForgetStreams();
    d3dDrawPrimitive(D3DPT_TRIANGLELIST, s->firstVertex, 2 * s->count);
}

void VxDrawVertexRun(void* data) {
    const VxVertexRun* r = (const VxVertexRun*)data;
    if (!r || r->vertexCount == 0) return;
    const u32 triangles = r->vertexCount / 3;
    const VxVertexRing& ring = VxRing;
    if (r->systemMemory) {
        if (r->ring >= VX_RING_SYSTEM_BUFFERS || !ring.system[r->ring]) {
            VX_WARNING("VxDrawVertexRun: no system buffer %u in the vertex ring", r->ring);
            return;
        }
        if ((u64)r->firstVertex + r->vertexCount > ring.capacity) {
            VX_WARNING("VxDrawVertexRun: vertices %u..%u lie outside a buffer of %u", r->firstVertex,
                       r->firstVertex + r->vertexCount, ring.capacity);
            return;
        }
        if (triangles)
            d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, ring.system[r->ring] + r->firstVertex * VX_RING_VERTEX_SIZE,
                               VX_RING_VERTEX_SIZE);
        VxRndrDrawForgetStreams();
        return;
    }
    if (r->ring >= VX_RING_DEVICE_BUFFERS) {
        VX_WARNING("VxDrawVertexRun: no device buffer %u in the vertex ring", r->ring);
        return;
    }
    d3dSetStreamSource(0, ring.device[r->ring], 0, VX_RING_VERTEX_SIZE);
    VxRndrDrawForgetStreams();
    if (triangles) d3dDrawPrimitive(D3DPT_TRIANGLELIST, r->firstVertex, triangles);
}

// ---- matrices ----

void VxDrawMatrix(void* data) {
    if (data) LoadWorld((const f32*)data, 0);
}

void VxDrawMatrixRef(void* data) {
    if (data) LoadWorld((const f32*)data, 1);
}

void VxDrawFaceOnTransform(void* data) {
    const VxFaceOnData* d = (const VxFaceOnData*)data;
    if (!d) return;
    VuMtx m = d->matrix;
    const f32 translation[4] = {m.m[12], m.m[13], m.m[14], 1.0f};
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
    f32 r[16];
    Transposed(r, &m);
    d3dSetVertexShaderConstantF(kFaceOnMatrix, r, 4);
    d3dSetVertexShaderConstantF(kFaceOnTranslation, translation, 1);
    const f32 scale[4] = {d->scale, 1.0f, 0.0f, 0.0f};
    d3dSetVertexShaderConstantF(kFaceOnScale, scale, 1);
    Transposed(r, &d->facing);
    d3dSetVertexShaderConstantF(kFaceOnFacing, r, 4);
}

void VxDrawSkinMatrices(void* data) {
    const VxSkinPalette* p = (const VxSkinPalette*)data;
    if (!p || !g_bound || !H()->setUniformMatrices) return;
    const u32 n = p->count < VX_SKIN_PALETTE_MAX ? p->count : VX_SKIN_PALETTE_MAX;
    VuMtx m[VX_SKIN_PALETTE_MAX];
    std::memcpy(m, p->matrices, n * sizeof(VuMtx));
    if (n) H()->setUniformMatrices(VX_UNIFORM_SKIN_MATRIX, 0, n, m[0].m);
}

// ---- state snapshots ----

void VxDrawLights(void* data) {
    const VxLightsSnapshot* l = (const VxLightsSnapshot*)data;
    if (!l) return;
    if (VxPcShaderLevel == 4) {
        SetUniform(VX_UNIFORM_LIGHT_PARAMS, &l->ambient.x);
        return;
    }
    SetUniform(VX_UNIFORM_SCENE_AMBIENT_COLOR, &l->ambient.x);
    for (int i = 0; i < 3; ++i) SetUniform(VX_UNIFORM_LIGHT_POSITION0 + i, &l->direction[i].x);
    for (int i = 0; i < 3; ++i) SetUniform(VX_UNIFORM_LIGHT_COLOR0 + i, &l->colour[i].x);
    SetUniform(VX_UNIFORM_PS2_SHINE_MTX, l->shine.m);
    VxVec sum{0, 0, 0};
    for (const VxVec4& d : l->direction) sum = VxVec{sum.x + d.x, sum.y + d.y, sum.z + d.z};
    VxVecNormalise(&sum, &sum);
    const f32 dir[4] = {sum.x, sum.y, sum.z, 0.0f};
    SetUniform(VX_UNIFORM_AVERAGE_LIGHT_DIR, dir);
    f32 colour[4] = {l->colour[0].x, l->colour[0].y, l->colour[0].z, 1.0f};
    for (int i = 1; i < 3; ++i) {
        colour[0] = VxFMax(colour[0], l->colour[i].x);
        colour[1] = VxFMax(colour[1], l->colour[i].y);
        colour[2] = VxFMax(colour[2], l->colour[i].z);
    }
    SetUniform(VX_UNIFORM_AVERAGE_LIGHT_COLOR, colour);
}

void VxDrawCamera(void* data) {
    const VxCameraSnapshot* c = (const VxCameraSnapshot*)data;
    if (!c || c->key == VxRndrDraw.lastCameraKey) return;
    VxRndrDraw.lastCameraKey = c->key;
    VxRndrLoadCamera(&c->view, &c->projection);
    VxRndrSetViewportRect(SnapshotPixels(c->viewport[0]), SnapshotPixels(c->viewport[1]), SnapshotPixels(c->viewport[2]),
                          SnapshotPixels(c->viewport[3]));
}

void VxRndrLoadCamera(const VuMtx* view, const VuMtx* projection) {
    if (!view || !projection) return;
    VuMtx adjusted;
    SubWindowAdjust(&adjusted, projection);

    VxRndrDeviceState* ds = VxRndrGetDeviceState();
    std::memcpy(ds->view.m, view->m, sizeof view->m);
    std::memcpy(ds->projection.m, adjusted.m, sizeof adjusted.m);
    VuMtx inverse = VxMtxIdentity;
    VxMtxInvert(&inverse, view);
    const f32 w = inverse.m[15] != 0.0f ? inverse.m[15] : 1.0f;
    ds->cameraPosition[0] = inverse.m[12] / w;
    ds->cameraPosition[1] = inverse.m[13] / w;
    ds->cameraPosition[2] = inverse.m[14] / w;
    ds->cameraPosition[3] = 1.0f;
    VuMtx viewProj;
    VxMtxMulD3DX(&viewProj, view, &adjusted);
    std::memcpy(ds->viewProjection.m, viewProj.m, sizeof viewProj.m);
    VuMtx inverseViewProj = VxMtxIdentity;
    VxMtxInvert(&inverseViewProj, &viewProj);
    std::memcpy(ds->inverseViewProjection.m, inverseViewProj.m, sizeof inverseViewProj.m);

    SetUniform(VX_UNIFORM_VIEW, view->m);
    SetUniform(VX_UNIFORM_VIEW_PROJ, viewProj.m);
    SetUniform(VX_UNIFORM_WORLD_CAM_POS, ds->cameraPosition);
    f32 projectionParams[4] = {0, 0, 0, 0};
    f32 frustumParams[4] = {0, 0, 0, 0};
    // A projection without depth terms has no planes to read.
    const f32 q = adjusted.m[10];
    if (q != 0.0f && q != 1.0f) {
        f32 l, r, b, t, n, f;
        VxMtxGetFrustum(&adjusted, &l, &r, &b, &t, &n, &f);
        projectionParams[0] = n;
        projectionParams[1] = f;
        projectionParams[2] = f - n;
        projectionParams[3] = 1.0f / q;
        frustumParams[0] = l;
        frustumParams[1] = r - l;
        frustumParams[2] = b;
        frustumParams[3] = t - b;
    }
    SetUniform(VX_UNIFORM_PROJECTION_PARAMS, projectionParams);
    SetUniform(VX_UNIFORM_FRUSTUM_PARAMS, frustumParams);
}

void VxDrawTint(void* data) {
    if (!data) return;
    f32* t = VxRndrDraw.tint;
    t[0] = t[1] = t[2] = 1.0f;
    std::memcpy(&t[3], data, 4);
    LoadTint(t);
}

void VxDrawFog(void* data) {
    const VxFogSnapshot* f = (const VxFogSnapshot*)data;
    if (!f) return;
    if (f->enable) {
        const f32 colour[4] = {(f32)(f->colour & 0xFF) / 255.0f, (f32)((f->colour >> 8) & 0xFF) / 255.0f,
                               (f32)((f->colour >> 16) & 0xFF) / 255.0f, (f32)(f->colour >> 24) / 255.0f};
        SetUniform(VX_UNIFORM_FOG_COLOR, colour);
        const f32 params[4] = {f->start, f->end, f->end - f->start, f->fourth};
        SetUniform(VX_UNIFORM_FOG_PARAMS, params);
    } else {
        const f32 zero[4] = {0, 0, 0, 0};
        SetUniform(VX_UNIFORM_FOG_PARAMS, zero);
    }
}

void VxDrawVertexGroups(void* data) {
    const u32* w = (const u32*)data;
    if (!w) return;
    u32 vectors = (w[0] + 3) / 4;
    if (vectors > kVertexGroupVectors) vectors = kVertexGroupVectors;
    SetUniformRaw(VX_UNIFORM_VERTEX_GROUP_STATES, 0, vectors, (const f32*)(w + 2));
}

void VxDrawOffsetTable(void* data) {
    const VxOffsetTableData* t = (const VxOffsetTableData*)data;
    if (!t) return;
    const u32 n = t->count < VX_OFFSET_TABLE_LOADED ? t->count : VX_OFFSET_TABLE_LOADED;
    SetUniformRaw(VX_UNIFORM_OFFSET_TABLE, 0, n, &t->entries[0][0]);
}

void VxDrawCullFlip(void* data) {
    if (data) std::memcpy(&VxRndrDraw.cullFlip, data, 4);
}
