#pragma once
// What the shell asks of the missions folder: the mission controller,
// objectives, beacons, placements and module progress. Filled by
// MissionsInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class Creature;
class DDVehicle;
class MissionController;
class MissionObjective;
class Beacon;
struct VuMtx;
struct PlacementRecord;

// Missions: the mission controller, objectives, beacons and placements.
struct ShellMissionHooks {
    MissionController* (*controller)();  // the mission controller, null none
    void (*controllerStates)(MissionController* controller, u32 out[3]);  // its three action state words
    u32 (*objectiveState)(MissionObjective* objective);
    const char* (*beaconTitle)(Beacon* beacon);
    u32 (*beaconFlags)(Beacon* beacon);
    void (*beaconSetFlags)(Beacon* beacon, u32 flags);
    void (*beaconSetFade)(Beacon* beacon, f32 fade);
    u32 (*beaconKind)(Beacon* beacon);  // one of four name hashes
    u32 (*beaconMissionId)(Beacon* beacon);
    // PackedPlacementToMatrix
    void (*packedPlacementToMatrix)(const PlacementRecord* placement, VuMtx* out);
    // ModuleManager::OnPhysObjCallback: a physics object the missions
    // spawned or claimed (its handle) has been removed; absent, nobody is
    // told.
    void (*physObjReleased)(u16 handle);
    // Mission-module slot 0..25 in use with a progress object: its five
    // sub-mission words and its challenge-rating word; 0 otherwise.
    int (*moduleProgress)(int slot, u32 subMissions[5], u32* challengeRatings);
    // The Module Manager as the creature manager, the creature states and
    // the HUD reach it: whether one exists (the level runs missions), every
    // live module told that a creature or a direct-drive vehicle leaves the
    // world, and the index 0..3 of the active mission-offer ring (-1 none).
    int (*moduleManagerExists)();
    void (*creatureRemoved)(Creature* creature);
    void (*vehicleRemoved)(DDVehicle* vehicle);
    s32 (*activeRingIndex)();
    // The HUD's mission counter texts (its GUI queries GetDamageDoneTxt and
    // GetDronesToDestroyTxt): a text the missions keep, null while there is
    // nothing to show.
    const char* (*damageDoneText)();
    const char* (*dronesToDestroyText)();
    // MissionTargetDestroyed: an explosion reached a destruction target the
    // missions registered in quick-cast pool 11; the entry's owner is the
    // missions' own record of the target (its module and number). Absent,
    // explosions destroy no mission target.
    void (*targetDestroyed)(const void* target);  // void*: a quick-cast owner, a record the world cannot name
};

extern ShellMissionHooks g_shellMission;

// Fills the table (null clears it).
void ShellSetMissionHooks(const ShellMissionHooks* hooks);
