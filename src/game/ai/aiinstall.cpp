// The ai folder's glue.
//
// The game managers' start-up creates the Scripts module by its module
// number; this registers its factory. The shell's AI table reaches the
// module for the player's death (restore the directors' death points, else
// restart them), the reset of the AI (the freeze cleared), the level's AI
// data that missions, cut-scenes and creatures look scripts up in, the
// module's state bits, and the level messages and director states the
// frontend's mission select sets.
#include "game/ai/aiinstall.h"

#include <new>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/ai/gametables.h"
#include "game/ai/scripts.h"
#include "game/creatures/creatman.h"
#include "game/creatures/creature.h"
#include "game/shell/aihooks.h"
#include "game/shell/modules.h"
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
}
