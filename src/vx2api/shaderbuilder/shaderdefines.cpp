// Shader defines from materials.
//
// Before the library is walked for a request, the define table is filled
// from the material's attribute block, its vertex format, the pass and the
// device. The library's conditions read these symbols to pick the vertex
// transform, the surface, the layers, the lighting model, the environment
// map, refraction, fog and the render-target outputs. Symbols marked to be
// emitted are also written as "#define" lines at the top of both programs,
// for the HLSL code itself to read; the others only steer the builder.
#include <cstdio>
#include <cstring>

#include "pc/d3dcore.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/shaderbuilder/shaderpreproc.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"

namespace {

// Compared with the device's vendor id. Vertex-texture displacement and the plant transform are
// chosen only when it matches and the level is 4.
constexpr u32 kNvidiaVendor = 0x10DE;

// Indexed directly by a layer's combine byte, so the order is part of the material format: byte 2
// gives COMBINE_ADD. The reader checks the byte against 5 first.
const char* const kCombineNames[] = {"DISABLE", "COMBINE_OVER", "COMBINE_ADD", "COMBINE_SUBTRACT", "COMBINE_MULTIPLY"};

// The inputs of one GenerateDefines call, with the helpers that write to its table. The object is
// filled by position, so the order of the fields must match the initializer there. All fields but
// usedSets stay as they were set; usedSets gathers bits through Mark until the UV-set step near
// the end reads them.
struct DefineContext {
    ShaderDefineTable* t;
    const VxMaterialAttributes* a;
    u32 flags;
    u32 vf;
    u32 K;
    s32 L;
    s32 threshold;
    u32 usedSets;  // bit n: UV set n + 1 used

    void Def(const char* name, const char* value = nullptr, u32 emit = 0) { ShaderDefineSet(t, name, value, emit); }
    void Emit(const char* name, const char* value) { ShaderDefineSet(t, name, value, 1); }

    // A 1-based UV-set byte as a set index 0-3 (an out-of-range byte is set 1).
    int Set(u32 offset) const {
        // Bytes 1 to 4 become 0 to 3, so a byte of 3 gives set 2. Both 0 and 5 give set 0, which
        // keeps the shift in Mark within the four bits that are read later.
        u8 b = ShaderAttrByte(a, offset);
        return b >= 1 && b <= 4 ? b - 1 : 0;
    }
    // Each step that samples through a UV set must mark it before the UV-set step runs; otherwise
    // the set gets no FUNC_UVSET symbol there and may be left out of UVSET_COUNT. Set 2 sets bit
    // 0x4.
    void Mark(int set) { usedSets |= 1u << set; }
    void Varying(char* out, int set) const { snprintf(out, 32, "varying_uvSet%d", set); }
    // Marks the material's animated set and defines its FUNC_UVSET symbol at once. The caller's
    // buffer must hold 32 characters and is overwritten with the symbol's name.
    void AnimatedUsed(char* funcName) {
        int set = Set(SHADER_ATTR_UV_ANIMATED);
        Mark(set);
        snprintf(funcName, 32, "FUNC_UVSET_%d", set);
        Def(funcName, "UVSET_ANIMATION");
    }
    // The comparison is strict: with a threshold of 0, texture id 0 is absent and id 1 is present.
    // A higher threshold makes the low ids count as absent too.
    bool Present(s32 id) const { return id > threshold; }
};

// Literal text of a uniform's material value for baking: the value the
// upload would give, so that a baked program draws as the uploaded one does;
// false when the uniform has none.
bool BakedLiteral(int index, const VxMaterialAttributes* a, char* out, size_t size) {
    // Room for a full matrix, though at most the first four floats are printed. Any result other
    // than 1 from ShaderMaterialValue means that there is nothing to bake, and out is left
    // untouched.
    f32 v[16];
    if (ShaderMaterialValue(index, a, v) != 1) return false;
    // These three are written as a bare number, such as 0.500000; every other uniform becomes a
    // float4 of its first four values.
    if (index == SHADER_U_VTF_K_HEIGHT || index == SHADER_U_VTF_K_NORMAL || index == SHADER_U_REFRACTION_K_INDEX)
        snprintf(out, size, "%f", (double)v[0]);
    else
        snprintf(out, size, "float4(%f,%f,%f,%f)", (double)v[0], (double)v[1], (double)v[2], (double)v[3]);
    return true;
}

}  // namespace

// Fills the table in a fixed order of steps. Some symbols, such as FUNC_pipePosition, can be set
// by more than one step, and the UV-set step depends on the marks left by the steps before it, so
// moving a step can change the program. A null request or one without attributes leaves the table
// as it was.
void ShaderPreprocessor::GenerateDefines(const ShaderDesc* desc) {
    if (!desc || !desc->attributes) return;
    DefineContext c{&table, desc->attributes, desc->attributes->features, desc->attributes->vertexFormat,
                    desc->passKind, level, desc->textureThreshold, 0};
    const VxMaterialAttributes* a = desc->attributes;
    const u32 flags = c.flags, vf = c.vf, K = c.K;
    const s32 L = c.L;
    // Matters only outside pass kind 0, where it decides whether the base layer takes part at all.
    const bool shadowUsesTexture = (a->lastWord & VX_ATTR_SHADOW_LAYER0) != 0;
    const bool colourAllowed = K == 0 || a->lastWord != 0;
    const bool skinned = (vf & SHADER_VF_SKINNED) != 0;
    const bool blendShapes = (vf & SHADER_VF_BLEND_SHAPES) != 0;
    // A count taken from the vertex format's bit field: a value of 2 gives layers 1 and 2 a colour
    // set, but not layer 3.
    const u32 furtherColourSets = (vf & SHADER_VF_COLOUR_SETS) >> SHADER_VF_COLOUR_SETS_SHIFT;
    const bool vertexFetch = L == 4 && vendorId == kNvidiaVendor;
    const u8* combine = (const u8*)a + SHADER_ATTR_COMBINE;
    auto layerPresent = [&](int n) { return c.Present(a->layerTexture[n]) && (K == 0 || a->lastWord != 0); };
    // This tests the texture id against 0, not against the threshold. A non-zero id at or below
    // the threshold therefore keeps the layer active while layerPresent fails, and the layer is
    // drawn from its diffuse colour alone.
    const bool layer0Active = (a->layerTexture[0] != 0 || !(flags & SHADER_F_LAYER0_TEXTURED_ONLY)) &&
                              (K == 0 || shadowUsesTexture);
    // Meant for layers 1 to 3: the mask for layer 0 is 0, so asking for it gives false. Outside
    // pass kind 0 the answer is false for every layer.
    auto layerActive = [&](int n) {
        static const u32 kOn[4] = {0, SHADER_F_LAYER1, SHADER_F_LAYER2, SHADER_F_LAYER3};
        return K == 0 && (flags & kOn[n]) && combine[n] < SHADER_COMBINE_ABSENT;
    };
    // Layer 0's combine byte has no blend to describe, so its "absent" value serves here as the
    // second condition for a second surface.
    const bool secondSurface = (flags & SHADER_F_SECOND_SURFACE) && combine[0] == SHADER_COMBINE_ABSENT;
    char name[32], value[32];

    // 1-2: versions and the effect switch.
    const char* version = L == 4 ? "30" : L == 3 ? "21" : L == 2 ? "20" : L == 1 ? "11" : "0";
    // Level 3 gives "21", the counterpart of the 2_a profiles, and level 4 gives "30".
    c.Def("VERTEX_SHADER_VERSION", version);
    c.Def("PIXEL_SHADER_VERSION", version);
    c.Def("BUILD_EFFECT");
    // 3-5: vertex fetch, vertex-texture normals, plazo, plants.
    if (vertexFetch && K == 0 && (flags & SHADER_F_VERTEX_FETCH)) {
        c.AnimatedUsed(name);
        // Names the vertex program's own vs_uvSet input, since the displacement happens before any
        // varying_uvSet exists.
        snprintf(value, sizeof value, "vs_uvSet%d", c.Set(SHADER_ATTR_UV_ANIMATED));
        c.Emit("VERTEX_FETCH_UVSET", value);
        c.Def("FUNC_pipePosition", "VERTEX_FETCH_DISPLACEMENT");
    }
    if (K == 0) {
        if (flags & SHADER_F_VTF_NORMAL) {
            c.AnimatedUsed(name);
            c.Varying(value, c.Set(SHADER_ATTR_UV_ANIMATED));
            c.Emit("VTF_NORMAL_UVSET", value);
            c.Def("FUNC_fs_computeVTFNormal", "VTF_SURFACE_NORMAL_MAP");
        }
        if (flags & SHADER_F_PLAZO) c.Def("PLAZO");
    }
    // Needs both the material's flag and a vertex format that carries the plant data. The pass is
    // not tested, so plants are transformed in the other pass kinds too.
    if (vertexFetch && (flags & SHADER_F_PLANT) && (vf & SHADER_VF_PLANT))
        c.Def("FUNC_pipePosition", "VERTEX_TRANSFORM_PLANT");
    // 6: the vertex transform.
    if (K == 0 && (flags & SHADER_F_GLASS) && skinned && !blendShapes) {
        // Only the position takes the refracted form; normals and tangents use plain skinning.
        // Skinned glass with blend shapes fails this test and falls to the unskinned glass branch
        // below.
        c.Def("FUNC_pipePosition", "VERTEX_TRANSFORM_REFRACTED_GLASS_SKINNING");
        c.Def("FUNC_computeNormal", "VERTEX_TRANSFORM_SKINNING");
        c.Def("FUNC_computeTangent", "VERTEX_TRANSFORM_SKINNING");
    } else if (K == 0 && (flags & SHADER_F_GLASS)) {
        c.Def("FUNC_pipePosition", "VERTEX_TRANSFORM_REFRACTED_GLASS");
    } else if (K == 0 && (flags & SHADER_F_WATER)) {
        c.Def("FUNC_pipePosition", "VERTEX_TRANSFORM_WATER");
    } else if (vf & SHADER_VF_RAW) {
        // Tested before skinning, so a format with both bits is treated as raw.
        c.Def("FUNC_pipePosition", "VERTEX_RAW");
    } else if (skinned) {
        // Skinned glass or water also arrives here outside pass kind 0, because the branches above
        // apply to that kind only.
        c.Def("FUNC_pipePosition", "VERTEX_TRANSFORM_SKINNING");
        c.Def("FUNC_computeNormal", "VERTEX_TRANSFORM_SKINNING");
        c.Def("FUNC_computeTangent", "VERTEX_TRANSFORM_SKINNING");
    }
    // 7: vertex groups, water coefficients.
    if (vf & SHADER_VF_VERTEX_GROUPS) c.Def("VERTEX_GROUP");
    if (vf & SHADER_VF_WATER_COEF) c.Emit("FUNC_WATERCOEF", "WATERCOEF_AMPLITUDE");
    // 8: the surface.
    if (K != 0) {
        c.Def("SURFACE_TYPE", "SURFACE_SMOOTH");
    } else if (flags & (SHADER_F_PARALLAX_MAP | SHADER_F_NORMAL_MAP)) {
        // The set is marked as well as named, so that the UV-set step defines its function. With
        // both map flags set, parallax wins.
        int set = c.Set(SHADER_ATTR_UV_SURFACE);
        c.Mark(set);
        c.Varying(value, set);
        c.Emit("SURFACE_UVSET", value);
        c.Def("SURFACE_TYPE", (flags & SHADER_F_PARALLAX_MAP) ? "SURFACE_PARALLAX_MAP" : "SURFACE_NORMAL_MAP");
    } else {
        c.Def("SURFACE_TYPE", "SURFACE_SMOOTH");
    }
    // 9: the second surface.
    const bool secondLayer = secondSurface && layerActive(1) && L >= 3;
    const bool surface2Present = c.Present(ShaderAttrInt(a, SHADER_ATTR_SURFACE2_TEXTURE));
    char layer1Varying[32];
    c.Varying(layer1Varying, c.Set(SHADER_ATTR_UV_LAYER1));
    if (secondLayer && K == 0 && (flags & SHADER_F_PARALLAX_MAP) && surface2Present) {
        c.Def("SURFACE_TYPE2", "SURFACE_PARALLAX_MAP");
        // Emitted here because layer 1 may have no texture of its own, in which case the layer
        // loop never names its UV set. When it has one, the loop gives the same value.
        c.Emit("LAYER1_UVSET", layer1Varying);
    } else if (secondLayer && K == 0 && (flags & SHADER_F_NORMAL_MAP) && surface2Present) {
        c.Def("SURFACE_TYPE2", "SURFACE_NORMAL_MAP");
        c.Emit("LAYER1_UVSET", layer1Varying);
    } else {
        c.Def("SURFACE_TYPE2", "SURFACE_SMOOTH");
    }
    // 10-12: colour sets and layers.
    if (colourAllowed && (vf & SHADER_VF_COLOUR0)) c.Def("LAYER0_COLORSET", "0");
    if (layer0Active) {
        c.Def("COMBINE_OP_0", "COMBINE_BASE");
        if (layerPresent(0)) {
            // The base layer has no UV-set byte of its own: it uses set 0.
            c.Emit("LAYER0_UVSET", "varying_uvSet0");
            c.Mark(0);
        } else {
            c.Def("LAYER0_DIFFUSEENABLE");
        }
    }
    for (int n = 1; n <= 3; ++n) {
        // Level 1 programs keep the base layer only.
        if (!layerActive(n) || L == 1) continue;
        snprintf(name, sizeof name, "COMBINE_OP_%d", n);
        u8 op = combine[n];
        // A byte of 5 or more becomes DISABLE instead of reading past the table of names.
        c.Emit(name, op < 5 ? kCombineNames[op] : "DISABLE");
        if (colourAllowed && furtherColourSets >= (u32)n) {
            snprintf(name, sizeof name, "LAYER%d_ALPHA", n);
            c.Def(name);
            c.Emit("LAYER1_COLORSET", "varying_colorSet1");
        }
        if (layerPresent(n)) {
            // The UV-set bytes of layers 1 to 3 lie side by side, so layer 3 reads the byte two
            // past that of layer 1.
            int set = c.Set(SHADER_ATTR_UV_LAYER1 + (u32)(n - 1));
            snprintf(name, sizeof name, "LAYER%d_UVSET", n);
            c.Varying(value, set);
            c.Emit(name, value);
            c.Mark(set);
        } else {
            snprintf(name, sizeof name, "LAYER%d_DIFFUSEENABLE", n);
            c.Def(name);
        }
    }
    // 13-14: lighting.
    if (K == 0) {
        // Prelit materials take no lighting unless the prelight effects flag is set. Even then
        // Gooch and environment-map lighting are turned off, leaving anisotropic, Phong or
        // Lambert.
        if (flags & SHADER_F_PRELIT) {
            if (!(flags & SHADER_F_PRELIGHT_FX)) {
                c.Def("LIGHTING_STAGE", "DISABLE");
            } else {
                c.Def("PRELIGHT_FX");
                if (flags & (SHADER_F_GOOCH | SHADER_F_ENVMAP_LIGHTING)) {
                    c.Def("LIGHTING_STAGE", "DISABLE");
                } else if (flags & SHADER_F_ANISO) {
                    c.Def("LIGHTING_STAGE", "LIGHTING_ANISO");
                    if (flags & SHADER_F_ANISO_FLIP) c.Def("ANISO_FLIP");
                } else {
                    c.Def("LIGHTING_STAGE", (flags & SHADER_F_PHONG) ? "LIGHTING_PHONG" : "LIGHTING_LAMBERT");
                }
            }
        } else if (flags & SHADER_F_GOOCH) {
            // The order of the tests sets the priority when several flags are on: Gooch,
            // environment map, anisotropic, Phong, then Lambert as the default.
            c.Def("LIGHTING_STAGE", "LIGHTING_GOOCH");
        } else if (flags & SHADER_F_ENVMAP_LIGHTING) {
            c.Def("LIGHTING_STAGE", "LIGHTING_ENVMAP");
        } else if (flags & SHADER_F_ANISO) {
            c.Def("LIGHTING_STAGE", "LIGHTING_ANISO");
            if (flags & SHADER_F_ANISO_FLIP) c.Def("ANISO_FLIP");
        } else {
            c.Def("LIGHTING_STAGE", (flags & SHADER_F_PHONG) ? "LIGHTING_PHONG" : "LIGHTING_LAMBERT");
        }
    } else {
        c.Def("LIGHTING_STAGE", "DISABLE");
    }
    if (flags & SHADER_F_CAR_PAINT) c.Def("CAR_PAINT");
    c.Def("LIGHTING_LIGHTS_COUNT", "3");
    // 15: the environment map.
    bool envmap = false;
    if (K == 0) {
        if ((flags & SHADER_F_CUBE_ENVMAP) && (flags & SHADER_F_SHINE_MAP)) {
            c.Def("ENVMAP_STAGE", "ENVMAP_SPHERE");
            envmap = true;
        } else if ((flags & SHADER_F_CUBE_ENVMAP) || ((flags & (SHADER_F_PLAZO | SHADER_F_GLASS)) && L != 1)) {
            // Plazo and glass materials get a cube map even without the cube flag, except at level
            // 1.
            c.Def("ENVMAP_STAGE", "ENVMAP_CUBE");
            if ((flags & SHADER_F_GLASS) && L != 1) c.Def("SPECULAR_STAGE", "SPECULAR_PHONG");
            // Reached only with the cube flag clear, since both flags together took the sphere
            // branch above. It therefore concerns plazo or glass materials that have a shine map.
            if (flags & SHADER_F_SHINE_MAP) c.Def("ENVMAP_STAGE", "PS2_SHINEMAP");
            envmap = true;
        }
    }
    // 16-17: reflectivity and fresnel.
    const bool reflectivity = envmap || (K == 0 && (flags & (SHADER_F_PHONG | SHADER_F_ANISO)));
    // True only in pass kind 0, because envmap is never set in another one.
    if (reflectivity) {
        if (L != 1) c.Def("REFLECTIVITY_STAGE");
        if (K == 0 && c.Present(a->specularTexture)) {
            int set = c.Set(SHADER_ATTR_UV_SPECULAR);
            c.Varying(value, set);
            c.Emit("SPECULAR_UVSET", value);
            c.Mark(set);
        } else {
            c.Def("SPECULAR_SPECULARENABLE");
        }
        if (secondLayer) {
            c.Def("REFLECTIVITY_STAGE2");
            if (K == 0 && c.Present(ShaderAttrInt(a, SHADER_ATTR_SPECULAR2_TEXTURE)))
                c.Emit("LAYER1_UVSET", layer1Varying);
            else
                c.Def("SPECULAR_SPECULARENABLE2");
        }
    }
    if ((reflectivity || (K == 0 && (flags & SHADER_F_REFRACTION))) && (flags & SHADER_F_FRESNEL))
        c.Def("FRESNEL_STAGE");
    // 18: refraction.
    if (K == 0 && (flags & SHADER_F_REFRACTION)) {
        // Water is tested first, so a material flagged as both water and glass refracts as water.
        c.Def("REFRACTION_STAGE", (flags & SHADER_F_WATER)   ? "REFRACTION_WATER"
                                  : (flags & SHADER_F_GLASS) ? "REFRACTION_GLASS"
                                                             : "REFRACTION_DEFAULT");
    }
    // 19: UV sets.
    int highest = 0;
    for (int set = 0; set < 4; ++set) {
        if (!(c.usedSets & (1u << set))) continue;
        snprintf(name, sizeof name, "FUNC_UVSET_%d", set);
        c.Def(name, "UVSET_ANIMATION");
        // Holds the highest used set plus one, not the number of used sets: with sets 0 and 2
        // marked, UVSET_COUNT is "3".
        highest = set + 1;
    }
    snprintf(value, sizeof value, "%d", highest);
    c.Def("UVSET_COUNT", value);
    // 20-21: outputs.
    if (desc->normalOutput) {
        c.Emit("NORMAL_OUTPUT", "1");
        if (vf & (SHADER_VF_NORMAL | SHADER_VF_PACKED_NORMAL)) c.Def("NORMAL_OUTPUT_NOT_NULL");
    }
    if (K == 0 && (flags & SHADER_F_GLOW)) c.Emit("GLOW_OUTPUT", "1");
    if (desc->motionOutput) c.Emit("MOTION_OUTPUT", "2");
    // Depth follows the motion output: motion holds 2, so depth moves to 3 when both are asked for
    // and takes 2 otherwise. In the other pass kinds it is 0.
    if (desc->depthOutput) c.Emit("DEPTHRT_OUTPUT", K != 0 ? "0" : desc->motionOutput ? "3" : "2");
    if (K != 0) c.Def("RENDER_FOR_SHADOW");
    // A count of zero or less is written as 1.
    snprintf(value, sizeof value, "%d", desc->renderTargetCount > 1 ? desc->renderTargetCount : 1);
    c.Emit("RENDER_TARGET_COUNT", value);
    if (desc->motionOutput && skinned) c.Def("HACK_MOTION_VECTOR_NULL");
    c.Emit("COLOR_FACTOR", "1.0");
    // 23: fog.
    if (vf & SHADER_VF_RAW) {
        // Raw vertices get no fog stage, but may still be dappled.
        if (K == 0 && (flags & SHADER_F_DAPPLE) && L != 1) c.Def("DAPPLE");
    } else if (K == 0) {
        if (L != 1) c.Def("FOG_STAGE", "FOG_VERTEX_CLAMP_EXPONENTIAL2");
        if ((flags & SHADER_F_DAPPLE) && L != 1) c.Def("DAPPLE");
    }
    // 24: baked constants.
    if (desc->passFlags & SHADER_PASS_BAKE) {
        char literal[128];
        for (int i = 0; i < SHADER_UNIFORM_COUNT; ++i) {
            if (!(g_shaderUniforms[i].scope & SHADER_SCOPE_BAKE)) continue;
            // The define carries the uniform's own name, so the literal replaces that name in the
            // program text. Uniforms without a material value are skipped and stay ordinary
            // uniforms.
            if (BakedLiteral(i, a, literal, sizeof literal)) c.Emit(g_shaderUniforms[i].name, literal);
        }
    }
    // 25-26: the platform's symbols.
    static const char* const kAlways[] = {"_WINPC",          "SWIZZLE_NORMAL_MAPS", "SWIZZLE_PARALLAX_MAPS",
                                          "PACKED_NORMAL",   "PACKED_TANGENT",      "PACKED_TANGENT2",
                                          "PACKED_VECTOR",   "SKIN_WORLD",          "BUILD_VERTEX_SHADER",
                                          "BUILD_PIXEL_SHADER", "HLSL_LANGUAGE"};
    // Set for every material and pass, without the emit mark: they steer the library's conditions
    // and are not written into the programs.
    for (const char* s : kAlways) c.Def(s);
    c.Emit("COLOR_FACTOR", "2.0");
}
