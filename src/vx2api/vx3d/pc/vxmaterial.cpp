// Materials.
//
// A VxMaterial (628 bytes, laid out as scene images hold it) says how
// geometry is drawn: render states, colour and alpha, the texture, and the
// 440-byte attribute block the shader builder makes its programs from.
// Materials come from one fixed pool laid out at start-up (1024 records
// unless the start-up says otherwise), from a caller's memory, or from a
// scene image. A pool record is free when it is not in use and no display
// batch holds it: a released dynamic material stays taken until the
// dynamic-material display scene has let it go.
//
// Creation takes n records at once, linked from the last to the first
// (materials made together are drawn together) and returns the last. A pool
// without n free records refuses the whole request with a warning, so no
// half-made set is left behind. A dynamic material is handed to the
// dynamic-material display scene, inside the display-list lock, at its
// creator's VxMaterialUpdate, once its class, sort and attributes are
// filled: the frame's fix-up files it by them, and the creator may be a
// loader on the worker (a font cloned while the loading screen draws).
//
// Building shader programs, the built-in material sets and the dynamic
// display scene belong to later modules, reached through the renderer hooks.
#include "vx2api/vx3d/pc/vxmaterial.h"

#include <cstring>

#include "vx2api/gamelib/listman.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

struct Pool {
    VxMaterial* base;
    u32 count;
};
Pool g_pool;
s32 g_class;
f32 g_scrollRate = 1.0f;
VxMaterial* g_builtin[2];  // non-dynamic, dynamic
ListManList* g_shared;

int IsFree(const VxMaterial* m) { return !(m->flags & VX_MTL_IN_USE) && !m->batch; }

u32 CountFree() {
    u32 n = 0;
    for (u32 i = 0; i < g_pool.count; ++i) n += IsFree(&g_pool.base[i]);
    return n;
}

VxMaterial* FirstFree() {
    for (u32 i = 0; i < g_pool.count; ++i)
        if (IsFree(&g_pool.base[i])) return &g_pool.base[i];
    return nullptr;
}

u8 ColourByte(f32 c) {
    f32 v = c * 255.0f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return (u8)v;
}

// The texture rules of creation and update.
void ApplyTextureRules(VxMaterial* m) {
    VxMaterialAttributes& a = m->attributes;
    if (m->texture < 1) {
        a.colour = (u32)ColourByte(m->diffuse[0]) | (u32)ColourByte(m->diffuse[1]) << 8 |
                   (u32)ColourByte(m->diffuse[2]) << 16 | 0xFF000000u;
    } else {
        a.layerTexture[0] = m->texture;
        if (VxMaterialAttrWord(&a, VX_ATTR_TEXTURE_WORD) == 0) VxMaterialSetAttrWord(&a, VX_ATTR_TEXTURE_WORD, 1);
        if (!(a.vertexFormat & VX_VF_TEXTURE_USE_MASK)) a.vertexFormat |= VX_VF_TEXTURE_USE;
    }
}

void SetAttributeDefaults(VxMaterialAttributes* a) {
    std::memset(a, 0, sizeof *a);
    std::memset(a->scrollSlot, 0xFF, sizeof a->scrollSlot);
    a->features = VX_ATTR_DEFAULT_FEATURES;
    a->colour = VX_ATTR_DEFAULT_COLOUR;
    a->param36 = 1.0f;
    a->vertexFormat |= VX_VF_DEFAULT;
}

void InitRecord(VxMaterial* m) {
    std::memset(m, 0, sizeof *m);
    m->renderFlags = VX_MTL_DEFAULT_RENDER_FLAGS;
    m->flags2 |= VX_MTL2_CREATED;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = 1.0f;
}

void CreationDefaults(VxMaterial* m, int dynamic) {
    SetAttributeDefaults(&m->attributes);
    ApplyTextureRules(m);
    if (!dynamic) m->attributes.vertexFormat |= VX_VF_STATIC;
}

void QueueRemoval(VxMaterial* m) {
    // The dynamic-material display scene is a later module's; until it
    // registers, nothing holds the material and it is free at once.
    if (VxRndrGetHooks()->dynamicMaterialRelease) VxRndrGetHooks()->dynamicMaterialRelease(m);
}

}  // namespace

u32 VxMaterialAttrWord(const VxMaterialAttributes* block, u32 offset) {
    u32 v = 0;
    if (block && offset + 4 <= sizeof *block) std::memcpy(&v, (const u8*)block + offset, 4);
    return v;
}

void VxMaterialSetAttrWord(VxMaterialAttributes* block, u32 offset, u32 value) {
    if (block && offset + 4 <= sizeof *block) std::memcpy((u8*)block + offset, &value, 4);
}

void VxMaterialSystemInit(u8** cursor, u32 count, const u8* limit) {
    g_pool = Pool{};
    g_builtin[0] = g_builtin[1] = nullptr;
    // The built-in material sets' shaders are the built-in programs' module's.
    if (VxRndrGetHooks()->builtinMaterialSetsInit) VxRndrGetHooks()->builtinMaterialSetsInit();
    if (!cursor || !*cursor || count == 0 || count > 0x7FFFFFFF / VX_MATERIAL_SIZE) {
        VX_WARNING("VxMaterialSystemInit: a pool of %u materials refused", count);
        return;
    }
    u8* at = (u8*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    u64 bytes = (u64)count * VX_MATERIAL_SIZE;
    if (limit && (at > limit || bytes > (u64)(limit - at))) {
        VX_WARNING("VxMaterialSystemInit: %u materials do not fit the memory given", count);
        return;
    }
    *cursor = at + bytes;
    std::memset(at, 0, (size_t)bytes);
    g_pool.base = (VxMaterial*)at;
    g_pool.count = count;

    VxMaterial* dynamic = VxMaterialCreate(g_class, 1, 1);
    VxMaterial* fixed = VxMaterialCreate(g_class, 1, 0);
    VxMaterial* built[2] = {fixed, dynamic};
    for (int i = 0; i < 2; ++i) {
        if (!built[i]) continue;
        VxMaterialAttributes block;
        SetAttributeDefaults(&block);
        block.colour = 0xFFFFFFFFu;
        if (i == 0) block.vertexFormat |= VX_VF_STATIC;
        VxMaterialSetAttributes(built[i], &block);
        VxMaterialUpdate(built[i]);
        g_builtin[i] = built[i];
    }
}

void VxMaterialSystemShutdown() {
    g_pool = Pool{};
    g_builtin[0] = g_builtin[1] = nullptr;
    g_shared = nullptr;
    g_class = 0;
    g_scrollRate = 1.0f;
}

VxMaterial* VxMaterialCreate(s32 klass, s32 n, int dynamic) {
    if (n < 1) return nullptr;
    if (CountFree() < (u32)n) {
        VX_WARNING("VxMaterialCreate: the pool of %u materials has no room for %d more", g_pool.count, n);
        return nullptr;
    }
    VxMaterial* previous = nullptr;
    VxMaterial* m = nullptr;
    for (s32 k = 0; k < n; ++k) {
        m = FirstFree();
        InitRecord(m);
        m->flags = (m->flags & ~VX_MTL_CLASS_MASK) | ((u32)(klass & 255) << VX_MTL_CLASS_SHIFT) | VX_MTL_IN_USE |
                   VX_MTL_FROM_POOL;
        CreationDefaults(m, dynamic);
        if (!dynamic) m->flags2 |= VX_MTL2_STATIC;
        m->next = previous;
        previous = m;
    }
    return m;
}

VxMaterial* VxMaterialAlloc(s32 n) { return VxMaterialCreate(g_class, n, 0); }
VxMaterial* VxMaterialAllocOfClass(s32 n, s32 klass) { return VxMaterialCreate(klass, n, 0); }
VxMaterial* VxMaterialAllocDynamic(s32 n) { return VxMaterialCreate(g_class, n, 1); }
VxMaterial* VxMaterialAllocDynamicOfClass(s32 n, s32 klass) { return VxMaterialCreate(klass, n, 1); }

VxMaterial* VxMaterialCreateInArena(u8** cursor, const u8* limit) {
    if (!cursor || !*cursor) return nullptr;
    u8* at = (u8*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    if (limit && (at > limit || (u64)(limit - at) < VX_MATERIAL_SIZE)) {
        VX_WARNING("VxMaterialCreateInArena: no room for a material");
        return nullptr;
    }
    *cursor = at + VX_MATERIAL_SIZE;
    VxMaterial* m = (VxMaterial*)at;
    InitRecord(m);
    m->flags = VX_MTL_IN_USE;
    m->flags2 |= VX_MTL2_STATIC;
    CreationDefaults(m, 0);
    return m;
}

s32 VxMaterialSetClass(s32 klass) {
    s32 previous = g_class;
    g_class = klass;
    return previous;
}

void VxMaterialUpdate(VxMaterial* material) {
    if (!material) return;
    ApplyTextureRules(material);
    // Raw vertices: a material neither dynamic nor batched (fonts, 2D). One
    // that has a batch draws geometry of a display list, so it loses the
    // bit once the batch is attached.
    if (!VxMaterialIsDynamic(material) && !material->batch)
        material->attributes.vertexFormat |= VX_VF_STATIC;
    else
        material->attributes.vertexFormat &= ~VX_VF_STATIC;
    // Building programs is the shader builder's; until it registers, the
    // material keeps the programs it has.
    if (VxRndrGetHooks()->materialBuildShaders) VxRndrGetHooks()->materialBuildShaders(material);
    ++material->revision;
    // Complete now: a dynamic one of the pool joins the dynamic-material
    // display scene (once; the scene ignores one it holds or has queued
    // already). Without that scene registered, dynamic materials are not
    // drawn through it.
    const u32 pooled = VX_MTL_IN_USE | VX_MTL_FROM_POOL;
    if (VxMaterialIsDynamic(material) && (material->flags & pooled) == pooled && VxDListLockEnter()) {
        if (VxRndrGetHooks()->dynamicMaterialAdd) VxRndrGetHooks()->dynamicMaterialAdd(material);
        VxDListLockLeave();
    }
}

void VxMaterialSetAttributes(VxMaterial* material, const VxMaterialAttributes* block) {
    if (!material || !block) return;
    std::memcpy(&material->attributes, block, sizeof *block);
    for (int i = 0; i < 3; ++i) material->diffuse[i] = (f32)((block->colour >> (8 * i)) & 0xFF) / 255.0f;
}

void VxMaterialRelease(VxMaterial* material) {
    if (!material) return;
    material->flags &= ~VX_MTL_IN_USE;
    QueueRemoval(material);
    if (!g_shared) return;
    VxSharedMaterial* e = (VxSharedMaterial*)ListManNext(g_shared, nullptr);
    while (e) {
        VxSharedMaterial* next = (VxSharedMaterial*)ListManNext(g_shared, e);
        if (e->source.Get() == material) {
            if (VxMaterial* copy = e->copy) {
                copy->flags &= ~VX_MTL_IN_USE;
                QueueRemoval(copy);
            }
            ListManFree(e);
        }
        e = next;
    }
}

int VxMaterialSharedListInit(s32 count, u8** cursor, u8* end) {
    g_shared = ListManCreateInBuffer(count, (int)sizeof(VxSharedMaterial), cursor, end, 4);
    if (!g_shared) VX_WARNING("VxMaterialSharedListInit: no shared-material list of %d entries", count);
    return g_shared ? 1 : 0;
}

void VxMaterialSetScrollRate(f32 scale) { g_scrollRate = scale; }

void VxMaterialCopySettings(VxMaterial* destination, const VxMaterial* source) {
    if (!destination || !source || destination == source) return;
    u8 keep[VX_MATERIAL_IDENTITY_BYTES];
    std::memcpy(keep, destination, sizeof keep);
    std::memcpy((void*)destination, source, sizeof *destination);
    std::memcpy((void*)destination, keep, sizeof keep);
    u16 first;
    std::memcpy(&first, keep, 2);
    u16 from;
    std::memcpy(&from, source, 2);
    first = (u16)((first & 0x0FFF) | (from & 0xF000));
    std::memcpy((void*)destination, &first, 2);
}

void VxMaterialSetScrollOffset(VxMaterialAttributes* block, s32 layer, f32 u, f32 v) {
    if (!block) return;
    if (layer < 0 || layer >= (s32)VX_MATERIAL_LAYERS) {
        VX_WARNING("VxMaterialSetScrollOffset: layer %d outside the %u layers", layer, VX_MATERIAL_LAYERS);
        return;
    }
    block->layerOffset[layer][0] = u;
    block->layerOffset[layer][1] = v;
}
f32 VxMaterialGetScrollRate() { return g_scrollRate; }
s32 VxMaterialGetClassCurrent() { return g_class; }
VxMaterial* VxMaterialGetBuiltin(int dynamic) { return g_builtin[dynamic ? 1 : 0]; }
VxMaterial* VxMaterialPoolBase() { return g_pool.base; }
u32 VxMaterialPoolCount() { return g_pool.count; }
u32 VxMaterialPoolUsed() { return g_pool.count - CountFree(); }
int VxMaterialIsDynamic(const VxMaterial* material) {
    return material && !(material->flags2 & VX_MTL2_STATIC) ? 1 : 0;
}
ListManList* VxMaterialSharedList() { return g_shared; }
