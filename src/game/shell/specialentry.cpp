// specialentry: a special entry's points, each at the entry's stride (at
// least 12 bytes, the point's own size).
#include "game/shell/specialentry.h"

const VxVec* SpecialEntryPoint(const SpecialEntry* entry, u32 i) {
    u32 stride = entry->stride >= SPECIAL_ENTRY_STRIDE ? entry->stride : SPECIAL_ENTRY_STRIDE;
    return reinterpret_cast<const VxVec*>(reinterpret_cast<const u8*>(entry->points.Get()) + (size_t)i * stride);
}
