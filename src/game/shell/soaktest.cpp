// Soak test and memory watch.
//
// The soak test runs from start-up once the "soaktest" or "soaktest2" option
// switched it on: after ten seconds of a level it writes "SoakLog.txt" (each
// listed level's heap use at its last load) and requests the next level of
// its list. It walks the list in which the option found its start index:
// "soaktest2" names each level three times in a row, and a name that is the
// level being played, or that the level list does not hold, is passed over,
// so the walk neither stalls on a repeated name nor reloads the level it is
// in. When no entry can be switched to, it waits.
//
// The memory-watch report lists the heap's size, free space and every memory
// mark with its size and its place in the heap; places are offsets from the
// heap base, so the report of one build and command line is the same text on
// every run. It is written once per build and command line: a report that
// exists already is left alone.
#include "game/shell/soaktest.h"

#include <cstdio>

#include "game/shell/framestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levellist.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/shell/options.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxfile.h"

SoakState g_soak = {0, 0.0f, SOAK_STATE_START, 0};

namespace {

constexpr f32 kMegabyte = 1048576.0f;
constexpr f32 kKilobyte = 1024.0f;
bool g_soakIndexTaken = false;

const char* const* ActiveList() { return g_soakLevelListInUse ? g_soakLevelListInUse : g_soakLevelList; }

int ListLength(const char* const* list) {
    int n = 0;
    while (list[n]) ++n;
    return n;
}

u32 HeapOffset(uintptr_t address) {
    return address >= (uintptr_t)g_mainHeapBase ? (u32)(address - (uintptr_t)g_mainHeapBase) : 0;
}

// Writes the file through the atomic writer: the old file stays unless the
// new one is whole.
template <typename Body>
void WriteText(const char* name, Body body) {
    VxFileHandle h = VxFileBeginAtomic(name);
    if (!h) return;
    if (body(h))
        VxFileCommit(h);
    else
        VxFileClose(h);
}

}  // namespace

void SoakTestReset() {
    g_soak = SoakState{0, 0.0f, SOAK_STATE_START, 0};
    g_soakIndexTaken = false;
}

void SoakTestStep() {
    const LevelState& ls = g_levelState;
    if (!ls.levelList || !ls.soakTest) return;
    if (!g_soakIndexTaken) {
        g_soak.listIndex = g_soakStartIndex;
        g_soakIndexTaken = true;
    }
    if (g_soak.timer > 0.0f) {
        g_soak.timer -= GameFrameTime;
        return;
    }
    if (g_soak.state == SOAK_STATE_START) {
        g_soak.timer = SOAK_LEVEL_TIME;
        g_soak.state = SOAK_STATE_CHOOSE;
        return;
    }
    if (g_soak.state != SOAK_STATE_CHOOSE) return;
    const char* const* list = ActiveList();
    const int n = ListLength(list);
    for (int tries = 0; tries < n; ++tries) {
        if (g_soak.listIndex < 0 || g_soak.listIndex >= n) g_soak.listIndex = 0;
        const s32 level = LevelIndexByName(list[g_soak.listIndex]);
        if (level < 0 || level == ls.currentLevelIndex) {
            ++g_soak.listIndex;
            continue;
        }
        SoakLogWrite();
        LevelRequestByIndex(level);
        ++g_soak.listIndex;
        ++g_soak.levelsSoFar;
        g_soak.state = SOAK_STATE_START;
        return;
    }
}

void SoakLogWrite() {
    WriteText("SoakLog.txt", [](VxFileHandle h) {
        bool ok = VxFilePrintf(h, "NumLevels SoFar %d\r\n", g_soak.levelsSoFar) > 0;
        const LevelsAvailRecord* avail = g_levelsAvail;
        const int count = avail ? (avail->levelCount < LEVELS_AVAIL_MAX ? avail->levelCount : LEVELS_AVAIL_MAX) : 0;
        for (int i = 0; i < count && ok; ++i) {
            const LevelRecord* r = avail->records[i];
            if (!r) continue;
            const char* name = r->name ? r->name : "";
            const u32 used = r->levelHeapUsed;
            if (used)
                ok = VxFilePrintf(h, "%-24s: Used - [0x%08x] [%02.2fMB] Avail - [%-4.2fKB]\r\n", name, used,
                                  (f32)used / kMegabyte, ((f32)g_mainHeapSize - (f32)used) / kKilobyte) > 0;
            else
                ok = VxFilePrintf(h, "%-24s:\r\n", name) > 0;
        }
        return ok;
    });
}

void MemWatchSizes(f32* size, f32* free, f32* unaccounted) {
    const LevelState& ls = g_levelState;
    const u32 heapFree = (u32)((uintptr_t)g_mainHeapEnd - (uintptr_t)g_heapCursor);
    u32 marked = 0;
    const int marks = ls.memMarkCount < LEVEL_MARK_MAX ? ls.memMarkCount : LEVEL_MARK_MAX;
    for (int i = 0; i < marks; ++i) marked += ls.marks[i].used;
    *size = (f32)g_mainHeapSize;
    *free = (f32)heapFree;
    *unaccounted = (f32)g_mainHeapSize - (f32)heapFree - (f32)marked;
}

void MemWatchFileName(char* out, int size, const char* commandLine) {
    std::snprintf(out, (size_t)size, "%s %s %X.txt", SHELL_BUILD_DATE, SHELL_BUILD_TIME,
                  NameHashPlain(commandLine ? commandLine : ""));
    for (char* p = out; *p; ++p)
        if (*p == ':' || *p == ' ') *p = '_';
}

void MemWatchDump() {
    char name[MEMWATCH_NAME_SIZE], path[MEMWATCH_NAME_SIZE + 16];
    const char* commandLine = GetCommandLineText();
    MemWatchFileName(name, sizeof name, commandLine);
    std::snprintf(path, sizeof path, "MemWatch\\%s", name);
    if (VxFileHandle existing = VxFileOpen(path, VX_FILE_MODE_READ)) {
        VxFileClose(existing);  // one report per build and command line
        return;
    }
    WriteText(path, [commandLine](VxFileHandle h) {
        f32 size, free, unaccounted;
        MemWatchSizes(&size, &free, &unaccounted);
        bool ok = VxFilePrintf(h, "%s\r\n", commandLine ? commandLine : "") > 0;
        ok = ok && VxFilePrintf(h, "Size %1.2fM Free %1.2fM Unac %1.1fM\r\n\r\n", size / kMegabyte, free / kMegabyte,
                                unaccounted / kMegabyte) > 0;
        const LevelState& ls = g_levelState;
        const int marks = ls.memMarkCount < LEVEL_MARK_MAX ? ls.memMarkCount : LEVEL_MARK_MAX;
        u32 previous = 0;
        for (int i = 0; i < marks && ok; ++i) {
            const LevelStateMemMark& m = ls.marks[i];
            const u32 start = HeapOffset(m.start), stop = HeapOffset(m.stop);
            const s64 gap = (s64)start - (s64)previous;
            if (gap == 0)
                ok = VxFilePrintf(h, "%-24s [%7.1fk]%-20s [0x%08x -> 0x%08x]\r\n", m.name, m.used / kKilobyte, " ",
                                  start, stop) > 0;
            else
                ok = VxFilePrintf(h, "%-24s [%7.1fk]    Unac{%7.1fk}%-2s [0x%08x -> 0x%08x]\r\n", m.name,
                                  m.used / kKilobyte, (f32)gap / kKilobyte, " ", start, stop) > 0;
            previous = stop;
        }
        return ok;
    });
}

void SoakTestInstallHooks() {
    ShellLevelHooks h = g_shellLevel;
    if (!h.memWatchDump) h.memWatchDump = MemWatchDump;
    if (!h.soakTestStep) h.soakTestStep = SoakTestStep;
    ShellSetLevelHooks(&h);
}
