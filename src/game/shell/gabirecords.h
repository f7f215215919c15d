#pragma once
// The GABI records a level record holds: the GABI level entry and a level's
// reward block, with their limits and kinds (gabilevels.h reads and queries
// them).
#include "vx2api/vxcore/vxtypes.h"

constexpr int GABI_LEVELS = 10;
constexpr u32 GABI_SCORE_RANGE_DEFAULT = 10000;
constexpr f32 GABI_HOT_ZONE_DEFAULT = 100.0f;
constexpr int GABI_REWARD_TYPES = 6;
constexpr int GABI_TIMINGS = 5;
constexpr int GABI_UNLOCKS = 7;  // one per reward type, then the one for earning them all

// Reward types.
constexpr u32 GABI_REWARD_JUMP = 0;
constexpr u32 GABI_REWARD_SKID = 1;
constexpr u32 GABI_REWARD_SPEEDY = 2;
constexpr u32 GABI_REWARD_THROW = 3;
constexpr u32 GABI_REWARD_DESTRUCTION = 4;
constexpr u32 GABI_REWARD_HEROIC = 5;
constexpr u32 GABI_REWARD_NONE = 6;

// Unlock kinds.
constexpr u32 GABI_UNLOCK_NONE = 0;
constexpr u32 GABI_UNLOCK_MOVIE = 1;
constexpr u32 GABI_UNLOCK_CREATURE = 2;
constexpr u32 GABI_UNLOCK_IMAGE = 3;

struct GabiLevel {
    u32 clampedScore;  // the meter value at which the level starts
    s32 trafficLevel;  // 0-based
    s32 responseLevel; // 0-based
    f32 hotZoneRadius;
};

// Timings are kept per array in the order Skid, Speedy, Jump, Destruction,
// Throw, Heroic; every other array is indexed by reward type.
struct GabiRewardBlock {
    u32 factionA;
    f32 timings[GABI_REWARD_TYPES][GABI_TIMINGS];
    u8 earned[GABI_REWARD_TYPES];
    u8 offered[GABI_REWARD_TYPES];
    s32 offeredCount;  // -1 while not computed
    s32 earnedCount;
    u32 unlockKind[GABI_UNLOCKS];
    u8 unlockIndex[GABI_UNLOCKS];
    f32 timeout[GABI_REWARD_TYPES];
};
