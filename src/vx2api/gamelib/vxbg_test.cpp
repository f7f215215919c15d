#include "vx2api/gamelib/vxbg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/osthread.h"
#include "testsupport/wait_testkit.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

using testsupport::WaitUntil;

std::mutex g_logLock;
std::vector<int> g_log;
std::atomic<int> g_running{0};
std::atomic<int> g_overlap{0};
std::atomic<int> g_onWorker{0};
testsupport::Signal g_done;

void Record(int v) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log.push_back(v);
}

std::vector<int> Log() {
    std::lock_guard<std::mutex> lock(g_logLock);
    return g_log;
}

void Work(VxBGJob* job) {
    if (g_running.fetch_add(1) != 0) g_overlap = 1;
    if (VxBGIsWorkerThread()) g_onWorker++;
    int id;
    std::memcpy(&id, job->arguments, sizeof id);
    EXPECT_TRUE(job->flags & VX_BG_STARTED);
    Record(id * 10);
    g_running.fetch_sub(1);
}

void Done(VxBGJob* job) {
    int id;
    std::memcpy(&id, job->arguments, sizeof id);
    Record(id * 10 + 1);
    g_done.Raise();
}

std::vector<std::string> g_warnings;

// First in the file: the worker is started once per process, and this test
// needs one that has not started yet (CTest runs each test on its own).
TEST(VxBGStartUp, AWorkerThatFailedToStartRefusesJobsAndStartsLater) {
    if (VxBGIsStarted()) GTEST_SKIP() << "the worker of this process is already running";
    g_warnings.clear();
    VxReportSetSink([](VxReportKind, const char* t) { g_warnings.emplace_back(t); });
    OsThreadFailNextCreates(1);
    VxBGStart();
    EXPECT_EQ(VxBGIsStarted(), 0);
    int id = 1;
    EXPECT_EQ(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);  // nothing would ever run it
    EXPECT_EQ(VxBGQueue(Work, Done, VX_BG_INT, 1, VX_BG_END), nullptr);
    EXPECT_EQ(VxBGIsBusy(), 0);
    EXPECT_GE(g_warnings.size(), 2u);
    VxReportSetSink(nullptr);

    VxBGStart();  // the host has threads again
    ASSERT_EQ(VxBGIsStarted(), 1);
    g_done.Reset();
    ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    EXPECT_TRUE(g_done.WaitFor(1));
}

class VxBGTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxBGStart();
        VxBGStart();  // later calls do nothing
        ASSERT_TRUE(WaitUntil([] { return !VxBGIsBusy(); }));
        {
            std::lock_guard<std::mutex> lock(g_logLock);
            g_log.clear();
        }
        g_done.Reset();
        g_overlap = 0;
        g_onWorker = 0;
    }
};

TEST_F(VxBGTest, JobsRunInOrderWorkBeforeCompletionNeverTwoAtOnce) {
    for (int id = 1; id <= 3; ++id) ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    ASSERT_TRUE(g_done.WaitFor(3));
    EXPECT_EQ(Log(), (std::vector<int>{10, 11, 20, 21, 30, 31}));
    EXPECT_EQ(g_overlap.load(), 0);
    EXPECT_EQ(g_onWorker.load(), 3);
    EXPECT_FALSE(VxBGIsWorkerThread());
}

TEST_F(VxBGTest, SeventeenthJobIsRefusedAndFrozenJobsWaitForTheThaw) {
    VxBGFreeze();
    ASSERT_TRUE(WaitUntil([] { return VxBGIsParked() != 0; }));
    EXPECT_TRUE(VxBGIsFreezing());
    for (int id = 1; id <= VX_BG_MAX_JOBS; ++id)
        ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr) << id;
    int extra = 99;
    EXPECT_EQ(VxBGQueueData(Work, Done, &extra, sizeof extra), nullptr);
    // The worker is parked on the freeze event: nothing it holds can run
    // until the thaw, however long we look.
    EXPECT_EQ(g_done.Count(), 0);
    EXPECT_TRUE(VxBGIsParked());
    EXPECT_TRUE(VxBGIsBusy());
    VxBGThaw();
    ASSERT_TRUE(g_done.WaitFor(VX_BG_MAX_JOBS));
    ASSERT_TRUE(WaitUntil([] { return !VxBGIsBusy(); }));
    EXPECT_FALSE(VxBGIsFreezing());
    std::vector<int> expect;
    for (int id = 1; id <= VX_BG_MAX_JOBS; ++id) {
        expect.push_back(id * 10);
        expect.push_back(id * 10 + 1);
    }
    EXPECT_EQ(Log(), expect);
}

TEST_F(VxBGTest, TypedArgumentsAreCopiedAndOversizeIsRefused) {
    static std::atomic<int> checked{0};
    checked = 0;
    char name[32];
    std::strcpy(name, "levels\\city");
    static int target = 5;
    auto work = [](VxBGJob* job) {
        EXPECT_EQ(job->typedCount, 5u);
        EXPECT_EQ(VxBGArgInt(job, 0), -3);
        EXPECT_STREQ(VxBGArgString(job, 1), "levels\\city");
        EXPECT_FLOAT_EQ(VxBGArgFloat(job, 2), 0.5f);
        EXPECT_EQ(VxBGArgPointer(job, 3), &target);
        EXPECT_STREQ(VxBGArgString(job, 4), "b");
        EXPECT_EQ(VxBGArgString(job, 9), nullptr);
        EXPECT_EQ(VxBGArgString(job, 0), nullptr);  // not a string
        checked = 1;
        g_done.Raise();
    };
    int onStack = 7;  // a pointer above 4 GB keeps its high word
    auto stackWork = [](VxBGJob* job) {
        EXPECT_EQ(*static_cast<int*>(VxBGArgPointer(job, 0)), 7);
        g_done.Raise();
    };
    ASSERT_NE(VxBGQueue(work, nullptr, VX_BG_INT, -3, VX_BG_STRING, name, VX_BG_FLOAT, 0.5,
                        VX_BG_POINTER, &target, VX_BG_STRING, "b", VX_BG_END),
              nullptr);
    std::strcpy(name, "changed");  // the job holds its own copy
    ASSERT_NE(VxBGQueue(stackWork, nullptr, VX_BG_POINTER, &onStack, VX_BG_END), nullptr);
    ASSERT_TRUE(g_done.WaitFor(2));
    EXPECT_EQ(checked.load(), 1);

    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    std::string big(300, 'x');
    EXPECT_EQ(VxBGQueue(work, nullptr, VX_BG_STRING, big.c_str(), VX_BG_END), nullptr);
    u8 data[257] = {};
    EXPECT_EQ(VxBGQueueData(work, nullptr, data, sizeof data), nullptr);
    EXPECT_EQ(warnings, 2);
    VxReportSetSink(nullptr);
}

// Two words an entry: the 256-byte area holds 32 typed arguments, and the
// strings share it from the other end.
TEST_F(VxBGTest, TheArgumentAreaHoldsThirtyTwoTypedArguments) {
    static std::atomic<int> sum{0};
    sum = 0;
    auto work = [](VxBGJob* job) {
        int s = 0;
        for (u32 i = 0; i < job->typedCount; ++i) s += VxBGArgInt(job, i);
        sum = s;
        g_done.Raise();
    };
#define ARGS8(a) VX_BG_INT, a, VX_BG_INT, a + 1, VX_BG_INT, a + 2, VX_BG_INT, a + 3, \
                 VX_BG_INT, a + 4, VX_BG_INT, a + 5, VX_BG_INT, a + 6, VX_BG_INT, a + 7
    ASSERT_NE(VxBGQueue(work, nullptr, ARGS8(0), ARGS8(8), ARGS8(16), ARGS8(24), VX_BG_END), nullptr);
    ASSERT_TRUE(g_done.WaitFor(1));
    EXPECT_EQ(sum.load(), 31 * 32 / 2);

    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    EXPECT_EQ(VxBGQueue(work, nullptr, ARGS8(0), ARGS8(8), ARGS8(16), ARGS8(24), VX_BG_INT, 32, VX_BG_END),
              nullptr);
    // 30 entries (240 bytes) and a 16-byte string fill the area exactly; one byte more does not fit.
    std::string fifteen(15, 's'), sixteen(16, 's');
    EXPECT_NE(VxBGQueue(work, nullptr, ARGS8(0), ARGS8(8), ARGS8(16), VX_BG_INT, 0, VX_BG_INT, 0,
                        VX_BG_INT, 0, VX_BG_INT, 0, VX_BG_INT, 0, VX_BG_STRING, fifteen.c_str(), VX_BG_END),
              nullptr);
    EXPECT_EQ(VxBGQueue(work, nullptr, ARGS8(0), ARGS8(8), ARGS8(16), VX_BG_INT, 0, VX_BG_INT, 0,
                        VX_BG_INT, 0, VX_BG_INT, 0, VX_BG_INT, 0, VX_BG_STRING, sixteen.c_str(), VX_BG_END),
              nullptr);
#undef ARGS8
    EXPECT_EQ(warnings, 2);
    VxReportSetSink(nullptr);
    ASSERT_TRUE(g_done.WaitFor(2));
}

// The allocator is shared by the main thread and worker jobs.
TEST_F(VxBGTest, AllocatorIsSafeWithTheWorkerAllocatingAtTheSameTime) {
    u32 liveBefore = VxMemLiveCount();
    auto churn = [](VxBGJob*) {
        std::vector<void*> blocks;
        for (int i = 0; i < 3000; ++i) {
            blocks.push_back(VX_MEM_ALLOC((u32)(i % 200) + 1));
            if (blocks.size() > 50) {
                VX_MEM_FREE(blocks.front());
                blocks.erase(blocks.begin());
            }
        }
        for (void* b : blocks) VX_MEM_FREE(b);
        g_done.Raise();
    };
    for (int j = 0; j < 4; ++j) ASSERT_NE(VxBGQueueData(churn, nullptr, nullptr, 0), nullptr);
    std::vector<void*> mine;
    for (int i = 0; i < 12000; ++i) {
        mine.push_back(VX_MEM_ALLOC((u32)(i % 300) + 1));
        if (mine.size() > 40) {
            VX_MEM_FREE(mine.back());
            mine.pop_back();
            VX_MEM_FREE(mine.front());
            mine.erase(mine.begin());
        }
    }
    for (void* b : mine) VX_MEM_FREE(b);
    ASSERT_TRUE(g_done.WaitFor(4));
    ASSERT_TRUE(WaitUntil([] { return !VxBGIsBusy(); }));
    EXPECT_EQ(VxMemLiveCount(), liveBefore);
    // The live list is intact: walking it finds exactly the live count.
    u32 walked = 0;
    VxMemBlockInfo info;
    while (VxMemLiveBlock(walked, &info)) {
        EXPECT_TRUE(info.headerOk);
        ++walked;
    }
    EXPECT_EQ(walked, VxMemLiveCount());
}

// A job hands a call to the main thread: it runs there, at the main
// thread's wait step, while the job waits; what either side wrote before is
// seen by the other after. Off the worker the call runs at once.
TEST_F(VxBGTest, AJobsHandedCallRunsOnTheMainThreadWhileTheJobWaits) {
    struct Shared {
        int fromJob = 0;      // written by the job before it hands over
        int seenByCall = 0;   // what the call found
        int fromCall = 0;     // written by the call
        int seenByJob = 0;    // what the job found after the call returned
        int callOnWorker = -1;
    };
    static Shared shared;
    shared = Shared{};
    auto job = [](VxBGJob*) {
        shared.fromJob = 7;
        VxBGOnMainThread([] {
            shared.callOnWorker = VxBGIsWorkerThread();
            shared.seenByCall = shared.fromJob;
            shared.fromCall = 9;
        });
        shared.seenByJob = shared.fromCall;
        g_done.Raise();
    };
    ASSERT_NE(VxBGQueueData(job, nullptr, nullptr, 0), nullptr);
    // The main thread's loop: what a loading screen's frame ends do.
    ASSERT_TRUE(WaitUntil([] {
        VxBGWaitStep();
        return g_done.Count() == 1;
    }));
    EXPECT_EQ(shared.callOnWorker, 0);
    EXPECT_EQ(shared.seenByCall, 7);
    EXPECT_EQ(shared.seenByJob, 9);
    EXPECT_EQ(VxBGServeMainThread(), 0);  // nothing waits any more

    int here = 0;
    VxBGOnMainThread([&] { here = 1 + VxBGIsWorkerThread(); });
    EXPECT_EQ(here, 1);
}

// The threads of this process, counted by the kernel (a sanitizer may keep
// one of its own). A joined thread can still be listed for a moment: the
// join returns once it has let go of its stack, before the kernel reaps it.
int TaskCount() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
    return n;
}

TEST_F(VxBGTest, AStopFinishesTheRunningJobDropsTheQueueAndLeavesNoThread) {
    static testsupport::Signal started, gate;
    static int callOnWorker;
    started.Reset();
    gate.Reset();
    callOnWorker = -1;
    // The job hands a call to the main thread, which only the stop itself
    // serves: the stop is requested before the job can end.
    auto job = [](VxBGJob*) {
        started.Raise();
        gate.WaitFor(1);
        VxBGOnMainThread([] { callOnWorker = VxBGIsWorkerThread(); });
        Record(1);
    };
    ASSERT_NE(VxBGQueueData(job, [](VxBGJob*) { Record(2); }, nullptr, 0), nullptr);
    int id = 5;
    ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    ASSERT_TRUE(started.WaitFor(1));
    const int threads = TaskCount();  // with the worker
    gate.Raise();
    VxBGStop();
    EXPECT_EQ(callOnWorker, 0);
    EXPECT_EQ(Log(), (std::vector<int>{1, 2}));  // the queued job never ran
    EXPECT_EQ(VxBGIsStarted(), 0);
    EXPECT_EQ(VxBGIsBusy(), 0);
    EXPECT_TRUE(WaitUntil([&] { return TaskCount() == threads - 1; }));

    g_warnings.clear();
    VxReportSetSink([](VxReportKind, const char* t) { g_warnings.emplace_back(t); });
    EXPECT_EQ(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    VxReportSetSink(nullptr);
    EXPECT_EQ(g_warnings.size(), 1u);
    VxBGStop();  // a second stop does nothing

    VxBGStart();
    ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    EXPECT_TRUE(g_done.WaitFor(1));
}

TEST_F(VxBGTest, AParkedWorkerWakesToStop) {
    VxBGFreeze();
    ASSERT_TRUE(WaitUntil([] { return VxBGIsParked() != 0; }));
    int id = 3;
    ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    const int threads = TaskCount();
    VxBGStop();
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(VxBGIsParked(), 0);
    EXPECT_EQ(VxBGIsFreezing(), 0);
    EXPECT_TRUE(WaitUntil([&] { return TaskCount() == threads - 1; }));
}

}  // namespace
