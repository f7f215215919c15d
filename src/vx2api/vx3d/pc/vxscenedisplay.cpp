// Scene displays: layout and the start of a frame.
//
// A scene display holds the prebuilt display-list items of a scene, grouped
// into per-material batches and display scenes, and two of everything that
// changes per frame (the 2-bit visibility codes of its entries, one bit per
// batch), so that a frame compares its results with the previous frame's
// and rewrites only what changed. The flag word's bit 15 says which of the
// two buffers is current.
//
// Here: the layout of an empty display in caller memory (the dynamic-
// material display scene is built this way) and the swap that starts a
// display's frame. Both take what they are given as loaded; a build that
// does not fit its memory is refused whole.
#include "vx2api/vx3d/pc/vxscenedisplay.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// A cursor over [at, end): takes 16-aligned, zeroed runs; refuses past end.
struct Layout {
    u8* at;
    u8* end;
    int ok;
    u8* Take(u64 bytes) {
        u8* p = (u8*)(((uintptr_t)at + 15) & ~(uintptr_t)15);
        if (!ok || p > end || bytes > (u64)(end - p)) {
            ok = 0;
            return nullptr;
        }
        at = p + bytes;
        std::memset(p, 0, (size_t)bytes);
        return p;
    }
};

}  // namespace

int VxSceneDisplayBuild(VxSceneDisplay* display, u8** cursor, u8* end, s32 itemCount, s32 batchCount,
                        s32 sceneCount, int withMaterials) {
    if (!display || !cursor || !*cursor || itemCount < 0 || batchCount < 0 || sceneCount < 0) {
        VX_WARNING("VxSceneDisplayBuild: a display of %d items, %d batches and %d display scenes refused", itemCount,
                   batchCount, sceneCount);
        return 0;
    }
    const u32 nb = (u32)batchCount;
    Layout l{*cursor, end, 1};
    VxDListItem* items = (VxDListItem*)l.Take((u64)itemCount * sizeof(VxDListItem));
    VxPtr32<VxMaterial>* materials = (VxPtr32<VxMaterial>*)l.Take((u64)nb * 4);
    VxPtr32<VxDisplayBatch>* batches = (VxPtr32<VxDisplayBatch>*)l.Take((u64)nb * 4);
    u8* materialMemory = withMaterials ? l.Take((u64)nb * ((VX_MATERIAL_SIZE + 15) & ~15u)) : nullptr;
    VxDisplayBatch* records = (VxDisplayBatch*)l.Take((u64)nb * sizeof(VxDisplayBatch));
    u8* states = l.Take((u64)nb * VX_DRAW_STATE_RECORD_SIZE);
    VxDListItem* tails = (VxDListItem*)l.Take((u64)nb * sizeof(VxDListItem));
    u8* bits0 = l.Take(VxSceneDisplayBatchBitBytes(batchCount));
    u8* bits1 = l.Take(VxSceneDisplayBatchBitBytes(batchCount));
    VxDisplayScene* scenes = (VxDisplayScene*)l.Take((u64)sceneCount * sizeof(VxDisplayScene));
    if (!l.ok) {
        VX_WARNING("VxSceneDisplayBuild: %d items, %d batches and %d display scenes do not fit the memory given",
                   itemCount, batchCount, sceneCount);
        return 0;
    }
    std::memset(display, 0, sizeof *display);
    display->itemCount = itemCount;
    display->items = items;
    display->batchCount = batchCount;
    display->batchMaterials = materials;
    display->batches = batches;
    display->batchBits[0] = bits0;
    display->batchBits[1] = bits1;
    display->sceneCount = sceneCount;
    display->scenes = scenes;
    for (u32 i = 0; i < nb; ++i) {
        VxDisplayBatch* b = &records[i];
        b->owner = display;
        b->index = (s32)i;
        b->stateCache = (VxRenderRevisions*)(states + i * VX_DRAW_STATE_RECORD_SIZE);
        VxDListItemSet(&tails[i], VX_OP_NEXT, VX_DLIST_JUMP, nullptr);
        b->staticTail = &tails[i];
        b->currentTail = &tails[i];
        b->currentTexture = -1;
        batches[i] = b;
        if (materialMemory) {
            u8* at = materialMemory + i * ((VX_MATERIAL_SIZE + 15) & ~15u);
            VxMaterial* m = VxMaterialCreateInArena(&at, at + VX_MATERIAL_SIZE);
            m->batch = b;
            materials[i] = m;
        }
    }
    for (s32 i = 0; i < sceneCount; ++i) scenes[i].owner = display;
    *cursor = l.at;
    VxSceneDisplaySwap(display, 1);
    return 1;
}

void VxSceneDisplaySwap(VxSceneDisplay* display, int reset) {
    if (!display) return;
    if (!reset && !(display->flags & (VX_DISPLAY_DREW | VX_DISPLAY_CLIPPED))) return;
    const int current = VxSceneDisplayBuffer(display);
    if (u8* bits = display->batchBits[current]) std::memset(bits, 0, VxSceneDisplayBatchBitBytes(display->batchCount));
    const u32 codeBytes = VxSceneDisplayCodeBytes(display->entryCount);
    if (u8* codes = display->codes[current]) std::memset(codes, 0, codeBytes);
    // The first fix-up after a reset sees every entry as changed.
    if (reset && display->codes[current ^ 1]) std::memset(display->codes[current ^ 1], 0xFF, codeBytes);
    for (s32 i = 0; display->batches && i < display->batchCount; ++i) {
        VxDisplayBatch* b = display->batches[i];
        if (!b) continue;
        b->currentTail = b->staticTail.Get();
        b->bufferSelect = reset ? 0 : b->bufferSelect ^ 1;
        b->currentContinuation = b->continuation[b->bufferSelect & 1].Get();
        VxRenderStateResetSent(b->stateCache);
    }
    display->flags &= ~(VX_DISPLAY_DREW | VX_DISPLAY_CLIPPED | VX_DISPLAY_GAME);
}

void VxSceneDisplayMarkDrawn(VxDisplayBatch* batch) {
    VxSceneDisplay* d = batch ? batch->owner.Get() : nullptr;
    if (!d) return;
    d->flags |= VX_DISPLAY_DREW;
    u8* bits = d->batchBits[VxSceneDisplayBuffer(d)];
    if (bits && batch->index >= 0 && batch->index < d->batchCount) bits[batch->index >> 3] |= (u8)(1u << (batch->index & 7));
}
