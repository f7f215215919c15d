#pragma once
// The renderer's entry points that the start-up and the frame bracket call
// but that the renderer does not have yet (the frame draw and its passes,
// zones and portals, occluders, lightning). Until the renderer brings them,
// whoever links them in fills this table; every entry may be null, and the
// step is then skipped (the frame draw falls back to presenting the frame's
// device scene with nothing drawn). When the renderer provides them, the
// start-up and the frame call them directly and the entry goes away.
#include "vx2api/vxcore/vxtypes.h"

struct VxPcRenderHooks;

struct VxEngineHooks {
    // start-up
    void (*lightningInit)();                                      // the lightning-bolt table
    void (*renderPassesCreate)(u32 mask, u8** cursor, const u8* end);  // VxRenderPassesCreate
    void (*occluderInit)(s32 capacity, u8** cursor, u8* end);     // VxOccluderInit
    // the passes' entries of the device layer's loss and reset hooks
    void (*fillDeviceHooks)(VxPcRenderHooks* hooks);
    // frame begin
    void (*clipSetsReset)();  // VxClipSetsReset: the frame's zone and portal lists
    void (*occluderSwap)();   // VxOccluderSwap
    // frame end: the recorded stages drawn, the pre-draw hook first; the
    // end presents when present is non-zero (VxRndrDrawQueueWithHook)
    int (*drawQueue)(int present, void (*preDraw)());
};

const VxEngineHooks* VxEngineGetHooks();
void VxEngineSetHooks(const VxEngineHooks* hooks);  // null clears
