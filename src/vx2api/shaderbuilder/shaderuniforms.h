#pragma once
// The runtime uniform table: every constant a generated program can read,
// by fixed index, and the setters engine code uses (see shaderuniforms.cpp).
#include "vx2api/shaderbuilder/shaderrecord.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

// Scope bits.
constexpr u32 SHADER_SCOPE_VERTEX = 1u << 0;
constexpr u32 SHADER_SCOPE_FRAGMENT = 1u << 1;
constexpr u32 SHADER_SCOPE_BAKE = 1u << 2;
// Update modes.
constexpr u32 SHADER_UPDATE_IMMEDIATE = 0;
constexpr u32 SHADER_UPDATE_DEFERRED = 1;
constexpr u32 SHADER_UPDATE_BOTH = 2;
constexpr u32 SHADER_UNIFORM_CACHE_REGISTERS = 4;

struct VXSHADERUNIFORM {
    const char* name;
    u32 count;         // registers; 0 for samplers
    u32 rows;          // registers per element: 4 matrix, 1 vector, 0 sampler
    u32 scope;         // SHADER_SCOPE_*; the stage bits grow as programs use them
    s32 fixedRegister; // at shader level 4; -1 none
    u32 updateMode;
    f32 value[SHADER_UNIFORM_CACHE_REGISTERS * 4];
};

enum ShaderUniformIndex : int {
    SHADER_U_AMBIENT_COLOR = 0,
    SHADER_U_SCENE_AMBIENT_COLOR = 1,
    SHADER_U_INCANDESCENT_GLOW = 2,
    SHADER_U_LIGHT_COLOR0 = 3,
    SHADER_U_LIGHT_COLOR1 = 4,
    SHADER_U_LIGHT_COLOR2 = 5,
    SHADER_U_LIGHT_POSITION0 = 6,
    SHADER_U_LIGHT_POSITION1 = 7,
    SHADER_U_LIGHT_POSITION2 = 8,
    SHADER_U_BITANGENT_FLIP = 9,
    SHADER_U_SURFACE_PARAMS = 10,
    SHADER_U_SURFACE_PARAMS2 = 11,
    SHADER_U_SPECULAR_PARAMS = 12,
    SHADER_U_ENVMAP_PARAMS = 13,
    SHADER_U_VTF_K_HEIGHT = 14,
    SHADER_U_VTF_K_NORMAL = 15,
    SHADER_U_GOOCH_PARAMS = 16,
    SHADER_U_WORLD = 17,
    SHADER_U_VIEW = 18,
    SHADER_U_VIEW_PROJ = 19,
    SHADER_U_WORLD_VIEW_PROJ = 20,
    SHADER_U_WORLD_VIEW = 21,
    SHADER_U_MOTION = 22,
    SHADER_U_WATER_TABLE = 23,
    SHADER_U_SKIN_MATRIX = 24,
    SHADER_U_BLEND_SHAPES_COUNT = 25,
    SHADER_U_BLEND_SHAPES = 26,
    SHADER_U_BLEND_SHAPES0 = 27,
    SHADER_U_BLEND_SHAPES1 = 28,
    SHADER_U_BLEND_SHAPES2 = 29,
    SHADER_U_BLEND_SHAPES3 = 30,
    SHADER_U_BLEND_SHAPES4 = 31,
    SHADER_U_BLEND_SHAPES5 = 32,
    SHADER_U_BLEND_SHAPES6 = 33,
    SHADER_U_BLEND_SHAPES7 = 34,
    SHADER_U_LIGHT_PARAMS = 35,
    SHADER_U_LAYER0_SAMPLER = 36,
    SHADER_U_LAYER1_SAMPLER = 37,
    SHADER_U_LAYER2_SAMPLER = 38,
    SHADER_U_LAYER3_SAMPLER = 39,
    SHADER_U_SPECULAR_SAMPLER = 40,
    SHADER_U_SPECULAR2_SAMPLER = 41,
    SHADER_U_SURFACE_SAMPLER = 42,
    SHADER_U_SURFACE2_SAMPLER = 43,
    SHADER_U_DETAIL_SURFACE_SAMPLER = 44,
    SHADER_U_VERTEX_FETCH_SAMPLER = 45,
    SHADER_U_ENVMAP_SAMPLER_CUBE = 46,
    SHADER_U_ENVMAP_SAMPLER_SPHERE = 47,
    SHADER_U_PS2_SHINEMAP_SAMPLER = 48,
    SHADER_U_VTF_NORMAL_SAMPLER = 49,
    SHADER_U_FRAGMENT_UNIFORMS_SAMPLER = 50,
    SHADER_U_LAYER0_DIFFUSE = 51,
    SHADER_U_LAYER1_DIFFUSE = 52,
    SHADER_U_LAYER2_DIFFUSE = 53,
    SHADER_U_LAYER3_DIFFUSE = 54,
    SHADER_U_LAYER_K_OPACITIES = 55,
    SHADER_U_K_TINT = 56,
    SHADER_U_SPECULAR_SPECULAR = 57,
    SHADER_U_SPECULAR2_SPECULAR = 58,
    SHADER_U_REFRACTION_COLOR = 59,
    SHADER_U_REFRACTION_K_INDEX = 60,
    SHADER_U_BACK_BUFFER_SAMPLER = 61,
    SHADER_U_SCREEN_SIZE = 62,
    SHADER_U_TIME = 63,
    SHADER_U_UV_OFFSET0 = 64,
    SHADER_U_UV_OFFSET1 = 65,
    SHADER_U_UV_OFFSET2 = 66,
    SHADER_U_UV_OFFSET3 = 67,
    SHADER_U_FOG_COLOR = 68,
    SHADER_U_FOG_PARAMS = 69,
    SHADER_U_PROJECTION_PARAMS = 70,
    SHADER_U_FRUSTUM_PARAMS = 71,
    SHADER_U_PLAZO_PARAMS = 72,
    SHADER_U_PS2_SHINE_MTX = 73,
    SHADER_U_NOISE_TEX_SIZE = 74,
    SHADER_U_AVERAGE_LIGHT_COLOR = 75,
    SHADER_U_AVERAGE_LIGHT_DIR = 76,
    SHADER_U_LIGHT_ROTATION_MTX = 77,
    SHADER_U_OFFSET_TABLE = 78,
    SHADER_U_VERTEX_GROUP_STATES = 79,
    SHADER_U_FX_ATTRIBUTES = 80,
    SHADER_U_DAPPLE_LIMIT = 81,
    SHADER_U_DIFFENVMAP_SAMPLER_CUBE = 82,
    SHADER_U_CARPAINT_PARAMS = 83,
    SHADER_U_CARPAINT_TINTS = 84,
    SHADER_U_WORLD_PARAMS = 85,
    SHADER_U_WIND_SAMPLER = 86,
    SHADER_U_WIND_PARAMS = 87,
    SHADER_U_WORLD_VIEW_INVERSE_TRANSPOSE = 88,
    SHADER_U_VIEW_INVERSE_TRANSPOSE = 89,
    SHADER_U_WORLD_CAM_POS = 90,
};

extern VXSHADERUNIFORM g_shaderUniforms[SHADER_UNIFORM_COUNT];

// The entry of that name, or -1.
int ShaderUniformFind(const char* name);
// Back to the table as the program starts (scopes and caches); tests.
void ShaderUniformsReset();

void ShaderSetUniform(int index, const f32* data);
void ShaderSetUniformAt(int index, u32 registerOffset, const f32* data);
void ShaderSetUniformMatrices(int index, u32 firstElement, u32 elementCount, const f32* data);
void ShaderSetUniformRaw(int index, u32 registerOffset, u32 registerCount, const f32* data);

void ShaderUploadMaterialConstants(ShaderRecord* record, const VxMaterial* material);
// The value a material uniform takes from an attribute block, in v (room for
// 16 floats); the registers it fills, 0 for a uniform with no such value.
struct VxMaterialAttributes;
u32 ShaderMaterialValue(int index, const VxMaterialAttributes* attributes, f32* v);
void ShaderSetWaterTime(f32 value);
// The global texture LOD bias the material samplers add their own to.
void ShaderSetLodBias(f32 bias);
// The water table of the last build and how many builds there were.
const f32* ShaderWaterTable();
u32 ShaderWaterBuildCount();
void ShaderUploadCachedUniform(const ShaderRecord* record, int index);
