#pragma once
// What one shader request describes: the material's attribute block, the
// material, and the pass (see shaderbuilder.cpp for how the fields are made).
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;
struct VxMaterialAttributes;

// Pass-flag bits of a request.
constexpr u32 SHADER_PASS_KIND_MASK = 3;      // 0 colour pass, else shadow or depth
constexpr u32 SHADER_PASS_NORMAL = 16;
constexpr u32 SHADER_PASS_MOTION = 32;
constexpr u32 SHADER_PASS_BAKE = 64;

struct ShaderDesc {
    VxMaterialAttributes* attributes;
    const VxMaterial* material;   // null for a request from an attribute block alone
    u32 passFlags;
    u32 passKind;
    u32 normalOutput;
    u32 motionOutput;
    u32 depthOutput;
    s32 renderTargetCount;
    s32 textureThreshold;
};

// Fills a description as the builder does for every request.
void ShaderDescBuild(ShaderDesc* desc, VxMaterialAttributes* attributes, const VxMaterial* material,
                     u32 passFlags, s32 textureThreshold);
