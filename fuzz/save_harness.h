#pragma once
// One run of the save payload reader over arbitrary bytes, shared by the
// libFuzzer target, its seed writer and the corpus replay test. Setup reads
// a fixed configuration once: six levels in a LEVELSAVAIL list and a few
// bonus items, so that the per-level and bonus chunks have records to land
// on. Each run starts from a new game's progress. The first byte picks how
// the rest is read: bit 0 set, copied into the 8180-byte payload buffer (cut
// or padded with zeros, as a slot file fills it) and read by SaveRead;
// clear, read in place by SaveReadPayload over exactly its bytes, so a read
// past them is caught. Bit 1: after a payload that loads, it is written
// again and that payload must load too.
//
// A refused payload must leave every field that a payload carries as it
// was; the run aborts otherwise, and when a written payload does not load.
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/shell/altskins.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/completion.h"
#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/gabilevels.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmenu.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/savepayload.h"
#include "game/shell/savepayload_testkit.h"
#include "game/shell/scorepoints.h"
#include "game/shell/shellhooks.h"
#include "pc/pcconfig.h"

namespace savefuzz {

constexpr u32 kHeapSize = 1u << 20;
alignas(16) inline u8 g_heap[kHeapSize];
inline s64 g_sink = 0;

constexpr const char* kLevels[] = {"city", "LumrCityBoss", "hexamar", "hexamarMrvi", "qatar", "airbase"};
constexpr int kLevelCount = 6;

inline std::string ConfigText() {
    std::string t;
    for (const char* n : kLevels) t += std::string("LEVEL ") + n + "\nENDLEVEL\n";
    t += "LEVELSAVAIL game\nLEVELSET story\n";
    for (const char* n : kLevels) t += std::string("LEVEL ") + n + " x\n";
    t += "ENDLEVELSAVAIL\n"
         "BonusContent\n"
         "Begin Submission Image\nMissionCount 2\nEnd\n"
         "Begin MultiMissions Image\nMission Hexamar\nMission HexamarMrvi\nEnd\n"
         "Begin Missions Movie\nMission Qatar\nEnd\n"
         "Begin VyriumCubes Character\nCubeCount 10\nEnd\n"
         "Begin Missions Character\nName Velkrys\nMission city\nEnd\n"
         "EndBonusContent\n";
    return t;
}

// The configuration and a new game's progress; call once before RunOne.
inline void Setup() {
    ShellClearAllHooks();
    MainHeapUse(g_heap, kHeapSize);
    ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
    LevelListReset();
    LevelDefReset();
    GabiLevelsReset();
    ScorePointsInit();
    ConfigClearReaders();
    g_currentLevel = nullptr;
    progresstest::ResetProgressState();
    CompletionInstall();
    BonusContentInstall();
    CheatsInstall();
    BonusContentGet();
    const std::string text = ConfigText();
    ReadConfigMemory(text.data(), (u32)text.size(), ConfigTopTable());
    LevelsAvailResolve();
    SaveNewGameReset();
}

// Back to a new game's progress between runs (cheats and hints included).
inline void NewGame() {
    CheatStateReset(&g_cheatState);
    AlternateSkinsReset();
    g_gameState.flags = 0;
    g_levelState.debugBits = 0;
    g_levelState.gameFlags = 0;
    SaveNewGameReset();
    SaveOptionsDefaults();
}

inline SaveReadResult RunOne(const u8* data, size_t size) {
    if (size < 1) return SAVE_READ_NO_END;
    const u8 mode = data[0];
    NewGame();
    const std::string before = progresstest::DescribeProgress();
    SaveReadResult result;
    if (mode & 1) {
        const size_t n = size - 1 < SAVE_PAYLOAD_SIZE ? size - 1 : SAVE_PAYLOAD_SIZE;
        std::memset(g_saveData.payload, 0, SAVE_PAYLOAD_SIZE);
        std::memcpy(g_saveData.payload, data + 1, n);
        result = SaveRead();
    } else {
        result = SaveReadPayload(data + 1, (u32)(size - 1 > 0xFFFFFFFFu ? 0xFFFFFFFFu : size - 1));
    }
    if (result != SAVE_READ_OK) {
        if (progresstest::DescribeProgress() != before) std::abort();  // a refusal changed the progress
        return result;
    }
    g_sink += CompletionPercent();
    if (mode & 2) {
        if (!SaveWrite() || SaveRead() != SAVE_READ_OK) std::abort();  // what we write must load
    }
    return result;
}

}  // namespace savefuzz
