#pragma once
// The check a relocated scene image passes before the loader binds anything
// of it (see vxscenecheck.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_SCENE_MAX_LODS = 64;          // levels of detail one scene object lists
constexpr u32 VX_SCENE_MAX_PALETTE = 8;        // matrices a skin palette item loads

// 1 when every record the header reaches lies inside the block, at its
// alignment, with its counts, indices and pointers in range and no record
// overlapping another that is written; 0 with a warning otherwise. The
// descriptor's buffer tables must hold the counts the device part made.
int VxSceneCheckBlock(const u8* block, u32 size, const VxScene* header, u32 vertexBuffers, u32 indexBuffers);
