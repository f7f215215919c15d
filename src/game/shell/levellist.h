#pragma once
// The level list and LEVELSAVAIL: every LevelRecord hangs on one list (the
// newest first); the LEVELSAVAIL block chooses the levels the player can
// reach, their order and their level sets. Its index is what the frontend,
// the save game and the loader name a level by. Also the set-up of a level
// from its record, the queries on the current level and the new-game reset.
#include "game/shell/levelrecord.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxVec;

constexpr int LEVELS_AVAIL_MAX = 20;
constexpr int LEVEL_SETS_MAX = 4;
constexpr s32 LEVEL_ID_NONE = 20;
constexpr int LEVEL_NAME_IDS = 20;
constexpr f32 LEVEL_REQUEST_FADE = 0.7f;
constexpr int LEVEL_LIGHTS_MAX = 16;
constexpr u32 PLAY_MODE_MASK = 0x1C00000;
constexpr u32 PLAY_MODE_SUBMISSION = 0x1000000;

struct LevelSet {
    const char* name;
    s32 first;
    s32 count;
};

struct LevelsAvailRecord {
    const char* name;
    s32 levelCount;
    s32 setCount;
    s32 currentIndex;
    const char* levelNames[LEVELS_AVAIL_MAX];
    const char* lookupNames[LEVELS_AVAIL_MAX];
    LevelSet sets[LEVEL_SETS_MAX];
    LevelRecord* records[LEVELS_AVAIL_MAX];
};

extern LevelRecord* g_levelListHead;
extern LevelsAvailRecord* g_levelsAvail;
extern const char* const g_levelIdNames[LEVEL_NAME_IDS];

// Handlers of the LEVELSAVAIL block.
void LevelsAvail(VxFPar* parser, void* arg);
void LevelsAvailLevel(VxFPar* parser, void* arg);
void LevelsAvailSet(VxFPar* parser, void* arg);
void LevelsAvailDefault(VxFPar* parser, void* arg);
void LevelsAvailEnd(VxFPar* parser, void* arg);
const VxFParCmd* LevelsAvailKeywordTable();

// Queries (each answers sensibly before any LEVELSAVAIL block was read).
LevelRecord* LevelFind(const char* name);
LevelRecord* LevelListFirst();
s32 LevelIndexByName(const char* name);
s32 LevelIndexByNameChecked(const char* name);
s32 LevelIndexOfRecord(const LevelRecord* record);
LevelRecord* LevelRecordOfIndex(s32 index);
// The story's next level: the first listed level whose unlock rule names
// the record's level; null when none does.
LevelRecord* LevelUnlockedBy(const LevelRecord* record);
s32 LevelSetOfIndex(s32 index);
// Finds the listed levels' records and counts the sets; returns the record.
LevelsAvailRecord* LevelsAvailResolve();
void LevelSetUp(s32 index, u8** cursor, u8* limit);
bool LevelZoneContainsXZ(const VxVec* point, s32 zone);
bool LevelZoneTakeSlot(s32 zone);
// Whether progress bit n (0..31) of the current level is set.
bool LevelProgressTest(s32 n);
void LevelLightingUpdate();
// The current level's id (0..19, 20 for any other name), stored at out when
// it is not null (the level module's field).
s32 LevelNameIndex(s32* out);
s32 LevelIdOfName(const char* name);
s32 LevelRequestByName(const char* name);
s32 LevelRequestByIndex(s32 index);

// The list as the program starts: no records, no LEVELSAVAIL.
void LevelListReset();
