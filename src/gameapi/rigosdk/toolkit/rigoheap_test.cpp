/*
 * Checks the kit heap through the addresses it hands out, the cursor it moves and the totals it
 * reports. The heap advances m_cursor in place, so comparing that word before and after a call
 * shows whether a block was carved from the cursor or came back from a class list. Tests that need
 * another start or end change the word and call RigoHeapInit again. The statistics test catches
 * the drawn text with a sink that appends to a list outside the test.
 */
#include "gameapi/rigosdk/toolkit/rigoheap.h"

#include <string>
#include <vector>

#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"

#if defined(VX_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using RigoHeapTest = RigoKitTest;

TEST_F(RigoHeapTest, InitRoundsAnUnalignedCursorAndCountsFromThere) {
    m_cursor = m_block + 5;
    ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
    EXPECT_EQ(m_cursor.Get(), m_block + 16);
    RigoHeapInfo info;
    RigoHeapGetInfo(&info);
    // initSize is measured after the rounding, so the 16 bytes below the rounded cursor do not
    // count.
    EXPECT_EQ(info.initSize, (s32)(kBlock - 16));
    void* first = RigoHeapAlloc(1);
    EXPECT_EQ(first, m_block + 16);
}

TEST_F(RigoHeapTest, RequestsTakeTheirClassBlockSize) {
    struct Case {
        size_t size;
        u32 advance;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {100, 112}, {2048, 2048}};
    // Nothing is freed in the loop, so each block must be carved exactly where the cursor stood. A
    // size of 17 needs two 16-byte units and advances 32; 100 needs seven and advances 112.
    for (const Case& c : cases) {
        u8* before = m_cursor;
        u8* b = static_cast<u8*>(RigoHeapAlloc(c.size));
        EXPECT_EQ(b, before) << c.size;
        EXPECT_EQ((u32)(m_cursor.Get() - before), c.advance) << c.size;
        EXPECT_EQ((uintptr_t)b % 16, 0u);
    }
}

TEST_F(RigoHeapTest, FreedBlockReturnsOnlyToItsOwnClass) {
    void* b = RigoHeapAlloc(100);  // class 6, 112 bytes
    RigoHeapInfo before;
    RigoHeapGetInfo(&before);
    RigoHeapFree(b, 100);
    RigoHeapInfo freed;
    RigoHeapGetInfo(&freed);
    EXPECT_EQ(freed.blockCount[6], 1);
    EXPECT_EQ(freed.inPools, 112);
    EXPECT_EQ(freed.inUse, before.inUse - 112);

    void* other = RigoHeapAlloc(96);  // class 5: not the freed block
    EXPECT_NE(other, b);
    u8* cursor = m_cursor;
    // The class is (size - 1) / 16, so 97 and 100 both give 6 while 96 gives 5. This request
    // therefore takes the freed block and the cursor stays put.
    EXPECT_EQ(RigoHeapAlloc(97), b);
    EXPECT_EQ(m_cursor.Get(), cursor);
    RigoHeapInfo after;
    RigoHeapGetInfo(&after);
    EXPECT_EQ(after.blockCount[6], 0);
    EXPECT_EQ(after.inPools, 0);
    // The 112 bytes freed and taken again cancel out, which leaves only the 96 of the other block.
    EXPECT_EQ(after.inUse, before.inUse + 96);
}

TEST_F(RigoHeapTest, RawAndLargeBlocksAdvanceByTheirSize) {
    u8* before = m_cursor;
    void* raw = RigoHeapAllocRaw(20);
    EXPECT_EQ(raw, before);
    EXPECT_EQ(m_cursor.Get(), before + 20);
    // The raw take left the cursor at 20, so this block starts at the next multiple of 16, which
    // is 32. The 12 skipped bytes still count in the watermark.
    void* large = RigoHeapAllocLarge(1190);  // rounded to 1200
    EXPECT_EQ(large, before + 32);
    EXPECT_EQ(m_cursor.Get(), before + 32 + 1200);
    RigoHeapInfo info;
    RigoHeapGetInfo(&info);
    EXPECT_EQ(info.inUse, 0);  // raw blocks are not counted as in use
    EXPECT_EQ(info.watermark, 32 + 1200);
}

TEST_F(RigoHeapTest, RefusesBadSizesAndAnExhaustedBlock) {
    EXPECT_EQ(RigoHeapAlloc(0), nullptr);
    EXPECT_EQ(RigoHeapAlloc(2049), nullptr);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Bad Kit Block Size"), 2);
    RigoHeapFree(nullptr, 16);  // ignored silently
    // The total is still the two size errors, so freeing null added no report.
    EXPECT_EQ(RigoReports().size(), 2u);

    ASSERT_NE(RigoHeapAllocRaw(16), nullptr);
    u8* cursor = m_cursor;
    // After the first 16 bytes, kBlock - 16 remain, so this asks for one byte too many. A refused
    // request must leave the cursor where it was.
    EXPECT_EQ(RigoHeapAllocRaw(kBlock - 15), nullptr);
    EXPECT_EQ(m_cursor.Get(), cursor);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Kit Heap Exhausted"), 1);
    // The last bytes can still be taken exactly.
    EXPECT_EQ(RigoHeapAllocRaw(kBlock - 16), cursor);
    EXPECT_EQ(m_cursor.Get(), m_end.Get());
    EXPECT_EQ(RigoHeapAlloc(16), nullptr);
    // Starts at a nonzero value so that the 0 below can only come from the call.
    u32 room = 123;
    RigoHeapFreeSpace(&room);
    EXPECT_EQ(room, 0u);

    VxPtr32<u8> inverted = m_block;
    EXPECT_EQ(RigoHeapInit(&m_end, &inverted), -1);
    EXPECT_EQ(RigoHeapInit(nullptr, &m_end), -1);
}

TEST_F(RigoHeapTest, ObjectsComeFromTheirClassAndGoBack) {
    struct Small : RigoHeapObject {
        virtual ~Small() = default;
        u8 payload[40];
    };
    struct Big : Small {
        u8 more[3000];
    };
    RigoHeapInfo start;
    RigoHeapGetInfo(&start);
    Small* s = new Small;
    ASSERT_NE(s, nullptr);
    delete s;
    RigoHeapInfo after;
    RigoHeapGetInfo(&after);
    EXPECT_EQ(after.blockCount[(sizeof(Small) - 1) / 16], 1);
    // Taking the block again also empties its class list, which the inPools check at the end
    // relies on.
    EXPECT_EQ(new Small, s);  // the same block back

    Small* b = new Big;  // too large for the pools: raw, never given back
    ASSERT_NE(b, nullptr);
    u8* cursor = m_cursor;
    // The virtual destructor makes operator delete receive the size of Big, not Small. With the
    // smaller size the raw block would land on a class list and inPools would not be 0.
    delete b;
    EXPECT_EQ(m_cursor.Get(), cursor);
    RigoHeapInfo end;
    RigoHeapGetInfo(&end);
    EXPECT_EQ(end.inPools, 0);
}

#if defined(VX_ASAN)
TEST_F(RigoHeapTest, FreeBlocksAndTheReserveAreFencedOff) {
    u8* b = static_cast<u8*>(RigoHeapAlloc(64));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(__asan_address_is_poisoned(b));
    EXPECT_FALSE(__asan_address_is_poisoned(b + 63));
    EXPECT_TRUE(__asan_address_is_poisoned(b + 64));  // the unclaimed tail
    RigoHeapFree(b, 64);
    EXPECT_TRUE(__asan_address_is_poisoned(b + 8));   // a stale use is caught
    EXPECT_EQ(RigoHeapAlloc(64), b);
    EXPECT_FALSE(__asan_address_is_poisoned(b + 8));
    u32 room = 0;
    // Asking for the free space lifts the fence from it, up to its last byte.
    u8* scratch = static_cast<u8*>(RigoHeapFreeSpace(&room));
    EXPECT_EQ(scratch, b + 64);
    EXPECT_EQ(room, (u32)(kBlock - 64));
    EXPECT_FALSE(__asan_address_is_poisoned(scratch + room - 1));
}
#endif

// Kept outside the test because the sink's lambda captures nothing and could not reach a local.
std::vector<std::pair<f32, std::string>> g_lines;

TEST_F(RigoHeapTest, StatsDrawTheTotalsAndOnlyNonEmptyPools) {
    RigoDrawSink sink{};
    sink.text2D = [](f32, f32 y, const char* t, f32 scale, u32 colour) {
        EXPECT_EQ(scale, 1.0f);
        EXPECT_EQ(colour, 0xFF00FF00u);
        g_lines.emplace_back(y, t);
    };
    RigoDrawSetSink(&sink);
    g_lines.clear();
    m_end = m_block + 10240;
    ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
    void* a = RigoHeapAlloc(16);
    void* b = RigoHeapAlloc(16);
    void* c = RigoHeapAlloc(2048);
    RigoHeapFree(a, 16);
    RigoHeapFree(b, 16);
    RigoHeapFree(c, 2048);
    // Class 6 has no free block, so this carves 112 more bytes: 16 + 16 + 2048 + 112 gives the
    // watermark of 2192, and 112 is all that stays in use.
    RigoHeapAlloc(100);
    RigoHeapStats();
    RigoDrawSetSink(nullptr);

    std::vector<std::pair<f32, std::string>> want = {
        {120.0f, "InitSize = 10240 = 10K"},
        {135.0f, "Watermark = 2192 = 2K = 21%"},
        {165.0f, "Total In Use = 112 = 0K = 1%"},
        {180.0f, "Total In Pools = 2080 = 2K = 20%"},
        {195.0f, "Total In Reserve = 8048 = 7K = 78%"},
        {225.0f, "Pool(0) = 16b * 2 = 32 = 0K"},
        {240.0f, "Pool(127) = 2048b * 1 = 2048 = 2K"},
    };
    EXPECT_EQ(g_lines, want);
}

}  // namespace
