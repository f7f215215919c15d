#pragma once
// Numbered locks: plain critical sections addressed by small ids. The file
// layer, the device layer, display-list building and the debug console each
// create one at start-up.
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_LOCK_MAX = 8;

// A new id from 1 to 8, or 0 (with a warning) once all eight are handed out.
int VxCriticalSectionCreate();
// Ids outside 1..the last handed out do nothing.
void VxCriticalSectionEnter(int id);
void VxCriticalSectionLeave(int id);
