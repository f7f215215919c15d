// modulehooks: the entries the higher mission classes fill.
#include "game/missions/modules/modulehooks.h"

#include "game/creatures/base/modulegroup.h"
#include "game/missions/manager/missionmodule.h"
#include "game/missions/manager/modulemanager.h"

MissionModuleHooks g_missionModuleHooks = {};

// The hook is called only with a live module, so an actor class filling it need not check for null
// or released ones.
ModuleGroup* MissionActorGroup(MissionModule* module) {
    if (!module || !module->Live() || !g_missionModuleHooks.actorGroup) return nullptr;
    return g_missionModuleHooks.actorGroup(module);
}

// Empty slots may lie between occupied ones, so the whole array is scanned: creatures in slots 0
// and 7 count as 2.
s32 ActorGroupCount(MissionModule* actor) {
    const ModuleGroup* g = MissionActorGroup(actor);
    if (!g) return 0;
    s32 n = 0;
    for (const Creature* c : g->members) n += c != nullptr;
    return n;
}

// Without a manager the serial is 0, but Get then answers null before comparing it.
void MissionCurrentModule::Set(MissionModule* m) {
    module = m;
    serial = g_moduleManager ? g_moduleManager->Serial() : 0;
}

MissionModule* MissionCurrentModule::Get() const {
    // The serial first: the memory of a gone manager's slots is not read.
    if (!module || !g_moduleManager || g_moduleManager->Serial() != serial) return nullptr;
    return module->Live() ? module : nullptr;
}

// The comparison keeps an older module's late release from wiping a newer one that has since
// become current.
void MissionCurrentModule::Clear(const MissionModule* m) {
    if (module == m) module = nullptr;
}
