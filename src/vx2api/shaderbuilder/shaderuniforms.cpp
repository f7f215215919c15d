// Runtime shader constants.
//
// One fixed table names every uniform a generated program can read. Engine
// code sets values by index; how they reach the device depends on the
// shader level:
// - level 4: engine uniforms have one fixed register in every program, so a
//   value goes straight to that register of the stages in its scope (matrices
//   transposed, as the programs read columns);
// - levels 1 to 3: registers differ per program, so a value goes to the row
//   of the bound record (immediate and "both" modes), and deferred values wait
//   in the uniform's 4-register cache until a material is drawn.
// Material values are uploaded per draw from the material's attribute block
// through the record's upload list (ShaderUploadMaterialConstants).
#include "vx2api/shaderbuilder/shaderuniforms.h"

#include <cstring>

#include "pc/d3dcore.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"

namespace {

const VXSHADERUNIFORM kInitialUniforms[SHADER_UNIFORM_COUNT] = {
    {"ambientColor", 1, 1, 6, -1, 0, {}},
    {"sceneAmbientColor", 1, 1, 3, 28, 2, {}},
    {"incandescentGlow", 1, 1, 6, -1, 0, {}},
    {"lightColor0", 1, 1, 3, 29, 2, {}},
    {"lightColor1", 1, 1, 3, 30, 2, {}},
    {"lightColor2", 1, 1, 3, 31, 2, {}},
    {"lightPosition0", 1, 1, 3, 32, 2, {}},
    {"lightPosition1", 1, 1, 3, 33, 2, {}},
    {"lightPosition2", 1, 1, 3, 34, 2, {}},
    {"bitangentFlip", 1, 1, 3, -1, 0, {}},
    {"surface_params", 1, 1, 6, -1, 0, {}},
    {"surface_params2", 1, 1, 6, -1, 0, {}},
    {"specular_params", 1, 1, 2, -1, 0, {}},
    {"envmap_params", 1, 1, 6, -1, 0, {}},
    {"vtf_kHeight", 1, 1, 5, -1, 0, {}},
    {"vtf_kNormal", 1, 1, 5, -1, 0, {}},
    {"gooch_params", 1, 1, 2, -1, 0, {}},
    {"world", 4, 4, 1, 16, 0, {}},
    {"view", 4, 4, 3, 12, 1, {}},
    {"viewProj", 4, 4, 1, 0, 2, {}},
    {"worldViewProj", 4, 4, 1, 20, 0, {}},
    {"worldView", 4, 4, 1, 24, 0, {}},
    {"motion", 4, 4, 1, 41, 0, {}},
    {"waterTable", 32, 1, 1, -1, 0, {}},
    {"skinMatrix", 32, 4, 2, -1, 0, {}},
    {"blendShapesCount", 1, 1, 1, 55, 0, {}},
    {"blendShapes", 16, 1, 1, -1, 0, {}},
    {"blendShapes[0]", 1, 1, 1, 56, 0, {}},
    {"blendShapes[1]", 1, 1, 1, 57, 0, {}},
    {"blendShapes[2]", 1, 1, 1, 58, 0, {}},
    {"blendShapes[3]", 1, 1, 1, 59, 0, {}},
    {"blendShapes[4]", 1, 1, 1, 60, 0, {}},
    {"blendShapes[5]", 1, 1, 1, 61, 0, {}},
    {"blendShapes[6]", 1, 1, 1, 62, 0, {}},
    {"blendShapes[7]", 1, 1, 1, 63, 0, {}},
    {"lightParams", 11, 1, 3, 28, 1, {}},
    {"layer0_sampler", 0, 0, 2, -1, 0, {}},
    {"layer1_sampler", 0, 0, 2, -1, 0, {}},
    {"layer2_sampler", 0, 0, 2, -1, 0, {}},
    {"layer3_sampler", 0, 0, 2, -1, 0, {}},
    {"specular_sampler", 0, 0, 2, -1, 0, {}},
    {"specular2_sampler", 0, 0, 2, -1, 0, {}},
    {"surface_sampler", 0, 0, 2, -1, 0, {}},
    {"surface2_sampler", 0, 0, 2, -1, 0, {}},
    {"detailSurface_sampler", 0, 0, 2, -1, 0, {}},
    {"vertexFetch_sampler", 0, 0, 1, -1, 0, {}},
    {"envmap_samplerCube", 0, 0, 2, -1, 0, {}},
    {"envmap_samplerSphere", 0, 0, 2, -1, 0, {}},
    {"ps2_shinemap_sampler", 0, 0, 2, -1, 0, {}},
    {"vtfNormal_sampler", 0, 0, 2, -1, 0, {}},
    {"fragmentUniforms_sampler", 0, 0, 2, -1, 0, {}},
    {"layer0_diffuse", 1, 1, 6, -1, 0, {}},
    {"layer1_diffuse", 1, 1, 6, -1, 0, {}},
    {"layer2_diffuse", 1, 1, 6, -1, 0, {}},
    {"layer3_diffuse", 1, 1, 6, -1, 0, {}},
    {"layer_kOpacities", 1, 1, 6, -1, 0, {}},
    {"kTint", 1, 1, 3, 40, 2, {}},
    {"specular_specular", 1, 1, 6, -1, 0, {}},
    {"specular2_specular", 1, 1, 6, -1, 0, {}},
    {"refraction_color", 1, 1, 6, -1, 0, {}},
    {"refraction_kIndex", 1, 1, 6, -1, 0, {}},
    {"backBuffer_sampler", 0, 0, 2, -1, 0, {}},
    {"screenSize", 1, 1, 3, 45, 1, {}},
    {"time", 1, 1, 2, 46, 1, {}},
    {"uvOffset0", 1, 1, 2, -1, 0, {}},
    {"uvOffset1", 1, 1, 2, -1, 0, {}},
    {"uvOffset2", 1, 1, 2, -1, 0, {}},
    {"uvOffset3", 1, 1, 2, -1, 0, {}},
    {"fog_color", 1, 1, 2, 47, 1, {}},
    {"fog_params", 1, 1, 1, 48, 1, {}},
    {"projection_params", 1, 1, 3, 49, 1, {}},
    {"frustum_params", 1, 1, 3, 50, 1, {}},
    {"plazo_params", 1, 1, 2, -1, 0, {}},
    {"ps2ShineMtx", 4, 4, 1, 35, 1, {}},
    {"noiseTexSize", 1, 1, 2, 64, 1, {}},
    {"averageLightColor", 1, 1, 2, 65, 1, {}},
    {"averageLightDir", 1, 1, 2, 66, 1, {}},
    {"lightRotationMtx", 4, 4, 1, 67, 1, {}},
    {"offsetTable", 8, 1, 1, 71, 0, {}},
    {"vertexGroupStates", 32, 1, 1, 79, 0, {}},
    {"fxAttributes", 1, 1, 2, -1, 0, {}},
    {"dappleLimit", 1, 1, 1, -1, 0, {}},
    {"diffenvmap_samplerCube", 0, 0, 2, -1, 0, {}},
    {"carpaint_params", 1, 1, 2, -1, 0, {}},
    {"carpaint_tints", 4, 1, 2, -1, 0, {}},
    {"worldParams", 12, 4, 1, 16, 0, {}},
    {"wind_sampler", 0, 0, 1, -1, 0, {}},
    {"wind_params", 1, 1, 1, -1, 0, {}},
    {"worldViewInverseTranspose", 4, 4, 1, 24, 1, {}},
    {"viewInverseTranspose", 4, 4, 3, 12, 1, {}},
    {"worldCamPos", 1, 1, 1, 39, 0, {}},
};

// Per uniform: the cache holds a value set without matrix conversion.
bool g_cachedRaw[SHADER_UNIFORM_COUNT];

void Transpose(f32* out, const f32* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = m[r * 4 + c];
}

void WriteStage(u32 stage, u32 reg, const f32* data, u32 count) {
    if (count == 0) return;
    if (stage == SHADER_STAGE_VERTEX)
        d3dSetVertexShaderConstantF(reg, data, count);
    else
        d3dSetPixelShaderConstantF(reg, data, count);
}

// Writes registers to the row of a record, matrices transposed one by one.
void UploadToRow(const ShaderConstantRow* row, const VXSHADERUNIFORM& u, u32 offset, u32 count, const f32* data,
                 bool raw) {
    if (row->reg < 0 || offset >= row->registerCount) return;
    u32 room = row->registerCount - offset;
    if (count > room) count = room;
    if (u.rows == 4 && !raw) {
        for (u32 r = 0; r < count; r += 4) {
            f32 t[16];
            Transpose(t, data + r * 4);
            u32 n = count - r < 4 ? count - r : 4;
            WriteStage(row->stage, (u32)row->reg + offset + r, t, n);
        }
        return;
    }
    WriteStage(row->stage, (u32)row->reg + offset, data, count);
}

void SetUniform(int index, u32 offset, u32 count, const f32* data, bool raw) {
    if (index < 0 || index >= SHADER_UNIFORM_COUNT || !data) return;
    VXSHADERUNIFORM& u = g_shaderUniforms[index];
    if (offset >= u.count) return;
    if (count > u.count - offset) count = u.count - offset;
    if (count == 0) return;
    if (VxPcShaderLevel == 4 && u.fixedRegister >= 0) {
        u32 reg = (u32)u.fixedRegister + offset;
        for (u32 r = 0; r < count; r += 4) {
            const f32* src = data + r * 4;
            u32 n = count - r < 4 ? count - r : 4;
            f32 t[16];
            if (u.rows == 4 && !raw) {
                Transpose(t, src);
                src = t;
            }
            if (u.scope & SHADER_SCOPE_VERTEX) d3dSetVertexShaderConstantF(reg + r, src, n);
            if (u.scope & SHADER_SCOPE_FRAGMENT) d3dSetPixelShaderConstantF(reg + r, src, n);
        }
        return;
    }
    ShaderRecord* bound = ShaderCurrent();
    bool cache = !(u.updateMode == SHADER_UPDATE_IMMEDIATE && bound);
    if (cache && offset + count <= SHADER_UNIFORM_CACHE_REGISTERS) {
        memcpy(u.value + offset * 4, data, count * 16);
        g_cachedRaw[index] = raw;
    }
    if (u.updateMode != SHADER_UPDATE_DEFERRED && bound) UploadToRow(&bound->rows[index], u, offset, count, data, raw);
}

}  // namespace

VXSHADERUNIFORM g_shaderUniforms[SHADER_UNIFORM_COUNT];

namespace {
// The table starts as its constant form; tests may reset it.
struct UniformsInit {
    UniformsInit() { ShaderUniformsReset(); }
} g_uniformsInit;
}  // namespace

void ShaderUniformsReset() {
    memcpy(g_shaderUniforms, kInitialUniforms, sizeof g_shaderUniforms);
    memset(g_cachedRaw, 0, sizeof g_cachedRaw);
}

int ShaderUniformFind(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < SHADER_UNIFORM_COUNT; ++i)
        if (strcmp(g_shaderUniforms[i].name, name) == 0) return i;
    return -1;
}

void ShaderSetUniform(int index, const f32* data) {
    if (index < 0 || index >= SHADER_UNIFORM_COUNT) return;
    SetUniform(index, 0, g_shaderUniforms[index].count, data, false);
}

void ShaderSetUniformAt(int index, u32 registerOffset, const f32* data) {
    if (index < 0 || index >= SHADER_UNIFORM_COUNT) return;
    u32 rows = g_shaderUniforms[index].rows ? g_shaderUniforms[index].rows : 1;
    SetUniform(index, registerOffset, rows, data, false);
}

void ShaderSetUniformMatrices(int index, u32 firstElement, u32 elementCount, const f32* data) {
    SetUniform(index, firstElement * 4, elementCount * 4, data, false);
}

void ShaderSetUniformRaw(int index, u32 registerOffset, u32 registerCount, const f32* data) {
    SetUniform(index, registerOffset, registerCount, data, true);
}

// Used by the material upload: a deferred value from its cache.
void ShaderUploadCachedUniform(const ShaderRecord* record, int index) {
    const VXSHADERUNIFORM& u = g_shaderUniforms[index];
    if (u.updateMode == SHADER_UPDATE_IMMEDIATE || u.count > SHADER_UNIFORM_CACHE_REGISTERS) return;
    UploadToRow(&record->rows[index], u, 0, u.count, u.value, g_cachedRaw[index]);
}
