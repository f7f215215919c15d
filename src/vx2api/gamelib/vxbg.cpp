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
// A job's arguments are either a copied data block of at most 256 bytes or
// typed entries from the front of the area with string copies packed from
// its end; arguments that do not fit are refused with a warning.
#include "vx2api/gamelib/vxbg.h"

#include <atomic>
#include <cstdarg>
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

void WorkerMain(void*) {
    g_workerId.store(OsThreadCurrentId());
    OsEventWait(g_workToDo, OS_WAIT_INFINITE);
    VxBGJob* job = TakeFirst();
    for (;;) {
        while (!job) {
            while (g_freezeRequested.load()) Park();
            OsEventWait(g_workToDo, OS_WAIT_INFINITE);
            job = TakeFirst();
        }
        // A freeze requested while the job waited takes effect before it runs.
        while (g_freezeRequested.load()) Park();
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

// Takes a node for a new job; the caller fills it and calls Post.
VxBGJob* Take(VxBGFunc work, VxBGFunc completion) {
    if (!g_started.load()) {
        VX_WARNING("job posted before the worker was started");
        return nullptr;
    }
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

}  // namespace

void VxBGStart() {
    int expected = 0;
    if (!g_started.compare_exchange_strong(expected, 1)) return;
    g_jobs = ListManCreate(VX_BG_MAX_JOBS, (int)sizeof(VxBGJob));
    g_lock = OsLockCreate();
    g_workToDo = OsEventCreate(0, 0, "BGWorkToDo");
    g_freeze = OsEventCreate(1, 1, "BGFreeze");
    g_thread = OsThreadCreate(WorkerMain, nullptr, kWorkerStack, 1);
    if (!g_jobs || !g_thread) {
        VX_ERROR("background worker could not start");
        return;
    }
    OsThreadSetPriority(g_thread, OS_PRIORITY_BELOW_NORMAL);
    OsThreadResume(g_thread);
    OsThreadDetach(g_thread);
}

VxBGJob* VxBGQueueData(VxBGFunc work, VxBGFunc completion, const void* data, u32 size) {
    if (size > VX_BG_ARG_BYTES) {
        VX_WARNING("job data of %u bytes is larger than the %d-byte argument area", size,
                   VX_BG_ARG_BYTES);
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
    VxBGArg entries[VX_BG_ARG_BYTES / sizeof(VxBGArg)];
    u32 count = 0;
    size_t stringBytes = 0;
    bool fits = true;
    va_list args;
    va_start(args, completion);
    for (;;) {
        u32 type = va_arg(args, u32);
        if (type == VX_BG_END) break;
        VxBGArg e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        switch (type) {
            case VX_BG_STRING: e.s = va_arg(args, const char*); break;
            case VX_BG_FLOAT: e.f = (f32)va_arg(args, double); break;
            case VX_BG_POINTER: e.p = va_arg(args, void*); break;
            case VX_BG_INT: e.i = va_arg(args, s32); break;
            default: e.u = va_arg(args, u32); break;
        }
        if (type == VX_BG_STRING) stringBytes += std::strlen(e.s ? e.s : "") + 1;
        if (count >= sizeof entries / sizeof entries[0] ||
            (count + 1) * sizeof(VxBGArg) + stringBytes > VX_BG_ARG_BYTES) {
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

    OsLockEnter(g_lock);
    VxBGJob* job = Take(work, completion);
    if (job) {
        VxBGArg* table = reinterpret_cast<VxBGArg*>(job->arguments);
        u8* strings = job->arguments + VX_BG_ARG_BYTES;
        for (u32 i = 0; i < count; ++i) {
            table[i] = entries[i];
            if (entries[i].type == VX_BG_STRING) {
                const char* s = entries[i].s ? entries[i].s : "";
                size_t n = std::strlen(s) + 1;
                strings -= n;
                std::memcpy(strings, s, n);
                table[i].s = reinterpret_cast<const char*>(strings);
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
    if (VxBGIsBusy()) OsSleep(1);
}

s32 VxBGArgInt(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    return a ? a->i : 0;
}

f32 VxBGArgFloat(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    return a && a->type == VX_BG_FLOAT ? a->f : 0.0f;
}

const char* VxBGArgString(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    return a && a->type == VX_BG_STRING ? a->s : nullptr;
}

void* VxBGArgPointer(const VxBGJob* job, u32 index) {
    const VxBGArg* a = ArgAt(job, index);
    return a && a->type == VX_BG_POINTER ? a->p : nullptr;
}
