// Named parameters: set, find, release and the refusals.
#include "vx2api/vx3d/pc/vxnamedparam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vx2api/vx3d/pc/vx3d_testkit.h"

namespace {

class NamedParamTest : public VxReportTest {
protected:
    // make_unique zeroes the table, so the entries start with an empty name and a use count of 0,
    // which is what marks them as free.
    std::unique_ptr<VxNamedParamTable> t_ = std::make_unique<VxNamedParamTable>();
};

TEST_F(NamedParamTest, ANameKeepsItsEntryAndItsUseCount) {
    const s32 i = VxNamedParamSet(t_.get(), "postEffect.colorBuffer", 5);
    ASSERT_GE(i, 0);
    // Setting a known name again returns its index without counting a second use, so one release
    // is enough to bring the count to 0.
    EXPECT_EQ(VxNamedParamSet(t_.get(), "postEffect.colorBuffer", 6), i);
    EXPECT_EQ(t_->entries[i].uses, 1u);
    EXPECT_EQ(t_->entries[i].value, 6u);
    // Names are compared exactly: another case is another name.
    const s32 j = VxNamedParamSet(t_.get(), "postEffect.ColorBuffer", 7);
    EXPECT_NE(j, i);
    EXPECT_EQ(VxNamedParamFind(t_.get(), "postEffect.ColorBuffer"), j);

    // Released, the entry keeps its name: set again it is found with the
    // new value and no new use.
    EXPECT_EQ(VxNamedParamRelease(t_.get(), "postEffect.colorBuffer"), 1);
    EXPECT_EQ(t_->entries[i].uses, 0u);
    EXPECT_EQ(VxNamedParamSet(t_.get(), "postEffect.colorBuffer", 9), i);
    // At 0 the entry still answers to its name, but the next new name may take it.
    EXPECT_EQ(t_->entries[i].uses, 0u);
    EXPECT_EQ(t_->entries[i].value, 9u);
    EXPECT_EQ(VxNamedParamRelease(t_.get(), "no such name"), 0);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(NamedParamTest, RefusalsAreWarnedAndWriteNothing) {
    // New names go to the first unused entry, so in an empty table p0 lands in 0 and p255 in 255.
    for (u32 k = 0; k < VX_NAMED_PARAMS; ++k)
        ASSERT_EQ(VxNamedParamSet(t_.get(), ("p" + std::to_string(k)).c_str(), k), (s32)k);
    EXPECT_EQ(VxNamedParamSet(t_.get(), "one more", 1), -1);
    EXPECT_TRUE(Reported("all 256 named parameters"));
    // A released entry takes the next new name.
    VxNamedParamRelease(t_.get(), "p17");
    // Entry 17 is the one entry with no use, and taking it wipes the old name, so p17 is no longer
    // found.
    EXPECT_EQ(VxNamedParamSet(t_.get(), "one more", 1), 17);
    EXPECT_EQ(VxNamedParamFind(t_.get(), "p17"), -1);

    reports_.clear();
    // 31 characters and the closing zero fill the 32-byte field exactly; 32 characters leave no
    // room for the zero.
    const std::string fits(31, 'a'), tooLong(32, 'b');
    VxNamedParamRelease(t_.get(), "p3");
    EXPECT_EQ(VxNamedParamSet(t_.get(), fits.c_str(), 1), 3);
    EXPECT_EQ(std::string(t_->entries[3].name), fits);
    EXPECT_EQ(VxNamedParamSet(t_.get(), tooLong.c_str(), 1), -1);
    EXPECT_TRUE(Reported("longer than 31"));
    EXPECT_EQ(VxNamedParamSet(t_.get(), "", 1), -1);
    EXPECT_EQ(VxNamedParamSet(t_.get(), nullptr, 1), -1);
    EXPECT_EQ(VxNamedParamAt(t_.get(), 256), nullptr);
    EXPECT_EQ(VxNamedParamAt(t_.get(), -1), nullptr);
    EXPECT_TRUE(Reported("outside the 256"));
    EXPECT_EQ(VxNamedParamAt(t_.get(), 255), &t_->entries[255]);
}

}  // namespace
