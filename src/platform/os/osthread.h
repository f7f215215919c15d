#pragma once
// Threads, events, locks and clocks for the engine.
#include <cstddef>
#include <cstdint>

struct OsThread;
struct OsEvent;
struct OsLock;

// Priorities are hints only; the host scheduler decides.
enum OsThreadPriority : int {
    OS_PRIORITY_LOWEST = -2,
    OS_PRIORITY_BELOW_NORMAL = -1,
    OS_PRIORITY_NORMAL = 0,
    OS_PRIORITY_ABOVE_NORMAL = 1,
    OS_PRIORITY_HIGHEST = 2,
};

typedef void (*OsThreadFunc)(void* arg);

// stackSize 0 takes the host default; suspended threads start on OsThreadResume.
OsThread* OsThreadCreate(OsThreadFunc func, void* arg, size_t stackSize, int suspended);
void OsThreadResume(OsThread* thread);
int OsThreadSetPriority(OsThread* thread, OsThreadPriority priority);  // always 1
void OsThreadJoin(OsThread* thread);     // waits for the end and frees the record
void OsThreadDetach(OsThread* thread);   // frees the record; the thread runs on
// Tests: the next count thread creations fail as a host out of threads would.
void OsThreadFailNextCreates(int count);
uint64_t OsThreadCurrentId();
uint64_t OsThreadId(OsThread* thread);
// Affinity is not pinned on the host; reports success and the mask 1.
uint32_t OsThreadSetAffinity(uint32_t mask);

// Events: auto-reset events clear themselves when they release one waiter.
OsEvent* OsEventCreate(int manualReset, int initialState, const char* name);
void OsEventDestroy(OsEvent* event);
void OsEventSet(OsEvent* event);
void OsEventReset(OsEvent* event);
constexpr uint32_t OS_WAIT_INFINITE = 0xFFFFFFFFu;
constexpr int OS_WAIT_TIMEOUT = -1;
// Returns 0 when released, OS_WAIT_TIMEOUT otherwise.
int OsEventWait(OsEvent* event, uint32_t timeoutMs);
// Waits for either event; returns 0 or 1 for the one that released the caller.
int OsEventWaitTwo(OsEvent* a, OsEvent* b, uint32_t timeoutMs);

// Locks a thread may enter again while it holds them.
OsLock* OsLockCreate();
void OsLockDestroy(OsLock* lock);
void OsLockEnter(OsLock* lock);
void OsLockLeave(OsLock* lock);

void OsSleep(uint32_t ms);
// Tests: the calling thread's sleeps go to the hook instead (null: real
// sleeps again); other threads are not affected.
typedef void (*OsSleepHook)(uint32_t ms);
void OsSleepSetHook(OsSleepHook hook);

// Milliseconds since the process started, wrapping at 2^32; under the fake
// performance counter, its milliseconds.
uint32_t OsTickCount();

// The performance counter. Tests can replace it with a fake clock that only
// moves when told to.
uint64_t OsPerfCounter();
uint64_t OsPerfFrequency();
void OsPerfSetFake(int enabled, uint64_t start, uint64_t frequency);
void OsPerfAdvance(uint64_t ticks);
