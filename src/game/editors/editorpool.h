#pragma once
// The editors' memory: a plain aligned carve from a memory area, and the
// editor pool over such an area, which serves the editing records
// (selection entries, property windows, registry tables) from free lists of
// 32-byte size classes (see editorpool.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct EditorMemArea {
    u8* cursor;
    u8* end;
};

// size bytes at the area's cursor, aligned to align (a power of two; 0 and 1
// mean none), zero-filled when asked; null when they do not fit, the cursor
// then unchanged.
void* EditorMemCarve(EditorMemArea* area, u32 size, u32 align, int zero);
u32 EditorMemLeft(const EditorMemArea* area);

constexpr u32 kEditorPoolGrain = 32;     // the size classes are multiples of 32 bytes
constexpr int kEditorPoolClasses = 64;   // up to 2,048 bytes a block
constexpr u32 kEditorPoolAlign = 16;

struct EditorPoolBlock {
    EditorPoolBlock* next;
};

struct EditorPool {
    EditorMemArea area;
    EditorPoolBlock* free[kEditorPoolClasses];
    u32 taken;      // blocks handed out and not given back
    u32 highWater;  // the most ever out at once
    u8* levelStart; // what lies below stays from level to level (the registry)
};

void EditorPoolInit(EditorPool* pool, u8* start, u8* end);
// A block of at least size bytes: from its size class's free list when that
// is not empty, else carved (16-byte aligned); zero-filled when asked. Null
// when nothing fits or size is 0 or beyond the largest class.
void* EditorPoolAlloc(EditorPool* pool, u32 size, int zero);
// Gives a block of size bytes back to its size class's free list.
void EditorPoolFree(EditorPool* pool, void* block, u32 size);
// Marks the area's cursor: what is carved below it lasts; what a level
// takes above it goes with the level.
void EditorPoolMarkLevelStart(EditorPool* pool);
// A new level: the area back to the mark and the free lists emptied. Only
// when every block has come back (1); with blocks still out nothing changes
// (0), since their owners still hold them.
int EditorPoolStartLevel(EditorPool* pool);
