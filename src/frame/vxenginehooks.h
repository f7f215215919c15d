#pragma once
// The renderer's entry points that the start-up and the frame bracket call
// but that the renderer does not have yet (zones and portals, occluders,
// lightning). Until the renderer brings them, whoever links them in fills
// this table; every entry may be null, and the step is then skipped. When
// the renderer provides them, the start-up and the frame call them directly
// and the entry goes away.
#include "vx2api/vxcore/vxtypes.h"

struct VxEngineHooks {
    // start-up
    void (*lightningInit)();                                      // the lightning-bolt table
    void (*occluderInit)(s32 capacity, u8** cursor, u8* end);     // VxOccluderInit
    // frame begin
    void (*clipSetsReset)();  // VxClipSetsReset: the frame's zone and portal lists
    void (*occluderSwap)();   // VxOccluderSwap
};

const VxEngineHooks* VxEngineGetHooks();
void VxEngineSetHooks(const VxEngineHooks* hooks);  // null clears
