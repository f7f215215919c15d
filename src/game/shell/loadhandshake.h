#pragma once
// The hand-shake between the loader on the worker and the loading screen on
// the main thread: each word is written by one side and polled by the other
// (release on write, acquire on read). The level's modules step the progress
// while they load, so these sit below everything that loads. What else a
// loader job may touch, and how it hands the rest to the main thread,
// loadhandshake.cpp says.
#include <atomic>

#include "vx2api/vxcore/vxtypes.h"

constexpr u32 LOAD_PROGRESS_STEP = 10000;

extern std::atomic<u32> g_loadDone;         // the loader: the level is loaded
extern std::atomic<u32> g_loadAcknowledge;  // the screen: the loader may finish
extern std::atomic<u32> g_loadJobFinished;  // the job's completion
extern std::atomic<u32> g_loadProgress;
extern std::atomic<const char*> g_loadStage;
extern std::atomic<u32> g_globalInitPending;

inline bool LoaderDone() { return g_loadDone.load(std::memory_order_acquire) != 0; }
void LoaderProgress();              // progress += 10000
void LoaderStage(const char* text);
