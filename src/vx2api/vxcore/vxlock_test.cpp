#include "vx2api/vxcore/vxlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "vx2api/vxcore/vxerror.h"

namespace {

// The ids are process-wide, so one test walks them all.
TEST(VxCriticalSection, IdsFromOneNinthRefusedAndLocksExclude) {
    EXPECT_EQ(VxCriticalSectionCreate(), 1);
    EXPECT_EQ(VxCriticalSectionCreate(), 2);
    EXPECT_EQ(VxCriticalSectionCreate(), 3);
    for (int id = 4; id <= VX_LOCK_MAX; ++id) EXPECT_EQ(VxCriticalSectionCreate(), id);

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

    // Entered twice by its owner, and exclusive across threads.
    VxCriticalSectionEnter(2);
    VxCriticalSectionEnter(2);
    VxCriticalSectionLeave(2);
    VxCriticalSectionLeave(2);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&counter] {
            for (int i = 0; i < 20000; ++i) {
                VxCriticalSectionEnter(3);
                counter = counter + 1;
                VxCriticalSectionLeave(3);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace
