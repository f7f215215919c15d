// levelheap: the main heap, the level heap and the configuration store.
//
// The main heap is one block from the engine allocator, taken once by the
// game's main. Its cursor only moves up, in 16-byte steps, until a level
// load puts it back at the persistent mark (the cursor when the global
// initialisation ended) and fills the free part with 0xCD so that stale
// level data is easy to see. The block comes zeroed from the kernel and most
// of it is never touched, so a heap of its own is filled only up to where
// the last level's cursor stood; the whole pages above it go back to the
// kernel and read as zero again (a picture or a compiled configuration
// borrowed them above the cursor for a moment), so no stale byte is left
// there either, and the untouched part of the heap never gets pages at all. The heap end is the budget: an allocation that
// would pass it is refused with a warning rather than running into whatever
// lies beyond (the first boot's language screen sits in the top 2 MB, and
// past the block is other memory altogether).
//
// The loader thread uses the cursor during a level load and the main thread
// otherwise; the loading screen never allocates, so the two never meet.
//
// The configuration string store is a static 128 KB block that only grows;
// the configuration readers keep their names and texts there for the run.
#include "game/shell/levelheap.h"

#include <cstring>

#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

u8* g_mainHeapBase = nullptr;
u8* g_mainHeapEnd = nullptr;
u32 g_mainHeapSize = MAIN_HEAP_DEFAULT_SIZE;
u8* g_heapCursor = nullptr;
u8* g_heapPersistentMark = nullptr;
u32 g_lowMemory = 0;
MainHeapReport g_mainHeapReport = {&g_heapCursor, &g_mainHeapEnd, 0, 0};

u8** g_configCursor = nullptr;
u8* g_configEnd = nullptr;

namespace {

alignas(16) u8 g_store[CONFIG_STRING_STORE_SIZE];
u32 g_storeUsed = 0;

uintptr_t AlignUp(uintptr_t v, uintptr_t a) { return (v + a - 1) & ~(a - 1); }

}  // namespace

void MainHeapUse(void* block, u32 size) {
    g_mainHeapBase = static_cast<u8*>(block);
    g_mainHeapSize = block ? size : 0;
    g_mainHeapEnd = g_mainHeapBase ? g_mainHeapBase + g_mainHeapSize : nullptr;
    g_heapCursor = g_mainHeapBase;
    g_heapPersistentMark = g_mainHeapBase;
    g_mainHeapReport = {&g_heapCursor, &g_mainHeapEnd, 0, g_mainHeapSize};
}

namespace {
void* g_ownedHeap = nullptr;  // the block MainHeapCreate took
}  // namespace

void MainHeapRelease() {
    if (g_ownedHeap) VxMemFree(g_ownedHeap, "Main", 3364);
    if (g_ownedHeap == g_mainHeapBase) MainHeapUse(nullptr, 0);
    g_ownedHeap = nullptr;
}

int MainHeapCreate(u32 size) {
    MainHeapRelease();
    g_lowMemory = 0;
    void* block = size ? VxMemAlloc(size, "Main", 3364) : nullptr;
    if (!block) {
        VX_WARNING("main heap of %u bytes not available: running in a 4 MB heap (low memory)", size);
        size = MAIN_HEAP_FALLBACK_SIZE;
        block = VxMemAlloc(size, "Main", 3375);
        g_lowMemory = 1;
    }
    g_ownedHeap = block;
    MainHeapUse(block, size);
    if (!block) {
        VX_ERROR("no main heap: not even 4 MB could be allocated");
        return 0;
    }
    return 1;
}

void* LevelHeapAllocAt(u8** cursor, u8* end, u32 size, bool clear) {
    if (!cursor || !*cursor) return nullptr;
    uintptr_t block = AlignUp((uintptr_t)*cursor, LEVEL_HEAP_ALIGN);
    uintptr_t next = AlignUp(block + size, LEVEL_HEAP_ALIGN);
    if (end && (block > (uintptr_t)end || size > (uintptr_t)end - block || next < block)) {
        VX_WARNING("level heap full: %u bytes asked, %ld left", size,
                   (long)((intptr_t)end - (intptr_t)block));
        return nullptr;
    }
    *cursor = (u8*)next;
    if (clear && size) std::memset((void*)block, 0, size);
    return (void*)block;
}

void* LevelHeapAlloc(u32 size, bool clear) {
    return LevelHeapAllocAt(&g_heapCursor, g_mainHeapEnd, size, clear);
}

void* LevelHeapAllocUncleared(u32 size) { return LevelHeapAlloc(size, false); }

void LevelHeapReset() {
    u8* const used = g_heapCursor;
    g_heapCursor = g_heapPersistentMark;
    if (!g_heapCursor || g_mainHeapEnd <= g_heapCursor) return;
    // The heaps the last level placed here (the physics kit's) marked
    // their free blocks for the sanitizer; the memory is the level heap's
    // again.
    VX_UNPOISON(g_heapCursor, (size_t)(g_mainHeapEnd - g_heapCursor));
    u8* fillEnd = g_mainHeapEnd;
    // A block as large as the heap is a mapping of the low heap's own.
    if (g_ownedHeap && g_ownedHeap == g_mainHeapBase && used) {
        const uintptr_t page = OsLowMemPageSize();
        const uintptr_t stood = (uintptr_t)(used > g_heapCursor ? used : g_heapCursor);
        const uintptr_t top = (stood + page - 1) & ~(page - 1);
        if (top < (uintptr_t)fillEnd) fillEnd = (u8*)top;
        OsLowMemDiscard(fillEnd, (size_t)(g_mainHeapEnd - fillEnd));
        // The heap's last page is shared with the block's tail: cleared by hand.
        u8* lastPage = (u8*)((uintptr_t)g_mainHeapEnd & ~(page - 1));
        if (lastPage < fillEnd) lastPage = fillEnd;
        std::memset(lastPage, 0, (size_t)(g_mainHeapEnd - lastPage));
    }
    std::memset(g_heapCursor, LEVEL_HEAP_FILL, (size_t)(fillEnd - g_heapCursor));
}

u32 LevelHeapUsed() { return g_heapCursor ? (u32)(g_heapCursor - g_mainHeapBase) : 0; }

void ConfigAllocSet(u8** cursor, u8* end) {
    g_configCursor = cursor;
    g_configEnd = end;
}

char* ConfigStringStore(const char* text) {
    if (!text) text = "";
    u32 n = (u32)std::strlen(text) + 1;
    if (n >= CONFIG_STRING_STORE_SIZE || g_storeUsed + n >= CONFIG_STRING_STORE_SIZE) return nullptr;
    char* copy = reinterpret_cast<char*>(g_store + g_storeUsed);
    std::memcpy(copy, text, n);
    g_storeUsed += n;
    return copy;
}

void* ConfigStoreAlloc(u32 size, u32 alignment) {
    if (alignment == 0) alignment = 1;
    if (alignment & (alignment - 1)) {
        VX_WARNING("string store: alignment %u is not a power of two", alignment);
        return nullptr;
    }
    u64 offset = AlignUp(g_storeUsed, alignment);
    if (offset + size >= CONFIG_STRING_STORE_SIZE) return nullptr;
    g_storeUsed = (u32)(offset + size);
    return g_store + offset;
}

void* ConfigStoreCursor() { return g_store + g_storeUsed; }

void ConfigStoreSetCursor(void* address) {
    u8* a = static_cast<u8*>(address);
    if (a < g_store || a >= g_store + CONFIG_STRING_STORE_SIZE) {
        VX_WARNING("string store: cursor %p lies outside the store", address);
        return;
    }
    g_storeUsed = (u32)(a - g_store);
}

u32 ConfigStoreUsed() { return g_storeUsed; }

char* StringCopyAt(const char* text, u8** cursor, u8* limit) {
    if (!cursor || !*cursor) return nullptr;
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (limit && (*cursor >= limit || n + 1 >= (size_t)(limit - *cursor))) return nullptr;
    char* copy = reinterpret_cast<char*>(*cursor);
    std::memcpy(copy, text, n + 1);
    *cursor += n + 1;
    return copy;
}
