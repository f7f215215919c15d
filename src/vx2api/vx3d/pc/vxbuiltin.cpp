// Built-in shader programs.
//
// The renderer's own programs (post effects, passes, shadow maps, the three
// fallback material sets) are HLSL held in the program, compiled by the
// same compiler as the material programs the first time each is needed, and
// kept for the run. Device shaders are made once per byte code: two caches
// of {shader, byte code} pairs, one per stage, share a shader among every
// pair that names its code. Pairs come from a store of 64 records taken in
// turn from a rotating start; a full store gives no pair.
#include "vx2api/vx3d/pc/vxbuiltin.h"

#include <cstring>
#include <vector>

#include "vx2api/vx3d/pc/vxpass.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Compiled byte code of one built-in program. An empty words with tried set means the compile
// failed. Once filled, words is never resized, so its data pointer stays fixed and can serve as
// the program's identity in the shader caches.
struct Code {
    bool tried;
    std::vector<u32> words;
};
Code g_code[VX_BP_COUNT];

// Matched by the address of the byte code, not its contents; the cache holds the reference that
// shutdown releases.
template <class T>
struct CacheEntry {
    T* shader;
    const u32* code;
};
CacheEntry<D3d9VertexShader> g_vertexCache[VX_BUILTIN_SHADER_CACHE];
CacheEntry<D3d9PixelShader> g_pixelCache[VX_BUILTIN_SHADER_CACHE];
int g_vertexCount, g_pixelCount;

VxProgramPair g_pairs[VX_BUILTIN_PAIRS];
u8 g_pairUsed[VX_BUILTIN_PAIRS];
// Where the next search for an unused record begins, one past the last record handed out.
int g_pairStart;

VxProgramPair* g_startup[VX_PAIR_STARTUP_COUNT];
VxBuiltinMaterialSet g_sets[VX_BUILTIN_MATERIAL_SETS];

// Recovers the byte length from the pointer alone, since callers pass only the code address. A
// pointer that is not the start of a compiled program's words gives 0.
u32 CodeSize(const u32* code) {
    for (const Code& c : g_code)
        if (!c.words.empty() && c.words.data() == code) return (u32)c.words.size() * 4;
    return 0;
}

D3d9VertexShader* VertexShaderFor(const u32* code) {
    for (int i = 0; i < g_vertexCount; ++i)
        if (g_vertexCache[i].code == code) return g_vertexCache[i].shader;
    // A full cache refuses new code instead of evicting, because pairs and material sets hold the
    // cached pointers without references of their own.
    if (g_vertexCount >= VX_BUILTIN_SHADER_CACHE) return nullptr;
    D3d9VertexShader* s = nullptr;
    // A failed creation is not cached, so the next request for the same code tries the device
    // again.
    if (d3dCreateVertexShader(code, CodeSize(code), &s) != D3D_OK) return nullptr;
    g_vertexCache[g_vertexCount++] = {s, code};
    return s;
}

D3d9PixelShader* PixelShaderFor(const u32* code) {
    for (int i = 0; i < g_pixelCount; ++i)
        if (g_pixelCache[i].code == code) return g_pixelCache[i].shader;
    if (g_pixelCount >= VX_BUILTIN_SHADER_CACHE) return nullptr;
    D3d9PixelShader* s = nullptr;
    if (d3dCreatePixelShader(code, CodeSize(code), &s) != D3D_OK) return nullptr;
    g_pixelCache[g_pixelCount++] = {s, code};
    return s;
}

}  // namespace

const u32* VxBuiltinProgramCode(int program, u32* sizeBytes) {
    if (sizeBytes) *sizeBytes = 0;
    if (program < 0 || program >= VX_BP_COUNT) return nullptr;
    Code& c = g_code[program];
    if (!c.tried) {
        // Set before compiling, so a program that fails is reported once and not compiled again on
        // later calls.
        c.tried = true;
        const VxBuiltinProgramInfo& info = g_vxBuiltinPrograms[program];
        // The second entry is the null terminator that D3DX expects at the end of a macro list.
        D3dxMacro macros[2] = {{info.macro, "1"}, {nullptr, nullptr}};
        D3dxBuffer* code = nullptr;
        D3dxBuffer* errors = nullptr;
        D3dResult r = D3dxCompileShader(g_vxBuiltinHlsl, (u32)strlen(g_vxBuiltinHlsl), info.macro ? macros : nullptr,
                                        info.entry, info.profile, D3DXSHADER_AVOID_FLOW_CONTROL, &code, &errors,
                                        nullptr);
        if (r == D3D_OK) {
            c.words.resize(code->GetBufferSize() / 4);
            memcpy(c.words.data(), code->GetBufferPointer(), c.words.size() * 4);
        } else {
            VX_WARNING("Built-in program %s (%s) not compiled: %s", info.entry, info.profile,
                       errors ? (const char*)errors->GetBufferPointer() : "no text");
        }
        // The words were copied out above, so both buffers can go; the error buffer may exist even
        // after a successful compile.
        if (code) code->Release();
        if (errors) errors->Release();
    }
    if (c.words.empty()) return nullptr;
    if (sizeBytes) *sizeBytes = (u32)c.words.size() * 4;
    return c.words.data();
}

// Takes a record of its own on each call, even for code already paired; only the shaders are
// shared. Null when either code is null, a shader cannot be had or the store is full.
VxProgramPair* VxBuiltinProgramPair(u32, const u32* vertexCode, const u32* pixelCode) {
    if (!vertexCode || !pixelCode) return nullptr;
    D3d9VertexShader* vs = VertexShaderFor(vertexCode);
    D3d9PixelShader* ps = PixelShaderFor(pixelCode);
    if (!vs || !ps) return nullptr;
    int found = -1;
    // Searches from g_pairStart to the end, then wraps to the records before it. With records 0 to
    // 4 taken and the start at 5, releasing record 2 does not make it next: the following pair
    // gets 5, and 2 waits until the search wraps.
    for (int i = g_pairStart; i < VX_BUILTIN_PAIRS && found < 0; ++i)
        if (!g_pairUsed[i]) found = i;
    for (int i = 0; i < g_pairStart && found < 0; ++i)
        if (!g_pairUsed[i]) found = i;
    if (found < 0) {
        VX_WARNING("Built-in programs: all %d pairs are taken", VX_BUILTIN_PAIRS);
        return nullptr;
    }
    g_pairUsed[found] = 1;
    g_pairStart = (found + 1) % VX_BUILTIN_PAIRS;
    g_pairs[found] = {vs, ps};
    return &g_pairs[found];
}

// Frees only the record. Its shaders stay in the caches, where other pairs may be using them; null
// and pointers outside the store are ignored.
void VxBuiltinProgramPairRelease(VxProgramPair* pair) {
    if (!pair || pair < g_pairs || pair >= g_pairs + VX_BUILTIN_PAIRS) return;
    g_pairUsed[pair - g_pairs] = 0;
    *pair = {nullptr, nullptr};
}

void VxBuiltinProgramsInit() {
    VxPostEffectBindBuffers();
    static const int kPairs[VX_PAIR_STARTUP_COUNT][2] = {
        {VX_BP_SCREEN_VS, VX_BP_BLOOM_SOURCE_PS}, {VX_BP_TAPS7_VS, VX_BP_BLUR7_PS},
        {VX_BP_FILTER7_VS, VX_BP_FILTER_PS},      {VX_BP_TAPS4_VS, VX_BP_BLUR4_PS},
        {VX_BP_FILTER4_VS, VX_BP_FILTER_PS},
    };
    // Filled entries are skipped, so a repeated call takes no further records and retries only the
    // pairs that came out null.
    for (int i = 0; i < VX_PAIR_STARTUP_COUNT; ++i)
        if (!g_startup[i])
            g_startup[i] = VxBuiltinProgramPair(0, VxBuiltinProgramCode(kPairs[i][0]), VxBuiltinProgramCode(kPairs[i][1]));
}

VxProgramPair* VxBuiltinStartupPair(int which) {
    return which >= 0 && which < VX_PAIR_STARTUP_COUNT ? g_startup[which] : nullptr;
}

void VxBuiltinMaterialSetsInit() {
    // Offsets are running sums: position 0 to 12, colour to 16, then two UV pairs to 24 and 32,
    // giving a 32-byte vertex. The second layout drops the last pair and ends at 24.
    static const D3dVertexElement kSet1[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                             {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                             {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                             {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
                                             D3D_DECL_END};
    static const D3dVertexElement kSet2[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                             {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                             {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                             D3D_DECL_END};
    static const struct {
        const D3dVertexElement* elements;
        int vs, ps;
    } kSets[VX_BUILTIN_MATERIAL_SETS] = {{kSet1, VX_BP_SET1_VS, VX_BP_SET12_PS},
                                         {kSet2, VX_BP_SET2_VS, VX_BP_SET12_PS},
                                         {kSet2, VX_BP_SET3_VS, VX_BP_SET3_PS}};
    // Each part is made only if still null, so calling again fills gaps without leaking. Sets 1
    // and 2 name the same pixel program and so share one device shader through the cache.
    for (int i = 0; i < VX_BUILTIN_MATERIAL_SETS; ++i) {
        VxBuiltinMaterialSet& s = g_sets[i];
        if (!s.declaration) d3dCreateVertexDeclaration(kSets[i].elements, &s.declaration);
        const u32* vc = VxBuiltinProgramCode(kSets[i].vs);
        const u32* pc = VxBuiltinProgramCode(kSets[i].ps);
        if (!s.vertexShader && vc) s.vertexShader = VertexShaderFor(vc);
        if (!s.pixelShader && pc) s.pixelShader = PixelShaderFor(pc);
    }
}

const VxBuiltinMaterialSet* VxBuiltinGetMaterialSet(int set) {
    // Sets are numbered from 1: set 1 is g_sets[0], and 0 gives null.
    return set >= 1 && set <= VX_BUILTIN_MATERIAL_SETS ? &g_sets[set - 1] : nullptr;
}

int VxBuiltinShaderCount() { return g_vertexCount + g_pixelCount; }

// Releases the device objects but keeps the compiled byte code, so a later start creates shaders
// again without recompiling.
void VxBuiltinShutdown() {
    for (int i = 0; i < g_vertexCount; ++i) d3dRelease(&g_vertexCache[i].shader);
    for (int i = 0; i < g_pixelCount; ++i) d3dRelease(&g_pixelCache[i].shader);
    g_vertexCount = g_pixelCount = 0;
    for (VxBuiltinMaterialSet& s : g_sets) {
        d3dRelease(&s.declaration);
        // The set's shader pointers are only cleared, since the cache loops above already released
        // them; releasing them here would drop a reference twice.
        s = {};
    }
    memset(g_pairUsed, 0, sizeof g_pairUsed);
    memset(g_pairs, 0, sizeof g_pairs);
    memset(g_startup, 0, sizeof g_startup);
    g_pairStart = 0;
}
