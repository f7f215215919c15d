#pragma once
// The fuzz target's body for the particle file reader, shared by
// fuzz/ptl_fuzz.cpp, the seed writer and the test that replays the corpus.
// The first byte picks the list kind (bit 0: a level list, else the general
// list); the rest is the file, written to the data folder and loaded. An
// accepted file is written back and must load again to the same count.
#include <cstdio>
#include <string>

#include "gameapi/particle/parfile.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/parwriter.h"
#include "gameapi/particle/partype.h"
#include "gameapi/particle/vxparticle.h"
#include "platform/os/osfile.h"

namespace parfuzz {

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
    VxParticleSystemReset();
    ParListResetAll();
    if (!parfuzz::Put(folder + "/fuzz.ptl", data + 1, size - 1)) return -1;
    OsPathCacheFlush();
    const s32 slot = ParFileLoad("fuzz.ptl", kind, nullptr);
    if (!parfuzz::TablesSound()) return -1;
    if (slot < 0) return VxParticleTypeCount == 1 && ParPlacementCount == 0 ? 0 : -1;
    ParListStartPending(slot);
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
