#pragma once
// Dynamic lights: lights that game code creates and moves at run time (see
// rtldynamic.cpp).
#include "gameapi/rtl/rtllightset.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Places the list of capacity lights in the caller's memory (below 4 GB);
// 1 when it fits. Null memory takes the list away (the level frees it).
int DynamicLightsCreate(void* memory, u32 size, int capacity);
// A new POINT light at the origin: its index, or -1 when the list is full
// or there is none.
int DynamicLightAdd();
void DynamicLightRemove(int index);
// The light behind an index, to read or change it: 1, or 0 (and null) when
// the index names no light.
int DynamicLightGet(int index, RtlLight** out);
void DynamicLightSetPosition(int index, const VxVec* position);
// Removes every light.
void DynamicLightsClear();
int DynamicLightCount();
// The lights in use: the first after null, then the one after each.
RtlLight* DynamicLightNext(RtlLight* light);
