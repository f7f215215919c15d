// The renderer's two locks: re-entry by their holder, and the one order in
// which a thread may hold both.
#include "vx2api/vx3d/pc/vxrndrlock.h"

#include <gtest/gtest.h>

#include "pc/d3dcalls.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxstream.h"

namespace {

class RndrLockTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        // Numbered locks are few and process-wide: made once.
        if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
        if (!d3dLockId()) d3dLockCreate();
        ASSERT_NE(VxRndrGetDListLock(), 0);
        ASSERT_NE(d3dLockId(), 0);
    }
};

TEST_F(RndrLockTest, TheHolderReentersBothInOrder) {
    ASSERT_EQ(VxDListLockEnter(), 1);
    VxRndrDeviceLockEnter();
    ASSERT_EQ(VxDListLockEnter(), 1);  // again, below the device lock: its holder may
    VxRndrDeviceLockEnter();
    EXPECT_EQ(VxDListLockDepth(), 2);
    EXPECT_EQ(VxRndrDeviceLockDepth(), 2);
    VxRndrDeviceLockLeave();
    VxDListLockLeave();
    VxRndrDeviceLockLeave();
    VxDListLockLeave();
    EXPECT_EQ(VxDListLockDepth(), 0);
    EXPECT_EQ(VxRndrDeviceLockDepth(), 0);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RndrLockTest, TheDisplayListLockIsRefusedBelowTheDeviceLock) {
    VxRndrDeviceLockEnter();
    EXPECT_EQ(VxDListLockEnter(), 0);
    EXPECT_EQ(VxDListLockDepth(), 0);
    EXPECT_TRUE(Reported("display-list lock refused"));
    VxRndrDeviceLockLeave();
    // A leave without an enter is reported and changes nothing.
    reports_.clear();
    VxDListLockLeave();
    VxRndrDeviceLockLeave();
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_EQ(VxDListLockEnter(), 1);
    VxDListLockLeave();
}

}  // namespace
