#include "game/shell/levelheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "game/shell/shell_testkit.h"

namespace {

using shelltest::g_warnings;
using shelltest::Heap;

class LevelHeapTest : public ::testing::Test {
protected:
    void SetUp() override { shelltest::ResetShellState(); }
    void TearDown() override { VxWarningHook = nullptr; }
};

TEST_F(LevelHeapTest, BlocksAreSixteenByteAlignedAndCleared) {
    Heap heap(4096);
    g_heapCursor = heap.base() + 3;  // a cursor off the grid
    void* empty = LevelHeapAlloc(0, true);
    EXPECT_EQ(empty, heap.base() + 16);
    EXPECT_EQ(g_heapCursor, heap.base() + 16);  // size 0 leaves it at the block

    u8* a = static_cast<u8*>(LevelHeapAlloc(1, true));
    u8* b = static_cast<u8*>(LevelHeapAlloc(1, true));
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ((uintptr_t)a % 16, 0u);

    std::memset(g_heapCursor, 0x5A, 64);
    u8* cleared = static_cast<u8*>(LevelHeapAlloc(40, true));
    u8* raw = static_cast<u8*>(LevelHeapAllocUncleared(8));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(cleared[i], 0) << i;
    EXPECT_EQ(raw[0], 0x5A);  // only 40 bytes were cleared; the next block starts at 48
    EXPECT_EQ(raw - cleared, 48);
    EXPECT_EQ(LevelHeapUsed(), (u32)(g_heapCursor - heap.base()));
}

TEST_F(LevelHeapTest, ResetFillsTheFreeLevelHeapAndKeepsThePersistentPart) {
    Heap heap(8192);
    u8* global = static_cast<u8*>(LevelHeapAlloc(100, true));
    std::memset(global, 0x11, 100);
    g_heapPersistentMark = g_heapCursor;
    u8* level = static_cast<u8*>(LevelHeapAlloc(500, false));
    std::memset(level, 0x22, 500);

    LevelHeapReset();
    EXPECT_EQ(g_heapCursor, g_heapPersistentMark);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(global[i], 0x11);
    for (u8* p = g_heapCursor; p < g_mainHeapEnd; ++p) ASSERT_EQ(*p, LEVEL_HEAP_FILL) << (p - heap.base());
    u8* again = static_cast<u8*>(LevelHeapAlloc(32, true));
    EXPECT_EQ(again, level);
    EXPECT_EQ(again[31], 0);
    EXPECT_EQ(again[32], LEVEL_HEAP_FILL);
}

// The heap MainHeapCreate took is filled only as far as the last level's
// cursor: bytes borrowed above the cursor (a compiled configuration read at
// the heap's top) read as zero after the reset, never as the stale data, and
// the pages no level touched are never committed.
TEST_F(LevelHeapTest, ResetOfTheOwnHeapFillsWhatTheLevelUsedAndLeavesNoStaleByte) {
    constexpr u32 kSize = 16u << 20;
    ASSERT_EQ(MainHeapCreate(kSize), 1);
    auto resident = [] {
        const size_t page = (size_t)sysconf(_SC_PAGESIZE);
        const uintptr_t from = ((uintptr_t)g_mainHeapBase + page - 1) & ~(page - 1);
        const size_t pages = ((uintptr_t)g_mainHeapEnd - from) / page;
        std::vector<unsigned char> in(pages);
        if (mincore((void*)from, pages * page, in.data()) != 0) return (size_t)-1;
        size_t n = 0;
        for (unsigned char c : in) n += c & 1;
        return n;
    };
    EXPECT_LT(resident(), 4u) << "a new heap is not written";
    u8* global = static_cast<u8*>(LevelHeapAlloc(100, true));
    std::memset(global, 0x11, 100);
    g_heapPersistentMark = g_heapCursor;
    u8* level = static_cast<u8*>(LevelHeapAlloc(300000, false));
    std::memset(level, 0x22, 300000);
    u8* borrowed = g_mainHeapEnd - 70000;
    std::memset(borrowed, 0x33, 70000);

    LevelHeapReset();
    // Counted before the checks below read the rest of the heap.
    EXPECT_LT(resident() * (size_t)sysconf(_SC_PAGESIZE), (size_t)300000 + (64u << 10));
    EXPECT_EQ(g_heapCursor, g_heapPersistentMark);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(global[i], 0x11);
    for (u32 i = 0; i < 300000; ++i) ASSERT_EQ(level[i], LEVEL_HEAP_FILL) << i;
    size_t stale = 0;
    for (u8* p = level + 300000; p < g_mainHeapEnd; ++p) stale += *p != 0 && *p != LEVEL_HEAP_FILL;
    EXPECT_EQ(stale, 0u);
    EXPECT_EQ(borrowed[0], 0);
    u8* cleared = static_cast<u8*>(LevelHeapAlloc(400000, true));
    size_t nonZero = 0;
    for (u32 i = 0; i < 400000; ++i) nonZero += cleared[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    MainHeapRelease();
}

TEST_F(LevelHeapTest, AnAllocationPastTheHeapEndFailsWithAMessage) {
    Heap heap(256);
    ASSERT_NE(LevelHeapAlloc(200, false), nullptr);
    u8* before = g_heapCursor;
    EXPECT_EQ(LevelHeapAlloc(100, true), nullptr);
    EXPECT_EQ(g_heapCursor, before);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("level heap full"), std::string::npos);
    // What still fits is given out, up to the last byte.
    EXPECT_NE(LevelHeapAlloc((u32)(g_mainHeapEnd - g_heapCursor), false), nullptr);
    EXPECT_EQ(g_heapCursor, g_mainHeapEnd);
    EXPECT_EQ(LevelHeapAlloc(1, false), nullptr);
    // A huge request cannot wrap the cursor round.
    EXPECT_EQ(LevelHeapAllocAt(&before, g_mainHeapEnd, 0xFFFFFFF0u, false), nullptr);
}

TEST_F(LevelHeapTest, TheFallbackHeapIsReported) {
    ASSERT_EQ(MainHeapCreate(0xFFFFFFFFu), 1);
    EXPECT_EQ(g_mainHeapSize, MAIN_HEAP_FALLBACK_SIZE);
    EXPECT_EQ(g_lowMemory, 1u);
    EXPECT_EQ(g_mainHeapEnd - g_mainHeapBase, (ptrdiff_t)MAIN_HEAP_FALLBACK_SIZE);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_NE(g_warnings[0].find("4 MB"), std::string::npos);
    EXPECT_EQ(g_mainHeapReport.cursor, &g_heapCursor);
    EXPECT_EQ(g_mainHeapReport.size, MAIN_HEAP_FALLBACK_SIZE);

    ASSERT_EQ(MainHeapCreate(1 << 20), 1);  // the first heap is given back
    EXPECT_EQ(g_lowMemory, 0u);
    EXPECT_EQ(g_mainHeapSize, 1u << 20);
    MainHeapRelease();
    EXPECT_EQ(g_mainHeapBase, nullptr);
}

TEST_F(LevelHeapTest, TheStringStoreNeverUsesItsLastByte) {
    u8* start = static_cast<u8*>(ConfigStoreCursor()) - ConfigStoreUsed();
    ConfigStoreSetCursor(start);
    char* a = ConfigStringStore("PATH");
    char* b = ConfigStringStore(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "PATH");
    EXPECT_EQ(b, a + 5);
    EXPECT_EQ(*b, 0);

    // Leave exactly 9 bytes: an 8-character text needs all 9 and fails.
    ConfigStoreSetCursor(start + CONFIG_STRING_STORE_SIZE - 9);
    EXPECT_EQ(ConfigStringStore("12345678"), nullptr);
    EXPECT_EQ(ConfigStoreUsed(), CONFIG_STRING_STORE_SIZE - 9);
    char* fits = ConfigStringStore("1234567");
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(ConfigStoreUsed(), CONFIG_STRING_STORE_SIZE - 1);
    EXPECT_EQ(ConfigStringStore(""), nullptr);

    ConfigStoreSetCursor(start + 3);
    void* aligned = ConfigStoreAlloc(10, 16);
    EXPECT_EQ(aligned, start + 16);
    EXPECT_EQ(ConfigStoreAlloc(CONFIG_STRING_STORE_SIZE - 26, 1), nullptr);  // would end on the last byte
    EXPECT_NE(ConfigStoreAlloc(CONFIG_STRING_STORE_SIZE - 27, 1), nullptr);
    EXPECT_EQ(ConfigStoreAlloc(4, 3), nullptr);  // not a power of two

    g_warnings.clear();
    ConfigStoreSetCursor(start + CONFIG_STRING_STORE_SIZE);  // outside: refused
    EXPECT_EQ(g_warnings.size(), 1u);
    ConfigStoreSetCursor(start);
}

TEST_F(LevelHeapTest, StringCopyAtStopsShortOfTheLimit) {
    u8 buffer[16];
    u8* cursor = buffer;
    char* copy = StringCopyAt("abcd", &cursor, buffer + 16);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abcd");
    EXPECT_EQ(cursor, buffer + 5);
    // 10 characters and the terminator would end exactly at the limit.
    EXPECT_EQ(StringCopyAt("0123456789", &cursor, buffer + 16), nullptr);
    EXPECT_EQ(cursor, buffer + 5);
    EXPECT_NE(StringCopyAt("012345678", &cursor, buffer + 16), nullptr);
    EXPECT_EQ(cursor, buffer + 15);
}

}  // namespace
