#pragma once
// The background worker: one thread that runs posted jobs one at a time, in
// the order they were posted. The main thread can freeze it between jobs.
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_BG_MAX_JOBS = 16;
constexpr int VX_BG_ARG_BYTES = 256;

struct VxBGJob;
typedef void (*VxBGFunc)(VxBGJob* job);

// One typed argument: two words, its type and its value. A string's value is
// the offset of its copy inside the argument area; a pointer's value is its
// low word, the high word kept beside the area (VxBGJob::pointerHigh).
struct VxBGArg {
    u32 type;
    u32 value;
};
static_assert(sizeof(VxBGArg) == 8, "typed argument entry");
constexpr int VX_BG_MAX_ARGS = VX_BG_ARG_BYTES / (int)sizeof(VxBGArg);  // 32

enum VxBGArgType : u32 {
    VX_BG_INT = 1,      // int
    VX_BG_UINT = 2,     // u32
    VX_BG_STRING = 3,   // const char*, copied into the job
    VX_BG_FLOAT = 4,    // double (as varargs pass floats), kept as f32
    VX_BG_POINTER = 5,  // void*
    VX_BG_WORD = 6,     // u32, raw
    VX_BG_END = 7,
};

struct VxBGJob {
    VxBGFunc work;          // on the worker thread
    VxBGFunc completion;    // after the work, on the worker thread
    u32 flags;              // bit 0: started
    u32 spare;
    alignas(16) u8 arguments[VX_BG_ARG_BYTES];
    VxBGArg* typedArgs;     // null for a data block
    u32 typedCount;
    u32 pointerHigh[VX_BG_MAX_ARGS];  // high words of pointer arguments (64-bit hosts)
};

constexpr u32 VX_BG_STARTED = 1;

// Starts the worker once; a start that failed (no list, lock, event or
// thread) leaves it stopped, refusing jobs, and a later call tries again.
void VxBGStart();
int VxBGIsStarted();
// Stops the worker and joins it: the job that runs finishes (calls it hands
// to the main thread are served meanwhile), queued jobs are dropped, later
// posts are refused until a new start. The first start registers it to run
// at process exit. From a job on the worker it does nothing.
void VxBGStop();
VxBGJob* VxBGQueueData(VxBGFunc work, VxBGFunc completion, const void* data, u32 size);
// Pairs of (type, value) ended by VX_BG_END.
VxBGJob* VxBGQueue(VxBGFunc work, VxBGFunc completion, ...);
void VxBGFreeze();
void VxBGThaw();
int VxBGIsParked();
int VxBGIsFreezing();
int VxBGIsWorkerThread();
int VxBGIsBusy();      // a job runs or is queued
// Once a frame, and in every loop of the main thread that waits for a job:
// runs the call a job handed to the main thread (VxBGOnMainThread), then
// waits up to 1 ms while a job runs or waits, and runs a call handed over
// during that wait as soon as it comes.
void VxBGWaitStep();

// A job's hand-off to the main thread. From a job on the worker, the call
// runs on the main thread at its next VxBGWaitStep (the frame end runs one)
// while the job waits for it; anywhere else (the main thread, a job run in
// place when there is no worker) it runs at once. What the call writes is
// seen by the job once it returns, and what the job wrote before is seen by
// the call. For work on state the frame also reads or writes (pads, voices,
// the GUI) that has no lock of its own. The call must not wait for the
// worker: the worker is waiting for it.
typedef void (*VxBGMainCall)(void* argument);
void VxBGCallOnMainThread(VxBGMainCall call, void* argument);
// The main thread's side: runs the waiting call, if any; 1 when one ran.
int VxBGServeMainThread();

// The same for a lambda: VxBGOnMainThread([&] { ... }).
template <typename F>
void VxBGOnMainThread(F&& f) {
    VxBGCallOnMainThread([](void* p) { (*static_cast<decltype(&f)>(p))(); }, (void*)&f);
}

// Typed argument access for work functions; out of range gives 0 or null.
s32 VxBGArgInt(const VxBGJob* job, u32 index);
f32 VxBGArgFloat(const VxBGJob* job, u32 index);
const char* VxBGArgString(const VxBGJob* job, u32 index);
void* VxBGArgPointer(const VxBGJob* job, u32 index);
