#pragma once
// The load-time check of a scene's visibility data: the grid, the portals
// the zones reach and the fixed stores their walk fills (see vxvischeck.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxtypes.h"

// 1 when the data can be used as it stands; 0 with a warning otherwise.
// Run after VxSceneCheckBlock, on the same relocated block. It also notes in
// the box tree whether its object list ascends (the cull then writes a
// subtree's codes as one run).
int VxSceneCheckVisibility(const u8* block, u32 size, VxScene* header);
