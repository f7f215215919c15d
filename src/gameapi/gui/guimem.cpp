// GUI memory.
//
// Everything the GUI keeps between frames lives in one general area: the
// manager, the databank records, and the element pools of each databank
// (fonts, images, movies, icons, styles, windows, named nodes and the parts
// of windows). The game may hand over its own cursor and end before the
// manager is created; otherwise the GUI takes a block of its own from the
// engine heap once. Nothing is given back to the area: a freed element goes
// to its pool's free list and is taken again by the next element of that
// pool, so a databank loaded again and again reuses its elements.
//
// Element names and copied words are strings on the engine heap, owned by
// their element and freed by its destructor, so reloading a databank does
// not eat the area.
//
// Main thread only, like the rest of the GUI.
#include "gameapi/gui/guimem.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

u8* g_ownBlock;
u8* g_ownCursor;
u8** g_cursor;
u8* g_end;

bool EnsureArea() {
    if (g_cursor) return true;
    if (!g_ownBlock) {
        g_ownBlock = static_cast<u8*>(VX_MEM_ALLOC(kGuiMemoryDefaultSize));
        if (!g_ownBlock) return false;
    }
    g_ownCursor = g_ownBlock;
    g_cursor = &g_ownCursor;
    g_end = g_ownBlock + kGuiMemoryDefaultSize;
    return true;
}

}  // namespace

void GuiMemorySet(u8** cursor, u8* end) {
    if (cursor && end && *cursor && *cursor <= end) {
        g_cursor = cursor;
        g_end = end;
        return;
    }
    g_cursor = nullptr;
    g_end = nullptr;
}

void* GuiMemoryTake(u32 size) {
    if (!EnsureArea()) return nullptr;
    uintptr_t at = ((uintptr_t)*g_cursor + 15) & ~(uintptr_t)15;
    if (at > (uintptr_t)g_end || size > (uintptr_t)g_end - at) {
        VX_WARNING("GUI memory used up (%u bytes wanted)", size);
        return nullptr;
    }
    u8* block = reinterpret_cast<u8*>(at);
    std::memset(block, 0, size);
    *g_cursor = block + size;
    return block;
}

u32 GuiMemoryLeft() {
    if (!EnsureArea()) return 0;
    return *g_cursor < g_end ? (u32)(g_end - *g_cursor) : 0;
}

u8** GuiMemoryCursor() { return EnsureArea() ? g_cursor : nullptr; }

u8* GuiMemoryEnd() { return EnsureArea() ? g_end : nullptr; }

void GuiMemoryRelease() {
    if (g_cursor == &g_ownCursor) {
        g_cursor = nullptr;
        g_end = nullptr;
    }
    if (g_ownBlock) VX_MEM_FREE(g_ownBlock);
    g_ownBlock = nullptr;
    g_ownCursor = nullptr;
}

char* GuiStringCopy(const char* text) {
    if (!text) text = "";
    u32 n = (u32)VxStrLen(text);
    char* copy = static_cast<char*>(VX_MEM_ALLOC(n + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, n + 1);
    return copy;
}

void GuiStringFree(char* text) {
    if (text) VX_MEM_FREE(text);
}

void* GuiPoolTake(GuiPool* pool, u32 size, const char* what) {
    if (!pool) return nullptr;
    if (pool->elementSize == 0) pool->elementSize = (size + 15u) & ~15u;
    if (size > pool->elementSize) {
        VX_WARNING("GUI %s pool holds %u-byte elements, %u asked", what, pool->elementSize, size);
        return nullptr;
    }
    if (pool->capacity && pool->count >= pool->capacity) {
        VX_WARNING("GUI %s pool full (%u)", what, pool->capacity);
        return nullptr;
    }
    void* element;
    if (pool->freeList) {
        GuiPoolLink* link = pool->freeList;
        pool->freeList = link->next;
        element = link;
        std::memset(element, 0, pool->elementSize);
    } else {
        element = GuiMemoryTake(pool->elementSize);
        if (!element) return nullptr;
    }
    ++pool->count;
    if (pool->count > pool->highWater) pool->highWater = pool->count;
    return element;
}

void GuiPoolGive(GuiPool* pool, void* element) {
    if (!pool || !element) return;
    GuiPoolLink* link = static_cast<GuiPoolLink*>(element);
    link->next = pool->freeList;
    pool->freeList = link;
    if (pool->count) --pool->count;
}
