#pragma once
// The player's progress across levels: the completion percentage shown on
// the save slots (weighted by the PercentComplete block), the award flags,
// and the levels that finishing a level unlocks. The alternate robot skins
// are altskins.h's; CompletionInstall fills their play hooks.
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

struct LevelRecord;

constexpr int LEVEL_END_UNLOCKS = 9;
constexpr f32 COMPLETION_WEIGHT_DEFAULT = 0.2f;
constexpr s32 AWARD_COMPLETE = 23;   // the completion reached 100
constexpr s32 AWARD_ALL_SHIELDS = 18;

// The weights of the completion percentage.
struct CompletionWeights {
    f32 standardLevels;
    f32 challenges;
    f32 images;
    f32 movies;
    f32 characters;
};
extern CompletionWeights g_completionWeights;

// The level-end screen's list of levels the current level unlocks.
struct LevelEndUnlocks {
    LevelRecord* levels[LEVEL_END_UNLOCKS];
    s32 count;
};

// The completion percentage, truncated: the standard levels' objectives and
// challenge ratings and the unlocked bonus lists, each part by its weight. A
// part with nothing in it (no counted level, an empty list) adds nothing.
// Sets award 23 at 100 or more.
s32 CompletionPercent();
void AwardLevelFlag();
void LevelsUnlockedByCurrent(LevelEndUnlocks* screen);
void LevelUnlockByName(const char* name);
void LevelObjectivesCount();
void LevelUnlocksClear(LevelRecord* record);

// The PercentComplete block.
void PercentCompleteRead(VxFPar* parser, void* arg);
void CompletionWeightsReset();

// Plugs the PercentComplete reader in and fills the play hooks for skins
// and award flags; entries already filled are kept.
void CompletionInstall();
