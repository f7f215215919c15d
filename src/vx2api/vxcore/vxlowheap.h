#pragma once
// The heap behind VxMemAlloc: general allocation inside low arenas, so that
// every block it hands out can be held in a 32-bit pointer word.
#include <cstddef>

#include "vx2api/vxcore/vxtypes.h"

// 16-byte aligned, zero-filled block of at least size bytes, or null.
void* VxLowHeapAlloc(size_t size);
// Gives a block back; null is ignored.
void VxLowHeapFree(void* block);

struct VxLowHeapStats {
    u64 bytesInUse;      // requested sizes of live blocks
    u64 bytesReserved;   // arena bytes taken from the platform
    u64 highWater;       // highest bytesInUse seen
    u32 blocksInUse;
};
VxLowHeapStats VxLowHeapGetStats();
