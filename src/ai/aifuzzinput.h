#pragma once
// One input of the AI fuzzer, shared by the fuzz target and the test that
// replays its corpus. Byte 0 picks the reader: bit 0 clear, the rest is an
// ".ai2" image, loaded and then queried (costs, next links, placing
// characters and running a few frames of path following on it); bit 0 set,
// the rest is the text of a level script "a.scp", listed with a fixed script
// "b.scp" it may include, derive from or refer to, loaded, bound and run for
// a few frames by a character on a small fixed network. Returns 1 when the
// image loaded, or the number of the two scripts that did.
#include <cstring>
#include <string>
#include <vector>

#include "ai/aibuiltin.h"
#include "ai/ailevel.h"
#include "ai/aimem.h"
#include "ai/ainav.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "ai/aisteer.h"
#include "ai/aiwriter.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

constexpr size_t AI_FUZZ_HEAP = 2u << 20;
constexpr int AI_FUZZ_FRAMES = 12;

inline const char* AiFuzzFixedScript() {
    return "PARAM 0 Speed 2\n"
           "CONDITIONMACRO Near\n{\nIF Timer > 0.2 and\nIF Random < 2\n}\n"
           "ACTIONMACRO Walk\n{\nFollowPath 1\nGoToNode N1\n}\n"
           "STATE Base\n{\nCONDITIONS\n{\nOnMacro Near goto Walk\n}\nACTIONS\n{\nResetTimer\n}\n}\n"
           "STATE Walk\n{\nCONDITIONS\n{\nIF Timer > 1 goto Base\n}\nACTIONS\n{\nDoMacro Walk\nIdle 0.1\n}\n}\n";
}

// The fuzzer's level heap, 16-byte aligned.
inline u8* AiFuzzHeap() {
    static std::vector<u8> heap(AI_FUZZ_HEAP + 16);
    return reinterpret_cast<u8*>(((uintptr_t)heap.data() + 15) & ~(uintptr_t)15);
}

inline AiLevel* AiFuzzLevel(u8** cursor, u8** limit) {
    AiLevel* level = static_cast<AiLevel*>(aiAlloc(cursor, limit, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(cursor, limit, AI_LEVEL_BUDGET));
    if (!level || !block) return nullptr;
    level->blockStart = level->blockCursor = block;
    level->blockEnd = block + AI_LEVEL_BUDGET;
    level->blockSize = AI_LEVEL_BUDGET;
    return level;
}

// A few frames of a character on whatever network the level has.
inline void AiFuzzDrive(AiLevel* level, AiScript* script, int startNode, int goalNode) {
    AiPath* path = level->network && level->network->pathCount ? level->network->paths[0] : nullptr;
    AiBody body = {};
    AiCharacter ch = {};
    body.radius = 0.5f;
    body.owner = &body;
    body.index = 255;
    body.attachWord = 0xFFFF;
    if (path && startNode < path->nodeCount) body.position = path->nodes[startNode].position;
    aiCharacterInit(&ch, &body);
    ch.accessMask = ~0u;
    ch.typeMask = ~0ull;
    aiUpdatePathPosition(level, &body, &ch, 255, 1);
    if (script) aiSetScript(level, nullptr, &ch, nullptr, nullptr, nullptr, 0, script, nullptr);
    AiBody* list[1] = {&body};
    for (int f = 0; f < AI_FUZZ_FRAMES; ++f) {
        aiUpdateLevel(level, &body, nullptr);
        if (!script && path && goalNode < path->nodeCount && path->nodes[goalNode].linkCount) {
            AiPathPos place = {};
            place.path = path;
            place.connection = path->nodes[goalNode].links[0];
            place.pathCursor = AI_NONE8;
            u32 mode = (u32)(f % 8);
            aiSetMoveRequest(&ch, &path->nodes[goalNode].position, 0.5f, &place, mode, 1.0f);
        }
        aiProcessCharacter(level, &body, &ch, 1, 1.0f / 30.0f, f & 1, 1);
        aiAvoidObstacles(level, 1, list);
        VxVec d = {ch.moveOutput.x - body.position.x, 0.0f, ch.moveOutput.z - body.position.z};
        body.position.x += d.x * 0.5f;
        body.position.z += d.z * 0.5f;
        body.position.y = ch.moveOutput.y == ch.moveOutput.y ? ch.moveOutput.y : 0.0f;
    }
}

inline int AiFuzzImage(const u8* data, size_t size) {
    u8* cursor = AiFuzzHeap();
    u8* limit = cursor + AI_FUZZ_HEAP;
    AiLevel* level = AiFuzzLevel(&cursor, &limit);
    if (!level) return 0;
    int ok = aiLoadLevelImage(level, data, (u32)size);
    if (!ok || !level->network) return ok;
    AiNetwork* net = level->network;
    for (u32 p = 0; p < net->pathCount && p < 4; ++p) {
        AiPath* path = net->paths[p];
        int n = path->nodeCount < 12 ? path->nodeCount : 12;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int r = -1; r < (int)path->routeCount && r < 3; ++r) aiPathCost(path, a, b, r < 0 ? AI_NONE8 : r, 0);
        for (int i = 0; i < n && i < 4; ++i) {
            AiPathPos place = {};
            place.pathCursor = AI_NONE8;
            f32 best = AI_FLT_MAX;
            aiNavigate(level, &path->nodes[i].position, &place, path, 64, i & 1, &best);
        }
    }
    AiPath* first = net->paths[0];
    for (int k = 0; k < first->nodeCount && k < 3; ++k) AiFuzzDrive(level, nullptr, k, first->nodeCount - 1 - k);
    return ok;
}

inline int AiFuzzScript(const u8* data, size_t size) {
    aiClearGlobalScripts();
    u8* cursor = AiFuzzHeap();
    u8* limit = cursor + AI_FUZZ_HEAP;
    // A fixed network: a triangle with a tail.
    static std::vector<u8> image = [] {
        Ai2Path p = Ai2PathOf("Main", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {20, 0, 20}}, {{0, 1}, {1, 2}, {2, 0}, {2, 3}},
                              2.0f);
        Ai2File f;
        f.paths = {p};
        f.areas = {{"Gate", {0, 0, 0}, 2, 2, 2, 0}};
        Ai2Locator loc;
        loc.name = "Post";
        loc.position = {0, 0, 5};
        loc.t = 0.5f;
        f.locators = {loc};
        f.placements.resize(1);
        f.placements[0].name = "P";
        return aiWriteAi2(f);
    }();
    AiLevel* level = AiFuzzLevel(&cursor, &limit);
    if (!level || !aiLoadLevelImage(level, image.data(), (u32)image.size())) return 0;
    level->network->current = level->network->paths[0];
    std::string list = "a\nb\n";
    std::string fixed = AiFuzzFixedScript();
    std::vector<testsupport::BundleItem> items = {
        {"script.txt", std::vector<u8>(list.begin(), list.end()), 0, 0},
        {"a.scp", std::vector<u8>(data, data + size), 0, 0},
        {"b.scp", std::vector<u8>(fixed.begin(), fixed.end()), 0, 0}};
    testsupport::Bytes bundle = testsupport::BuildBundle(items);
    u8* pack = static_cast<u8*>(aiAlloc(&cursor, &limit, (u32)bundle.size()));
    if (!pack) return 0;
    memcpy(pack, bundle.data(), bundle.size());
    if (!VxPakFileCheck(pack, (u32)bundle.size(), nullptr, 0)) return 0;
    aiLoadScriptList(pack, "", &level->blockCursor, &level->blockEnd, level);
    aiBindScripts(level);
    int loaded = 0;
    for (AiScript* s = aiFirst<AiScript>(level->scripts); s; s = aiNext(s)) {
        ++loaded;
        AiFuzzDrive(level, s, 0, 3);
    }
    return loaded;
}

inline int AiFuzzRun(const u8* data, size_t size) {
    static bool ready = [] {
        VxSineTableInit();
        return true;
    }();
    (void)ready;
    if (size == 0 || size > (1u << 20)) return 0;
    VxRandSetSeed(1);
    aiClearRuntimeObstacles();
    if (data[0] & 1) return AiFuzzScript(data + 1, size - 1);
    return AiFuzzImage(data + 1, size - 1);
}
