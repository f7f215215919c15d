#pragma once
// The AI engine's bump allocator over a caller's memory region (a cursor and
// a limit, both held by the caller and passed by address).
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 AI_ALLOC_ALIGN = 16;

// size zeroed bytes at the cursor rounded up to 16; null when they would not
// end below the limit. The cursor moves past them.
void* aiAlloc(u8** cursor, u8* const* limit, u32 size);
// A copy of text (strlen + 1 bytes); null for a null or empty text or when
// the region is full.
char* aiStrDup(u8** cursor, u8* const* limit, const char* text);
