#pragma once
// Display-list items and the batch a list is appended through. A display
// list is a run of 16-byte items, each an opcode, a kind and one pointer
// word; lists are chained by jump items, so static item arrays of a scene,
// per-material lists and chunks written into the frame's command stream form
// one walk. The records keep their bytes: scene images carry them.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;
struct VxRenderRevisions;
struct VxSceneDisplay;

// Item kinds.
constexpr u8 VX_DLIST_SKIP = 0;
constexpr u8 VX_DLIST_JUMP = 1;
constexpr u8 VX_DLIST_CALL = 3;
constexpr u8 VX_DLIST_END = 4;

// Opcodes, 128 to 171.
enum VxDListOpcode : u8 {
    VX_OP_MTL = 128,
    VX_OP_TXTRLOAD = 129,
    VX_OP_GEOMCALL = 130,
    VX_OP_MTXLOAD = 131,
    VX_OP_TERMINATE = 132,
    VX_OP_MTL_CLIP = 133,
    VX_OP_CLUT = 134,
    VX_OP_DUMMY = 135,
    VX_OP_DLIST = 136,
    VX_OP_DYNAMIC_GEOMETRY = 139,
    VX_OP_TRANSFORM_REF = 140,
    VX_OP_NEXT = 141,
    VX_OP_END_ITEM = 142,
    VX_OP_FACEON = 143,
    VX_OP_FACEON_TRANSFORM = 144,
    VX_OP_GEOMCALL2D = 147,
    VX_OP_LIGHTS = 148,
    VX_OP_DEBUG_GEOMCALL = 149,
    VX_OP_LINECALL2D = 151,
    VX_OP_SKINNED_GEOMCALL = 152,
    VX_OP_SKIN_PALETTE = 153,
    VX_OP_CAMERA = 154,
    VX_OP_FX_SCREEN_COPY = 155,
    VX_OP_FX_SUN_FLARE = 156,
    VX_OP_FX_SCREEN_FILTER = 157,
    VX_OP_FX_SPEED_BLUR = 158,
    VX_OP_LINEBUFFER = 159,
    VX_OP_GEOM_CLIPPED = 160,
    VX_OP_TINT = 165,
    VX_OP_FOG = 166,
    VX_OP_VERTEX_RUN = 167,
    VX_OP_VERTEX_GROUPS = 169,
    VX_OP_OFFSET_TABLE = 170,
    VX_OP_CULL_FLIP = 171,
};
constexpr int VX_OP_FIRST = 128;
constexpr int VX_OP_LAST = 171;
constexpr int VX_OP_COUNT = VX_OP_LAST - VX_OP_FIRST + 1;  // 44 handler slots

struct VxDListItem {
    u8 opcode;
    u8 kind;
    u8 reserved[2];          // written 0
    VxPtr32<void> data;      // handler data (call) or the next item (jump)
    u32 spare[2];            // read by nobody
};
static_assert(sizeof(VxDListItem) == 16, "display-list item layout");

// Writes an item in place (reserved bytes and spare words cleared).
inline void VxDListItemSet(VxDListItem* item, u8 opcode, u8 kind, void* data) {
    item->opcode = opcode;
    item->kind = kind;
    item->reserved[0] = item->reserved[1] = 0;
    item->data = data;
    item->spare[0] = item->spare[1] = 0;
}

// The per-material unit of a display that builders append to. Its chain
// ends in the current tail, a jump item; appended chunks end in a jump to
// the item behind the return item.
struct VxDisplayBatch {
    VxPtr32<VxSceneDisplay> owner;
    s32 index;                                  // in the owner
    VxPtr32<VxRenderRevisions> stateCache;      // the state revisions this list received
    VxPtr32<VxDListItem> head;                  // its kind switches the whole batch
    VxPtr32<VxDListItem> staticTail;            // opens the dynamic part; fixed at build
    VxPtr32<VxDListItem> currentTail;           // the jump the next chunk is linked to
    VxPtr32<VxDListItem> returnItem;            // chunks return behind it
    VxPtr32<u8> chunkWrite;
    VxPtr32<VxDListItem> continuation[2];       // one per stream buffer
    VxPtr32<VxDListItem> currentContinuation;
    s32 bufferSelect;                           // 0 or 1
    VxPtr32<VxMaterial> currentMaterial;        // of the 2D batch step
    s32 currentTexture;                         // likewise
    u32 reserved[3];
};
static_assert(sizeof(VxDisplayBatch) == 68, "display batch layout");

// What the display-list code reaches the command stream through: the one
// cursor word (by its address) and the end of the current buffer, and the
// display-list flag word.
struct VxDListStream {
    u8** cursor;
    u8* end;
    u32 flags;
};
extern VxDListStream VxDListGlobals;
constexpr u32 VX_DLIST_FLAG_STARTED = 0x10;  // set by the display-side start-up
