#pragma once
// Development aids kept in the shipped program: the soak test, which walks a
// fixed list of levels without a player (ten seconds each) and rewrites a
// log of each level's memory use before every switch, and the memory-watch
// report written after each level load.
#include "vx2api/vxcore/vxtypes.h"

constexpr f32 SOAK_LEVEL_TIME = 10.0f;
constexpr s32 SOAK_STATE_START = 0;
constexpr s32 SOAK_STATE_CHOOSE = 4;
constexpr int MEMWATCH_NAME_SIZE = 96;

struct SoakState {
    s32 levelsSoFar;
    f32 timer;
    s32 state;
    s32 listIndex;  // the next entry of the list
};
extern SoakState g_soak;

// Back to the start: the list index from the command line's start index.
void SoakTestReset();
void SoakTestStep();
void SoakLogWrite();
void MemWatchDump();
// The memory-watch file name for the command-line text (without the folder).
void MemWatchFileName(char* out, int size, const char* commandLine);
// The heap's size, free space and the part no mark accounts for, in bytes.
void MemWatchSizes(f32* size, f32* free, f32* unaccounted);

// Fills the shell's level hooks for the soak step and the report.
void SoakTestInstallHooks();
