#pragma once
// Small helpers of the PC layer: the scratch stack, the list-guard hooks and
// the stick dead-zone scaling.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_SCRATCH_SIZE = 64 * 1024;

// A block of size bytes on top of the scratch stack, 4-aligned; null (with a
// warning) when it does not fit. Pops must pair with pushes, last first.
void* VxScratchPush(u32 size);
void VxScratchPop();
u32 VxScratchUsed();  // bytes from the area's start to the top

int VxPcListLockEnter();  // 0
int VxPcListLockLeave();  // 1
int VxPcListLockDepth();
void VxPcNestEnter();
void VxPcNestLeave();
int VxPcNestDepth();

// value 0..255 with 128 at rest; the result runs from -128 to 127 outside the dead zone.
int VxPcStickDeadZone(int value, int deadZone);
