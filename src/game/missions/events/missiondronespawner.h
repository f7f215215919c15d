#pragma once
// The drone spawner: up to 32 AI drones at a time placed along a level
// spline, out of the player's sight when asked, steered towards the player,
// a rally point, a path or another module, counted as they are removed
// (missiondronespawner.cpp).
#include "ai/ailevel.h"
#include "game/missions/manager/missionmodule.h"
#include "game/world/state/splinepath.h"

class DDVehicle;
struct SpecialEntry;
struct TriggerRecord;
struct Drone;  // the creature manager's drone record

constexpr int DRONE_SLOTS = 32;
constexpr s32 DRONE_ENDLESS = 0x7FFFFFFF;

// Drone behaviour bits the spawner sets.
constexpr u32 DRONE_BIT_FINISHED = 4;
constexpr u32 DRONE_BIT_STOP_AT_END = 8;
constexpr u32 DRONE_BIT_ATTACKS = 16;
constexpr u32 DRONE_BIT_32 = 32;
constexpr u32 DRONE_BIT_128 = 128;
constexpr u32 DRONE_BIT_PAUSES = 0x100;
constexpr u32 DRONE_BIT_TO_END = 0x200;
constexpr u32 DRONE_BIT_1024 = 1024;

// What the spawner asks of the creature manager's drones, filled by the
// folder's drone glue (missiondroneglue.cpp). While an entry is null no
// drone is made (the spawn fails as when the pool is empty) and the others
// do nothing.
struct MissionDroneHooks {
    Drone* (*spawn)(const VuMtx* matrix, s32 driveType, s32 weaponSet);
    DDVehicle* (*vehicle)(Drone* drone);
    bool (*position)(Drone* drone, VxVec* out);  // its vehicle's position
    void (*remove)(Drone* drone);  // its remove byte: the manager deletes it
    u32 (*bits)(Drone* drone);
    void (*setBit)(Drone* drone, u32 bit, bool on);
    void (*followPlayer)(Drone* drone);
    // The path-state block stands as the owner of the followed point.
    void (*followTarget)(Drone* drone, const VuVec* point, void* pathState);
    void (*followPath)(Drone* drone, const SpecialEntry* path);
    void (*targetPoint)(Drone* drone, const VuVec* point);
    void (*goalRange)(Drone* drone, f32 range);
    void (*randomiseWeapons)(Drone* drone);
    void (*setBodyMask)(DDVehicle* vehicle, u32 mask);
};
extern MissionDroneHooks g_missionDroneHooks;


class MissionDroneSpawner : public MissionModule {
public:
    MissionDroneSpawner();
    void ApplyArgs() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    bool ClassCommand(const char* text, u32 hash) override { return HandleKey(text, hash); }
    f32 GetValue(const u32* words) override;
    void OnVehicleRemoved(DDVehicle* vehicle) override;
    bool HandleKey(const char* text, u32 hash);

    s32 FindFreeSlot();
    void Spawn();
    void Steer(Drone* d, bool spawning);
    void ApplyImmunity();
    // The rally point's place on the path network, searched from the
    // player's own path and connection.
    void RallyStep();
    // The drones' radar blips of the tracked kind.
    void TrackedBlips();
    // The position of a drone that counts (its slot set and a vehicle).
    bool DronePosition(Drone* d, VxVec* out) const;
    u32 FollowMode() const { return (spawnerFlags >> 1) & 3; }

    Drone* drones[DRONE_SLOTS] = {};
    s32 nextSlot = 0;
    SplinePath spawnPath;
    const SpecialEntry* followPath = nullptr;
    s32 driveType = 10;
    s32 weaponSet = 4;
    s32 count = DRONE_ENDLESS;
    s32 spawned = 0;
    s32 alive = 0;
    s32 removed = 0;
    s32 maxAlive = DRONE_ENDLESS;
    s32 inTrigger = 0;
    s32 nextPoint = 0;
    f32 spacing = 0.0f;
    f32 distance = 0.0f;
    f32 minPlayerDistance = 200.0f;
    f32 rangeSq = 1000.0f;
    f32 goalRange = 0.0f;
    f32 energy = 100.0f;
    f32 wantedPoints = 0.0f;
    f32 spawnInterval = 0.0f;
    f32 despawnGrace = 0.5f;
    f32 spawnTimer = 0.0f;
    AiPathPos rallyPathState = {};  // the rally point's place on the path network
    VuVec rallyPoint;
    TriggerRecord* trigger = nullptr;
    u32 followModuleName = 0;
    u32 locationStyle = 0;
    u32 objectStyle = 0;
    const char* message = nullptr;
    f32 messageRange = 50.0f;
    s32 deathVfx = 175;
    u32 spawnerFlags = 0x80020;
    // View tests made this frame (at most two).
    s32 viewTests = 0;
};
