// A hundred busy frames of recording: state changes emitted into many lists,
// state items, animation pools, the vertex ring and raw takes. None of it
// may reach a heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// Counts allocations around a loop of recorded frames and requires the total to stay the same.
// VX_ASAN decides at build time whether sanitizer hooks or a replaced global operator new feeds
// the counter. Set-up takes its memory from one arena before the baselines are read, so its cost
// is left out. Each frame resets the pools, flips the stream and rebuilds the lists, then appends
// to them and walks them. A deliberate allocation at the end proves that the counter works.
std::atomic<long> g_allocations{0};

#if defined(VX_ASAN)
}  // namespace
// The sanitizer runtime calls these on every allocation it serves, new and
// malloc alike.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) { g_allocations.fetch_add(1, std::memory_order_relaxed); }
void OnFree(const volatile void*) {}
void InstallCounter() {
    // The static initialiser runs once per process, so repeated calls do not install the hooks
    // twice.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    (void)installed;
}
#else
void InstallCounter() {}
#endif

}  // namespace

#if !defined(VX_ASAN)
// Without the sanitizer, counting replacements of the global allocation
// functions (for this test program only).
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the next line would take for exhaustion.
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

constexpr int kLists = 16;
constexpr int kFrames = 100;

struct Lists {
    VxDListItem items[kLists][4];
    VxRenderRevisions sent[kLists];
    VxDisplayBatch batch[kLists];
};

s8 g_groupValues[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
VxVertexGroups g_groups{12, 0, {0, 0}, g_groupValues};

// An untouched list walks item 0, jump 1, end 3. Item 2 is only the return item: chunks linked at
// item 1 come back behind it, at item 3.
void BuildList(Lists* l, int i) {
    VxDListItem* it = l->items[i];
    VxDListItemSet(&it[0], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
    VxDListItemSet(&it[1], VX_OP_NEXT, VX_DLIST_JUMP, &it[3]);
    VxDListItemSet(&it[2], VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
    VxDListItemSet(&it[3], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    // Clears the stream pointers too, so no chunk of the previous frame stays reachable through
    // the batch.
    std::memset(&l->batch[i], 0, sizeof l->batch[i]);
    l->batch[i].head = &it[0];
    l->batch[i].staticTail = &it[1];
    l->batch[i].currentTail = &it[1];
    l->batch[i].returnItem = &it[2];
    l->batch[i].stateCache = &l->sent[i];
    VxRenderStateResetSent(&l->sent[i]);
}

TEST(VxFrames, ABusyStreamAllocatesNothingPerFrame) {
    InstallCounter();
    VxLowArena memory(2 * 1024 * 1024);
    ASSERT_EQ(VxStreamInit(512 * 1024, &memory.cursor, memory.End()), 1);
    // 14400 bytes, as much as the six 2400-byte writes of one frame add up to.
    VxVertexRingSetPoolSize(24 * 600);
    ASSERT_EQ(VxVertexRingInit(&memory.cursor, memory.End()), 1);  // no device: system buffers
    VxRenderStateInit();
    // Items link through four-byte pointer words, so the lists live in the arena, not on the
    // stack. No constructor runs; BuildList fills each list before use.
    Lists* lists = (Lists*)memory.cursor;
    memory.cursor += sizeof(Lists);
    ASSERT_LE(memory.cursor, memory.End());

    const u32 serial = VxMemNextSerial();
    const VxLowHeapStats heap = VxLowHeapGetStats();
    const long before = g_allocations.load();
    u32 items = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        VxRndrResetAnimPools();
        VxVertexRingBeginFrame();
        VxStreamFlip();
        VxRenderStateInvalidate();
        for (int i = 0; i < kLists; ++i) BuildList(lists, i);

        const VxVec c{0.1f * (frame % 7), 0.5f, 1.0f};
        const VxVec d{0.0f, -1.0f, 0.0f};
        VxRndrSetAmbientColour(&c);
        VxRndrSetDirectionalLights(&d, &c, &d, &c, &d, &c);
        VxRndrUpdateCameraState();
        VxRndrSetFogEnable((u32)(frame & 1));
        VxRndrSetVertexGroups(&g_groups);
        for (int pass = 0; pass < 3; ++pass) {
            // The tint value goes 0, 0.25, 0.5, so every pass has a change to emit.
            VxRndrSetTint(1, 0, 0.25f * pass, 0, 0);
            for (int i = 0; i < kLists; ++i) {
                VxRndrEmitStateChanges(&lists->batch[i], &VxRndrState);
                u8* fill = (u8*)VxDListAddStateItem(&lists->batch[i], VX_OP_OFFSET_TABLE, nullptr);
                ASSERT_NE(fill, nullptr);
                // These lists are walked but never drawn, so the bytes need not form a valid
                // offset table.
                std::memset(fill, pass, 16);
                f32* matrix = (f32*)VxStreamTake(64, 4);
                ASSERT_NE(matrix, nullptr);
                matrix[15] = 1.0f;
            }
        }
        for (int k = 0; k < 40; ++k) {
            u32* words = VxRndrAllocWords(8);
            void* block = VxRndrAllocKeyBlock(8);
            ASSERT_TRUE(words && block);
            words[0] = (u32)k;
        }
        for (int b = 0; b < 6; ++b) {
            ASSERT_EQ(VxVertexRingNext(), 1);
            std::memset(VxRing.write, 0, 24 * 100);
        }
        for (int i = 0; i < kLists; ++i) {
            for (VxDListItem* it = lists->items[i]; it && it->kind != VX_DLIST_END;)
                it = it->kind == VX_DLIST_JUMP ? (VxDListItem*)it->data.Get() : it + 1, ++items;
        }
    }
    // Read before the checks and the probe, whose own allocations must not count.
    const long after = g_allocations.load();
    EXPECT_EQ(after - before, 0) << "allocations during " << kFrames << " frames";
    EXPECT_EQ(VxMemNextSerial(), serial);
    EXPECT_EQ(VxLowHeapGetStats().blocksInUse, heap.blocksInUse);
    VxStreamStats s = VxStreamGetStats();
    EXPECT_EQ(s.refusals, 0u);
    EXPECT_GT(s.highWater, 8u * 1024);
    // An untouched list counts 2, so an average above 6 needs appended items.
    EXPECT_GT(items, (u32)(kFrames * kLists * 6));  // the lists really grew every frame
    // The counter does see allocations.
    static int* volatile probe;
    // Storing through a volatile pointer keeps the compiler from removing the new and delete pair.
    probe = new int(5);
    EXPECT_GE(g_allocations.load() - after, 1);
    delete probe;
    VxVertexRingRelease();
    // The pool size outlives the ring, so the default is put back for later tests.
    VxVertexRingSetPoolSize(VX_RING_DEFAULT_POOL_BYTES);
    VxStreamShutdown();
}

}  // namespace
