// Shader program compilation.
//
// The two texts the preprocessor wrote for a request are compiled with the
// helper library's compiler at the profile of the shader level, turned into
// device shaders, and the record learns from the two constant tables where
// each runtime uniform landed: a row per uniform with its register, size and
// kind, and the stage that holds it (the vertex program when both do). Rows
// that the per-draw material upload must serve are linked into the record's
// upload list, in register order; the others (fixed registers at level 4, or
// immediate ones) are set directly by the runtime constants.
//
// A failed compile is reported with the first line of the compiler's text
// and leaves the record empty, so that the cache does not keep it as a
// success. A broken library breaks every program the same way: each fault
// (its first line) is said once for a library, naming the library.
#include "vx2api/shaderbuilder/shadercompile.h"

#include <cstring>

#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr u32 kVertexSamplerBase = 257;  // the device numbers vertex-texture samplers from here
constexpr int kFaultsKept = 32;          // distinct faults remembered; past them each is said
u32 g_compiles;
const char* g_library;
u32 g_faults[kFaultsKept];
int g_faultCount;

// Whether the fault with this first line was said already for this library;
// the line numbers of the generated text, which differ from program to
// program, do not count.
bool FaultSaid(const char* line, int length) {
    u32 h = 2166136261u;
    for (int i = 0; i < length; ++i)
        if (line[i] < '0' || line[i] > '9') h = (h ^ (u8)line[i]) * 16777619u;
    for (int i = 0; i < g_faultCount; ++i)
        if (g_faults[i] == h) return true;
    if (g_faultCount < kFaultsKept) g_faults[g_faultCount++] = h;
    return false;
}

void ReportFault(const char* entry, const char* profile, const char* text) {
    if (!text) text = "no text";
    int length = 0;
    while (text[length] && text[length] != '\n' && text[length] != '\r') ++length;
    if (FaultSaid(text, length)) return;
    const VxReportFileScope library(g_library);  // the fault is the library's, not the file being loaded
    VX_WARNING("Shader compile (%s, %s) failed: %s%s%.*s", entry, profile, g_library ? g_library : "",
               g_library ? ": " : "", length, text);
}

u32 RowKind(const D3dxConstantDesc& d) {
    if (d.registerSet == D3DXRS_SAMPLER) return SHADER_ROW_SAMPLER;
    if (d.type != D3DXPT_FLOAT) return SHADER_ROW_OTHER;
    switch (d.parameterClass) {
        case D3DXPC_SCALAR: return SHADER_ROW_SCALAR;
        case D3DXPC_VECTOR: return SHADER_ROW_VECTOR;
        case D3DXPC_MATRIX_ROWS:
        case D3DXPC_MATRIX_COLUMNS: return SHADER_ROW_MATRIX;
        default: return SHADER_ROW_OTHER;
    }
}

bool CompileOne(const char* text, u32 length, const char* entry, const char* profile, D3dxBuffer** code,
                D3dxConstantTable** table) {
    ++g_compiles;
    D3dxBuffer* errors = nullptr;
    D3dResult r = D3dxCompileShader(text, length, nullptr, entry, profile, D3DXSHADER_AVOID_FLOW_CONTROL, code,
                                    &errors, table);
    if (r != D3D_OK) {
        ReportFault(entry, profile, errors ? (const char*)errors->GetBufferPointer() : nullptr);
        if (errors) errors->Release();
        if (*code) (*code)->Release();
        if (*table) (*table)->Release();
        *code = nullptr;
        *table = nullptr;
        return false;
    }
    if (errors) errors->Release();
    return true;
}

}  // namespace

const char* ShaderVertexProfile(s32 level) {
    return level == 1 ? "vs_1_1" : level == 2 ? "vs_2_0" : level == 3 ? "vs_2_a" : "vs_3_0";
}
const char* ShaderPixelProfile(s32 level) {
    return level == 1 ? "ps_1_1" : level == 2 ? "ps_2_0" : level == 3 ? "ps_2_a" : "ps_3_0";
}

u32 ShaderCompileCount() { return g_compiles; }

void ShaderCompileNewLibrary(const char* name) {
    g_library = name;
    g_faultCount = 0;
}

bool ShaderCompile(ShaderRecord* record, u32 key, s32 handle, const char* vertexText, u32 vertexLength,
                   const char* fragmentText, u32 fragmentLength, s32 level) {
    if (!record || !vertexText) return false;
    record->handle = handle;
    record->key = key;
    for (ShaderConstantRow& row : record->rows) row = {-1, 0, 0, 0, 0, nullptr};
    record->uploadList = nullptr;
    record->level = level;
    record->vertexDeclaration = nullptr;
    record->vertexShader = nullptr;
    record->pixelShader = nullptr;

    D3dxBuffer* vcode = nullptr;
    D3dxBuffer* pcode = nullptr;
    D3dxConstantTable* vtable = nullptr;
    D3dxConstantTable* ptable = nullptr;
    bool ok = CompileOne(vertexText, vertexLength, "vertexProgram", ShaderVertexProfile(level), &vcode, &vtable);
    if (ok && fragmentText)
        ok = CompileOne(fragmentText, fragmentLength, "fragmentProgram", ShaderPixelProfile(level), &pcode, &ptable);
    if (ok) {
        if (d3dCreateVertexShader((const u32*)vcode->GetBufferPointer(), vcode->GetBufferSize(),
                                  &record->vertexShader) != D3D_OK)
            ok = false;
        if (ok && pcode &&
            d3dCreatePixelShader((const u32*)pcode->GetBufferPointer(), pcode->GetBufferSize(),
                                 &record->pixelShader) != D3D_OK)
            ok = false;
        if (!ok) VX_WARNING("Shader compile: the device refused the programs of key %08X", key);
    }
    if (ok) {
        for (int i = 0; i < SHADER_UNIFORM_COUNT; ++i) {
            VXSHADERUNIFORM& u = g_shaderUniforms[i];
            ShaderConstantRow& row = record->rows[i];
            D3dxHandle h = vtable->GetConstantByName(nullptr, u.name);
            D3dxConstantTable* from = vtable;
            if (h) {
                row.stage = SHADER_STAGE_VERTEX;
                if (u.fixedRegister >= 0) u.scope |= SHADER_SCOPE_VERTEX;
            } else if (ptable && (h = ptable->GetConstantByName(nullptr, u.name)) != nullptr) {
                from = ptable;
                row.stage = SHADER_STAGE_FRAGMENT;
                if (u.fixedRegister >= 0) u.scope |= SHADER_SCOPE_FRAGMENT;
            } else {
                continue;
            }
            D3dxConstantDesc d{};
            u32 count = 1;
            if (from->GetConstantDesc(h, &d, &count) != D3D_OK) continue;
            row.reg = (s32)d.registerIndex;
            row.registerCount = d.registerCount;
            row.elements = d.elements;
            row.kind = RowKind(d);
            if ((u.scope & SHADER_SCOPE_VERTEX) && row.kind == SHADER_ROW_SAMPLER) row.reg += kVertexSamplerBase;
            if (u.fixedRegister < 0 || (level != 4 && u.updateMode != SHADER_UPDATE_IMMEDIATE)) {
                ShaderConstantRow** at = &record->uploadList;
                while (*at && (*at)->reg <= row.reg) at = &(*at)->next;
                row.next = *at;
                *at = &row;
            }
        }
    } else {
        d3dRelease(&record->vertexShader);
        d3dRelease(&record->pixelShader);
        record->handle = -1;
        record->key = 0;
    }
    if (vcode) vcode->Release();
    if (pcode) pcode->Release();
    if (vtable) vtable->Release();
    if (ptable) ptable->Release();
    return ok;
}
