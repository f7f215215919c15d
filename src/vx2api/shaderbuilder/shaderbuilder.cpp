// The shader builder: build keys and the compiled-shader cache.
//
// Every material is drawn with a vertex and a fragment program generated
// for it from the one HLSL library. A request (attribute block, material,
// pass flags) becomes a 148-byte option block holding exactly what the
// generated text depends on, and that block a 32-bit key: two CRC-16s of
// it, one taken backwards. The cache holds 400 records; a request whose key
// a record already holds takes that record (one more reference) and
// compiles nothing; a miss takes a free record in turn (cycling from the
// last one taken, never record 0, whose handle means "no shader"), writes
// the two texts and compiles them. Materials keep 16-bit handles.
//
// Refusals: with every record referenced a miss gets no record and the
// request returns null; a build whose compile fails is reported, leaves
// its record empty and returns null, so the next request retries.
//
// Threads: the loader builds materials on the worker while the main thread
// builds and binds its own. The records, the two text buffers and the
// preprocessor serve one build at a time, and a build makes device
// programs, so every entry below holds the device lock: the frame end
// already holds it while it draws, and a lock of the cache's own would
// meet the device lock in the other order there.
#include "vx2api/shaderbuilder/shaderbuilder.h"

#include <cstring>
#include <new>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/shaderbuilder/shadercompile.h"
#include "vx2api/shaderbuilder/shaderdraw.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"

ShaderBuilder* g_shaderBuilder;

namespace {

u16 g_crcTable[256];
bool g_crcReady;

void CrcInit() {
    for (u32 i = 0; i < 256; ++i) {
        u16 c = (u16)(i << 8);
        for (int b = 0; b < 8; ++b) c = (u16)((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        g_crcTable[i] = c;
    }
    g_crcReady = true;
}

constexpr u32 kMemoryAlign = 16;

u8* Take(u8** cursor, u8* end, u32 size) {
    uintptr_t p = ((uintptr_t)*cursor + kMemoryAlign - 1) & ~(uintptr_t)(kMemoryAlign - 1);
    if (p + size > (uintptr_t)end || p + size < p) return nullptr;
    *cursor = (u8*)(p + size);
    return (u8*)p;
}

// The 8-byte signature of the library: FNV-1a over its text.
void Signature(const char* text, u32 length, u8* out) {
    u64 h = 0xCBF29CE484222325ull;
    for (u32 i = 0; i < length; ++i) h = (h ^ (u8)text[i]) * 0x100000001B3ull;
    memcpy(out, &h, 8);
}

bool LayerActive(const ShaderDesc* d, int n) {
    static const u32 kOn[4] = {0, SHADER_F_LAYER1, SHADER_F_LAYER2, SHADER_F_LAYER3};
    const u8* combine = (const u8*)d->attributes + SHADER_ATTR_COMBINE;
    return d->passKind == 0 && (d->attributes->features & kOn[n]) && combine[n] < SHADER_COMBINE_ABSENT;
}

void LoadTint(const f32* tint) { ShaderSetUniform(SHADER_U_K_TINT, tint); }

void RegisterHooks() {
    VxRndrHooks hooks = *VxRndrGetHooks();
    hooks.materialBuildShaders = ShaderMaterialBuild;
    hooks.materialReleaseShaders = ShaderMaterialRelease;
    hooks.loadTint = LoadTint;
    hooks.builtinMaterialSetsInit = VxBuiltinMaterialSetsInit;
    ShaderDrawFillHooks(&hooks);
    VxRndrSetHooks(&hooks);
}

void UnregisterHooks() {
    VxRndrHooks hooks = *VxRndrGetHooks();
    if (hooks.materialBuildShaders == ShaderMaterialBuild) hooks.materialBuildShaders = nullptr;
    if (hooks.materialReleaseShaders == ShaderMaterialRelease) hooks.materialReleaseShaders = nullptr;
    if (hooks.loadTint == LoadTint) hooks.loadTint = nullptr;
    ShaderDrawClearHooks(&hooks);
    VxRndrSetHooks(&hooks);
}

}  // namespace

// ---- descriptions and keys -------------------------------------------------

void ShaderDescBuild(ShaderDesc* d, VxMaterialAttributes* attributes, const VxMaterial* material, u32 passFlags,
                     s32 threshold) {
    memset(d, 0, sizeof *d);
    d->attributes = attributes;
    d->material = material;
    d->passFlags = passFlags;
    d->passKind = passFlags & SHADER_PASS_KIND_MASK;
    d->textureThreshold = threshold;
    u32 renderFlags = material ? material->renderFlags : 0;
    u32 cull = (renderFlags >> 14) & 3;
    bool supported = !(attributes->vertexFormat & SHADER_VF_RAW) && (cull == 0 || cull == 2);
    bool colour = d->passKind == 0;
    d->normalOutput = colour && (passFlags & SHADER_PASS_NORMAL) && supported;
    d->depthOutput = (!colour || (passFlags & SHADER_PASS_NORMAL)) && supported;
    d->motionOutput = colour && (passFlags & SHADER_PASS_MOTION) && supported;
    s32 n = colour ? 1 : 0;
    if (d->normalOutput)
        n = colour ? 2 : 1;
    else if (colour && (attributes->features & SHADER_F_GLOW))
        n = 2;
    if (d->depthOutput) ++n;
    if (d->motionOutput) ++n;
    d->renderTargetCount = n;
}

u32 ShaderVertexFeatures(const ShaderDesc* d) {
    const VxMaterialAttributes* a = d->attributes;
    u32 vf = a->vertexFormat;
    bool colour = d->passKind == 0 || a->lastWord != 0;
    bool raw = (vf & SHADER_VF_RAW) != 0;
    bool skinned = (vf & SHADER_VF_SKINNED) != 0;
    bool shapes = (vf & SHADER_VF_BLEND_SHAPES) != 0;
    u32 sets = (vf & SHADER_VF_COLOUR_SETS) >> SHADER_VF_COLOUR_SETS_SHIFT;
    u32 w = 0;
    if (raw) w |= 1;
    if (skinned && !shapes) w = (w & ~3u) | (raw ? 3u : 2u);
    if (colour && sets >= 1) w |= 1u << 2;
    if (colour && sets >= 2) w |= 1u << 3;
    if (colour && sets >= 3) w |= 1u << 4;
    if (skinned && shapes) w |= 1u << 6;
    if (vf & SHADER_VF_VERTEX_GROUPS) w |= 1u << 7;
    if (vf & SHADER_VF_WATER_COEF) w |= 1u << 8;
    if (vf & SHADER_VF_PLANT) w |= 1u << 10;
    if (d->passKind == 0 && (a->features & SHADER_F_PRELIGHT_FX)) w |= 1u << 11;
    if (colour && (vf & SHADER_VF_COLOUR0)) w |= 1u << 12;
    return w;
}

void ShaderOptionsBuild(const ShaderDesc* d, const u8* signature, ShaderOptions* options) {
    const VxMaterialAttributes* a = d->attributes;
    u8* o = options->bytes;
    memset(o, 0, SHADER_OPTIONS_SIZE);
    u32 w = ShaderVertexFeatures(d) & 0xFFFF;
    memcpy(o, &w, 4);
    u32 f = d->passKind != 0 ? 4096u : a->features & ~((1u << 6) | (1u << 7) | (1u << 8) | (1u << 15));
    memcpy(o + 4, &f, 4);
    memcpy(o + 8, signature, SHADER_SIGNATURE_SIZE);
    o[16] = 1;
    bool colour = d->passKind == 0;
    if (colour && (a->features & (SHADER_F_NORMAL_MAP | SHADER_F_PARALLAX_MAP)))
        o[17] = ShaderAttrByte(a, SHADER_ATTR_UV_SURFACE);
    if (colour && a->specularTexture > d->textureThreshold) o[18] = ShaderAttrByte(a, SHADER_ATTR_UV_SPECULAR);
    o[19] = a->layerTexture[0] > d->textureThreshold ? 1 : 0;
    for (int n = 1; n <= 3; ++n)
        if (a->layerTexture[n] > d->textureThreshold) o[19 + n] = ShaderAttrByte(a, SHADER_ATTR_UV_LAYER1 + (u32)n - 1);
    if (colour && (a->features & (SHADER_F_VERTEX_FETCH | SHADER_F_VTF_NORMAL)))
        o[23] = ShaderAttrByte(a, SHADER_ATTR_UV_ANIMATED);
    for (int n = 1; n <= 3; ++n)
        if (LayerActive(d, n)) o[23 + n] = ShaderAttrByte(a, SHADER_ATTR_COMBINE + (u32)n);
    o[27] = 1;
    o[28] = 1;
    o[29] = d->normalOutput ? 1 : 0;
    o[30] = d->motionOutput ? 1 : 0;
    o[31] = d->depthOutput ? 1 : 0;
    if (d->passFlags & SHADER_PASS_BAKE) {
        // Everything baked into the text: layer colours and opacities, the
        // eighteen words from the height factor to the refraction alpha, the
        // second surface parameter and the two gooch words.
        u8* p = o + 32;
        memcpy(p, (const u8*)a + SHADER_ATTR_LAYER_COLOUR, 32);
        memcpy(p + 32, (const u8*)a + SHADER_ATTR_VTF_HEIGHT, 72);
        memcpy(p + 104, (const u8*)a + SHADER_ATTR_SURFACE2_PARAM, 4);
        memcpy(p + 108, (const u8*)a + SHADER_ATTR_GOOCH, 8);
    }
}

u16 ShaderCrc16(const u8* bytes, u32 count, bool backwards) {
    if (!g_crcReady) CrcInit();
    u16 crc = 0xFFFF;
    for (u32 i = 0; i < count; ++i) {
        u8 b = backwards ? bytes[count - 1 - i] : bytes[i];
        crc = (u16)((crc << 8) ^ g_crcTable[((crc >> 8) ^ b) & 0xFF]);
    }
    return crc;
}

ShaderKey ShaderKeyFromOptions(const ShaderOptions* options) {
    const u8* o = options->bytes;
    return ((u32)ShaderCrc16(o, SHADER_OPTIONS_SIZE, true) << 16) | ShaderCrc16(o, SHADER_OPTIONS_SIZE, false);
}

// ---- the builder -----------------------------------------------------------

ShaderBuilder::ShaderBuilder() {
    for (s32 i = 0; i < SHADER_RECORD_COUNT; ++i) {
        ShaderRecord& r = records[i];
        memset(&r, 0, sizeof r);
        r.handle = -1;
        for (ShaderConstantRow& row : r.rows) row.reg = -1;
    }
    records[0].refCount = 1;  // handle 0 means no shader
    lastReplaced = -1;
    current = nullptr;
    preprocessor = nullptr;
    ShaderTextInit(&vertexText, SHADER_TEXT_CAPACITY);
    ShaderTextInit(&fragmentText, SHADER_TEXT_CAPACITY);
    memset(signature, 0, sizeof signature);
    level = 4;
    restricted = 0;
    hits = misses = failures = refusals = 0;
    if (!g_crcReady) CrcInit();
}

ShaderBuilder::~ShaderBuilder() {
    for (ShaderRecord& r : records)
        if (r.vertexShader || r.pixelShader) ShaderRecordRelease(&r);
    ShaderTextFree(&vertexText);
    ShaderTextFree(&fragmentText);
}

bool ShaderBuilder::Build(VxMaterialAttributes*, const VxMaterial*, u32, ShaderRecord*, s32) { return false; }
void ShaderBuilder::AdjustAttributes(VxMaterialAttributes*) {}

bool ShaderBuilderPc::Build(VxMaterialAttributes* attributes, const VxMaterial* material, u32 passFlags,
                            ShaderRecord* record, s32 index) {
    ShaderDesc desc;
    ShaderDescBuild(&desc, attributes, material, passFlags, 0);
    ShaderOptions options;
    ShaderOptionsBuild(&desc, signature, &options);
    ShaderKey key = ShaderKeyFromOptions(&options);
    ShaderTextReset(&vertexText);
    ShaderTextReset(&fragmentText);
    if (!preprocessor || !preprocessor->Generate(&desc, &vertexText, &fragmentText)) return false;
    if (!ShaderCompile(record, key, index, vertexText.data, vertexText.length, fragmentText.data,
                       fragmentText.length, level))
        return false;
    u32 flags = 0;
    if (desc.passKind == 0) flags |= SHADER_RECORD_COLOUR_PASS;
    if (desc.normalOutput) flags |= SHADER_RECORD_NORMAL_TARGET;
    if ((attributes->features & SHADER_F_GLOW) && desc.passKind == 0) flags |= SHADER_RECORD_GLOW;
    if (desc.depthOutput) flags |= SHADER_RECORD_DEPTH_TARGET;
    record->passFlags = flags;
    return true;
}

void ShaderBuilderPc::AdjustAttributes(VxMaterialAttributes* a) {
    u32& f = a->features;
    const u32 vf = a->vertexFormat;
    auto bit = [](int n) { return 1u << n; };
    auto clear = [&](std::initializer_list<int> bits) {
        for (int n : bits) f &= ~bit(n);
    };
    auto has = [&](int n) { return (f & bit(n)) != 0; };
    clear({11});
    if (vf & bit(26)) f |= bit(21);
    if (level == 1) {
        if (has(1)) f = (f & ~bit(1)) | bit(0);
        if (has(5)) clear({0, 1});
        clear({13, 14});
        if (has(16))
            clear({5});
        else if (has(5))
            clear({3});
        if (has(0) || has(1)) clear({3});
        if (!has(9) && !has(18)) clear({10});
        clear({2, 16, 19, 21, 22, 23, 25, 26});
    } else if (level == 2) {
        clear({2, 16, 23});
        if (has(5)) clear({3});
        if (has(0) || has(1)) clear({4, 30});
        if (has(1)) f = (f & ~bit(1)) | bit(0);
        if ((has(5) && has(6)) || has(7) || (has(0) && has(2) && has(5)) ||
            ShaderAttrInt(a, SHADER_ATTR_SURFACE2_TEXTURE) > 0)
            clear({0});
        clear({10, 13, 14, 21, 25});
        if (has(0) && has(3) && has(6)) clear({0});
        if (has(8) && has(3)) clear({3});
        clear({19});
    } else if (level == 3) {
        clear({2, 13, 19, 23});
    }
    if (restricted) clear({3, 5, 10});
}

u32 ShaderBuilderMemorySize() {
    return (u32)(sizeof(ShaderBuilderPc) + sizeof(ShaderPreprocessor) + ShaderPreprocessor::ArenaBytes() +
                 3 * kMemoryAlign);
}

ShaderBuilder* ShaderBuilderCreateFromText(u8** cursor, u8* end, const char* library, s32 length, s32 lvl,
                                           u32 restrictedFeatures) {
    if (!cursor || !*cursor || !library) return nullptr;
    u8* start = *cursor;
    u8* b = Take(cursor, end, sizeof(ShaderBuilderPc));
    u8* p = b ? Take(cursor, end, sizeof(ShaderPreprocessor)) : nullptr;
    u8* arenas = p ? Take(cursor, end, ShaderPreprocessor::ArenaBytes()) : nullptr;
    if (!arenas) {
        VX_WARNING("Shader builder: %u bytes of memory needed", ShaderBuilderMemorySize());
        *cursor = start;
        return nullptr;
    }
    ShaderBuilderPc* builder = new (b) ShaderBuilderPc;
    ShaderPreprocessor* pp = new (p) ShaderPreprocessor;
    pp->SetArenas(arenas);
    builder->preprocessor = pp;
    builder->level = lvl;
    builder->restricted = restrictedFeatures;
    pp->vendorId = VxPcDev.identifier.vendorId;
    pp->SetIncludePath(SHADER_INCLUDE_PATH_DEFAULT);
    pp->SetLevelAndLimits(lvl, SHADER_TEXCOORD_REGISTERS, SHADER_COLOUR_REGISTERS, SHADER_SKIN_MATRICES,
                          SHADER_BLEND_SHAPES);
    pp->SetRestrictedFeatures(restrictedFeatures);
    u32 n = length < 0 ? (u32)strlen(library) : (u32)length;
    Signature(library, n, builder->signature);
    if (!pp->SetLibraryText(library, (s32)n)) {
        pp->~ShaderPreprocessor();
        builder->~ShaderBuilderPc();
        *cursor = start;
        return nullptr;
    }
    g_shaderBuilder = builder;
    ShaderCompileNewLibrary(nullptr);
    RegisterHooks();
    return builder;
}

ShaderBuilder* ShaderBuilderCreate(u8** cursor, u8* end, u32 restrictedFeatures) {
    s64 size = VxFileSize(SHADER_LIBRARY_FILE);
    if (size <= 0) {
        VX_WARNING("Shader builder: no library \"%s\"", SHADER_LIBRARY_FILE);
        return nullptr;
    }
    char* text = (char*)VxFileLoad(SHADER_LIBRARY_FILE);
    if (!text) {
        VX_WARNING("Shader builder: \"%s\" not read", SHADER_LIBRARY_FILE);
        return nullptr;
    }
    ShaderBuilder* b = ShaderBuilderCreateFromText(cursor, end, text, (s32)size, VxPcShaderLevel, restrictedFeatures);
    VX_MEM_FREE(text);
    if (b) ShaderCompileNewLibrary(SHADER_LIBRARY_FILE);
    return b;
}

void ShaderBuilderDestroy() {
    ShaderBuilder* b = g_shaderBuilder;
    if (!b) return;
    UnregisterHooks();
    ShaderPreprocessor* pp = b->preprocessor;
    b->~ShaderBuilder();
    if (pp) pp->~ShaderPreprocessor();
    g_shaderBuilder = nullptr;
}

ShaderRecord* ShaderFindOrBuildPass(VxMaterialAttributes* attributes, const VxMaterial* material, u32 passFlags) {
    d3dDeviceHold hold;
    ShaderBuilder* b = g_shaderBuilder;
    if (!b || !attributes) return nullptr;
    b->AdjustAttributes(attributes);
    ShaderDesc desc;
    ShaderDescBuild(&desc, attributes, material, passFlags, 0);
    ShaderOptions options;
    ShaderOptionsBuild(&desc, b->signature, &options);
    ShaderKey key = ShaderKeyFromOptions(&options);
    // Record 0 and records without programs never match.
    for (s32 i = 1; i < SHADER_RECORD_COUNT; ++i) {
        ShaderRecord& r = b->records[i];
        if (r.handle >= 0 && r.key == key) {
            ++r.refCount;
            ++b->hits;
            return &r;
        }
    }
    ++b->misses;
    s32 found = -1;
    for (s32 i = b->lastReplaced + 1; i < SHADER_RECORD_COUNT && found < 0; ++i)
        if (b->records[i].refCount < 1) found = i;
    // Around again, as far as the last one taken (which may itself be free).
    for (s32 i = 0; found < 0 && i <= b->lastReplaced && i < SHADER_RECORD_COUNT; ++i)
        if (b->records[i].refCount < 1) found = i;
    if (found < 0) {
        ++b->refusals;
        VX_WARNING("Shader cache: all %d records are in use, key %08X not built", SHADER_RECORD_COUNT, key);
        return nullptr;
    }
    ShaderRecord* r = &b->records[found];
    ShaderRecordRelease(r);
    b->lastReplaced = found;
    if (!b->Build(attributes, material, passFlags, r, found)) {
        ++b->failures;
        ShaderRecordRelease(r);
        // The fault was said where it arose; a broken library fails every
        // request, so only its first failure is said here.
        const VxReportFileScope own(nullptr);
        if (b->failures == 1)
            VX_WARNING("Shader cache: key %08X not built; later programs that fail are only counted", key);
        return nullptr;
    }
    ++r->refCount;
    return r;
}

ShaderRecord* ShaderFindOrBuild(VxMaterialAttributes* attributes, const VxMaterial* material) {
    return ShaderFindOrBuildPass(attributes, material, 0);
}

ShaderRecord* ShaderRecordFromHandle(s32 handle) {
    if (!g_shaderBuilder || handle < 0 || handle >= SHADER_RECORD_COUNT) return nullptr;
    return &g_shaderBuilder->records[handle];
}

void ShaderReleaseRef(ShaderRecord* record) {
    d3dDeviceHold hold;
    if (record && record->refCount > 0) --record->refCount;
}

void ShaderBind(ShaderRecord* record) {
    d3dDeviceHold hold;
    ShaderBuilder* b = g_shaderBuilder;
    if (!b || record == b->current) return;
    d3dSetVertexShader(record ? record->vertexShader : nullptr);
    d3dSetPixelShader(record ? record->pixelShader : nullptr);
    b->current = record;
}

ShaderRecord* ShaderCurrent() { return g_shaderBuilder ? g_shaderBuilder->current : nullptr; }

void ShaderSetCurrent(ShaderRecord* record) {
    d3dDeviceHold hold;
    if (g_shaderBuilder) g_shaderBuilder->current = record;
}

void ShaderRecordRelease(ShaderRecord* record) {
    d3dDeviceHold hold;
    if (!record) return;
    if (g_shaderBuilder && g_shaderBuilder->current == record) g_shaderBuilder->current = nullptr;
    d3dRelease(&record->vertexShader);
    d3dRelease(&record->pixelShader);
    for (ShaderConstantRow& row : record->rows) row = {-1, 0, 0, 0, 0, nullptr};
    record->uploadList = nullptr;
    d3dRelease(&record->vertexDeclaration);
    record->handle = -1;
    record->key = 0;
}

void ShaderReleaseAll() {
    d3dDeviceHold hold;
    if (!g_shaderBuilder) return;
    for (ShaderRecord& r : g_shaderBuilder->records)
        if (r.vertexShader && r.pixelShader) ShaderRecordRelease(&r);
}

void ShaderMaterialRelease(VxMaterial* m) {
    d3dDeviceHold hold;
    if (!m) return;
    VxMaterialAttributes* a = &m->attributes;
    if (a->vertexProgram > 0) ShaderReleaseRef(ShaderRecordFromHandle(a->vertexProgram));
    if (a->fragmentProgram > 0) ShaderReleaseRef(ShaderRecordFromHandle(a->fragmentProgram));
    a->vertexProgram = 0;
    a->fragmentProgram = 0;
}

void ShaderMaterialBuild(VxMaterial* m) {
    d3dDeviceHold hold;
    if (!m) return;
    VxMaterialAttributes* a = &m->attributes;
    ShaderMaterialRelease(m);
    // Raw vertices (positions as they are, no fog) are for materials that
    // are neither dynamic nor batched: fonts and 2D. A batch means geometry
    // drawn from a display list with its world matrix, so the bit follows
    // the batch word both ways.
    const bool raw = !VxMaterialIsDynamic(m) && !m->batch;
    if (raw)
        a->vertexFormat |= SHADER_VF_RAW;
    else
        a->vertexFormat &= ~SHADER_VF_RAW;
    if ((m->renderFlags & (1u << 23)) && raw) {
        ShaderRecord* r = ShaderFindOrBuildPass(a, m, 0);
        a->vertexProgram = (s16)(r ? r->handle : 0);
    } else {
        ShaderRecord* colour = ShaderFindOrBuildPass(a, m, (u32)VxPcShadowTargetFlag());
        ShaderRecord* shadow = ShaderFindOrBuildPass(a, m, (u32)VxPcShadowTargetEnabled());
        a->vertexProgram = (s16)(colour ? colour->handle : 0);
        a->fragmentProgram = (s16)(shadow ? shadow->handle : 0);
    }
    D3d9VertexDeclaration* d = VertexDeclarationGet(a->vertexFormat);
    // The material holds the declaration in a 32-bit word: only a device
    // object placed below 4 GB fits it.
    if ((uintptr_t)d <= 0xFFFFFFFFu) m->declaration = d;
}
