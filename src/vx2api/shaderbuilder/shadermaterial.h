#pragma once
// What the shader builder reads of a material's attribute block: the feature
// bits, the vertex-format bits, and the fields that only the builder gives a
// meaning to, by byte offset in the 440-byte block. The block's engine fields
// (textures, scrolling, handles) are the material module's; the offsets here
// lie in the parts it leaves to the builder.
#include <cstring>

#include "vx2api/vx3d/pc/vxmaterial.h"

// Feature bits (the block's first word).
constexpr u32 SHADER_F_NORMAL_MAP = 1u << 0;
constexpr u32 SHADER_F_PARALLAX_MAP = 1u << 1;
constexpr u32 SHADER_F_FRESNEL = 1u << 2;
constexpr u32 SHADER_F_PHONG = 1u << 3;
constexpr u32 SHADER_F_ANISO = 1u << 4;
constexpr u32 SHADER_F_CUBE_ENVMAP = 1u << 5;
constexpr u32 SHADER_F_LAYER1 = 1u << 6;
constexpr u32 SHADER_F_LAYER2 = 1u << 7;
constexpr u32 SHADER_F_LAYER3 = 1u << 8;
constexpr u32 SHADER_F_WATER = 1u << 9;
constexpr u32 SHADER_F_REFRACTION = 1u << 10;
constexpr u32 SHADER_F_BIT11 = 1u << 11;
constexpr u32 SHADER_F_PRELIT = 1u << 12;
constexpr u32 SHADER_F_VERTEX_FETCH = 1u << 13;
constexpr u32 SHADER_F_VTF_NORMAL = 1u << 14;
constexpr u32 SHADER_F_LAYER0_TEXTURED_ONLY = 1u << 15;
constexpr u32 SHADER_F_PLAZO = 1u << 16;
constexpr u32 SHADER_F_SHINE_MAP = 1u << 17;
constexpr u32 SHADER_F_GLASS = 1u << 18;
constexpr u32 SHADER_F_GLOW = 1u << 19;
constexpr u32 SHADER_F_PRELIGHT_FX = 1u << 21;
constexpr u32 SHADER_F_GOOCH = 1u << 22;
constexpr u32 SHADER_F_CAR_PAINT = 1u << 23;
constexpr u32 SHADER_F_ENVMAP_LIGHTING = 1u << 24;
constexpr u32 SHADER_F_SECOND_SURFACE = 1u << 25;
constexpr u32 SHADER_F_DAPPLE = 1u << 26;
constexpr u32 SHADER_F_PLANT = 1u << 27;
constexpr u32 SHADER_F_ANISO_FLIP = 1u << 30;

// Vertex-format bits.
constexpr u32 SHADER_VF_NORMAL = 1u << 2;
constexpr u32 SHADER_VF_PACKED_NORMAL = 1u << 3;
constexpr u32 SHADER_VF_TANGENT = 1u << 4;
constexpr u32 SHADER_VF_PACKED_TANGENT = 1u << 5;
constexpr u32 SHADER_VF_TANGENT2 = 1u << 6;
constexpr u32 SHADER_VF_PACKED_TANGENT2 = 1u << 7;
constexpr u32 SHADER_VF_COLOUR0 = 1u << 8;
constexpr int SHADER_VF_COLOUR_SETS_SHIFT = 9;  // bits 9-10: further colour sets
constexpr u32 SHADER_VF_COLOUR_SETS = 3u << SHADER_VF_COLOUR_SETS_SHIFT;
constexpr int SHADER_VF_UV_SHIFT = 11;  // bits 11-13: UV count
constexpr u32 SHADER_VF_UV_COUNT = 7u << SHADER_VF_UV_SHIFT;
constexpr u32 SHADER_VF_WEIGHTS = 1u << 14;
constexpr u32 SHADER_VF_PACKED_WEIGHTS = 1u << 15;
constexpr u32 SHADER_VF_INDICES = 1u << 16;
constexpr u32 SHADER_VF_PACKED_INDICES = 1u << 17;
constexpr u32 SHADER_VF_SKINNED = SHADER_VF_INDICES | SHADER_VF_PACKED_INDICES;
constexpr u32 SHADER_VF_RAW = 1u << 18;
constexpr u32 SHADER_VF_VERTEX_GROUPS = 1u << 19;
constexpr u32 SHADER_VF_BLEND_SHAPES = 1u << 22;
constexpr u32 SHADER_VF_PACKED_NORMAL2 = 1u << 23;
constexpr u32 SHADER_VF_WATER_COEF = 1u << 24;
constexpr u32 SHADER_VF_PLANT = 1u << 25;
constexpr u32 SHADER_VF_EXTRA_COORDS = 1u << 26;
constexpr u32 SHADER_VF_HALF_UVS = 1u << 27;

// Combine operations of layers (the bytes at SHADER_ATTR_COMBINE).
constexpr u8 SHADER_COMBINE_DISABLE = 0;
constexpr u8 SHADER_COMBINE_OVER = 1;
constexpr u8 SHADER_COMBINE_ADD = 2;
constexpr u8 SHADER_COMBINE_SUBTRACT = 3;
constexpr u8 SHADER_COMBINE_MULTIPLY = 4;
constexpr u8 SHADER_COMBINE_ABSENT = 255;  // layer 0 in second-surface mode

// Texture ids the builder reads (besides the layers, specular 52, surface 56).
constexpr u32 SHADER_ATTR_VTF_NORMAL_TEXTURE = 24;
constexpr u32 SHADER_ATTR_DIFFENV_TEXTURE = 28;
constexpr u32 SHADER_ATTR_SURFACE2_TEXTURE = 72;
constexpr u32 SHADER_ATTR_SPECULAR2_TEXTURE = 76;
constexpr u32 SHADER_ATTR_ENV_TEXTURE = 80;
constexpr u32 SHADER_ATTR_SHINE_TEXTURE = 84;
constexpr u32 SHADER_ATTR_VERTEX_FETCH_TEXTURE = 408;
// UV-set bytes (1-based), then flags.
constexpr u32 SHADER_ATTR_UV_SURFACE = 224;
constexpr u32 SHADER_ATTR_UV_SPECULAR = 225;
constexpr u32 SHADER_ATTR_UV_LAYER1 = 226;  // layers 1-3: 226, 227, 228
constexpr u32 SHADER_ATTR_UV_ANIMATED = 229;
constexpr u32 SHADER_ATTR_BITANGENT_FLIP = 230;
constexpr u32 SHADER_ATTR_COMBINE = 232;  // four bytes, layers 0-3
constexpr u32 SHADER_ATTR_WRAP = 236;     // four bytes: u mode in bits 0-1, v in 2-3
constexpr u32 SHADER_ATTR_LAYER_COLOUR = 240;   // four packed colours
constexpr u32 SHADER_ATTR_LAYER_OPACITY = 256;  // four floats
// Eighteen words, in this order, from the vertex-texture height factor to
// the refraction alpha.
constexpr u32 SHADER_ATTR_VTF_HEIGHT = 272;
constexpr u32 SHADER_ATTR_VTF_NORMAL = 276;
constexpr u32 SHADER_ATTR_SURFACE_A = 280;
constexpr u32 SHADER_ATTR_SURFACE_B = 284;
constexpr u32 SHADER_ATTR_SURFACE_C = 288;
constexpr u32 SHADER_ATTR_SPECULAR_EXPONENT = 292;
constexpr u32 SHADER_ATTR_SPECULAR_INTENSITY = 296;
constexpr u32 SHADER_ATTR_FRESNEL_BIAS = 300;
constexpr u32 SHADER_ATTR_FRESNEL_EXPONENT = 304;
constexpr u32 SHADER_ATTR_ENV_A = 308;
constexpr u32 SHADER_ATTR_ENV_B = 312;
constexpr u32 SHADER_ATTR_ENV_C = 316;
constexpr u32 SHADER_ATTR_AMBIENT_COLOUR = 320;  // packed
constexpr u32 SHADER_ATTR_GLOW_COLOUR = 324;     // packed
constexpr u32 SHADER_ATTR_GLOW_INTENSITY = 328;
constexpr u32 SHADER_ATTR_SPECULAR_COLOUR = 332;  // packed
constexpr u32 SHADER_ATTR_REFRACTION_COLOUR = 336;  // packed
constexpr u32 SHADER_ATTR_REFRACTION_ALPHA = 340;
constexpr u32 SHADER_ATTR_REFRACTION_INDEX = 344;
constexpr u32 SHADER_ATTR_SURFACE2_PARAM = 348;
constexpr u32 SHADER_ATTR_GOOCH = 352;        // two words
constexpr u32 SHADER_ATTR_DAPPLE_LIMIT = 360;
constexpr u32 SHADER_ATTR_SHADING = 364;
constexpr u32 SHADER_ATTR_EFFECT = 368;       // three floats
constexpr u32 SHADER_ATTR_CARPAINT = 380;     // two words
constexpr u32 SHADER_ATTR_CARPAINT_TINTS = 388;  // four packed colours
constexpr u32 SHADER_ATTR_WATER_SPEED = 404;
constexpr u32 SHADER_ATTR_WATER_AMPLITUDE = 412;
constexpr u32 SHADER_ATTR_LAYER_BIAS = 416;   // four floats
constexpr u32 SHADER_ATTR_MAP_BIAS = 432;

inline u8 ShaderAttrByte(const VxMaterialAttributes* a, u32 offset) { return ((const u8*)a)[offset]; }
inline void ShaderAttrSetByte(VxMaterialAttributes* a, u32 offset, u8 v) { ((u8*)a)[offset] = v; }
inline u32 ShaderAttrWord(const VxMaterialAttributes* a, u32 offset) {
    u32 v;
    memcpy(&v, (const u8*)a + offset, 4);
    return v;
}
inline s32 ShaderAttrInt(const VxMaterialAttributes* a, u32 offset) { return (s32)ShaderAttrWord(a, offset); }
inline f32 ShaderAttrFloat(const VxMaterialAttributes* a, u32 offset) {
    f32 v;
    memcpy(&v, (const u8*)a + offset, 4);
    return v;
}
inline void ShaderAttrSetWord(VxMaterialAttributes* a, u32 offset, u32 v) { memcpy((u8*)a + offset, &v, 4); }
inline void ShaderAttrSetFloat(VxMaterialAttributes* a, u32 offset, f32 v) { memcpy((u8*)a + offset, &v, 4); }
// A packed colour (red in the low byte) as four floats of 0 to 1.
inline void ShaderColourToFloats(u32 colour, f32* out) {
    for (int i = 0; i < 4; ++i) out[i] = (f32)((colour >> (8 * i)) & 0xFF) / 255.0f;
}
