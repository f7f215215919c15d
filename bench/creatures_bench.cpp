// The creature manager's frame: 64 creatures (the player and 63 others) on a
// ground slab, each frame the manager's whole process pass and the physics
// step they move in. Reports the time per frame:
//   tools/bench creatures
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>

#include "chardef/characterdef.h"
#include "game/creatures/creatman.h"
#include "game/creatures/creature.h"
#include "game/creatures/creatureplace.h"
#include "game/creatures/creatureupdate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "pc/vxpad.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr int kCreatures = 64;
constexpr f32 kDt = 1.0f / 30.0f;
constexpr size_t kHeap = 64u << 20;

void CreatureFrame(benchmark::State& state) {
    VxSineTableInit();
    u8* kit = static_cast<u8*>(OsLowMemReserve(kHeap));
    VxPtr32<u8> kitCursor = kit, kitEnd = kit + kHeap / 2;
    RigoHeapInit(&kitCursor, &kitEnd);
    auto* scene = new RigoScene(256);
    PhysWorldSet(scene);
    auto* ground = new RigidBody(nullptr, new BoxGeom(200.0f, 1.0f, 200.0f));
    VuMtx g;
    VxMtxSetTranslation(&g, VxVecTemp(0.0f, -1.0f, 0.0f));
    ground->SetTransform(g);
    scene->AddBody(ground);
    GameFrameTime = kDt;

    CharacterDefTable table{};
    CharacterDef def{};
    def.name = "Grundel";
    def.mass = 100.0f;
    def.scale = 1.0f;
    def.energy = 100;
    def.loadState = CHARACTER_LOADED;
    for (u32& s : def.animSlots) s = CHARACTER_SLOT_NONE;
    for (s32& w : def.weaponTypes) w = 70;
    table.defs[0] = &def;
    table.count = 1;
    CharacterDefTableSet(&table);
    auto record = std::make_unique<LevelRecord>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
    record->startCharacter = "Grundel";
    record->creaturePoolSize = kCreatures;
    g_currentLevel = record.get();
    VxPad pad{};
    pad.stickFloats[1] = -1.0f;
    g_gameState.pad = &pad;
    // A state that drives every creature at its request, as the Move state does.
    g_creatureUpdate.stateUpdate = [](Creature* c) { c->driveVector = c->moveDir.Scale(4.0f * c->moveAmount); };

    u8* cursor = kit + kHeap / 2;
    u8* end = kit + kHeap;
    void* memory = LevelHeapAllocAt(&cursor, end, sizeof(CreatMan), true);
    CreatMan* man = new (memory) CreatMan(&cursor, &end);
    for (int i = 1; i < kCreatures; ++i) man->CreateCreature(0, 0);
    int i = 0;
    for (Creature* c = man->creatures.first; c; c = c->next, ++i) {
        VuMtx m = VxMtxIdentity;
        VxMtxSetTranslation(&m, VxVecTemp((f32)(i % 8) * 6.0f - 24.0f, 1.0f, (f32)(i / 8) * 6.0f - 24.0f));
        CreatureTeleport(c, m, 0, 0);
    }
    for (auto _ : state) {
        man->Process(nullptr, nullptr);
        man->PreStep();
        scene->Step(kDt, kDt, 1);
        man->PostStep();
    }
    state.counters["creatures"] = (double)man->creatures.count;
    man->~CreatMan();
    g_currentLevel = nullptr;
    g_gameState.pad = nullptr;
    CharacterDefTableSet(nullptr);
    PhysWorldSet(nullptr);
}
BENCHMARK(CreatureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
