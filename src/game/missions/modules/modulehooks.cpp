// modulehooks: the entries the higher mission classes fill.
#include "game/missions/modules/modulehooks.h"

#include "game/creatures/modulegroup.h"
#include "game/missions/manager/missionmodule.h"

MissionModuleHooks g_missionModuleHooks = {};

ModuleGroup* MissionActorGroup(MissionModule* module) {
    if (!module || !module->Live() || !g_missionModuleHooks.actorGroup) return nullptr;
    return g_missionModuleHooks.actorGroup(module);
}

s32 ActorGroupCount(MissionModule* actor) {
    const ModuleGroup* g = MissionActorGroup(actor);
    if (!g) return 0;
    s32 n = 0;
    for (const Creature* c : g->members) n += c != nullptr;
    return n;
}
