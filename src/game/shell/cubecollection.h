#pragma once
// Collected cubes: a record (kept by its owner) of which of 128 cubes were
// collected, and the collection of one, which counts it once in the
// record, in the level's total and in the bonus content's cube progress.
#include "vx2api/vxcore/vxtypes.h"

constexpr int CUBE_COLLECTION_CUBES = 128;

struct CubeCollection {
    u32 mask[CUBE_COLLECTION_CUBES / 32];
    s32 count;
};

// Cube n (0..127) collected; false when it was already, or n is outside.
bool CubeCollect(CubeCollection* record, s32 n);
