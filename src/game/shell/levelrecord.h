#pragma once
// One level's definition: the record that a LEVEL block of the main
// configuration file fills (leveldef.cpp reads it), and the current one.
// Records live for the whole run in the memory the configuration reader was
// given; strings point into the configuration string store and are null when
// the store was full. Besides the definition a record carries the level's
// saved progress (unlocked, objectives, sub-missions, ratings, rewards).
#include "game/shell/gabirecords.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxScene;
struct CharacterDef;
struct CutSceneList;

constexpr int LEVEL_SCENES = 8;
constexpr int LEVEL_DEFAULT_CHARACTERS = 3;
constexpr int LEVEL_CHARACTERS = 32;
constexpr int LEVEL_CHARACTER_NAMES = 16;
constexpr int LEVEL_EXTRA_MODULES = 32;
constexpr int LEVEL_IMAGE_UNLOCKS = 5;
constexpr int LEVEL_MOVIE_UNLOCKS = 4;
constexpr int LEVEL_CREATURE_UNLOCKS = 3;
constexpr int LEVEL_ZONES = 32;
constexpr int LEVEL_RESPONSE_LEVELS = 4;
constexpr int LEVEL_PED_KINDS = 7;  // Civvy, Tramp, Police, Ambulance, Military, W9, Jumpsuit
constexpr int LEVEL_OBJECTIVES = 4;
constexpr int LEVEL_SUBMISSION_WORDS = 5;  // 160 bits
constexpr u32 LEVEL_PATH_PEDS_MAX = 260;
constexpr s16 LEVEL_DRIVER_POOL_MAX = 32;

// Level flags.
constexpr u32 LEVEL_FLAG_FACTION_A = 0x1;  // a level of faction A (the Lumari)
constexpr u32 LEVEL_FLAG_BONUS = 0x2;
constexpr u32 LEVEL_FLAG_NO_TRANSFORMS = 0x4;
constexpr u32 LEVEL_FLAG_NO_PED_SCREAMS = 0x8;

// Pedestrian kinds of a zone.
constexpr u32 ZONE_PED_ANY = 2;
constexpr u32 ZONE_PED_MILITARY = 3;
constexpr u32 ZONE_PED_CIVVY = 4;
constexpr u32 ZONE_PED_POLICE = 5;
constexpr u32 ZONE_PED_AMBULANCE = 6;
constexpr u32 ZONE_PED_TRAMP = 7;
constexpr u32 ZONE_PED_W9 = 8;
constexpr u32 ZONE_PED_JUMPSUIT = 9;

// Finishing level (at or above gabi) unlocks this one.
struct LevelUnlockRule {
    const char* level;
    u32 chapterId;
    f32 gabi;
};

struct LevelImageUnlock {
    u32 unlocked;
    const char* names[2];
    u8 flag;
};

struct LevelMovieUnlock {
    u32 unlocked;
    const char* names[2];
    u8 flag;
    u32 value;
};

struct LevelCreatureUnlock {
    u32 unlocked;
    u8 flag;
};

struct LevelZone {
    VuVec centre;
    u8 active;
    const void* name;  // the text table's text for the zone's name word
    f32 radius;
    u32 value;
    u32 pedKind;
    u32 limit;
    u32 counter;
};

// Emergency response of one GABI response level.
struct LevelResponse {
    u32 vehicleKind;  // 0 police, 1 military, 2 the secret agency
    u32 lightColour;  // 0 blue, 1 amber, 2 red
};

struct LevelRecord {
    const char* name;
    const char* path;
    const char* dataPath;
    const char* aiPath;
    const char* sceneNames[LEVEL_SCENES];
    VxScene* scenes[LEVEL_SCENES];
    const char* defaultSceneName;
    const char* cutSceneSceneName;
    VxScene* cutSceneScene;
    const char* buildingSceneName;
    VxScene* buildingScene;
    const char* effectsSceneName;
    VxScene* effectsScene;
    const char* aiSceneName;
    VxScene* aiScene;
    ShellSpecial skySpecial;
    u32 backgroundColour;  // BACKGROUNDCOLOUR
    const char* playerCharacter;
    const char* startCharacter;
    const char* controllerScreenCharacter;
    const char* defaultCharacters[LEVEL_DEFAULT_CHARACTERS];
    CharacterDef* levelCharacters[LEVEL_CHARACTERS];
    u32 noLoadMask;
    u32 lowMemoryOnlyMask;
    u32 notOnLowMemoryMask;
    u32 levelCharacterCount;
    s32 levelIndex;
    u32 extraPhysicsMemory;
    const char* extraModuleNames[LEVEL_EXTRA_MODULES];  // one per EXTRATHING line
    u32 extraModuleValues[LEVEL_EXTRA_MODULES];
    u32 extraModuleCount;
    u32 levelHeapUsed;   // main-heap bytes in use after this level's last load
    u32 ignoreSoak;
    u32 unlocked;
    LevelUnlockRule unlockRule;
    LevelImageUnlock imageUnlocks[LEVEL_IMAGE_UNLOCKS];
    LevelMovieUnlock movieUnlocks[LEVEL_MOVIE_UNLOCKS];
    LevelCreatureUnlock creatureUnlocks[LEVEL_CREATURE_UNLOCKS];
    LevelZone zones[LEVEL_ZONES];
    GabiRewardBlock rewards;
    LevelResponse responseLevels[LEVEL_RESPONSE_LEVELS];
    u32 progressBits;
    f32 pedMix[LEVEL_PED_KINDS];
    f32 mapOffset[3];
    VxScene* thingsScene;
    f32 pedDrawDistance;
    f32 pedFadeDistance;
    u32 pathPedLimit;
    f32 levelScore;
    f32 objectiveScores[LEVEL_OBJECTIVES];
    LevelWord bloom[LEVEL_BLOOM_WORDS];
    LevelWord shadow[LEVEL_SHADOW_WORDS];
    u32 tint;
    u32 tintColour;
    u32 tintMode;
    f32 textureFilter;
    u32 textureFilterMode;
    f32 buildingDrawRange;
    f32 buildingInteriorDrawRange;
    f32 buildingGlassDrawRange;
    f32 drawRangeScale;
    f32 pedShadowRange;
    f32 physObjShadowRange;
    f32 creatureShadowRange;
    u8 noBuildingExplosions;
    u8 noBuildingOcclusion;
    u8 lodMaterialSwap;
    u32 levelFlags;
    s8 objectivesDone;
    f32 quickCastRange;
    CutSceneList* cutScenes;
    u32 creatureCacheSize;  // KB
    u16 creaturePoolSize;
    u16 dronePoolSize;  // the high half of the creature pool word: drone vehicles
    s16 driverPoolSize;
    u32 subMissionBits[LEVEL_SUBMISSION_WORDS];
    u32 challengeRatings;
    u32 levelCharacterNameCount;
    const char* levelCharacterNames[LEVEL_CHARACTER_NAMES];
    LevelRecord* next;
};

// The level being played (or set up); null between levels.
extern LevelRecord* g_currentLevel;
// The record the LEVEL-only keywords write: the last LEVEL block read. It
// stays after its block ends.
extern LevelRecord* g_levelBeingRead;

// Whether the current level is the frontend ("FrontEnd", any case).
bool LevelIsFrontEnd(const LevelRecord* record);
