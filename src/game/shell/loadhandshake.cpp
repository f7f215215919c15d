// loadhandshake: the words the level loader on the worker and the loading
// screen on the main thread share (see loadhandshake.h).
//
// Threads: the loader's contract. Every job of a level load (the level's
// own modules and whatever later ones add) keeps to it:
//   - It may write the level's memory (the heap cursor it is handed, the
//     level heap) and the records it builds: no frame reads them before the
//     hand-shake. The three words are written by one side (a release store)
//     and polled by the other (an acquire load), so what the loader built is
//     seen by the main thread once done is seen.
//   - What a loading frame also reads or writes it reaches under that
//     module's lock: device objects are made and released under the device
//     lock (the call layer's create wrappers and d3dRelease take it; a
//     loader fills or locks what it made inside VxRndrDeviceLockEnter), as
//     the shader and declaration caches are kept; display lists, display
//     scenes, dynamic materials (handed over at their VxMaterialUpdate) and
//     texture-animation registrations meet under the display-list lock; the
//     allocator, files, parsers and reports have locks of their own.
//   - What has no lock is the main thread's, and the job hands the work to
//     it with VxBGOnMainThread: the call runs at the main thread's next frame
//     end while the job waits. The GUI's databank loads and clears, the
//     sound manager's making and its level entry, the controller screen's
//     items, dialogs, pad ports and input mappings hand themselves over so.
//     A handed call never waits for the worker.
//   - What the loading screen shows of the level it loads is chosen by the
//     loader and published by a word of its own (runloop.cpp's images).
//   - With background loading off the job runs on the main thread, and a
//     hand-over runs at once.
#include "game/shell/loadhandshake.h"

std::atomic<u32> g_loadDone{0};
std::atomic<u32> g_loadAcknowledge{0};
std::atomic<u32> g_loadJobFinished{0};
std::atomic<u32> g_loadProgress{0};
std::atomic<const char*> g_loadStage{""};
std::atomic<u32> g_globalInitPending{1};

void LoaderProgress() { g_loadProgress.fetch_add(LOAD_PROGRESS_STEP, std::memory_order_release); }

void LoaderStage(const char* text) { g_loadStage.store(text ? text : "", std::memory_order_release); }
