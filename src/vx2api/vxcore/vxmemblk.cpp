// Engine memory.
//
// VxMemAlloc blocks: every allocation names its source file and line. A block
// is [32-byte header][caller bytes]["MEMBLKTAIL01"][file name + NUL], zero
// filled, taken from the low heap so that the header's link words and every
// returned address fit 32-bit pointer words. Live blocks are chained newest
// first; the chain, the live total and the serial counter are shared by the
// main thread and worker jobs and are guarded by one lock. In the test build
// the header and the tail marker are poisoned, so a write past the caller's bytes is
// caught at once.
//
// VxFreeList: a pool of equal elements in one block; taken elements are
// filled with 0xFF and returned ones with 0xFE so that stale use shows. A
// pool's size is worked out in 64 bits: one whose bytes do not fit 32 bits,
// or whose count the 16-bit free count cannot hold, is refused.
//
// VxMemBlkHeap: a first-fit heap in a caller region. The region starts with
// the free-chain head word; each block is [size word | in-use bit 31][next]
// [prev][data][back pointer], 16 bytes of overhead, all words 32 bits. A free
// checks that the address is a block's: word aligned, inside the region, in
// use, and named by its own back pointer; anything else is refused.
#include "vx2api/vxcore/vxmem.h"

#include <cstring>
#include <mutex>

#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlowheap.h"

namespace {

const char kHeadMarker[12] = {'M', 'E', 'M', 'B', 'L', 'K', 'H', 'E', 'A', 'D', 'E', 'R'};
const char kTailMarker[12] = {'M', 'E', 'M', 'B', 'L', 'K', 'T', 'A', 'I', 'L', '0', '1'};

std::mutex g_memLock;
VxMemHeader* g_liveHead;
u32 g_liveTotal;
u32 g_liveCount;
u32 g_serial;
uintptr_t g_highWater[2];

inline void HeaderOpen(VxMemHeader* h) { VX_UNPOISON(h, sizeof(VxMemHeader)); }
inline void HeaderClose(VxMemHeader* h) { VX_POISON(h, sizeof(VxMemHeader)); }

}  // namespace

void* VxMemAlloc(u32 size, const char* file, int line) {
    if (!file) file = "";
    u32 fileLen = (u32)std::strlen(file);
    u64 total = (u64)size + fileLen + VX_MEM_OVERHEAD;
    if (total > 0xFFFFFFFFull) return nullptr;
    u8* raw = static_cast<u8*>(VxLowHeapAlloc((size_t)total));
    if (!raw) return nullptr;

    VxMemHeader* h = reinterpret_cast<VxMemHeader*>(raw);
    u8* data = raw + sizeof(VxMemHeader);
    std::memcpy(h->marker, kHeadMarker, sizeof kHeadMarker);
    std::memcpy(data + size, kTailMarker, sizeof kTailMarker);
    std::memcpy(data + size + 12, file, fileLen + 1);
    h->size = size;
    h->line = line;
    h->prev = nullptr;

    {
        std::lock_guard<std::mutex> lock(g_memLock);
        h->serial = g_serial++;
        h->next = g_liveHead;
        if (g_liveHead) {
            HeaderOpen(g_liveHead);
            g_liveHead->prev = h;
            HeaderClose(g_liveHead);
        }
        g_liveHead = h;
        g_liveTotal += size;
        g_liveCount++;
        uintptr_t end = (uintptr_t)data + size;
        for (uintptr_t& mark : g_highWater)
            if (end > mark) mark = end;
        HeaderClose(h);
    }
    VX_POISON(data + size, sizeof kTailMarker);  // an overrun hits this first
    return data;
}

void VxMemFree(void* block, const char*, int) {
    if (!block) return;
    VxMemHeader* h = reinterpret_cast<VxMemHeader*>(static_cast<u8*>(block) - sizeof(VxMemHeader));
    {
        std::lock_guard<std::mutex> lock(g_memLock);
        HeaderOpen(h);
        VxMemHeader* older = h->next;
        VxMemHeader* newer = h->prev;
        if (newer) {
            HeaderOpen(newer);
            newer->next = older;
            HeaderClose(newer);
        } else {
            g_liveHead = older;
        }
        if (older) {
            HeaderOpen(older);
            older->prev = newer;
            HeaderClose(older);
        }
        g_liveTotal -= h->size;
        g_liveCount--;
        h->next = nullptr;
        h->prev = nullptr;
    }
    // The low heap owns the bytes from here on and re-poisons what it keeps.
    VxLowHeapFree(h);
}

void VxMemMove(void* destination, const void* source, u32 count) {
    u8* d = static_cast<u8*>(destination);
    const u8* s = static_cast<const u8*>(source);
    if (!d || !s || count == 0 || d == s) return;
    if (d >= s) {
        for (u32 i = count; i-- > 0;) d[i] = s[i];
    } else {
        for (u32 i = 0; i < count; ++i) d[i] = s[i];
    }
}

void VxMemFill16(void* destination, u8 value, u32 units) {
    if (destination) std::memset(destination, value, (size_t)units * 16);
}

u32 VxMemLiveTotal() {
    std::lock_guard<std::mutex> lock(g_memLock);
    return g_liveTotal;
}

u32 VxMemLiveCount() {
    std::lock_guard<std::mutex> lock(g_memLock);
    return g_liveCount;
}

u32 VxMemNextSerial() {
    std::lock_guard<std::mutex> lock(g_memLock);
    return g_serial;
}

void VxMemHighWater(uintptr_t* first, uintptr_t* second) {
    std::lock_guard<std::mutex> lock(g_memLock);
    if (first) *first = g_highWater[0];
    if (second) *second = g_highWater[1];
}

static int ReadInfo(VxMemHeader* h, VxMemBlockInfo* out) {
    HeaderOpen(h);
    const u8* data = reinterpret_cast<const u8*>(h) + sizeof(VxMemHeader);
    out->block = data;
    out->line = h->line;
    out->serial = h->serial;
    out->size = h->size;
    const char* tail = reinterpret_cast<const char*>(data + h->size);
    VX_UNPOISON(tail, 12);
    out->file = tail + 12;
    out->headerOk = std::memcmp(h->marker, kHeadMarker, 12) == 0 &&
                    std::memcmp(tail, kTailMarker, 12) == 0;
    VX_POISON(tail, 12);
    HeaderClose(h);
    return 1;
}

int VxMemLiveBlock(u32 index, VxMemBlockInfo* out) {
    if (!out) return 0;
    std::lock_guard<std::mutex> lock(g_memLock);
    VxMemHeader* h = g_liveHead;
    while (h && index > 0) {
        HeaderOpen(h);
        VxMemHeader* next = h->next;
        HeaderClose(h);
        h = next;
        --index;
    }
    if (!h) return 0;
    return ReadInfo(h, out);
}

int VxMemBlockGetInfo(const void* block, VxMemBlockInfo* out) {
    if (!block || !out) return 0;
    std::lock_guard<std::mutex> lock(g_memLock);
    VxMemHeader* h = reinterpret_cast<VxMemHeader*>(
        const_cast<u8*>(static_cast<const u8*>(block)) - sizeof(VxMemHeader));
    return ReadInfo(h, out);
}

// ---------------------------------------------------------------- free lists

namespace {

u32 RoundedElement(u32 elementSize, u32 mask) {
    u32 size = elementSize < 4 ? 4 : elementSize;
    return (size + mask) & ~mask;
}

u32 RoundedHeader(u32 mask) { return (mask + 16) & ~mask; }

inline u32& LinkWord(void* element) { return *static_cast<u32*>(element); }

// The pool's bytes in 64 bits; above 0xFFFFFFFF when they do not fit.
u64 PoolBytes(u32 elementSize, u32 count, u32 mask) {
    u64 size = elementSize < 4 ? 4 : elementSize;
    u64 element = (size + mask) & ~(u64)mask;
    return element * count + RoundedHeader(mask);
}

constexpr u32 kPoolCountMax = 0xFFFF;  // the free count is 16 bits

}  // namespace

u32 VxFreeListSize(u32 elementSize, u32 count, u32 alignMask) {
    u64 bytes = PoolBytes(elementSize, count, alignMask);
    if (bytes > 0xFFFFFFFFull) {
        VX_WARNING("VxFreeListSize: %u elements of %u bytes do not fit 32 bits", count, elementSize);
        return 0;
    }
    return (u32)bytes;
}

VxFreeList* VxFreeListInit(u32 elementSize, u32 count, u32 alignMask, void* block) {
    if (!block) return nullptr;
    if (count > kPoolCountMax) {
        VX_WARNING("VxFreeListInit: %u elements, more than the pool's %u", count, kPoolCountMax);
        return nullptr;
    }
    u64 bytes = PoolBytes(elementSize, count, alignMask);
    if (bytes > 0xFFFFFFFFull) {
        VX_WARNING("VxFreeListInit: %u elements of %u bytes do not fit 32 bits", count, elementSize);
        return nullptr;
    }
    if (!VxPtr32Fits(static_cast<u8*>(block) + bytes)) return nullptr;
    VxFreeList* pool = static_cast<VxFreeList*>(block);
    u32 rounded = RoundedElement(elementSize, alignMask);
    pool->elementSize = rounded;
    pool->elementCount = count;
    pool->freeCount = (u16)count;
    pool->flags = 1;
    pool->firstFree = nullptr;
    if (count == 0) return pool;
    u8* first = static_cast<u8*>(block) + RoundedHeader(alignMask);
    for (u32 i = 0; i < count; ++i) {
        u8* e = first + (size_t)i * rounded;
        LinkWord(e) = i + 1 < count ? (u32)(uintptr_t)(e + rounded) : 0;
    }
    pool->firstFree = first;
    return pool;
}

void* VxFreeListAlloc(VxFreeList* pool) {
    if (!pool || !pool->firstFree) return nullptr;
    u8* e = static_cast<u8*>(pool->firstFree.Get());
    pool->firstFree.SetWord(LinkWord(e));
    pool->freeCount--;
    std::memset(e, 0xFF, pool->elementSize);
    return e;
}

void* VxFreeListFree(VxFreeList* pool, void* element) {
    if (!pool || !element) return nullptr;
    void* oldHead = pool->firstFree;
    pool->freeCount++;
    std::memset(element, 0xFE, pool->elementSize);
    LinkWord(element) = pool->firstFree.Word();
    pool->firstFree = element;
    return oldHead;
}

void VxFreeListDestroy(VxFreeList* pool) {
    if (pool && !(pool->flags & 1)) VxMemFree(pool, __FILE__, __LINE__);
}

// ---------------------------------------------------------------- block heap

namespace {

constexpr u32 kInUse = 0x80000000u;

// Block word access; every block word is a 32-bit address or size.
inline u32* W(u32 block) { return reinterpret_cast<u32*>((uintptr_t)block); }
inline u32 DataSize(u32 b) { return *W(b) & ~kInUse; }
inline bool InUse(u32 b) { return (*W(b) & kInUse) != 0; }
inline u32& Next(u32 b) { return W(b)[1]; }
inline u32& Prev(u32 b) { return W(b)[2]; }
inline u32 EndOf(u32 b) { return b + DataSize(b) + VX_MEMBLK_OVERHEAD; }
inline void WriteBack(u32 b) { *W(EndOf(b) - 4) = b; }

inline u32 HeadAddr(const VxMemBlkHeap* h) { return (u32)(uintptr_t)h->start; }
inline u32 FirstBlock(const VxMemBlkHeap* h) { return HeadAddr(h) + 4; }
inline u32 RegionEnd(const VxMemBlkHeap* h) { return HeadAddr(h) + h->size; }

void Unlink(VxMemBlkHeap* h, u32 b) {
    u32 n = Next(b), p = Prev(b);
    if (p) Next(p) = n;
    else *W(HeadAddr(h)) = n;
    if (n) Prev(n) = p;
    Next(b) = Prev(b) = 0;
}

void PushFront(VxMemBlkHeap* h, u32 b) {
    u32 head = *W(HeadAddr(h));
    Next(b) = head;
    Prev(b) = 0;
    if (head) Prev(head) = b;
    *W(HeadAddr(h)) = b;
}

}  // namespace

int VxMemBlkHeapInit(VxMemBlkHeap* heap, void* region, u32 size) {
    if (!heap || !region) return 0;
    size &= ~3u;
    if (size < 4 + VX_MEMBLK_OVERHEAD + 4 || ((uintptr_t)region & 3) ||
        !VxPtr32Fits(static_cast<u8*>(region) + size))
        return 0;
    heap->start = static_cast<u8*>(region);
    heap->size = size;
    heap->blocksInUse = 0;
    heap->bytesInUse = 0;
    u32 b = FirstBlock(heap);
    *W(b) = size - 4 - VX_MEMBLK_OVERHEAD;
    Next(b) = Prev(b) = 0;
    WriteBack(b);
    *W(HeadAddr(heap)) = b;
    return 1;
}

void* VxMemBlkAlloc(VxMemBlkHeap* heap, u32 size, u32 alignment) {
    if (!heap || !heap->start || size == 0) return nullptr;
    if (size > 0x7FFFFFF0u) return nullptr;
    size = (size + 3) & ~3u;  // keeps every block word aligned
    if (alignment < 4) alignment = 4;
    if (alignment & (alignment - 1)) return nullptr;  // powers of two only
    u64 need = (u64)size + alignment + VX_MEMBLK_OVERHEAD;
    u32 b = *W(HeadAddr(heap));
    while (b && (u64)DataSize(b) <= need) b = Next(b);
    if (!b) return nullptr;

    Unlink(heap, b);
    u32 end = EndOf(b);
    // Highest start whose data address (start + 12) is aligned.
    u32 used = ((end - VX_MEMBLK_OVERHEAD - size + 12) & ~(alignment - 1)) - 12;
    *W(b) = used - b - VX_MEMBLK_OVERHEAD;
    WriteBack(b);
    *W(used) = (end - used - VX_MEMBLK_OVERHEAD) | kInUse;
    Next(used) = Prev(used) = 0;
    WriteBack(used);
    PushFront(heap, b);
    heap->blocksInUse++;
    heap->bytesInUse += DataSize(used) + VX_MEMBLK_OVERHEAD;
    return W(used + 12);
}

void VxMemBlkFree(VxMemBlkHeap* heap, void* block) {
    if (!heap || !block || !heap->start) return;
    uintptr_t addr = (uintptr_t)block;
    if (addr < (uintptr_t)HeadAddr(heap) || addr >= (uintptr_t)RegionEnd(heap)) return;
    // Only a block's own data address is freed: aligned, in use, ending inside
    // the region, and named by the back pointer at its end.
    u32 b = (u32)addr - 12;
    u32 end = 0;
    if (addr >= (uintptr_t)FirstBlock(heap) + 12 && !(addr & 3) &&
        (u64)b + DataSize(b) + VX_MEMBLK_OVERHEAD <= RegionEnd(heap))
        end = EndOf(b);
    if (!end || !InUse(b) || *W(end - 4) != b) {
        VX_WARNING("VxMemBlkFree: %p is not a block of this heap (or was freed already)", block);
        return;
    }
    *W(b) &= ~kInUse;
    heap->blocksInUse--;
    heap->bytesInUse -= DataSize(b) + VX_MEMBLK_OVERHEAD;

    u32 behind = EndOf(b);
    if (behind < RegionEnd(heap) && !InUse(behind)) {
        Unlink(heap, behind);
        *W(b) = DataSize(b) + DataSize(behind) + VX_MEMBLK_OVERHEAD;
        WriteBack(b);
    }
    if (b > FirstBlock(heap)) {
        u32 front = *W(b - 4);
        if (!InUse(front)) {
            *W(front) = DataSize(front) + DataSize(b) + VX_MEMBLK_OVERHEAD;
            WriteBack(front);
            return;
        }
    }
    PushFront(heap, b);
}

u32 VxMemBlkLargestFree(const VxMemBlkHeap* heap) {
    if (!heap || !heap->start) return 0;
    u32 best = 0;
    for (u32 b = *W(HeadAddr(heap)); b; b = Next(b))
        if (DataSize(b) > best) best = DataSize(b);
    return best;
}
