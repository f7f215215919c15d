#pragma once
// The mission actor: the module through which a script puts one group of
// creatures into the level, spawns them from a spline of place pairs
// within a band of distances from the player, hands each its settings and
// keeps them applied. The "Default" class is the plain spawner; the other
// actor classes reuse its fields, its common update and its commands. See
// missionactor.cpp.
#include "game/missions/manager/missionmodule.h"
#include "game/shell/spawnpairs.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct ModuleGroup;
struct ModCreType;
struct SpecialEntry;

constexpr int MISSION_ACTOR_SCRIPT_SIZE = 16;
constexpr s32 MISSION_ACTOR_NO_LIMIT = 0x7FFFFFFF;
// A count from a script: -1 stands for no limit.
constexpr s32 MissionActorCount(s32 n) { return n == -1 ? MISSION_ACTOR_NO_LIMIT : n; }

// Actor flags.
constexpr u32 ACTOR_PLACES_IN_ORDER = 0x1;
constexpr u32 ACTOR_PLACES_ALWAYS_IN_ORDER = 0x2;
constexpr u32 ACTOR_SPAWN_OFF = 0x4;
constexpr u32 ACTOR_COMMANDED = 0x8;
constexpr u32 ACTOR_FOLLOW_MODULE = 0x10;
constexpr u32 ACTOR_BAR_STATE = 0x1E0;  // a 4-bit number
constexpr u32 ACTOR_BAR_STATE_SHIFT = 5;
constexpr u32 ACTOR_BAR_TWO = 0x200;
constexpr u32 ACTOR_GUARD = 0x400;
constexpr u32 ACTOR_SQUAD = 0x800;
constexpr u32 ACTOR_PLAYER_SIDE = 0x1000;
constexpr u32 ACTOR_PLAYER_BEHAVIOUR = 0x2000;
constexpr u32 ACTOR_KEY_LOCATION = 0x4000;
constexpr u32 ACTOR_PATROL_CLEARED = 0x10000;
constexpr u32 ACTOR_STATE_MARK = 0x20000;
constexpr u32 ACTOR_BAR_PENDING = 0x40000;
constexpr u32 ACTOR_GROUP_BEHAVIOUR = 0x80000;
constexpr u32 ACTOR_MARK_STRAYED = 0x100000;

// Spawn flags.
constexpr u32 ACTOR_SPAWN_COUNT_FROM_SPLINE = 0x1;
constexpr u32 ACTOR_SPAWN_FULL = 0x2;
constexpr u32 ACTOR_SPAWN_IN_ORDER = 0x4;

class MissionActor : public MissionModule {
public:
    MissionActor();

    ModuleGroup* group = nullptr;
    const ModCreType* creatureType = nullptr;
    char scriptName[MISSION_ACTOR_SCRIPT_SIZE] = {};
    f32 energyScale = 1.0f;
    f32 strength = 1.0f;
    f32 aggression = 0.0f;
    f32 transformDistances[4] = {65.0f, 35.0f, 40.0f, 0.0f};
    u8 formControl = 0;
    u8 formControl2 = 0;
    f32 energyMark = 0.0f;
    MissionModule* linkedModule = nullptr;
    u32 spawnLocator = 0;
    f32 rangeOverride = 3.4028235e38f;
    MissionModule* followModule = nullptr;
    VuVec guardPoint = VuVec(0.0f, 0.0f, 0.0f);
    const SpecialEntry* followSpline = nullptr;
    const SpecialEntry* patrolSpline = nullptr;
    s32 patrolIndex = -1;
    f32 patrolStopped = 0.0f;
    f32 patrolPhaseA = 0.0f;
    f32 patrolPhaseB = 0.0f;
    s32 mode = 0;
    u32 creatureWord = 0;
    f32 secondRange = 0.0f;
    f32 respawnDelay = 0.0f;
    f32 respawnTimer = 0.0f;
    s32 relocateIndex = 0;
    s32 relocateArea = 0;
    s32 relocateLink = 0;
    u32 actorFlags = 0;
    s8 guardMin = 0;
    s8 guardMax = 0;
    f32 barDelay = 0.0f;
    s32 maxAlive = MISSION_ACTOR_NO_LIMIT;

    // The spawner's fields ("Default" and the classes built on it).
    SpawnPairSelector selector = {};
    s32 maxTotal = 1;
    s32 spawned = 0;
    s32 lost = 0;
    f32 minRangeSq = 0.0f;
    f32 maxRangeSq = 3.4028235e38f;
    u32 spawnFlags = 0;
    const SpecialEntry* spawnSpline = nullptr;

    void Init() override;
    void ApplyArgs() override;
    void Start() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    void Command(const char* text, u32 hash, int first) override;
    void OnCreatureRemoved(Creature* creature) override;
    MissionModule* AsActor() override;
    // The run-time message of every actor class: the class's command
    // operation, then the base module's.
    void HandleMessageShared(const char* text, u32 hash, int first);
    // The queries about the group that every actor class shares (all but
    // the spawner's two), then the base module's answer.
    f32 GetGroupValue(const u32* words);
    // A creature that left taken out of the group, without counting a loss.
    void DropCreature(Creature* creature);
    // 0 counts one more spawned (and one more in all), 1 one fewer; returns
    // its argument.
    virtual int AdjustCounts(int how);
    // The class's command operation: the spawner's commands, then the rest.
    virtual bool ClassHandleCommand(const char* text, u32 hash) { return HandleSpawnerCommand(text, hash); }
    virtual void OnSpawned(Creature* creature);

    bool HandleSpawnerCommand(const char* text, u32 hash);
    bool HandleCommand(const char* text, u32 hash);
    void CommonUpdate();
    bool CanSpawn() const;
    void PickGuards();
    // One creature of the group looked at a frame: one that strays far
    // from an active key location, out of the activity range, is put at an
    // AI waypoint near the key location on another side of it (at most 32
    // links searched a frame). True when one was moved.
    bool RelocateStragglers();
    // The creature made at a place with a heading, in the group, set up and
    // counted; null when none could be made.
    Creature* SpawnAt(const VxVec& place, s32 heading);
    // Exactly one more creature at spawn pair point (the mission
    // controller's spawn zones).
    void SpawnOne(s32 point);
    void StopSpawning();
};

// The mission controller's entries for actors (modulehooks.h).
void MissionActorInstall();
