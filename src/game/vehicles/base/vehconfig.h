#pragma once
// The vehicle blocks of a level's LevelLocal.cfg: PATROL (one patrol on a
// spline), RESPONSELEVEL and TRAFFICLEVEL (the vehicles of one level of the
// score meter), RESPONSESCORING (the meter's weights) and OBJECTSKIN (the
// models that dress one kind of vehicle part), with their nested DAMAGEMODEL,
// WEAPONCOMPONENT and CHASE blocks.
//
// A vehicle block is read into a record of its own and only handed on at its
// END keyword: a block whose numbers are not finite or lie outside what the
// game can hold (a negative or huge range, speed or delay, a level number
// outside 1 to 11, more than 32 vehicles in a level) is refused whole with
// one warning naming the file and line, and nothing of it is kept.
//
// The level tables are cleared when the vehicle manager is made for a level
// and the skin table when the Vehicles module is; both before the file is
// read (on the loader), and both keep their contents until the next level's
// modules are made. The frame reads them only once the level runs.
#include "game/shell/scorepoints.h"
#include "game/world/records/impactscalars.h"
#include "game/world/records/lodmodelset.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VEH_CONFIG_NAME = 32;
constexpr int VEH_LEVELS = 11;            // file levels 1 to 11, game levels 0 to 10
constexpr int VEH_LEVEL_VEHICLES = 32;    // configuration records per level
constexpr int OBJECT_SKIN_KINDS = 95;
constexpr int WEAPON_COMPONENT_KINDS = 24;
constexpr u32 DRIVE_AI_FLAG_NAMES = 4;
// The largest range, speed, delay or position a vehicle block may give.
constexpr f32 VEH_CONFIG_NUMBER_MAX = 100000.0f;

// RANGEON, RANGEOFF, ABORTENERGY, MINTIME, MAXTIME, SPDLOSS.
struct ChaseRecord {
    u16 rangeOn = 50, rangeOff = 75, abortEnergy = 100, minTime = 10, maxTime = 30, spdLoss = 75;
};

struct WeaponComponent {
    s32 kind = -1;
    f32 reloadTime = 2.0f;
    f32 reloadTimer = 0.0f;
    u16 rounds = 0xFFFF;      // 0xFFFF never runs out
    u16 roundsLeft = 0xFFFF;
};

struct DamageModel {
    f32 energy = 0.0f;
    ImpactScalars scalars;
    u32 spare = 0;
    DamageModel() { scalars.Reset(); }
};

// The one patrol record every PATROL block refills.
struct PatrolConfig {
    char name[VEH_CONFIG_NAME] = {};
    char spline[VEH_CONFIG_NAME] = {};
    s32 driveType = 1;
    u32 aiFlags = 1;
    f32 maxVelocity = 0.0f;  // mph
    f32 spawnDelay = 0.0f;   // s
    f32 splineStart = 0.0f;  // m along the spline
    f32 physicsRange = 125.0f;
    f32 drawRange = 150.0f;
    f32 trackerHeight = 0.0f;
    ChaseRecord chase;
    ScorePoints score{};
    DamageModel damage;
    WeaponComponent weapon;
};

// A response or traffic vehicle's configuration (traffic has no tracker
// height and reads its score points).
struct VehicleConfig {
    char name[VEH_CONFIG_NAME] = {};
    s32 driveType = 1;
    u32 aiFlags = 1;
    u32 index = 0;  // in its level
    f32 maxVelocity = 0.0f;
    f32 spawnDelay = 0.0f;
    f32 spawnRangeMin = 200.0f;
    f32 spawnRangeMax = 250.0f;
    f32 physicsRange = 125.0f;
    f32 drawRange = 150.0f;
    f32 trackerHeight = 0.0f;
    ScorePoints score{};
    DamageModel damage;
    WeaponComponent weapon;
    ChaseRecord chase;
};

// One level of the response or traffic table.
struct VehicleLevel {
    s32 word = 0;    // TRAFFICLEVEL's SCOREPOINTS; nothing reads it
    u32 count = 0;   // records in vehicles
    u32 limit = 0;   // the most alive at once
    VehicleConfig* vehicles[VEH_LEVEL_VEHICLES] = {};
};

enum VehicleLevelTable : int { VEH_TABLE_RESPONSE = 0, VEH_TABLE_TRAFFIC = 1 };

extern const char* const g_objectSkinNames[OBJECT_SKIN_KINDS];
extern const char* const g_weaponComponentNames[WEAPON_COMPONENT_KINDS];
extern const char* const g_driveAIFlagNames[DRIVE_AI_FLAG_NAMES];

// The index of a kind name (case-blind); OBJECT_SKIN_KINDS for none.
s32 ObjectSkinKindOf(const char* name);
// The weapon component kind of a name; -1 for none.
s32 WeaponComponentKindOf(const char* name);
// The bit of a drive AI flag name; 1 for an unknown one.
u32 DriveAIFlagOf(const char* name);

// The skin record of a kind, null outside the table.
LodModelSet* ObjectSkinGet(s32 kind);
void ObjectSkinClear();

// The level records: game levels 5 to 9 all give record 4, values outside
// 0..10 give null.
VehicleLevel* ResponseLevelGet(s32 level);
VehicleLevel* TrafficLevelGet(s32 level);
VehicleLevel* VehicleLevelGet(int table, s32 level);
// The record of the score meter's current level.
VehicleLevel* ResponseLevelForMeter();
VehicleLevel* TrafficLevelForMeter();
// Both tables emptied (the records themselves are on the level heap).
void VehicleLevelsClear();

// The patrol a finished PATROL block hands on; null drops it.
typedef void (*PatrolConfigSink)(const PatrolConfig* config);
void VehConfigSetPatrolSink(PatrolConfigSink sink);
// The last patrol record read (tests).
const PatrolConfig* VehConfigLastPatrol();

// The block readers, as the LevelLocal table's rows call them.
void VehConfigPatrol(VxFPar* parser, void* arg);
void VehConfigResponseLevel(VxFPar* parser, void* arg);
void VehConfigResponseScoring(VxFPar* parser, void* arg);
void VehConfigTrafficLevel(VxFPar* parser, void* arg);
void VehConfigObjectSkin(VxFPar* parser, void* arg);
// Puts the five readers into the LevelLocal table (the install calls it).
void VehConfigRegisterReaders();
