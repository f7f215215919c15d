/*
 * Runs the character library inside a gtest fixture, against a throwaway folder and hooks that log
 * their calls. SetUp clears the log, points the file layer at the folder, installs the hooks and
 * allocates two blocks; a test then calls Init before it parses text. The hooks append what the
 * library asks for to the one log behind Log(), which the test compares afterwards. TearDown
 * releases the sets while hooks and memory are still in place, and only then gives both up.
 */
#pragma once
// The character library's test fixture: a temporary data folder, the
// library set up as the game sets it up (with the console channel open, so
// definition errors can be read), character memory in low memory, and the
// hooks recorded.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chardef/charbase.h"
#include "platform/os/osfile.h"
#include "vx2api/vxanim/vxanim_testkit.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxpak.h"

namespace cdtest {

using namespace animtest;

struct HookLog {
    std::vector<std::string> console;    // definition errors and warnings, in order
    std::vector<u32> consoleKinds;
    std::vector<std::string> traces;
    std::vector<std::string> scenesNamed;
    std::vector<std::string> scenesNamedDataPath;
    std::vector<u32> scenesFromMemory;   // sizes
    std::vector<void*> scenesFreed;
    std::vector<int> materialClasses;
    int loadingFrames = 0;
    int hires = 0, mainPak = 0;
    std::vector<std::string> appData;
};
inline HookLog& Log() {
    static HookLog log;
    return log;
}

// An unknown name gives -1, while sfx_minus is found and gives -2, a negative result that differs
// from the unknown one.
inline s32 SoundByName(const char* name) {
    static const std::map<std::string, s32> sounds = {{"sfx_step", 3}, {"sfx_roar", 5}, {"sfx_minus", -2}};
    auto it = sounds.find(name);
    return it == sounds.end() ? -1 : it->second;
}

inline const CharbaseHooks& TestHooks() {
    // Static storage lets the captureless lambdas below hand out its address. Scenes loaded from
    // memory get the first byte and named scenes the second, so scenesFreed shows which loader a
    // freed scene came from.
    static u8 sceneStandIn[16];
    static CharbaseHooks h = [] {
        CharbaseHooks x = {};
        x.sceneLoadMemory = [](void*, u32 size, u8**, u8*) -> void* {
            Log().scenesFromMemory.push_back(size);
            return sceneStandIn;
        };
        x.sceneLoadNamed = [](const char* name, u8**, u8*) -> void* {
            Log().scenesNamed.push_back(name);
            char path[VX_FILE_FOLDER_MAX];
            // The path is read during the call, so the log shows the data folder in force at load
            // time. The request is logged even when the file is missing and null is returned.
            VxFileGetDataPath(path);
            Log().scenesNamedDataPath.push_back(path);
            return VxFileExists(name) ? sceneStandIn + 1 : nullptr;
        };
        x.sceneFree = [](void* scene) { Log().scenesFreed.push_back(scene); };
        // Returns the class set before: a first call with 5 returns 3, and a following call with 3
        // returns 5. The value lasts for the whole program and is not cleared with the log.
        x.materialSetClass = [](int c) {
            static int current = 3;
            Log().materialClasses.push_back(c);
            int previous = current;
            current = c;
            return previous;
        };
        x.selectHiresPak = [] { Log().hires++; };
        x.selectMainPak = [] { Log().mainPak++; };
        // Only the name CharBase opens, as channel 3; consoleMessage fails the test for a text
        // sent to another channel.
        x.consoleOpenChannel = [](const char* name) { return std::string(name) == "CharBase" ? 3 : -1; };
        x.consoleMessage = [](int channel, u32 kind, const char* text) {
            EXPECT_EQ(channel, 3);
            Log().console.push_back(text);
            Log().consoleKinds.push_back(kind);
        };
        x.trace = [](const char* text) { Log().traces.push_back(text); };
        return x;
    }();
    return h;
}

class CharbaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log() = HookLog{};
        CaptureReports();
        // mkdtemp fills in the X's in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/chardefXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_ + "/").c_str());
        OsPathCacheFlush();
        charbaseSetHooks(&TestHooks());
        setup_ = static_cast<u8*>(VxLowHeapAlloc(kSetupBytes));
        memory_ = static_cast<u8*>(VxLowHeapAlloc(kMemoryBytes));
        cursor_ = memory_;
    }
    void TearDown() override {
        charbaseReleaseAllAnimSets();
        charbaseSetHooks(nullptr);
        VxFileSetDataPath("");
        ReleaseReports();
        // The library forgets its pools before their memory goes, so a later
        // test of the same program never reaches into it.
        charbaseInitTags(nullptr, nullptr, nullptr);
        VxLowHeapFree(setup_);
        VxLowHeapFree(memory_);
        std::filesystem::remove_all(dir_);
    }
    // The game's set-up with a console channel, a string pool and room for
    // every kind of record; extra tags come last (so they win).
    int Init(std::vector<CharTagWord> extra = {}) {
        // The list is flat: a tag word is followed by its value, except CB_TAG_CONSOLE, which
        // stands alone here. Extra words must follow the same pattern.
        std::vector<CharTagWord> tags;
        for (CharTagWord t : std::initializer_list<CharTagWord>{
                 CB_TAG_SETS, 12, CB_TAG_FILES, 20, CB_TAG_RULES, 20, CB_TAG_FUNCS, 4, CB_TAG_ENTRIES, 20,
                 CB_TAG_GROUPS, 12, CB_TAG_INSTANCES, 8, CB_TAG_POI_DEFS, 8, CB_TAG_POIS, 20, CB_TAG_LAYERS, 12,
                 CB_TAG_POI_HANDLERS, 4, CB_TAG_SOUNDS, 8, CB_TAG_LODS, 3, CB_TAG_STRING_POOL, 32768,
                 CB_TAG_SOUND_FIND, (CharTagWord)&SoundByName, CB_TAG_CONSOLE})
            tags.push_back(t);
        tags.insert(tags.end(), extra.begin(), extra.end());
        tags.push_back(CB_TAG_END);
        // A copy of the pointer is passed, so setup_ keeps the start of the block for TearDown to
        // free.
        u8* c = setup_;
        return charbaseInitTags(&c, setup_ + kSetupBytes, tags.data());
    }
    void Put(const std::string& rel, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(text.data(), (std::streamsize)text.size());
        // The temporary stream above closes at the end of its statement, so the file is complete
        // before cached path lookups are dropped.
        OsPathCacheFlush();
    }
    void PutBytes(const std::string& rel, const std::vector<u8>& bytes) {
        Put(rel, std::string(bytes.begin(), bytes.end()));
    }
    // The name serves both as the path under dir_ and as the path the library resolves against the
    // data folder. cursor_ goes in by address and is not rewound between calls, so several sets
    // can share the block.
    AnimSet* Parse(const std::string& name, const std::string& text) {
        Put(name, text);
        return charbaseParseFile(name.c_str(), &cursor_, memory_ + kMemoryBytes);
    }
    bool InMemory(const void* p) const {
        return p >= (const void*)memory_ && p < (const void*)(memory_ + kMemoryBytes);
    }

    static constexpr size_t kSetupBytes = 1 << 20;
    static constexpr size_t kMemoryBytes = 4 << 20;
    std::string dir_;
    u8* setup_ = nullptr;
    u8* memory_ = nullptr;
    u8* cursor_ = nullptr;
};

}  // namespace cdtest
