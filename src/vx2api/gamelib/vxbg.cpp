// The background worker.
//
// Jobs are nodes of a pooled list of 16 (the running job stays on it until its
// completion returns, so 16 covers queued and running). Posting takes a node
// at the tail under the worker's lock and sets the auto-reset event
// "BGWorkToDo". Before each job the worker checks the manual-reset event
// "BGFreeze": while a freeze is requested it is reset and the worker parks, so
// a freeze always lands between jobs, never inside one. The worker starts
// once and runs until the process ends.
//
// A job that must touch what the frame owns hands a call to the main
// thread (VxBGCallOnMainThread): one slot, since one worker runs one job, a
// pointer published with a release store and taken by the main thread's
// VxBGWaitStep, and an auto-reset event the worker waits on until the call
// has returned. The event's set and wait order the two threads' writes. A
// second auto-reset event says a call was handed over: the wait step's
// millisecond ends on it and serves the call at once, so that a load which
// hands many calls over is not held a millisecond or a frame for each.
//
// A job's arguments are either a copied data block of at most 256 bytes or
// typed entries of two words (type, value) from the front of the area, up
// to 32, with string copies packed from its end; arguments that do not fit
// are refused with a warning.
//
// At process exit the worker is stopped and joined (VxBGStop, registered
// with atexit by the first start): the job that runs is finished, the queued
// ones are dropped, and no thread of ours is left running, or half-way out,
// while the exit's own handlers and the leak check run.
#include "vx2api/gamelib/vxbg.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/os/osthread.h"
#include "vx2api/gamelib/listman.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr size_t kWorkerStack = 64 * 1024;

ListManList* g_jobs;
OsLock* g_lock;
OsEvent* g_workToDo;
OsEvent* g_freeze;
OsThread* g_thread;
std::atomic<uint64_t> g_workerId{0};
std::atomic<VxBGJob*> g_current{nullptr};
std::atomic<int> g_queued{0};
std::atomic<int> g_parked{0};
std::atomic<int> g_freezeRequested{0};
std::atomic<int> g_started{0};
std::atomic<int> g_stopRequested{0};
std::atomic<int> g_workerDone{0};
OsEvent* g_stopped;  // set by the worker as it leaves

// The call handed to the main thread, null when none waits.
struct MainCall {
    VxBGMainCall call;
    void* argument;
};
std::atomic<MainCall*> g_mainCall{nullptr};
OsEvent* g_mainCallDone;
OsEvent* g_mainCallPosted;

VxBGJob* TakeFirst() {
    OsLockEnter(g_lock);
    VxBGJob* job = static_cast<VxBGJob*>(ListManNext(g_jobs, nullptr));
    g_current.store(job);
    OsLockLeave(g_lock);
    return job;
}

void Park() {
    g_parked.store(1);
    OsEventWait(g_freeze, OS_WAIT_INFINITE);
    g_parked.store(0);
}

bool Stopping() { return g_stopRequested.load() != 0; }

void WorkerLoop() {
    VxBGJob* job = nullptr;
    for (;;) {
        while (!job) {
            while (g_freezeRequested.load() && !Stopping()) Park();
            if (Stopping()) return;
            OsEventWait(g_workToDo, OS_WAIT_INFINITE);
            job = TakeFirst();
        }
        // A freeze requested while the job waited takes effect before it runs.
        while (g_freezeRequested.load() && !Stopping()) Park();
        if (Stopping()) return;  // a queued job that never started is dropped
        job->flags |= VX_BG_STARTED;
        if (job->work) job->work(job);
        if (job->completion) job->completion(job);
        OsLockEnter(g_lock);
        ListManFree(job);
        g_queued.fetch_sub(1);
        job = static_cast<VxBGJob*>(ListManNext(g_jobs, nullptr));
        g_current.store(job);
        OsLockLeave(g_lock);
    }
}

void WorkerMain(void*) {
    g_workerId.store(OsThreadCurrentId());
    WorkerLoop();
    g_workerDone.store(1);
    OsEventSet(g_stopped);
}

// Takes a node for a new job; the caller fills it and calls Post.
VxBGJob* Take(VxBGFunc work, VxBGFunc completion) {
    VxBGJob* job = static_cast<VxBGJob*>(ListManAllocUnlinked(g_jobs));
    if (!job) return nullptr;
    std::memset(job, 0, sizeof *job);
    job->work = work;
    job->completion = completion;
    return job;
}

void Post(VxBGJob* job) {
    ListManLinkTail(job);
    g_queued.fetch_add(1);
}

const VxBGArg* ArgAt(const VxBGJob* job, u32 index) {
    if (!job || !job->typedArgs || index >= job->typedCount) return nullptr;
    return &job->typedArgs[index];
}

// What a typed argument carries before it is packed into a job.
struct Gathered {
    u32 type;
    u32 value;
    const char* text;  // strings
    void* pointer;     // pointers
};

void FreeParts() {
    if (g_jobs) ListManDestroy(g_jobs);
    if (g_lock) OsLockDestroy(g_lock);
    if (g_workToDo) OsEventDestroy(g_workToDo);
    if (g_freeze) OsEventDestroy(g_freeze);
    if (g_stopped) OsEventDestroy(g_stopped);
    g_jobs = nullptr;
    g_lock = nullptr;
    g_workToDo = g_freeze = g_stopped = nullptr;
}

void StopAtExit() { VxBGStop(); }

}  // namespace

void VxBGStart() {
    // Start-up runs on the main thread; the flag goes up only once the list,
    // the lock, the events and the thread all exist, so a failed start never
    // takes jobs that nothing will run.
    if (g_started.load()) return;
    g_jobs = ListManCreate(VX_BG_MAX_JOBS, (int)sizeof(VxBGJob));
    g_lock = OsLockCreate();
    g_workToDo = OsEventCreate(0, 0, "BGWorkToDo");
    g_freeze = OsEventCreate(1, 1, "BGFreeze");
    g_stopped = OsEventCreate(1, 0, "BGStopped");
    if (!g_mainCallDone) g_mainCallDone = OsEventCreate(0, 0, "BGMainCallDone");
    if (!g_mainCallPosted) g_mainCallPosted = OsEventCreate(0, 0, "BGMainCallPosted");
    g_stopRequested.store(0);
    g_workerDone.store(0);
    g_thread = g_jobs && g_lock && g_workToDo && g_freeze && g_stopped && g_mainCallDone && g_mainCallPosted
                   ? OsThreadCreate(WorkerMain, nullptr, kWorkerStack, 1)
                   : nullptr;
    if (!g_thread) {
        FreeParts();
        VX_ERROR("background worker could not start");
        return;
    }
    OsThreadSetPriority(g_thread, OS_PRIORITY_BELOW_NORMAL);
    static bool stopRegistered = false;
    if (!stopRegistered) stopRegistered = std::atexit(StopAtExit) == 0;
    g_started.store(1);
    OsThreadResume(g_thread);
}

void VxBGStop() {
    // The worker cannot join itself (an exit called from inside a job).
    if (!g_started.load() || VxBGIsWorkerThread()) return;
    g_started.store(0);  // posts from here on are refused
    g_stopRequested.store(1);
    OsEventSet(g_workToDo);
    OsEventSet(g_freeze);  // a parked worker wakes to leave
    // The job that runs may hand a call to this thread before it can end.
    while (!g_workerDone.load()) {
        VxBGServeMainThread();
        OsEventWait(g_stopped, 1);
    }
    OsThreadJoin(g_thread);
    g_thread = nullptr;
    FreeParts();
    g_workerId.store(0);
    g_current.store(nullptr);
    g_queued.store(0);
    g_parked.store(0);
    g_freezeRequested.store(0);
    g_stopRequested.store(0);
}

int VxBGIsStarted() { return g_started.load(); }

VxBGJob* VxBGQueueData(VxBGFunc work, VxBGFunc completion, const void* data, u32 size) {
    if (size > VX_BG_ARG_BYTES) {
        VX_WARNING("job data of %u bytes is larger than the %d-byte argument area", size,
                   VX_BG_ARG_BYTES);
        return nullptr;
    }
    if (!g_started.load()) {
        VX_WARNING("job posted before the worker was started");
        return nullptr;
    }
    OsLockEnter(g_lock);
    VxBGJob* job = Take(work, completion);
    if (job) {
        if (data && size) std::memcpy(job->arguments, data, size);
        Post(job);
    }
    OsLockLeave(g_lock);
    if (job) OsEventSet(g_workToDo);
    return job;
}

VxBGJob* VxBGQueue(VxBGFunc work, VxBGFunc completion, ...) {
    // Gather the entries first, outside the job, so a refusal leaves nothing.
    Gathered entries[VX_BG_MAX_ARGS];
    u32 count = 0;
    size_t stringBytes = 0;
    bool fits = true;
    va_list args;
    va_start(args, completion);
    for (;;) {
        u32 type = va_arg(args, u32);
        if (type == VX_BG_END) break;
        Gathered e = {type, 0, nullptr, nullptr};
        switch (type) {
            case VX_BG_STRING: e.text = va_arg(args, const char*); break;
            case VX_BG_FLOAT: {
                f32 f = (f32)va_arg(args, double);
                std::memcpy(&e.value, &f, 4);
                break;
            }
            case VX_BG_POINTER: e.pointer = va_arg(args, void*); break;
            case VX_BG_INT: e.value = (u32)va_arg(args, s32); break;
            default: e.value = va_arg(args, u32); break;
        }
        if (type == VX_BG_STRING) stringBytes += std::strlen(e.text ? e.text : "") + 1;
        if (count >= (u32)VX_BG_MAX_ARGS || (count + 1) * sizeof(VxBGArg) + stringBytes > VX_BG_ARG_BYTES) {
            fits = false;
            break;
        }
        entries[count++] = e;
    }
    va_end(args);
    if (!fits) {
        VX_WARNING("job arguments do not fit the %d-byte argument area", VX_BG_ARG_BYTES);
        return nullptr;
    }
    if (!g_started.load()) {
        VX_WARNING("job posted before the worker was started");
        return nullptr;
    }

    OsLockEnter(g_lock);
    VxBGJob* job = Take(work, completion);
    if (job) {
        VxBGArg* table = reinterpret_cast<VxBGArg*>(job->arguments);
        u32 stringsAt = VX_BG_ARG_BYTES;
        for (u32 i = 0; i < count; ++i) {
            table[i].type = entries[i].type;
            table[i].value = entries[i].value;
            if (entries[i].type == VX_BG_STRING) {
                const char* s = entries[i].text ? entries[i].text : "";
                size_t n = std::strlen(s) + 1;
                stringsAt -= (u32)n;
                std::memcpy(job->arguments + stringsAt, s, n);
                table[i].value = stringsAt;
            } else if (entries[i].type == VX_BG_POINTER) {
                const uint64_t address = (uint64_t)(uintptr_t)entries[i].pointer;
                table[i].value = (u32)address;
                job->pointerHigh[i] = (u32)(address >> 32);
            }
        }
        job->typedArgs = table;
        job->typedCount = count;
        Post(job);
    }
    OsLockLeave(g_lock);
    if (job) OsEventSet(g_workToDo);
    return job;
}

void VxBGFreeze() {
    if (!g_started.load()) return;
    g_freezeRequested.store(1);
    OsEventReset(g_freeze);
    OsEventSet(g_workToDo);
}

void VxBGThaw() {
    if (!g_started.load()) return;
    g_freezeRequested.store(0);
    OsEventSet(g_freeze);
}

int VxBGIsParked() { return g_parked.load(); }
int VxBGIsFreezing() { return g_parked.load() || g_freezeRequested.load(); }
int VxBGIsWorkerThread() {
    uint64_t id = g_workerId.load();
    return id != 0 && id == OsThreadCurrentId();
}
int VxBGIsBusy() { return g_current.load() != nullptr || g_queued.load() > 0; }

void VxBGWaitStep() {
    VxBGServeMainThread();
    if (!VxBGIsBusy()) return;
    // A call handed over meanwhile ends the wait and is served in this step.
    if (g_mainCallPosted && OsEventWait(g_mainCallPosted, 1) == 0) VxBGServeMainThread();
}

void VxBGCallOnMainThread(VxBGMainCall call, void* argument) {
    if (!call) return;
    if (!VxBGIsWorkerThread()) {
        call(argument);
        return;
    }
    MainCall handed = {call, argument};
    g_mainCall.store(&handed, std::memory_order_release);
    OsEventSet(g_mainCallPosted);
    OsEventWait(g_mainCallDone, OS_WAIT_INFINITE);
}

int VxBGServeMainThread() {
    if (VxBGIsWorkerThread()) return 0;
    MainCall* handed = g_mainCall.exchange(nullptr, std::memory_order_acquire);
    if (!handed) return 0;
    handed->call(handed->argument);
    OsEventSet(g_mainCallDone);
    return 1;
}

s32 VxBGArgInt(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    return a ? (s32)a->value : 0;
}

f32 VxBGArgFloat(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    if (!a || a->type != VX_BG_FLOAT) return 0.0f;
    f32 f;
    std::memcpy(&f, &a->value, 4);
    return f;
}

const char* VxBGArgString(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    if (!a || a->type != VX_BG_STRING || a->value >= (u32)VX_BG_ARG_BYTES) return nullptr;
    return reinterpret_cast<const char*>(job->arguments + a->value);
}

void* VxBGArgPointer(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    if (!a || a->type != VX_BG_POINTER) return nullptr;
    return (void*)(uintptr_t)(((uint64_t)job->pointerHigh[index] << 32) | a->value);
}
