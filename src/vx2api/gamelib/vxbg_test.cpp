#include "vx2api/gamelib/vxbg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

std::mutex g_logLock;
std::vector<int> g_log;
std::atomic<int> g_running{0};
std::atomic<int> g_overlap{0};
std::atomic<int> g_done{0};
std::atomic<int> g_onWorker{0};

void Record(int v) {
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log.push_back(v);
}

void Work(VxBGJob* job) {
    if (g_running.fetch_add(1) != 0) g_overlap = 1;
    if (VxBGIsWorkerThread()) g_onWorker++;
    int id;
    std::memcpy(&id, job->arguments, sizeof id);
    EXPECT_TRUE(job->flags & VX_BG_STARTED);
    OsSleep(2);
    Record(id * 10);
    g_running.fetch_sub(1);
}

void Done(VxBGJob* job) {
    int id;
    std::memcpy(&id, job->arguments, sizeof id);
    Record(id * 10 + 1);
    g_done++;
}

bool WaitFor(const std::function<bool()>& cond, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
        if (cond()) return true;
        OsSleep(1);
    }
    return cond();
}

class VxBGTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxBGStart();
        VxBGStart();  // later calls do nothing
        ASSERT_TRUE(WaitFor([] { return !VxBGIsBusy(); }));
        g_log.clear();
        g_done = 0;
        g_overlap = 0;
        g_onWorker = 0;
    }
};

TEST_F(VxBGTest, JobsRunInOrderWorkBeforeCompletionNeverTwoAtOnce) {
    for (int id = 1; id <= 3; ++id) ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr);
    ASSERT_TRUE(WaitFor([] { return g_done == 3; }));
    EXPECT_EQ(g_log, (std::vector<int>{10, 11, 20, 21, 30, 31}));
    EXPECT_EQ(g_overlap.load(), 0);
    EXPECT_EQ(g_onWorker.load(), 3);
    EXPECT_FALSE(VxBGIsWorkerThread());
}

TEST_F(VxBGTest, SeventeenthJobIsRefusedAndFrozenJobsWaitForTheThaw) {
    VxBGFreeze();
    ASSERT_TRUE(WaitFor([] { return VxBGIsParked() != 0; }));
    EXPECT_TRUE(VxBGIsFreezing());
    for (int id = 1; id <= VX_BG_MAX_JOBS; ++id)
        ASSERT_NE(VxBGQueueData(Work, Done, &id, sizeof id), nullptr) << id;
    int extra = 99;
    EXPECT_EQ(VxBGQueueData(Work, Done, &extra, sizeof extra), nullptr);
    OsSleep(20);
    EXPECT_EQ(g_done.load(), 0);  // still queued while frozen
    EXPECT_TRUE(VxBGIsBusy());
    VxBGThaw();
    ASSERT_TRUE(WaitFor([] { return g_done == VX_BG_MAX_JOBS; }));
    EXPECT_FALSE(VxBGIsFreezing());
    std::vector<int> expect;
    for (int id = 1; id <= VX_BG_MAX_JOBS; ++id) {
        expect.push_back(id * 10);
        expect.push_back(id * 10 + 1);
    }
    EXPECT_EQ(g_log, expect);
}

TEST_F(VxBGTest, TypedArgumentsAreCopiedAndOversizeIsRefused) {
    static std::atomic<int> checked{0};
    checked = 0;
    char name[32];
    std::strcpy(name, "levels\\city");
    int target = 5;
    auto work = [](VxBGJob* job) {
        EXPECT_EQ(job->typedCount, 5u);
        EXPECT_EQ(VxBGArgInt(job, 0), -3);
        EXPECT_STREQ(VxBGArgString(job, 1), "levels\\city");
        EXPECT_FLOAT_EQ(VxBGArgFloat(job, 2), 0.5f);
        EXPECT_EQ(*static_cast<int*>(VxBGArgPointer(job, 3)), 5);
        EXPECT_STREQ(VxBGArgString(job, 4), "b");
        EXPECT_EQ(VxBGArgString(job, 9), nullptr);
        checked = 1;
    };
    ASSERT_NE(VxBGQueue(work, nullptr, VX_BG_INT, -3, VX_BG_STRING, name, VX_BG_FLOAT, 0.5,
                        VX_BG_POINTER, &target, VX_BG_STRING, "b", VX_BG_END),
              nullptr);
    std::strcpy(name, "changed");  // the job holds its own copy
    ASSERT_TRUE(WaitFor([] { return checked == 1; }));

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
        g_done++;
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
    ASSERT_TRUE(WaitFor([] { return g_done == 4; }, 30000));
    ASSERT_TRUE(WaitFor([] { return !VxBGIsBusy(); }));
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

}  // namespace
