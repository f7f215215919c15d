#pragma once
// When the start-up reached the first level load, how long that load took
// and how long the level's frames take, for the timing report that
// BRINDLEMARK_TIMES asks for (see loadtimes.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 LOAD_TIMES_FRAMES = 4096;  // level frames kept; later ones are not counted

// The program's entry (main thread), before anything is started.
void LoadTimesProgramStart();
// The first level load's job begins and ends (whichever thread runs it);
// later loads are not the start-up's and change nothing.
void LoadTimesLevelBegin();
void LoadTimesLevelEnd();
// A level frame ended (main thread): the time since the previous one is kept.
void LoadTimesFrameEnd();

struct LoadTimes {
    f64 startupMs;   // program entry to the first level load; -1 before it
    f64 levelMs;     // the first level load; -1 until it ends
    f64 frameMs;     // median of the level frames kept; -1 with none
    u32 frames;      // level frames kept
};
LoadTimes LoadTimesGet();
// Forgets every mark (tests).
void LoadTimesReset();
