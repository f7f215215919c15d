// Build keys, the compiled-shader cache, compilation into records, the
// runtime constants and the vertex-declaration cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "pc/d3dcalls.h"
#include "vx2api/shaderbuilder/shaderbuilder_testkit.h"
#include "vx2api/shaderbuilder/shadercompile.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// A library that compiles fast and ignores the material, except that glow
// makes its fragment program fail to compile.
const char* kTinyLibrary = R"(#if defined(_SHADERBUILDER_DEBUG)
#pragma vx2_anchorPoint(attribute)
#pragma vx2_anchorPoint(varying)
struct FragmentOutput { float4 color0 : COLOR0; };
static VertexInput vin;
static VertexOutput vout;
static FragmentOutput fout;
#endif
#pragma vx2_declare(shared uniform, vreg0, float4x4, viewProj, SEMANTIC_VIEWPROJ)
#pragma vx2_declare(attribute, float3, attr_position, semantic_position)
#pragma vx2_declare(varying, float4, varying_position, semantic_position)
#pragma vx2_anchorPoint(uniform)
#if defined(BUILD_VERTEX_SHADER)
VertexOutput vertexProgram(VertexInput input) {
    vin = input;
#pragma vx2_use(attribute, attr_position)
#pragma vx2_use(varying, varying_position)
    varying_position = mul(float4(vin.attr_position, 1), viewProj);
    return vout;
}
#endif
#if defined(BUILD_PIXEL_SHADER)
FragmentOutput fragmentProgram(VertexOutput input) {
    vout = input;
    fout.color0 = 1;
#if defined(GLOW_OUTPUT)
    this line does not compile
#endif
    return fout;
}
#endif
)";

class ShaderCache : public ShaderDeviceTest {};

// Runs the steps that lead to a key without touching the record cache: adjust, describe, pack the
// options with the builder's library signature, hash. The attributes come by value because
// AdjustAttributes edits them, and it has to run first so that the key describes what this
// builder's level will really draw.
ShaderKey KeyOf(ShaderBuilder* b, VxMaterialAttributes a, u32 pass) {
    b->AdjustAttributes(&a);
    ShaderDesc d;
    ShaderDescBuild(&d, &a, nullptr, pass, 0);
    ShaderOptions options;
    ShaderOptionsBuild(&d, b->signature, &options);
    return ShaderKeyFromOptions(&options);
}

TEST_F(ShaderCache, KeysCoverTheOptionBlockOnly) {
    const u8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ShaderCrc16(check, 9, false), 0x29B1);  // CRC-16/CCITT check value
    ShaderBuilder* b = MakeBuilder(4, kTinyLibrary);
    ASSERT_NE(b, nullptr);
    // Each copy differs from a in one way. The layer colour and param36 are not read into the
    // options of a plain pass, so outside must share a's key, while one more feature bit or
    // another pass flag must change it. Under SHADER_PASS_BAKE the same two values do count, and
    // outside then gets a key of its own.
    VxMaterialAttributes a = ShaderTestAttributes(), same = a, outside = a, feature = a;
    ShaderAttrSetWord(&outside, SHADER_ATTR_LAYER_COLOUR, 0xFF112233);
    outside.param36 = 7.0f;
    feature.features |= SHADER_F_PHONG;
    EXPECT_EQ(KeyOf(b, a, 0), KeyOf(b, same, 0));
    EXPECT_EQ(KeyOf(b, a, 0), KeyOf(b, outside, 0));
    EXPECT_NE(KeyOf(b, a, 0), KeyOf(b, feature, 0));
    EXPECT_NE(KeyOf(b, a, 0), KeyOf(b, a, 1));
    // Baked values are part of the key.
    EXPECT_NE(KeyOf(b, a, SHADER_PASS_BAKE), KeyOf(b, outside, SHADER_PASS_BAKE));
    // So is the library.
    u8 signature[SHADER_SIGNATURE_SIZE];
    // The first builder's signature is copied out before the second builder is made, so the
    // comparison needs nothing from b afterwards.
    memcpy(signature, b->signature, sizeof signature);
    // The added text is only a shader comment. Text that alters no program still changes the
    // signature, and through it every key.
    ShaderBuilder* other = MakeBuilder(4, std::string(kTinyLibrary) + "\n// changed\n");
    EXPECT_NE(memcmp(signature, other->signature, sizeof signature), 0);
}

// Follows one record through its references: the first request is a miss and leaves 1, the second
// is a hit and makes 2, and three releases end at 0. A record with no references keeps its
// programs and key until its slot is taken for another request, so the last request is a hit as
// well, which gives the two hits counted below.
TEST_F(ShaderCache, AHitCompilesNothing) {
    ASSERT_NE(MakeBuilder(4, kTinyLibrary), nullptr);
    VxMaterialAttributes a = ShaderTestAttributes(), b = a;
    ShaderAttrSetWord(&b, SHADER_ATTR_LAYER_COLOUR, 0xFF00FF00);  // outside the options
    // The compile count is a running total, so the test compares against a starting value. A miss
    // adds 2 to it, one vertex and one fragment compile.
    u32 compiles = ShaderCompileCount();
    ShaderRecord* r = ShaderFindOrBuild(&a, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ShaderCompileCount(), compiles + 2);
    EXPECT_NE(r->vertexShader, nullptr);
    EXPECT_NE(r->pixelShader, nullptr);
    // A handle is the record's index in the builder's array. Index 0 is never given to a request,
    // which leaves handle 0 free to mean that there is no program, as a raw material's
    // fragmentProgram shows further down.
    EXPECT_EQ(r->handle, (s32)(r - g_shaderBuilder->records));
    EXPECT_NE(r->handle, 0);
    EXPECT_EQ(ShaderFindOrBuild(&b, nullptr), r);
    EXPECT_EQ(r->refCount, 2);
    EXPECT_EQ(ShaderCompileCount(), compiles + 2);
    ShaderReleaseRef(r);
    ShaderReleaseRef(r);
    ShaderReleaseRef(r);  // never below zero
    EXPECT_EQ(r->refCount, 0);
    EXPECT_EQ(ShaderFindOrBuild(&a, nullptr), r);
    EXPECT_EQ(ShaderCompileCount(), compiles + 2);
    EXPECT_EQ(g_shaderBuilder->hits, 2u);
    EXPECT_EQ(ShaderRecordFromHandle(r->handle), r);
    // One past the last index and the -1 that an unbuilt record carries both give null instead of
    // an address outside the array.
    EXPECT_EQ(ShaderRecordFromHandle(SHADER_RECORD_COUNT), nullptr);
    EXPECT_EQ(ShaderRecordFromHandle(-1), nullptr);

    ClearLog();
    // Binding the record that is already current makes no second device call. Binding null clears
    // the device's shaders.
    ShaderBind(r);
    ShaderBind(r);
    EXPECT_EQ(Log("SetVertexShader").size(), 1u);
    EXPECT_EQ(ShaderCurrent(), r);
    ShaderBind(nullptr);
    EXPECT_EQ(Log("SetPixelShader(null)").size(), 1u);
}

TEST_F(ShaderCache, FreeRecordsAreTakenInTurnAndAFullCacheRefuses) {
    ShaderBuilder* b = MakeBuilder(4, kTinyLibrary);
    ASSERT_NE(b, nullptr);
    // The loop starts at 1 because the builder already holds a reference on record 0, which the
    // last line of this test checks again. With the others set to 1 no record is free, and the
    // request is refused with a report.
    for (int i = 1; i < SHADER_RECORD_COUNT; ++i) b->records[i].refCount = 1;
    VxMaterialAttributes a = ShaderTestAttributes();
    EXPECT_EQ(ShaderFindOrBuild(&a, nullptr), nullptr);
    EXPECT_TRUE(Reported("all 400 records are in use"));
    b->records[5].refCount = 0;
    b->records[9].refCount = 0;
    // The search for a free record starts just after lastReplaced and wraps round. From 5 it meets
    // 9 first; from 9 it passes the end of the array and comes back to 5. The added feature bits
    // give each request a new key, so none of them is answered by a hit.
    b->lastReplaced = 5;
    ShaderRecord* first = ShaderFindOrBuild(&a, nullptr);
    a.features |= SHADER_F_PHONG;
    ShaderRecord* second = ShaderFindOrBuild(&a, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first - b->records, 9);
    EXPECT_EQ(second - b->records, 5);
    // The record last taken is itself taken again when it is the only free one.
    ShaderReleaseRef(second);
    a.features |= SHADER_F_ANISO;
    ShaderRecord* third = ShaderFindOrBuild(&a, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third - b->records, 5);
    EXPECT_EQ(b->records[0].refCount, 1);
}

TEST_F(ShaderCache, AFailedCompileIsReportedAndNotKept) {
    ShaderBuilder* b = MakeBuilder(4, kTinyLibrary);
    ASSERT_NE(b, nullptr);
    VxMaterialAttributes a = ShaderTestAttributes();
    a.features |= SHADER_F_GLOW;
    // Both requests fail at the vertex program and never reach the fragment compile, so each adds
    // 1 to the count and two requests add 2, the same sum as one successful build.
    u32 compiles = ShaderCompileCount();
    ShaderRecord* got = ShaderFindOrBuild(&a, nullptr);
    EXPECT_EQ(got, nullptr);
    // Both programs hold both entry points: the vertex compile fails first.
    EXPECT_TRUE(Reported("Shader compile (vertexProgram, vs_3_0) failed"));
    EXPECT_EQ(b->failures, 1u);
    // After a failure the slot looks like one that was never used: handle -1 and no shader. The
    // reference count may be 1 only because record 0 is held for good.
    for (const ShaderRecord& r : b->records) EXPECT_TRUE(r.handle == -1 && r.refCount <= 1 && !r.vertexShader);
    // The next request tries again; the same fault is not said again, and
    // each report is one line.
    EXPECT_EQ(ShaderFindOrBuild(&a, nullptr), nullptr);
    EXPECT_EQ(ShaderCompileCount(), compiles + 2);
    int said = 0;
    for (const std::string& r : reports_)
        if (r.find("Shader compile") != std::string::npos) {
            ++said;
            // The compiler's message may span several lines, but a report has to hold exactly one
            // line end.
            EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 1) << r;
        }
    EXPECT_EQ(said, 1);
    // A new library says its faults afresh.
    ASSERT_NE(MakeBuilder(4, kTinyLibrary), nullptr);
    EXPECT_EQ(ShaderFindOrBuild(&a, nullptr), nullptr);
    said = 0;
    // The reports gathered before the new builder was made are still in the list, so the total is
    // 2: one from the first builder and one from the second.
    for (const std::string& r : reports_) said += r.find("Shader compile") != std::string::npos;
    EXPECT_EQ(said, 2);
}

TEST_F(ShaderCache, LevelOneBuildsParallaxAsNormalMapAndKeepsTheChange) {
    ASSERT_NE(MakeBuilder(1, kTinyLibrary), nullptr);
    VxMaterialAttributes a = ShaderTestAttributes();
    // ShaderFindOrBuild adjusts the caller's own block, so the changed feature bits can be read
    // back from a after the call. Glow makes this library's fragment program fail, so a successful
    // build also shows that the bit went before the text was generated.
    a.features |= SHADER_F_PARALLAX_MAP | SHADER_F_GLOW | SHADER_F_GOOCH;
    ASSERT_NE(ShaderFindOrBuild(&a, nullptr), nullptr);  // glow is gone at level 1
    EXPECT_EQ(a.features & (SHADER_F_PARALLAX_MAP | SHADER_F_NORMAL_MAP), SHADER_F_NORMAL_MAP);
    EXPECT_EQ(a.features & (SHADER_F_GLOW | SHADER_F_GOOCH), 0u);
    // The restricted flag strips phong, cube maps and refraction at any level.
    ASSERT_NE(MakeBuilder(4, kTinyLibrary, 1), nullptr);
    // Anisotropy is set alongside the three restricted features to show that the flag strips those
    // three and does not simply clear the whole word.
    VxMaterialAttributes r = ShaderTestAttributes();
    r.features |= SHADER_F_PHONG | SHADER_F_CUBE_ENVMAP | SHADER_F_REFRACTION | SHADER_F_ANISO;
    g_shaderBuilder->AdjustAttributes(&r);
    EXPECT_EQ(r.features & (SHADER_F_PHONG | SHADER_F_CUBE_ENVMAP | SHADER_F_REFRACTION), 0u);
    EXPECT_NE(r.features & SHADER_F_ANISO, 0u);
}

TEST_F(ShaderCache, AMaterialTakesItsColourAndShadowRecords) {
    ASSERT_NE(MakeBuilder(4), nullptr);
    VxLowArena arena(4096);
    VxMaterial* m = VxMaterialCreateInArena(&arena.cursor, arena.End());
    ASSERT_NE(m, nullptr);
    // Render-flag bit 23 (set in a new material's flags) draws raw: one record.
    ASSERT_NE(m->renderFlags & (1u << 23), 0u);
    ShaderMaterialBuild(m);
    EXPECT_NE(m->attributes.vertexFormat & SHADER_VF_RAW, 0u);
    ShaderRecord* raw = ShaderRecordFromHandle(m->attributes.vertexProgram);
    ASSERT_GT(m->attributes.vertexProgram, 0);
    // In an attribute block vertexProgram and fragmentProgram are record handles for the colour
    // and the shadow pass, not the two stages of one program. Each record holds its own vertex and
    // pixel shader.
    EXPECT_EQ(m->attributes.fragmentProgram, 0);
    EXPECT_EQ(raw->refCount, 1);
    EXPECT_NE(m->declaration.Get(), nullptr);
    // Otherwise a colour record and a shadow record; without the shadow
    // target both are the colour pass, one record with two references.
    m->renderFlags &= ~(1u << 23);
    // A rebuild gives the old references back before it takes new ones. The count on raw goes from
    // 1 to 0, then the colour and the shadow request both find the same record and bring it to 2.
    // Without the release it would end at 3.
    ShaderMaterialBuild(m);
    ShaderRecord* colour = ShaderRecordFromHandle(m->attributes.vertexProgram);
    ShaderRecord* shadow = ShaderRecordFromHandle(m->attributes.fragmentProgram);
    EXPECT_EQ(colour, raw);
    EXPECT_EQ(shadow, raw);
    EXPECT_EQ(raw->refCount, 2);
    EXPECT_NE(raw->passFlags & SHADER_RECORD_COLOUR_PASS, 0u);
    // With the shadow target the second is a shadow-pass record.
    VxPcDev.renderFlags |= 0x20;
    ShaderMaterialBuild(m);
    colour = ShaderRecordFromHandle(m->attributes.vertexProgram);
    shadow = ShaderRecordFromHandle(m->attributes.fragmentProgram);
    ASSERT_NE(colour, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_NE(colour, shadow);
    EXPECT_EQ(shadow->passFlags & SHADER_RECORD_COLOUR_PASS, 0u);
    // Both references on raw were given back by the rebuild. The shadow pass now has a different
    // record, so raw is left with one reference if the colour pass found it again and with none
    // otherwise.
    EXPECT_EQ(raw->refCount, colour == raw ? 1 : 0);
    // VxPcDev is global, so the shadow target bit is cleared here and does not outlive the test.
    VxPcDev.renderFlags = 0;
}

// ---- compilation into a record ----------------------------------------------

const char* kRowVertex = R"(
uniform float4x4 view : register(c12);
uniform float4 worldCamPos;
uniform float4 layer0_diffuse;
uniform sampler2D vertexFetch_sampler;
struct Out { float4 p : POSITION; float4 c : COLOR0; };
Out vertexProgram(float3 p : POSITION) {
    Out o;
    o.p = mul(float4(p, 1), view) + tex2Dlod(vertexFetch_sampler, float4(p.xy, 0, 0));
    o.c = layer0_diffuse;
    return o;
}
)";
// worldCamPos is declared in both texts but read only here, and fog_color is pinned to a register,
// so the pair covers a stage chosen by use and a register chosen by the text.
const char* kRowFragment = R"(
uniform float4 worldCamPos;
uniform float4 fog_color : register(c47);
struct Out { float4 p : POSITION; float4 c : COLOR0; };
float4 fragmentProgram(Out i) : COLOR0 { return i.c * worldCamPos + fog_color; }
)";

TEST_F(ShaderCache, RowsSayWhereEachUniformLanded) {
    // view sits in a fixed register. At level 4 ShaderSetUniform writes such registers directly,
    // with or without a bound record, so the row stays off the upload list. At level 2 the value
    // may only have reached the cache, and the list has to bring it to the device.
    struct Case {
        s32 level;
        bool viewListed;
    } cases[] = {{4, false}, {2, true}};
    for (const Case& c : cases) {
        // The uniform table is global and a compile updates it, so it is reset for each level;
        // otherwise the second case would start from what the first one left.
        ShaderUniformsReset();
        ShaderRecord r;
        // The record starts as zeros, so the values checked below were written by ShaderCompile.
        memset(&r, 0, sizeof r);
        ASSERT_TRUE(ShaderCompile(&r, 0x1234, 7, kRowVertex, (u32)strlen(kRowVertex), kRowFragment,
                                  (u32)strlen(kRowFragment), c.level));
        EXPECT_EQ(r.handle, 7);
        EXPECT_EQ(r.key, 0x1234u);
        const ShaderConstantRow& view = r.rows[SHADER_U_VIEW];
        EXPECT_EQ(view.reg, 12);
        EXPECT_EQ(view.registerCount, 4u);
        EXPECT_EQ(view.kind, (u32)SHADER_ROW_MATRIX);
        EXPECT_EQ(view.stage, SHADER_STAGE_VERTEX);
        const ShaderConstantRow& fetch = r.rows[SHADER_U_VERTEX_FETCH_SAMPLER];
        // Direct3D 9 numbers the vertex texture samplers from 257 (D3DVERTEXTEXTURESAMPLER0),
        // apart from the pixel samplers that start at 0. The row holds the device's number, not
        // the one in the shader.
        EXPECT_GE(fetch.reg, 257);
        EXPECT_EQ(fetch.kind, (u32)SHADER_ROW_SAMPLER);
        EXPECT_EQ(r.rows[SHADER_U_WORLD_CAM_POS].stage, SHADER_STAGE_FRAGMENT);  // declared in both, used in one
        EXPECT_EQ(r.rows[SHADER_U_FOG_COLOR].stage, SHADER_STAGE_FRAGMENT);
        EXPECT_EQ(r.rows[SHADER_U_FOG_COLOR].reg, 47);
        // A uniform that neither program uses has register -1. Zero would not do as the mark,
        // because c0 and s0 are real registers.
        EXPECT_EQ(r.rows[SHADER_U_WORLD].reg, -1);
        bool viewListed = false, materialListed = false;
        // Starting at -1 also checks that no absent uniform is on the list. The order is ascending
        // but not strict, because the two stages number their registers separately and two rows
        // may share a number.
        s32 last = -1;
        for (const ShaderConstantRow* row = r.uploadList; row; row = row->next) {
            viewListed |= row == &view;
            materialListed |= row == &r.rows[SHADER_U_LAYER0_DIFFUSE];
            EXPECT_GE(row->reg, last);
            last = row->reg;
        }
        EXPECT_EQ(viewListed, c.viewListed) << c.level;
        EXPECT_TRUE(materialListed);
        ShaderRecordRelease(&r);
    }
    // A uniform with a fixed register found only in the fragment program.
    ShaderUniformsReset();
    const char* vs = "float4 vertexProgram(float4 p : POSITION) : POSITION { return p; }";
    const char* fs = "uniform float4 worldCamPos : register(c39);\n"
                     "float4 fragmentProgram() : COLOR0 { return worldCamPos; }";
    ShaderRecord r;
    memset(&r, 0, sizeof r);
    ASSERT_TRUE(ShaderCompile(&r, 1, 1, vs, (u32)strlen(vs), fs, (u32)strlen(fs), 4));
    EXPECT_EQ(r.rows[SHADER_U_WORLD_CAM_POS].stage, SHADER_STAGE_FRAGMENT);
    // Besides filling the row, the compile has to leave the fragment bit set in the shared uniform
    // entry, which belongs to no single record.
    EXPECT_NE(g_shaderUniforms[SHADER_U_WORLD_CAM_POS].scope & SHADER_SCOPE_FRAGMENT, 0u);
    ShaderRecordRelease(&r);
}

TEST_F(ShaderCache, AFragmentFailureLeavesNoProgram) {
    const char* vs = "float4 vertexProgram(float4 p : POSITION) : POSITION { return p; }";
    const char* bad = "float4 fragmentProgram() : COLOR0 { return undefinedThing; }";
    ShaderRecord r;
    memset(&r, 0, sizeof r);
    // The vertex text is valid and compiles before the fragment text fails. The count of live
    // device objects must return to this value, so a vertex shader made on the way has to be
    // released.
    u32 live = D3dHeadlessGetStats(VxPcDev.device).liveObjects;
    EXPECT_FALSE(ShaderCompile(&r, 5, 3, vs, (u32)strlen(vs), bad, (u32)strlen(bad), 4));
    EXPECT_EQ(r.vertexShader, nullptr);
    EXPECT_EQ(r.pixelShader, nullptr);
    EXPECT_EQ(r.handle, -1);
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).liveObjects, live);
    EXPECT_TRUE(Reported("undefinedThing"));
    // Without a fragment text the record holds a vertex program alone.
    EXPECT_TRUE(ShaderCompile(&r, 5, 3, vs, (u32)strlen(vs), nullptr, 0, 4));
    EXPECT_NE(r.vertexShader, nullptr);
    EXPECT_EQ(r.pixelShader, nullptr);
    ShaderRecordRelease(&r);
}

// ---- runtime constants ------------------------------------------------------

TEST_F(ShaderCache, LevelFourWritesFixedRegistersTransposed) {
    VxPcShaderLevel = 4;
    f32 m[16];
    for (int i = 0; i < 16; ++i) m[i] = (f32)i;
    ShaderSetUniform(SHADER_U_VIEW, m);
    f32 vs[16], ps[16];
    VxPcDev.device->GetVertexShaderConstantF(12, vs, 4);
    VxPcDev.device->GetPixelShaderConstantF(12, ps, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The matrix is stored by rows and each register receives a column: with m[i] = i, c12
            // holds 0, 4, 8, 12 and c13 holds 1, 5, 9, 13. Both stages get it although no record
            // is bound.
            EXPECT_EQ(vs[r * 4 + c], m[c * 4 + r]);
            EXPECT_EQ(ps[r * 4 + c], m[c * 4 + r]);
        }
    // A vertex-only uniform does not reach the pixel constants; raw data is not transposed.
    ClearLog();
    // The raw call copies four registers as they are, so c16 holds 0, 1, 2, 3.
    ShaderSetUniformRaw(SHADER_U_WORLD, 0, 4, m);
    EXPECT_EQ(Log("SetPixelShaderConstantF").size(), 0u);
    VxPcDev.device->GetVertexShaderConstantF(16, vs, 4);
    EXPECT_EQ(memcmp(vs, m, sizeof m), 0);
    // One matrix of the skin run: no fixed register, so nothing without a bound record.
    ClearLog();
    ShaderSetUniformMatrices(SHADER_U_SKIN_MATRIX, 2, 1, m);
    EXPECT_EQ(Log("SetVertexShaderConstantF").size(), 0u);
}

TEST_F(ShaderCache, LowerLevelsCacheWhatNoBoundProgramTakes) {
    VxPcShaderLevel = 2;
    ASSERT_NE(MakeBuilder(2, kTinyLibrary), nullptr);
    f32 m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ClearLog();
    ShaderSetUniform(SHADER_U_WORLD, m);
    EXPECT_EQ(Log("SetVertexShaderConstantF").size(), 0u);
    // The cache keeps the matrix in the caller's layout, without transposing it.
    EXPECT_EQ(memcmp(g_shaderUniforms[SHADER_U_WORLD].value, m, sizeof m), 0);
    VxMaterialAttributes a = ShaderTestAttributes();
    ShaderRecord* r = ShaderFindOrBuild(&a, nullptr);
    ASSERT_NE(r, nullptr);
    ShaderBind(r);
    // A bound record takes an immediate value in its row's register; world is
    // not among its rows, viewProj is.
    ClearLog();
    ShaderSetUniform(SHADER_U_WORLD, m);
    EXPECT_EQ(Log("SetVertexShaderConstantF").size(), 0u);
    ShaderSetUniform(SHADER_U_VIEW_PROJ, m);
    EXPECT_EQ(Log("SetVertexShaderConstantF").size(), 1u);
    // The material upload does not bring the world back (immediate, not listed).
    VxLowArena arena(4096);
    VxMaterial* mat = VxMaterialCreateInArena(&arena.cursor, arena.End());
    ClearLog();
    ShaderUploadMaterialConstants(r, mat);
    EXPECT_EQ(Log("SetVertexShaderConstantF").size(), 1u);  // viewProj is "both": its cache again
}

// waterTable is 32 registers of four floats, the 128 floats compared in the test. Reading one
// entry is enough to keep the array among the program's constants and give it a row; an unread
// array would be dropped by the compiler.
const char* kWaterVertex = R"(
uniform float4 waterTable[32];
uniform sampler2D envmap_samplerCube_unused;
float4 vertexProgram(float4 p : POSITION) : POSITION { return p + waterTable[3]; }
)";
const char* kEnvFragment = R"(
uniform samplerCUBE envmap_samplerCube;
float4 fragmentProgram(float4 t : TEXCOORD0) : COLOR0 { return texCUBE(envmap_samplerCube, t.xyz); }
)";

TEST_F(ShaderCache, MaterialUploadWaterAndEnvironment) {
    ShaderRecord r;
    memset(&r, 0, sizeof r);
    ASSERT_TRUE(ShaderCompile(&r, 1, 1, kWaterVertex, (u32)strlen(kWaterVertex), kEnvFragment,
                              (u32)strlen(kEnvFragment), 4));
    VxSineTableInit();
    VxRndrResetDeviceState();  // identity frame
    VxLowArena arena(4096);
    VxMaterial* m = VxMaterialCreateInArena(&arena.cursor, arena.End());
    ShaderAttrSetFloat(&m->attributes, SHADER_ATTR_WATER_AMPLITUDE, 2.0f);
    ShaderAttrSetFloat(&m->attributes, SHADER_ATTR_WATER_SPEED, 1.0f);
    ShaderSetWaterTime(0.5f);
    // The table is built at most once per frame and kept, while each upload sends it again. Two
    // uploads in one frame therefore add one build but two constant writes.
    u32 builds = ShaderWaterBuildCount();
    ClearLog();
    ShaderUploadMaterialConstants(&r, m);
    ShaderUploadMaterialConstants(&r, m);
    EXPECT_EQ(ShaderWaterBuildCount(), builds + 1);
    EXPECT_EQ(Log("SetVertexShaderConstantF").size(), 2u);
    // An environment id of 0 binds no texture.
    std::string stage = std::to_string(r.rows[SHADER_U_ENVMAP_SAMPLER_CUBE].reg);
    EXPECT_EQ(Log(("SetTexture(" + stage + ", null)").c_str()).size(), 2u);
    // A new frame steps the phase and builds again: the waves move.
    std::vector<f32> before(ShaderWaterTable(), ShaderWaterTable() + 128);
    ++VxSys.frameCounter;
    ShaderUploadMaterialConstants(&r, m);
    EXPECT_EQ(ShaderWaterBuildCount(), builds + 2);
    std::vector<f32> after(ShaderWaterTable(), ShaderWaterTable() + 128);
    EXPECT_NE(before, after);
    // With amplitude 2 the largest possible value is 4 * 0.2 * 0.5 = 0.4, and 1e-5 allows for
    // float rounding. The lower check rules out a table of zeros.
    f32 largest = 0;
    for (f32 v : after) largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.0f);
    EXPECT_LE(largest, 4.0f * 0.2f * 0.5f + 1e-5f);  // 4 x amplitude (2 x 0.1), halved by the frame
    ShaderRecordRelease(&r);
}

// The loader builds materials on the worker while the main thread builds
// its own and draws with what it built, as a loading screen does: the cache
// serves both (each program compiled once, each reference counted) and the
// device's object table stays whole (ThreadSanitizer watches the device
// lock that every entry takes).
TEST_F(ShaderCache, TheLoaderAndTheFrameBuildAtTheSameTime) {
    // The lock has to exist before the second thread starts, since both sides enter the device
    // through it.
    if (!d3dLockId()) d3dLockCreate();
    ShaderBuilder* b = MakeBuilder(4, kTinyLibrary);
    ASSERT_NE(b, nullptr);
    // The loader takes the odd entries and the main thread the even ones, so no program is asked
    // for by both. What they share is the cache, its counters and the device.
    const u32 features[] = {0, SHADER_F_NORMAL_MAP, SHADER_F_FRESNEL, SHADER_F_PHONG, SHADER_F_ANISO,
                            SHADER_F_CUBE_ENVMAP, SHADER_F_WATER, SHADER_F_REFRACTION};
    const u32 formats[] = {0, SHADER_VF_NORMAL, SHADER_VF_COLOUR0, SHADER_VF_NORMAL | SHADER_VF_COLOUR0};
    constexpr int kRounds = 3;
    // Each side asks for every program and declaration of its half, three times over.
    auto side = [&](int half, std::vector<ShaderRecord*>* got, bool draws) {
        for (int round = 0; round < kRounds; ++round)
            for (int i = half; i < 8; i += 2) {
                VxMaterialAttributes a = ShaderTestAttributes();
                a.features = features[i];
                ShaderRecord* r = ShaderFindOrBuild(&a, nullptr);
                got->push_back(r);
                // i / 2 picks one of the four formats and the half sets the number of UV sets, so
                // the sides never ask for the same declaration. For i = 5 that is formats[2] with
                // two sets; for i = 4 it is formats[2] with one. Four formats times two halves
                // give the 8 declarations counted at the end.
                const u32 format = formats[i / 2] | ((u32)(half + 1) << SHADER_VF_UV_SHIFT);
                D3d9VertexDeclaration* d = VertexDeclarationGet(format);
                EXPECT_NE(d, nullptr);
                if (draws && r) {
                    // One hold covers both calls, so the loader cannot get a device call in
                    // between the shaders and the declaration that belongs to them.
                    d3dDeviceHold hold;  // the frame end draws under the device lock
                    ShaderBind(r);
                    d3dSetVertexDeclaration(d);
                }
            }
    };
    std::vector<ShaderRecord*> loaderGot, frameGot;
    std::thread loader([&] { side(1, &loaderGot, false); });
    side(0, &frameGot, true);
    loader.join();
    ShaderBind(nullptr);

    // The counters are read only after the join. Each of the 8 feature words misses in its first
    // round and hits in the other two, which gives 8 misses and 16 hits. Nothing is released, so
    // every record ends with 3 references.
    EXPECT_EQ(b->misses, 8u);
    EXPECT_EQ(b->hits, 8u * (kRounds - 1));
    EXPECT_EQ(b->failures, 0u);
    for (const std::vector<ShaderRecord*>* got : {&loaderGot, &frameGot})
        for (ShaderRecord* r : *got) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->refCount, kRounds);
            EXPECT_NE(r->vertexShader, nullptr);
        }
    EXPECT_EQ(VertexDeclarationCount(), 8);
}

// ---- vertex declarations ------------------------------------------------------

TEST_F(ShaderCache, VertexDeclarationsFromFormatWords) {
    struct Element {
        u16 stream, offset;
        u8 type, usage, index;
    };
    // Offsets are the running sum of the element sizes. In the half-float case the position takes
    // 12 bytes, two UV sets share a FLOAT16_4 of 8 bytes at 12, and the third follows alone at 20.
    // In the last case the blend shape position is on stream 1, so its offset starts again at 0.
    // Packed normals are UBYTE4N at level 4 and D3DCOLOR at level 1.
    struct Case {
        u32 format;
        s32 level;
        std::vector<Element> elements;
    } cases[] = {
        {0, 4, {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}}},
        {SHADER_VF_NORMAL | SHADER_VF_PACKED_NORMAL, 4,
         {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}, {0, 12, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_NORMAL, 0}}},
        {SHADER_VF_NORMAL | SHADER_VF_PACKED_NORMAL, 1,
         {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0}, {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_NORMAL, 0}}},
        {(3u << SHADER_VF_UV_SHIFT) | SHADER_VF_HALF_UVS, 4,
         {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {0, 12, D3DDECLTYPE_FLOAT16_4, D3DDECLUSAGE_TEXCOORD, 0},
          {0, 20, D3DDECLTYPE_FLOAT16_2, D3DDECLUSAGE_TEXCOORD, 1}}},
        {SHADER_VF_NORMAL | SHADER_VF_TANGENT | SHADER_VF_COLOUR0 | (2u << SHADER_VF_UV_SHIFT) |
             SHADER_VF_WEIGHTS | SHADER_VF_PACKED_INDICES | SHADER_VF_EXTRA_COORDS | SHADER_VF_BLEND_SHAPES,
         4,
         {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0},
          {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0},
          {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0},
          {0, 36, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0},
          {0, 40, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, 0},
          {0, 56, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT, 0},
          {0, 64, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0},
          {0, 68, D3DDECLTYPE_UBYTE4N, D3DDECLUSAGE_TEXCOORD, 6},
          {0, 72, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TEXCOORD, 7},
          {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1}}},
    };
    for (const Case& c : cases) {
        D3dVertexElement out[VERTEX_DECL_MAX_ELEMENTS];
        int n = VertexDeclarationBuild(c.format, c.level, out);
        // The count includes the closing element, whose stream of 0xFF tells Direct3D where the
        // declaration ends.
        ASSERT_EQ(n, (int)c.elements.size() + 1) << std::hex << c.format;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            const Element& e = c.elements[i];
            EXPECT_EQ(out[i].stream, e.stream) << i;
            EXPECT_EQ(out[i].offset, e.offset) << i;
            EXPECT_EQ(out[i].type, e.type) << i;
            EXPECT_EQ(out[i].usage, e.usage) << i;
            EXPECT_EQ(out[i].usageIndex, e.index) << i;
        }
        EXPECT_EQ(out[n - 1].stream, 0xFF);
    }
    // The cache is emptied before the live objects are counted, so declarations left from earlier
    // work disturb neither this count nor the fill below.
    VertexDeclarationReset();
    u32 live = D3dHeadlessGetStats(VxPcDev.device).liveObjects;
    D3d9VertexDeclaration* d = VertexDeclarationGet(0x101);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(VertexDeclarationGet(0x101), d);
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).liveObjects, live + 1);
    // Adds 95 formats to the one already there and fills the cache exactly. The f * 4 part keeps
    // them distinct, and the shifted part makes them arrive out of order: f = 7 gives 0x391D and f
    // = 8 gives 0x121. New entries therefore have to go in between old ones, not just at the end.
    for (u32 f = 1; f < VERTEX_DECL_CACHE_SIZE; ++f) VertexDeclarationGet(0x101 + (f << 11) % 0x4000 + f * 0x4);
    EXPECT_EQ(VertexDeclarationCount(), VERTEX_DECL_CACHE_SIZE);
    // A full cache drops nothing to make room: a new format gets null and a report, and the
    // formats already held stay valid.
    EXPECT_EQ(VertexDeclarationGet(0xFFFFFFF0u), nullptr);
    EXPECT_TRUE(Reported("more than 96 formats"));
    EXPECT_EQ(VertexDeclarationCount(), VERTEX_DECL_CACHE_SIZE);
    EXPECT_EQ(VertexDeclarationGet(0x101), d);  // still found by halves after the inserts
    VertexDeclarationReset();
}

}  // namespace
