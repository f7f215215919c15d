#pragma once
// One input of the game AI fuzzer, shared by the fuzz target, its seed
// writer and the test that replays its corpus. The bytes are the text of a
// level script "a.scp", listed with a fixed script "b.scp" that runs rows of
// the game's own tables, loaded with those tables installed (the game's
// rows before the engine's), bound, and run by a robot of the creature
// manager against the player on a small path network, through the
// manager's frames at a fixed frame time. Every run starts from a new
// manager, new robots and a new AI level. RunOne answers how many of the
// two scripts loaded.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ai/aimem.h"
#include "ai/ainav.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "ai/aiwriter.h"
#include "chardef/characterdef.h"
#include "game/ai/gametables.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/forms/creatureplace.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/aihooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace gameaifuzz {

constexpr f32 kDt = 1.0f / 30.0f;
constexpr int kFrames = 24;
constexpr size_t kKitHeap = 16u << 20;
constexpr size_t kHeap = 24u << 20;

// The fixed script: rows of the game's tables, general, combat, movement
// and positioning.
inline std::string FixedScript() {
    return AiScriptWriter()
        .State("Base", {"IF DistanceBetweenOpponent < 100 goto Engage", "IF Timer > 2 goto Walk"},
               {"SetMoveRadius", "ResetTimer"})
        .State("Engage", {"IF BeenStruck = 1 goto Walk", "IF Timer > 1 goto Base"},
               {"EngageOpponent goalrange=1 firerange=6 fireinterval=0.5 instant"})
        .State("Walk", {"IF Timer > 1 goto Base"}, {"GoToLocator name Post", "GoToOrigin turntime=1"})
        .Text();
}

//  2 (0,-20) ---- (path) ---- 1 (0,20) ---- 0 (30,20)
// A bent corridor and a locator beside it, named locator: a robot at node 2
// and the player near node 0 have open ground between them, the network
// bends at 1.
inline Ai2File Corridor(const char* locator) {
    Ai2Path p = Ai2PathOf("Main", {{30, 0, 20}, {0, 0, 20}, {0, 0, -20}}, {{0, 1}, {1, 2}}, 3.0f);
    for (Ai2Node& n : p.nodes) n.bottom = -2.0f, n.top = 4.0f;
    Ai2FinishPath(&p);
    Ai2File f;
    f.paths = {p};
    Ai2Locator l;
    l.name = locator;
    l.position = {0.0f, 0.0f, -12.0f};
    l.connection = 1;
    l.t = 0.8f;
    f.locators = {l};
    return f;
}

// The network: the corridor, its locator Post, and an area.
inline const std::vector<u8>& Image() {
    static const std::vector<u8> image = [] {
        Ai2File f = Corridor("Post");
        f.areas = {{"Gate", {0, 0, 0}, 2, 2, 2, 0}};
        return aiWriteAi2(f);
    }();
    return image;
}

struct State {
    u8* kit = nullptr;
    VxPtr32<u8> kitCursor, kitEnd;
    RigoScene* scene = nullptr;
    CharacterDefTable table;
    CharacterDef defs[2];
    LevelRecord record;
    u8* heap = nullptr;
    CreatMan* man = nullptr;
    AiLevel* level = nullptr;
};

inline State& S() {
    static State* s = new State();
    return *s;
}

// A robot's definition as the tests give it: loaded, no animations, the
// default weapon.
inline void Def(CharacterDef* d, const char* name) {
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    d->name = name;
    d->mass = 100.0f;
    d->scale = 1.0f;
    d->energy = 200;
    d->runSpeed = 6.0f;
    d->walkSpeed = 2.0f;
    d->viewDistance = 60;
    d->hearDistance = 20;
    d->viewCosHalfAngle = -1.0f;
    d->blockChance = 0.5f;
    d->loadState = CHARACTER_LOADED;
    for (u32& slot : d->animSlots) slot = CHARACTER_SLOT_NONE;
    for (s32& w : d->weaponTypes) w = 70;
}

// The physics world, the tables and the hooks; once.
inline bool Setup() {
    State& s = S();
    if (s.kit) return true;
    VxSineTableInit();
    s.kit = static_cast<u8*>(OsLowMemReserve(kKitHeap));
    s.heap = static_cast<u8*>(OsLowMemReserve(kHeap));
    if (!s.kit || !s.heap) return false;
    s.kitCursor = s.kit;
    s.kitEnd = s.kit + kKitHeap;
    if (RigoHeapInit(&s.kitCursor, &s.kitEnd) != 0) return false;
    s.scene = new RigoScene(64);
    PhysWorldSet(s.scene);
    RigidBody* ground = new RigidBody(nullptr, new BoxGeom(50.0f, 1.0f, 50.0f));
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(0.0f, -1.0f, 0.0f));
    ground->SetTransform(m);
    if (!s.scene->AddBody(ground)) return false;
    GameFrameTime = kDt;
    SeekConstantsUpdate();
    GameAiInstallTables();
    ShellAiHooks h = {};
    h.levelData = [] { return S().level; };
    ShellSetAiHooks(&h);
    return true;
}

inline void Place(Creature* c, VuVec p) {
    VuMtx m = VxMtxIdentity;
    VxMtxSetTranslation(&m, VxVecTemp(p.x, p.y, p.z));
    CreatureTeleport(c, m, 0, 0);
    const VuVec at = CreatureGetPosition(c);
    c->aiBody.position = VxVec{at.x, at.y, at.z};
    c->ai.position = c->aiBody.position;
    c->aiBody.radius = CreatureGetRadius(c);
}

inline int RunOne(const u8* data, size_t size) {
    if (size > (1u << 18) || !Setup()) return 0;
    State& s = S();
    VxRandSetSeed(4242);
    g_levelState.levelTime = 100.0f;
    // A new manager over new definitions and a new level record.
    if (s.man) s.man->~CreatMan();
    s.man = nullptr;
    g_creatureUpdate = CreatureUpdateLinks{};
    g_creatManLinks = CreatManLinks{};
    g_creatureUpdate.stateUpdate = [](Creature* c) { c->driveVector = c->moveDir.Scale(6.0f * c->moveAmount); };
    std::memset(static_cast<void*>(&s.table), 0, sizeof s.table);
    Def(&s.defs[0], "WexBolt");
    Def(&s.defs[1], "Grundel");
    s.table.defs[0] = &s.defs[0];
    s.table.defs[1] = &s.defs[1];
    s.table.count = 2;
    CharacterDefTableSet(&s.table);
    std::memset(static_cast<void*>(&s.record), 0, sizeof s.record);
    s.record.startCharacter = "WexBolt";
    g_currentLevel = &s.record;
    u8* cursor = s.heap;
    u8* end = s.heap + kHeap;
    s.man = new (LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true)) CreatMan(&cursor, &end);
    Creature* player = g_gameState.player;
    Creature* npc = s.man->CreateCreature(CharacterDefIndex(&s.table, "Grundel"), 0);
    if (!player || !npc) return 0;
    aiCharacterInit(&player->ai, &player->aiBody);
    aiCharacterInit(&npc->ai, &npc->aiBody);
    npc->aiBody.owner = npc;
    npc->aiBody.ai = &npc->ai;
    npc->team = 2;
    s.man->SetRelationBit(npc, player, true);
    s.man->SetRelationBit(player, npc, true);
    Place(player, VuVec(26.0f, 1.0f, 20.0f));
    Place(npc, VuVec(0.0f, 1.0f, -18.0f));

    // The level: the network and the two scripts in the manager's heap.
    AiLevel* level = static_cast<AiLevel*>(aiAlloc(&cursor, &end, sizeof(AiLevel)));
    u8* block = static_cast<u8*>(aiAlloc(&cursor, &end, AI_LEVEL_BUDGET));
    if (!level || !block) return 0;
    std::memset(static_cast<void*>(level), 0, sizeof *level);
    level->blockStart = level->blockCursor = block;
    level->blockEnd = block + AI_LEVEL_BUDGET;
    level->blockSize = AI_LEVEL_BUDGET;
    if (!aiLoadLevelImage(level, Image().data(), (u32)Image().size())) return 0;
    level->network->current = level->network->paths[0];
    s.level = level;
    const std::string list = aiWriteScriptList({"a", "b"}), fixed = FixedScript();
    const testsupport::Bytes bundle = testsupport::BuildBundle(
        {{"script.txt", testsupport::Bytes(list.begin(), list.end()), 0, 0},
         {"a.scp", testsupport::Bytes(data, data + size), 0, 0},
         {"b.scp", testsupport::Bytes(fixed.begin(), fixed.end()), 0, 0}});
    u8* pack = static_cast<u8*>(aiAlloc(&cursor, &end, (u32)bundle.size()));
    if (!pack) return 0;
    std::memcpy(pack, bundle.data(), bundle.size());
    if (!VxPakFileCheck(pack, (u32)bundle.size(), nullptr, 0)) return 0;
    aiLoadScriptList(pack, "", &level->blockCursor, &level->blockEnd, level);
    aiBindScripts(level);
    int loaded = 0;
    for (AiScript* a = aiFirst<AiScript>(level->scripts); a; a = aiNext(a)) ++loaded;

    aiUpdatePathPosition(level, &npc->aiBody, &npc->ai, 255, 1);
    aiSetScript(level, nullptr, &npc->ai, nullptr, "a", nullptr, 0, nullptr, nullptr);
    for (int f = 0; f < kFrames; ++f) {
        if (f == kFrames / 2) aiSetScript(level, nullptr, &npc->ai, nullptr, "b", nullptr, 0, nullptr, nullptr);
        s.man->Process(nullptr, nullptr);
        s.man->PreStep();
        s.scene->Step(kDt, kDt, 1);
        s.man->PostStep();
        g_levelState.levelTime += kDt;
    }
    s.level = nullptr;
    return loaded;
}

}  // namespace gameaifuzz
