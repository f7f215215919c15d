#pragma once
// The spawn place finder of mission actors: a level spline whose points
// come in pairs, point 2k the place and point 2k+1 the point a new creature
// faces. Places are taken in order, or the best one that the active camera
// cannot see is kept by a scan of one pair a frame. See spawnpairs.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct SpecialEntry;

struct SpawnPairSelector {
    VuVec place;
    VuVec facing;  // from the place towards the pair's second point
    const SpecialEntry* spline;
    s32 pointCount;
    s32 scanIndex;
    s32 bestIndex;  // -1 none
    s32 nextIndex;
    f32 bestScore;  // FLT_MAX none
    u8 pending;
};

// Bound to a spline (null unbinds): indices from 0, no best pair.
void SpawnPairSelectorBind(SpawnPairSelector* selector, const SpecialEntry* spline);
// While pending: re-scores the best pair and forgets it once it can be
// seen; tries the pair at the scan index; then moves the scan on by one pair.
void SpawnPairSelectorScanBest(SpawnPairSelector* selector);
// True when point index raised by 4.0 cannot be seen from the active
// camera (every place counts as hidden while there is none); the camera
// distance in *distance.
bool SpawnPairSelectorIsHidden(const SpawnPairSelector* selector, s32 index, f32* distance);
// The next pair in order: place and facing; false when the spline has no pair.
bool SpawnPairSelectorNext(SpawnPairSelector* selector);
