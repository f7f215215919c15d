#pragma once
// A scene display: the drawable form of a loaded scene (prebuilt items
// grouped into per-material batches and display scenes), the display-scene
// record, and the two operations that lay a display out and start its
// frames (see vxscenedisplay.cpp). The records keep their bytes: scene
// images carry them.
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;
struct VxScene;
struct VxSceneDisplay;

// One sorted unit of 3D drawing: a key, a list and the display that owns it.
struct VxDisplayScene {
    s32 key;                          // bits 0-16 the sort value, 17 up a material class
    VxPtr32<VxDListItem> list;
    VxPtr32<VxDisplayScene> next;     // in the registry
    u32 reserved0;
    VxPtr32<VxDisplayScene> self;     // set when a display is copied
    u32 flags;
    u32 reserved1;
    VxPtr32<VxSceneDisplay> owner;    // null for a display scene without one
    u16 batchCount;
    u16 firstBatch;                   // in the owner
};
static_assert(sizeof(VxDisplayScene) == 36, "display scene layout");
constexpr u32 VX_DSCENE_QUEUED = 1u << 1;  // queued for the current frame
constexpr int VX_DSCENE_CLASS_SHIFT = 17;

// A batch's draw-state record: the revisions its list last received.
constexpr u32 VX_DRAW_STATE_RECORD_SIZE = 52;
static_assert(sizeof(VxRenderRevisions) <= VX_DRAW_STATE_RECORD_SIZE, "draw-state record");

// The chain of displays with scrolling materials.
struct VxDisplayScrollNode {
    VxPtr32<VxSceneDisplay> display;
    s32 count;                        // batches with scrolling materials
    VxPtr32<u32> batches;             // their indices
    VxPtr32<VxDisplayScrollNode> next;
};
static_assert(sizeof(VxDisplayScrollNode) == 16, "scroll node layout");

struct VxSceneDisplay {
    VxPtr32<const char> name;
    s32 itemCount;
    VxPtr32<VxDListItem> items;
    VxPtr32<f32> fadeRanges;                   // two per object, or null
    s32 entryCount;                            // levels of detail over all objects
    VxPtr32<u32> entries;                      // 12 bytes each
    VxPtr32<u16> entryItemCounts;
    u32 reserved7[3];
    VxPtr32<f32> switchDistances;
    VxPtr32<f32> farDistances;
    VxPtr32<u8> codes[2];                      // two bits an entry, one array per buffer
    u32 reserved14[3];
    VxPtr32<f32> objectBounds;                 // 32 bytes an object
    VxPtr32<u8> objectFlags;
    s32 batchCount;
    VxPtr32<VxPtr32<VxMaterial>> batchMaterials;
    VxPtr32<VxPtr32<VxDisplayBatch>> batches;
    VxPtr32<u8> batchBits[2];                  // a bit a batch, one array per buffer
    s32 sceneCount;
    VxPtr32<VxDisplayScene> scenes;
    VxPtr32<f32> fadeOutput;                   // a float an entry, from the stream
    s32 objectCount;
    VxPtr32<void> objects;                     // the scene objects
    u32 flags;
    VxPtr32<VxScene> scene;                    // the scene that owns it
    VxPtr32<u32> perDisplay;
    VxPtr32<void> renderState;                 // the display's copy of the render state
    u32 reserved33;
    VxPtr32<u8> zoneExempt;
    VxPtr32<VxDisplayScrollNode> scroll;
};
static_assert(sizeof(VxSceneDisplay) == 144, "scene display layout");

// Display flags.
constexpr u32 VX_DISPLAY_DREW = 1u << 1;       // drew dynamic content this frame
constexpr u32 VX_DISPLAY_CLIPPED = 1u << 2;    // clipped this frame
constexpr u32 VX_DISPLAY_GAME = 1u << 3;
constexpr u32 VX_DISPLAY_DYNAMIC = 1u << 4;    // its display scenes are copied per stage
constexpr u32 VX_DISPLAY_COPY = 1u << 13;
constexpr u32 VX_DISPLAY_BUFFER = 1u << 15;    // the current frame buffer

// Bytes of one batch bit array and of one code array.
inline u32 VxSceneDisplayBatchBitBytes(s32 batchCount) { return ((u32)(batchCount > 0 ? batchCount : 0) / 128 + 1) * 16; }
inline u32 VxSceneDisplayCodeBytes(s32 entryCount) {
    return (((u32)(entryCount > 0 ? entryCount : 0) + 3) / 4 + 16 + 15) & ~15u;
}
inline int VxSceneDisplayBuffer(const VxSceneDisplay* d) { return (d->flags & VX_DISPLAY_BUFFER) ? 1 : 0; }

// Lays out an empty display in [*cursor, end), every part 16-aligned: the
// items, the batch tables (zeroed), with materials one material per batch
// pointing at it, the batches with their draw-state records and static
// tail items, the batch bit arrays and the display scenes (owner set, no
// batches); then a swap with reset. 0 (with a warning, the cursor left as
// it was) when the memory is short or a count is negative.
int VxSceneDisplayBuild(VxSceneDisplay* display, u8** cursor, u8* end, s32 itemCount, s32 batchCount,
                        s32 sceneCount, int withMaterials);
// Starts a new frame for a display whose buffer bit was just set; reset 1
// (at registration) also marks every entry of the other buffer changed.
// Without reset an idle display (flag bits 1 and 2 clear) is left alone.
void VxSceneDisplaySwap(VxSceneDisplay* display, int reset);
// The draw of a batch is recorded: the display drew this frame and the
// batch's bit is set in the current batch bit array.
void VxSceneDisplayMarkDrawn(VxDisplayBatch* batch);
