// The per-frame fix-up of the registered displays ("DLFIXUP").
//
// The clip and the object drawing write only the current frame's buffers
// (two bits an entry, one bit a batch); the previous frame's survive the
// swap. The fix-up compares the two a 32-bit word (16 entries) or a byte
// (8 batches) at a time and rewrites only the items whose visibility
// changed, so an unchanged frame touches no item. It then links the
// chunks the frame appended to each batch, and switches off batches the
// display's mask excludes. It runs inside the display-list lock, before the
// display scenes run.
#include "vx2api/vx3d/vxdisplayclip.h"

#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdrawqueue.h"
#include "vx2api/vx3d/vxtimebar.h"

namespace {

// Counts the kinds SetKind really changed in the current run. Links writes a masked head's kind
// directly, so those changes are not counted.
u32 g_touched = 0;

void SetKind(VxDListItem* item, u8 kind) {
    if (item->kind != kind) {
        item->kind = kind;
        ++g_touched;
    }
}

// Turns the batch bits into the kind of each batch's head item. A set bit makes the head SKIP, so
// the list runs on into the batch; a clear bit makes it JUMP, so the list follows the head's data
// instead.
void BatchStates(VxSceneDisplay* d) {
    if (!d->batches || d->batchCount <= 0 || !d->batchMaterials || !d->batchMaterials[0]) return;
    const int cur = VxSceneDisplayBuffer(d);
    const u8* now = d->batchBits[cur].Get();
    const u8* before = d->batchBits[cur ^ 1].Get();
    if (!now || !before) return;
    // Rounded up so that a partly used last byte is compared too: 17 batches give 3 bytes, and in
    // the third the bound on b stops after batch 16.
    const u32 bytes = ((u32)d->batchCount + 7) / 8;
    for (u32 k = 0; k < bytes; ++k) {
        if (now[k] == before[k]) continue;
        for (u32 b = 8 * k; b < 8 * k + 8 && b < (u32)d->batchCount; ++b) {
            VxDisplayBatch* batch = d->batches[b];
            VxDListItem* head = batch ? batch->head.Get() : nullptr;
            if (!head) continue;
            SetKind(head, (now[k] >> (b & 7)) & 1 ? VX_DLIST_SKIP : VX_DLIST_JUMP);
        }
    }
}

void Codes(VxSceneDisplay* d) {
    const int cur = VxSceneDisplayBuffer(d);
    const u32* now = (const u32*)d->codes[cur].Get();
    const u32* before = (const u32*)d->codes[cur ^ 1].Get();
    if (!now || !before || !d->entries || !d->entryItemCounts || !d->items) return;
    const VxDisplayEntry* entries = (const VxDisplayEntry*)d->entries.Get();
    VxDListItem* items = d->items.Get();
    const u32 n = (u32)d->entryCount, itemCount = (u32)d->itemCount;
    for (u32 w = 0; w * 16 < n; ++w) {
        if (now[w] == before[w]) continue;
        for (u32 e = 16 * w; e < 16 * w + 16 && e < n; ++e) {
            // Entry 37 sits in word 2 at shift (37 & 15) * 2 = 10. Any nonzero code counts as
            // visible.
            const u32 code = (now[w] >> ((e & 15) * 2)) & 3;
            const u8 kind = code ? VX_DLIST_CALL : VX_DLIST_SKIP;
            for (u32 k = 0; k < d->entryItemCounts[e]; ++k) {
                const u32 j = entries[e].items[k];
                if (j >= itemCount) continue;
                SetKind(&items[j], kind);
                // The item in front is switched along with the entry's own, since Fades looks
                // there for a TRANSFORM_REF. Item 0 has none in front.
                if (j > 0) SetKind(&items[j - 1], kind);
            }
        }
    }
}

// Goes through all entries without comparing frames, because an opacity can change while the
// visibility code stays the same. It must follow Codes, whose kinds tell it which items are
// skipped and need no opacity.
void Fades(VxSceneDisplay* d) {
    const f32* fades = d->fadeOutput.Get();
    if (!fades || !d->fadeRanges || !d->entries || !d->entryItemCounts || !d->items) return;
    const VxDisplayEntry* entries = (const VxDisplayEntry*)d->entries.Get();
    VxDListItem* items = d->items.Get();
    for (u32 e = 0; e < (u32)d->entryCount; ++e)
        for (u32 k = 0; k < d->entryItemCounts[e]; ++k) {
            const u32 j = entries[e].items[k];
            if (j == 0 || j >= (u32)d->itemCount) continue;
            if (items[j].opcode == VX_OP_GEOMCALL && items[j].kind != VX_DLIST_SKIP && items[j - 1].opcode == VX_OP_TRANSFORM_REF)
                VxDListSetOpacity(&items[j - 1], fades[e]);
        }
}

void Links(VxDisplayScene* s) {
    VxSceneDisplay* d = s->owner.Get();
    if (!d || !(d->flags & (VX_DISPLAY_DREW | VX_DISPLAY_CLIPPED)) || !d->batches) return;
    VxRenderState* block = (VxRenderState*)d->renderState.Get();
    // The block whose state this scene's list already carries. It starts null, so the first
    // visible batch of a clipped display gets the state even without chunks.
    const VxRenderState* bound = nullptr;
    for (u32 k = 0; k < s->batchCount; ++k) {
        const u32 b = (u32)s->firstBatch + k;
        if (b >= (u32)d->batchCount) break;
        VxDisplayBatch* batch = d->batches[b];
        VxDListItem* head = batch ? batch->head.Get() : nullptr;
        VxDListItem* ret = batch ? batch->returnItem.Get() : nullptr;
        if (!head || !ret || head->kind != VX_DLIST_SKIP) continue;
        // A current tail that has moved off the static tail means something was appended this
        // frame.
        bool chunks = batch->currentTail.Get() != batch->staticTail.Get();
        if (block && (d->flags & VX_DISPLAY_CLIPPED) && (chunks || bound != block)) {
            VxRndrEmitStateChanges(batch, block);
            bound = block;
            // Emitting state can itself append to the batch, so the tails are compared again.
            chunks = batch->currentTail.Get() != batch->staticTail.Get();
        }
        if (!chunks) {
            VxDListItemSet(ret, VX_OP_NEXT, VX_DLIST_JUMP, ret + 1);
        } else {
            *ret = *batch->staticTail.Get();
            if (!(d->flags & VX_DISPLAY_CLIPPED)) batch->currentTail->data = head->data.Get();
            // Back to the static tail, so the next frame appends from there and an idle batch
            // compares as having no chunks.
            batch->currentTail = batch->staticTail.Get();
        }
        const VxMaterial* m = d->batchMaterials ? d->batchMaterials[b].Get() : nullptr;
        if (m && ((d->flags & VX_DISPLAY_MASK) >> VX_DISPLAY_MASK_SHIFT) & (m->flags2 >> VX_MATERIAL_MASK_SHIFT) & 0xFF) {
            head->kind = VX_DLIST_JUMP;
            // Clearing the bit keeps the buffer in step with the head. If it stayed set, the next
            // frame could find equal bytes, skip the batch and leave it on JUMP after the mask is
            // lifted. Batch 13 is bit 5 of byte 1.
            if (u8* bits = d->batchBits[VxSceneDisplayBuffer(d)].Get()) bits[b >> 3] &= (u8)~(1u << (b & 7));
        }
    }
}

}  // namespace

// The count of the last run that got the lock; a run without it leaves the old value.
u32 VxDisplayFixupItemsTouched() { return g_touched; }

void VxDisplayFixup() {
    const int held = VxDListLockEnter();
    if (!held) return;
    VxTimeBarStart(VX_DRAW_TIMEBAR, VX_DISPLAY_MARK_FIXUP, "DLFIXUP");
    g_touched = 0;
    VxDynMaterialUpdate();
    if (VxSceneDisplay* dyn = VxDynMaterialDisplay()) BatchStates(dyn);
    for (u32 i = 0; i < VxSceneDisplayRegisteredCount(); ++i) {
        VxSceneDisplay* d = VxSceneDisplayRegisteredGet(i);
        if (d->flags & VX_DISPLAY_CLIPPED) {
            Codes(d);
            Fades(d);
        }
        if (d->flags & (VX_DISPLAY_DREW | VX_DISPLAY_CLIPPED)) BatchStates(d);
    }
    // Links reads the head kinds, so every display's batch states must be settled first.
    for (VxDisplayScene* s = VxDisplaySceneFirst(); s; s = s->next) Links(s);
    // Scenes of one display share its render-state block, so the caches are reset only after all
    // scenes are linked.
    for (u32 i = 0; i < VxSceneDisplayRegisteredCount(); ++i) {
        VxSceneDisplay* d = VxSceneDisplayRegisteredGet(i);
        if (d->renderState) VxRenderStateResetCaches((VxRenderState*)d->renderState.Get());
    }
    VxTimeBarStop(VX_DRAW_TIMEBAR, VX_DISPLAY_MARK_FIXUP);
    VxDListLockLeave();
}
