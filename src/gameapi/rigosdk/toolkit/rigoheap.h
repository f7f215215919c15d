#pragma once
// The physics kit's heap: one block handed over by the world's owner, carved
// by a 16-aligned bump cursor, with 128 free lists of 16-byte size classes.
#include <cstddef>

#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int RIGO_HEAP_CLASSES = 128;
constexpr u32 RIGO_HEAP_CLASS_BYTES = 16;
constexpr u32 RIGO_HEAP_MAX_BLOCK = RIGO_HEAP_CLASSES * RIGO_HEAP_CLASS_BYTES;  // 2048

// The statistics RigoHeapStats draws.
struct RigoHeapInfo {
    s32 initSize;      // end minus cursor after the first rounding
    s32 watermark;     // taken from the block so far
    s32 inUse;
    s32 inPools;
    s32 reserve;       // between cursor and end
    s32 blockCount[RIGO_HEAP_CLASSES];  // blocks waiting on each class list
};

// cursor and end are the owner's words; the kit advances *cursor in place.
// Returns 0, or -1 when the words are missing or the block is inverted.
int RigoHeapInit(VxPtr32<u8>* cursor, VxPtr32<u8>* end);
// size 1..2048; a block of the size's class, not cleared. Null (with an
// error) when the heap is not set up, the size is out of range or the block
// is used up.
void* RigoHeapAlloc(size_t size);
// size must be the one the block was taken with.
void RigoHeapFree(void* block, size_t size);
// Exactly size bytes from the cursor (16-aligned start), never freed.
void* RigoHeapAllocRaw(size_t size);
// size rounded up to 16, then raw.
void* RigoHeapAllocLarge(size_t size);
// The unclaimed space above the cursor, for scratch use that never moves the
// cursor; *bytes receives its size. Null when the heap is not set up.
void* RigoHeapFreeSpace(u32* bytes);

void RigoHeapGetInfo(RigoHeapInfo* out);
// Draws the statistics with the kit's screen text.
void RigoHeapStats();

// Base of every kit class: objects come from the kit heap by their own size
// and go back to it from the deleting destructor with the same size. A full
// heap makes new return null without running the constructor.
struct RigoHeapObject {
    // Objects above the largest class are taken raw and stay with the block.
    static void* operator new(size_t size) noexcept {
        return size > RIGO_HEAP_MAX_BLOCK ? RigoHeapAllocLarge(size) : RigoHeapAlloc(size);
    }
    static void operator delete(void* block, size_t size) noexcept {
        if (size <= RIGO_HEAP_MAX_BLOCK) RigoHeapFree(block, size);
    }
    // Placement for objects on the stack or in caller storage.
    static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}
};
