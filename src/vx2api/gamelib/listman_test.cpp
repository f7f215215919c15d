/*
 * Checks the pooled lists through their public calls, and the plain linked list directly. Nodes
 * are identified by their fixed index, so the expected orders show which node was reused and where
 * it was linked. Small pools are filled, freed and drained to expose the order of both chains. The
 * owner word and the hooks are globals, so the test that changes them puts them back.
 */
#include "vx2api/gamelib/listman.h"

#include <gtest/gtest.h>

#include <vector>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// Free slots read as null, so data must not be null or it would match the first free one.
int IndexOf(ListManList* list, void* data) {
    for (int i = 0; i < list->capacity; ++i)
        if (ListManGetByIndex(list, i) == data) return i;
    return -1;
}

std::vector<int> Walk(ListManList* list) {
    std::vector<int> order;
    for (void* d = ListManNext(list, nullptr); d; d = ListManNext(list, d)) order.push_back(IndexOf(list, d));
    return order;
}

TEST(ListMan, FreedNodesAreReusedLastAndQueueOrderHolds) {
    ListManList* list = ListManCreate(3, 24);
    ASSERT_NE(list, nullptr);
    void* n0 = ListManAllocTail(list);
    void* n1 = ListManAllocTail(list);
    void* n2 = ListManAllocTail(list);
    EXPECT_EQ(IndexOf(list, n0), 0);
    EXPECT_EQ(IndexOf(list, n1), 1);
    EXPECT_EQ(IndexOf(list, n2), 2);
    EXPECT_EQ(ListManAllocTail(list), nullptr);
    ListManFree(n1);
    EXPECT_EQ(ListManGetByIndex(list, 1), nullptr);
    // The pool was full, so the freed node is the only one to take; it keeps index 1 but now comes
    // last in the walk.
    EXPECT_EQ(ListManAllocTail(list), n1);
    EXPECT_EQ(Walk(list), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(ListManUsedCount(list), 3);

    // Two nodes freed: the first freed comes back first.
    ListManFree(n0);
    ListManFree(n2);
    EXPECT_EQ(ListManAlloc(list), n0);  // at the head of the used chain
    EXPECT_EQ(Walk(list), (std::vector<int>{0, 1}));
    ListManDestroy(list);
}

TEST(ListMan, UnlinkedNodesAndStrayFrees) {
    ListManList* list = ListManCreate(4, 8);
    void* a = ListManAllocUnlinked(list);
    void* b = ListManAllocTail(list);
    // The unlinked node took index 0, yet the walk shows only 1.
    EXPECT_EQ(Walk(list), (std::vector<int>{1}));
    EXPECT_NE(ListManGetByIndex(list, 0), nullptr);  // in use though unlinked
    ListManLinkTail(a);
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 0}));
    ListManFree(a);
    ListManFree(b);
    EXPECT_EQ(ListManUsedCount(list), 0);

    // Static because the sink's lambda captures nothing and so can reach no ordinary local.
    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    ListManFree(a);  // twice: refused, chains untouched
    EXPECT_EQ(warnings, 1);
    VxReportSetSink(nullptr);
    EXPECT_EQ(ListManUsedCount(list), 0);
    // Draining the pool counts the free chain: the refused free must not have added a fifth node
    // or cut the chain.
    int taken = 0;
    while (ListManAlloc(list)) ++taken;
    EXPECT_EQ(taken, 4);
    ListManDestroy(list);
}

TEST(ListMan, InBufferStrideAndLimit) {
    u8* buffer = static_cast<u8*>(VX_MEM_ALLOC(1024));
    // Starts off alignment, so that creation has to round the address up.
    u8* cursor = buffer + 3;
    ListManList* list = ListManCreateInBuffer(4, 100, &cursor, buffer + 1024, 16);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ((uintptr_t)list % 16, 0u);
    // 100 + 16 = 116 bytes, rounded up to a multiple of 16.
    EXPECT_EQ(list->stride, 128);
    EXPECT_EQ(cursor, reinterpret_cast<u8*>(list) + 32 + 4 * 128);
    void* d = ListManAlloc(list);
    EXPECT_EQ((uintptr_t)d % 16, 0u);
    u8* before = cursor;
    // The first list took 32 + 4 * 128 = 544 bytes; a second would need 1088 in all, more than the
    // 1024 there are.
    EXPECT_EQ(ListManCreateInBuffer(4, 100, &cursor, buffer + 1024, 16), nullptr);
    EXPECT_EQ(cursor, before);
    // Sizes whose stride would overflow an int are refused before any sum.
    const int huge[][2] = {{0x7FFFFFFF, 16}, {0x7FFFFFF0, 16}, {100, 0x40000000}, {0x7FFFFFFF, 1}};
    for (const auto& h : huge) {
        EXPECT_EQ(ListManCreateInBuffer(1, h[0], &cursor, buffer + 1024, h[1]), nullptr) << h[0] << " " << h[1];
        EXPECT_EQ(cursor, before);
    }
    EXPECT_EQ(ListManCreate(1, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(ListManCreate(1, 0x7FFFFFF8), nullptr);
    VX_MEM_FREE(buffer);
}

TEST(ListMan, OtherOwnersCallTheGuardHooks) {
    static int guards, releases;
    guards = releases = 0;
    ListManSetGuardHooks([] { ++guards; }, [] { ++releases; });
    ListManList* list = ListManCreate(2, 4);
    void* a = ListManAlloc(list);
    EXPECT_EQ(guards, 0);  // same owner
    // The list was created under owner 0, so from here its changes count as another owner's.
    ListManThreadOwner = 7;
    ListManFree(a);
    EXPECT_EQ(guards, 1);
    EXPECT_EQ(releases, 1);
    ListManThreadOwner = 0;
    ListManSetGuardHooks(nullptr, nullptr);
    ListManDestroy(list);
}

TEST(VxDList, AppendPrependRemove) {
    VxDList list{};
    VxDListNode a{}, b{}, c{};
    VxDListAppend(&list, &b);
    VxDListPrepend(&list, &a);
    VxDListAppend(&list, &c);
    EXPECT_EQ(VxDListHead(&list), &a);
    EXPECT_EQ(VxDListNext(&list, nullptr), &a);
    EXPECT_EQ(VxDListNext(&list, &a), &b);
    EXPECT_EQ(VxDListTail(&list), &c);
    VxDListRemove(&list, &b);
    EXPECT_EQ(VxDListNext(&list, &a), &c);
    EXPECT_EQ(c.prev, &a);
    // Removes the head and then the sole node left, which must clear both ends.
    VxDListRemove(&list, &a);
    VxDListRemove(&list, &c);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

}  // namespace
