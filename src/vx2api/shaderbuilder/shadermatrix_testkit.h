/*
 * Turns short lists of option indices into material requests and checks that the two programs
 * generated for each compile and fit together. ShaderMatrixCases picks the indices, and
 * ShaderMatrixRun applies the matching entries of one static option table to a default attribute
 * block, in list order, before it adjusts, generates, compiles and compares. The position of an
 * entry in that table is its identity, so reordering the table changes what a seeded case means. A
 * run overwrites the builder's vendor id and text buffers, so a builder works on one case at a
 * time and must have been made for that case's level.
 */
#pragma once
// The generated-shader matrix: material requests made from the flags the
// define rules read, each run through the builder's preprocessor over the
// shipped library and compiled with the real compiler. A request fails when
// either program does not compile, when a uniform with a register fixed by
// the uniform table lands elsewhere (shader level 4), or when the two
// programs declare their varyings differently.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx.h"
#include "vx2api/shaderbuilder/shaderbuilder_testkit.h"
#include "vx2api/shaderbuilder/shadercompile.h"

// One way a request can differ from the default material.
struct ShaderMatrixOption {
    const char* name;
    // A plain function pointer, so an option carries no state of its own. It edits the block, the
    // pass flags or both, on top of whatever earlier options of the same case left there.
    void (*apply)(VxMaterialAttributes* a, u32* passFlags);
};

inline void SetFeature(VxMaterialAttributes* a, u32 bit) { a->features |= bit; }

#define SHADER_FEATURE(bit) [](VxMaterialAttributes* a, u32*) { SetFeature(a, bit); }
// Bits are only ORed in, so multi-bit fields merge instead of being replaced: "colour sets 3" and
// "colour sets 1" in one case give 3 | 1 = 3 in bits 9-10.
#define SHADER_FORMAT(bits) [](VxMaterialAttributes* a, u32*) { a->vertexFormat |= (bits); }

inline const std::vector<ShaderMatrixOption>& ShaderMatrixOptions() {
    // Built once, on the first call. Add new options at the end if the earlier indices are to keep
    // their meaning; even then the seeded sample changes, because it draws modulo the table's
    // size.
    static const std::vector<ShaderMatrixOption> options = {
        {"normal map", SHADER_FEATURE(SHADER_F_NORMAL_MAP)},
        {"parallax map", SHADER_FEATURE(SHADER_F_PARALLAX_MAP)},
        {"fresnel", SHADER_FEATURE(SHADER_F_FRESNEL)},
        {"phong", SHADER_FEATURE(SHADER_F_PHONG)},
        {"aniso", SHADER_FEATURE(SHADER_F_ANISO)},
        {"cube envmap", SHADER_FEATURE(SHADER_F_CUBE_ENVMAP)},
        {"layer 1", SHADER_FEATURE(SHADER_F_LAYER1)},
        {"layer 2", SHADER_FEATURE(SHADER_F_LAYER2)},
        {"layer 3", SHADER_FEATURE(SHADER_F_LAYER3)},
        {"water", SHADER_FEATURE(SHADER_F_WATER)},
        {"refraction", SHADER_FEATURE(SHADER_F_REFRACTION)},
        {"prelit", SHADER_FEATURE(SHADER_F_PRELIT)},
        {"vertex fetch", SHADER_FEATURE(SHADER_F_VERTEX_FETCH)},
        {"vtf normal", SHADER_FEATURE(SHADER_F_VTF_NORMAL)},
        {"layer 0 only textured", SHADER_FEATURE(SHADER_F_LAYER0_TEXTURED_ONLY)},
        {"plazo", SHADER_FEATURE(SHADER_F_PLAZO)},
        {"shine map", SHADER_FEATURE(SHADER_F_SHINE_MAP)},
        {"glass", SHADER_FEATURE(SHADER_F_GLASS)},
        {"glow", SHADER_FEATURE(SHADER_F_GLOW)},
        {"prelight fx", SHADER_FEATURE(SHADER_F_PRELIGHT_FX)},
        {"gooch", SHADER_FEATURE(SHADER_F_GOOCH)},
        {"car paint", SHADER_FEATURE(SHADER_F_CAR_PAINT)},
        {"envmap lighting", SHADER_FEATURE(SHADER_F_ENVMAP_LIGHTING)},
        {"second surface", [](VxMaterialAttributes* a, u32*) {
             a->features |= SHADER_F_SECOND_SURFACE;
             // Layer 0's combine byte takes the value that marks second-surface mode, so the
             // feature bit does not appear with an ordinary combine operation on layer 0.
             ShaderAttrSetByte(a, SHADER_ATTR_COMBINE, SHADER_COMBINE_ABSENT);
         }},
        {"dapple", SHADER_FEATURE(SHADER_F_DAPPLE)},
        {"plant", [](VxMaterialAttributes* a, u32*) {
             // The feature and its vertex-format bit go on together, so no case asks for one
             // without the other.
             a->features |= SHADER_F_PLANT;
             a->vertexFormat |= SHADER_VF_PLANT;
         }},
        {"aniso flip", SHADER_FEATURE(SHADER_F_ANISO_FLIP)},
        {"layer 0 texture", [](VxMaterialAttributes* a, u32*) { a->layerTexture[0] = 3; }},
        {"layer 1 texture", [](VxMaterialAttributes* a, u32*) { a->layerTexture[1] = 4; }},
        {"layer 2 texture", [](VxMaterialAttributes* a, u32*) { a->layerTexture[2] = 5; }},
        {"layer 3 texture", [](VxMaterialAttributes* a, u32*) { a->layerTexture[3] = 6; }},
        {"specular map", [](VxMaterialAttributes* a, u32*) { a->specularTexture = 7; }},
        {"second surface map", [](VxMaterialAttributes* a, u32*) {
             // The texture options hand out the ids 3 to 9, one each, so two of them in a case do
             // not name the same texture.
             ShaderAttrSetWord(a, SHADER_ATTR_SURFACE2_TEXTURE, 8);
         }},
        {"second specular map", [](VxMaterialAttributes* a, u32*) {
             ShaderAttrSetWord(a, SHADER_ATTR_SPECULAR2_TEXTURE, 9);
         }},
        {"layer combines", [](VxMaterialAttributes* a, u32*) {
             ShaderAttrSetByte(a, SHADER_ATTR_COMBINE + 1, SHADER_COMBINE_ADD);
             ShaderAttrSetByte(a, SHADER_ATTR_COMBINE + 2, SHADER_COMBINE_MULTIPLY);
             ShaderAttrSetByte(a, SHADER_ATTR_COMBINE + 3, SHADER_COMBINE_OVER);
         }},
        {"layer 2 subtract", [](VxMaterialAttributes* a, u32*) {
             // Stands after "layer combines" on purpose of order: cases list their indices in
             // rising order, so with both chosen layer 2 goes from multiply (4) to subtract (3).
             ShaderAttrSetByte(a, SHADER_ATTR_COMBINE + 2, SHADER_COMBINE_SUBTRACT);
         }},
        {"uv sets 2-4", [](VxMaterialAttributes* a, u32*) {
             // UV-set bytes count from 1, so these values select the second to fourth sets.
             ShaderAttrSetByte(a, SHADER_ATTR_UV_SURFACE, 2);
             ShaderAttrSetByte(a, SHADER_ATTR_UV_SPECULAR, 3);
             ShaderAttrSetByte(a, SHADER_ATTR_UV_LAYER1, 2);
             ShaderAttrSetByte(a, SHADER_ATTR_UV_LAYER1 + 1, 4);
             ShaderAttrSetByte(a, SHADER_ATTR_UV_LAYER1 + 2, 3);
             ShaderAttrSetByte(a, SHADER_ATTR_UV_ANIMATED, 4);
         }},
        {"no colour set 0", [](VxMaterialAttributes* a, u32*) { a->vertexFormat &= ~SHADER_VF_COLOUR0; }},
        {"colour sets 3", SHADER_FORMAT(3u << SHADER_VF_COLOUR_SETS_SHIFT)},
        {"colour sets 1", SHADER_FORMAT(1u << SHADER_VF_COLOUR_SETS_SHIFT)},
        {"no normal", [](VxMaterialAttributes* a, u32*) { a->vertexFormat &= ~SHADER_VF_NORMAL; }},
        {"skinned", SHADER_FORMAT(SHADER_VF_WEIGHTS | SHADER_VF_INDICES)},
        {"packed skin", SHADER_FORMAT(SHADER_VF_PACKED_WEIGHTS | SHADER_VF_PACKED_INDICES)},
        {"raw vertices", SHADER_FORMAT(SHADER_VF_RAW)},
        {"vertex groups", SHADER_FORMAT(SHADER_VF_VERTEX_GROUPS)},
        {"blend shapes", SHADER_FORMAT(SHADER_VF_BLEND_SHAPES)},
        {"water coefficients", SHADER_FORMAT(SHADER_VF_WATER_COEF)},
        {"shadow uses texture", [](VxMaterialAttributes* a, u32*) { a->lastWord |= VX_ATTR_SHADOW_LAYER0; }},
        {"shadow pass", [](VxMaterialAttributes*, u32* p) { *p = (*p & ~3u) | 1; }},
        {"normal output", [](VxMaterialAttributes*, u32* p) { *p |= SHADER_PASS_NORMAL; }},
        {"motion output", [](VxMaterialAttributes*, u32* p) { *p |= SHADER_PASS_MOTION; }},
        {"baked constants", [](VxMaterialAttributes* a, u32* p) {
             *p |= SHADER_PASS_BAKE;
             // Red is the low byte, so this colour reads as about 0.50, 0.25, 0.13 and 1.0 for
             // red, green, blue and alpha.
             ShaderAttrSetWord(a, SHADER_ATTR_LAYER_COLOUR, 0xFF204080);
             ShaderAttrSetFloat(a, SHADER_ATTR_REFRACTION_INDEX, 1.33f);
         }},
    };
    return options;
}

// A request: which options, at which shader level, with which adapter.
struct ShaderMatrixCase {
    // Indices into ShaderMatrixOptions, applied from first to last; where two options write the
    // same field, the later one wins.
    std::vector<int> options;
    s32 level;
    bool nvidia;
};

// Builds the label used in failure messages: options 0 and 2 at level 4 with the adapter flag give
// "level 4 nvidia, normal map, fresnel".
inline std::string ShaderMatrixName(const ShaderMatrixCase& c) {
    std::string n = "level " + std::to_string(c.level) + (c.nvidia ? " nvidia" : "");
    for (int o : c.options) n += std::string(", ") + ShaderMatrixOptions()[(size_t)o].name;
    return n;
}

// Every option alone at every level; then `count` cases of random option
// subsets from a fixed seed.
inline std::vector<ShaderMatrixCase> ShaderMatrixCases(u32 seed, int count) {
    std::vector<ShaderMatrixCase> cases;
    const int n = (int)ShaderMatrixOptions().size();
    // With the table's 52 options this makes 4 * (1 + 52) = 212 cases before the random ones.
    for (s32 level = 1; level <= 4; ++level) {
        // An empty option list is the default material itself, the baseline for its level.
        cases.push_back({{}, level, level == 4});
        for (int o = 0; o < n; ++o) cases.push_back({{o}, level, level == 4});
    }
    // The standard fixes the output sequence of mt19937, and the draws below use plain modulo
    // instead of library distributions, so a seed gives the same cases on every platform. The
    // order of the draws is part of that: moving one changes all later cases.
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        ShaderMatrixCase c;
        c.level = 1 + (s32)(rng() % 4);
        c.nvidia = (rng() & 1) != 0;
        int k = 1 + (int)(rng() % 8);
        // The set drops repeated draws, so the loop runs until k different options are in; it ends
        // only while the table has at least 8 entries. It also leaves the indices sorted.
        std::set<int> chosen;
        while ((int)chosen.size() < k) chosen.insert((int)(rng() % (u32)n));
        c.options.assign(chosen.begin(), chosen.end());
        cases.push_back(c);
    }
    return cases;
}

// The VertexOutput structure a program text declares.
inline std::string ShaderMatrixVaryings(const char* text) {
    // Must match the opening that PrintVaryings writes. Two texts without it both give an empty
    // string and compare equal.
    const char* s = strstr(text, "struct VertexOutput {");
    if (!s) return "";
    const char* e = strstr(s, "};");
    return e ? std::string(s, (size_t)(e - s)) : std::string(s);
}

// Locations and component counts of a program's inputs or outputs.
inline std::map<u32, u32> ShaderMatrixInterface(const std::vector<u32>& words, bool outputs) {
    // Makes one pass over the SPIR-V words of a compiled blob. SPIR-V declares types before the
    // variables that use them, so the maps are already filled when a variable needs them. An
    // unreadable blob gives an empty map.
    D3dShaderBlobView v;
    std::map<u32, u32> result;
    if (!D3dShaderBlobRead(words.data(), (u32)words.size() * 4, &v)) return result;
    // All keyed by SPIR-V id. After its OpVariable is seen, a variable's own id also has an entry
    // in pointee, naming the type it holds.
    std::map<u32, u32> location, pointee, components, storage;
    // The first five words are the SPIR-V module header.
    for (u32 i = 5; i < v.spirvWords;) {
        const u32* w = v.spirv + i;
        // The low half is the opcode, the high half the instruction's length in words: 0x00040047
        // is opcode 71, four words long.
        u32 op = w[0] & 0xFFFF, len = w[0] >> 16;
        // A length of zero would keep the loop on the same word for ever.
        if (len == 0) break;
        if (op == 71 && w[2] == 30) location[w[1]] = w[3];                // OpDecorate Location
        if (op == 22) components[w[1]] = 1;                                // OpTypeFloat
        if (op == 21) components[w[1]] = 1;                                // OpTypeInt
        if (op == 23) components[w[1]] = w[3];                             // OpTypeVector
        if (op == 32) pointee[w[1]] = w[3];                                // OpTypePointer
        if (op == 59) storage[w[2]] = w[3], pointee[w[2]] = pointee[w[1]]; // OpVariable
        i += len;
    }
    for (auto& [id, loc] : location) {
        auto st = storage.find(id);
        if (st == storage.end() || st->second != (outputs ? 3u : 1u)) continue;  // Output 3, Input 1
        // A type that is no scalar or vector counts as 0 components. Variables without a Location,
        // such as the built-in position, do not get this far.
        result[loc] = components.count(pointee[id]) ? components[pointee[id]] : 0;
    }
    return result;
}

struct ShaderMatrixResult {
    bool ok = true;
    std::string failure;
};

// Runs one case through a builder of the case's level. With `seen`, a case
// whose two texts an earlier case already had is not compiled again.
inline ShaderMatrixResult ShaderMatrixRun(ShaderBuilder* b, const ShaderMatrixCase& c,
                                          std::set<size_t>* seen = nullptr) {
    ShaderMatrixResult r;
    VxMaterialAttributes a = ShaderTestAttributes();
    u32 pass = 0;
    // Options work on the raw block, before AdjustAttributes, and the description is built from
    // the adjusted result; changing that order would test a different request.
    for (int o : c.options) ShaderMatrixOptions()[(size_t)o].apply(&a, &pass);
    b->preprocessor->vendorId = c.nvidia ? 0x10DE : 0x1002;
    b->AdjustAttributes(&a);
    ShaderDesc desc;
    ShaderDescBuild(&desc, &a, nullptr, pass, 0);
    // Generate returns true even when a table overflowed, so the flag has to be read as well.
    if (!b->preprocessor->Generate(&desc, &b->vertexText, &b->fragmentText) || b->preprocessor->table.overflowed) {
        r.ok = false;
        r.failure = "generation failed";
        return r;
    }
    // The set holds hashes of both texts joined, and its size is the count of distinct pairs. A
    // repeat returns as passed, because the first case with those texts has reported any failure.
    if (seen && !seen->insert(std::hash<std::string>()(std::string(b->vertexText.data) + b->fragmentText.data)).second)
        return r;
    std::vector<u32> code[2];
    // Null until a compile fills them, so the release loop at the end can skip a stage that has no
    // table.
    D3dxConstantTable* tables[2] = {nullptr, nullptr};
    const char* texts[2] = {b->vertexText.data, b->fragmentText.data};
    u32 lengths[2] = {b->vertexText.length, b->fragmentText.length};
    const char* entries[2] = {"vertexProgram", "fragmentProgram"};
    const char* profiles[2] = {ShaderVertexProfile(c.level), ShaderPixelProfile(c.level)};
    for (int s = 0; s < 2; ++s) {
        D3dxBuffer* out = nullptr;
        D3dxBuffer* errors = nullptr;
        D3dResult res = D3dxCompileShader(texts[s], lengths[s], nullptr, entries[s], profiles[s], 0, &out, &errors,
                                          &tables[s]);
        // The second program is compiled even if the first fails; when both fail, the message is
        // the fragment program's.
        if (res != D3D_OK) {
            r.ok = false;
            r.failure = std::string(entries[s]) + ": " + (errors ? (const char*)errors->GetBufferPointer() : "");
        } else {
            code[s].resize(out->GetBufferSize() / 4);
            memcpy(code[s].data(), out->GetBufferPointer(), code[s].size() * 4);
        }
        if (out) out->Release();
        if (errors) errors->Release();
    }
    // PrintAnchor writes register clauses only at level 4, so only there can a constant be held to
    // its fixed register.
    if (r.ok && c.level == 4) {
        for (int s = 0; s < 2 && r.ok; ++s) {
            D3dxConstantTableDesc td;
            tables[s]->GetDesc(&td);
            for (u32 i = 0; i < td.constants; ++i) {
                D3dxConstantDesc d;
                u32 n = 1;
                tables[s]->GetConstantDesc(tables[s]->GetConstant(nullptr, i), &d, &n);
                // Samplers have registers of their own, which the c numbers compared here do not
                // describe.
                if (d.registerSet == D3DXRS_SAMPLER) continue;
                int u = ShaderUniformFind(d.name);
                s32 fixed = u >= 0 ? g_shaderUniforms[u].fixedRegister : -1;
                // An array may be listed only by its elements, so "name[0]" is tried next, the
                // same fallback PrintAnchor uses when it prints the register.
                if (fixed < 0) {
                    int first = ShaderUniformFind((std::string(d.name) + "[0]").c_str());
                    fixed = first >= 0 ? g_shaderUniforms[first].fixedRegister : -1;
                }
                if (fixed >= 0 && (s32)d.registerIndex != fixed) {
                    r.ok = false;
                    r.failure = std::string(entries[s]) + ": " + d.name + " at c" + std::to_string(d.registerIndex) +
                                ", fixed at c" + std::to_string(fixed);
                    break;
                }
            }
        }
    }
    if (r.ok && ShaderMatrixVaryings(texts[0]) != ShaderMatrixVaryings(texts[1])) {
        r.ok = false;
        r.failure = "the two programs declare different varyings";
    }
    if (r.ok) {
        // Checks the compiled interfaces, not just the text. Each fragment input needs a vertex
        // output at the same location with the same component count; vertex outputs that the
        // fragment program does not read are allowed.
        std::map<u32, u32> out = ShaderMatrixInterface(code[0], true), in = ShaderMatrixInterface(code[1], false);
        for (auto& [loc, n] : in) {
            auto o = out.find(loc);
            if (o == out.end() || o->second != n) {
                r.ok = false;
                r.failure = "fragment input at location " + std::to_string(loc) + " has no matching vertex output";
                break;
            }
        }
    }
    for (D3dxConstantTable* t : tables)
        if (t) t->Release();
    // SHADER_MATRIX_DUMP=folder keeps the texts of failed cases.
    const char* dump = getenv("SHADER_MATRIX_DUMP");
    // The texts still lie in the builder's buffers here. The two file names are the same for each
    // failed case, so a later one replaces an earlier one.
    if (!r.ok && dump) {
        for (int s = 0; s < 2; ++s) {
            std::string path = std::string(dump) + "/" + (s ? "fragment.hlsl" : "vertex.hlsl");
            if (FILE* f = fopen(path.c_str(), "wb")) {
                fputs(texts[s], f);
                fclose(f);
            }
        }
    }
    return r;
}
