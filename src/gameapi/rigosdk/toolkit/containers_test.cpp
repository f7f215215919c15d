/*
 * These tests push the bounded array, the sorted pair set and the pointer stack to their limits,
 * then read back both the contents and the captured reports. The fixture clears the report list
 * and sets up a fresh kit heap before each test, so the report counts here start from zero.
 */
#include <vector>

#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/array.h"
#include "gameapi/rigosdk/toolkit/vxset.h"
#include "gameapi/rigosdk/toolkit/vxstack.h"

namespace {

using RigoContainerTest = RigoKitTest;

TEST_F(RigoContainerTest, ArrayDropsPastItsCapacityWithAWarning) {
    int store[2] = {7, 7};
    Array<int> a(store, 2);
    a.Add(1);
    a.Add(2);
    EXPECT_TRUE(a.Full());
    a.Add(3);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(store[0], 1);
    EXPECT_EQ(store[1], 2);
    // The size is asserted before element 0 is read, so a missing report stops the test instead of
    // indexing an empty vector.
    ASSERT_EQ(RigoReports().size(), 1u);
    EXPECT_EQ(RigoReports()[0].kind, VX_REPORT_WARNING);
    EXPECT_NE(RigoReports()[0].text.find("array.h("), std::string::npos);
    EXPECT_NE(RigoReports()[0].text.find(": Array Overflow"), std::string::npos);

    Array<int> none(nullptr, 5);  // no storage means no room
    none.Add(1);
    EXPECT_EQ(none.count, 0);
    ArrayBuffer<void*, 3> local;
    EXPECT_EQ(local.capacity, 3);
}

// Flattens the set in storage order, so one vector comparison checks the ordering, the count and
// the absence of duplicates together. Payloads are left out.
std::vector<std::pair<u32, u32>> Keys(const VxSet& s) {
    std::vector<std::pair<u32, u32>> k;
    for (s32 i = 0; i < s.count; ++i) k.emplace_back(s.data[i].keyA, s.data[i].keyB);
    return k;
}

TEST_F(RigoContainerTest, SetKeepsPairsInUnsignedOrderWithoutDuplicates) {
    VxSet set(100);
    ASSERT_EQ(set.capacity, 100);
    EXPECT_EQ(set.Find({0, 1, 1}), -1);
    set.Insert({0, 2, 1});
    set.Insert({0, 1, 5});
    EXPECT_EQ(set.data[0].keyA, 1u);
    set.Insert({0, 0x80000000u, 0});  // above 2 as unsigned
    set.Insert({0, 1, 2});
    VxSetEntry* again = set.Insert({9, 1, 5});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->payload, 0u);  // the existing entry, unchanged
    EXPECT_EQ(set.count, 4);
    std::vector<std::pair<u32, u32>> want = {{1, 2}, {1, 5}, {2, 1}, {0x80000000u, 0}};
    EXPECT_EQ(Keys(set), want);
    EXPECT_EQ(set.Find({0, 2, 1}), 2);
    EXPECT_EQ(set.Find({0, 2, 2}), -1);

    // Remove looks the entry up by its keys and hands its payload back through the argument: {1,
    // 5} sits at index 1, so the 0 here must come back as 42. A key that is absent leaves the
    // argument's payload alone.
    VxSetEntry out{0, 1, 5};
    set.data[1].payload = 42;
    set.Remove(&out);
    EXPECT_EQ(out.payload, 42u);
    VxSetEntry missing{3, 7, 7};
    set.Remove(&missing);
    EXPECT_EQ(missing.payload, 3u);
    want = {{1, 2}, {2, 1}, {0x80000000u, 0}};
    EXPECT_EQ(Keys(set), want);
    EXPECT_TRUE(RigoReports().empty());
}

TEST_F(RigoContainerTest, FullSetRefusesWithAnError) {
    VxSetEntry store[2];
    VxSet set(store, 2);
    set.Insert({0, 1, 1});
    set.Insert({0, 2, 2});
    EXPECT_EQ(set.Insert({0, 3, 3}), nullptr);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Set Overflow"), 1);
}

TEST_F(RigoContainerTest, StackHoldsOneLessThanItsSlotsAndRefusesUnderflow) {
    VxStack<int, 4> stack;
    int v[4] = {0, 1, 2, 3};
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Stack Underflow"), 1);
    // The fourth push is refused, so v[3] is never stored and the pops below start at v[2].
    for (int& x : v) stack.Push(&x);
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Stack Overflow"), 1);
    EXPECT_EQ(stack.Pop(), &v[2]);
    EXPECT_EQ(stack.Pop(), &v[1]);
    EXPECT_EQ(stack.Pop(), &v[0]);
    EXPECT_TRUE(stack.IsEmpty());
}

}  // namespace
