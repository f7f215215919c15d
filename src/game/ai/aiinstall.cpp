// The ai folder's glue.
//
// The game managers' start-up creates the Scripts module by its module
// number; this registers its factory. The shell's AI table reaches the
// module for the player's death (restore the directors' death points, else
// restart them), the reset of the AI (the freeze cleared), the level's AI
// data that missions, cut-scenes and creatures look scripts up in, the
// module's state bits, and the level messages and director states the
// frontend's mission select sets.
//
// The AI engine's nodes and obstacles that ride scene objects find them by
// name in the level's scenes (the shell keeps the handles), follow their
// world matrices and switch off while they are hidden. The renderer keeps no
// animation rate of a scene object, so no object reports one running: a
// node counts as moved only when its position changed.
#include "game/ai/aiinstall.h"

#include <new>

#include "ai/aihooks.h"
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/ai/gametables.h"
#include "game/ai/scripts.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/shell/aihooks.h"
#include "game/shell/modules.h"
#include "game/shell/renderhooks.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The module's scripts are read with the game's rows in place.
thing* MakeScripts(void* memory, u8** cursor, u8** end, u32) {
    GameAiInstallTables();
    return new (memory) Scripts(cursor, end);
}

void LevelMessageSet(const char* name, f32 value) {
    if (AiMessagePool* pool = ScriptsMessagePool()) aiMessageSet(pool, name, value, nullptr);
}

void LevelCharacterSetState(const char* script, const char* state) {
    Scripts* s = Scripts::Instance();
    if (!s || !script || !state) return;
    auto named = [&](AiCharacter* ch) { return ch->script && ch->script->name && VxStrICmp(ch->script->name, script) == 0; };
    AiCharacter* found = nullptr;
    for (int i = 0; i < s->directorCount && !found; ++i)
        if (named(&s->directors[i])) found = &s->directors[i];
    for (Creature* c = g_creatMan ? g_creatMan->creatures.first : nullptr; c && !found; c = c->next)
        if (named(&c->ai)) found = &c->ai;
    if (!found) return;
    if (AiState* st = aiFindState(state, found->script)) aiSetState(found, st);
}

const VxHSpecial* Special(AiSceneObject object) { return static_cast<const VxHSpecial*>(object); }

AiSceneObject SceneFind(void* scene, const char* name) {
    return g_shellRender.specialFind ? g_shellRender.specialFind(static_cast<VxScene*>(scene), name) : nullptr;
}

void SceneMatrix(AiSceneObject object, VuMtx* out) {
    const VuMtx* m = object ? VxSpecialGetMatrix(Special(object)) : nullptr;
    *out = m ? *m : VxMtxIdentity;
}

int SceneVisible(AiSceneObject object) { return object && VxSpecialIsVisible(Special(object)) ? 1 : 0; }

}  // namespace

void AiInstallHooks() {
    ThingFactoryRegister(MODULE_SCRIPTS, sizeof(Scripts), MakeScripts);
    ShellAiHooks h = g_shellAi;
    h.restoreStates = Scripts::RestoreStates;
    h.restartAll = Scripts::RestartAll;
    h.clearRestart = Scripts::ClearFreeze;
    h.levelData = ScriptsLevel;
    h.setStateBits = ScriptsSetFlags;
    h.levelMessageSet = LevelMessageSet;
    h.levelCharacterSetState = LevelCharacterSetState;
    h.aiFrozen = ScriptsAiFrozen;
    ShellSetAiHooks(&h);
    AiSceneHooks scene{};
    scene.find = SceneFind;
    scene.matrix = SceneMatrix;
    scene.visible = SceneVisible;
    aiSetSceneHooks(&scene);
}
