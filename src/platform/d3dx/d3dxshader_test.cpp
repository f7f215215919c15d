/*
 * Compiles small HLSL programs through D3dxCompileShader and checks the result from several sides:
 * the blob header, the constant table and the SPIR-V inside. Compile copies the returned buffers
 * into a Compiled; tests that look at the module pass its words through D3dShaderBlobRead and
 * index the view with SpirvFacts. Registers reported by the table are compared with byte offsets
 * and bindings found in the module, because the two have to agree. The last test hands the code to
 * a headless device, so it switches the backend first and puts the default back at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9headless.h"
#include "platform/d3dx/d3dx.h"

namespace {

// What a test reads back from a compile.
struct Compiled {
    // Starts as a failure, so a result that was never filled in cannot pass for D3D_OK.
    D3dResult result = D3DERR_INVALIDCALL;
    // The whole blob, not just the SPIR-V; words[0] is the version token.
    std::vector<uint32_t> words;
    std::string errors;
    // Owned: the destructor releases it. Pass a Compiled by pointer, since a copy would release
    // the same table a second time.
    D3dxConstantTable* table = nullptr;
    ~Compiled() {
        if (table) table->Release();
    }
};

// Use a fresh Compiled for each call. The table pointer is written straight into out, so a second
// compile into the same object could overwrite a table that was never released.
void Compile(const std::string& text, const char* entry, const char* profile, Compiled* out,
             const D3dxMacro* macros = nullptr, uint32_t flags = 0) {
    D3dxBuffer* code = nullptr;
    D3dxBuffer* errors = nullptr;
    out->result = D3dxCompileShader(text.data(), (uint32_t)text.size(), macros, entry, profile, flags, &code,
                                    &errors, &out->table);
    // Either buffer may be null, depending on how the compile went. What is there is copied out
    // and released at once, which leaves the table as the one object still to release.
    if (code) {
        out->words.resize(code->GetBufferSize() / 4);
        memcpy(out->words.data(), code->GetBufferPointer(), code->GetBufferSize());
        code->Release();
    }
    if (errors) {
        // Read as a C string, so the buffer has to end in a zero byte.
        out->errors = (const char*)errors->GetBufferPointer();
        errors->Release();
    }
}

// Looks a constant up by name and returns its description. The checks here are non-fatal: for an
// unknown name the test is marked failed and a zeroed description comes back, so the caller's
// comparisons still run without touching a null handle.
D3dxConstantDesc Desc(D3dxConstantTable* table, const char* name) {
    D3dxConstantDesc d{};
    // Goes in as the room available at d, one description. The headless test passes 0 to see that
    // refused.
    uint32_t count = 1;
    D3dxHandle h = table->GetConstantByName(nullptr, name);
    EXPECT_NE(h, nullptr) << name;
    if (h) {
        EXPECT_EQ(table->GetConstantDesc(h, &d, &count), D3D_OK);
    }
    return d;
}

// The decorations of a SPIR-V module, by the names OpName gives.
struct SpirvFacts {
    std::map<uint32_t, std::string> names;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> decorations;  // id -> decoration -> value
    std::map<std::string, uint32_t> memberOffsets;                 // "$Global.member" -> offset
    std::map<uint32_t, std::map<uint32_t, std::string>> memberNames;

    // Walks the instructions once. Names and offsets are copied into the maps, so the facts do not
    // depend on the view afterwards.
    explicit SpirvFacts(const D3dShaderBlobView& v) {
        std::vector<std::pair<std::pair<uint32_t, uint32_t>, uint32_t>> offsets;
        // A SPIR-V module opens with five header words. After that each instruction's first word
        // holds the opcode in its low half and its length in words, that word included, in its
        // high half.
        for (uint32_t i = 5; i < v.spirvWords;) {
            uint32_t op = v.spirv[i] & 0xFFFF, n = v.spirv[i] >> 16;
            const uint32_t* w = v.spirv + i;
            // Opcodes 5 and 6 are OpName and OpMemberName: the id, for a member also its index,
            // then the text packed into the following words.
            if (op == 5) names[w[1]] = (const char*)(w + 2);
            if (op == 6) memberNames[w[1]][w[2]] = (const char*)(w + 3);
            // OpDecorate. A decoration without an operand has n == 3 and is stored as 0, which
            // keeps it apart from an absent one, for which Decoration returns -1. Of several
            // operands the first is kept.
            if (op == 71) decorations[w[1]][w[2]] = n > 3 ? w[3] : 0;
            // OpMemberDecorate with decoration 35, Offset. The pair of struct id and member index
            // is held back and turned into a name after the walk, so the result does not depend on
            // names coming before decorations.
            if (op == 72 && w[3] == 35) offsets.push_back({{w[1], w[2]}, w[4]});
            // A length of zero would leave i where it is and loop forever.
            if (n == 0) break;
            i += n;
        }
        for (auto& o : offsets)
            memberOffsets[names[o.first.first] + "." + memberNames[o.first.first][o.first.second]] = o.second;
    }
    // The value of a decoration of the variable of that name; -1 when absent.
    int64_t Decoration(const std::string& name, uint32_t decoration) const {
        // Ids are visited in ascending order and the first one with the name decides. If two ids
        // share a name, the later one is not consulted, even when it alone has the decoration.
        for (auto& [id, n] : names) {
            if (n != name) continue;
            auto d = decorations.find(id);
            if (d == decorations.end()) return -1;
            auto e = d->second.find(decoration);
            return e == d->second.end() ? -1 : (int64_t)e->second;
        }
        return -1;
    }
};

// Numbers from the SPIR-V enumerations. The two kBuiltIn values below are not decorations
// themselves but operands of kDecorationBuiltIn.
constexpr uint32_t kDecorationBuiltIn = 11;
constexpr uint32_t kDecorationLocation = 30;
constexpr uint32_t kDecorationBinding = 33;
constexpr uint32_t kDecorationDescriptorSet = 34;
constexpr uint32_t kBuiltInPosition = 0;
constexpr uint32_t kBuiltInFragCoord = 15;

// One source for both stages, so that VertexOutput is at once the vertex result and the pixel
// input. The mix of placed and unplaced constants is deliberate test data: viewProj fills c0 to c3
// while pixelTint asks for c2, which works because neither entry point reads both. Renaming,
// reordering or resizing a uniform changes the registers expected below.
const char* kProgram = R"(
uniform float4x4 viewProj : register(c0);
uniform float4 early;                       // declared before, placed after
uniform float4 fixedLate : register(c5);
uniform float4x3 bones[2];
uniform float scale;
uniform float4 unused;
uniform float4 table[8] : register(c40);
uniform float4 pixelTint : register(c2);
uniform sampler2D diffuse : register(s3);
uniform sampler2D detail;
uniform samplerCUBE cube;
struct VertexInput { float3 pos : POSITION; float2 uv : TEXCOORD0; float4 col : COLOR0; };
struct VertexOutput {
  float4 _pos : POSITION;
  float4 col : COLOR0;
  float fog : FOG;
  float4 texcoord2 : TEXCOORD2;
  float4 texcoord0 : TEXCOORD0;
};
VertexOutput vertexProgram(VertexInput i) {
  VertexOutput o;
  o._pos = mul(float4(i.pos, 1), viewProj) + early + fixedLate * scale;
  o.texcoord0 = float4(mul(float4(i.pos, 1), bones[1]), 1) + table[3];
  o.texcoord2 = float4(i.uv, 0, 1);
  o.col = i.col;
  o.fog = 1;
  return o;
}
float4 fragmentProgram(VertexOutput i) : COLOR0 {
  return tex2D(diffuse, i.texcoord0.xy) * i.col * pixelTint + tex2D(detail, i.texcoord2.xy) +
         texCUBE(cube, i.texcoord0.xyz) * i.fog;
}
)";

TEST(D3dxShader, VertexConstantsLandAtTheirRegisters) {
    Compiled c;
    Compile(kProgram, "vertexProgram", "vs_3_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.errors;
    D3dShaderBlobView v;
    ASSERT_TRUE(D3dShaderBlobRead(c.words.data(), (uint32_t)c.words.size() * 4, &v));
    EXPECT_TRUE(v.vertex);
    // Major version in the high byte, minor in the low one.
    EXPECT_EQ(v.version, 0x0300u);

    D3dxConstantTableDesc td;
    ASSERT_EQ(c.table->GetDesc(&td), D3D_OK);
    EXPECT_EQ(td.constants, 6u);  // viewProj early fixedLate bones scale table
    // A table lists what its own entry point reads: unused is read by neither, pixelTint and
    // diffuse by fragmentProgram alone.
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "unused"), nullptr);
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "pixelTint"), nullptr);
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "diffuse"), nullptr);

    // An array's count covers all its elements, and an indexed name starts at the base plus the
    // index times the registers per element: table[3] is 40 + 3 = 43, bones[1] is 6 + 1 x 3 = 9.
    struct Case {
        const char* name;
        uint32_t reg, count, cls, rows, columns, elements;
    } cases[] = {
        {"viewProj", 0, 4, D3DXPC_MATRIX_COLUMNS, 4, 4, 1},
        {"fixedLate", 5, 1, D3DXPC_VECTOR, 1, 4, 1},
        // The unplaced ones fill the gaps in declaration order: 4, then
        // 6..11 for the two 4x3 matrices (three columns each), then 12.
        {"early", 4, 1, D3DXPC_VECTOR, 1, 4, 1},
        {"bones", 6, 6, D3DXPC_MATRIX_COLUMNS, 4, 3, 2},
        {"scale", 12, 1, D3DXPC_SCALAR, 1, 1, 1},
        {"table", 40, 8, D3DXPC_VECTOR, 1, 4, 8},
        {"table[3]", 43, 1, D3DXPC_VECTOR, 1, 4, 1},
        {"bones[1]", 9, 3, D3DXPC_MATRIX_COLUMNS, 4, 3, 1},
    };
    for (const Case& k : cases) {
        D3dxConstantDesc d = Desc(c.table, k.name);
        EXPECT_EQ(d.registerSet, D3DXRS_FLOAT4) << k.name;
        EXPECT_EQ(d.registerIndex, k.reg) << k.name;
        EXPECT_EQ(d.registerCount, k.count) << k.name;
        EXPECT_EQ(d.parameterClass, k.cls) << k.name;
        EXPECT_EQ(d.type, D3DXPT_FLOAT) << k.name;
        EXPECT_EQ(d.rows, k.rows) << k.name;
        EXPECT_EQ(d.columns, k.columns) << k.name;
        EXPECT_EQ(d.elements, k.elements) << k.name;
    }
    // Index 8 is one past the last of eight elements and x is no number; both must give a null
    // handle rather than the base of the array.
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "table[8]"), nullptr);
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "table[x]"), nullptr);

    // The block itself agrees with the table: byte offset = register x 16.
    SpirvFacts f(v);
    // Worked from the registers above: early 4 x 16 = 64, fixedLate 5 x 16 = 80, bones 6 x 16 =
    // 96, table 40 x 16 = 640.
    EXPECT_EQ(f.memberOffsets["$Global.viewProj"], 0u);
    EXPECT_EQ(f.memberOffsets["$Global.early"], 64u);
    EXPECT_EQ(f.memberOffsets["$Global.fixedLate"], 80u);
    EXPECT_EQ(f.memberOffsets["$Global.bones"], 96u);
    EXPECT_EQ(f.memberOffsets["$Global.table"], 640u);
    // Unused constants sit after every used one, even one with a register
    // that a used one holds.
    EXPECT_GE(f.memberOffsets["$Global.unused"], 48u * 16);
    // Register 48 is the first one past table (40 + 8), so the bound is byte 768. The c2 that
    // pixelTint asks for lies inside viewProj here.
    EXPECT_GE(f.memberOffsets["$Global.pixelTint"], 48u * 16);
    EXPECT_EQ(f.Decoration("@entryPointOutput._pos", kDecorationBuiltIn), kBuiltInPosition);
    // Locations follow the semantic, not the order of declaration: texcoord2 is declared before
    // texcoord0 and still gets 2. The pixel test expects the same four numbers on its inputs,
    // which lets two separately compiled shaders be paired.
    EXPECT_EQ(f.Decoration("@entryPointOutput.texcoord0", kDecorationLocation), 0);
    EXPECT_EQ(f.Decoration("@entryPointOutput.texcoord2", kDecorationLocation), 2);
    EXPECT_EQ(f.Decoration("@entryPointOutput.col", kDecorationLocation), 16);
    EXPECT_EQ(f.Decoration("@entryPointOutput.fog", kDecorationLocation), 20);
}

TEST(D3dxShader, PixelSamplersKeepTheirRegistersAndVaryingsMatch) {
    Compiled c;
    Compile(kProgram, "fragmentProgram", "ps_2_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.errors;
    D3dShaderBlobView v;
    ASSERT_TRUE(D3dShaderBlobRead(c.words.data(), (uint32_t)c.words.size() * 4, &v));
    EXPECT_FALSE(v.vertex);
    EXPECT_EQ(v.version, 0x0200u);
    D3dxConstantDesc d = Desc(c.table, "diffuse");
    EXPECT_EQ(d.registerSet, D3DXRS_SAMPLER);
    EXPECT_EQ(d.registerIndex, 3u);
    EXPECT_EQ(d.type, D3DXPT_SAMPLER2D);
    // Unplaced samplers take the free registers in declaration order: detail gets s0 and cube s1,
    // while diffuse keeps the s3 it asked for.
    EXPECT_EQ(Desc(c.table, "detail").registerIndex, 0u);
    d = Desc(c.table, "cube");
    EXPECT_EQ(d.registerIndex, 1u);
    EXPECT_EQ(d.type, D3DXPT_SAMPLERCUBE);
    // In this stage c2 is free, so pixelTint gets the register it was refused in the vertex
    // shader.
    EXPECT_EQ(Desc(c.table, "pixelTint").registerIndex, 2u);
    EXPECT_EQ(c.table->GetConstantByName(nullptr, "viewProj"), nullptr);

    SpirvFacts f(v);
    // The binding is the sampler register itself, with no offset added.
    EXPECT_EQ(f.Decoration("diffuse", kDecorationBinding), 3);
    EXPECT_EQ(f.Decoration("diffuse", kDecorationDescriptorSet), (int64_t)kD3dxSamplerSet);
    EXPECT_EQ(f.Decoration("i.texcoord0", kDecorationLocation), 0);
    EXPECT_EQ(f.Decoration("i.texcoord2", kDecorationLocation), 2);
    EXPECT_EQ(f.Decoration("i.col", kDecorationLocation), 16);
    EXPECT_EQ(f.Decoration("i.fog", kDecorationLocation), 20);
    EXPECT_EQ(f.Decoration("@entryPointOutput", kDecorationLocation), 0);
}

// The same two sources are compiled under each profile. The token has 0xFFFE (vertex) or 0xFFFF
// (pixel) in its high half, then major and minor: vs_2_0 gives 0xFFFE0200, and the 2_a profiles
// count as minor version 1.
TEST(D3dxShader, ProfilesSetOnlyTheVersionToken) {
    const char* vs = "float4 vertexProgram(float4 p : POSITION) : POSITION { return p; }";
    const char* ps = "float4 fragmentProgram() : COLOR0 { return 1; }";
    struct Case {
        const char* profile;
        uint32_t token;
    } cases[] = {
        {"vs_1_1", 0xFFFE0101}, {"vs_2_0", 0xFFFE0200}, {"vs_2_a", 0xFFFE0201}, {"vs_3_0", 0xFFFE0300},
        {"ps_1_1", 0xFFFF0101}, {"ps_1_4", 0xFFFF0104}, {"ps_2_0", 0xFFFF0200}, {"ps_2_a", 0xFFFF0201},
        {"ps_3_0", 0xFFFF0300},
    };
    for (const Case& k : cases) {
        Compiled c;
        bool vertex = k.profile[0] == 'v';
        Compile(vertex ? vs : ps, vertex ? "vertexProgram" : "fragmentProgram", k.profile, &c);
        ASSERT_EQ(c.result, D3D_OK) << k.profile << c.errors;
        EXPECT_EQ(c.words[0], k.token) << k.profile;
        // The token has to be the same from three places: the code, the helper and the table's
        // description.
        EXPECT_EQ(D3dxProfileVersionToken(k.profile), k.token);
        D3dxConstantTableDesc td;
        c.table->GetDesc(&td);
        EXPECT_EQ(td.version, k.token);
    }
    // An unknown profile gives 0, which cannot be mistaken for a token because those have a
    // nonzero high half.
    EXPECT_EQ(D3dxProfileVersionToken("vs_4_0"), 0u);
}

TEST(D3dxShader, FailuresComeBackAsErrorText) {
    struct Case {
        const char* text;
        const char* entry;
        const char* profile;
        // Searched for as a substring, so the message around it may change freely.
        const char* expect;  // in the error text
    } cases[] = {
        {"float4 vertexProgram(float4 p : POSITION) : POSITION { return p +; }", "vertexProgram", "vs_2_0",
         "shader:1"},
        {"float4 main(float4 p : POSITION) : POSITION { return p; }", "vertexProgram", "vs_2_0",
         "entry point 'vertexProgram' not found"},
        {"float4 vertexProgram(float4 p : POSITION) : POSITION { return p; }", "vertexProgram", "vs_4_0",
         "unknown profile"},
        {"float4 vertexProgram(float4 p : POSITION) : POSITION { return undeclared; }", "vertexProgram",
         "vs_3_0", "undeclared"},
        {"uniform float4 a : register(c3); uniform float4x4 b : register(c1);\n"
         "float4 vertexProgram(float4 p : POSITION) : POSITION { return mul(p, b) + a; }",
         "vertexProgram", "vs_3_0", "overlaps"},
        {"uniform float4 big[2000];\n"
         "float4 vertexProgram(float4 p : POSITION) : POSITION { return big[0]; }",
         "vertexProgram", "vs_3_0", "registers"},
    };
    // A failed compile may leave text behind but no code and no table. In the overlap case b is a
    // float4x4 at c1, so it covers c1 to c4 and collides with a at c3.
    for (const Case& k : cases) {
        Compiled c;
        Compile(k.text, k.entry, k.profile, &c);
        EXPECT_EQ(c.result, D3DERR_INVALIDCALL) << k.text;
        EXPECT_TRUE(c.words.empty());
        EXPECT_EQ(c.table, nullptr);
        EXPECT_NE(c.errors.find(k.expect), std::string::npos) << c.errors;
    }
    // No source, and null pointers for the errors and the table as well: the refusal must work
    // with nowhere to put its text.
    D3dxBuffer* code = nullptr;
    EXPECT_EQ(D3dxCompileShader(nullptr, 0, nullptr, "a", "vs_2_0", 0, &code, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(code, nullptr);
}

TEST(D3dxShader, MacrosAndRowMajorPacking) {
    const char* text =
        "uniform float4x3 m;\n"
        "float4 vertexProgram(float4 p : POSITION) : POSITION { return float4(mul(p, m), SCALE); }";
    // The pair of null pointers ends the list; no count is passed.
    D3dxMacro macros[] = {{"SCALE", "2.0"}, {nullptr, nullptr}};
    Compiled cols, rows;
    Compile(text, "vertexProgram", "vs_2_0", &cols, macros);
    Compile(text, "vertexProgram", "vs_2_0", &rows, macros, D3DXSHADER_PACKMATRIX_ROWMAJOR);
    ASSERT_EQ(cols.result, D3D_OK) << cols.errors;
    ASSERT_EQ(rows.result, D3D_OK) << rows.errors;
    // A float4x3 has four rows and three columns. Packed by columns it takes three registers,
    // packed by rows four, and the class tells the caller which way to lay out the data.
    D3dxConstantDesc c = Desc(cols.table, "m"), r = Desc(rows.table, "m");
    EXPECT_EQ(c.parameterClass, D3DXPC_MATRIX_COLUMNS);
    EXPECT_EQ(c.registerCount, 3u);
    EXPECT_EQ(r.parameterClass, D3DXPC_MATRIX_ROWS);
    EXPECT_EQ(r.registerCount, 4u);
    // Without the macro SCALE is an undeclared name, so this failure shows that the two compiles
    // above really used the definition.
    Compiled missing;
    Compile(text, "vertexProgram", "vs_2_0", &missing);
    EXPECT_EQ(missing.result, D3DERR_INVALIDCALL);
}

TEST(D3dxShader, PixelPositionAndRenderTargets) {
    const char* text =
        "struct FragmentOutput { float4 c0 : COLOR0; float4 c2 : COLOR2; float d : DEPTH; };\n"
        "FragmentOutput fragmentProgram(float4 screen : VPOS, float4 t : TEXCOORD1) {\n"
        "  FragmentOutput o; o.c0 = screen * t; o.c2 = t; o.d = screen.z; return o; }";
    Compiled c;
    Compile(text, "fragmentProgram", "ps_3_0", &c);
    ASSERT_EQ(c.result, D3D_OK) << c.errors;
    D3dShaderBlobView v;
    ASSERT_TRUE(D3dShaderBlobRead(c.words.data(), (uint32_t)c.words.size() * 4, &v));
    SpirvFacts f(v);
    EXPECT_EQ(f.Decoration("screen", kDecorationBuiltIn), kBuiltInFragCoord);
    EXPECT_EQ(f.Decoration("t", kDecorationLocation), 1);
    // The target index comes from the semantic: COLOR2 stays at location 2 although there is no
    // COLOR1 to fill the gap.
    EXPECT_EQ(f.Decoration("@entryPointOutput.c0", kDecorationLocation), 0);
    EXPECT_EQ(f.Decoration("@entryPointOutput.c2", kDecorationLocation), 2);
    EXPECT_EQ(f.Decoration("@entryPointOutput.d", kDecorationBuiltIn), 22);  // FragDepth
}

TEST(D3dxShader, HeadlessDeviceTakesTheCodeAndTablesReadBack) {
    // Selected before the interface is created, and reset after both the device and the interface
    // are released.
    D3dSetBackend(D3D_BACKEND_HEADLESS);
    D3dHeadlessSetDesc(nullptr);
    D3d9* d3d = D3d9Create(D3D_SDK_VERSION);
    D3dPresentParameters pp{};
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 16;
    pp.backBufferFormat = D3DFMT_X8R8G8B8;
    pp.swapEffect = D3DSWAPEFFECT_DISCARD;
    pp.windowed = 1;
    int window = 0;
    D3d9Device* dev = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev), D3D_OK);
    Compiled vs, ps;
    Compile(kProgram, "vertexProgram", "vs_3_0", &vs);
    Compile(kProgram, "fragmentProgram", "ps_3_0", &ps);
    D3d9VertexShader* v = nullptr;
    D3d9PixelShader* p = nullptr;
    EXPECT_EQ(dev->CreateVertexShader(vs.words.data(), (uint32_t)vs.words.size() * 4, &v), D3D_OK);
    EXPECT_EQ(dev->CreatePixelShader(ps.words.data(), (uint32_t)ps.words.size() * 4, &p), D3D_OK);
    // The creation checks are non-fatal, so either pointer can still be null here.
    if (v) v->Release();
    if (p) p->Release();

    D3dxConstantTable* t = nullptr;
    // Rebuilds the table from the code words alone, without the table that the compile returned.
    ASSERT_EQ(D3dxGetShaderConstantTable(ps.words.data(), (uint32_t)ps.words.size() * 4, &t), D3D_OK);
    EXPECT_EQ(Desc(t, "diffuse").registerIndex, 3u);
    // Says there is room for no description at all, which must be refused instead of writing to d.
    uint32_t none = 0;
    D3dxConstantDesc d;
    EXPECT_EQ(t->GetConstantDesc(t->GetConstant(nullptr, 0), &d, &none), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->GetConstant(nullptr, 99), nullptr);
    t->Release();
    std::vector<uint32_t> broken = ps.words;
    // Damages a copy in its last word. The pointer t still holds the released table at this point,
    // so the null check below proves that the failing call clears it.
    broken.back() = 0;
    EXPECT_EQ(D3dxGetShaderConstantTable(broken.data(), (uint32_t)broken.size() * 4, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
    dev->Release();
    d3d->Release();
    D3dSetBackend(D3D_BACKEND_DEFAULT);
}

}  // namespace
