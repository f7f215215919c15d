#pragma once
// The GABI tables: the ten GABI levels of the score meter (the GABILEVELS
// block of a level's LevelLocal.cfg), a level's emergency response and
// pedestrian mix (LEVEL block lines), and a level's GABI rewards: six stunt
// challenges with timings and time-outs, each of which, once earned, may
// unlock a movie, a character or an image of the level.
#include "vx2api/vxcore/vxtypes.h"

struct VxFPar;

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

// The global GABI level table.
void GabiLevelsInit();
void GabiLevelsReset();
const GabiLevel* GabiLevelEntry(int n);  // 0-based; null outside 0..9
u32 GabiScoreRange();

// Rewards.
void LevelRewardsInit(GabiRewardBlock* block);
s32 GabiRewardCount(GabiRewardBlock* block);
bool GabiRewardEarned(const GabiRewardBlock* block, u32 type);
bool GabiRewardAvailable(const GabiRewardBlock* block, u32 type);
s32 GabiRewardEarnedCount(const GabiRewardBlock* block);
const f32* GabiRewardTimings(const GabiRewardBlock* block, u32 type);
f32 GabiRewardTiming(const GabiRewardBlock* block, u32 type, u32 k);
void GabiRewardSetEarned(GabiRewardBlock* block, u32 type, bool earned, bool silent);
u32 GabiRewardTypeOfEvent(s32 code);
// The offered types in a shared list of six words; the count is
// GabiRewardCount's.
const u32* GabiRewardTypeList(GabiRewardBlock* block);
// The reward type of a GABI or TYPE word ("Skid" ...), GABI_REWARD_NONE when none.
u32 GabiRewardTypeOfName(const char* word);

// Keyword handlers: GABILEVELS of LevelLocal.cfg, and the reward, response
// and pedestrian lines of a LEVEL block (they write the record being read).
void GabiLevelsRead(VxFPar* parser, void* arg);
void GabiLine(VxFPar* parser, void* arg);
void GabiRewardBlockRead(VxFPar* parser, void* arg);
void GabiResponseLine(VxFPar* parser, void* arg);
void PedPercentageLine(VxFPar* parser, void* arg);
