#pragma once
// The fuzz target's body for the light-set and burnout readers, shared by
// fuzz/rtl_fuzz.cpp, the seed writer and the test that replays the corpus.
// The first byte picks the reader (bit 0: burnout file, else ".rtl" file);
// the rest is the file.
#include <cstring>

#include "gameapi/rtl/burnout.h"
#include "gameapi/rtl/burnoutwriter.h"
#include "gameapi/rtl/rtllightset.h"
#include "gameapi/rtl/rtlwriter.h"
#include "vx2api/vxcore/vxmem.h"

constexpr u8 RTL_FUZZ_LIGHT_SET = 0;
constexpr u8 RTL_FUZZ_BURNOUT = 1;

// A set with a little of everything: lights of several types, a chain of two
// alternate settings, a light past 64 and fog zones.
inline void RtlFuzzSampleSet(RtlLightSet* s) {
    std::memset(s, 0, sizeof *s);
    s->version = RTL_VERSION;
    for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
        RtlLight& l = s->lights[i];
        l.firstAlternate = l.parent = RTL_NO_LINK;
        if (i > 6 && i != 80) continue;
        l.type = (u8)(1 + i % 8);
        l.position = {(f32)(i * 3 - 9), 1.0f, (f32)(i * 2 - 4)};
        l.direction = {0.0f, -1.0f, 0.0f};
        l.colour = {1.0f, 0.5f, 0.25f};
        l.lowColour = {0.1f, 0.1f, 0.1f};
        l.radius = 4.0f + (f32)i;
        l.falloffStart = 1.0f;
        l.highTime = l.randomHighTime = l.lowTime = l.randomLowTime = 0.25f;
        l.blendTimer = 0.5f;
        l.multiplier = i == 2 ? 0.5f : 1.0f;
        l.flags = (u8)(i & 7);
    }
    s->lights[3].firstAlternate = 4;
    s->lights[4].parent = 3;
    s->lights[4].firstAlternate = 5;
    s->lights[5].parent = 4;
    for (int z = 0; z < 3; ++z) {
        RtlFogZone& f = s->fogZones[z];
        f.zoneType = RTL_FOG_SPHERICAL;
        f.radius = 5.0f + (f32)z;
        f.centre = {(f32)z * 4.0f, 0.0f, 0.0f};
        f.fogStart = 10.0f;
        f.fogEnd = 100.0f;
    }
}

inline void RtlFuzzSampleBurnout(BurnoutSet* s, int spots) {
    BurnoutSetInit(s);
    s->threshold = 0.8f;
    s->intensity = 1.1f;
    s->flare = 0.4f;
    for (int i = 0; i < spots && i < BURNOUT_MAX_SPOTS; ++i) {
        s->spots[i].inUse = 1;
        s->spots[i].position = {(f32)i, 0.0f, (f32)-i};
        s->spots[i].radius = 2.0f;
        s->spots[i].falloff = 0.5f;
        s->spots[i].intensity = 1.0f;
        s->usedCount++;
    }
}

namespace rtlfuzz {

inline int RunBurnout(const u8* data, size_t size) {
    BurnoutSet set;
    BurnoutSetInit(&set);
    const int ok = BurnoutReadImage(&set, data, size);
    u32 used = 0;
    for (const BurnoutSpot& s : set.spots) used += s.inUse ? 1 : 0;
    if (used != set.usedCount || used > BURNOUT_MAX_SPOTS) return -1;
    if (set.selected < -1 || set.selected >= BURNOUT_MAX_SPOTS) return -1;
    if (!ok) return used == 0 ? 0 : -1;
    // What is written reads back the same.
    u8 image[BURNOUT_FILE_WRITE_MAX];
    const u32 n = BurnoutWriteImage(&set, BURNOUT_VERSION, image, sizeof image);
    BurnoutSet again;
    BurnoutSetInit(&again);
    if (!n || !BurnoutReadImage(&again, image, n)) return -1;
    if (std::memcmp(again.spots, set.spots, sizeof set.spots) || again.usedCount != set.usedCount) return -1;
    return 1;
}

// Whether the set, written as a version 5 file, loads back with the same
// lights and fog zones (serials and set pointers aside): 1, else -1.
inline int WrittenLoadsBack(const RtlLightSet* set) {
    constexpr u32 kArena = sizeof(RtlLightSet) + sizeof(RtlLightGrid) + RTL_GRID_MAX_CELLS * (1 + RTL_MAX_LIGHTS) + 64;
    static RtlLightSet image;
    LightSetWriteImage(set, RTL_VERSION, &image, sizeof image);
    u8* second = static_cast<u8*>(VX_MEM_ALLOC(kArena));
    u8* at = second;
    const RtlLightSet* again = second ? LightSetLoadImage(&image, sizeof image, &at, second + kArena) : nullptr;
    int result = again && again->version == RTL_VERSION ? 1 : -1;
    for (int i = 0; result == 1 && i < RTL_MAX_LIGHTS; ++i) {
        RtlLight a = set->lights[i], b = again->lights[i];
        a.serial = b.serial = 0;
        a.set = b.set = nullptr;
        if (std::memcmp(&a, &b, sizeof a)) result = -1;
    }
    if (result == 1 && std::memcmp(set->fogZones, again->fogZones, sizeof set->fogZones)) result = -1;
    if (second) VX_MEM_FREE(second);
    return result;
}

inline int RunLightSet(const u8* data, size_t size) {
    // The set, the largest grid and some slack, in low memory.
    constexpr u32 kArena = sizeof(RtlLightSet) + sizeof(RtlLightGrid) + RTL_GRID_MAX_CELLS * (1 + RTL_MAX_LIGHTS) + 64;
    u8* memory = static_cast<u8*>(VX_MEM_ALLOC(kArena));
    if (!memory) return -1;
    u8* cursor = memory;
    RtlLightSet* set = LightSetLoadImage(data, size, &cursor, memory + kArena);
    int result = set && cursor <= memory + kArena ? (set->version == RTL_VERSION ? 1 : 0) : -1;
    if (result == 0 && (set->lights[0].type != RTL_NONE || LightSetGrid(set)->flags)) result = -1;
    if (result == 1) {
        for (const RtlLight& l : set->lights) {
            if (l.firstAlternate != RTL_NO_LINK && l.firstAlternate >= RTL_MAX_LIGHTS) result = -1;
            if (l.parent != RTL_NO_LINK && l.parent >= RTL_MAX_LIGHTS) result = -1;
            if (l.serial == 0 || !(l.multiplier >= 1.0f)) result = -1;
        }
        const RtlLightGrid* g = LightSetGrid(set);
        if (g->flags == RTL_GRID_BUILT) {
            if (g->across < 1 || g->across > RTL_GRID_SIDE || g->down < 1 || g->down > RTL_GRID_SIDE) result = -1;
            for (int c = 0; result == 1 && c < g->across * g->down; ++c) {
                const u8* cell = reinterpret_cast<const u8*>(g) + g->cellOffset[c];
                if (cell < memory || cell + 1 + cell[0] > cursor) result = -1;
                else
                    for (int k = 0; k < cell[0]; ++k)
                        if (cell[1 + k] >= RTL_MAX_LIGHTS || set->lights[cell[1 + k]].type == RTL_NONE) result = -1;
            }
        }
        for (int step = 0; result == 1 && step < 8; ++step) LightSetUpdate(0.07f * (f32)step);
        for (const RtlLight& l : set->lights) LightGridCell(set, &l.position);
        // What is written loads back the same.
        if (result == 1) result = WrittenLoadsBack(set);
    }
    LightSetForget();
    VX_MEM_FREE(memory);
    return result;
}

}  // namespace rtlfuzz

// -1 when a reader broke what it promises (the fuzz target aborts), 0 for a
// refused file, 1 for an accepted one.
inline int RtlFuzzRun(const u8* data, size_t size) {
    if (size < 1) return 0;
    return (data[0] & RTL_FUZZ_BURNOUT) ? rtlfuzz::RunBurnout(data + 1, size - 1)
                                        : rtlfuzz::RunLightSet(data + 1, size - 1);
}
