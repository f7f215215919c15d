// The editors' memory.
//
// Everything the editors keep while they run comes from one memory area the
// framework takes when an editor first needs it. Records of a few sizes come
// and go all the time (a selection entry per selected object, a property
// window per selected class), so the pool keeps a free list per size class:
// a request of n bytes is served by a block of 32 x ceil(n / 32) bytes, from
// that class's free list first and else carved fresh at the area's cursor.
// Nothing is given back to the area while a level runs: a freed block waits
// on its list for the next request of its class. Between levels, once every
// level record has come back, the area returns to the mark set after the
// lasting tables were carved, so a run of levels does not grow it. Main
// thread only.
#include "game/editors/editorpool.h"

#include <cstdint>
#include <cstring>

void* EditorMemCarve(EditorMemArea* area, u32 size, u32 align, int zero) {
    if (!area || !area->cursor || !area->end) return nullptr;
    if (align < 1) align = 1;
    if (align & (align - 1)) return nullptr;
    const uintptr_t at = ((uintptr_t)area->cursor + (align - 1)) & ~(uintptr_t)(align - 1);
    if (at < (uintptr_t)area->cursor || at > (uintptr_t)area->end || size > (uintptr_t)area->end - at) return nullptr;
    u8* block = reinterpret_cast<u8*>(at);
    area->cursor = block + size;
    if (zero) std::memset(block, 0, size);
    return block;
}

u32 EditorMemLeft(const EditorMemArea* area) {
    if (!area || !area->cursor || area->end < area->cursor) return 0;
    return (u32)(area->end - area->cursor);
}

namespace {

int SizeClass(u32 size) { return size == 0 ? -1 : (int)((size + kEditorPoolGrain - 1) / kEditorPoolGrain) - 1; }

}  // namespace

void EditorPoolInit(EditorPool* pool, u8* start, u8* end) {
    if (!pool) return;
    std::memset(pool, 0, sizeof *pool);
    pool->area = EditorMemArea{start, end};
}

void* EditorPoolAlloc(EditorPool* pool, u32 size, int zero) {
    const int c = SizeClass(size);
    if (!pool || c < 0 || c >= kEditorPoolClasses) return nullptr;
    const u32 bytes = (u32)(c + 1) * kEditorPoolGrain;
    void* block = nullptr;
    if (pool->free[c]) {
        block = pool->free[c];
        pool->free[c] = pool->free[c]->next;
    } else {
        block = EditorMemCarve(&pool->area, bytes, kEditorPoolAlign, 0);
    }
    if (!block) return nullptr;
    if (zero) std::memset(block, 0, bytes);
    if (++pool->taken > pool->highWater) pool->highWater = pool->taken;
    return block;
}

void EditorPoolFree(EditorPool* pool, void* block, u32 size) {
    const int c = SizeClass(size);
    if (!pool || !block || c < 0 || c >= kEditorPoolClasses) return;
    EditorPoolBlock* b = static_cast<EditorPoolBlock*>(block);
    b->next = pool->free[c];
    pool->free[c] = b;
    if (pool->taken) --pool->taken;
}

void EditorPoolMarkLevelStart(EditorPool* pool) {
    if (pool) pool->levelStart = pool->area.cursor;
}

int EditorPoolStartLevel(EditorPool* pool) {
    if (!pool || !pool->levelStart || pool->taken) return 0;
    pool->area.cursor = pool->levelStart;
    for (EditorPoolBlock*& head : pool->free) head = nullptr;
    return 1;
}
