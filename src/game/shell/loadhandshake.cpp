// loadhandshake: the words the level loader on the worker and the loading
// screen on the main thread share (see loadhandshake.h).
#include "game/shell/loadhandshake.h"

std::atomic<u32> g_loadDone{0};
std::atomic<u32> g_loadAcknowledge{0};
std::atomic<u32> g_loadJobFinished{0};
std::atomic<u32> g_loadProgress{0};
std::atomic<const char*> g_loadStage{""};
std::atomic<u32> g_globalInitPending{1};

void LoaderProgress() { g_loadProgress.fetch_add(LOAD_PROGRESS_STEP, std::memory_order_release); }

void LoaderStage(const char* text) { g_loadStage.store(text ? text : "", std::memory_order_release); }
