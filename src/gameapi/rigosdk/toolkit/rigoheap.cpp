// The kit heap.
//
// The kit never calls the engine's allocator. The owner of the physics world
// hands over one block, by the addresses of two words it keeps: the cursor
// (the next free address, advanced here in place so the owner always sees the
// current position) and the end. Blocks are carved from the cursor on 16-byte
// boundaries. Small blocks (1 to 2048 bytes) come in 128 classes of 16-byte
// steps, class c holding (c + 1) * 16 bytes; a freed small block waits on its
// class list for the next object of that class and is never given to another
// class or back to the block. Raw blocks (the loaders' tables, scene-long
// tables) are carved to their exact size and never freed. There is no header
// per block: each kit class frees with the size it allocated with.
//
// The space between the cursor and the end doubles as scratch for the
// solver's rows, which use it without moving the cursor.
//
// Refused: a size outside 1..2048 for a class block, a null block, a heap
// that was never set up, and any block that would pass the end word. Each
// refusal is an error report and a null result; the block stays intact.
//
// Main thread only; nothing is locked. In the test build free blocks and the
// unclaimed tail are poisoned, so a stray use of either is caught.
#include "gameapi/rigosdk/toolkit/rigoheap.h"

#include <cstdio>

#include "gameapi/rigosdk/toolkit/rigodraw.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

struct FreeBlock {
    FreeBlock* next;
};

VxPtr32<u8>* g_cursor;
VxPtr32<u8>* g_end;
FreeBlock* g_lists[RIGO_HEAP_CLASSES];
s32 g_initSize;
s32 g_inUse;
s32 g_inPools;
s32 g_blockCount[RIGO_HEAP_CLASSES];

inline uintptr_t Round16(uintptr_t a) { return (a + 15) & ~(uintptr_t)15; }
inline int ClassOf(size_t size) { return (int)((size - 1) / RIGO_HEAP_CLASS_BYTES); }
inline u32 ClassBytes(int c) { return (u32)(c + 1) * RIGO_HEAP_CLASS_BYTES; }

// Takes bytes from the cursor, 16-aligned; null when past the end.
u8* Carve(size_t bytes) {
    uintptr_t at = Round16((uintptr_t)g_cursor->Get());
    uintptr_t end = (uintptr_t)g_end->Get();
    if (at > end || bytes > end - at) {
        VxErrorProlog(__FILE__, __LINE__)("Kit Heap Exhausted (%u bytes wanted, %u left)",
                                          (u32)bytes, (u32)(end > at ? end - at : 0));
        return nullptr;
    }
    *g_cursor = (u8*)(at + bytes);
    VX_UNPOISON((void*)at, bytes);
    return (u8*)at;
}

bool Ready(const char* what) {
    if (g_cursor && g_end) return true;
    VxErrorProlog(__FILE__, __LINE__)("Kit Heap Not Set Up (%s)", what);
    return false;
}

}  // namespace

int RigoHeapInit(VxPtr32<u8>* cursor, VxPtr32<u8>* end) {
    if (!cursor || !end) {
        VxErrorProlog(__FILE__, __LINE__)("Kit Heap Needs Its Cursor And End Words");
        return -1;
    }
    uintptr_t at = Round16((uintptr_t)cursor->Get());
    uintptr_t last = (uintptr_t)end->Get();
    if (!cursor->Get() || at > last || last - at > 0x7FFFFFFFu) {
        VxErrorProlog(__FILE__, __LINE__)("Kit Heap Block Is Not Usable");
        return -1;
    }
    g_cursor = cursor;
    g_end = end;
    *g_cursor = (u8*)at;
    for (int c = 0; c < RIGO_HEAP_CLASSES; ++c) {
        g_lists[c] = nullptr;
        g_blockCount[c] = 0;
    }
    g_inUse = 0;
    g_inPools = 0;
    g_initSize = (s32)(last - at);
    VX_POISON((void*)at, last - at);
    return 0;
}

void* RigoHeapAlloc(size_t size) {
    if (!Ready("alloc")) return nullptr;
    if (size < 1 || size > RIGO_HEAP_MAX_BLOCK) {
        VxErrorProlog(__FILE__, __LINE__)("Bad Kit Block Size %u", (u32)size);
        return nullptr;
    }
    int c = ClassOf(size);
    u32 bytes = ClassBytes(c);
    if (FreeBlock* b = g_lists[c]) {
        VX_UNPOISON(b, bytes);
        g_lists[c] = b->next;
        g_inPools -= (s32)bytes;
        g_blockCount[c] -= 1;
        g_inUse += (s32)bytes;
        return b;
    }
    u8* b = Carve(bytes);
    if (b) g_inUse += (s32)bytes;
    return b;
}

void RigoHeapFree(void* block, size_t size) {
    if (!block) return;
    if (!Ready("free")) return;
    if (size < 1 || size > RIGO_HEAP_MAX_BLOCK) {
        VxErrorProlog(__FILE__, __LINE__)("Bad Kit Block Size %u", (u32)size);
        return;
    }
    int c = ClassOf(size);
    u32 bytes = ClassBytes(c);
    FreeBlock* b = static_cast<FreeBlock*>(block);
    b->next = g_lists[c];
    g_lists[c] = b;
    g_inUse -= (s32)bytes;
    g_inPools += (s32)bytes;
    g_blockCount[c] += 1;
    VX_POISON(block, bytes);
}

void* RigoHeapAllocRaw(size_t size) {
    if (!Ready("raw")) return nullptr;
    return Carve(size);
}

void* RigoHeapAllocLarge(size_t size) {
    return RigoHeapAllocRaw((size + 15) & ~(size_t)15);
}

void* RigoHeapFreeSpace(u32* bytes) {
    if (bytes) *bytes = 0;
    if (!g_cursor || !g_end) return nullptr;
    uintptr_t at = Round16((uintptr_t)g_cursor->Get());
    uintptr_t end = (uintptr_t)g_end->Get();
    if (at >= end) return nullptr;
    VX_UNPOISON((void*)at, end - at);
    if (bytes) *bytes = (u32)(end - at);
    return (void*)at;
}

void RigoHeapGetInfo(RigoHeapInfo* out) {
    if (!out) return;
    s32 reserve = 0;
    if (g_cursor && g_end) {
        intptr_t left = (intptr_t)g_end->Get() - (intptr_t)g_cursor->Get();
        reserve = left > 0 ? (s32)left : 0;
    }
    out->initSize = g_initSize;
    out->watermark = g_initSize - reserve;
    out->inUse = g_inUse;
    out->inPools = g_inPools;
    out->reserve = reserve;
    for (int c = 0; c < RIGO_HEAP_CLASSES; ++c) out->blockCount[c] = g_blockCount[c];
}

void RigoHeapStats() {
    constexpr f32 kX = 20.0f;
    constexpr u32 kGreen = 0xFF00FF00u;
    RigoHeapInfo s;
    RigoHeapGetInfo(&s);
    // An empty heap would divide by zero; show 0 % instead.
    auto pct = [&](s32 v) { return s.initSize ? (s32)((s64)v * 100 / s.initSize) : 0; };
    char line[128];
    std::snprintf(line, sizeof line, "InitSize = %i = %iK", s.initSize, s.initSize / 1024);
    RigoDrawText2D(kX, 120.0f, line, 1.0f, kGreen);
    std::snprintf(line, sizeof line, "Watermark = %i = %iK = %i%%", s.watermark,
                  s.watermark / 1024, pct(s.watermark));
    RigoDrawText2D(kX, 135.0f, line, 1.0f, kGreen);
    std::snprintf(line, sizeof line, "Total In Use = %i = %iK = %i%%", s.inUse, s.inUse / 1024,
                  pct(s.inUse));
    RigoDrawText2D(kX, 165.0f, line, 1.0f, kGreen);
    std::snprintf(line, sizeof line, "Total In Pools = %i = %iK = %i%%", s.inPools,
                  s.inPools / 1024, pct(s.inPools));
    RigoDrawText2D(kX, 180.0f, line, 1.0f, kGreen);
    std::snprintf(line, sizeof line, "Total In Reserve = %i = %iK = %i%%", s.reserve,
                  s.reserve / 1024, pct(s.reserve));
    RigoDrawText2D(kX, 195.0f, line, 1.0f, kGreen);
    f32 y = 225.0f;
    for (int c = 0; c < RIGO_HEAP_CLASSES; ++c) {
        if (!s.blockCount[c]) continue;
        s32 bytes = (s32)ClassBytes(c);
        s32 total = bytes * s.blockCount[c];
        std::snprintf(line, sizeof line, "Pool(%i) = %ib * %i = %i = %iK", c, bytes,
                      s.blockCount[c], total, total / 1024);
        RigoDrawText2D(kX, y, line, 1.0f, kGreen);
        y += 15.0f;
    }
}
