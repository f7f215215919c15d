#pragma once
// What the shell asks of the missions folder: the mission controller,
// objectives, beacons, placements and module progress. Filled by
// MissionsInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VuMtx;
struct PlacementRecord;

// Missions: the mission controller, objectives, beacons and placements.
struct ShellMissionHooks {
    void* (*controller)();  // the mission controller, null none
    void (*controllerStates)(void* controller, u32 out[3]);  // its three action state words
    u32 (*objectiveState)(void* objective);
    const char* (*beaconTitle)(void* beacon);
    u32 (*beaconFlags)(void* beacon);
    void (*beaconSetFlags)(void* beacon, u32 flags);
    void (*beaconSetFade)(void* beacon, f32 fade);
    u32 (*beaconKind)(void* beacon);  // one of four name hashes
    u32 (*beaconMissionId)(void* beacon);
    // PackedPlacementToMatrix
    void (*packedPlacementToMatrix)(const PlacementRecord* placement, VuMtx* out);
    // Mission-module slot 0..25 in use with a progress object: its five
    // sub-mission words and its challenge-rating word; 0 otherwise.
    int (*moduleProgress)(int slot, u32 subMissions[5], u32* challengeRatings);
};

extern ShellMissionHooks g_shellMission;

// Fills the table (null clears it).
void ShellSetMissionHooks(const ShellMissionHooks* hooks);
