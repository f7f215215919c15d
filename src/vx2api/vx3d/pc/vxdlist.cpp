// Display lists.
//
// Everything the 3D passes draw is reached through display lists: runs of
// 16-byte items, each an opcode, a kind and one pointer word. A skip item
// (kind 0) is passed over, so visibility switches an item by rewriting one
// byte; a jump (kind 1) continues at the item it names and ends the walk
// when it names nothing; a call (kind 3) hands its pointer to the handler
// of its opcode in the current table (normal drawing or depth-only passes)
// and goes on with the next item; an end item (kind 4) stops. Jumps chain
// the static item arrays of scenes, the per-material lists of dynamic
// materials and the chunks builders append to the command stream during a
// frame into one walk.
//
// Builders append to a batch: a chunk of items is reserved in the stream,
// the batch's chain end (a jump) is pointed at it, and the chunk closes
// with a new jump back behind the batch's return item, which becomes the
// chain end. Data the items point at (matrix blocks, skin palettes, face-on
// transforms) is written into the stream beside them. The stream refuses a
// take that does not fit, so a full stream loses the rest of a frame's
// draws instead of writing past its end: every builder checks and stops.
//
// The walker trusts its lists: it validates no handler data. Lists shared
// between building and drawing are changed only under the display-list
// lock; the walker itself takes none.
#include "vx2api/vx3d/pc/vxdlist.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

constexpr u32 kMatrixAlign = 4;

f32 Clamp01(f32 v) {
    if (!(v > 0.0f)) return 0.0f;
    return v >= 1.0f ? 1.0f : v;
}

VuMtx* MatrixOf(const VxDListItem* item) { return item ? (VuMtx*)item->data.Get() : nullptr; }

}  // namespace

void VxDisplayListRun(const VxDListItem* item, const VxDListHandler* table) {
    if (!table) return;
    VxRndrDrawForgetStreams();
    while (item) {
        switch (item->kind) {
        case VX_DLIST_SKIP: ++item; break;
        case VX_DLIST_JUMP: item = (const VxDListItem*)item->data.Get(); break;
        case VX_DLIST_CALL: {
            const u32 slot = (u32)item->opcode - (u32)VX_OP_FIRST;
            if (slot < (u32)VX_OP_COUNT && table[slot]) table[slot](item->data.Get());
            ++item;
            break;
        }
        case VX_DLIST_END: return;
        default:
            VX_WARNING("VxDisplayListRun: an item of kind %u (opcode %u) ends the walk", item->kind, item->opcode);
            return;
        }
    }
}

void VxDListRun(const VxDListItem* list) { VxDisplayListRun(list, VxRndrGetDListTable()); }

void VxDListSetDummy(VxDListItem* item) {
    if (item) VxDListItemSet(item, VX_OP_DUMMY, VX_DLIST_SKIP, nullptr);
}

void VxDListSetMaterial(VxDListItem* item, VxMaterial* material) {
    if (item) VxDListItemSet(item, VX_OP_MTL, VX_DLIST_CALL, material);
}

VxDListItem* VxDListReserveWithData(VxDisplayBatch* batch, u32 n, u32 extraBytes) {
    if (!batch || !batch->currentTail || !batch->returnItem) {
        VX_WARNING("VxDListReserve: a batch without a chain end takes no items");
        return nullptr;
    }
    if (n > 0xFFFF || extraBytes > 0xFFFF) return nullptr;
    VxDListItem* items = (VxDListItem*)VxStreamTake((n + 1) * (u32)sizeof(VxDListItem) + extraBytes);
    if (!items) return nullptr;
    for (u32 i = 0; i < n; ++i) VxDListSetDummy(&items[i]);
    VxDListItemSet(&items[n], VX_OP_NEXT, VX_DLIST_JUMP, batch->returnItem.Get() + 1);
    // Written whole before it is linked.
    batch->currentTail->data = items;
    batch->currentTail = &items[n];
    return items;
}

VxDListItem* VxDListReserve(VxDisplayBatch* batch, u32 n) { return VxDListReserveWithData(batch, n, 0); }

void VxDListSetOpacity(VxDListItem* item, f32 opacity) {
    if (VuMtx* m = MatrixOf(item)) m->m[15] = Clamp01(opacity);
}

VuMtx* VxRndrCopyMatrixTransposed(const VuMtx* matrix) {
    VuMtx* m = (VuMtx*)VxStreamTake(sizeof(VuMtx), kMatrixAlign);
    if (m) VxMtxTranspose(m, matrix ? matrix : &VxMtxIdentity);
    return m;
}

void VxRndrFacingMatrix(VuMtx* out, const VuMtx* view, const VxVec* position) {
    if (!out || !view) return;
    for (int r = 0; r < 3; ++r) {
        const f32 sign = r == 1 ? 1.0f : -1.0f;
        out->m[r * 4 + 0] = sign * view->m[0 * 4 + r];
        out->m[r * 4 + 1] = sign * view->m[1 * 4 + r];
        out->m[r * 4 + 2] = sign * view->m[2 * 4 + r];
        out->m[r * 4 + 3] = 0.0f;
    }
    out->m[12] = position ? position->x : 0.0f;
    out->m[13] = position ? position->y : 0.0f;
    out->m[14] = position ? position->z : 0.0f;
    out->m[15] = 1.0f;
}

VxFaceOnData* VxRndrMakeFaceOnData(const VuMtx* matrix) {
    VxFaceOnData* d = (VxFaceOnData*)VxStreamTake(sizeof(VxFaceOnData));
    if (!d) return nullptr;
    d->matrix = matrix ? *matrix : VxMtxIdentity;
    f32 sum = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) sum += d->matrix.m[r * 4 + c] * d->matrix.m[r * 4 + c];
    d->scale = VxSqrt(sum / 3.0f);
    d->spare = 0;
    VxRndrFacingMatrix(&d->facing, VxRndrCameraView(), nullptr);
    return d;
}

VxSkinPalette* VxRndrMakeSkinPalette(const VuMtx* jointMatrices, const u8* jointList) {
    u32 n = 0;
    while (jointList && n < VX_SKIN_PALETTE_MAX && jointList[n] != VX_JOINT_NONE) ++n;
    if (!jointMatrices) n = 0;
    VxSkinPalette* p = (VxSkinPalette*)VxStreamTake(4 + n * (u32)sizeof(VuMtx), kMatrixAlign);
    if (!p) return nullptr;
    p->count = n;
    for (u32 i = 0; i < n; ++i) std::memcpy(&p->matrices[i], &jointMatrices[jointList[i]], sizeof(VuMtx));
    return p;
}

VxSkinPalette* VxRndrMakeSkinData(const VuMtx* jointMatrices, const VxGeomPrim* selection) {
    return VxRndrMakeSkinPalette(jointMatrices, selection ? selection->joints : nullptr);
}

void* VxRndrUseData(void* data) { return data; }

int VxRndrCopyIndirectWord(const void* source, void* destination, u32 fieldOffset) {
    if (!source || !destination) return 0;
    VxPtr32<u32> from;
    std::memcpy(&from, (const u8*)source + fieldOffset, sizeof from);
    VxPtr32<u32> to;
    to = nullptr;
    if (from) {
        u32* copy = (u32*)VxStreamTake(4, 4);
        if (!copy) return 0;
        *copy = *from.Get();
        to = copy;
    }
    std::memcpy((u8*)destination + fieldOffset, &to, sizeof to);
    return 1;
}

// ---- batch builders ----

void VxDisplayBatchLink(VxDisplayBatch* batch, VxDListItem* chunk, VxDListItem* closing) {
    if (!batch || !batch->currentTail || !batch->returnItem || !closing) return;
    VxDListItemSet(closing, VX_OP_NEXT, VX_DLIST_JUMP, batch->returnItem.Get() + 1);
    batch->currentTail->data = chunk;
    batch->currentTail = closing;
}

void VxDisplayBatchReset(VxDisplayBatch* batch) {
    if (!batch) return;
    VxRenderStateResetSent(batch->stateCache);
    batch->currentTail = batch->staticTail.Get();
    // A chain that starts again must name its material again.
    batch->currentMaterial = nullptr;
    batch->currentTexture = -1;
}

int VxDisplayAddGeometry(VxDisplayBatch* batch, VxGeomPrim* geometry, const VuMtx* world, f32 fade) {
    VuMtx* m = VxRndrCopyMatrixTransposed(world);
    VxDListItem* items = m ? VxDListReserve(batch, 2) : nullptr;
    if (!items) return 0;
    VxDListItemSet(&items[0], VX_OP_TRANSFORM_REF, VX_DLIST_CALL, m);
    VxDListItemSet(&items[1], VX_OP_GEOMCALL, VX_DLIST_CALL, geometry);
    VxDListSetOpacity(&items[0], fade);
    return 1;
}

int VxDisplayAddSkinnedGeometry(VxDisplayBatch* batch, VxGeomPrim* geometry, const VuMtx* world,
                                const VuMtx* jointMatrices, const u8* jointList) {
    VuMtx* m = VxRndrCopyMatrixTransposed(world);
    VxSkinPalette* palette = m ? VxRndrMakeSkinPalette(jointMatrices, jointList) : nullptr;
    VxDListItem* items = palette ? VxDListReserve(batch, 3) : nullptr;
    if (!items) return 0;
    VxDListItemSet(&items[0], VX_OP_TRANSFORM_REF, VX_DLIST_CALL, m);
    VxDListItemSet(&items[1], VX_OP_SKIN_PALETTE, VX_DLIST_CALL, palette);
    VxDListItemSet(&items[2], VX_OP_SKINNED_GEOMCALL, VX_DLIST_CALL, geometry);
    VxDListSetOpacity(&items[0], 1.0f);
    return 1;
}

int VxDisplayAddFaceOn(VxDisplayBatch* batch, VxSpritePrim* sprites, const VuMtx* world) {
    VxFaceOnData* d = VxRndrMakeFaceOnData(world);
    VxDListItem* items = d ? VxDListReserve(batch, 2) : nullptr;
    if (!items) return 0;
    d->matrix.m[15] = 1.0f;
    VxDListItemSet(&items[0], VX_OP_FACEON_TRANSFORM, VX_DLIST_CALL, d);
    VxDListItemSet(&items[1], VX_OP_FACEON, VX_DLIST_CALL, sprites);
    return 1;
}

VxDListItem* VxDisplayMaterialList(VxMaterial* material, u8** cursor) {
    if (!cursor || !*cursor) return nullptr;
    VxDListItem* l = (VxDListItem*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    *cursor = (u8*)(l + VX_DYN_LIST_ITEMS);
    // Passed over whole until the material has something to draw.
    VxDListItemSet(&l[0], VX_OP_MTL_CLIP, VX_DLIST_JUMP, &l[VX_DYN_LIST_LAST]);
    VxDListSetDummy(&l[1]);
    VxDListSetDummy(&l[2]);
    VxDListSetMaterial(&l[3], material);
    VxDListSetDummy(&l[4]);
    VxDListSetDummy(&l[5]);
    VxDListItemSet(&l[VX_DYN_LIST_ENTRY], VX_OP_DYNAMIC_GEOMETRY, VX_DLIST_JUMP, &l[VX_DYN_LIST_LAST]);
    VxDListItemSet(&l[VX_DYN_LIST_LAST], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
    return l;
}

void VxDisplayBegin2D(VxDisplayBatch* batch, VxMaterial* material) {
    if (!batch || !material || batch->currentMaterial.Get() == material) return;
    if (!batch->currentTail) return;
    const int newTexture = material->texture > 0 && material->texture != batch->currentTexture;
    const u32 n = (newTexture ? 2u : 0u) + 4u;
    VxDListItem* items = (VxDListItem*)VxStreamTake(n * (u32)sizeof(VxDListItem));
    if (!items) return;
    u32 i = 0;
    if (newTexture) {
        VxDListSetDummy(&items[i++]);
        VxDListSetDummy(&items[i++]);
        batch->currentTexture = material->texture;
    }
    VxDListSetMaterial(&items[i++], material);
    VxDListSetDummy(&items[i++]);
    VxDListSetDummy(&items[i++]);
    VxDListItemSet(&items[i], VX_OP_NEXT, VX_DLIST_JUMP, nullptr);
    batch->currentTail->data = items;
    batch->currentTail = &items[i];
    batch->currentMaterial = material;
}
