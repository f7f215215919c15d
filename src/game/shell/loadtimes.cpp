// loadtimes: the marks behind the timing report.
//
// The report answers three questions about a run: how long the program
// took from its entry to the first level load, how long that load took, and
// what a level frame costs (the median of the intervals between level frame
// ends, so that the first frames' one-off work and the odd descheduled frame
// do not move it). Times come from the performance counter.
//
// Threads: the program's entry and the frames are marked on the main thread;
// the level load on the loader's thread. The load's marks are atomic words,
// and the main thread reads them only once the loader has said it is done
// (the hand-shake's release and acquire), so what it reads is whole.
#include "game/shell/loadtimes.h"

#include <algorithm>
#include <atomic>

#include "platform/os/osthread.h"

namespace {

std::atomic<u64> g_programStart{0};
std::atomic<u64> g_levelBegin{0};
std::atomic<u64> g_levelEnd{0};
u64 g_lastFrame;
u32 g_frameCount;
u64 g_frameTicks[LOAD_TIMES_FRAMES];

f64 Ms(u64 ticks) { return (f64)ticks * 1000.0 / (f64)OsPerfFrequency(); }

}  // namespace

void LoadTimesProgramStart() { g_programStart.store(OsPerfCounter(), std::memory_order_relaxed); }

void LoadTimesLevelBegin() {
    u64 none = 0;
    g_levelBegin.compare_exchange_strong(none, OsPerfCounter(), std::memory_order_relaxed);
}

void LoadTimesLevelEnd() {
    u64 none = 0;
    if (g_levelBegin.load(std::memory_order_relaxed) != 0)
        g_levelEnd.compare_exchange_strong(none, OsPerfCounter(), std::memory_order_relaxed);
}

void LoadTimesFrameEnd() {
    const u64 now = OsPerfCounter();
    if (g_lastFrame != 0 && g_frameCount < LOAD_TIMES_FRAMES) g_frameTicks[g_frameCount++] = now - g_lastFrame;
    g_lastFrame = now;
}

LoadTimes LoadTimesGet() {
    LoadTimes t{-1.0, -1.0, -1.0, g_frameCount};
    const u64 start = g_programStart.load(std::memory_order_relaxed);
    const u64 begin = g_levelBegin.load(std::memory_order_relaxed);
    const u64 end = g_levelEnd.load(std::memory_order_relaxed);
    if (start && begin) t.startupMs = Ms(begin - start);
    if (begin && end) t.levelMs = Ms(end - begin);
    if (g_frameCount) {
        u64 sorted[LOAD_TIMES_FRAMES];
        std::copy(g_frameTicks, g_frameTicks + g_frameCount, sorted);
        std::nth_element(sorted, sorted + g_frameCount / 2, sorted + g_frameCount);
        t.frameMs = Ms(sorted[g_frameCount / 2]);
    }
    return t;
}

void LoadTimesReset() {
    g_programStart.store(0, std::memory_order_relaxed);
    g_levelBegin.store(0, std::memory_order_relaxed);
    g_levelEnd.store(0, std::memory_order_relaxed);
    g_lastFrame = 0;
    g_frameCount = 0;
}
