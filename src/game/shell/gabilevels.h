#pragma once
// The GABI tables: the ten GABI levels of the score meter (the GABILEVELS
// block of a level's LevelLocal.cfg), a level's emergency response and
// pedestrian mix (LEVEL block lines), and a level's GABI rewards: six stunt
// challenges with timings and time-outs, each of which, once earned, may
// unlock a movie, a character or an image of the level. Their records,
// which a level record holds, are gabirecords.h's.
#include "game/shell/gabirecords.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxFPar;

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
