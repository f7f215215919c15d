// The AI engine's frame: 200 bodies running typical scripts (patrolling by
// wandering, running to random nodes, hunting the player, guarding a post)
// on a 500-node network, with the per-frame level refresh, the run time and
// obstacle avoidance, the owner moving every body towards its move output.
// Reports microseconds per frame:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBM_TESTS=OFF -DBM_BENCH=ON
//   cmake --build build/release -j4 --target ai_bench && ./build/release/bench/ai_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ai/aimem.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "ai/aisteer.h"
#include "ai/aiwriter.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

#include "ai/ainav.h"

namespace {

// Builds a small AI level in memory and times whole frames of it. Build writes the network and
// four scripts as file images, loads them through the engine's own loaders into one heap, then
// places the player and the bodies. Frame updates the level, runs each character, feeds the bodies
// to obstacle avoidance in batches, and only then moves bodies and player. The benchmark builds
// the world once and keeps it between calls, so every Frame continues from the positions the last
// one left.
constexpr int kColumns = 25, kRows = 10;   // a path of 250 nodes; two paths make 500
constexpr f32 kSpacing = 20.0f;
constexpr int kBodies = 200;
constexpr f32 kDt = 1.0f / 30.0f;

// Owns the memory behind everything the AI works on. The level lies inside heap, and characters
// and bodies are handed around by address, so a built World must stay where it is and its vectors
// must keep their size.
struct World {
    std::vector<u8> heap;
    std::vector<u8> pack;
    u8* cursor = nullptr;
    u8* limit = nullptr;
    AiLevel* level = nullptr;
    std::vector<AiBody> bodies;
    std::vector<AiCharacter> chars;
    AiBody player = {};
    AiCharacter playerAi = {};
};

// Returns the texts in the order of the names array in Build, which pairs them by index.
std::vector<std::string> Scripts() {
    std::string patrol = AiScriptWriter()
                             .State("Base", {"IF PlayerRange < 30 goto Look", "IF Timer > 6 goto Pause"},
                                    {"SetMoveRadius 1", "ResetTimer", "FollowPath 0"})
                             .State("Pause", {"IF Timer > 1.5 goto Base"}, {"ResetTimer", "Idle 1"})
                             .State("Look", {"IF PlayerRange > 40 goto Base"}, {"FacePlayer 0.5", "Idle"})
                             .Text();
    std::string runner = AiScriptWriter()
                             .State("Base", {"IF Timer > 12 goto Base2", "IF PathBlocked = 1 goto Base2"},
                                    {"SetMoveRadius 1", "ResetTimer", "GoToNodeRandom N0 N120 N200 N33 N249 N77"})
                             .State("Base2", {"IF Timer > 0.5 goto Base"}, {"ResetTimer", "Idle 0.5"})
                             .Text();
    std::string hunter = AiScriptWriter()
                             .Param(0, "Range", 15.0f)
                             .State("Base", {"IF OpponentRange < Range and", "IF Random < 0.9 goto Chase"},
                                    {"SetMoveRadius 1", "FollowPath 0"})
                             .State("Chase", {"IF OpponentRange > Range*2 goto Base", "IF Timer > 8 goto Base"},
                                    {"ResetTimer", "FollowOpponent 3"})
                             .Text();
    std::string guard = AiScriptWriter()
                            .State("Base", {"IF GotLocator = 0 goto Wait", "IF LocatorRange < 2 goto Wait"},
                                   {"SetMoveRadius 1", "SetLocator name=Post", "GoToLocator name Post waittime=1"})
                            .State("Wait", {"IF Timer > 3 goto Base"}, {"ResetTimer", "FaceOpponent 1", "Idle"})
                            .Text();
    return {patrol, runner, hunter, guard};
}

void Build(World& w) {
    VxSineTableInit();
    VxFileInit();
    VxReportSetSink([](VxReportKind, const char*) {});
    aiClearGlobalScripts();
    aiResetSettings();
    Ai2Path paths[2];
    for (int k = 0; k < 2; ++k) {
        Ai2Path& p = paths[k];
        p.name = k ? "East" : "West";
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                Ai2Node n;
                char name[16];
                // The node number is row * 25 + column, so names run from N0 to N249 in both
                // paths; the runner script relies on these names.
                snprintf(name, sizeof name, "N%d", r * kColumns + c);
                n.name = name;
                // The second path carries on in z where the first stops: rows at 0 to 180, then
                // 200 to 380.
                n.position = {c * kSpacing, 0.0f, (r + k * kRows) * kSpacing};
                n.radius = 4.0f;
                p.nodes.push_back(n);
            }
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                int i = r * kColumns + c;
                // Linking only to the right and to the next row makes each pair of neighbours
                // once, 240 + 225 = 465 links a path.
                if (c + 1 < kColumns) Ai2Connect(&p, i, i + 1);
                if (r + 1 < kRows) Ai2Connect(&p, i, i + kColumns);
            }
        Ai2FinishPath(&p);
    }
    Ai2File f;
    f.paths = {paths[0], paths[1]};
    Ai2Locator post;
    post.name = "Post";
    // This is (250, 0, 200), on the second path's first row, halfway between columns 12 and 13.
    post.position = {kSpacing * 12.5f, 0, kSpacing * 10};
    post.connection = 0;
    f.locators = {post};
    for (int i = 0; i < 30; ++i) {
        Ai2Obstacle o;
        // The offsets of 7 and 3 keep obstacles off the nodes. Number 25 wraps to column 0 but row
        // 5, so it lands at (7, 103), clear of number 0 at (7, 3).
        o.position = {kSpacing * (i % kColumns) + 7.0f, 0, kSpacing * (i % (2 * kRows)) + 3.0f};
        o.radius = 1.0f;
        o.shape = (u8)(i % 3);
        f.obstacles.push_back(o);
    }
    std::vector<u8> image = aiWriteAi2(f);

    w.heap.assign(8u << 20, 0);
    // Rounds up to a multiple of 16, which costs at most 15 bytes of the heap.
    w.cursor = reinterpret_cast<u8*>(((uintptr_t)w.heap.data() + 15) & ~(uintptr_t)15);
    w.limit = w.heap.data() + w.heap.size();
    w.level = static_cast<AiLevel*>(aiAlloc(&w.cursor, &w.limit, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(&w.cursor, &w.limit, AI_LEVEL_BUDGET));
    w.level->blockStart = w.level->blockCursor = block;
    w.level->blockEnd = block + AI_LEVEL_BUDGET;
    w.level->blockSize = AI_LEVEL_BUDGET;
    if (!aiLoadLevelImage(w.level, image.data(), (u32)image.size())) std::abort();
    w.level->network->current = w.level->network->paths[0];

    std::vector<std::string> texts = Scripts();
    const char* names[4] = {"Patrol", "Runner", "Hunter", "Guard"};
    std::vector<testsupport::BundleItem> items;
    std::string list;
    for (int i = 0; i < 4; ++i) {
        list += std::string(names[i]) + "\n";
        items.push_back({std::string(names[i]) + ".scp", std::vector<u8>(texts[i].begin(), texts[i].end()), 0, 0});
    }
    items.push_back({"script.txt", std::vector<u8>(list.begin(), list.end()), 0, 0});
    testsupport::Bytes bundle = testsupport::BuildBundle(items);
    // The 16 spare bytes leave room for moving the start up to the next 16-byte boundary.
    w.pack.assign(bundle.size() + 16, 0);
    u8* at = reinterpret_cast<u8*>(((uintptr_t)w.pack.data() + 15) & ~(uintptr_t)15);
    memcpy(at, bundle.data(), bundle.size());
    VxPakFileCheck(at, (u32)bundle.size(), nullptr, 0);
    // Scripts go into the same level block as the network, from wherever its cursor stands, so the
    // level image has to be loaded first.
    aiLoadScriptList(at, "", &w.level->blockCursor, &w.level->blockEnd, w.level);
    aiBindScripts(w.level);

    w.player.position = {kSpacing * 12, 0, kSpacing * 9};
    w.player.radius = 0.5f;
    w.player.owner = &w;
    aiCharacterInit(&w.playerAi, &w.player);
    aiUpdatePathPosition(w.level, &w.player, &w.playerAi, 255, 1);
    // Sized before the loop because the calls below take addresses of the elements.
    w.bodies.resize(kBodies);
    w.chars.resize(kBodies);
    VxRandSetSeed(7);
    for (int i = 0; i < kBodies; ++i) {
        AiBody& b = w.bodies[i];
        b = AiBody{};
        // Paths alternate by i & 1 and scripts by i % 4, so Patrol and Hunter bodies start on the
        // first path, Runner and Guard bodies on the second.
        AiPath* path = w.level->network->paths[i & 1];
        // 37 shares no factor with 250, so no two of the 200 bodies get the same node number; body
        // 7 gets 259 % 250 = 9.
        int node = (i * 37) % path->nodeCount;
        b.position = path->nodes[node].position;
        b.position.x += 1.0f;
        b.radius = 0.5f;
        b.owner = &w;
        b.index = (u8)(i & 0xFF);
        b.slot = (u8)(i % 64);
        b.attachWord = 0xFFFF;
        b.flags2 = AI_BODY2_ACTIVE;
        b.speed = 5.0f;
        aiCharacterInit(&w.chars[i], &b);
        w.chars[i].opponent = &w.player;
        aiSetPath(&w.chars[i], path);
        aiUpdatePathPosition(w.level, &b, &w.chars[i], 255, 1);
        aiSetScript(w.level, nullptr, &w.chars[i], nullptr, names[i % 4], nullptr, 0, nullptr, nullptr);
    }
}

void Frame(World& w) {
    aiUpdateLevel(w.level, &w.player, nullptr);
    aiTrackPath(w.level, &w.player, &w.playerAi, 1, kDt);
    AiBody* batch[AI_AVOID_BODIES_MAX];
    int n = 0;
    for (int i = 0; i < kBodies; ++i) {
        AiBody& b = w.bodies[i];
        AiCharacter& c = w.chars[i];
        // Measured before the character runs, from positions that no body has changed yet this
        // frame.
        c.opponentRange = VxVecDistNoDiff(&b.position, &w.player.position);
        aiProcessCharacter(w.level, &b, &c, 1, kDt, 0, 1);
        batch[n++] = &b;
        if (n == AI_AVOID_BODIES_MAX) {
            aiAvoidObstacles(w.level, n, batch);
            n = 0;
        }
    }
    // Flushes the last batch when the body count is not a multiple of the batch size.
    if (n) aiAvoidObstacles(w.level, n, batch);
    for (int i = 0; i < kBodies; ++i) {
        AiBody& b = w.bodies[i];
        VxVec d = {w.chars[i].moveOutput.x - b.position.x, 0.0f, w.chars[i].moveOutput.z - b.position.z};
        f32 len = VxVecLength(&d);
        f32 step = b.speed * kDt;
        // A step is 5 / 30, about 0.167 units. A target 3 units away is approached by that much,
        // while one 0.1 away is reached exactly; the test also keeps a zero length out of the
        // division.
        if (len > step) VxVecScale(&d, &d, step / len);
        VxVecAdd(&b.position, &b.position, &d);
    }
    // The player strolls round the middle of the city.
    static int t = 0;
    ++t;
    w.player.position.x = kSpacing * 12 + 30.0f * VxAngSin(t * 40);
    w.player.position.z = kSpacing * 9 + 30.0f * VxAngCos(t * 40);
}

void BM_AiFrame200Bodies500Nodes(benchmark::State& state) {
    static World w;
    // The library may call this function several times while it chooses an iteration count; the
    // static initialiser makes Build run on the first call only.
    static bool built = (Build(w), true);
    (void)built;
    // 300 frames are 10 seconds of game time, run outside the timed loop on every call.
    for (int i = 0; i < 300; ++i) Frame(w);   // settle into the scripts' steady states
    std::vector<VxVec> before(kBodies);
    for (int i = 0; i < kBodies; ++i) before[i] = w.bodies[i].position;
    for (auto _ : state) Frame(w);
    // How much of the crowd moved and stays on the network: the work was real.
    int moved = 0, onPath = 0;
    for (int i = 0; i < kBodies; ++i) {
        // Compares end points, so a body that walked away and came back within 1 unit counts as
        // not moved.
        moved += VxVecDistNoDiff(&before[i], &w.bodies[i].position) > 1.0f ? 1 : 0;
        onPath += (w.chars[i].pathFlags & AI_PATH_INSIDE) ? 1 : 0;
    }
    state.SetLabel("moved " + std::to_string(moved) + "/200, on the network " + std::to_string(onPath) + "/200");
}
BENCHMARK(BM_AiFrame200Bodies500Nodes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
