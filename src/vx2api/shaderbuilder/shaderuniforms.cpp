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

#include <cmath>
#include <cstring>

#include "pc/d3dcore.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Position in this table is the uniform's index everywhere else: the SHADER_U_ constants, the rows
// of a ShaderRecord and g_cachedRaw count in the same order, so an entry added, removed or moved
// must change them all together. Fixed registers overlap on purpose of the numbers: worldParams
// covers registers 16 to 27, which are also world at 16, worldViewProj at 20 and worldView at 24,
// so the last one written wins.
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

// The output must not be the input array, since cells are read after others have been written. The
// translation in m[12] to m[14] ends up in out[3], out[7] and out[11], the last component of the
// first three registers.
void Transpose(f32* out, const f32* m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[c * 4 + r] = m[r * 4 + c];
}

void WriteStage(u32 stage, u32 reg, const f32* data, u32 count) {
    // Samplers have a count of 0 in the table, so when the cached upload runs for a sampler row it
    // ends here without a device call.
    if (count == 0) return;
    if (stage == SHADER_STAGE_VERTEX)
        d3dSetVertexShaderConstantF(reg, data, count);
    else
        d3dSetPixelShaderConstantF(reg, data, count);
}

// Writes registers to the row of a record, matrices transposed one by one.
void UploadToRow(const ShaderConstantRow* row, const VXSHADERUNIFORM& u, u32 offset, u32 count, const f32* data,
                 bool raw) {
    // A row with register -1 is not used by this program. The offset test also keeps the
    // subtraction below from wrapping.
    if (row->reg < 0 || offset >= row->registerCount) return;
    u32 room = row->registerCount - offset;
    // A program may hold fewer registers than the uniform has, and writing on would overwrite the
    // constants that follow it.
    if (count > room) count = room;
    if (u.rows == 4 && !raw) {
        for (u32 r = 0; r < count; r += 4) {
            f32 t[16];
            // A whole 4x4 matrix is read even when fewer than four registers are left to write.
            // With a row of 3 registers, n is 3: the matrix is transposed in full and its first
            // three columns are sent, so the source must hold all 16 floats.
            Transpose(t, data + r * 4);
            u32 n = count - r < 4 ? count - r : 4;
            WriteStage(row->stage, (u32)row->reg + offset + r, t, n);
        }
        return;
    }
    WriteStage(row->stage, (u32)row->reg + offset, data, count);
}

// All the public setters end here. Offset and count are in registers of four floats, and data
// points at the value for the first register written, not at the start of the uniform. The count
// is cut to the uniform's size, but the length of data can't be checked, so the caller must supply
// enough.
void SetUniform(int index, u32 offset, u32 count, const f32* data, bool raw) {
    if (index < 0 || index >= SHADER_UNIFORM_COUNT || !data) return;
    VXSHADERUNIFORM& u = g_shaderUniforms[index];
    // Turns away samplers too, as their count is 0, and makes sure the subtraction on the next
    // line can't wrap.
    if (offset >= u.count) return;
    if (count > u.count - offset) count = u.count - offset;
    if (count == 0) return;
    // At level 4 no bound record is needed and nothing is cached. A uniform without a fixed
    // register falls through to the row path even at this level.
    if (VxPcShaderLevel == 4 && u.fixedRegister >= 0) {
        u32 reg = (u32)u.fixedRegister + offset;
        // Steps of four registers let each matrix be transposed alone. Other uniforms are only
        // split up: the 11 registers of lightParams go out as 4, 4 and 3.
        for (u32 r = 0; r < count; r += 4) {
            const f32* src = data + r * 4;
            u32 n = count - r < 4 ? count - r : 4;
            f32 t[16];
            if (u.rows == 4 && !raw) {
                Transpose(t, src);
                src = t;
            }
            // A uniform in both scopes is written twice, because the vertex and pixel stages have
            // separate register files.
            if (u.scope & SHADER_SCOPE_VERTEX) d3dSetVertexShaderConstantF(reg + r, src, n);
            if (u.scope & SHADER_SCOPE_FRAGMENT) d3dSetPixelShaderConstantF(reg + r, src, n);
        }
        return;
    }
    ShaderRecord* bound = ShaderCurrent();
    // An immediate value skips the cache only while a record is bound to take it. Deferred and
    // "both" values are cached whether or not one is bound.
    bool cache = !(u.updateMode == SHADER_UPDATE_IMMEDIATE && bound);
    // One matrix just fits the cache; a longer range such as the 32 registers of waterTable must
    // not be copied, as it would run past the value array.
    if (cache && offset + count <= SHADER_UNIFORM_CACHE_REGISTERS) {
        memcpy(u.value + offset * 4, data, count * 16);
        // There is one flag for the whole uniform, not one for each register, so the last cached
        // write decides whether the later upload transposes. Don't mix raw and converted writes to
        // parts of one matrix.
        g_cachedRaw[index] = raw;
    }
    // A "both" value is cached above and also sent here, so it reaches the bound program now and
    // later programs through the cache.
    if (u.updateMode != SHADER_UPDATE_DEFERRED && bound) UploadToRow(&bound->rows[index], u, offset, count, data, raw);
}

}  // namespace

VXSHADERUNIFORM g_shaderUniforms[SHADER_UNIFORM_COUNT];

namespace {
// The table starts as its constant form; tests may reset it.
struct UniformsInit {
    // The constant table is defined earlier in the same file, so it is ready when this runs.
    // Static initialisers in other files have no such order and must not rely on the uniform
    // table.
    UniformsInit() { ShaderUniformsReset(); }
} g_uniformsInit;
}  // namespace

// Also drops cached values and their raw flags. The water state and the level-of-detail bias
// further down are not touched.
void ShaderUniformsReset() {
    memcpy(g_shaderUniforms, kInitialUniforms, sizeof g_shaderUniforms);
    memset(g_cachedRaw, 0, sizeof g_cachedRaw);
}

// A linear search for an exact, case-sensitive match; an unknown or null name gives -1, which the
// setters ignore. Elements such as "blendShapes[0]" are found only because they have entries of
// their own.
int ShaderUniformFind(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < SHADER_UNIFORM_COUNT; ++i)
        if (strcmp(g_shaderUniforms[i].name, name) == 0) return i;
    return -1;
}

// Sets every register of the uniform, so data must hold four floats for each: 44 for lightParams
// with its 11 registers. The index is checked here as well because the table is read before
// SetUniform can check it.
void ShaderSetUniform(int index, const f32* data) {
    if (index < 0 || index >= SHADER_UNIFORM_COUNT) return;
    SetUniform(index, 0, g_shaderUniforms[index].count, data, false);
}

// Sets one element: four registers for a matrix, one for anything else. The offset still counts
// registers, so the second matrix of skinMatrix is at offset 4, not 1.
void ShaderSetUniformAt(int index, u32 registerOffset, const f32* data) {
    if (index < 0 || index >= SHADER_UNIFORM_COUNT) return;
    u32 rows = g_shaderUniforms[index].rows ? g_shaderUniforms[index].rows : 1;
    SetUniform(index, registerOffset, rows, data, false);
}

// Turns matrix numbers into registers: first element 2 and count 1 write registers 8 to 11 of the
// uniform. Each matrix is given in the engine's layout and transposed on the way.
void ShaderSetUniformMatrices(int index, u32 firstElement, u32 elementCount, const f32* data) {
    SetUniform(index, firstElement * 4, elementCount * 4, data, false);
}

// For data already laid out as the program reads it; a matrix uniform is then sent without being
// transposed, now or later from the cache.
void ShaderSetUniformRaw(int index, u32 registerOffset, u32 registerCount, const f32* data) {
    SetUniform(index, registerOffset, registerCount, data, true);
}

// Used by the material upload: a deferred value from its cache.
void ShaderUploadCachedUniform(const ShaderRecord* record, int index) {
    const VXSHADERUNIFORM& u = g_shaderUniforms[index];
    // Uniforms larger than the cache have no complete copy to send. The index isn't checked, so
    // callers must pass one taken from a record row.
    if (u.updateMode == SHADER_UPDATE_IMMEDIATE || u.count > SHADER_UNIFORM_CACHE_REGISTERS) return;
    // Sends the whole uniform, not just the part last set; registers never set since the reset go
    // out as zeros.
    UploadToRow(&record->rows[index], u, 0, u.count, u.value, g_cachedRaw[index]);
}

// ---- the material upload ---------------------------------------------------

namespace {

constexpr int kWaterEntries = 32;
constexpr f32 kWaterStartPhase = 0.7f;
// A fixed seed gives each table entry the same random numbers at every build, so the waves change
// smoothly with the phase instead of jumping.
constexpr u32 kWaterSeed = 17;
// This is 65536 divided by two pi, so an angle of pi radians becomes 32768, half a turn in 16-bit
// angle units.
constexpr f32 kTurnsPerRadian = 10430.378f;

f32 g_lodBias;
f32 g_waterTimeStep;
// One phase is shared by all water materials, and it only grows by steps taken in the material
// upload.
f32 g_waterPhase = kWaterStartPhase;
// Starts at a value the frame counter doesn't normally have, so the first water draw counts as a
// new frame.
u32 g_waterFrame = 0xFFFFFFFFu;      // frame of the last phase step
// Compared by address only and never read through.
const VxMaterial* g_waterMaterial;   // material and frame of the last build
u32 g_waterBuildFrame = 0xFFFFFFFFu;
f32 g_waterTable[kWaterEntries * 4];
u32 g_waterBuilds;

// Sampler states take an integer, and a bias has to be passed as the bit pattern of its float. A
// plain conversion would turn 0.5 into 0.
u32 FloatBits(f32 f) {
    u32 u;
    memcpy(&u, &f, 4);
    return u;
}

// 2-bit wrap field: 0 wrap, 1 clamp, 2 mirror, 3 border.
u32 AddressMode(u32 field) {
    static const u32 kModes[4] = {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER};
    // The mask lets callers pass a whole wrap byte, shifted or not, without clearing the higher
    // bits, and keeps the index inside the table.
    return kModes[field & 3];
}

void BindTexture(u32 stage, D3d9BaseTexture* texture) { d3dSetTexture(stage, texture); }

D3d9BaseTexture* TextureOf(s32 id) {
    // Ids below 1 mean no texture. The null result is still bound by the callers, so the sampler
    // doesn't keep the texture of an earlier draw.
    if (id < 1) return nullptr;
    const VxTexture* t = VxTexGetRecord(id);
    return t ? t->texture.Get() : nullptr;
}

void SamplerStates(u32 stage, u32 u, u32 v, f32 bias) {
    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, u);
    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, v);
    d3dSetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, FloatBits(bias));
}

void Upload(const ShaderConstantRow* row, int index, const f32* v, u32 registers) {
    UploadToRow(row, g_shaderUniforms[index], 0, registers, v, false);
}

// The float is cut to a 32-bit integer before it is narrowed to an angle, so the scaled value must
// fit in 32 bits: radians have to stay within about 205,000 either way.
f32 Sin16(f32 radians) { return VxAngSin((VxAngle)(s32)(radians * kTurnsPerRadian)); }
f32 Cos16(f32 radians) { return VxAngCos((VxAngle)(s32)(radians * kTurnsPerRadian)); }

// Fills one register per entry with a small wave offset. Each entry gets its own starting angle
// and speed from the seeded sequence, while the shared phase moves them all. The result depends on
// the material's amplitude, the phase and the current device view, so the view must be set before
// the water is drawn.
void BuildWaterTable(const VxMaterialAttributes* a) {
    u32 seed = kWaterSeed;
    // One number is drawn and thrown away. Removing this call would shift all the later draws and
    // change the shape of the water.
    VxRandFloatSeed(&seed);
    f32 amplitude = ShaderAttrFloat(a, SHADER_ATTR_WATER_AMPLITUDE) * 0.1f;
    // The frame: the transposed rotation of the draw handlers' view, halved.
    const D3dMatrix& m = VxRndrGetDeviceState()->view;
    f32 frame[9];
    // With the transposed rotation, x moves the offset along the camera's right, y along its up
    // and z along its view direction, now expressed in world axes.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) frame[r * 3 + c] = m.m[c][r] * 0.5f;
    const f32 phase = g_waterPhase;
    for (int i = 0; i < kWaterEntries; ++i) {
        f32 x = Sin16(VxRandFloatSeed(&seed) * 6.283f + (VxRandFloatSeed(&seed) * 0.4f + 0.8f) * phase) * 4.0f * amplitude;
        f32 y = Cos16(VxRandFloatSeed(&seed) * 5.717f + (VxRandFloatSeed(&seed) * 0.8f + 0.6f) * phase) * 4.0f * amplitude;
        f32 z = Sin16(VxRandFloatSeed(&seed) * 6.283f + (VxRandFloatSeed(&seed) * 0.4f + 0.7f) * phase) * amplitude;
        // Undoes the factor of 4 and is taken before the rotation, so it is the bare wave. With an
        // amplitude attribute of 1 the amplitude is 0.1, x stays within 0.4 either way and w
        // within 0.1.
        f32 w = x / 4.0f;
        f32* e = g_waterTable + i * 4;
        e[0] = x * frame[0] + y * frame[3] + z * frame[6];
        e[1] = x * frame[1] + y * frame[4] + z * frame[7];
        e[2] = x * frame[2] + y * frame[5] + z * frame[8];
        e[3] = w;
    }
    ++g_waterBuilds;
}

}  // namespace

// Works out the plain values that come straight from the attribute block and returns how many
// registers of v it filled. Zero means the uniform has no such value and the caller must handle it
// another way, as for samplers and tables. The array must hold 16 floats whatever the index, since
// it is cleared in full first and the four carpaint tints use all of it.
u32 ShaderMaterialValue(int index, const VxMaterialAttributes* a, f32* v) {
    memset(v, 0, 16 * sizeof(f32));
    auto colour = [&](u32 offset, f32* out) { ShaderColourToFloats(ShaderAttrWord(a, offset), out); };
    auto scalar = [&](u32 offset) {
        v[0] = ShaderAttrFloat(a, offset);
        return 1u;
    };
    switch (index) {
        case SHADER_U_AMBIENT_COLOR: colour(SHADER_ATTR_AMBIENT_COLOUR, v); return 1;
        case SHADER_U_INCANDESCENT_GLOW:
            colour(SHADER_ATTR_GLOW_COLOUR, v);
            // Set after the colour conversion so that the intensity is what stays in the fourth
            // component.
            v[3] = ShaderAttrFloat(a, SHADER_ATTR_GLOW_INTENSITY);
            return 1;
        case SHADER_U_BITANGENT_FLIP: v[0] = ShaderAttrByte(a, SHADER_ATTR_BITANGENT_FLIP) ? -1.0f : 1.0f; return 1;
        case SHADER_U_SURFACE_PARAMS:
            v[0] = ShaderAttrFloat(a, SHADER_ATTR_SURFACE_A);
            v[1] = 1.0f;
            v[2] = ShaderAttrFloat(a, SHADER_ATTR_SURFACE_B) * 0.035f;
            v[3] = ShaderAttrFloat(a, SHADER_ATTR_SURFACE_C);
            return 1;
        case SHADER_U_SURFACE_PARAMS2: return scalar(SHADER_ATTR_SURFACE2_PARAM);
        case SHADER_U_SPECULAR_PARAMS:
            for (int i = 0; i < 4; ++i) v[i] = ShaderAttrFloat(a, SHADER_ATTR_SPECULAR_EXPONENT + 4 * (u32)i);
            return 1;
        case SHADER_U_ENVMAP_PARAMS:
            // The attributes are not taken in letter order: B goes first, then A, then C.
            v[0] = ShaderAttrFloat(a, SHADER_ATTR_ENV_B);
            v[1] = ShaderAttrFloat(a, SHADER_ATTR_ENV_A);
            v[2] = ShaderAttrFloat(a, SHADER_ATTR_ENV_C);
            return 1;
        case SHADER_U_VTF_K_HEIGHT: return scalar(SHADER_ATTR_VTF_HEIGHT);
        case SHADER_U_VTF_K_NORMAL: return scalar(SHADER_ATTR_VTF_NORMAL);
        case SHADER_U_DAPPLE_LIMIT: return scalar(SHADER_ATTR_DAPPLE_LIMIT);
        case SHADER_U_GOOCH_PARAMS:
            v[0] = ShaderAttrFloat(a, SHADER_ATTR_GOOCH);
            v[1] = ShaderAttrFloat(a, SHADER_ATTR_GOOCH + 4);
            return 1;
        case SHADER_U_LAYER0_DIFFUSE:
        case SHADER_U_LAYER1_DIFFUSE:
        case SHADER_U_LAYER2_DIFFUSE:
        case SHADER_U_LAYER3_DIFFUSE:
            // Relies on the four layer indices being consecutive, as are their colour words, four
            // bytes apart. The uvOffset cases below depend on their indices in the same way.
            colour(SHADER_ATTR_LAYER_COLOUR + 4 * (u32)(index - SHADER_U_LAYER0_DIFFUSE), v);
            return 1;
        case SHADER_U_SPECULAR_SPECULAR: colour(SHADER_ATTR_SPECULAR_COLOUR, v); return 1;
        case SHADER_U_LAYER_K_OPACITIES:
            for (int i = 0; i < 4; ++i) v[i] = ShaderAttrFloat(a, SHADER_ATTR_LAYER_OPACITY + 4 * (u32)i);
            return 1;
        case SHADER_U_REFRACTION_COLOR:
            colour(SHADER_ATTR_REFRACTION_COLOUR, v);
            v[3] = ShaderAttrFloat(a, SHADER_ATTR_REFRACTION_ALPHA);
            return 1;
        case SHADER_U_REFRACTION_K_INDEX:
            // An index of 1 gives 0, meaning no bending; 1.33 gives about 0.033.
            v[0] = (ShaderAttrFloat(a, SHADER_ATTR_REFRACTION_INDEX) - 1.0f) * 0.1f;
            return 1;
        case SHADER_U_UV_OFFSET0:
        case SHADER_U_UV_OFFSET1:
        case SHADER_U_UV_OFFSET2:
        case SHADER_U_UV_OFFSET3:
            v[0] = a->layerOffset[index - SHADER_U_UV_OFFSET0][0];
            v[1] = a->layerOffset[index - SHADER_U_UV_OFFSET0][1];
            return 1;
        case SHADER_U_PLAZO_PARAMS:
            v[0] = 0.05f;
            // The only component that depends on the material; a shading value of 0.5 gives 0.16.
            v[1] = ShaderAttrFloat(a, SHADER_ATTR_SHADING) * 0.32f;
            v[2] = 0.2f;
            v[3] = 0.8f;
            return 1;
        case SHADER_U_FX_ATTRIBUTES:
            for (int i = 0; i < 3; ++i) v[i] = ShaderAttrFloat(a, SHADER_ATTR_EFFECT + 4 * (u32)i);
            // Uses the two values the loop has just loaded, so it must come after it. With v[1] at
            // 2 and v[2] at 5 the result is 2.
            v[3] = v[1] * v[2] * 0.2f;
            return 1;
        case SHADER_U_CARPAINT_PARAMS:
            v[0] = ShaderAttrFloat(a, SHADER_ATTR_CARPAINT);
            v[1] = ShaderAttrFloat(a, SHADER_ATTR_CARPAINT + 4);
            return 1;
        case SHADER_U_CARPAINT_TINTS:
            for (int i = 0; i < 4; ++i) colour(SHADER_ATTR_CARPAINT_TINTS + 4 * (u32)i, v + 4 * i);
            return 4;
        default: return 0;
    }
}

// Stores a step, not a time. A value of 1 becomes 0.1, which is multiplied by the material's water
// speed when the phase next advances.
void ShaderSetWaterTime(f32 value) { g_waterTimeStep = value * 0.1f; }
void ShaderSetLodBias(f32 bias) { g_lodBias = bias; }
u32 ShaderWaterBuildCount() { return g_waterBuilds; }
const f32* ShaderWaterTable() { return g_waterTable; }

// Walks only the rows on the record's upload list. Each row first tries ShaderMaterialValue, then
// the cases for textures, water and wind, and last the uniform's cache. Constants and textures go
// directly to the device, so the record should be the one whose programs are drawn with. A null
// record or material does nothing.
void ShaderUploadMaterialConstants(ShaderRecord* record, const VxMaterial* material) {
    if (!record || !material) return;
    const VxMaterialAttributes* a = &material->attributes;
    const u32 flags = a->features;
    const u8* wrap = (const u8*)a + SHADER_ATTR_WRAP;
    f32 v[16];
    for (const ShaderConstantRow* row = record->uploadList; row; row = row->next) {
        // The uniform's index is the row's position in the array, so the list may link only rows
        // of this same record.
        int index = (int)(row - record->rows);
        // For a sampler row this is the sampler number, not one of the SHADER_STAGE_ values that
        // row->stage holds.
        u32 stage = row->reg >= 0 ? (u32)row->reg : 0;
        memset(v, 0, sizeof v);
        u32 registers = ShaderMaterialValue(index, a, v);
        if (registers) {
            Upload(row, index, v, registers);
        } else {
            switch (index) {
                case SHADER_U_WATER_TABLE: {
                    // The phase advances once per frame however many water draws there are, and
                    // the first water material drawn in the frame supplies the speed. With a step
                    // of 0.1 and a speed of 2, the starting phase of 0.7 becomes 0.9.
                    if (VxSys.frameCounter != g_waterFrame) {
                        g_waterPhase += g_waterTimeStep * ShaderAttrFloat(a, SHADER_ATTR_WATER_SPEED);
                        g_waterFrame = VxSys.frameCounter;
                    }
                    // Draws of the same material in a row within one frame share the table. Two
                    // water materials drawn in turn rebuild it at each change, because only the
                    // last build is kept.
                    if (material != g_waterMaterial || VxSys.frameCounter != g_waterBuildFrame) {
                        BuildWaterTable(a);
                        g_waterMaterial = material;
                        g_waterBuildFrame = VxSys.frameCounter;
                    }
                    Upload(row, index, g_waterTable, kWaterEntries);
                    break;
                }
                case SHADER_U_LAYER0_SAMPLER:
                case SHADER_U_LAYER1_SAMPLER:
                case SHADER_U_LAYER2_SAMPLER:
                case SHADER_U_LAYER3_SAMPLER: {
                    int n = index - SHADER_U_LAYER0_SAMPLER;
                    BindTexture(stage, TextureOf(a->layerTexture[n]));
                    // Each layer has one wrap byte, with the U mode in bits 0 and 1 and the V mode
                    // in bits 2 and 3. A byte of 6 gives mirror for U and clamp for V.
                    SamplerStates(stage, AddressMode(wrap[n]), AddressMode((u32)wrap[n] >> 2),
                                  g_lodBias + ShaderAttrFloat(a, SHADER_ATTR_LAYER_BIAS + 4 * (u32)n));
                    break;
                }
                case SHADER_U_SPECULAR_SAMPLER:
                case SHADER_U_SPECULAR2_SAMPLER:
                case SHADER_U_SURFACE_SAMPLER:
                case SHADER_U_SURFACE2_SAMPLER:
                case SHADER_U_VTF_NORMAL_SAMPLER: {
                    s32 id = index == SHADER_U_SPECULAR_SAMPLER    ? a->specularTexture
                             : index == SHADER_U_SPECULAR2_SAMPLER ? ShaderAttrInt(a, SHADER_ATTR_SPECULAR2_TEXTURE)
                             : index == SHADER_U_SURFACE_SAMPLER   ? a->surfaceTexture
                             : index == SHADER_U_SURFACE2_SAMPLER  ? ShaderAttrInt(a, SHADER_ATTR_SURFACE2_TEXTURE)
                                                                   : ShaderAttrInt(a, SHADER_ATTR_VTF_NORMAL_TEXTURE);
                    BindTexture(stage, TextureOf(id));
                    // These maps share one material bias and always wrap, unlike the layers, which
                    // each have their own bias and modes.
                    SamplerStates(stage, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP, g_lodBias + ShaderAttrFloat(a, SHADER_ATTR_MAP_BIAS));
                    break;
                }
                case SHADER_U_VERTEX_FETCH_SAMPLER:
                    BindTexture(stage, TextureOf(ShaderAttrInt(a, SHADER_ATTR_VERTEX_FETCH_TEXTURE)));
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
                    // Point filtering without mip levels makes the vertex program read single
                    // stored texels, not blends of neighbours.
                    d3dSetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
                    d3dSetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                    d3dSetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
                    break;
                case SHADER_U_ENVMAP_SAMPLER_CUBE: {
                    D3d9BaseTexture* t = nullptr;
                    // The order matters: at level 1 phong is tested first, and plazo and glass use
                    // the phong cube there too. At higher levels plazo and glass take the shared
                    // environment cube, and everything else uses the material's own texture.
                    if (VxPcShaderLevel == 1 && (flags & SHADER_F_PHONG))
                        t = VxTexGetPhongCube();
                    else if (flags & (SHADER_F_PLAZO | SHADER_F_GLASS))
                        t = VxPcShaderLevel == 1 ? VxTexGetPhongCube() : VxTexGetEnvironmentCube();
                    else
                        t = TextureOf(ShaderAttrInt(a, SHADER_ATTR_ENV_TEXTURE));
                    BindTexture(stage, t);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
                    break;
                }
                case SHADER_U_PS2_SHINEMAP_SAMPLER:
                    BindTexture(stage, TextureOf(ShaderAttrInt(a, SHADER_ATTR_SHINE_TEXTURE)));
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                    break;
                case SHADER_U_DIFFENVMAP_SAMPLER_CUBE:
                    BindTexture(stage, TextureOf(ShaderAttrInt(a, SHADER_ATTR_DIFFENV_TEXTURE)));
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSW, D3DTADDRESS_CLAMP);
                    break;
                case SHADER_U_BACK_BUFFER_SAMPLER: {
                    VxSurface* copy = VxRndrGetBackBufferCopy(VxSys.frameCounter);
                    // Without a copy the sampler is cleared rather than left with the texture of
                    // an earlier draw.
                    BindTexture(stage, copy ? copy->texture : nullptr);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
                    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
                    break;
                }
                case SHADER_U_WIND_SAMPLER: {
                    s32 id = VxWindGetTexture(&VxSys.wind);
                    // With no wind texture the sampler is left exactly as it was, unlike the other
                    // cases, which bind null.
                    if (id > 0) {
                        BindTexture(stage, TextureOf(id));
                        d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
                        d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
                        d3dSetSamplerState(stage, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP);
                        d3dSetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
                        // Zero has the same bits as a float and as an integer, so no conversion is
                        // needed. It removes any bias a material texture left on this sampler.
                        d3dSetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, 0);
                    }
                    break;
                }
                case SHADER_U_WIND_PARAMS: {
                    const VxWind& w = VxSys.wind;
                    v[0] = w.phase;
                    v[1] = w.strength;
                    // The time is reduced to a single turn before the sine is taken, so a growing
                    // clock stays in a small range: 7.0 becomes about 0.717. The results swing
                    // within 0.1 here and a thirtieth on the next line.
                    v[2] = 0.1f * VxSinRad(fmodf(w.time, 6.2831853f));
                    v[3] = (1.0f / 30.0f) * VxSinRad(fmodf(w.fastTime, 6.2831853f));
                    Upload(row, index, v, 1);
                    break;
                }
                default: break;  // no material source
            }
        }
        // Below level 4 registers differ from program to program, so values the engine set earlier
        // have to be sent again for this record. At level 4 they are already in their fixed
        // registers, and immediate values go to the row when they are set.
        if (VxPcShaderLevel != 4 && g_shaderUniforms[index].updateMode != SHADER_UPDATE_IMMEDIATE)
            ShaderUploadCachedUniform(record, index);
    }
}
