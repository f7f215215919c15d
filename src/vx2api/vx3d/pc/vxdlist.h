#pragma once
// Display lists: the walker, the item and data writers, and the builders
// that append to a batch (see vxdlist.cpp; the item and batch records are
// in vxdlistitem.h).
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

// A handler takes the data word of a call item. A table has one entry per
// opcode from 128 to 171; an empty entry passes the item over.
typedef void (*VxDListHandler)(void* data);

// Walks a list from its first item against a table; a null list does
// nothing. An item of a kind no builder writes (2, or above 4) ends the
// walk with a warning.
void VxDisplayListRun(const VxDListItem* list, const VxDListHandler* table);
// The same with the current handler table (normal or depth-only).
void VxDListRun(const VxDListItem* list);

// Item writers.
void VxDListSetDummy(VxDListItem* item);
void VxDListSetMaterial(VxDListItem* item, VxMaterial* material);
// Reserves n items (written as DUMMY) at the batch's chain end in the
// command stream, followed by a NEXT item jumping behind the batch's return
// item; links the chain end to them and makes the NEXT item the new chain
// end. extraBytes more bytes follow the NEXT item for the caller's data.
// Null (nothing linked) when the batch has no chain end or the stream is
// full.
VxDListItem* VxDListReserve(VxDisplayBatch* batch, u32 n);
VxDListItem* VxDListReserveWithData(VxDisplayBatch* batch, u32 n, u32 extraBytes);
// The opacity of a draw, clamped to 0..1, into element 15 of the matrix a
// TRANSFORM_REF item points to.
void VxDListSetOpacity(VxDListItem* item, f32 opacity);

// Item data in the command stream; each is null when the stream is full.
// A transposed copy of a matrix (identity for null), 4-byte aligned: the
// data of TRANSFORM_REF.
VuMtx* VxRndrCopyMatrixTransposed(const VuMtx* matrix);

// FACEON_TRANSFORM data: the object's matrix, its mean axis scale, a spare
// word and the camera-facing matrix of the current view.
struct VxFaceOnData {
    VuMtx matrix;
    f32 scale;
    u32 spare;
    VuMtx facing;
};
static_assert(sizeof(VxFaceOnData) == 136, "face-on data layout");
VxFaceOnData* VxRndrMakeFaceOnData(const VuMtx* matrix);
// A camera-facing matrix from a view matrix: rows the view's first column
// negated, its second column, its third column negated, then the position
// (the origin for null) with w 1.
void VxRndrFacingMatrix(VuMtx* out, const VuMtx* view, const VxVec* position);

// Skin palette data (opcode 153): a count, then one matrix per joint the
// byte list names, up to 8, ended by 255.
constexpr u32 VX_SKIN_PALETTE_MAX = VX_PRIM_JOINTS;
struct VxSkinPalette {
    u32 count;
    VuMtx matrices[VX_SKIN_PALETTE_MAX];  // 4-byte aligned: read by copy
};
VxSkinPalette* VxRndrMakeSkinPalette(const VuMtx* jointMatrices, const u8* jointList);
// The same from the joint selection of a primitive.
VxSkinPalette* VxRndrMakeSkinData(const VuMtx* jointMatrices, const VxGeomPrim* selection);
// Data used where it is (no copy).
void* VxRndrUseData(void* data);
// The word a pointer field of a record refers to, copied into the stream;
// the same field of the destination record names the copy (null when the
// source field is null). 0 when the stream is full.
int VxRndrCopyIndirectWord(const void* source, void* destination, u32 fieldOffset);

// Batch builders, all writing into the command stream.
void VxDisplayBatchLink(VxDisplayBatch* batch, VxDListItem* chunk, VxDListItem* closing);
void VxDisplayBatchReset(VxDisplayBatch* batch);
// A draw pair each; 1 when written, 0 when the stream is full.
int VxDisplayAddGeometry(VxDisplayBatch* batch, VxGeomPrim* geometry, const VuMtx* world, f32 fade);
int VxDisplayAddSkinnedGeometry(VxDisplayBatch* batch, VxGeomPrim* geometry, const VuMtx* world,
                                const VuMtx* jointMatrices, const u8* jointList);
int VxDisplayAddFaceOn(VxDisplayBatch* batch, VxSpritePrim* sprites, const VuMtx* world);

// The 8-item list of one dynamic material at the cursor (aligned to 16):
// MTL_CLIP jumping to item 7, two DUMMY, MTL, two DUMMY, DYNAMIC GEOMETRY
// jumping to item 7, TERMINATE. The caller gives room for 128 bytes.
constexpr u32 VX_DYN_LIST_ITEMS = 8;
constexpr u32 VX_DYN_LIST_ENTRY = 6;  // where the frame's chunks are linked
constexpr u32 VX_DYN_LIST_LAST = 7;
VxDListItem* VxDisplayMaterialList(VxMaterial* material, u8** cursor);

// Before a 2D primitive: makes the material current in the batch's chain
// (an MTL item and a NEXT chain end), unless it already is.
void VxDisplayBegin2D(VxDisplayBatch* batch, VxMaterial* material);
