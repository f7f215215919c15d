// configmain: the main configuration file: its top keyword table and the
// start-up's read of it (the compiled copy or the text).
//
// The top table's LEVEL, GLOBAL and LEVELSAVAIL rows read the level
// definitions and the level list, so the table sits above them; the reader
// it drives (configfile.cpp) knows no block of its own but INCLUDE and the
// rows of later subsystems. See configfile.cpp for the compiled copy's room
// at the top of the heap and for the threads.
#include "game/shell/configmain.h"

#include <cstdio>

#include "game/shell/configfile.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

void LevelRow(VxFPar* parser, void*) { LevelBlockRead(parser); }
void GlobalRow(VxFPar* parser, void*) { GlobalBlockRead(parser); }
void LevelsAvailRow(VxFPar* parser, void* arg) { LevelsAvail(parser, arg); }

const VxFParCmd kTopTable[CONFIG_TOP_ROWS + 1] = {
    {"INCLUDE", ConfigInclude},
    {"LEVEL", LevelRow},
    {"LEVELSAVAIL", LevelsAvailRow},
    {"GLOBAL", GlobalRow},
    {"CREATURE", ConfigReaderRow<CONFIG_READERS_MAIN, 0>},
    {"Explosion", ConfigReaderRow<CONFIG_READERS_MAIN, 1>},
    {"BuildingDamage", ConfigReaderRow<CONFIG_READERS_MAIN, 2>},
    {"Weapon", ConfigReaderRow<CONFIG_READERS_MAIN, 3>},
    {"ForceProjectiles", ConfigReaderRow<CONFIG_READERS_MAIN, 4>},
    {"PercentComplete", ConfigReaderRow<CONFIG_READERS_MAIN, 5>},  // the completion weights: StandardLevels ...
    {"Projectile", ConfigReaderRow<CONFIG_READERS_MAIN, 6>},
    {"IMPACT", ConfigReaderRow<CONFIG_READERS_MAIN, 7>},
    {"BonusContent", ConfigReaderRow<CONFIG_READERS_MAIN, 8>},
    {nullptr, nullptr},
};

}  // namespace

int ReadCompiledCfg(u8** cursor, u8* end, const char* name) {
    if (!name || !cursor || !*cursor || !end) return 0;
    char compiled[VX_FPAR_NAME_SIZE];
    int n = std::snprintf(compiled, sizeof compiled, "%sc", name);
    if (n <= 0 || n >= (int)sizeof compiled) return 0;
    ConfigAllocSet(cursor, end);

    // The copy goes at the top of the free space, taking only the room it
    // needs, so the records below it keep the rest; it never lies over what
    // the cursor has already handed out.
    s64 size = VxFileSize(compiled);
    if (size <= 0) return 0;
    if (size > (s64)CONFIG_COMPILED_MAX) {
        VX_WARNING("%s holds %lld bytes, more than the %u the compiled copy may take: the text is read instead",
                   compiled, (long long)size, CONFIG_COMPILED_MAX);
        return 0;
    }
    uintptr_t low = ((uintptr_t)*cursor + LEVEL_HEAP_ALIGN - 1) & ~(uintptr_t)(LEVEL_HEAP_ALIGN - 1);
    uintptr_t high = (uintptr_t)end & ~(uintptr_t)(LEVEL_HEAP_ALIGN - 1);
    uintptr_t room = ((uintptr_t)size + LEVEL_HEAP_ALIGN - 1) & ~(uintptr_t)(LEVEL_HEAP_ALIGN - 1);
    if (high <= low || high - low < room) {
        VX_WARNING("no room in the heap for %s (%lld bytes): the text is read instead", compiled, (long long)size);
        return 0;
    }
    u8* buffer = reinterpret_cast<u8*>(high - room);
    int loaded = VxFileLoadBuffer(compiled, buffer, (int)room);
    if (loaded <= 0) return 0;

    bool mainHeap = (end == g_mainHeapEnd);
    ConfigAllocSet(cursor, buffer);
    if (mainHeap) g_mainHeapEnd = buffer;
    ReadConfigMemory(buffer, (u32)loaded, ConfigTopTable());
    if (mainHeap) g_mainHeapEnd = end;
    ConfigAllocSet(cursor, end);
    return 1;
}

void ConfigReadMain(const char* name, int compiledFirst) {
    u8** cursor = g_configCursor ? g_configCursor : LevelHeapCursorAddress();
    u8* end = g_configEnd ? g_configEnd : g_mainHeapEnd;
    if (compiledFirst && ReadCompiledCfg(cursor, end, name)) return;
    ConfigAllocSet(cursor, end);
    ReadConfigFile(name, ConfigTopTable());
}

const VxFParCmd* ConfigTopTable() { return kTopTable; }
