#pragma once
// Engine memory: tracked blocks, fixed-size pools and a block heap inside a
// caller region.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

// Debug header in front of every VxMemAlloc block.
struct VxMemHeader {
    VxPtr32<VxMemHeader> next;  // next older live block (null for the oldest)
    VxPtr32<VxMemHeader> prev;  // next newer live block (null for the list head)
    s32 line;
    u32 serial;
    u32 size;
    char marker[12];            // "MEMBLKHEADER", no terminator
};
static_assert(sizeof(VxMemHeader) == 32, "memory header layout");

constexpr u32 VX_MEM_OVERHEAD = 45;  // header + tail marker + file name NUL

void* VxMemAlloc(u32 size, const char* file, int line);
void VxMemFree(void* block, const char* file, int line);
#define VX_MEM_ALLOC(size) VxMemAlloc((size), __FILE__, __LINE__)
#define VX_MEM_FREE(block) VxMemFree((block), __FILE__, __LINE__)

void VxMemMove(void* destination, const void* source, u32 count);
void VxMemFill16(void* destination, u8 value, u32 units);

// Debug views of the live list.
struct VxMemBlockInfo {
    const void* block;      // address VxMemAlloc returned
    s32 line;
    u32 serial;
    u32 size;
    const char* file;       // the copy behind the tail marker
    int headerOk;           // both markers intact
};
u32 VxMemLiveTotal();
u32 VxMemLiveCount();
u32 VxMemNextSerial();
void VxMemHighWater(uintptr_t* first, uintptr_t* second);
// Newest live block first; returns 0 when there is no block at index.
int VxMemLiveBlock(u32 index, VxMemBlockInfo* out);
// Reads one block's header and markers; 0 when block is null.
int VxMemBlockGetInfo(const void* block, VxMemBlockInfo* out);

// Pool of equal elements in one block.
struct VxFreeList {
    VxPtr32<void> firstFree;
    u32 elementSize;
    u32 elementCount;
    u16 flags;       // bit 0: the block belongs to the caller
    u16 freeCount;
};
static_assert(sizeof(VxFreeList) == 16, "pool header layout");

u32 VxFreeListSize(u32 elementSize, u32 count, u32 alignMask);
VxFreeList* VxFreeListInit(u32 elementSize, u32 count, u32 alignMask, void* block);
void* VxFreeListAlloc(VxFreeList* pool);
void* VxFreeListFree(VxFreeList* pool, void* element);
void VxFreeListDestroy(VxFreeList* pool);

// First-fit heap inside one caller region (which must lie in low memory: its
// blocks link through 32-bit words).
struct VxMemBlkHeap {
    u8* start;
    u32 size;
    u32 blocksInUse;
    u32 bytesInUse;   // each block counted with its 16 bytes of overhead
};
constexpr u32 VX_MEMBLK_OVERHEAD = 16;

// Sets the heap up over region (size bytes): one free block holding it all.
// Returns 1, or 0 when the region is too small or does not fit pointer words.
int VxMemBlkHeapInit(VxMemBlkHeap* heap, void* region, u32 size);
void* VxMemBlkAlloc(VxMemBlkHeap* heap, u32 size, u32 alignment);
void VxMemBlkFree(VxMemBlkHeap* heap, void* block);
// The largest data size a single allocation could get now.
u32 VxMemBlkLargestFree(const VxMemBlkHeap* heap);
