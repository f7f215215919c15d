#pragma once
// The data spark: up to 64 physics objects a mission watches, counted as
// they are lost, with their radar blips, health bars, immunities, pick-up,
// respawn, a pickup dropped when all are gone, and two decorations (a fan
// that turns with the first object's health, fire and smoke)
// (missiondataspark.cpp).
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionmodule.h"
#include "game/shell/shellhandles.h"

class RigidBody;
struct PhysObj;
struct SpecialEntry;
struct TriggerRecord;

constexpr int DATASPARK_OBJECTS = 64;

constexpr u8 DATASPARK_LOST = 0x1;
constexpr u8 DATASPARK_REPORTED = 0x2;
constexpr u8 DATASPARK_IN_VIEW = 0x4;

// sparkFlags.
constexpr u32 SPARK_BREAKABLE = 0x1;
constexpr u32 SPARK_PINNED = 0x2;
constexpr u32 SPARK_FLAG3_BIT = 0x4;
constexpr u32 SPARK_PLACEMENTS = 0x8;
constexpr u32 SPARK_COLOURED = 0x10;
constexpr u32 SPARK_INVULNERABLE = 0x20;
constexpr u32 SPARK_RANGED_IMMUNE = 0x40;
constexpr u32 SPARK_MELEE_WEAPON_IMMUNE = 0x80;
constexpr u32 SPARK_MELEE_IMMUNE = 0x100;
constexpr u32 SPARK_HELD = 0x200;
constexpr u32 SPARK_PICKED_NOW = 0x400;
constexpr u32 SPARK_PICKED = 0x800;
constexpr u32 SPARK_QUICKCAST_BITS = 0x1000;
constexpr u32 SPARK_ALL_LOST = 0x2000;
constexpr u32 SPARK_ALL_LOST_LATCH = 0x4000;
constexpr u32 SPARK_VIEW_TESTS = 0x10000;
constexpr u32 SPARK_TERRAIN = 0x20000;
constexpr u32 SPARK_GREEN = 0x40000;
constexpr u32 SPARK_BLUE = 0x80000;
constexpr u32 SPARK_PICKABLE = 0x100000;
constexpr u32 SPARK_SMOKE = 0x200000;
constexpr u32 SPARK_ENERGY_FLOOR = 0x400000;

struct DataSparkObject {
    RigidBody* body;
    u16 handle;
    u8 state;
    u8 spare;
};

class MissionDataSpark : public MissionModule {
public:
    void ApplyArgs() override;
    void Draw() override;
    void PreUpdate() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override;
    void OnPhysObjNotice(PhysObjInstance* instance) override;
    void QuickCast() override;
    // The key handler: true for the keys it claims.
    bool HandleKey(const char* text, u32 hash);
    bool ClassCommand(const char* text, u32 hash) override { return HandleKey(text, hash); }

    void SetUp();
    void TakeIn(DataSparkObject* o, RigidBody* body, u16 handle);
    void Immunities(PhysObj* obj) const;
    void Lose(DataSparkObject* o, s32 i, const VxVec& at);
    void Radar(const DataSparkObject& o, const VxVec& at, bool expired);
    void HealthBar(const DataSparkObject& o, const PhysObj& obj, const VxVec& at) const;
    void Fan();
    void Fire();
    void Spawn(const VxVec& at, f32 yaw);
    // A new object of physType taken in at a matrix (a spawn message's or
    // a landed hurled object's); nothing when full or the spawn fails.
    void SpawnObjectAt(const VuMtx& m);
    PhysObj* ObjectOf(const DataSparkObject& o) const;

    VuVec anchor;
    VuVec lastLost;
    u32 count = 0;
    char nameText[64] = {};
    TriggerRecord* trigger = nullptr;
    u32 sparkFlags = SPARK_VIEW_TESTS;
    u32 pickupName = 0;
    u32 blipStyle = 0;
    DataSparkObject objects[DATASPARK_OBJECTS] = {};
    const SpecialEntry* spline = nullptr;
    f32 radius = 3.0f;
    f32 timerStart = 0.0f;
    f32 watchTimer = 0.0f;
    f32 watchEnd = 0.0f;
    s32 physType = 0;
    ShellSpecial fan = nullptr;
    s32 mode = 0;
    f32 fanAngle = 0.0f;
    s32 burstPfx = -1;
    u32 viewCursor = 0;
    s32 deathVfx = 175;
    f32 respawnTime = -1.0f;
    VuVec respawnPoints[DATASPARK_OBJECTS];
    f32 respawnTimers[DATASPARK_OBJECTS] = {};
    s32 fanPfx[4] = {-1, -1, -1, -1};
    MissionModule* grabModule = nullptr;
    s32 setupDelay = 0;
    f32 energyThreshold = 0.0f;
    u8 setUp = 0;
    u8 playerInTrigger = 0;
};
