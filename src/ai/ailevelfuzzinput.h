#pragma once
// One input of the AI level-pack fuzzer, shared by the fuzz target, its seed
// writer and the test that replays its corpus. Byte 0: bit 0 clear, the rest
// is a level's whole "ai.pak" (its ".ai2" image, "script.txt" and scripts);
// set, the rest is "script.txt", bundled with a fixed image and the scripts
// "a.scp" and "b.scp". Either is loaded the way a level loads its AI, from
// "Levels\fz\ai\ai.pak" of a private data folder, its scripts bound and a
// character driven over the network for a few frames; the level must stay
// inside its heap. Returns the number of scripts loaded, or -1 when nothing
// was made.
#include <filesystem>
#include <string>
#include <vector>

#include "ai/aifuzzinput.h"
#include "ai/aihooks.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"

namespace ailevelfuzz {

inline std::string g_folder;

inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder + "/Levels/fz/ai");
    g_folder = folder;
    VxFileSetDataPath((folder + "/").c_str());
}

// The fixed level image: the script fuzzer's network.
inline testsupport::Bytes FixedImage() {
    Ai2Path p = Ai2PathOf("Main", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {20, 0, 20}}, {{0, 1}, {1, 2}, {2, 0}, {2, 3}},
                          2.0f);
    Ai2File f;
    f.paths = {p};
    f.areas = {{"Gate", {0, 0, 0}, 2, 2, 2, 0}};
    f.placements.resize(1);
    f.placements[0].name = "P";
    return aiWriteAi2(f);
}

inline testsupport::Bytes PackOf(const std::string& list) {
    const std::string fixed = AiFuzzFixedScript();
    const std::string other = "STATE Base\n{\nACTIONS\n{\nIdle 0.2\n}\n}\n";
    return testsupport::BuildBundle({{"level.ai2", FixedImage(), 16, 0},
                                     {"script.txt", testsupport::Bytes(list.begin(), list.end()), 0, 0},
                                     {"a.scp", testsupport::Bytes(fixed.begin(), fixed.end()), 0, 0},
                                     {"b.scp", testsupport::Bytes(other.begin(), other.end()), 0, 0}});
}

inline int RunOne(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return -1;
    static bool ready = [] {
        VxSineTableInit();
        return true;
    }();
    (void)ready;
    VxRandSetSeed(1);
    aiClearRuntimeObstacles();
    aiClearGlobalScripts();
    AiSettings* settings = aiSettings();
    settings->useAiPacks = 1;
    settings->dataRoot[0] = 0;
    const std::string pack = g_folder + "/Levels/fz/ai/ai.pak";
    if (data[0] & 1) testsupport::WriteFileBytes(pack, PackOf(std::string((const char*)data + 1, size - 1)));
    else testsupport::WriteFileBytes(pack, testsupport::Bytes(data + 1, data + size));
    OsPathCacheFlush();
    u8* const heap = AiFuzzHeap();
    u8* cursor = heap;
    u8* limit = heap + AI_FUZZ_HEAP;
    AiLevel* level = aiLoadLevel(&cursor, &limit, 64u * 1024, nullptr, "fz", "level", "ai", "fz");
    if (cursor < heap || cursor > heap + AI_FUZZ_HEAP || limit > heap + AI_FUZZ_HEAP || cursor > limit) std::abort();
    if (!level) return -1;
    if (level->blockCursor > level->blockEnd) std::abort();
    aiBindScripts(level);
    int loaded = 0;
    for (AiScript* s = aiFirst<AiScript>(level->scripts); s && loaded < 64; s = aiNext(s)) {
        ++loaded;
        if (level->network && loaded <= 3) AiFuzzDrive(level, s, 0, 3);
    }
    if (level->network && !loaded) AiFuzzDrive(level, nullptr, 0, 1);
    return loaded;
}

}  // namespace ailevelfuzz
