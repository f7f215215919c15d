/*
 * Probes the span checks at their borders: the last byte, the empty range at the end, negative and
 * huge values, and products that wrap. The last test catches a refusal through a report sink and
 * looks for the module name and the caller's file in its text.
 */
#include "vx2api/vxcore/vxspan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// At namespace scope so that the sink lambda can fill it without capturing anything.
std::vector<std::string> g_reports;

TEST(VxSpan, RangesInsideAndOutside) {
    alignas(8) u8 image[64] = {};
    const VxSpan s = VxSpanMake(image, sizeof image, "test");
    // An empty range may start at 64, the end, but not at 65. The LLONG_MAX rows would overflow if
    // offset and length were added; the check compares the length with what is left instead.
    struct Case {
        s64 offset, length;
        bool inside;
    } const cases[] = {
        {0, 0, true},      {0, 64, true},          {63, 1, true},        {64, 0, true},
        {64, 1, false},    {0, 65, false},         {-1, 1, false},       {1, -1, false},
        {65, 0, false},    {LLONG_MAX, 1, false},  {1, LLONG_MAX, false}, {LLONG_MIN, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VxSpanHoldsRange(&s, c.offset, c.length), c.inside) << c.offset << "+" << c.length;
    // A null image gets size 0 whatever is passed, and even an empty range in it is refused.
    const VxSpan none = VxSpanMake(nullptr, 64, "test");
    EXPECT_FALSE(VxSpanHoldsRange(&none, 0, 0));
    EXPECT_FALSE(VxSpanHoldsRange(nullptr, 0, 0));
}

TEST(VxSpan, RecordsAtPointersTextsAndAlignment) {
    alignas(8) u8 whole[80] = {};
    u8* image = whole + 8;  // bytes on both sides that the span does not own
    const VxSpan s = VxSpanMake(image, 64, "test");
    EXPECT_TRUE(VxSpanHolds(&s, image, 4, 16, 4));
    EXPECT_FALSE(VxSpanHolds(&s, image, 4, 17, 4));
    EXPECT_TRUE(VxSpanHolds(&s, image + 60, 4));
    EXPECT_FALSE(VxSpanHolds(&s, image + 61, 4));
    EXPECT_FALSE(VxSpanHolds(&s, image + 2, 4, 1, 4));   // misaligned
    EXPECT_TRUE(VxSpanHolds(&s, image + 2, 2, 1, 2));
    EXPECT_TRUE(VxSpanHolds(&s, image + 64, 4, 0));       // nothing at the end
    EXPECT_FALSE(VxSpanHolds(&s, image + 65, 1, 0));
    EXPECT_FALSE(VxSpanHolds(&s, image - 4, 4));
    EXPECT_FALSE(VxSpanHolds(&s, nullptr, 1));
    // 2^33 times 2^33 is 2^66, which wraps to 0 in 64 bits and would pass as an empty range.
    EXPECT_FALSE(VxSpanHolds(&s, image, 1ull << 33, 1ull << 33));  // the product wraps
    EXPECT_EQ(VxSpanOffsetOf(&s, image + 12), 12);

    std::memcpy(image + 40, "name", 5);
    EXPECT_TRUE(VxSpanHoldsText(&s, image + 40));
    // The byte just behind the span is zero, so a search that ran past the end would find a
    // terminator there.
    std::memset(image + 48, 'x', 16);  // runs to the end with no terminator
    EXPECT_FALSE(VxSpanHoldsText(&s, image + 48));
    EXPECT_FALSE(VxSpanHoldsText(&s, image + 64));
}

TEST(VxSpan, RefusalsNameTheModuleAndTheCaller) {
    g_reports.clear();
    VxReportSetSink([](VxReportKind, const char* t) { g_reports.emplace_back(t); });
    u8 image[4] = {};
    const VxSpan s = VxSpanMake(image, sizeof image, "bundle");
    EXPECT_FALSE(VX_SPAN_REFUSE(&s, "entry %d outside", 3));
    // Removed before the assertions, because a failing ASSERT leaves the test at once.
    VxReportSetSink(nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("bundle refused: entry 3 outside"), std::string::npos) << g_reports[0];
    EXPECT_NE(g_reports[0].find("vxspan_test.cpp"), std::string::npos) << g_reports[0];
}

}  // namespace
