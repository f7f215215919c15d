// The missions folder's glue.
//
// The level's standard module set creates the Module Manager by its module
// name ("Module Manager"); this registers its factory with the shell's
// module table. The shell's missions table asks for the mission controller,
// objectives, beacons and placements, which the module classes provide, and
// for the progress of a sub-mission hub in a module slot, which the save
// writer copies into the level record before a save: that entry is filled
// here.
#include "game/missions/missionsinstall.h"

#include <new>

#include "game/missions/manager/modulemanager.h"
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

}  // namespace

void MissionsInstallHooks() {
    ThingFactoryRegister(MODULE_MODULE_MANAGER, sizeof(ModuleManager), MakeModuleManager);
    ShellMissionHooks h = g_shellMission;
    h.moduleProgress = ModuleProgress;
    h.moduleManagerExists = ManagerExists;
    h.creatureRemoved = ModuleManager::BroadcastCreatureRemoved;
    h.vehicleRemoved = ModuleManager::BroadcastVehicleRemoved;
    h.activeRingIndex = ModuleManager::GetActiveRingIndex;
    ShellSetMissionHooks(&h);
}
