// Display copies.
//
// An object placed many times (a lamp post, a tree) is loaded once and
// drawn through several copies of its display: each copy owns what one
// frame's visibility writes (item kinds, codes, batch bits, batch chains,
// its materials and their batch links) and shares what never changes (the
// entry and object tables, distances, bounds, the geometry the items draw).
// Items that jump inside the original's item array jump to the same place
// in the copy's; material items of batch materials name the copies. A
// copy's materials get shaders of their own references (the copied program
// handles are dropped, not released: they are the original's).
//
// The copy is laid out whole or not at all, inside the display-list lock.
#include "vx2api/vx3d/vxdisplaycopy.h"

#include <algorithm>
#include <cstring>

#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

struct Layout {
    u8* at;
    u8* end;
    bool ok;
    template <class T>
    T* Take(u64 count, u64 size = sizeof(T)) {
        u8* p = (u8*)(((uintptr_t)at + 15) & ~(uintptr_t)15);
        u64 bytes;
        if (!ok || __builtin_mul_overflow(count, size, &bytes) || p > end || bytes > (u64)(end - p)) {
            ok = false;
            return nullptr;
        }
        at = p + bytes;
        std::memset(p, 0, (size_t)bytes);
        return (T*)p;
    }
};

struct MaterialCopy {
    const VxMaterial* original;
    VxMaterial* copy;
    bool operator<(const MaterialCopy& o) const { return original < o.original; }
};

}  // namespace

VxSceneDisplay* VxSceneDisplayCopy(VxSceneDisplay* d, u8** cursor, u8* end, VxScene* scene) {
    if (!d || !cursor || !*cursor || d->itemCount < 0 || d->batchCount < 0 || d->sceneCount < 0) return nullptr;
    if (!VxDListLockEnter()) return nullptr;
    const u32 items = (u32)d->itemCount, batches = (u32)d->batchCount, scenes = (u32)d->sceneCount;
    Layout l{*cursor, end, true};
    VxSceneDisplay* c = l.Take<VxSceneDisplay>(1);
    VxDListItem* list = l.Take<VxDListItem>(items);
    VxPtr32<VxMaterial>* materialTable = l.Take<VxPtr32<VxMaterial>>(batches);
    VxPtr32<VxDisplayBatch>* batchTable = l.Take<VxPtr32<VxDisplayBatch>>(batches);
    VxDisplayBatch* records = l.Take<VxDisplayBatch>(batches);
    u8* states = l.Take<u8>(batches, VX_DRAW_STATE_RECORD_SIZE);
    VxDListItem* tails = l.Take<VxDListItem>(batches);
    u8* materialMemory = l.Take<u8>(batches, (VX_MATERIAL_SIZE + 15) & ~15u);
    u8* codes[2] = {l.Take<u8>(VxSceneDisplayCodeBytes(d->entryCount)), l.Take<u8>(VxSceneDisplayCodeBytes(d->entryCount))};
    u8* bits[2] = {l.Take<u8>(VxSceneDisplayBatchBitBytes(d->batchCount)),
                   l.Take<u8>(VxSceneDisplayBatchBitBytes(d->batchCount))};
    VxDisplayScene* sceneTable = l.Take<VxDisplayScene>(scenes);
    VxDisplayScrollNode* scroll = d->scroll ? l.Take<VxDisplayScrollNode>(1) : nullptr;
    u8* renderState = l.Take<u8>(VX_DISPLAY_RENDER_STATE_SIZE);
    u32* perDisplay = d->perDisplay ? l.Take<u32>(1) : nullptr;
    MaterialCopy* map = batches ? (MaterialCopy*)VX_MEM_ALLOC(batches * (u32)sizeof(MaterialCopy)) : nullptr;
    if (!l.ok || (batches && !map)) {
        if (map) VX_MEM_FREE(map);
        VxDListLockLeave();
        VX_WARNING("VxSceneDisplayCopy: a copy of \"%s\" does not fit the memory given",
                   d->name ? d->name.Get() : "a display");
        return nullptr;
    }

    // Where an item of the original lies in the copy.
    VxDListItem* const from = d->items;
    auto moved = [&](VxDListItem* p) -> VxDListItem* {
        if (!p || !from || p < from || p >= from + items) return nullptr;
        return list + (p - from);
    };
    std::memcpy((void*)c, d, sizeof *c);
    if (items) std::memcpy(list, from, items * sizeof(VxDListItem));
    c->items = list;
    c->codes[0] = codes[0];
    c->codes[1] = codes[1];
    c->batchBits[0] = bits[0];
    c->batchBits[1] = bits[1];
    c->batchMaterials = materialTable;
    c->batches = batchTable;
    c->scenes = sceneTable;
    c->renderState = renderState;
    c->fadeOutput = nullptr;
    if (perDisplay) {
        *perDisplay = *d->perDisplay;
        c->perDisplay = perDisplay;
    }

    u32 mapped = 0;
    for (u32 i = 0; i < batches; ++i) {
        const VxDisplayBatch* ob = d->batches[i];
        VxDisplayBatch* b = &records[i];
        std::memcpy((void*)b, ob, sizeof *b);
        b->owner = c;
        b->stateCache = (VxRenderRevisions*)(states + i * VX_DRAW_STATE_RECORD_SIZE);
        VxRenderStateResetSent(b->stateCache);
        VxDListItemSet(&tails[i], VX_OP_NEXT, VX_DLIST_JUMP, nullptr);
        b->staticTail = &tails[i];
        b->currentTail = &tails[i];
        b->head = moved(ob->head);
        b->returnItem = moved(ob->returnItem);
        for (int k = 0; k < 2; ++k)
            b->continuation[k] = ob->continuation[k].Get() == ob->staticTail.Get() ? &tails[i] : moved(ob->continuation[k]);
        b->currentContinuation = b->continuation[b->bufferSelect & 1].Get();
        b->currentMaterial = nullptr;
        b->currentTexture = -1;
        batchTable[i] = b;
        const VxMaterial* om = d->batchMaterials[i];
        if (!om) continue;
        VxMaterial* m = (VxMaterial*)(materialMemory + i * ((VX_MATERIAL_SIZE + 15) & ~15u));
        std::memcpy((void*)m, om, sizeof *m);
        // The copied program handles are the original's references.
        m->attributes.vertexProgram = 0;
        m->attributes.fragmentProgram = 0;
        m->declaration = nullptr;
        m->batch = b;
        materialTable[i] = m;
        map[mapped++] = MaterialCopy{om, m};
    }
    std::sort(map, map + mapped);
    for (u32 i = 0; i < items; ++i) {
        VxDListItem& it = list[i];
        if (VxDListItem* to = moved((VxDListItem*)it.data.Get())) {
            it.data = to;
        } else if (it.opcode == VX_OP_MTL && it.data) {
            const MaterialCopy key{(const VxMaterial*)it.data.Get(), nullptr};
            const MaterialCopy* f = std::lower_bound(map, map + mapped, key);
            if (f != map + mapped && f->original == key.original) it.data = f->copy;
        }
    }
    for (u32 i = 0; i < scenes; ++i) {
        VxDisplayScene& s = sceneTable[i];
        s = d->scenes[i];
        s.owner = c;
        s.list = moved(d->scenes[i].list);
        s.key &= (1 << VX_DSCENE_CLASS_SHIFT) - 1;
        s.next = nullptr;
        s.self = &d->scenes[i];
        s.flags = 0;
    }
    if (scroll) {
        *scroll = *d->scroll;
        scroll->display = c;
        scroll->next = nullptr;
        c->scroll = scroll;
    }
    for (u32 i = 0; i < mapped; ++i) VxMaterialUpdate(map[i].copy);
    VX_MEM_FREE(map);
    if (scene) c->scene = scene;
    // Still inside the lock, so the frame end never sees the copy unmarked
    // (registering clears the mark).
    const int registered = VxSceneDisplayRegister(c);
    if (registered) c->flags |= VX_DISPLAY_COPY;
    VxDListLockLeave();
    if (!registered) {
        VX_WARNING("VxSceneDisplayCopy: the copy of \"%s\" could not be registered", d->name ? d->name.Get() : "a display");
        return nullptr;
    }
    *cursor = l.at;
    return c;
}
