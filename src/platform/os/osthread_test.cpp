/*
 * Checks events, threads, locks, sleeps and the clocks through their public calls. Where another
 * thread takes part, the test waits on an event and then joins, so the outcome does not hang on
 * timing. The fake counter and the sleep hook outlive a test unless switched off, so the tests
 * that use them do so before they end.
 */
#include "platform/os/osthread.h"

#include "testsupport/wait_testkit.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(OsEvent, AutoResetReleasesOneWaitAndClears) {
    OsEvent* e = OsEventCreate(0, 1, "auto");
    // A timeout of 0 only polls. This wait uses up the initial signal, so the next one times out.
    EXPECT_EQ(OsEventWait(e, 0), 0);
    EXPECT_EQ(OsEventWait(e, 0), OS_WAIT_TIMEOUT);
    OsEventSet(e);
    EXPECT_EQ(OsEventWait(e, 10), 0);
    OsEventDestroy(e);
}

TEST(OsEvent, ManualResetStaysSetUntilReset) {
    OsEvent* e = OsEventCreate(1, 0, "manual");
    EXPECT_EQ(OsEventWait(e, 1), OS_WAIT_TIMEOUT);
    OsEventSet(e);
    EXPECT_EQ(OsEventWait(e, 0), 0);
    EXPECT_EQ(OsEventWait(e, 0), 0);
    OsEventReset(e);
    EXPECT_EQ(OsEventWait(e, 0), OS_WAIT_TIMEOUT);
    OsEventDestroy(e);
}

TEST(OsEvent, WaitTwoReportsWhichAndWakesFromAnotherThread) {
    OsEvent* a = OsEventCreate(0, 0, "a");
    OsEvent* b = OsEventCreate(0, 0, "b");
    OsEventSet(b);
    EXPECT_EQ(OsEventWaitTwo(a, b, 0), 1);
    // The wait before this cleared b as it released, and a was never set.
    EXPECT_EQ(OsEventWaitTwo(a, b, 0), OS_WAIT_TIMEOUT);

    struct Ctx { OsEvent* e; } ctx{a};
    OsThread* t = OsThreadCreate([](void* p) { OsEventSet(static_cast<Ctx*>(p)->e); },
                                 &ctx, 64 * 1024, 0);
    ASSERT_NE(t, nullptr);
    // Both events are clear here, so only the new thread's set can end this wait. The join must
    // follow before ctx leaves the stack.
    EXPECT_EQ(OsEventWaitTwo(a, b, OS_WAIT_INFINITE), 0);
    OsThreadJoin(t);
    OsEventDestroy(a);
    OsEventDestroy(b);
}

TEST(OsThread, SuspendedThreadRunsOnlyAfterResume) {
    // Static, so that the lambda can reach it without a capture and still convert to a plain
    // function pointer.
    static std::atomic<int> ran{0};
    ran = 0;
    OsThread* t = OsThreadCreate([](void*) { ran = 1; }, nullptr, 0, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ran.load(), 0);  // held until the resume, however long that takes
    EXPECT_NE(OsThreadId(t), OsThreadCurrentId());
    OsThreadResume(t);
    OsThreadJoin(t);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(OsThreadSetAffinity(1), 1u);
}

TEST(OsLock, OwnerMayEnterAgain) {
    OsLock* l = OsLockCreate();
    OsLockEnter(l);
    // With a lock that is not recursive the thread would block on itself here.
    OsLockEnter(l);
    OsLockLeave(l);
    OsLockLeave(l);
    OsLockDestroy(l);
}

TEST(OsClock, FakePerformanceCounterMovesOnlyWhenTold) {
    OsPerfSetFake(1, 1000, 3000000);
    EXPECT_EQ(OsPerfCounter(), 1000u);
    EXPECT_EQ(OsPerfFrequency(), 3000000u);
    OsPerfAdvance(500);
    EXPECT_EQ(OsPerfCounter(), 1500u);
    // The tick count follows the fake counter, in its milliseconds.
    OsPerfSetFake(1, 3000000, 3000000);
    EXPECT_EQ(OsTickCount(), 1000u);
    // 4500 ticks at 3000000 a second are 1.5 ms; the fraction is cut, so 1000 becomes 1001.
    OsPerfAdvance(4500);
    EXPECT_EQ(OsTickCount(), 1001u);
    // The checks below need the real clocks back.
    OsPerfSetFake(0, 0, 0);
    // The real ones move forward; nothing is asserted about how fast.
    uint64_t a = OsPerfCounter();
    EXPECT_TRUE(testsupport::WaitUntil([a] { return OsPerfCounter() > a; }));
    EXPECT_EQ(OsPerfFrequency(), 1000000000u);
    uint32_t t0 = OsTickCount();
    EXPECT_TRUE(testsupport::WaitUntil([t0] { return OsTickCount() != t0; }));
}

}  // namespace

namespace {

std::atomic<uint32_t> g_hookedMs{0};
void CountSleep(uint32_t ms) { g_hookedMs += ms; }

void SleepOnOtherThread(void* done) {
    OsSleep(1);  // real: the hook belongs to the test's thread
    OsEventSet(static_cast<OsEvent*>(done));
}

TEST(OsSleep, AHookTakesOnlyTheInstallingThreadsSleeps) {
    g_hookedMs = 0;
    OsSleepSetHook(CountSleep);
    OsSleep(10000);  // returns at once through the hook
    OsSleep(5);
    OsEvent* done = OsEventCreate(1, 0, "slept");
    OsThread* t = OsThreadCreate(SleepOnOtherThread, done, 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(OsEventWait(done, 30000), 0);
    // The thread may still be inside OsEventSet when the wait returns, so the event is destroyed
    // only after the join.
    OsThreadJoin(t);
    OsEventDestroy(done);
    OsSleepSetHook(nullptr);
    // 10000 + 5; the other thread's 1 ms would make it 10006.
    EXPECT_EQ(g_hookedMs.load(), 10005u);
}

}  // namespace
