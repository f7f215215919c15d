#pragma once
// One run of the configuration reader over arbitrary bytes, shared by the
// libFuzzer target and the corpus replay test. The first byte picks the
// table (bit 0: the LevelLocal table, else the main file's top table) and
// the data generation (bit 1: next-generation, which switches the PLATFORM
// blocks) and whether the text is read as the file "self.cfg" of the data
// folder (bit 2), whose INCLUDE lines may so name the file itself; the rest
// is the text. After the read the level list is resolved,
// every listed level is set up, rewards are earned and reset, and the
// compiled copy of the text is made and read as well.
//
// Setup names a private data folder holding a few files that INCLUDE lines
// of the seeds name, so that included reading runs too; names outside it
// are refused by the reader.
#include <filesystem>
#include <fstream>
#include <string>

#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/configwriter.h"
#include "game/shell/gabilevels.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelprogress.h"
#include "game/shell/levelstate.h"
#include "game/shell/scorepoints.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace configfuzz {

constexpr u32 kHeapSize = 1u << 20;
alignas(16) inline u8 g_heap[kHeapSize];
inline void* g_storeStart = nullptr;
inline std::string g_folder;
inline s64 g_sink = 0;

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// The data folder and its included files; call once before RunOne.
inline void Setup(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    g_folder = folder;
    WriteText(fs::path(folder) / "a.inc", "PATH levels\\a\nSCENE a1 a2\nEXTRATHING Rain 2\nINCLUDE b.inc\n");
    WriteText(fs::path(folder) / "b.inc", "ENDLEVEL\nLEVEL from_b\nENDLEVEL\n");
    WriteText(fs::path(folder) / "levels" / "a" / "LevelLocal.cfg",
              "ScorePoints CAR_TAXI\nHealth 3\nEndScorePoints\nGABILEVELS\nLEVEL 2\nCLAMPEDSCORE 0.5\nENDLEVEL\n"
              "ENDGABILEVELS\n");
    OsPathCacheFlush();
    VxFileSetDataPath(folder.c_str());
    g_storeStart = ConfigStoreCursor();
}

inline void Reset() {
    MainHeapUse(g_heap, kHeapSize);
    ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
    ConfigStoreSetCursor(g_storeStart);
    LevelListReset();
    LevelDefReset();
    GabiLevelsReset();
    ScorePointsInit();
    g_currentLevel = nullptr;
    g_levelState.startLevelName = nullptr;
}

inline void Exercise() {
    LevelsAvailResolve();
    if (const LevelsAvailRecord* a = g_levelsAvail) {
        for (s32 i = -1; i <= a->levelCount; ++i) LevelSetUp(i, LevelHeapCursorAddress(), g_mainHeapEnd);
        g_sink += LevelSetOfIndex(a->levelCount / 2) + LevelIndexByNameChecked(g_levelState.startLevelName);
    }
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) {
        g_currentLevel = r;
        GabiRewardBlock* b = &r->rewards;
        g_sink += GabiRewardCount(b) + (s64)GabiRewardTypeList(b)[0];
        for (u32 t = 0; t <= GABI_REWARD_NONE + 1; ++t) {
            GabiRewardSetEarned(b, t, true, false);
            g_sink += (s64)GabiRewardTiming(b, t, t);
        }
        VxVec p = {0.0f, 0.0f, 0.0f};
        for (s32 z = 0; z < LEVEL_ZONES; ++z) g_sink += LevelZoneContainsXZ(&p, z) + LevelZoneTakeSlot(z);
        if (r->dataPath) LevelLocalRead(r->dataPath);
        ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
    }
    LevelProgressReset();
    g_currentLevel = nullptr;
}

inline void RunOne(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return;
    u8 mode = data[0];
    ++data;
    --size;
    g_levelState.gameFlags = (mode & 2) ? GAME_FLAG_NEXTGEN : 0;
    const VxFParCmd* table = (mode & 1) ? LevelLocalTable() : ConfigTopTable();
    Reset();
    if (mode & 4) {
        WriteText(std::filesystem::path(g_folder) / "self.cfg", std::string((const char*)data, size));
        OsPathCacheFlush();
        ReadConfigFile("self.cfg", table);
    } else {
        ReadConfigMemory(data, (u32)size, table);
    }
    Exercise();
    std::string compiled;
    if (size && ConfigCompileText(data, (u32)size, &compiled) && !compiled.empty()) {
        Reset();
        ReadConfigMemory(compiled.data(), (u32)compiled.size(), table);
        Exercise();
    }
    g_levelState.gameFlags = 0;
}

}  // namespace configfuzz
