#include "vx2api/vx3d/pc/vxstream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"

namespace {

class StreamTest : public VxReportTest {
protected:
    void TearDown() override {
        VxStreamShutdown();
        VxRndrResetAnimPools();
        VxRndrSetHooks(nullptr);
        VxReportTest::TearDown();
    }
};

TEST_F(StreamTest, BuffersComeFromTheCursorAlignedAndFlipInTurn) {
    VxLowArena arena(4096);
    arena.cursor = arena.Base() + 3;  // the buffers still start on 32-byte boundaries
    ASSERT_EQ(VxStreamInit(1000, &arena.cursor, arena.End()), 1);
    u8* a = VxStreamBufferStart();
    EXPECT_EQ((uintptr_t)a % 32, 0u);
    EXPECT_EQ(*VxStreamCursorPtr(), a);
    EXPECT_EQ(VxStreamEnd(), a + 1000);
    EXPECT_EQ(arena.cursor, (u8*)(((uintptr_t)(a + 1000) + 31) & ~(uintptr_t)31) + 1000);

    struct Frame {
        u32 take;      // bytes taken in the frame (0: none)
        u32 used;      // what the flip measures
        int buffer;    // 0 A, 1 B: the buffer the frame wrote into
    };
    const Frame frames[] = {{100, 100, 0}, {0, 0, 1}, {17, 17, 0}, {1000, 1000, 1}, {5, 5, 0}};
    u8* first[2] = {a, nullptr};
    u32 high = 0;
    for (const Frame& f : frames) {
        u8* start = VxStreamBufferStart();
        if (!first[f.buffer]) first[f.buffer] = start;
        EXPECT_EQ(start, first[f.buffer]);
        if (f.take) {
            EXPECT_EQ(VxStreamTake(f.take), start);
        }
        VxStreamFlip();
        high = f.used > high ? f.used : high;
        VxStreamStats s = VxStreamGetStats();
        EXPECT_EQ(s.used, f.used);
        EXPECT_EQ(s.highWater, high);
        EXPECT_EQ(s.frameIndex, f.buffer ^ 1);
    }
    EXPECT_NE(first[0], first[1]);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(StreamTest, ATakeThatWouldPassTheEndIsRefusedBeforeItIsWritten) {
    ASSERT_EQ(VxStreamInit(256, nullptr), 1);
    u8* start = VxStreamBufferStart();
    struct Take {
        u32 size, align;
        long offset;  // where it lands, -1 refused
    };
    const Take takes[] = {
        {200, 16, 0},    // 0..200
        {100, 16, -1},   // 208 + 100 passes 256
        {50, 16, -1},    // 208 + 50 likewise
        {48, 16, 208},   // ends exactly at the end
        {0, 16, 256},    // nothing left, but nothing asked
        {1, 4, -1},
    };
    for (const Take& t : takes) {
        u8* p = (u8*)VxStreamTake(t.size, t.align);
        if (t.offset < 0)
            EXPECT_EQ(p, nullptr) << t.size;
        else
            EXPECT_EQ(p, start + t.offset) << t.size;
    }
    EXPECT_EQ(VxStreamRefusedThisFrame(), 1);
    EXPECT_EQ(VxStreamGetStats().refusals, 3u);
    EXPECT_EQ(reports_.size(), 1u);  // one warning a frame
    VxStreamFlip();
    EXPECT_EQ(VxStreamRefusedThisFrame(), 0);
    EXPECT_EQ(VxStreamGetStats().used, 256u);
    EXPECT_NE(VxStreamTake(256), nullptr);
    EXPECT_EQ(VxStreamTake(1), nullptr);
    EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(StreamTest, BuffersThatDoNotFitTheMemoryAreRefused) {
    VxLowArena arena(1024);
    u8* before = arena.cursor;
    EXPECT_EQ(VxStreamInit(600, &arena.cursor, arena.End()), 0);
    EXPECT_EQ(arena.cursor, before);
    EXPECT_EQ(VxStreamInit(0, nullptr), 0);
    EXPECT_EQ(VxStreamTake(16), nullptr);  // no stream: nothing to take
    EXPECT_EQ(reports_.size(), 3u);
}

TEST_F(StreamTest, KeyBlocksNeverOverlapAndStayInTheirArea) {
    const u32 total = VX_KEYBLOCK_COUNT * VX_KEYBLOCK_SIZE;
    EXPECT_EQ(VxRndrKeyBlockBytesLeft(), total);
    u8* a = (u8*)VxRndrAllocKeyBlock(3);    // 528 bytes
    u8* b = (u8*)VxRndrAllocKeyBlock(100);  // 916 bytes
    u8* c = (u8*)VxRndrAllocKeyBlock(0);    // 516 bytes
    ASSERT_TRUE(a && b && c);
    EXPECT_GE(a, b + 916);
    EXPECT_GE(b, c + 516);
    for (u8* p : {a, b, c}) EXPECT_EQ((uintptr_t)p % 16, 0u);
    std::memset(a, 0xAB, 528);
    EXPECT_EQ(VxRndrAllocKeyBlock(-1), nullptr);

    // A request that uses exactly what is left succeeds and leaves nothing.
    VxRndrResetAnimPools();
    u8* whole = (u8*)VxRndrAllocKeyBlock((s32)((total - VX_KEYBLOCK_HEADER) / 4));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(VxRndrKeyBlockBytesLeft(), 0u);
    EXPECT_EQ(VxRndrAllocKeyBlock(0), nullptr);
    // The new frame's blocks are zeroed again where the last frame wrote.
    VxRndrResetAnimPools();
    u8* again = (u8*)VxRndrAllocKeyBlock(3);
    ASSERT_EQ(again, a);
    for (int i = 0; i < 528; ++i) ASSERT_EQ(again[i], 0) << i;
    // Once a request fails, the frame's later ones fail too.
    EXPECT_EQ(VxRndrAllocKeyBlock(0x7FFFFFFF), nullptr);
    EXPECT_EQ(VxRndrAllocKeyBlock(0), nullptr);
}

TEST_F(StreamTest, WordPoolCountsDownAndStaysEmptyAfterAFailure) {
    struct Ask {
        s32 n;
        s32 index;  // word index of the result, -1 null
        s32 left;
    };
    const Ask asks[] = {
        {0, 2048, 2048},  // nothing asked: the word at the current count
        {48, 2000, 2000},
        {2000, 0, 0},     // exactly what is left
        {1, -1, -1},
        {0, -1, -1},      // stays empty until the reset
    };
    u32* base = VxRndrAllocWords(0);  // the end of the pool
    base -= VX_WORDPOOL_COUNT;
    VxRndrResetAnimPools();
    for (const Ask& a : asks) {
        u32* p = VxRndrAllocWords(a.n);
        if (a.index < 0)
            EXPECT_EQ(p, nullptr) << a.n;
        else
            EXPECT_EQ(p, base + a.index) << a.n;
        EXPECT_EQ(VxRndrWordsLeft(), a.left);
    }
    VxRndrResetAnimPools();
    EXPECT_EQ(VxRndrAllocWords(-5), nullptr);
    EXPECT_EQ(VxRndrWordsLeft(), 2048);
}

int g_order[16];
int g_orderCount;
void HookScenes(u8**, u8*) { g_order[g_orderCount++] = 1; }
void HookDump() { g_order[g_orderCount++] = 2; }
void HookDynamic() { g_order[g_orderCount++] = 3; }
void HookResources() { g_order[g_orderCount++] = 4; }

TEST_F(StreamTest, StartUpWiresTheStreamToTheDisplayListCode) {
    VxRndrHooks h{};
    h.displayScenesInit = HookScenes;
    h.dlistDumpInit = HookDump;
    h.dynamicListsInit = HookDynamic;
    h.createDeviceResources = HookResources;
    VxRndrSetHooks(&h);
    g_orderCount = 0;
    VxLowArena arena(256);
    VxRndrInitLists(&arena.cursor, arena.End());
    ASSERT_EQ(VxStreamSetup(512, nullptr), 1);
    EXPECT_EQ(g_orderCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_order[i], i + 1);
    EXPECT_TRUE(VxDListGlobals.flags & VX_DLIST_FLAG_STARTED);
    EXPECT_EQ(VxDListGlobals.cursor, VxStreamCursorPtr());
    EXPECT_EQ(VxDListGlobals.end, VxStreamEnd());  // the stream publishes its end as it begins frames
    int lock = VxRndrGetDListLock();
    EXPECT_GT(lock, 0);
    VxRndrInitLists(&arena.cursor, arena.End());
    EXPECT_EQ(VxRndrGetDListLock(), lock);  // one lock however often the start-up runs
}

class RingTest : public VxDeviceTest {
protected:
    void TearDown() override {
        VxVertexRingRelease();
        VxVertexRingSetPoolSize(VX_RING_DEFAULT_POOL_BYTES);
        VxDeviceTest::TearDown();
    }
};

// A frame writes four device buffers, then eight system buffers; the
// thirteenth request fails.
TEST_F(RingTest, FourDeviceBuffersThenEightSystemBuffers) {
    VxLowArena arena(8 * 240 + 64);
    VxVertexRingSetPoolSize(250);  // ten vertices a buffer
    ASSERT_EQ(VxVertexRingInit(&arena.cursor, arena.End()), 1);
    EXPECT_EQ(VxRing.capacity, 10u);
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 5u);
    std::string ids[4];
    for (int i = 0; i < 4; ++i) {
        ids[i] = Id(VxRing.device[i]);
        EXPECT_EQ(log[i], "CreateVertexBuffer(240, 0x208, 0x0, 0) -> " + ids[i]);
    }
    EXPECT_EQ(log[4], "Lock(" + ids[0] + ", 0, 0, 0x2000)");
    EXPECT_NE(VxRing.write, nullptr);

    for (int request = 1; request <= 13; ++request) {
        ClearLog();
        int got = VxVertexRingNext();
        if (request <= 3) {
            EXPECT_EQ(got, 1);
            EXPECT_EQ(VxRing.systemMode, 0);
            EXPECT_EQ(Log(), (std::vector<std::string>{"Unlock(" + ids[request - 1] + ")",
                                                       "Lock(" + ids[request] + ", 0, 0, 0x2000)"}));
        } else if (request <= 11) {
            EXPECT_EQ(got, 1) << request;
            EXPECT_EQ(VxRing.systemMode, 1);
            EXPECT_EQ(VxRing.write, VxRing.system[request - 4]);
            EXPECT_EQ(VxRing.used, 0u);
            if (request == 4) {
                EXPECT_EQ(Log(), (std::vector<std::string>{"Unlock(" + ids[3] + ")"}));
            }
        } else {
            EXPECT_EQ(got, 0) << request;
        }
        VxRing.used = 7;
    }
    // The system buffers lie apart in the memory given.
    for (int i = 1; i < 8; ++i) EXPECT_GE(VxRing.system[i], VxRing.system[i - 1] + 240);
    EXPECT_LE(VxRing.system[7] + 240, arena.End());

    ClearLog();
    VxVertexRingBeginFrame();  // nothing locked in system mode: no unlock
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(VxRing.write, nullptr);
    EXPECT_EQ(VxRing.systemMode, 0);
    EXPECT_EQ(VxRing.index, 0);
    VxVertexRingRelease();
    EXPECT_EQ(Log("Release").size(), 4u);
    EXPECT_EQ(D3dHeadlessGetStats(VxPcDev.device).liveDefaultPool, 0u);
    VxVertexRingCreate();  // after a reset: four new buffers, the first locked
    EXPECT_EQ(Log("CreateVertexBuffer").size(), 4u);
    EXPECT_EQ(Log("Lock(").size(), 1u);
}

TEST_F(RingTest, WithoutADeviceTheSystemBuffersServe) {
    d3dRelease(&VxPcDev.device);
    VxLowArena arena(8 * 240 + 64);
    VxVertexRingSetPoolSize(240);
    ASSERT_EQ(VxVertexRingInit(&arena.cursor, arena.End()), 1);
    EXPECT_EQ(VxRing.write, nullptr);
    EXPECT_EQ(VxVertexRingNext(), 1);
    EXPECT_EQ(VxRing.write, VxRing.system[0]);
    VxVertexRingSetPoolSize(23);  // less than a vertex
    EXPECT_EQ(VxVertexRingInit(&arena.cursor, arena.End()), 0);
}

}  // namespace
