// The low heap.
//
// Blocks up to kMaxClassSize come from power-of-two size classes carved out
// of 64 MB arena segments; each class keeps a free chain, so a freed block is
// reused by the next request of its class. Larger blocks get a low mapping of
// their own, released when freed. Every block starts with a 16-byte prefix
// holding its class (or mapping size) and the requested size. In the test
// build the prefix, the slack behind the requested bytes and free blocks are
// poisoned, so stray reads and writes are caught as with the system heap.
//
// Blocks are handed out zero-filled, but nothing writes zeros over memory
// the kernel has just handed out zeroed: a fresh mapping and the untouched
// part of a segment are zero already, and touching them would only fault
// their pages in. A class block remembers in its prefix how many of its
// payload bytes any of its users ever asked for (its dirty extent, kept
// while it waits on the free chain), and a reuse clears only those.
#include "vx2api/vxcore/vxlowheap.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"

namespace {

constexpr size_t kPrefix = 16;
constexpr int kMinShift = 5;    // 32-byte smallest block (prefix included)
constexpr int kMaxShift = 20;   // 1 MB largest class block
constexpr size_t kMaxClassSize = (size_t(1) << kMaxShift) - kPrefix;
constexpr size_t kSegmentSize = 64u * 1024 * 1024;
constexpr u32 kMagic = 0x4C4F5748u;  // "HWOL"
constexpr u32 kBigClass = 0xFFu;

struct Prefix {
    u32 magic;
    u32 klass;       // size class shift, or kBigClass for own mappings
    u32 size;        // requested size
    u32 dirty;       // payload bytes some user of the block may have written
};
static_assert(sizeof(Prefix) == kPrefix, "prefix keeps the payload 16-byte aligned");

// A class block on its free chain: the link over the prefix's first words,
// the dirty extent where the prefix keeps it.
struct FreeBlock {
    FreeBlock* next;
    u32 unused;
    u32 dirty;
};
static_assert(sizeof(FreeBlock) == kPrefix && offsetof(FreeBlock, dirty) == offsetof(Prefix, dirty),
              "a free block keeps its dirty extent in place");

std::mutex g_lock;
FreeBlock* g_free[kMaxShift + 1];
char* g_segCursor;
char* g_segEnd;
VxLowHeapStats g_stats;

int ClassFor(size_t size) {
    size_t total = size + kPrefix;
    int shift = kMinShift;
    while ((size_t(1) << shift) < total) ++shift;
    return shift;
}

// A class block and its dirty extent (0 for one never handed out: it lies
// in a segment's untouched part). Caller holds g_lock.
char* CarveClassBlock(int shift, u32* dirty) {
    size_t bytes = size_t(1) << shift;
    if (g_free[shift]) {
        FreeBlock* b = g_free[shift];
        VX_UNPOISON(b, bytes);
        g_free[shift] = b->next;
        *dirty = b->dirty;
        return reinterpret_cast<char*>(b);
    }
    *dirty = 0;
    if (!g_segCursor || (size_t)(g_segEnd - g_segCursor) < bytes) {
        // The tail of the old segment is abandoned; segments are large compared
        // with the largest class, so little is lost.
        char* seg = static_cast<char*>(OsLowMemReserve(kSegmentSize));
        if (!seg) return nullptr;
        VX_POISON(seg, kSegmentSize);
        g_segCursor = seg;
        g_segEnd = seg + kSegmentSize;
        g_stats.bytesReserved += kSegmentSize;
    }
    char* p = g_segCursor;
    g_segCursor += bytes;
    VX_UNPOISON(p, bytes);
    return p;
}

}  // namespace

void* VxLowHeapAlloc(size_t size) {
    char* block = nullptr;
    u32 klass;
    size_t blockBytes;
    u32 dirty = 0;  // payload bytes to clear; a fresh mapping is zero
    if (size <= kMaxClassSize) {
        int shift = ClassFor(size);
        klass = (u32)shift;
        blockBytes = size_t(1) << shift;
        std::lock_guard<std::mutex> lock(g_lock);
        block = CarveClassBlock(shift, &dirty);
        if (!block) return nullptr;
        g_stats.bytesInUse += size;
        g_stats.blocksInUse++;
        if (g_stats.bytesInUse > g_stats.highWater) g_stats.highWater = g_stats.bytesInUse;
    } else {
        if (size > (size_t(1) << 31)) return nullptr;
        klass = kBigClass;
        blockBytes = size + kPrefix;
        block = static_cast<char*>(OsLowMemReserve(blockBytes));
        if (!block) return nullptr;
        std::lock_guard<std::mutex> lock(g_lock);
        g_stats.bytesInUse += size;
        g_stats.bytesReserved += blockBytes;
        g_stats.blocksInUse++;
        if (g_stats.bytesInUse > g_stats.highWater) g_stats.highWater = g_stats.bytesInUse;
    }
    Prefix* pre = reinterpret_cast<Prefix*>(block);
    pre->magic = kMagic;
    pre->klass = klass;
    pre->size = (u32)size;
    pre->dirty = dirty > size ? dirty : (u32)size;
    char* payload = block + kPrefix;
    if (dirty) std::memset(payload, 0, dirty < size ? dirty : size);
    VX_POISON(block, kPrefix);
    VX_POISON(payload + size, blockBytes - kPrefix - size);
    return payload;
}

void VxLowHeapFree(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kPrefix;
    VX_UNPOISON(block, kPrefix);
    Prefix pre = *reinterpret_cast<Prefix*>(block);
    if (pre.magic != kMagic) {
        // Not ours, or freed twice: leaking it is the only safe answer.
        VX_POISON(block, kPrefix);
        return;
    }
    reinterpret_cast<Prefix*>(block)->magic = 0;
    if (pre.klass == kBigClass) {
        size_t blockBytes = pre.size + kPrefix;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            g_stats.bytesInUse -= pre.size;
            g_stats.bytesReserved -= blockBytes;
            g_stats.blocksInUse--;
        }
        // The tail stays poisoned otherwise, and the next mapping at this
        // address would inherit it.
        VX_UNPOISON(block, blockBytes);
        OsLowMemRelease(block, blockBytes);
        return;
    }
    size_t bytes = size_t(1) << pre.klass;
    std::lock_guard<std::mutex> lock(g_lock);
    VX_UNPOISON(block, bytes);
    FreeBlock* b = reinterpret_cast<FreeBlock*>(block);
    b->next = g_free[pre.klass];
    g_free[pre.klass] = b;
    VX_POISON(block, bytes);
    g_stats.bytesInUse -= pre.size;
    g_stats.blocksInUse--;
}

VxLowHeapStats VxLowHeapGetStats() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_stats;
}
