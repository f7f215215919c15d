// The missions folder's glue.
//
// The level's standard module set creates the Module Manager by its module
// name ("Module Manager"); this registers its factory with the shell's
// module table. The shell's missions table asks for the mission controller
// and its end sequences (the play state holds off a respawn while one
// runs), objectives, beacons and placements, which the module classes
// provide, for the progress of a sub-mission hub in a module slot, which
// the save writer copies into the level record before a save, and for the
// counter texts the HUD's mission windows show, and for a placement's
// matrix. The mission controller starts and stops the scripted player move
// through the module classes' entries (modules/modulehooks.h), and finds
// the actors' groups there; the helicopter targets drop the building damage
// callback at level exit. It also takes the callback through which the
// physics-object manager tells the modules that an object they spawned or
// claimed is removed.
#include "game/missions/missionsinstall.h"

#include <new>

#include "game/missions/manager/modulemanager.h"
#include "game/missions/missiondroneglue.h"
#include "game/missions/actors/missionactor.h"
#include "game/missions/actors/missionringactor.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/events/missionhelitargets.h"
#include "game/missions/events/missionhub.h"
#include "game/missions/events/missionsecretblocks.h"
#include "game/missions/actors/missionitemcounter.h"
#include "game/missions/events/missioncogs.h"
#include "game/missions/modules/missiongeneral.h"
#include "game/missions/modules/missionplayermove.h"
#include "game/missions/modules/missionscorecounter.h"
#include "game/shell/missionshooks.h"
#include "game/shell/modules.h"

namespace {

int ModuleProgress(int slot, u32 subMissions[5], u32* challengeRatings) {
    SubMissionProgress p;
    if (!subMissions || !challengeRatings || !ModuleManager::HubProgressOfSlot(slot, &p)) return 0;
    SubMissionProgressToLevelWords(p, subMissions, challengeRatings);
    return 1;
}

thing* MakeModuleManager(void* memory, u8**, u8**, u32) { return new (memory) ModuleManager(); }

int ManagerExists() { return ModuleManager::Instance() != nullptr; }

// The shell knows the controller only by an opaque record type.
MissionController* Controller() { return reinterpret_cast<MissionController*>(MissionGeneralCurrent()); }

void ControllerStates(MissionController* controller, u32 out[3]) {
    const MissionGeneral* g = reinterpret_cast<const MissionGeneral*>(controller);
    if (!out) return;
    out[0] = g ? g->completeSeq : 0;
    out[1] = g ? g->secondSeq : 0;
    out[2] = g ? g->failSeq : 0;
}

}  // namespace

void MissionsInstallHooks() {
    ThingFactoryRegister(MODULE_MODULE_MANAGER, sizeof(ModuleManager), MakeModuleManager);
    ShellMissionHooks h = g_shellMission;
    h.moduleProgress = ModuleProgress;
    h.controller = Controller;
    h.controllerStates = ControllerStates;
    h.moduleManagerExists = ManagerExists;
    h.creatureRemoved = ModuleManager::BroadcastCreatureRemoved;
    h.vehicleRemoved = ModuleManager::BroadcastVehicleRemoved;
    h.activeRingIndex = ModuleManager::GetActiveRingIndex;
    h.physObjReleased = ModuleManager::OnPhysObjCallback;
    h.damageDoneText = GetDamageDoneTxt;
    h.dronesToDestroyText = GetDronesToDestroyTxt;
    h.packedPlacementToMatrix = PackedPlacementToMatrix;
    h.targetDestroyed = MissionTargetDestroyed;
    ShellSetMissionHooks(&h);
    MissionPlayerMoveInstall();
    MissionActorInstall();
    MissionRingActorInstall();
    MissionSubMissionHubInstall();
    MissionHeliTargetsInstall();
    // The item counter: the HUD's current counter and the cog pickups' count.
    MissionItemCounterInstall();
    g_missionCogHooks.sendItemCount = MissionItemCounter::SendItemCount;
    // The drone spawner's drones: the creature manager's drone vehicles.
    MissionDroneGlueInstall();
}
