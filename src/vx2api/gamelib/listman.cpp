// The list manager.
//
// Free nodes are taken from the head of the free chain and given back at its
// tail, so a freed node is reused last. Used nodes keep the order they were
// linked in; ListManAllocTail with ListManNext from the head is a FIFO queue.
// A data address handed back is checked against its list before anything is
// unlinked: a stray or twice-freed address is refused with a warning instead
// of corrupting both chains.
#include "vx2api/gamelib/listman.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

u32 ListManThreadOwner;

namespace {

constexpr int kHeader = (int)sizeof(ListManList);
constexpr int kNodeHeader = (int)sizeof(ListManNode);
constexpr int kStrideMax = 0xFFFF;  // the list header's stride field is 16 bits

// Either hook may be null; each is tested just before it is called, so a list works with none set.
ListManHook g_guard;
ListManHook g_release;

// Brackets a chain change with the hooks when the list was created under another owner word. The
// comparison is made once and kept in active, so entry and exit agree even if the word changes in
// between. As a local object it releases on early returns too.
struct Guard {
    explicit Guard(const ListManList* list) : active(list->owner != ListManThreadOwner) {
        if (active && g_guard) g_guard();
    }
    ~Guard() {
        if (active && g_release) g_release();
    }
    bool active;
};

// Nodes follow the 32-byte header at equal strides: with a stride of 128, node 2 starts at 32 + 2
// * 128 = 288. The index is not checked here.
inline ListManNode* NodeAt(ListManList* list, int index) {
    return reinterpret_cast<ListManNode*>(reinterpret_cast<u8*>(list) + kHeader +
                                          (size_t)index * list->stride);
}
inline void* DataOf(ListManNode* n) { return reinterpret_cast<u8*>(n) + kNodeHeader; }
inline ListManNode* NodeOf(void* data) {
    return reinterpret_cast<ListManNode*>(static_cast<u8*>(data) - kNodeHeader);
}

// The caller must already have bounded count and stride, since the casts to 16 bits would silently
// cut them. Nodes are chained in index order, so a new list hands out 0, 1, 2 and so on. A count
// of 0 leaves both chain ends null.
void Build(ListManList* list, int count, int dataSize, int stride) {
    std::memset(list, 0, (size_t)kHeader);
    list->capacity = (u16)count;
    list->dataSize = (u16)dataSize;
    list->stride = (u16)stride;
    list->owner = ListManThreadOwner;
    ListManNode* prev = nullptr;
    for (int i = 0; i < count; ++i) {
        ListManNode* n = NodeAt(list, i);
        // Clears the data along with the node header. This happens only here: a node taken again
        // later still holds what its last user wrote.
        std::memset(n, 0, (size_t)stride);
        n->list = list;
        n->index = (u16)i;
        n->prev = prev;
        if (prev) prev->next = n;
        else list->freeHead = n;
        prev = n;
    }
    list->freeTail = prev;
}

// The node comes back in use but on neither chain, with its list and index kept. The caller links
// it, or leaves it unlinked.
ListManNode* TakeFree(ListManList* list) {
    ListManNode* n = list->freeHead;
    if (!n) return nullptr;
    list->freeHead = n->next.Get();
    if (list->freeHead) list->freeHead->prev = nullptr;
    else list->freeTail = nullptr;
    n->next = nullptr;
    n->prev = nullptr;
    n->flags = LISTMAN_IN_USE;
    list->usedCount++;
    return n;
}

void LinkHead(ListManList* list, ListManNode* n) {
    n->prev = nullptr;
    n->next = list->usedHead.Get();
    if (list->usedHead) list->usedHead->prev = n;
    else list->usedTail = n;
    list->usedHead = n;
    n->flags |= LISTMAN_LINKED;
}

void LinkTail(ListManList* list, ListManNode* n) {
    n->next = nullptr;
    n->prev = list->usedTail.Get();
    if (list->usedTail) list->usedTail->next = n;
    else list->usedHead = n;
    list->usedTail = n;
    n->flags |= LISTMAN_LINKED;
}

// A data address is valid when it is exactly a node of the list it names.
ListManList* CheckedList(void* data) {
    if (!data) return nullptr;
    ListManNode* n = NodeOf(data);
    ListManList* list = n->list;
    // The index is bounded before an address is computed from it, and the comparison then rejects
    // an address inside a node's data. A free node passes, so callers test the in-use flag
    // themselves.
    if (!list || n->index >= list->capacity || NodeAt(list, n->index) != n) return nullptr;
    return list;
}

}  // namespace

void ListManSetGuardHooks(ListManHook guard, ListManHook release) {
    g_guard = guard;
    g_release = release;
}

// Unlike Guard, this compares no owner, because a list kept outside the pools has no owner word to
// compare.
void ListManGuardEnter() {
    if (g_guard) g_guard();
}

void ListManGuardLeave() {
    if (g_release) g_release();
}

ListManList* ListManCreate(int count, int dataSize) {
    // The node header is subtracted from the limit rather than added to dataSize, which could
    // overflow. The largest data size is 65535 - 16 = 65519, and 65535 nodes of the largest stride
    // plus the header still fit the u32 below.
    if (count < 0 || count > 0xFFFF || dataSize < 0 || dataSize > kStrideMax - kNodeHeader) return nullptr;
    int stride = dataSize + kNodeHeader;
    u32 bytes = (u32)kHeader + (u32)count * (u32)stride;
    ListManList* list = static_cast<ListManList*>(VX_MEM_ALLOC(bytes));
    if (!list) return nullptr;
    Build(list, count, dataSize, stride);
    return list;
}

ListManList* ListManCreateInBuffer(int count, int dataSize, u8** cursor, const u8* limit,
                                   int alignment) {
    if (!cursor || !*cursor || count < 0 || count > 0xFFFF || dataSize < 0) return nullptr;
    if (alignment < 1) alignment = 1;
    // A power of two shares no bit with the number below it; the masks that follow round correctly
    // only for such values.
    if (alignment & (alignment - 1)) return nullptr;
    // Bounded before the sum below, which would otherwise overflow.
    if (dataSize > kStrideMax || alignment > kStrideMax) return nullptr;
    // Rounds data plus the 16-byte node header up to the alignment: 100 bytes at 16 gives 131,
    // masked to 128.
    int stride = (dataSize + alignment + 15) & ~(alignment - 1);
    if (stride < dataSize + kNodeHeader || stride > kStrideMax) return nullptr;
    uintptr_t at = ((uintptr_t)*cursor + (uintptr_t)alignment - 1) & ~((uintptr_t)alignment - 1);
    u64 bytes = (u64)kHeader + (u64)count * (u64)stride;
    // The end must fit a 32-bit word as well as the buffer, since the nodes link through such
    // words. Refusals come before Build and the cursor's move, so a failed call changes neither
    // buffer nor cursor.
    if (at + bytes > (uintptr_t)limit || !VxPtr32Fits((const void*)(at + bytes))) return nullptr;
    ListManList* list = reinterpret_cast<ListManList*>(at);
    Build(list, count, dataSize, stride);
    *cursor = reinterpret_cast<u8*>(at + bytes);
    return list;
}

void ListManDestroy(ListManList* list) { VX_MEM_FREE(list); }

// Links at the head, so a walk with ListManNext meets the newest node first. Returns null when the
// pool is used up; it never grows.
void* ListManAlloc(ListManList* list) {
    if (!list) return nullptr;
    Guard g(list);
    ListManNode* n = TakeFree(list);
    if (!n) return nullptr;
    LinkHead(list, n);
    return DataOf(n);
}

void* ListManAllocTail(ListManList* list) {
    if (!list) return nullptr;
    Guard g(list);
    ListManNode* n = TakeFree(list);
    if (!n) return nullptr;
    LinkTail(list, n);
    return DataOf(n);
}

// The node counts as used and can be found by index, but a walk doesn't reach it until
// ListManLinkTail. That lets the caller fill it in first.
void* ListManAllocUnlinked(ListManList* list) {
    if (!list) return nullptr;
    Guard g(list);
    ListManNode* n = TakeFree(list);
    return n ? DataOf(n) : nullptr;
}

void ListManLinkTail(void* data) {
    ListManList* list = CheckedList(data);
    if (!list) return;
    ListManNode* n = NodeOf(data);
    // Linking a node that is already the tail would make it its own neighbour and a walk would
    // never end, so linked nodes are ignored, as are free ones.
    if (!(n->flags & LISTMAN_IN_USE) || (n->flags & LISTMAN_LINKED)) return;
    Guard g(list);
    LinkTail(list, n);
}

void ListManFree(void* data) {
    ListManList* list = CheckedList(data);
    ListManNode* n = list ? NodeOf(data) : nullptr;
    // The flag is what catches a second free, as a freed node keeps its list and index. Null is
    // ignored without a warning.
    if (!n || !(n->flags & LISTMAN_IN_USE)) {
        if (data) VX_WARNING("ListManFree: %p is not a used node of a list", data);
        return;
    }
    Guard g(list);
    // An unlinked node has null neighbours; running this for it would set both used ends to null
    // and lose the whole chain.
    if (n->flags & LISTMAN_LINKED) {
        if (n->prev) n->prev->next = n->next.Get();
        else list->usedHead = n->next.Get();
        if (n->next) n->next->prev = n->prev.Get();
        else list->usedTail = n->prev.Get();
    }
    n->flags = 0;
    list->usedCount--;
    n->next = nullptr;
    n->prev = list->freeTail.Get();
    if (list->freeTail) list->freeTail->next = n;
    else list->freeHead = n;
    list->freeTail = n;
}

// The index is the node's fixed place in the block, not its position in the used chain.
void* ListManGetByIndex(ListManList* list, int index) {
    if (!list || index < 0 || index >= list->capacity) return nullptr;
    ListManNode* n = NodeAt(list, index);
    return (n->flags & LISTMAN_IN_USE) ? DataOf(n) : nullptr;
}

// Null starts at the head. The data address is not checked, and ListManFree overwrites the link
// read here, so a loop that frees nodes must fetch the next one first.
void* ListManNext(ListManList* list, void* data) {
    if (!list) return nullptr;
    ListManNode* n = data ? NodeOf(data)->next.Get() : list->usedHead.Get();
    return n ? DataOf(n) : nullptr;
}

int ListManUsedCount(const ListManList* list) { return list ? list->usedCount : 0; }

// The node must not be on a list already, as its links are overwritten.
void VxDListAppend(VxDList* list, VxDListNode* node) {
    if (!list || !node) return;
    node->next = nullptr;
    node->prev = list->tail;
    if (list->tail) list->tail->next = node;
    else list->head = node;
    list->tail = node;
}

void VxDListPrepend(VxDList* list, VxDListNode* node) {
    if (!list || !node) return;
    node->prev = nullptr;
    node->next = list->head;
    if (list->head) list->head->prev = node;
    else list->tail = node;
    list->head = node;
}

// A node without a neighbour moves a list end only if it is that end, so removing one with both
// links null changes nothing. Clearing the links makes a repeated removal harmless.
void VxDListRemove(VxDList* list, VxDListNode* node) {
    if (!list || !node) return;
    if (node->prev) node->prev->next = node->next;
    else if (list->head == node) list->head = node->next;
    if (node->next) node->next->prev = node->prev;
    else if (list->tail == node) list->tail = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

VxDListNode* VxDListHead(VxDList* list) { return list ? list->head : nullptr; }
VxDListNode* VxDListTail(VxDList* list) { return list ? list->tail : nullptr; }
VxDListNode* VxDListNext(VxDList* list, VxDListNode* node) {
    if (!list) return nullptr;
    return node ? node->next : list->head;
}
