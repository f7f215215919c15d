#pragma once
// Display scenes: the registry in key order, the registered displays, the
// per-stage snapshots and their running, and the dynamic-material display
// scene (see vxdisplay.cpp).
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

constexpr u32 VX_DISPLAY_REGISTERED_MAX = 256;   // displays registered at once
// Render stages with display scenes a frame: the world, the HUD and the
// GUI with the radar's masked stage between them, and the overlays after.
constexpr u32 VX_STAGE_RECORDS = 8;
constexpr s32 VX_DYN_BATCHES = 128;              // dynamic materials drawn at once
constexpr s32 VX_DYN_SCENES = 128;
constexpr s32 VX_DYN_ITEMS = 1024;
constexpr u32 VX_DYN_QUEUE = 128;                // additions or releases a frame
constexpr const char* VX_DYN_DISPLAY_NAME = "Dynamic Material Display Scene";

// One render stage's display scenes, in the frame's command stream.
struct VxStageRecord {
    s32 count;
    VxPtr32<VxPtr32<VxDisplayScene>> scenes;
    VxDListItem closing;
};
static_assert(sizeof(VxStageRecord) == 24, "stage record layout");

// Start-up and shutdown of the tables (the registry, the registered
// displays, the stage records, the scroll chain); the hooks of the device
// side (display-scene start-up, dynamic-material queueing).
void VxDisplayScenesInit(u8** cursor, u8* end);
void VxDisplayRegisterHooks();
void VxDisplayShutdown();  // everything forgotten (tests)

// Puts a display scene into the registry before the first one whose key is
// not smaller (the newest first among equal keys). The caller holds the
// display-list lock.
void VxDisplaySceneInsert(VxDisplayScene* scene);
// Registers a loaded display and its display scenes (their keys get the
// current material class), or removes them again. 0 (with a warning) for a
// display registered twice, a full table or one that is not registered.
int VxSceneDisplayRegister(VxSceneDisplay* display);
int VxSceneDisplayUnregister(VxSceneDisplay* display);
// Once a frame (and once at start-up): every display starts its next frame,
// the stage records are emptied and no display scene is queued.
void VxDisplayFrameFlip();
// At the end of a render stage: the display scenes with something to draw,
// in key order, as the next stage record; its number, or -1 when the stage
// has nothing to draw (or all four records of the frame are taken, with a
// warning).
s32 VxDisplayStageSnapshot();
// Runs a stage's display scenes with the current handler table, inside the
// display-list lock and then the device lock.
void VxDisplayScenesRun(s32 stage);

// The registry and the stages as they stand.
VxDisplayScene* VxDisplaySceneFirst();
s32 VxDisplaySceneCount();
u32 VxSceneDisplayRegisteredCount();
VxSceneDisplay* VxSceneDisplayRegisteredGet(u32 i);  // null past the count
s32 VxDisplayStageCount();
const VxStageRecord* VxDisplayGetStage(s32 stage);  // null outside the frame's records

// The display-list dump while it runs (written by its own module).
struct VxDisplayDumpHooks {
    int (*active)();
    void (*write)(const char* text);
    void (*list)(const VxDListItem* list);
};
void VxDisplaySetDumpHooks(const VxDisplayDumpHooks* hooks);  // null clears

// The dynamic-material display scene: built at start-up from the memory
// cursor (0 when it does not fit); materials created dynamic are queued for
// it, released ones queued for removal, and the frame's fix-up applies both
// queues. The display scene key of a material is its class (a signed byte)
// shifted left by 17 plus its sort value.
int VxDynMaterialInit(u8** cursor, u8* end);
void VxDynMaterialQueueAdd(VxMaterial* material);   // the caller holds the lock
void VxDynMaterialQueueRelease(VxMaterial* material);
void VxDynMaterialUpdate();
VxSceneDisplay* VxDynMaterialDisplay();
s32 VxDynMaterialCount();  // materials in slots
s32 VxDisplayMaterialKey(const VxMaterial* material);

// Texture scrolling of the materials of the displays on the scroll chain,
// and the frame end's step of it (the frame time times the scroll rate).
void VxMaterialScrollUVs(f32 dt);
void VxRndrScrollMaterials(f32 frameTime);
