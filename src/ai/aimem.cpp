// AI memory.
//
// Scripts, lines, level records and their arrays are bump-allocated from one
// region the caller owns: the level heap's persistent part for the global
// scripts, the level AI record's private block for everything of a level.
// Nothing is freed singly; the region is dropped as a whole. A request is
// refused when the aligned block would not end below the limit, so a record
// never reaches past its region.
#include "ai/aimem.h"

#include <cstring>

#include "vx2api/vxcore/vxstr.h"

void* aiAlloc(u8** cursor, u8* const* limit, u32 size) {
    if (!cursor || !*cursor || !limit || !*limit) return nullptr;
    uintptr_t at = ((uintptr_t)*cursor + (AI_ALLOC_ALIGN - 1)) & ~(uintptr_t)(AI_ALLOC_ALIGN - 1);
    uintptr_t end = (uintptr_t)*limit;
    if (at >= end || size >= end - at) return nullptr;
    u8* block = reinterpret_cast<u8*>(at);
    *cursor = block + size;
    memset(block, 0, size);
    return block;
}

char* aiStrDup(u8** cursor, u8* const* limit, const char* text) {
    if (!text || !*text) return nullptr;
    u32 n = (u32)VxStrLen(text) + 1;
    char* copy = static_cast<char*>(aiAlloc(cursor, limit, n));
    if (copy) memcpy(copy, text, n);
    return copy;
}
