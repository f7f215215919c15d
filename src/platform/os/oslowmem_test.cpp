/*
 * Maps real memory through the low-memory calls and checks where it lies, that it starts zeroed,
 * and which bytes a discard clears.
 */
#include "platform/os/oslowmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(OsLowMem, RangesLieBelowFourGigabytesZeroFilled) {
    std::vector<std::pair<void*, size_t>> taken;
    for (int i = 0; i < 8; ++i) {
        // The odd 17 bytes keep the size off a page boundary, so the reservation has to round up.
        size_t size = (size_t)(i + 1) * 3 * 1024 * 1024 + 17;
        auto* p = static_cast<unsigned char*>(OsLowMemReserve(size));
        ASSERT_NE(p, nullptr);
        EXPECT_LE((uint64_t)(uintptr_t)p + size, 0x100000000ull);
        EXPECT_EQ((uintptr_t)p % OsLowMemPageSize(), 0u);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[size - 1], 0);
        p[size - 1] = 0xAB;
        taken.emplace_back(p, size);
    }
    // The unrounded size is enough, since release rounds it up just as reserve did.
    for (auto& t : taken) OsLowMemRelease(t.first, t.second);
    EXPECT_EQ(OsLowMemReserve(0), nullptr);
}

// Discarded whole pages read as zero again; the partial pages at the ends
// keep what was written.
TEST(OsLowMem, DiscardedPagesReadZeroAndPartialPagesKeepTheirBytes) {
    const size_t page = OsLowMemPageSize();
    auto* p = static_cast<unsigned char*>(OsLowMemReserve(4 * page));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < 4 * page; ++i) p[i] = 0x5A;
    // With 4096-byte pages this asks for 2048 to 11264, which shrinks inward to 4096 to 8192.
    OsLowMemDiscard(p + page / 2, 2 * page + page / 4);  // page 1 whole, halves of 0 and 2
    EXPECT_EQ(p[page / 2], 0x5A);
    EXPECT_EQ(p[page - 1], 0x5A);
    EXPECT_EQ(p[page], 0);
    EXPECT_EQ(p[2 * page - 1], 0);
    EXPECT_EQ(p[2 * page], 0x5A);
    EXPECT_EQ(p[4 * page - 1], 0x5A);
    OsLowMemRelease(p, 4 * page);
}

}  // namespace
