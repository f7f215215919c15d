#pragma once
// The fuzz target's body for the particle file reader, shared by
// fuzz/ptl_fuzz.cpp, the seed writer and the test that replays the corpus.
// The first byte picks the list kind (bit 0: a level list, else the general
// list); the rest is the file, written to the data folder and loaded into a
// particle system set up in low memory. An accepted file's placements start
// and run a few frames of emission and drawing with whatever the file holds,
// then the file is written back and must load again to the same count.
#include <cstdio>
#include <string>

#include "gameapi/particle/parfile.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/parwriter.h"
#include "gameapi/particle/partype.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/particle/vxparticlerender.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"
#include "platform/os/osfile.h"

namespace parfuzz {

constexpr u32 kMemoryBytes = 256u << 10;
constexpr int kFrames = 8;

inline const char* SoundName(s32 i) {
    static const char* const kNames[] = {"SFX_FIRE", "SFX_SMOKE_LOOP_LONG_NAME", "SFX_SPLASH"};
    return i >= 0 && i < 3 ? kNames[i] : nullptr;
}
inline s32 SoundCount() { return 3; }

// A small particle system (32 and 4 chunks) over memory kept for the run.
inline void SetUp() {
    static u8* memory = [] {
        VxSineTableInit();
        return static_cast<u8*>(VxLowHeapAlloc(kMemoryBytes));
    }();
    VxParticleSystemReset();
    VxParticleRenderInit();
    u8* cursor = memory;
    VxParticleSystemInit(&cursor, memory + kMemoryBytes, nullptr, 32, 4, VX_PARTICLE_MAX_EMITTERS,
                         VX_PARTICLE_MAX_TYPES);
    VxParticleListsReset();
    VxParticleSetFrameTime(1.0f / 30.0f);
    g_parSoundTable = {SoundName, SoundCount};
}

inline bool Put(const std::string& path, const u8* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Whether the tables keep what the loader promises.
inline bool TablesSound() {
    s32 used = 0;
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i) {
        const VxParticleType* t = VxParticleTypes[i];
        if (!t) continue;
        ++used;
        if (t->sortType >= VX_PARTICLE_SORT_TYPES || t->generatorCode > VX_PARTICLE_POS_GENERATORS) return false;
        if (t->sphereCount > VX_PARTICLE_MAX_SPHERES || t->ghosts < 0 || t->ghosts > 10) return false;
        if (t->starPoints < 0 || t->starPoints > 20 || t->name[VX_PARTICLE_NAME_SIZE - 1] != 0) return false;
    }
    s32 placed = 0;
    for (const ParInstance& p : ParInstances) placed += p.handle != PAR_HANDLE_FREE;
    return used + 1 == VxParticleTypeCount && placed == ParPlacementCount && placed <= PAR_MAX_PLACEMENTS;
}

}  // namespace parfuzz

// -1 when the reader broke what it promises, 0 for a refused file, 1 for an
// accepted one. folder: a host folder that is the data folder.
inline int ParFuzzRun(const u8* data, size_t size, const std::string& folder) {
    if (size < 1) return 0;
    const u8 kind = (data[0] & 1) ? PAR_LIST_LEVEL : PAR_LIST_GENERAL;
    parfuzz::SetUp();
    if (!parfuzz::Put(folder + "/fuzz.ptl", data + 1, size - 1)) return -1;
    OsPathCacheFlush();
    const s32 slot = ParFileLoad("fuzz.ptl", kind, nullptr);
    if (!parfuzz::TablesSound()) return -1;
    if (slot < 0) return VxParticleTypeCount == 1 && ParPlacementCount == 0 ? 0 : -1;
    ParListStartPending(slot);
    for (int i = 0; i < parfuzz::kFrames; ++i) {
        VxParticleUpdate(0);
        VxParticleDraw(0, i % VX_PARTICLE_LAYERS);
        VxParticleCheckClocks();
    }
    const s32 types = VxParticleTypeCount, placements = ParPlacementCount;
    if (!ParFileWrite("again.ptl", kind)) return -1;
    ParListRelease(slot);
    ParListDiscard(slot);
    if (VxParticleTypeCount != 1 || ParPlacementCount != 0) return -1;
    OsPathCacheFlush();
    if (ParFileLoad("again.ptl", kind, nullptr) != slot) return -1;
    if (VxParticleTypeCount != types || ParPlacementCount != placements || !parfuzz::TablesSound()) return -1;
    return 1;
}
