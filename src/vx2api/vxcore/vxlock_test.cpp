#include "vx2api/vxcore/vxlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "vx2api/vxcore/vxerror.h"

namespace {

// The ids are process-wide, so one test walks them all. Other tests of this
// binary may have taken the first ids already (the file layer makes its lock
// when it starts): the ids count on from whichever this test gets first.
TEST(VxCriticalSection, IdsCountUpToEightNinthRefusedAndLocksExclude) {
    const int first = VxCriticalSectionCreate();
    ASSERT_GE(first, 1);
    ASSERT_LE(first, VX_LOCK_MAX);
    for (int id = first + 1; id <= VX_LOCK_MAX; ++id) EXPECT_EQ(VxCriticalSectionCreate(), id);

    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind k, const char*) { warnings += k == VX_REPORT_WARNING; });
    EXPECT_EQ(VxCriticalSectionCreate(), 0);
    EXPECT_EQ(warnings, 1);
    VxReportSetSink(nullptr);

    VxCriticalSectionEnter(0);  // nothing happens
    VxCriticalSectionLeave(0);
    VxCriticalSectionEnter(9);
    VxCriticalSectionLeave(9);

    // Entered twice by its owner, and exclusive across threads; both locks
    // are this test's own.
    const int reentered = first, shared = VX_LOCK_MAX;
    VxCriticalSectionEnter(reentered);
    VxCriticalSectionEnter(reentered);
    VxCriticalSectionLeave(reentered);
    VxCriticalSectionLeave(reentered);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                VxCriticalSectionEnter(shared);
                counter = counter + 1;
                VxCriticalSectionLeave(shared);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace
