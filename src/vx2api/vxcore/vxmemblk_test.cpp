/*
 * Checks the tracked allocator, the fixed-size pools, the block heap and the low heap under them
 * by calling their public functions and reading their bytes. Pool and heap tests mostly take their
 * backing memory from VX_MEM_ALLOC, because both structures link through 32-bit words and need low
 * addresses. The live list, its totals and the serial counter are process-wide, so tests compare
 * with a value read beforehand or look only at the newest blocks. Tests that count warnings or
 * errors install a report sink and must set it back to null before they end, or later reports
 * would still reach it.
 */
#include "vx2api/vxcore/vxmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace {

TEST(VxMemAlloc, ZeroSizeBlockHasTailMarkerAtItsAddressAndFileBehind) {
    u32 serial = VxMemNextSerial();
    u8* p = static_cast<u8*>(VxMemAlloc(0, "zero.cpp", 7));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((uintptr_t)p % 16, 0u);
    // With size 0 the tail marker starts at the returned address itself, and VxMemAlloc leaves
    // those 12 bytes poisoned. They must be opened before memcmp reads them and closed again
    // afterwards; the file name behind them is never poisoned.
    VX_UNPOISON(p, 12);
    EXPECT_EQ(std::memcmp(p, "MEMBLKTAIL01", 12), 0);
    VX_POISON(p, 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 12), "zero.cpp");
    VxMemBlockInfo info;
    ASSERT_EQ(VxMemBlockGetInfo(p, &info), 1);
    EXPECT_TRUE(info.headerOk);
    EXPECT_EQ(info.line, 7);
    EXPECT_EQ(info.serial, serial);
    EXPECT_EQ(VxMemNextSerial(), serial + 1);
    VxMemFree(p, "zero.cpp", 8);
}

TEST(VxMemAlloc, BlocksAreZeroFilledTrackedAndInLowMemory) {
    u32 before = VxMemLiveTotal();
    u8* p = static_cast<u8*>(VX_MEM_ALLOC(1000));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
    std::memset(p, 0x5A, 1000);
    // The live total counts the caller's bytes only; the 45 bytes of overhead and the file name
    // are left out.
    EXPECT_EQ(VxMemLiveTotal(), before + 1000);
    EXPECT_TRUE(VxPtr32Fits(p + 1000));
    uintptr_t hw1 = 0, hw2 = 0;
    VxMemHighWater(&hw1, &hw2);
    EXPECT_GE(hw1, (uintptr_t)(p + 1000));
    // Both marks are raised by the same comparison against the same end address, so they stay
    // equal. Neither drops when a block is freed.
    EXPECT_EQ(hw1, hw2);
    VX_MEM_FREE(p);
    EXPECT_EQ(VxMemLiveTotal(), before);
    VxMemFree(nullptr, __FILE__, __LINE__);  // ignored
}

TEST(VxMemAlloc, LiveListKeepsNewestFirstAcrossFrees) {
    void* a = VX_MEM_ALLOC(16);
    void* b = VX_MEM_ALLOC(32);
    void* c = VX_MEM_ALLOC(48);
    // Index 0 is the newest block, so blocks left live by other code sit behind these three and do
    // not shift the indices checked here.
    auto liveAt = [](u32 i) {
        VxMemBlockInfo info{};
        return VxMemLiveBlock(i, &info) ? info.block : nullptr;
    };
    EXPECT_EQ(liveAt(0), c);
    EXPECT_EQ(liveAt(1), b);
    EXPECT_EQ(liveAt(2), a);
    VX_MEM_FREE(b);  // middle: neighbours link to each other
    EXPECT_EQ(liveAt(0), c);
    EXPECT_EQ(liveAt(1), a);
    VX_MEM_FREE(c);  // newest: the head moves to the next older
    EXPECT_EQ(liveAt(0), a);
    VX_MEM_FREE(a);
}

TEST(VxPtr32, ArenaAddressRoundTripsAndStackAddressIsRefused) {
    void* block = VX_MEM_ALLOC(64);
    VxPtr32<void> word;
    word = block;
    EXPECT_EQ(word.Get(), block);
    EXPECT_EQ(word.Word(), (u32)(uintptr_t)block);

    // Static because the sink is a lambda without captures and can reach only static or global
    // objects. The clear keeps a repeated run in the same process from seeing old reports.
    static std::vector<std::string> reports;
    reports.clear();
    VxReportSetSink([](VxReportKind kind, const char* text) {
        if (kind == VX_REPORT_ERROR) reports.emplace_back(text);
    });
    int onStack = 0;
    VxPtr32<int> bad;
    EXPECT_EQ(bad.Set(&onStack), VxPtr32Fits(&onStack));
    // Where the stack happens to lie in low memory the address is accepted and there is nothing to
    // report, so the refusal is checked only when the address does not fit.
    if (!VxPtr32Fits(&onStack)) {
        EXPECT_EQ(bad.Get(), nullptr);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("32-bit pointer word"), std::string::npos);
    }
    VxReportSetSink(nullptr);
    VX_MEM_FREE(block);
}

TEST(VxFreeList, TenElementsOfEightyBytes) {
    // Mask 15 rounds to 16: 80 stays 80, ten elements take 800, and the header takes (15 + 16) &
    // ~15 = 16, which gives 816.
    EXPECT_EQ(VxFreeListSize(80, 10, 15), 816u);
    void* block = VX_MEM_ALLOC(VxFreeListSize(80, 10, 15));
    VxFreeList* pool = VxFreeListInit(80, 10, 15, block);
    ASSERT_EQ(pool, block);
    EXPECT_EQ(pool->freeCount, 10);
    EXPECT_EQ(pool->flags, 1);
    std::vector<u8*> taken;
    for (int i = 0; i < 10; ++i) {
        u8* e = static_cast<u8*>(VxFreeListAlloc(pool));
        ASSERT_NE(e, nullptr);
        taken.push_back(e);
    }
    EXPECT_EQ(taken[0], static_cast<u8*>(block) + 16);
    EXPECT_EQ(taken[1], taken[0] + 80);
    EXPECT_EQ(VxFreeListAlloc(pool), nullptr);
    for (int i = 0; i < 80; ++i) ASSERT_EQ(taken[3][i], 0xFF);

    EXPECT_EQ(VxFreeListFree(pool, taken[3]), nullptr);  // the chain was empty
    // The first four bytes are skipped because VxFreeListFree writes the link word over the 0xFE
    // fill.
    for (int i = 4; i < 80; ++i) ASSERT_EQ(taken[3][i], 0xFE);
    EXPECT_EQ(VxFreeListFree(pool, taken[5]), taken[3]);
    EXPECT_EQ(VxFreeListAlloc(pool), taken[5]);  // last freed first
    EXPECT_EQ(VxFreeListAlloc(pool), taken[3]);
    // VxFreeListInit set flag bit 0, so this call does nothing and the block must still be freed
    // by its owner below.
    VxFreeListDestroy(pool);  // caller block: left alone
    VX_MEM_FREE(block);
}

TEST(VxFreeList, RoundingAndEmptyPool) {
    // A free element stores a 4-byte link, so 2 is raised to 4 even with mask 0: 3 * 4 + 16 = 28.
    EXPECT_EQ(VxFreeListSize(2, 3, 0), 3u * 4 + 16);
    alignas(16) static u8 poolBlock[64];
    VxFreeList* pool = VxFreeListInit(2, 3, 0, poolBlock);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->elementSize, 4u);
    u8* a = static_cast<u8*>(VxFreeListAlloc(pool));
    u8* b = static_cast<u8*>(VxFreeListAlloc(pool));
    EXPECT_EQ(b - a, 4);
    // Setting up a pool again over the same block drops the earlier one, so a and b must not be
    // used past this point. With no elements the chain head stays null.
    VxFreeList* none = VxFreeListInit(32, 0, 15, poolBlock);
    EXPECT_EQ(none->freeCount, 0);
    EXPECT_EQ(VxFreeListAlloc(none), nullptr);
}

// Global so that sinks without captures can count into it; each test that uses it sets it to zero
// first.
int g_memWarnings;

// Sizes that do not fit 32 bits and counts the 16-bit free count cannot hold
// are refused, never wrapped into a pool smaller than its elements.
TEST(VxFreeList, OversizeAndOvercountPoolsAreRefused) {
    g_memWarnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++g_memWarnings; });
    // Each case would wrap in 32 bits. 0x10000 * 0x10000 is 2^32, which would leave only the 16
    // header bytes, and 0xFFFFFFFF rounded up by mask 15 would become 0.
    struct Case {
        u32 elementSize, count, mask;
    } const wraps[] = {{0x10000, 0x10000, 15}, {0xFFFFFFF0u, 2, 15}, {16, 0xFFFFFFFFu, 15}, {0xFFFFFFFFu, 1, 15}};
    for (const Case& c : wraps) {
        EXPECT_EQ(VxFreeListSize(c.elementSize, c.count, c.mask), 0u) << c.elementSize << " x " << c.count;
        alignas(16) static u8 small[64];
        EXPECT_EQ(VxFreeListInit(c.elementSize, c.count, c.mask, small), nullptr);
    }
    // The largest size that fits is still given.
    EXPECT_EQ(VxFreeListSize(16, (0xFFFFFFFFu - 16) / 16, 15), (0xFFFFFFFFu - 16) / 16 * 16 + 16);

    // 70,000 elements would report 4,464 free: refused. 65,535 is the most.
    const u32 most = 0xFFFF;
    // 70000 * 4 + 16 = 280,016 bytes fit easily, so it is the count limit alone that refuses this
    // pool.
    void* room = VX_MEM_ALLOC(VxFreeListSize(4, 70000, 3));
    EXPECT_EQ(VxFreeListInit(4, 70000, 3, room), nullptr);
    VX_MEM_FREE(room);
    void* block = VX_MEM_ALLOC(VxFreeListSize(4, most, 3));
    VxFreeList* pool = VxFreeListInit(4, most, 3, block);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->freeCount, most);
    u32 taken = 0;
    while (VxFreeListAlloc(pool)) ++taken;
    EXPECT_EQ(taken, most);
    EXPECT_EQ(pool->freeCount, 0);
    VX_MEM_FREE(block);
    EXPECT_GE(g_memWarnings, 5);
    VxReportSetSink(nullptr);
}

TEST(VxMemMove, OverlapsMatchACopyThroughATemporary) {
    struct Case { int dst, src, count; };
    // A destination above the source is copied from the last byte down, one below it from the
    // first byte up. With {1, 0, 31} an upward copy would smear byte 0 across the buffer. Equal
    // addresses and a zero count return early.
    const Case cases[] = {{0, 4, 20}, {4, 0, 20}, {3, 3, 10}, {0, 1, 31}, {1, 0, 31}, {10, 2, 0}};
    for (const Case& c : cases) {
        u8 buf[32], expect[32], tmp[32];
        // The largest value is 31 * 7 + 1 = 218, so all 32 bytes differ and a misplaced one shows.
        for (int i = 0; i < 32; ++i) buf[i] = expect[i] = (u8)(i * 7 + 1);
        std::memcpy(tmp, expect + c.src, c.count);
        std::memcpy(expect + c.dst, tmp, c.count);
        VxMemMove(buf + c.dst, buf + c.src, (u32)c.count);
        EXPECT_EQ(std::memcmp(buf, expect, 32), 0) << c.dst << " " << c.src;
    }
    u8 fill[48];
    std::memset(fill, 1, sizeof fill);
    // The count is in 16-byte units: two units end at index 31, and index 32 must keep its old
    // value.
    VxMemFill16(fill, 0xCD, 2);
    EXPECT_EQ(fill[31], 0xCD);
    EXPECT_EQ(fill[32], 1);
}

class VxMemBlkHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        region = static_cast<u8*>(VX_MEM_ALLOC(kSize));
        ASSERT_EQ(VxMemBlkHeapInit(&heap, region, kSize), 1);
    }
    void TearDown() override { VX_MEM_FREE(region); }
    static constexpr u32 kSize = 4096;
    u8* region = nullptr;
    VxMemBlkHeap heap{};
};

TEST_F(VxMemBlkHeapTest, AllocCountsOverheadAndHonoursAlignment) {
    u32 whole = VxMemBlkLargestFree(&heap);
    // The head word takes 4 bytes and the single free block 16 of overhead: 4096 - 20 = 4076.
    EXPECT_EQ(whole, kSize - 4 - 16);
    EXPECT_EQ(VxMemBlkAlloc(&heap, 0, 0), nullptr);
    u8* a = static_cast<u8*>(VxMemBlkAlloc(&heap, 100, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_GE(a, region);
    EXPECT_LE(a + 100, region + kSize);
    EXPECT_EQ(heap.blocksInUse, 1u);
    EXPECT_EQ(heap.bytesInUse, 100u + 16);
    // Any slack from aligning down stays inside the new block, so b still ends exactly where a's
    // block begins. Its counted size can therefore exceed 40 + 16.
    u8* b = static_cast<u8*>(VxMemBlkAlloc(&heap, 40, 64));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((uintptr_t)b % 64, 0u);
    EXPECT_LT(b + 40, a);  // cut from the end of the free block, in front of a
    std::memset(a, 1, 100);
    std::memset(b, 2, 40);
    EXPECT_EQ(VxMemBlkAlloc(&heap, kSize, 0), nullptr);
    // Block b is still in use in front of a, so a goes on the free chain by itself. Freeing b then
    // takes in a behind it, and the free block in front absorbs both.
    VxMemBlkFree(&heap, a);
    VxMemBlkFree(&heap, b);
    EXPECT_EQ(heap.blocksInUse, 0u);
    EXPECT_EQ(heap.bytesInUse, 0u);
    EXPECT_EQ(VxMemBlkLargestFree(&heap), whole);  // everything merged back
}

TEST_F(VxMemBlkHeapTest, FreeMergesBothNeighboursInAnyOrder) {
    // Blocks are cut from the end, so blocks[0] lies highest and blocks[2] lowest. In {0, 2, 1}
    // the last free finds free space on both sides and must join all three.
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    u32 whole = VxMemBlkLargestFree(&heap);
    for (const auto& order : orders) {
        void* blocks[3];
        for (void*& p : blocks) ASSERT_NE(p = VxMemBlkAlloc(&heap, 200, 16), nullptr);
        for (int i : order) VxMemBlkFree(&heap, blocks[i]);
        EXPECT_EQ(VxMemBlkLargestFree(&heap), whole);
    }
    // Outside the region, null and a second free are ignored.
    void* p = VxMemBlkAlloc(&heap, 64, 0);
    VxMemBlkFree(&heap, nullptr);
    VxMemBlkFree(&heap, region + kSize + 64);
    VxMemBlkFree(&heap, p);
    // The first free cleared the in-use bit and the block in front absorbed the space, so the old
    // size word now fails the in-use check.
    VxMemBlkFree(&heap, p);
    EXPECT_EQ(VxMemBlkLargestFree(&heap), whole);
}

// Addresses inside the heap that are not a block's data address are refused
// with a warning and change nothing.
TEST_F(VxMemBlkHeapTest, FreeRefusesAddressesThatAreNotBlocks) {
    g_memWarnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++g_memWarnings; });
    u8* a = static_cast<u8*>(VxMemBlkAlloc(&heap, 64, 0));
    u8* b = static_cast<u8*>(VxMemBlkAlloc(&heap, 64, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 0x11, 64);
    std::memset(b, 0x22, 64);
    const u32 used = heap.blocksInUse, bytes = heap.bytesInUse, largest = VxMemBlkLargestFree(&heap);
    // Data bytes made to look like an in-use size word, 12 bytes in.
    u32 fake = 8 | 0x80000000u;
    std::memcpy(a + 16, &fake, 4);
    // The first three are misaligned and region + 8 lies below the lowest data address. a + 4
    // reads the zero next link as a size word, and b + 32 reads 0x22222222, which has bit 31
    // clear. a + 28 finds the fake word with size 8, but the word at a + 36 is 0x11111111 and not
    // the block's own address.
    u8* const wrong[] = {a + 1, a + 2, b - 1, a + 4, a + 28, b + 32, region + 8};
    for (u8* p : wrong) VxMemBlkFree(&heap, p);
    EXPECT_EQ(heap.blocksInUse, used);
    EXPECT_EQ(heap.bytesInUse, bytes);
    EXPECT_EQ(VxMemBlkLargestFree(&heap), largest);
    EXPECT_EQ(g_memWarnings, (int)(sizeof wrong / sizeof wrong[0]));
    // Starts at 20 because bytes 16 to 19 hold the fake size word.
    for (int i = 20; i < 64; ++i) EXPECT_EQ(a[i], 0x11) << i;
    for (int i = 0; i < 64; ++i) EXPECT_EQ(b[i], 0x22) << i;
    VxReportSetSink(nullptr);
    VxMemBlkFree(&heap, a);
    VxMemBlkFree(&heap, b);
    EXPECT_EQ(heap.blocksInUse, 0u);
}

TEST_F(VxMemBlkHeapTest, ManyRandomAllocationsNeverOverlap) {
    // Each live block is filled with its own index in this vector, so a block that overlapped
    // another would show a foreign byte. A free is forced above 20 entries, which keeps the
    // indices small and distinct.
    std::vector<std::pair<u8*, u32>> live;
    u32 seed = 12345;
    auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    for (int step = 0; step < 2000; ++step) {
        if (!live.empty() && (rnd() % 3 == 0 || live.size() > 20)) {
            size_t i = rnd() % live.size();
            for (u32 k = 0; k < live[i].second; ++k) ASSERT_EQ(live[i].first[k], (u8)i % 251);
            VxMemBlkFree(&heap, live[i].first);
            live.erase(live.begin() + (long)i);
            // The erase moved every later block down one index, so their fill must be rewritten to
            // match before the next check.
            for (size_t j = i; j < live.size(); ++j) std::memset(live[j].first, (u8)j % 251, live[j].second);
        } else {
            u32 size = 1 + rnd() % 300;
            // Alignments run from 1 to 32, and the heap raises 1 and 2 to 4. A null result means
            // no free block was large enough, which is expected in a 4096-byte region.
            u8* p = static_cast<u8*>(VxMemBlkAlloc(&heap, size, 1u << (rnd() % 6)));
            if (!p) continue;
            std::memset(p, (u8)live.size() % 251, size);
            live.emplace_back(p, size);
        }
    }
    for (auto& b : live) VxMemBlkFree(&heap, b.first);
    EXPECT_EQ(heap.blocksInUse, 0u);
}

TEST(VxLowHeap, LargeBlocksComeBackAndStatsFollow) {
    VxLowHeapStats s0 = VxLowHeapGetStats();
    void* big = VxLowHeapAlloc(3 * 1024 * 1024);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(VxPtr32Fits(static_cast<u8*>(big) + 3 * 1024 * 1024));
    VxLowHeapStats s1 = VxLowHeapGetStats();
    EXPECT_EQ(s1.blocksInUse, s0.blocksInUse + 1);
    EXPECT_GE(s1.highWater, s1.bytesInUse);
    VxLowHeapFree(big);
    EXPECT_EQ(VxLowHeapGetStats().bytesInUse, s0.bytesInUse);
}

// A reused block is cleared as far as any earlier user of it wrote, not
// only as far as its last user asked: a small request between two large
// ones of the same class must not leave the first one's bytes behind.
TEST(VxLowHeap, ReusedBlocksComeBackZeroAsFarAsAnyUserWrote) {
    // The 100-byte user in the middle leaves bytes 100 to 899 as the first user wrote them. If
    // only the last request's length were cleared, the 1000-byte request would find 0xA5 there.
    const size_t sizes[] = {900, 100, 1000};  // one class (1024 bytes with the prefix)
    for (size_t size : sizes) {
        u8* p = static_cast<u8*>(VxLowHeapAlloc(size));
        ASSERT_NE(p, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i) nonZero += p[i] != 0;
        EXPECT_EQ(nonZero, 0u) << "a block of " << size << " bytes";
        std::memset(p, 0xA5, size);
        VxLowHeapFree(p);
    }
    // A large block is a fresh mapping every time: zero without a clear.
    u8* big = static_cast<u8*>(VxLowHeapAlloc(5u << 20));
    ASSERT_NE(big, nullptr);
    // The OR is zero only if both the first and the last byte are zero.
    EXPECT_EQ(big[0] | big[(5u << 20) - 1], 0);
    VxLowHeapFree(big);
}

}  // namespace
