#pragma once
// What the renderer's device side calls in modules that sit beside or above
// it: the shader builder and its runtime constants, the built-in programs,
// the display-scene and display-list code, the frame draw's resources. Each
// module registers its entries at start-up (get the table, fill yours, set
// it back). Every entry may be null: the call is then skipped, and what it
// would have done does not happen.
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

struct VxRndrHooks {
    // the frame draw's device resources (screen quad, shadow-volume
    // defaults, overlays), from VxStreamSetup
    void (*createDeviceResources)();
    // the display-scene tables and counters, from VxRndrInitLists
    void (*displayScenesInit)(u8** cursor, u8* end);
    // start-up of the display-list dump and of the dynamic display lists
    void (*dlistDumpInit)();
    void (*dynamicListsInit)();
    // the runtime constant kTint
    void (*loadTint)(const f32* tint);
    // the built-in material sets' declarations and shaders
    void (*builtinMaterialSetsInit)();
    // a material's programs: the old ones released, new ones built for its
    // attribute block (handles into the attribute block, its declaration)
    void (*materialBuildShaders)(VxMaterial* material);
    // the dynamic-material display scene: an addition queued inside the
    // display-list lock (the caller holds it), a removal queued (the callee
    // takes the lock)
    void (*dynamicMaterialAdd)(VxMaterial* material);
    void (*dynamicMaterialRelease)(VxMaterial* material);
};

const VxRndrHooks* VxRndrGetHooks();
void VxRndrSetHooks(const VxRndrHooks* hooks);  // null clears
