#pragma once
// The spline followers. "FollowSpline" makes its creatures in one batch at
// points of a spawn spline and sends each along a start spline, a number of
// laps of a loop spline and an end spline, at a speed that can follow the
// player's distance; it is done once one creature finished. "goto" (script
// "FollowSplGoto") keeps every creature on a target point that moves along
// one path while the creature keeps up, pulls drifting ones back, puts stuck
// ones back on the path while nobody can see, and shows the path end, the
// creatures and the arrivals on the radar. See missionfollowspline.cpp.
#include "game/creatures/base/modulegroup.h"
#include "game/missions/actors/missionactor.h"
#include "game/world/state/splinepath.h"

constexpr u32 MISSION_FOLLOW_SPLINE_TYPE = 0xd2e6e8ba;
constexpr u32 MISSION_GOTO_TYPE = 0xcead4238;

// Stages of a creature.
constexpr s32 FOLLOW_STAGE_START = 0;
constexpr s32 FOLLOW_STAGE_LOOP = 1;
constexpr s32 FOLLOW_STAGE_END = 2;
constexpr s32 FOLLOW_STAGE_DONE = 3;

// Goto flags.
constexpr u32 GOTO_DROPS = 0x1;
constexpr u32 GOTO_AT_GOAL = 0x2;
constexpr u32 GOTO_VEHICLE_TO_GOAL = 0x4;
constexpr u32 GOTO_END_BLIP_FLAG = 0x8;
constexpr u32 GOTO_RESTART = 0x10;
constexpr u32 GOTO_SPOKEN = 0x20;
constexpr u32 GOTO_SIDE_ONE = 0x40;

class MissionFollowSpline : public MissionActor {
public:
    MissionFollowSpline();

    s32 stage[MODULE_GROUP_MEMBERS] = {};
    s32 laps[MODULE_GROUP_MEMBERS] = {};
    const SpecialEntry* startSpline = nullptr;
    const SpecialEntry* loopSpline = nullptr;
    const SpecialEntry* endSpline = nullptr;
    // The spawn spline is the actor's spawnSpline.
    s32 lapCount = 1;
    s32 finished = 0;
    s32 maxSpawn = 1;
    s32 spawnedCount = 0;
    s32 spawnPoint = -1;
    f32 rangeSq = 900.0f;
    f32 baseSpeed = 90.0f;
    f32 nearDistance = 0.0f;
    f32 farDistance = 0.0f;
    f32 farSpeed = 0.0f;
    f32 nearSpeed = 0.0f;
    s32 newSpawnPoint = -1;
    MissionModule* healthLink = nullptr;
    u32 followFlags = 0x1;

    void ApplyArgs() override;
    void Start() override;
    void Update() override;
    f32 GetValue(const u32* words) override;
    void OnCreatureRemoved(Creature* creature) override { DropCreature(creature); }
    MissionModule* AsSplineFollower() override;
    int AdjustCounts(int how) override;
    bool ClassHandleCommand(const char* text, u32 hash) override { return HandleCommand(text, hash); }
    void OnSpawned(Creature* creature) override;

    bool HandleCommand(const char* text, u32 hash);
    f32 SpeedFor(Creature* creature) const;
    // The spline of a stage; null for the done stage or a stage without one.
    const SpecialEntry* StageSpline(s32 stage) const;
};

// A creature's hold on the goto path.
constexpr u32 GOTO_RECORD_INITIALISED = 0x1;
struct GotoProgress {
    VuVec held;        // the point of the path the creature is held to
    f32 distance;      // of the creature along the path
    f32 target;        // where its target point stands (0: not set)
    f32 highestTarget;
    f32 runClock;
    f32 stuckClock;
    u32 flags;
};

class MissionGoto : public MissionFollowSpline {
public:
    MissionGoto();

    void* pathBlock = nullptr;
    GotoProgress records[MODULE_GROUP_MEMBERS] = {};
    f32 dropTimer[MODULE_GROUP_MEMBERS] = {};
    f32 dropCooldown[MODULE_GROUP_MEMBERS] = {};
    SplinePath path;
    f32 transformScale = 1.0f;
    f32 speechRange = 50.0f;
    f32 goalTimeMax = 30.0f;
    f32 goalTime = 0.0f;
    s32 goalIndex = -1;
    s32 goalSource = -1;
    u32 locationStyle = 0;
    u32 objectStyle = 0;
    u32 goalStyle = 0;
    s32 dropType = 0;
    s32 speaker = 0;
    const void* speechText = nullptr;
    u32 gotoFlags = GOTO_END_BLIP_FLAG;

    void Update() override;
    f32 GetValue(const u32* words) override;
    bool ClassHandleCommand(const char* text, u32 hash) override { return HandleCommand(text, hash); }
    void OnSpawned(Creature* creature) override;

    bool HandleCommand(const char* text, u32 hash);
    // The actor's form-control bits 0x1 and 0x10 handed to every creature.
    void ApplyForm();
    // Every creature back to the start of its run.
    void Restart();
    void HoldToPath();
};
