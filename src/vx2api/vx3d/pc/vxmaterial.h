#pragma once
// Materials: the 628-byte record with its attribute block, the fixed pool,
// creation, update and release (see vxmaterial.cpp).
#include <cstddef>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_MATERIAL_SIZE = 628;
constexpr u32 VX_MATERIAL_ATTR_SIZE = 440;
constexpr u32 VX_MATERIAL_DEFAULT_POOL = 1024;
constexpr u32 VX_MATERIAL_SHARED_ENTRIES = 512;
constexpr u32 VX_MATERIAL_LAYERS = 4;

// Flags word.
constexpr u32 VX_MTL_IN_USE = 1u << 0;
constexpr u32 VX_MTL_FROM_POOL = 1u << 2;
constexpr int VX_MTL_CLASS_SHIFT = 4;
constexpr u32 VX_MTL_CLASS_MASK = 0xFFu << VX_MTL_CLASS_SHIFT;
constexpr u32 VX_MTL_FONT = 0x10000;
constexpr u32 VX_MTL_GUI = 0x20000;
// Second flags word.
constexpr u32 VX_MTL2_CREATED = 1u << 4;
constexpr int VX_MTL2_MASK_SHIFT = 14;  // bits 14 to 21: matched against a display's mask
constexpr u32 VX_MTL2_SET2 = 1u << 20;
constexpr u32 VX_MTL2_SET1 = 1u << 21;
constexpr u32 VX_MTL2_SCENE_LOADED = 1u << 22;
constexpr u32 VX_MTL2_STATIC = 1u << 23;  // not dynamic
constexpr u32 VX_MATERIAL_IDENTITY_BYTES = 64;  // kept by a settings copy
// Render-flag word of a new material (blend 0, cull 0, depth 0, ...).
constexpr u32 VX_MTL_DEFAULT_RENDER_FLAGS = 0x3F962010;

// Attribute block defaults and bits.
constexpr u32 VX_ATTR_DEFAULT_FEATURES = 4096;
constexpr u32 VX_ATTR_DEFAULT_COLOUR = 0xFF8080FF;
constexpr u32 VX_VF_DEFAULT = 0x101;
constexpr u32 VX_VF_TEXTURE_USE = 0x800;
constexpr u32 VX_VF_TEXTURE_USE_MASK = 0x3800;
constexpr u32 VX_VF_STATIC = 0x40000;    // neither dynamic nor batched: raw vertices
constexpr u32 VX_ATTR_SHADOW_LAYER0 = 1;  // in the last word

// Per-layer texture scrolling.
struct VxMaterialScroll {
    u8 uMode;
    u8 vMode;
    u8 reserved[2];
    f32 uAmplitude;
    f32 vAmplitude;
    f32 uSpeed;
    f32 vSpeed;
};
static_assert(sizeof(VxMaterialScroll) == 20, "layer scroll layout");

// The attribute block the shader builder makes a material's programs from.
// Two fields share bytes as stored data has them: the last two of the six
// further texture ids are the first two scroll-slot words, and the word at
// 168 (VX_ATTR_TEXTURE_WORD) lies inside layer 1's scrolling.
struct VxMaterialAttributes {
    u32 features;                        // 0
    s32 layerTexture[VX_MATERIAL_LAYERS];  // 4; layer 0 mirrors the material's texture
    u32 colour;                          // 20: red in byte 0 ... alpha in byte 3
    u8 reserved24[12];
    f32 param36;                         // 36: 1.0 by default
    u8 reserved40[12];
    s32 specularTexture;                 // 52
    s32 surfaceTexture;                  // 56
    u8 reserved60[12];
    s32 mapTexture[4];                   // 72: second surface, detail and other maps
    s32 scrollSlot[4];                   // 88: -1 when a layer does not scroll
    f32 layerOffset[VX_MATERIAL_LAYERS][2];  // 104: u, v written by the scrolling
    u32 vertexFormat;                    // 136
    s16 vertexProgram;                   // 140: shader handles, 0 or below for none
    s16 fragmentProgram;                 // 142
    VxMaterialScroll scroll[VX_MATERIAL_LAYERS];  // 144
    u8 reserved224[184];
    s32 extraTexture;                    // 408
    u8 reserved412[24];
    u32 lastWord;                        // 436
};
static_assert(sizeof(VxMaterialAttributes) == VX_MATERIAL_ATTR_SIZE, "attribute block layout");
static_assert(offsetof(VxMaterialAttributes, vertexFormat) == 136, "vertex-format word");
static_assert(offsetof(VxMaterialAttributes, scroll) == 144, "layer scrolling");
static_assert(offsetof(VxMaterialAttributes, extraTexture) == 408, "further map");
constexpr u32 VX_ATTR_TEXTURE_WORD = 168;  // set to 1 when a texture is present and it is 0
// Layer 0's colour, which the generated programs multiply the vertex colours
// by: a 2D material sets it white (0 draws nothing, its alpha 0 too).
constexpr u32 VX_ATTR_LAYER0_COLOUR = 240;

struct VxMaterial {
    u32 flags;                           // 0: in use, from the pool, class in bits 4 to 11
    u8 reserved4[44];
    VxPtr32<VxMaterial> next;            // 48: created before it in the same call
    u8 reserved52[8];
    VxPtr32<VxDisplayBatch> batch;       // 60: dynamic or owned by a display
    u32 renderFlags;                     // 64
    u32 flags2;                          // 68
    u8 reserved72[12];
    f32 diffuse[3];                      // 84: red, green, blue
    u8 reserved96[16];
    f32 alpha;                           // 112
    s16 texture;                         // 116: a VxTexId (a scene file holds a 32-bit reference here)
    s16 sort;                            // 118
    u8 reserved120[3];
    u8 noScroll[2];                      // 123: scrolling is skipped when either is 1
    u8 reserved125[29];
    u8 remap;                            // 154
    u8 reserved155[21];
    u32 blend;                           // 176
    VxMaterialAttributes attributes;     // 180
    VxPtr32<D3d9VertexDeclaration> declaration;  // 620
    u16 revision;                        // 624
    u8 reserved626[2];
};
static_assert(sizeof(VxMaterial) == VX_MATERIAL_SIZE, "material layout");
static_assert(offsetof(VxMaterial, batch) == 60, "batch word");
static_assert(offsetof(VxMaterial, diffuse) == 84, "diffuse colour");
static_assert(offsetof(VxMaterial, texture) == 116, "texture id");
static_assert(offsetof(VxMaterial, remap) == 154, "remap id");
static_assert(offsetof(VxMaterial, attributes) == 180, "attribute block");
static_assert(offsetof(VxMaterial, revision) == 624, "revision");

// The texture-id words scene loading converts, by material offset (the one
// at 116 is the whole 32-bit word in a scene file).
constexpr u32 VX_MATERIAL_TEXTURE_WORDS[14] = {116, 184, 188, 192, 196, 232, 236,
                                               252, 256, 260, 264, 268, 272, 588};

// The material's class as display-scene keys read it (a signed byte).
inline s32 VxMaterialGetClass(const VxMaterial* m) {
    return (s32)(s8)((m->flags >> VX_MTL_CLASS_SHIFT) & 0xFF);
}
// The 32-bit word at a byte offset of the attribute block.
u32 VxMaterialAttrWord(const VxMaterialAttributes* block, u32 offset);
void VxMaterialSetAttrWord(VxMaterialAttributes* block, u32 offset, u32 value);

// Start-up and the pool.
void VxMaterialSystemInit(u8** cursor, u32 count, const u8* limit = nullptr);
void VxMaterialSystemShutdown();  // forgets the pool (tests)
VxMaterial* VxMaterialCreate(s32 klass, s32 n, int dynamic);
VxMaterial* VxMaterialAlloc(s32 n);
VxMaterial* VxMaterialAllocOfClass(s32 n, s32 klass);
VxMaterial* VxMaterialAllocDynamic(s32 n);
VxMaterial* VxMaterialAllocDynamicOfClass(s32 n, s32 klass);
VxMaterial* VxMaterialCreateInArena(u8** cursor, const u8* limit = nullptr);
s32 VxMaterialSetClass(s32 klass);
void VxMaterialUpdate(VxMaterial* material);
void VxMaterialSetAttributes(VxMaterial* material, const VxMaterialAttributes* block);
void VxMaterialRelease(VxMaterial* material);
int VxMaterialSharedListInit(s32 count, u8** cursor, u8* end);
void VxMaterialSetScrollRate(f32 scale);
// Copies every setting of the source into the destination, which keeps its
// identity (its first 64 bytes: flags, pool and link fields) except the top
// four bits of its first 16-bit word, taken from the source.
void VxMaterialCopySettings(VxMaterial* destination, const VxMaterial* source);
// A layer's texture offset pair; a layer outside 0..3 is refused.
void VxMaterialSetScrollOffset(VxMaterialAttributes* block, s32 layer, f32 u, f32 v);

// Module state as the rest of the renderer reads it.
f32 VxMaterialGetScrollRate();
s32 VxMaterialGetClassCurrent();
VxMaterial* VxMaterialGetBuiltin(int dynamic);   // the two built-in materials
VxMaterial* VxMaterialPoolBase();
u32 VxMaterialPoolCount();
u32 VxMaterialPoolUsed();                         // records not free
int VxMaterialIsDynamic(const VxMaterial* material);

// One entry of the shared-material list.
struct VxSharedMaterial {
    VxPtr32<VxMaterial> copy;
    VxPtr32<VxMaterial> source;
    u32 reserved;
};
static_assert(sizeof(VxSharedMaterial) == 12, "shared-material entry");
struct ListManList;
ListManList* VxMaterialSharedList();
