// The AI engine's hooks and settings.
//
// The engine knows no creature, camera or renderer: the game installs its
// hooks (type names, speeds, senses, named values, bodies by name) and the
// level's scene lookups once at start-up, and adjusts the navigation
// settings. Every user of a hook tests it for null and goes on without it.
#include "ai/aihooks.h"

#include <cstring>

namespace {

AiGameHooks g_gameHooks;
AiSceneHooks g_sceneHooks;
const void* g_collisionWorld;

AiSettings MakeDefaults() {
    AiSettings s = {};
    s.defaultHalfHeight = 0.2f;
    s.arrivalTolerance = 0.1f;
    s.avoidStep = 0.1f;
    s.moveAwayStep = 0.5f;
    s.useAiPacks = 1;
    s.dataRoot[0] = 0;
    return s;
}

AiSettings g_settings = MakeDefaults();

}  // namespace

const AiGameHooks* aiGameHooks() { return &g_gameHooks; }
void aiSetGameHooks(const AiGameHooks* hooks) { g_gameHooks = hooks ? *hooks : AiGameHooks{}; }
const AiSceneHooks* aiSceneHooks() { return &g_sceneHooks; }
void aiSetSceneHooks(const AiSceneHooks* hooks) { g_sceneHooks = hooks ? *hooks : AiSceneHooks{}; }
void aiSetCollisionWorld(const void* world) { g_collisionWorld = world; }
const void* aiCollisionWorld() { return g_collisionWorld; }
AiSettings* aiSettings() { return &g_settings; }
void aiResetSettings() { g_settings = MakeDefaults(); }
