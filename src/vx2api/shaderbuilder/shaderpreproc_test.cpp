// The library preprocessor on small library texts with define sets of the
// test's own.
#include "vx2api/shaderbuilder/shaderpreproc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/osfile.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

// A preprocessor whose define set is a list the test gives.
class TestPreprocessor : public ShaderPreprocessor {
public:
    std::vector<std::pair<std::string, std::string>> defines;  // "" value: none; a leading '!' emits
    // Stands in for the define set a request would bring: the description is ignored, so the text
    // of both programs depends only on the library, the limits and this list. A test therefore has
    // to fill the list before it calls Run. A leading '!' is cut off and becomes the emit flag, so
    // "!EMITTED" is stored as EMITTED with emit set.
    void GenerateDefines(const ShaderDesc*) override {
        for (auto& [name, value] : defines) {
            bool emit = !name.empty() && name[0] == '!';
            std::string n = emit ? name.substr(1) : name;
            // An empty value goes in as null, which the table reads as "defined, no value", so a
            // test cannot give a define an empty text as its value.
            ShaderDefineSet(&table, n.c_str(), value.empty() ? nullptr : value.c_str(), emit);
        }
    }
};

class ShaderPreproc : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        ShaderUniformsReset();
        // pp_ works directly in this block, so the vector must not be resized or reassigned once
        // SetArenas has its address.
        arenas_.assign(ShaderPreprocessor::ArenaBytes(), 0);
        pp_.SetArenas(arenas_.data());
        // Level 4 is what makes registers print. The two last limits, both 8, are the sizes
        // unsized arrays get: blendShapes[] and skinMatrix[] come out as [8].
        pp_.SetLevelAndLimits(4, 8, 2, 8, 8);
        ShaderTextInit(&vs_, 256);
        ShaderTextInit(&fs_, 256);
    }
    void TearDown() override {
        ShaderTextFree(&vs_);
        ShaderTextFree(&fs_);
        VxReportTest::TearDown();
    }
    // Generates both programs from a library; false when it is refused.
    bool Run(const std::string& library) {
        // The length is passed explicitly, so an empty library arrives as length 0 and not as
        // "read up to the zero byte", which only a negative length asks for. A test may call Run
        // repeatedly: each call replaces the library and both texts.
        if (!pp_.SetLibraryText(library.data(), (s32)library.size())) return false;
        return pp_.Generate(&desc_, &vs_, &fs_);
    }
    // Reads the buffer as a C string, relying on the zero byte Generate leaves behind the text; a
    // buffer without data reads as empty.
    std::string Vs() const { return vs_.data ? vs_.data : ""; }
    std::string Fs() const { return fs_.data ? fs_.data : ""; }
    // A plain substring search, so the marker words in a library must not be contained in one
    // another or in other output.
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Declared before pp_, so it is destroyed after it: the preprocessor holds pointers into this
    // block for its whole life.
    std::vector<u8> arenas_;
    TestPreprocessor pp_;
    ShaderDesc desc_{};
    ShaderTextBuffer vs_{}, fs_{};
};

// Two openers stand against a single #endif here, and the library is still accepted: neither
// #ifdef nor #ifndef opens a block, and the #endif left over closes nothing. The real #if behind
// them must still hide its own text and end where it should.
TEST_F(ShaderPreproc, IfdefAndIfndefDoNothing) {
    ASSERT_TRUE(Run("#ifdef NOT_DEFINED\nafter_ifdef\n#ifndef ALSO_NOT\nafter_ifndef\n#endif\n"
                    "#if defined(NOT_DEFINED)\nhidden\n#endif\ntail\n"));
    for (const std::string& t : {Vs(), Fs()}) {
        EXPECT_TRUE(Has(t, "after_ifdef"));
        EXPECT_TRUE(Has(t, "after_ifndef"));
        EXPECT_FALSE(Has(t, "hidden"));
        EXPECT_TRUE(Has(t, "tail"));
    }
}

TEST_F(ShaderPreproc, ConditionsFollowDefinesAndFailClosed) {
    // A reaches 2 through TWO, so names are followed through their values, while LOOP and LOOP2
    // name each other and must end as a failure, not an endless walk.
    pp_.defines = {{"A", "TWO"}, {"TWO", "2"}, {"NOVALUE", ""}, {"LOOP", "LOOP2"}, {"LOOP2", "LOOP"}};
    // A condition that cannot be evaluated is false as a whole, not zero: "UNKNOWN == 0" and
    // "!UNKNOWN" both take the #else. Only defined() may ask about a missing name and get a usable
    // answer, as in "!defined(B)".
    struct Case {
        const char* condition;
        bool expect;
    } cases[] = {
        {"defined(A)", true},        {"defined A", true},         {"!defined(B)", true},
        {"A == 2", true},            {"A != 2", false},           {"A > 1 && A < 3", true},
        {"A >= 3 || A <= 1", false}, {"0 || A == 2", true},       {"(A == 2) && !(A != 2)", true},
        {"NOVALUE", false},          {"UNKNOWN == 0", false},     {"!UNKNOWN", false},
        {"LOOP == 1", false},        {"A == ", false},            {"2 == A // trailing comment", true},
    };
    std::string library;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        library += std::string("#if ") + cases[i].condition + "\nyes_" + std::to_string(i) + "\n#else\nno_" +
                   std::to_string(i) + "\n#endif\n";
    ASSERT_TRUE(Run(library));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The newline belongs to the marker: without it "yes_1" would also be found in "yes_10" to
        // "yes_14".
        std::string yes = "yes_" + std::to_string(i) + "\n", no = "no_" + std::to_string(i) + "\n";
        EXPECT_EQ(Has(Vs(), yes), cases[i].expect) << cases[i].condition;
        EXPECT_EQ(Has(Vs(), no), !cases[i].expect) << cases[i].condition;
    }
}

TEST_F(ShaderPreproc, ElifChainsCloseAtOneEndif) {
    const char* library =
        "#if A == 1\none\n#elif A == 2\ntwo\n#elif A == 3\nthree\n#else\nother\n#endif\nafter\n";
    // The values 1 to 3 each pick one branch and 4 falls through to #else, so the word expected is
    // number a - 1. "after" shows that the one #endif closed the whole chain, whichever branch was
    // taken.
    for (int a = 1; a <= 4; ++a) {
        pp_.defines = {{"A", std::to_string(a)}};
        ASSERT_TRUE(Run(library));
        const char* words[] = {"one", "two", "three", "other"};
        for (int w = 0; w < 4; ++w) EXPECT_EQ(Has(Vs(), words[w]), w == a - 1) << a << " " << words[w];
        EXPECT_TRUE(Has(Vs(), "after"));
    }
}

TEST_F(ShaderPreproc, EmittedDefinesOpenBothProgramsAndLibraryDefinesFollowTheSwitch) {
    pp_.defines = {{"!EMITTED", "7"}, {"QUIET", "1"}};
    // The switch governs printing only. HIDDEN is defined while it is off, so its line is missing
    // from the output, yet the later "#if HIDDEN == 2" still holds.
    ASSERT_TRUE(Run("#define SHOWN 1\n#pragma vx2_showDefine(false)\n#define HIDDEN 2\n"
                    "#pragma vx2_showDefine(true)\n#if HIDDEN == 2\nhidden_counts\n#endif\n#undef SHOWN\n"));
    for (const std::string& t : {Vs(), Fs()}) {
        // rfind from position 0 can match only at the very start, so this checks that the emitted
        // define opens the text. Lines the preprocessor writes itself end in \r\n; library text
        // keeps its \n.
        EXPECT_EQ(t.rfind("#define EMITTED 7\r\n", 0), 0u) << t;
        EXPECT_FALSE(Has(t, "QUIET"));
        EXPECT_TRUE(Has(t, "#define SHOWN 1\r\n"));
        EXPECT_FALSE(Has(t, "HIDDEN 2"));
        EXPECT_TRUE(Has(t, "hidden_counts"));
        EXPECT_TRUE(Has(t, "#undef SHOWN\r\n"));
    }
}

// Declarations come first, then the uses, the anchor where the declarations are printed, and last
// a test of a symbol the generation makes itself. The star in *FUNC_pipePosition means the
// define's value is the name used. view carries a register for each stage, worldCamPos only one
// for the vertex stage.
const char* kUniformLibrary =
    "#pragma vx2_declare(uniform, float4, layer0_diffuse, default)\n"
    "#pragma vx2_declare(uniform, float4, unusedMaterial, default)\n"
    "#pragma vx2_declare(shared uniform, vreg12, freg12, float4x4, view, SEMANTIC_MTXVIEW)\n"
    "#pragma vx2_declare(shared uniform, vreg39, float4, worldCamPos, SEMANTIC_CAMPOS)\n"
    "#pragma vx2_declare(shared uniform, vreg56, float4, blendShapes[], SEMANTIC_SHAPES)\n"
    "#pragma vx2_declare(uniform, float4x4, skinMatrix[], SEMANTIC_SKIN)\n"
    "#pragma vx2_declare(uniform, hook, VERTEX_TRANSFORM_SKINNING, default)\n"
    "#pragma vx2_use(uniform, layer0_diffuse)\n"
    "#pragma vx2_use(uniform, skinMatrix)\n"
    "#pragma vx2_use(uniform, *FUNC_pipePosition)\n"
    "#pragma vx2_anchorPoint(uniform)\n"
    "#if defined(USE_uniform_VERTEX_TRANSFORM_SKINNING)\nskinning_code\n#endif\n";

TEST_F(ShaderPreproc, UniformsPrintWithRegistersAtLevel4AndBakedOnesStayUndeclared) {
    // Resolves *FUNC_pipePosition to the hook VERTEX_TRANSFORM_SKINNING. The second define set
    // below leaves it out, the use then names nothing, and skinning_code disappears.
    pp_.defines = {{"FUNC_pipePosition", "VERTEX_TRANSFORM_SKINNING"}};
    ASSERT_TRUE(Run(kUniformLibrary));
    // Shared ones print used or not; "shared" and the register only in their stages.
    EXPECT_TRUE(Has(Vs(), "shared uniform float4x4 view : SEMANTIC_MTXVIEW : register(c12);"));
    EXPECT_TRUE(Has(Fs(), "shared uniform float4x4 view : SEMANTIC_MTXVIEW : register(c12);"));
    EXPECT_TRUE(Has(Vs(), "shared uniform float4 worldCamPos : SEMANTIC_CAMPOS : register(c39);"));
    // The leading newline matters: it proves that no "shared " stands in front. With only a vreg
    // the fragment program gets a plain uniform without a register.
    EXPECT_TRUE(Has(Fs(), "\nuniform float4 worldCamPos : SEMANTIC_CAMPOS;"));
    // Unsized arrays take the table's sizes; an array of fixed elements its first one's register.
    EXPECT_TRUE(Has(Vs(), "uniform float4 blendShapes[8] : SEMANTIC_SHAPES : register(c56);"));
    EXPECT_TRUE(Has(Vs(), "uniform float4x4 skinMatrix[8] : SEMANTIC_SKIN;"));
    EXPECT_TRUE(Has(Vs(), "uniform float4 layer0_diffuse : DEFAULT;"));
    EXPECT_FALSE(Has(Vs(), "unusedMaterial;"));
    // A hook only defines its use symbol.
    EXPECT_TRUE(Has(Vs(), "#define USE_uniform_VERTEX_TRANSFORM_SKINNING\r\n"));
    EXPECT_FALSE(Has(Vs(), "hook"));
    EXPECT_TRUE(Has(Vs(), "skinning_code"));

    // Baked: a define of the uniform's name replaces its declaration.
    pp_.defines = {{"!layer0_diffuse", "float4(1.000000,0.500000,0.250000,1.000000)"}};
    ASSERT_TRUE(Run(kUniformLibrary));
    EXPECT_TRUE(Has(Vs(), "#define layer0_diffuse float4(1.000000,0.500000,0.250000,1.000000)"));
    // Were the declaration printed as well, the HLSL compiler would expand the name inside it to
    // the float4(...) constant and reject the line.
    EXPECT_FALSE(Has(Vs(), "uniform float4 layer0_diffuse"));
    EXPECT_FALSE(Has(Vs(), "skinning_code"));

    // Below level 4 no register is printed.
    pp_.SetLevelAndLimits(2, 8, 2, 8, 8);
    ASSERT_TRUE(Run(kUniformLibrary));
    EXPECT_TRUE(Has(Vs(), "shared uniform float4x4 view : SEMANTIC_MTXVIEW;"));
    EXPECT_FALSE(Has(Vs(), "register("));
}

// The anchors stand above the uses, so the structures can be right only if the uses of the whole
// library are known before the first line is printed. The default varyings are packed into
// texcoord slots, while those with a semantic of their own keep it.
const char* kStageLibrary =
    "#pragma vx2_declare(attribute, float3, attr_position, semantic_position)\n"
    "#pragma vx2_declare(attribute, float4, attr_weights, semantic_blendWeight0)\n"
    "#pragma vx2_declare(attribute, float4, attr_unused, semantic_normal)\n"
    "#pragma vx2_declare(varying, float4, varying_position, semantic_position)\n"
    "#pragma vx2_declare(varying, float2, varying_uvSet0, default)\n"
    "#pragma vx2_declare(varying, float2, varying_uvSet1, default)\n"
    "#pragma vx2_declare(varying, float3, varying_fragmentOnly, default)\n"
    "#pragma vx2_declare(varying, float, varying_fog, semantic_fog)\n"
    "#pragma vx2_declare(varying, float4, varying_colour, semantic_colorx)\n"
    "#pragma vx2_declare(vs_local, float4, vs_position, default)\n"
    "#pragma vx2_declare(fs_local, float3, fs_normal, default)\n"
    "#if defined(_SHADERBUILDER_DEBUG)\n"
    "#pragma vx2_anchorPoint(attribute)\n#pragma vx2_anchorPoint(varying)\n"
    "#pragma vx2_anchorPoint(vs_local)\n#pragma vx2_anchorPoint(fs_local)\n"
    "#endif\n"
    "#if defined(BUILD_VERTEX_SHADER)\n"
    "#pragma vx2_use(attribute, attr_position)\n#pragma vx2_use(attribute, attr_weights)\n"
    "#pragma vx2_use(varying, varying_position)\n#pragma vx2_use(varying, **CHAIN)\n"
    "#pragma vx2_use(varying, varying_fog)\n#pragma vx2_use(varying, varying_colour)\n"
    "#pragma vx2_use(vs_local, vs_position)\n"
    "#endif\n"
    "#if defined(BUILD_PIXEL_SHADER)\n"
    "#pragma vx2_use(varying, * LAYER1_UVSET)\n#pragma vx2_use(varying, varying_fragmentOnly)\n"
    "#pragma vx2_use(fs_local, fs_normal)\n"
    "#endif\n";

TEST_F(ShaderPreproc, StructuresHoldWhatEitherProgramUsesPackedTheSameForBoth) {
    // Both stage symbols are set, with no value. "**CHAIN" follows two steps, CHAIN to LINK to
    // varying_uvSet0, and "* LAYER1_UVSET" one step, the blank after the star being allowed.
    pp_.defines = {{"BUILD_VERTEX_SHADER", ""},
                   {"BUILD_PIXEL_SHADER", ""},
                   {"LAYER1_UVSET", "varying_uvSet1"},
                   {"CHAIN", "LINK"},
                   {"LINK", "varying_uvSet0"}};
    ASSERT_TRUE(Run(kStageLibrary));
    const std::string v = Vs(), f = Fs();
    // Members are ordered by falling component count, not as declared: attr_weights (4) comes
    // before attr_position (3). The two float2 do not share a slot, because with so few varyings
    // placed each still takes an empty one.
    const char* expected[] = {
        "struct VertexInput { \r\n#define USE_attribute_attr_weights\r\nfloat4 attr_weights : BLENDWEIGHT0;\r\n"
        "#define USE_attribute_attr_position\r\nfloat3 attr_position : POSITION;\r\n};\r\n",
        // largest first: the float3 takes slot 0, then the two float2 in
        // order; fixed semantics are members of their own
        "#define varying_position vout._varying_position\r\n",
        "#define varying_fog vout._varying_fog\r\n",
        "#define varying_colour vout._varying_colour\r\n",
        "#define varying_fragmentOnly vout.texcoord0.xyz\r\n",
        "#define varying_uvSet0 vout.texcoord1.xy\r\n",
        "#define varying_uvSet1 vout.texcoord2.xy\r\n",
        "struct VertexOutput { \r\nfloat4 _varying_position : POSITION;\r\nfloat4 _varying_colour : COLOR0;\r\n"
        "float _varying_fog : FOG;\r\nfloat3 texcoord0 : TEXCOORD0;\r\nfloat2 texcoord1 : TEXCOORD1;\r\n"
        "float2 texcoord2 : TEXCOORD2;\r\n};\r\n",
        "static float4 vs_position;\r\n",
        "static float3 fs_normal;\r\n",
    };
    for (const char* e : expected) {
        EXPECT_TRUE(Has(v, e)) << e << "\n---\n" << v;
        // The same strings are expected in the fragment program, since both stages must agree on
        // the layout of VertexOutput, even for varying_fragmentOnly, which the vertex part never
        // uses.
        EXPECT_TRUE(Has(f, e)) << e;
    }
    EXPECT_FALSE(Has(v, "attr_unused"));
}

TEST_F(ShaderPreproc, TwelveOneComponentVaryingsShareSlots) {
    std::string library;
    for (int i = 0; i < 12; ++i)
        library += "#pragma vx2_declare(varying, float, v" + std::to_string(i) + ", default)\n#pragma vx2_use(varying, v" +
                   std::to_string(i) + ")\n";
    library += "#if defined(_SHADERBUILDER_DEBUG)\n#pragma vx2_anchorPoint(varying)\n#endif\n";
    ASSERT_TRUE(Run(library));
    // The first eight floats take the x of slots 0 to 7. With no slot left empty, v8 to v10 fill
    // y, z and w of slot 0, and v11 moves on to slot 1.
    const char* places[12] = {"texcoord0.x", "texcoord1.x", "texcoord2.x", "texcoord3.x",
                              "texcoord4.x", "texcoord5.x", "texcoord6.x", "texcoord7.x",
                              "texcoord0.y", "texcoord0.z", "texcoord0.w", "texcoord1.y"};
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(Has(Vs(), "#define v" + std::to_string(i) + " vout." + places[i] + "\r\n")) << i << Vs();
    // Each member is as wide as its slot was filled: four floats in slot 0, two in slot 1 (v1 and
    // v11), one in slot 2.
    EXPECT_TRUE(Has(Vs(), "float4 texcoord0 : TEXCOORD0;\r\nfloat2 texcoord1 : TEXCOORD1;\r\nfloat texcoord2 : TEXCOORD2;"));
}

TEST_F(ShaderPreproc, MalformedPragmasAndOverlongNamesAreDropped) {
    // Shorter than SHADER_USE_NAME (256), yet refused as a declared name.
    std::string longName(200, 'n');
    ASSERT_TRUE(Run("#pragma vx2_declare(uniform, float5, badType, default)\n"
                    "#pragma vx2_declare(uniform, float4, [x], arrayWithoutSize, default)\n"
                    "#pragma vx2_declare(varying, float4)\n"
                    "#pragma vx2_declare(uniform, float4, " + longName + ", default)\n"
                    "#pragma vx2_declare(uniform, float4, good, default)\n"
                    "#pragma vx2_use(uniform, badType)\n#pragma vx2_use(uniform, good)\n"
                    "#pragma vx2_use(uniform, " + longName + ")\n"
                    "#pragma vx2_unknown(whatever)\n#pragma vx2_debug\n#pragma vx2_anchorPoint(uniform)\n"));
    EXPECT_EQ(pp_.table.declarationCount, 1);
    EXPECT_TRUE(Has(Vs(), "uniform float4 good : DEFAULT;"));
    EXPECT_FALSE(Has(Vs(), "badType"));
    EXPECT_FALSE(Has(Vs(), "nnnnnnnn"));
    EXPECT_TRUE(Reported("too long"));
}

TEST_F(ShaderPreproc, TablesAndBuffersRefuseWhatDoesNotFit) {
    // 300 defines fit; the 301st is refused, with one warning a build.
    for (int i = 0; i < SHADER_MAX_DEFINES; ++i) ASSERT_TRUE(ShaderDefineSet(&pp_.table, ("D" + std::to_string(i)).c_str(), "1", 0));
    EXPECT_FALSE(ShaderDefineSet(&pp_.table, "ONE_TOO_MANY", "1", 0));
    // Replacing a define takes no new entry, so it must still work when the table is full.
    EXPECT_TRUE(ShaderDefineSet(&pp_.table, "D7", "replaced", 1));
    EXPECT_STREQ(ShaderDefineFind(&pp_.table, "D7")->value, "replaced");
    EXPECT_EQ(ShaderDefineFind(&pp_.table, "ONE_TOO_MANY"), nullptr);
    EXPECT_TRUE(Reported("more than 300"));

    // A library larger than its buffer is refused whole.
    std::string big(SHADER_LIBRARY_BUFFER - SHADER_LIBRARY_HEADROOM, 'x');
    EXPECT_FALSE(pp_.SetLibraryText(big.data(), (s32)big.size()));
    // The refused text leaves no library behind, and without one Generate returns false.
    EXPECT_FALSE(pp_.Generate(&desc_, &vs_, &fs_));
    // Conditionals nested past the limit refuse the library.
    std::string deep;
    // The loop includes the limit itself, which makes 101 levels, one more than the 100 allowed.
    for (int i = 0; i <= SHADER_MAX_NESTING; ++i) deep += "#if 1\n";
    EXPECT_FALSE(pp_.SetLibraryText(deep.data(), (s32)deep.size()));
    // An include no folder holds adds nothing.
    pp_.SetIncludePath("./nowhere;./neither");
    ASSERT_TRUE(Run("before\n#include \"missing.fx\"\nafter\n"));
    // The two words are adjacent: the directive's own line leaves no blank line when the file is
    // not found.
    EXPECT_TRUE(Has(Vs(), "before\nafter\n"));
}

// Include files from a folder of the test's own.
class ShaderPreprocIncludes : public ShaderPreproc {
protected:
    void SetUp() override {
        ShaderPreproc::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("bm_shaderinc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "inc");
        VxFileInit();
        VxFileSetDataPath(folder_.string().c_str());
        // Relative to the data path set just before, so includes are looked for in the folder File
        // writes to.
        pp_.SetIncludePath("inc");
    }
    void TearDown() override {
        // The data path outlives the fixture, so it is reset before the folder it points to is
        // removed.
        VxFileSetDataPath("");
        std::filesystem::remove_all(folder_);
        ShaderPreproc::TearDown();
    }
    void File(const std::string& name, const std::string& text) {
        // Binary mode keeps \n as written. The temporary stream is closed at the end of this
        // statement, so the file is complete before the path cache is flushed.
        std::ofstream(folder_ / "inc" / name, std::ios::binary) << text;
        OsPathCacheFlush();
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        // Moves on by one character, so overlapping matches would count too.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    int Warnings(const std::string& part) const {
        int n = 0;
        // Counts reports, not matches: a report holding the text twice adds one.
        for (const std::string& r : reports_) n += r.find(part) != std::string::npos;
        return n;
    }
    std::filesystem::path folder_;
};

// Each include directive expands its file once, in place; a file named again
// while it is open (by itself, or round through another file) is refused
// with one warning naming it, however often it asks, and the parse goes on.
TEST_F(ShaderPreprocIncludes, AFileExpandsOncePerIncludeAndOneStillOpenIsRefused) {
    // Three requests for itself while it is open must still give one warning.
    File("self.h", "self_text\n#include \"self.h\"\n#include \"self.h\"\n#include \"self.h\"\n");
    File("ping.h", "ping_text\n#include \"pong.h\"\n");
    File("pong.h", "pong_text\n#include \"ping.h\"\n");
    File("leaf.h", "leaf_text\n");
    // leaf.h is closed again after its first expansion, so the second include is legal and expands
    // in place. Going round from ping.h to pong.h and back, it is ping.h that is still open and
    // gets named.
    ASSERT_TRUE(Run("#include \"self.h\"\n#include \"leaf.h\"\nmiddle\n#include \"leaf.h\"\n#include \"ping.h\"\ntail\n"));
    for (const std::string& t : {Vs(), Fs()}) {
        EXPECT_EQ(Count(t, "self_text"), 1);
        EXPECT_EQ(Count(t, "leaf_text"), 2);
        EXPECT_EQ(Count(t, "ping_text"), 1);
        EXPECT_EQ(Count(t, "pong_text"), 1);
        EXPECT_TRUE(Has(t, "leaf_text\nmiddle\nleaf_text\n"));
        EXPECT_TRUE(Has(t, "tail"));
    }
    EXPECT_EQ(Warnings("self.h includes itself"), 1);
    EXPECT_EQ(Warnings("ping.h includes itself"), 1);
    EXPECT_EQ(Warnings("includes itself"), 2);
}

// Files that include each other many times over without a loop: the text
// the expansions bring is bounded, the rest refused with one warning.
TEST_F(ShaderPreprocIncludes, ExpansionsManyTimesOverAreBounded) {
    // Each file is about 4 KB and names the next one eight times, so six levels would expand to
    // some 37,000 files and over 150 MB, against a budget of 696320 bytes. No file is ever open
    // twice, so the check for loops cannot stop this; only the budget can.
    const std::string filler(4000, ' ');
    for (int level = 0; level < 6; ++level) {
        std::string text = filler + "\n";
        for (int k = 0; k < 8; ++k) text += "#include \"l" + std::to_string(level + 1) + ".h\"\n";
        File("l" + std::to_string(level) + ".h", text);
    }
    File("l6.h", "bottom\n");
    ASSERT_TRUE(Run("#include \"l0.h\"\ntail\n"));
    EXPECT_TRUE(Has(Vs(), "tail"));
    EXPECT_EQ(Warnings("includes expand to more than"), 1);
    // The allowance of 65536 leaves room for text beyond the expanded includes.
    EXPECT_LT(Vs().size(), (size_t)SHADER_INCLUDE_BUDGET + 65536);
}

// Each build starts the table again by setting its count to 0: the names of
// earlier builds are gone and never stand in the way of the new ones, even
// after many builds of a full table with other names each time.
TEST_F(ShaderPreproc, DefinesAreFoundByNameAfterEveryRestartOfTheTable) {
    // Twelve rounds put 3600 different names through 1024 index slots. If slots of earlier rounds
    // still counted as taken, the index would run full in the fourth round.
    for (int round = 0; round < 12; ++round) {
        // The index itself is deliberately not cleared: a slot counts only while it names a define
        // below defineCount that names the slot back. The string area has to restart too, since a
        // round takes about 3 KB of its 12288 bytes.
        pp_.table.defineCount = 0;
        pp_.table.defineStringsUsed = 0;
        for (int i = 0; i < SHADER_MAX_DEFINES; ++i) {
            const std::string name = "R" + std::to_string(round) + "_" + std::to_string(i);
            ASSERT_TRUE(ShaderDefineSet(&pp_.table, name.c_str(), std::to_string(i).c_str(), 0)) << name;
        }
        int wrong = 0;
        for (int i = 0; i < SHADER_MAX_DEFINES; ++i) {
            const ShaderDefine* d = ShaderDefineFind(&pp_.table, ("R" + std::to_string(round) + "_" + std::to_string(i)).c_str());
            wrong += !d || std::to_string(i) != d->value;
        }
        EXPECT_EQ(wrong, 0) << round;
        // Round 0 defines R0_5 itself, so its absence can be checked only from round 1 on.
        if (round) {
            EXPECT_EQ(ShaderDefineFind(&pp_.table, "R0_5"), nullptr) << round;
        }
        EXPECT_EQ(pp_.table.defineCount, SHADER_MAX_DEFINES);
    }
}

// The 150 characters need 151 bytes with the closing zero. Capacity grows from 100 to 150, which
// is one byte short, and then to 225. The zero needs room but is not part of length.
TEST_F(ShaderPreproc, OutputBuffersGrowByHalves) {
    ShaderTextBuffer b;
    ShaderTextInit(&b, 100);
    std::string line(150, 'a');
    ShaderTextAppend(&b, line.data(), (u32)line.size());
    EXPECT_EQ(b.capacity, 225u);
    EXPECT_EQ(b.length, 150u);
    EXPECT_EQ(b.data[150], 0);
    ShaderTextFree(&b);
}

}  // namespace
