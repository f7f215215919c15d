// Threads, events and locks over POSIX threads.
//
// Events share one process-wide mutex and condition variable: the engine owns
// a handful of them and waits on one or two at a time, and a shared condition
// makes "wait for either" trivially correct. Every change broadcasts.
#include "platform/os/osthread.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct OsThread {
    pthread_t handle;
    OsThreadFunc func;
    void* arg;
    uint64_t id;
    std::mutex gate;
    std::condition_variable gateCv;
    bool released;
};

struct OsEvent {
    bool manual;
    bool signalled;
};

struct OsLock {
    pthread_mutex_t mutex;
};

namespace {

std::atomic<uint64_t> g_nextThreadId{1};
thread_local uint64_t t_threadId = 0;

// Never destroyed: the worker thread waits on them while the process exits.
std::mutex& g_eventLock = *new std::mutex;
std::condition_variable& g_eventCv = *new std::condition_variable;

void* ThreadMain(void* p) {
    OsThread* t = static_cast<OsThread*>(p);
    t_threadId = t->id;
    {
        std::unique_lock<std::mutex> lock(t->gate);
        t->gateCv.wait(lock, [t] { return t->released; });
    }
    t->func(t->arg);
    return nullptr;
}

bool TakeIfSignalled(OsEvent* e) {
    if (!e->signalled) return false;
    if (!e->manual) e->signalled = false;
    return true;
}

std::atomic<int> g_perfFake{0};
std::atomic<uint64_t> g_perfFakeNow{0};
std::atomic<uint64_t> g_perfFakeFreq{1000000};

}  // namespace

namespace {
std::atomic<int> g_failCreates{0};
}  // namespace

void OsThreadFailNextCreates(int count) { g_failCreates.store(count < 0 ? 0 : count); }

OsThread* OsThreadCreate(OsThreadFunc func, void* arg, size_t stackSize, int suspended) {
    if (!func) return nullptr;
    for (int left = g_failCreates.load(); left > 0;)
        if (g_failCreates.compare_exchange_weak(left, left - 1)) return nullptr;
    OsThread* t = new OsThread;
    t->func = func;
    t->arg = arg;
    t->id = g_nextThreadId.fetch_add(1);
    t->released = !suspended;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize) {
        // Sanitizer builds need far more stack than the original's 64 KB.
        size_t minimum = 256 * 1024;
#if defined(VX_ASAN) || defined(VX_TSAN)
        minimum = 4 * 1024 * 1024;
#endif
        if (stackSize < minimum) stackSize = minimum;
        pthread_attr_setstacksize(&attr, stackSize);
    }
    int rc = pthread_create(&t->handle, &attr, ThreadMain, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

void OsThreadResume(OsThread* thread) {
    if (!thread) return;
    std::lock_guard<std::mutex> lock(thread->gate);
    thread->released = true;
    thread->gateCv.notify_all();
}

int OsThreadSetPriority(OsThread*, OsThreadPriority) { return 1; }

void OsThreadJoin(OsThread* thread) {
    if (!thread) return;
    OsThreadResume(thread);
    pthread_join(thread->handle, nullptr);
    delete thread;
}

void OsThreadDetach(OsThread* thread) {
    if (!thread) return;
    pthread_detach(thread->handle);
    // The record stays: the thread reads it until it ends.
}

uint64_t OsThreadCurrentId() {
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

uint64_t OsThreadId(OsThread* thread) { return thread ? thread->id : 0; }

uint32_t OsThreadSetAffinity(uint32_t) { return 1; }

OsEvent* OsEventCreate(int manualReset, int initialState, const char*) {
    OsEvent* e = new OsEvent;
    e->manual = manualReset != 0;
    e->signalled = initialState != 0;
    return e;
}

void OsEventDestroy(OsEvent* event) { delete event; }

void OsEventSet(OsEvent* event) {
    if (!event) return;
    std::lock_guard<std::mutex> lock(g_eventLock);
    event->signalled = true;
    g_eventCv.notify_all();
}

void OsEventReset(OsEvent* event) {
    if (!event) return;
    std::lock_guard<std::mutex> lock(g_eventLock);
    event->signalled = false;
}

int OsEventWait(OsEvent* event, uint32_t timeoutMs) {
    if (!event) return OS_WAIT_TIMEOUT;
    return OsEventWaitTwo(event, nullptr, timeoutMs);
}

int OsEventWaitTwo(OsEvent* a, OsEvent* b, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(g_eventLock);
    int which = -1;
    auto ready = [&] {
        if (a && TakeIfSignalled(a)) { which = 0; return true; }
        if (b && TakeIfSignalled(b)) { which = 1; return true; }
        return false;
    };
    if (timeoutMs == OS_WAIT_INFINITE) {
        g_eventCv.wait(lock, ready);
    } else if (!g_eventCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return OS_WAIT_TIMEOUT;
    }
    return which;
}

OsLock* OsLockCreate() {
    OsLock* l = new OsLock;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&l->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    return l;
}

void OsLockDestroy(OsLock* lock) {
    if (!lock) return;
    pthread_mutex_destroy(&lock->mutex);
    delete lock;
}

void OsLockEnter(OsLock* lock) {
    if (lock) pthread_mutex_lock(&lock->mutex);
}

void OsLockLeave(OsLock* lock) {
    if (lock) pthread_mutex_unlock(&lock->mutex);
}

namespace {
// Per thread: a test's clock takes its own thread's sleeps, while the sound
// and worker threads beside it go on sleeping for real.
thread_local OsSleepHook t_sleepHook;
}  // namespace

void OsSleepSetHook(OsSleepHook hook) { t_sleepHook = hook; }

void OsSleep(uint32_t ms) {
    if (t_sleepHook) {
        t_sleepHook(ms);
        return;
    }
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t OsTickCount() {
    // Under the fake counter the tick count follows it, so that tests drive
    // every clock of the engine from one place.
    if (g_perfFake.load()) {
        const uint64_t f = g_perfFakeFreq.load();
        return (uint32_t)(f ? g_perfFakeNow.load() / f * 1000 + g_perfFakeNow.load() % f * 1000 / f : 0);
    }
    static const auto start = std::chrono::steady_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start).count();
    return (uint32_t)(uint64_t)ms;
}

uint64_t OsPerfCounter() {
    if (g_perfFake.load()) return g_perfFakeNow.load();
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

uint64_t OsPerfFrequency() {
    if (g_perfFake.load()) return g_perfFakeFreq.load();
    return 1000000000ull;
}

void OsPerfSetFake(int enabled, uint64_t start, uint64_t frequency) {
    g_perfFakeNow.store(start);
    g_perfFakeFreq.store(frequency ? frequency : 1);
    g_perfFake.store(enabled ? 1 : 0);
}

void OsPerfAdvance(uint64_t ticks) { g_perfFakeNow.fetch_add(ticks); }
