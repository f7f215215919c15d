#pragma once
// Shared by the AI tests: a level heap in a vector, levels loaded from
// images the writer makes, scripts loaded from an in-memory bundle or from a
// temporary folder, and bare bodies with their characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ai/aibuiltin.h"
#include "ai/aihooks.h"
#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "ai/ainav.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "ai/aisteer.h"
#include "ai/aiwriter.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

class AiTestEnv : public ::testing::Environment {
public:
    void SetUp() override {
        VxSineTableInit();
        VxFileInit();
    }
};
inline ::testing::Environment* const kAiTestEnv = ::testing::AddGlobalTestEnvironment(new AiTestEnv);

// Collects the warnings of a test so it can check that a fault was named.
struct AiWarnings {
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void Sink(VxReportKind, const char* text) { Texts().push_back(text); }
    static bool Any(const std::string& part) {
        for (const std::string& t : Texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

// Every AI test starts from the library's defaults.
class AiTest : public ::testing::Test {
protected:
    void SetUp() override {
        AiWarnings::Texts().clear();
        VxReportSetSink(AiWarnings::Sink);
        aiClearGlobalScripts();
        aiSetConditionTable(nullptr);
        aiSetActionTable(nullptr);
        aiSetGameHooks(nullptr);
        aiSetSceneHooks(nullptr);
        aiResetSettings();
        aiSetUsePack(1);
        aiClearRuntimeObstacles();
        aiClearConnectionKinds();
        VxRandSetSeed(12345);
        heap.assign(4u << 20, 0);
        cursor = Aligned(heap.data());
        limit = heap.data() + heap.size();
    }
    void TearDown() override {
        aiClearGlobalScripts();
        VxReportSetSink(nullptr);
    }

    static u8* Aligned(u8* p) { return reinterpret_cast<u8*>(((uintptr_t)p + 15) & ~(uintptr_t)15); }

    // A level record and its private block taken from the test heap, empty.
    AiLevel* EmptyLevel(u32 budget = AI_LEVEL_BUDGET) {
        AiLevel* level = static_cast<AiLevel*>(aiAlloc(&cursor, &limit, sizeof(AiLevel)));
        u8* block = static_cast<u8*>(aiAlloc(&cursor, &limit, budget));
        level->blockStart = level->blockCursor = block;
        level->blockEnd = block + budget;
        level->blockSize = budget;
        return level;
    }

    // Starts the test heap again (earlier levels are gone).
    void ResetHeap() {
        images.clear();
        cursor = Aligned(heap.data());
    }

    AiLevel* LoadImage(const std::vector<u8>& image, int* ok = nullptr) {
        if ((size_t)(limit - cursor) < 2 * AI_LEVEL_BUDGET) ResetHeap();
        images.push_back(image);
        AiLevel* level = EmptyLevel();
        int r = aiLoadLevelImage(level, images.back().data(), (u32)images.back().size());
        if (ok) *ok = r;
        if (level->network && level->network->pathCount) level->network->current = level->network->paths[0];
        return level;
    }

    AiLevel* Load(const Ai2File& file, int* ok = nullptr) { return LoadImage(aiWriteAi2(file), ok); }

    // A bundle in the test heap built from named members.
    VxPakFile* Bundle(const std::map<std::string, std::string>& members) {
        std::vector<testsupport::BundleItem> items;
        for (const auto& m : members) items.push_back({m.first, std::vector<u8>(m.second.begin(), m.second.end()), 0, 0});
        testsupport::Bytes b = testsupport::BuildBundle(items);
        bundles.emplace_back(b.size() + 32, 0);
        u8* at = Aligned(bundles.back().data());
        memcpy(at, b.data(), b.size());
        EXPECT_EQ(VxPakFileCheck(at, (u32)b.size(), nullptr, 0), 1);
        return at;
    }

    // Scripts from texts: a list file of their names and one member each.
    void LoadScripts(const std::map<std::string, std::string>& scripts, AiLevel* level = nullptr,
                     std::map<std::string, std::string> extra = {}) {
        std::vector<std::string> names;
        for (const auto& s : scripts) {
            names.push_back(s.first);
            extra[s.first + ".scp"] = s.second;
        }
        extra["script.txt"] = aiWriteScriptList(names);
        VxPakFile* pack = Bundle(extra);
        if (level) aiLoadScriptList(pack, "", &level->blockCursor, &level->blockEnd, level);
        else aiLoadScriptList(pack, "", &cursor, &limit, nullptr);
    }

    std::vector<u8> heap;
    u8* cursor = nullptr;
    u8* limit = nullptr;
    std::vector<std::vector<u8>> images;
    std::vector<std::vector<u8>> bundles;
};

// A temporary data folder for the loaders that read files.
struct AiTempFolder {
    std::string dir;
    AiTempFolder() {
        char tmpl[] = "/tmp/aitestXXXXXX";
        if (mkdtemp(tmpl)) dir = tmpl;
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir + "/").c_str());
        OsPathCacheFlush();
    }
    ~AiTempFolder() {
        VxFileSetDataPath("");
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir;
    }
    void Write(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::string folder = path.substr(0, path.rfind('/'));
        std::string cmd = "mkdir -p '" + folder + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
        ASSERT_TRUE(testsupport::WriteFileBytes(path, std::vector<u8>(text.begin(), text.end())));
        OsPathCacheFlush();
    }
    void WriteBytes(const std::string& name, const std::vector<u8>& bytes) {
        Write(name, std::string(bytes.begin(), bytes.end()));
    }
};

// A bare AI-driven body.
struct AiTestBody {
    AiBody body = {};
    AiCharacter ch = {};
    void Init(f32 x, f32 y, f32 z, f32 radius = 0.5f) {
        body = AiBody{};
        body.position = {x, y, z};
        body.radius = radius;
        body.owner = this;
        body.index = 255;
        body.attachWord = 0xFFFF;
        body.flags2 = AI_BODY2_ACTIVE;
        aiCharacterInit(&ch, &body);
    }
};

// Paths of the tests: nodes on the ground, joined in order or as listed.
inline Ai2Path AiTestPath(const std::vector<VxVec>& nodes, const std::vector<std::pair<int, int>>& links,
                          f32 radius = 2.0f, const std::vector<std::string>& names = {}) {
    Ai2Path p = Ai2PathOf("Main", nodes, links, radius);
    for (size_t i = 0; i < p.nodes.size(); ++i) {
        p.nodes[i].bottom = -2.0f;
        p.nodes[i].top = 3.0f;
        if (i < names.size()) p.nodes[i].name = names[i];
    }
    return p;
}

inline Ai2File AiTestFile(const std::vector<Ai2Path>& paths, s32 version = 19) {
    Ai2File f;
    f.version = version;
    f.paths = paths;
    return f;
}
