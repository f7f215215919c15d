#pragma once
// One run of the VFX remap reader over arbitrary bytes, shared by the
// libFuzzer target, its seed writer and the corpus replay test: the bytes
// are a whole "VFXRemap.cfg" in a private data folder, read into a level's
// table against a fixed effect set of four sequences. Afterwards every entry
// must be unbound or hold a sequence of the set, and play as that sequence;
// the run aborts otherwise. RunOne answers how many names were bound.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/shell/fxhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

namespace vfxremapfuzz {

// The effect set: sequence k is found as 3 k + 1, in any case.
inline const char* const kSequences[] = {"blast", "Sparks_Small", "smoke", "FLASH"};
constexpr int kSequenceCount = 4;
inline std::string g_folder;

inline s32 Find(const char* name) {
    for (int k = 0; name && k < kSequenceCount; ++k)
        if (VxStrICmp(name, kSequences[k]) == 0) return 3 * k + 1;
    return -1;
}

// The data folder and the effect set's hooks; call once before RunOne.
inline void Setup(const std::string& folder) {
    std::filesystem::create_directories(folder);
    g_folder = folder;
    VxFileSetDataPath(folder.c_str());
    ShellFxHooks fx = g_shellFx;
    fx.vfxSequenceFind = Find;
    fx.vfxPlay = [](s32 sequence, const VuMtx*) -> s32 { return sequence; };
    ShellSetFxHooks(&fx);
}

inline int RunOne(const u8* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::ofstream(std::filesystem::path(g_folder) / "VFXRemap.cfg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    OsPathCacheFlush();
    static VfxRemapTable table;
    table = VfxRemapTable{};
    for (s32& i : table.sequenceIndex) i = -1;
    void* saved = g_levelState.vfxRemapTable;
    g_levelState.vfxRemapTable = &table;
    VfxRemapLoad();
    g_levelState.vfxRemapTable = saved;
    int bound = 0;
    const VuMtx m = VxMtxIdentity;
    for (s32 i = 0; i < VFX_NAME_COUNT; ++i) {
        const s32 s = table.sequenceIndex[i];
        if (s == -1) {
            if (VfxRemapPlay(&table, i, &m) != -1) std::abort();
            continue;
        }
        if (s < 1 || s > 3 * (kSequenceCount - 1) + 1 || (s - 1) % 3 != 0) std::abort();
        if (VfxRemapPlay(&table, i, &m) != s) std::abort();
        ++bound;
    }
    if (VfxRemapPlay(&table, VFX_NAME_COUNT, &m) != -1 || VfxRemapPlay(&table, -1, &m) != -1) std::abort();
    return bound;
}

}  // namespace vfxremapfuzz
