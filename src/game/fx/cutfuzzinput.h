#pragma once
// One input of the cut-scene fuzzer, shared by the fuzz target, its seed
// writer and the test that replays its corpus. The first byte says how the
// rest is read: bit 0 as a pack member in place (else as a loose ".cu2"
// file in the data folder), bit 1 with the loop switch on. An accepted
// description must keep its cursor inside the area; it is then bound
// without a scene, played forwards and backwards for some frames with its
// draw pass, compacted down the area and played again, all inside the area.
// Returns 1 when accepted, 0 when refused, -1 when a promise broke.
#include <cstring>
#include <string>

#include "game/fx/camshake.h"
#include "game/fx/cutplayer.h"
#include "game/fx/cuttracks.h"
#include "platform/os/osfile.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace cutfuzz {

constexpr size_t kAreaBytes = 1u << 20;
constexpr int kFrames = 48;
constexpr f32 kFrame = 1.0f / 30.0f;

inline CutsceneInstance*& Owned() {
    static CutsceneInstance* in;
    return in;
}

inline int Run(const u8* data, size_t size, const std::string& folder) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    ++data, --size;
    static u8 pose[0x4000] __attribute__((aligned(16)));
    u8* poseCursor = pose;
    VxAnimInit(16, &poseCursor);
    CutscenePlayerReset();
    CutsceneSetShakeTable(g_cameraShakeTable);
    CutsceneSetGameHooks(nullptr);
    CutsceneSetVfxHooks([](const char*) { return 1; }, [](s32, const VuMtx*) { return -1; });
    u8* area = static_cast<u8*>(VxLowHeapAlloc(kAreaBytes));
    if (!area) return 0;
    u8* end = area + kAreaBytes;
    u8* cursor = area;
    CutsceneDescription* d = nullptr;
    if (mode & 1) {
        if (size > kAreaBytes / 2) {
            VxLowHeapFree(area);
            return 0;
        }
        std::memcpy(area, data, size);
        cursor = area + ((size + 15) & ~(size_t)15);
        d = CutsceneFromMemory("member", area, (u32)size, &cursor, end);
    } else {
        const std::string path = folder + "/fuzz.cu2";
        OsFile* f = OsFileOpen(path.c_str(), OS_FILE_CREATE);
        if (f) {
            OsFileWrite(f, data, (u32)size);
            OsFileClose(f);
        }
        d = CutsceneLoad("fuzz.cu2", &cursor, end, 0);
    }
    int result = 0;
    if (d) {
        result = 1;
        if (cursor < area || cursor > end) result = -1;
        CutsceneBind(d, nullptr, nullptr, -1);
        CutsceneInstance* in = CutsceneCreate(d, nullptr, nullptr, "fuzz", &cursor, end, 0);
        if (in) {
            if (cursor > end) result = -1;
            in->rate = 30.0f;
            if (mode & 2) in->flags |= CUTI_LOOP;
            CutscenePlay(in, 1);
            for (int i = 0; i < kFrames; ++i) {
                if (i == kFrames / 2) CutscenePlay(in, 0);
                CutsceneUpdateAll(i % 7 == 3, 0, kFrame);
                CutsceneDrawAll(i % 7 == 3);
            }
            CutsceneFinish(in);
            // Moved down the area and played again.
            Owned() = in;
            u8 scratch[64];
            CutsceneCompactBegin(
                scratch, scratch + sizeof scratch, area, end, [](void*) { return Owned(); },
                [](void*, CutsceneDescription* moved, u8** c, u8* e) {
                    Owned() = CutsceneCreate(moved, nullptr, nullptr, "again", c, e, 0);
                    return Owned();
                },
                [](void*) { Owned() = nullptr; });
            CutsceneCompactAdd(&scratch, 1);
            u8* after = CutsceneCompactRun();
            if (after < area || after > end) result = -1;
            if (CutsceneInstance* again = Owned()) {
                again->rate = 30.0f;
                CutscenePlay(again, 1);
                for (int i = 0; i < kFrames / 4; ++i) {
                    CutsceneUpdateAll(0, 0, kFrame);
                    CutsceneDrawAll(0);
                }
                CutsceneRemove(again);
            }
        }
    }
    CutscenePlayerReset();
    VxLowHeapFree(area);
    return result;
}

}  // namespace cutfuzz
