#pragma once
// The player's start: once the level's things have entered the level (its
// placements and triggers are read by then), the player stands at the
// locator the START option names ("StartPos" by default), dropped onto the
// ground. A level without that locator keeps the player where entering the
// level put it.
#include "vx2api/vxmath/vxmtx.h"

// True when the player was placed; the matrix used goes to out when given.
bool LevelPlacePlayerAtStart(VuMtx* out = nullptr);
