// The program cache: what a compile finds in the cache folder and what it
// leaves there, and the entry reader's refusals.
#include "platform/d3dx/d3dxcache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3dx/d3dx.h"
#include "platform/d3dx/d3dxcachefuzzinput.h"

namespace {

namespace fs = std::filesystem;

const char* const kProgram =
    "float4 tint;\n"
    "sampler2D base : register(s1);\n"
    "struct Out { float4 position : POSITION; float2 uv : TEXCOORD0; };\n"
    "Out vertexProgram(float4 p : POSITION, float2 uv : TEXCOORD0) {\n"
    "    Out o; o.position = p * tint; o.uv = uv; return o;\n"
    "}\n"
    "float4 fragmentProgram(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(base, uv) * tint; }\n";

struct Result {
    D3dResult result = D3DERR_INVALIDCALL;
    std::vector<uint32_t> words;
    uint32_t constants = 0;
    std::string tintName;
};

Result Compile(const char* entry = "vertexProgram", const char* profile = "vs_3_0", const D3dxMacro* macros = nullptr,
               uint32_t flags = 0, const char* text = kProgram) {
    Result r;
    D3dxBuffer* code = nullptr;
    D3dxBuffer* errors = nullptr;
    D3dxConstantTable* table = nullptr;
    r.result = D3dxCompileShader(text, (uint32_t)strlen(text), macros, entry, profile, flags, &code, &errors, &table);
    if (code) {
        r.words.resize(code->GetBufferSize() / 4);
        memcpy(r.words.data(), code->GetBufferPointer(), code->GetBufferSize());
        code->Release();
    }
    if (table) {
        D3dxConstantTableDesc d{};
        table->GetDesc(&d);
        r.constants = d.constants;
        D3dxConstantDesc c{};
        uint32_t count = 1;
        if (D3dxHandle h = table->GetConstantByName(nullptr, "tint"); h && table->GetConstantDesc(h, &c, &count) == D3D_OK)
            r.tintName = c.name;
        table->Release();
    }
    if (errors) errors->Release();
    return r;
}

std::string KeyOf(const char* entry = "vertexProgram", const char* profile = "vs_3_0") {
    return D3dxProgramKey(kProgram, (uint32_t)strlen(kProgram), "", entry, profile, 0);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

class ProgramCache : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/bm_programcacheXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        D3dxProgramCacheSetFolder((dir_ + "/programs").c_str());
        D3dxProgramCacheResetStats();
    }
    void TearDown() override {
        D3dxProgramCacheSetFolder(nullptr);
        D3dxCompilerVersionOverride(nullptr);
        D3dxProgramCacheResetStats();
        fs::remove_all(dir_);
    }
    std::string dir_;
};

TEST_F(ProgramCache, AMissCompilesAndKeepsAndTheNextCompileHitsWithTheSameCode) {
    const Result first = Compile();
    ASSERT_EQ(first.result, D3D_OK);
    D3dxProgramCacheStats s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.misses, 1u);
    EXPECT_EQ(s.written, 1u);
    const std::string path = D3dxProgramCachePath(KeyOf());
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::path(dir_ + "/programs"));

    const Result again = Compile();
    ASSERT_EQ(again.result, D3D_OK);
    s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.hits, 1u);
    EXPECT_EQ(s.written, 1u);  // nothing compiled, nothing written
    EXPECT_EQ(again.words, first.words);
    EXPECT_EQ(again.constants, first.constants);
    EXPECT_EQ(again.tintName, "tint");
}

// Every part of the key is its own entry: another entry point, profile,
// macro, flag or text misses, and the first program still hits.
TEST_F(ProgramCache, EachPartOfTheKeyMakesItsOwnEntry) {
    ASSERT_EQ(Compile().result, D3D_OK);
    const D3dxMacro macro[] = {{"EXTRA", "1"}, {nullptr, nullptr}};
    const std::string otherText = std::string(kProgram) + "// another text\n";
    const Result others[] = {
        Compile("fragmentProgram", "ps_3_0"),
        Compile("vertexProgram", "vs_2_0"),
        Compile("vertexProgram", "vs_3_0", macro),
        Compile("vertexProgram", "vs_3_0", nullptr, D3DXSHADER_PACKMATRIX_ROWMAJOR),
        Compile("vertexProgram", "vs_3_0", nullptr, 0, otherText.c_str()),
    };
    for (const Result& r : others) EXPECT_EQ(r.result, D3D_OK);
    D3dxProgramCacheStats s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.misses, 6u);
    EXPECT_EQ(s.written, 6u);
    EXPECT_EQ(s.hits, 0u);
    EXPECT_NE(others[1].words, Compile().words);  // the profile's version token differs
    s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.hits, 1u);
}

// A damaged entry is refused, never used: the program is compiled again and
// the entry written over, so the next compile hits.
TEST_F(ProgramCache, ADamagedEntryIsRebuiltAndReplaced) {
    const Result good = Compile();
    const std::string path = D3dxProgramCachePath(KeyOf());
    const std::vector<uint8_t> entry = ReadFile(path);
    ASSERT_GT(entry.size(), D3DX_PROGRAM_ENTRY_HEADER + 16);
    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back(entry);
    damaged.back()[entry.size() - 9] ^= 0x40;  // a bit of the code
    damaged.push_back(std::vector<uint8_t>(entry.begin(), entry.end() - 4));  // cut short
    damaged.push_back(entry);
    damaged.back().push_back(0);  // one byte too many
    damaged.push_back(std::vector<uint8_t>(entry.begin(), entry.begin() + 20));  // a header cut in two
    for (size_t i = 0; i < damaged.size(); ++i) {
        WriteFile(path, damaged[i]);
        D3dxProgramCacheResetStats();
        const Result r = Compile();
        ASSERT_EQ(r.result, D3D_OK) << i;
        EXPECT_EQ(r.words, good.words) << i;
        const D3dxProgramCacheStats s = D3dxProgramCacheGetStats();
        EXPECT_EQ(s.refused[i == 3 ? D3DX_ENTRY_FOREIGN : D3DX_ENTRY_DAMAGED], 1u) << i;
        EXPECT_EQ(s.written, 1u) << i;
        EXPECT_EQ(ReadFile(path), entry) << i;
    }
}

// An entry made by another compiler is refused and replaced, under the same
// name; going back to the first compiler replaces it again.
TEST_F(ProgramCache, AnotherCompilersEntryIsRebuilt) {
    const Result first = Compile();
    const std::string path = D3dxProgramCachePath(KeyOf());
    const std::vector<uint8_t> ours = ReadFile(path);
    D3dxCompilerVersionOverride("a compiler of another release");
    D3dxProgramCacheResetStats();
    ASSERT_EQ(Compile().result, D3D_OK);
    D3dxProgramCacheStats s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.refused[D3DX_ENTRY_OTHER_COMPILER], 1u);
    EXPECT_EQ(s.written, 1u);
    EXPECT_NE(ReadFile(path), ours);
    ASSERT_EQ(Compile().result, D3D_OK);
    EXPECT_EQ(D3dxProgramCacheGetStats().hits, 1u);

    D3dxCompilerVersionOverride(nullptr);
    D3dxProgramCacheResetStats();
    const Result back = Compile();
    EXPECT_EQ(back.words, first.words);
    s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.refused[D3DX_ENTRY_OTHER_COMPILER], 1u);
    EXPECT_EQ(ReadFile(path), ours);
}

// A file that is not ours under an entry's name is refused and written over;
// the entry of another program under this one's name (a name shared by two
// keys) is refused too. Other files in the folder are never touched.
TEST_F(ProgramCache, ForeignFilesAndOtherProgramsEntriesAreNotUsed) {
    const Result good = Compile();
    const std::string path = D3dxProgramCachePath(KeyOf());
    const std::vector<uint8_t> ours = ReadFile(path);
    const std::string note = dir_ + "/programs/README";
    WriteFile(note, {'m', 'i', 'n', 'e'});

    WriteFile(path, std::vector<uint8_t>(200, 'x'));
    D3dxProgramCacheResetStats();
    EXPECT_EQ(Compile().words, good.words);
    EXPECT_EQ(D3dxProgramCacheGetStats().refused[D3DX_ENTRY_FOREIGN], 1u);
    EXPECT_EQ(ReadFile(path), ours);

    // The fragment program's entry, well formed, under the vertex program's name.
    const Result fragment = Compile("fragmentProgram", "ps_3_0");
    WriteFile(path, D3dxProgramEntryWrite(D3dxCompilerVersion(), KeyOf("fragmentProgram", "ps_3_0"),
                                          fragment.words.data(), (uint32_t)fragment.words.size() * 4));
    D3dxProgramCacheResetStats();
    EXPECT_EQ(Compile().words, good.words);
    EXPECT_EQ(D3dxProgramCacheGetStats().refused[D3DX_ENTRY_OTHER_KEY], 1u);
    EXPECT_EQ(ReadFile(path), ours);
    EXPECT_EQ(ReadFile(note), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
}

// With no folder nothing is read or written; a folder that cannot be made
// (a file in its place) costs the compile nothing but the write.
TEST_F(ProgramCache, OffOrUnwritableTheCompileStands) {
    D3dxProgramCacheSetFolder(nullptr);
    EXPECT_EQ(D3dxProgramCacheFolder(), "");
    EXPECT_EQ(Compile().result, D3D_OK);
    D3dxProgramCacheStats s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.misses + s.hits + s.written + s.writeFailures, 0u);
    EXPECT_FALSE(fs::exists(dir_ + "/programs"));

    WriteFile(dir_ + "/blocked", {'x'});
    D3dxProgramCacheSetFolder((dir_ + "/blocked/programs/").c_str());
    EXPECT_EQ(D3dxProgramCacheFolder(), dir_ + "/blocked/programs");
    EXPECT_EQ(Compile().result, D3D_OK);
    s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.writeFailures, 1u);
    EXPECT_EQ(s.written, 0u);
}

// The loader's worker compiles beside the main thread: both read and keep
// entries of the same programs at once, and every compile gives the code a
// compile without the cache gives.
TEST_F(ProgramCache, TwoThreadsCompilingTheSameProgramsAgree) {
    D3dxProgramCacheSetFolder(nullptr);
    const Result vertex = Compile(), fragment = Compile("fragmentProgram", "ps_3_0");
    ASSERT_EQ(vertex.result, D3D_OK);
    ASSERT_EQ(fragment.result, D3D_OK);
    D3dxProgramCacheSetFolder((dir_ + "/programs").c_str());
    constexpr int kRounds = 6;
    int wrong[2] = {};
    auto work = [&](int who) {
        for (int i = 0; i < kRounds; ++i) {
            const bool v = (i + who) % 2 == 0;
            const Result r = v ? Compile() : Compile("fragmentProgram", "ps_3_0");
            wrong[who] += r.result != D3D_OK || r.words != (v ? vertex : fragment).words;
        }
    };
    std::thread worker(work, 1);
    work(0);
    worker.join();
    EXPECT_EQ(wrong[0] + wrong[1], 0);
    const D3dxProgramCacheStats s = D3dxProgramCacheGetStats();
    EXPECT_EQ(s.hits + s.misses, 2u * kRounds);
    EXPECT_GE(s.hits, 2u * kRounds - 4);  // at most each program missed once by each thread
    EXPECT_EQ(s.writeFailures, 0u);
}

// The reader's refusals, field by field, on a well-formed entry.
TEST(ProgramEntry, TheReaderRefusesEveryFieldThatDisagrees) {
    const std::string compiler = "compiler 1";
    const std::string key = D3dxProgramKey("text", 4, "", "main", "vs_3_0", 0);
    const std::vector<uint32_t> code = programcachefuzz::SampleCode();
    const std::vector<uint8_t> entry = D3dxProgramEntryWrite(compiler, key, code.data(), (uint32_t)code.size() * 4);
    std::vector<uint32_t> out;
    ASSERT_EQ(D3dxProgramEntryRead(entry.data(), entry.size(), compiler, key, &out), D3DX_ENTRY_OK);
    EXPECT_EQ(out, code);

    auto header = [&](auto edit) {
        std::vector<uint8_t> e = entry;
        D3dxProgramEntryHeader h;
        memcpy(&h, e.data(), sizeof h);
        edit(h);
        memcpy(e.data(), &h, sizeof h);
        return e;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string key;
        D3dxProgramEntryCheck want;
    };
    std::vector<uint32_t> notCode = code;
    notCode[1] ^= 1;  // the blob's magic word, in an entry otherwise whole
    const std::vector<uint8_t> badCode =
        D3dxProgramEntryWrite(compiler, key, notCode.data(), (uint32_t)notCode.size() * 4);
    const std::vector<Case> cases = {
        {"empty", {}, key, D3DX_ENTRY_FOREIGN},
        {"magic", header([](D3dxProgramEntryHeader& h) { h.magic[0] = 'X'; }), key, D3DX_ENTRY_FOREIGN},
        {"version", header([](D3dxProgramEntryHeader& h) { h.version = 2; }), key, D3DX_ENTRY_FOREIGN},
        {"header size", header([](D3dxProgramEntryHeader& h) { h.headerBytes = 40; }), key, D3DX_ENTRY_FOREIGN},
        {"reserved", header([](D3dxProgramEntryHeader& h) { h.reserved = 1; }), key, D3DX_ENTRY_DAMAGED},
        {"no code", header([](D3dxProgramEntryHeader& h) { h.keyBytes += h.codeBytes; h.codeBytes = 0; }), key,
         D3DX_ENTRY_DAMAGED},
        {"code not in words", header([](D3dxProgramEntryHeader& h) { h.codeBytes -= 2; h.keyBytes += 2; }), key,
         D3DX_ENTRY_DAMAGED},
        {"lengths past the file", header([](D3dxProgramEntryHeader& h) { h.keyBytes += 4; }), key,
         D3DX_ENTRY_DAMAGED},
        {"lengths that wrap", header([](D3dxProgramEntryHeader& h) { h.compilerBytes = 0xFFFFFFFFu; }), key,
         D3DX_ENTRY_DAMAGED},
        {"checksum", header([](D3dxProgramEntryHeader& h) { h.checksum ^= 1; }), key, D3DX_ENTRY_DAMAGED},
        {"name of another key", header([](D3dxProgramEntryHeader& h) { h.keyHash ^= 1; }), key, D3DX_ENTRY_DAMAGED},
        {"code that is no byte code", badCode, key, D3DX_ENTRY_DAMAGED},
        {"another key", entry, key + " ", D3DX_ENTRY_OTHER_KEY},
    };
    for (const Case& c : cases) {
        out.clear();
        EXPECT_EQ(D3dxProgramEntryRead(c.bytes.data(), c.bytes.size(), compiler, c.key, &out), c.want) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    EXPECT_EQ(D3dxProgramEntryRead(entry.data(), entry.size(), "compiler 2", key, &out), D3DX_ENTRY_OTHER_COMPILER);
}

// The fuzz target's corpus replays clean; its named seeds read as they say.
TEST(ProgramEntry, FuzzCorpusReplays) {
    const fs::path dir = fs::path(BM_TESTDATA_DIR) / "fuzz" / "programcache";
    int inputs = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::vector<uint8_t> bytes = ReadFile(e.path().string());
        const D3dxProgramEntryCheck check = programcachefuzz::RunOne(bytes.data(), bytes.size());
        const std::string name = e.path().filename().string();
        const std::pair<const char*, D3dxProgramEntryCheck> named[] = {{"entry", D3DX_ENTRY_OK},
                                                                       {"other_compiler", D3DX_ENTRY_OTHER_COMPILER},
                                                                       {"other_key", D3DX_ENTRY_OTHER_KEY},
                                                                       {"cut", D3DX_ENTRY_DAMAGED}};
        for (const auto& [seed, want] : named) {
            if (name == seed) {
                EXPECT_EQ(check, want) << name;
            }
        }
        ++inputs;
    }
    EXPECT_GE(inputs, 4);
}

}  // namespace
