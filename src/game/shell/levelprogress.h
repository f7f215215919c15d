#pragma once
// Level progress marks: the word of bits on each level record that the
// level's collectible shields set one by one. Each new mark advances the
// bonus content's shield counters; the fortieth of the five counted marks of
// every level earns an award.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 LEVEL_PROGRESS_COUNTED = 0x1F;  // the marks the award counts
constexpr s32 LEVEL_PROGRESS_AWARD_TOTAL = 40;

// Sets the bits on the current level record; nothing when any of them is
// already set.
void LevelProgressSet(u32 bits);
// A new game's progress on every level record: unlocks (the first levels,
// and the home world's when it is on), objectives, sub-missions, challenge
// ratings, progress marks and rewards cleared.
void LevelProgressReset();
// The counted marks over every record of the level list.
s32 LevelProgressCountedTotal();
