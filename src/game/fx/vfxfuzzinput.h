#pragma once
// One input of the VFX script fuzzer, shared by the fuzz target, its seed
// writer and the test that replays its corpus. The first byte says how to
// read (bit 0 editable, bit 1 with the game's offers of a cut-scene, a
// parameter and a game function); the rest is "VFX.cfg", read into a fresh
// VFX state in low memory. An accepted script must hold what the reader
// promises (counts, kinds and records inside their tables, numbers in
// range); every sequence is then played for a few frames, with the special
// objects placed as the draw pass places them, and the script is written
// back over the file and must read again to the same sequences and keys.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/fx/vfxcutscene.h"
#include "game/fx/vfxdraw.h"
#include "game/fx/vfxplayer.h"
#include "game/fx/vfxscript.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

namespace vfxfuzz {

constexpr size_t kMemoryBytes = 2u << 20;
constexpr int kFrames = 12;
constexpr f32 kFrame = 1.0f / 30.0f;

inline void Mark(const VuMtx*) {}

// What the game may offer, one of each.
inline VfxHooks Offers() {
    VfxHooks h{};
    h.cutsceneCount = [] { return 1; };
    h.cutsceneInfo = [](int, const char** name, CutsceneDescription** value) {
        static int description;
        *name = "intro";
        *value = reinterpret_cast<CutsceneDescription*>(&description);
    };
    h.paramCount = [] { return 1; };
    h.paramInfo = [](int, const char** name, VfxParam** value) {
        static int param;
        *name = "Heat";
        *value = reinterpret_cast<VfxParam*>(&param);
    };
    h.callbackCount = [] { return 1; };
    h.callbackInfo = [](int, const char** name, VfxCallback* value) {
        *name = "Mark";
        *value = Mark;
    };
    return h;
}

// A cut-scene player that builds nothing but a counter in the block, and
// ends each instance after a few frames.
inline VfxCutsceneOps Player() {
    VfxCutsceneOps c{};
    c.create = [](CutsceneDescription*, const char*, u8** cursor) -> CutsceneInstance* {
        int* frames = reinterpret_cast<int*>(*cursor);
        *frames = 4;
        return reinterpret_cast<CutsceneInstance*>(frames);
    };
    c.isFinished = [](CutsceneInstance* i) { return --*reinterpret_cast<int*>(i) <= 0 ? 1 : 0; };
    c.timeRemaining = [](CutsceneInstance* i) { return (f32)*reinterpret_cast<int*>(i) * kFrame; };
    return c;
}

inline u8* Memory() {
    static u8* memory = [] {
        VxSineTableInit();
        return static_cast<u8*>(VxLowHeapAlloc(kMemoryBytes));
    }();
    return memory;
}

// A fresh state, as a new run has it; the cursor it leaves.
inline u8* Fresh(bool offers) {
    VfxReset();
    VfxForget();
    u8* cursor = Memory();
    std::memset(cursor, 0, kMemoryBytes);
    VfxInit(&cursor, Memory() + kMemoryBytes, 2, 2048, 0);
    if (offers) {
        const VfxHooks h = Offers();
        VfxSetHooks(&h);
    }
    const VfxCutsceneOps c = Player();
    VfxSetCutsceneOps(&c);
    return cursor;
}

inline bool Finite(f32 v) { return std::isfinite(v); }

// Whether the tables keep what the reader promises.
inline bool TablesSound() {
    const VfxState* s = g_vfxState;
    if (!s || s->sequenceCount < 0 || s->sequenceCount > VFX_MAX_SEQUENCES) return false;
    if (s->animCount < 0 || s->animCount > VFX_SPECIAL_ANIMS || s->specialCount > VFX_SPECIAL_HANDLES) return false;
    if (s->cutsceneNameCount < 0 || s->cutsceneNameCount > VFX_CUTSCENE_NAMES) return false;
    for (s16 i = 0; i < s->sequenceCount; ++i) {
        const VfxSequence& q = s->sequences[i];
        if (q.keyCount < 0 || q.keyCount > VFX_MAX_KEYS || (q.keyCount && !q.keys)) return false;
        if (q.name[VFX_NAME_KEPT] != 0 || !Finite(q.time)) return false;
        for (int k = 0; k < q.keyCount; ++k) {
            const VfxKey& key = q.keys[k];
            if (key.kind < 0 || key.kind >= VFX_KEY_KINDS || !Finite(key.time)) return false;
            for (f32 v : key.matrix.m)
                if (!Finite(v)) return false;
            if (key.anim && (key.kind != VFX_KEY_SPECIAL || key.anim < s->anims || key.anim >= s->anims + s->animCount))
                return false;
            if (key.kind == VFX_KEY_SPECIAL && key.item.special &&
                (key.item.special < s->specials || key.item.special >= s->specials + s->specialCount))
                return false;
        }
    }
    return true;
}

// Sequences as counts and names, to compare two reads.
inline std::string Shape() {
    std::string shape;
    for (s16 i = 0; g_vfxState && i < g_vfxState->sequenceCount; ++i) {
        const VfxSequence& q = g_vfxState->sequences[i];
        shape += q.name;
        shape += ':';
        for (int k = 0; k < q.keyCount; ++k) shape += (char)('0' + q.keys[k].kind);
        shape += '\n';
    }
    return shape;
}

inline bool Put(const std::string& path, const u8* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

inline void Play() {
    const s16 n = g_vfxState->sequenceCount;
    for (s16 i = 0; i < n; ++i) {
        VuMtx at = VxMtxIdentity;
        at.m[12] = (f32)i;
        const s32 slot = VfxPlay(i, &at);
        if (slot >= 0 && (i & 1)) VfxSetMatrix(slot, &at);
    }
    for (int f = 0; f < kFrames; ++f) {
        VfxUpdate(f == 3 ? 0.0f : kFrame);
        for (s32 i = 0; i < VFX_SLOTS; ++i) {
            const VfxSlot* s = VfxSlotGet(i);
            const VfxSequence* q = VfxSequenceGet(s->sequence);
            for (int e = 0; q && e < VFX_SLOT_ENTRIES; ++e) {
                if (!s->specials[e] || s->specialKeys[e] < 0 || s->specialKeys[e] >= q->keyCount) continue;
                VuMtx w;
                VfxSpecialWorld(&q->keys[s->specialKeys[e]], s, &w);
                (void)VfxSpecialOpacity(&q->keys[s->specialKeys[e]], s->time);
            }
        }
    }
    VfxReset();
}

}  // namespace vfxfuzz

// -1 when the reader or the writer broke what they promise, 0 for a refused
// script, 1 for an accepted one. folder: a host folder that is the data
// folder.
inline int VfxFuzzRun(const u8* data, size_t size, const std::string& folder) {
    if (size < 1) return 0;
    const u32 editable = data[0] & 1;
    const bool offers = (data[0] & 2) != 0;
    u8* const end = vfxfuzz::Memory() + vfxfuzz::kMemoryBytes;
    u8* cursor = vfxfuzz::Fresh(offers);
    if (!vfxfuzz::Put(folder + "/VFX.cfg", data + 1, size - 1)) return 0;
    OsPathCacheFlush();
    if (!VfxScriptRead("VFX.cfg", &cursor, end, editable)) return g_vfxState->sequenceCount == 0 ? 0 : -1;
    if (!vfxfuzz::TablesSound()) return -1;
    const std::string shape = vfxfuzz::Shape();
    vfxfuzz::Play();
    if (!VfxScriptWrite(nullptr)) return -1;
    cursor = vfxfuzz::Fresh(offers);
    if (!VfxScriptRead("VFX.cfg", &cursor, end, editable)) return -1;
    if (!vfxfuzz::TablesSound() || vfxfuzz::Shape() != shape) return -1;
    VfxReset();
    VfxSetCutsceneOps(nullptr);
    return 1;
}
