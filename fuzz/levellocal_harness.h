#pragma once
// One run of the LevelLocal vehicle block readers over arbitrary bytes,
// shared by the libFuzzer target and the corpus replay test: the bytes are
// read as a level's LevelLocal.cfg text with the vehicle readers in the
// table, over a heap of the harness's own; then every record the tables
// hold is walked and checked against the limits the readers promise (at
// most 32 vehicles a level, records in the heap, finite numbers in range).
#include <cmath>
#include <cstdlib>

#include "game/shell/configfile.h"
#include "game/shell/levelheap.h"
#include "game/shell/scorepoints.h"
#include "game/vehicles/base/vehconfig.h"

namespace levellocalfuzz {

constexpr u32 kHeapSize = 1u << 20;
alignas(16) inline u8 g_heap[kHeapSize];
inline s64 g_sink = 0;
inline int g_patrols = 0;

inline void Check(bool ok) {
    if (!ok) std::abort();
}

inline bool Finite(f32 v, f32 low) { return std::isfinite(v) && v >= low && v <= VEH_CONFIG_NUMBER_MAX; }

inline void Setup() {
    VehConfigRegisterReaders();
    VehConfigSetPatrolSink([](const PatrolConfig* c) {
        ++g_patrols;
        Check(Finite(c->maxVelocity, 0.0f) && Finite(c->spawnDelay, 0.0f) && Finite(c->physicsRange, 0.0f) &&
              Finite(c->drawRange, 0.0f) && Finite(c->splineStart, 0.0f) &&
              Finite(c->trackerHeight, -VEH_CONFIG_NUMBER_MAX));
        g_sink += c->driveType + (s64)c->aiFlags + c->chase.rangeOn + c->weapon.kind;
    });
}

inline void RunOne(const u8* data, size_t size) {
    if (size > (1u << 20)) return;
    MainHeapUse(g_heap, kHeapSize);
    ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
    ScorePointsInit();
    VehicleLevelsClear();
    ObjectSkinClear();
    g_patrols = 0;
    ReadConfigMemory(data, (u32)size, LevelLocalTable());
    for (int table = 0; table < 2; ++table)
        for (s32 level = 0; level < VEH_LEVELS; ++level) {
            const VehicleLevel* l = VehicleLevelGet(table, level);
            Check(l && l->count <= (u32)VEH_LEVEL_VEHICLES);
            for (u32 i = 0; i < l->count; ++i) {
                const VehicleConfig* c = l->vehicles[i];
                Check(c && (const u8*)c >= g_heap && (const u8*)(c + 1) <= g_heap + kHeapSize);
                Check(c->index == i && Finite(c->spawnRangeMin, 0.0f) && Finite(c->spawnRangeMax, 0.0f) &&
                      Finite(c->maxVelocity, 0.0f) && Finite(c->physicsRange, 0.0f) && Finite(c->drawRange, 0.0f));
                g_sink += c->driveType + (s64)c->aiFlags + c->chase.spdLoss + c->weapon.rounds;
            }
            g_sink += l->limit + l->word;
        }
    for (s32 k = 0; k <= OBJECT_SKIN_KINDS; ++k)
        if (const LodModelSet* s = ObjectSkinGet(k)) Check(s->count <= (u32)LOD_MODEL_SET_ENTRIES);
}

}  // namespace levellocalfuzz
