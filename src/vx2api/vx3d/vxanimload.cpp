// Animation file loading for the renderer's callers (characters, cameras,
// effects).
//
// A file is read whole into the caller's arena at a 16-byte boundary and
// converted where it lies. Three forms exist, told by the first two words:
// a self-relocating block (word 1 holds 'ANI5' or a later tag; word 0 is the
// offset of its fix-up table, and the animation starts at word 1), a tagged
// block ('ANI4' in word 0, relocated by the animation code) and the oldest,
// untagged image (word 1 the address it was saved at, word 2 the
// animation's saved address). The animation code checks every count, offset
// and fix-up entry against the bytes loaded before it writes anything, and
// refuses a bad file whole; a refused file's bytes are not kept.
//
// Nothing here tracks what it loaded: the arena's owner frees it.
#include "vx2api/vx3d/vxanimload.h"

#include "vx2api/vxanim/vxanim.h"

void* VxAnimRelocate(u32 size, void* block) {
    void* image = block;
    return VxAnimFromMemory(size, &image);
}

void* VxAnimLoadAt(const char* name, u8** cursor, u8* end, void** block) {
    void* raw = nullptr;
    void* anim = VxAnimLoadFile(name, cursor, end, &raw);
    if (block) *block = anim ? raw : nullptr;
    // A self-relocating block is handed out from its second word, and the
    // cursor counts the whole file from there: it ends 4 bytes further than
    // the bytes loaded, as callers that lay out their arena expect.
    // A file that fills the arena exactly leaves the cursor at the end.
    if (anim && ((uintptr_t)raw & 15) == 4) *cursor = (end - *cursor > 4) ? *cursor + 4 : end;
    return anim;
}

VxAnim* VxAnimLoad(const char* name, u8** cursor, u8* end) {
    return static_cast<VxAnim*>(VxAnimLoadAt(name, cursor, end, nullptr));
}
