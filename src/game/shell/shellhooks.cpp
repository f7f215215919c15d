// shellhooks: the storage of every hook table (the providers' headers and
// shellhooks.h declare them). Every table starts empty; Set copies a filled
// table in.
#include "game/shell/shellhooks.h"

#include "game/shell/aihooks.h"
#include "game/shell/characterhooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/editorshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/missionshooks.h"
#include "game/shell/renderhooks.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"

// Callers read these globals directly, so an entry must be tested for null before it is called. An
// empty table is a valid state and means that none of its services are present.
ShellEngineHooks g_shellEngine = {};
ShellRenderHooks g_shellRender = {};
ShellCharacterHooks g_shellCharacter = {};
ShellCreatureHooks g_shellCreature = {};
ShellVehicleHooks g_shellVehicle = {};
ShellWorldHooks g_shellWorld = {};
ShellFxHooks g_shellFx = {};
ShellGuiHooks g_shellGui = {};
ShellFrontendHooks g_shellFrontend = {};
ShellHudHooks g_shellHud = {};
ShellEditorHooks g_shellEditor = {};
ShellLevelHooks g_shellLevel = {};
ShellPlayHooks g_shellPlay = {};
ShellSaveHooks g_shellSave = {};
ShellSoundHooks g_shellSound = {};
ShellAdvertHooks g_shellAdvert = {};
ShellControllerHooks g_shellController = {};
ShellMissionHooks g_shellMission = {};
ShellAiHooks g_shellAi = {};

namespace {

// Copies the struct by value, so the caller's table can be a local that goes away after the call.
// The whole table is replaced, not merged: an entry left null in hooks also wipes the one stored
// before. To add a single entry, start from a copy of the current global, as SoakTestInstallHooks
// does with g_shellLevel. Null assigns an empty T.
template <typename T>
void Fill(T* table, const T* hooks) {
    *table = hooks ? *hooks : T{};
}

}  // namespace

// The setters are plain assignments without a lock, so they must not run while another thread,
// such as the loader's worker, reads the same table.
void ShellSetEngineHooks(const ShellEngineHooks* h) { Fill(&g_shellEngine, h); }
void ShellSetRenderHooks(const ShellRenderHooks* h) { Fill(&g_shellRender, h); }
void ShellSetCharacterHooks(const ShellCharacterHooks* h) { Fill(&g_shellCharacter, h); }
void ShellSetCreatureHooks(const ShellCreatureHooks* h) { Fill(&g_shellCreature, h); }
void ShellSetVehicleHooks(const ShellVehicleHooks* h) { Fill(&g_shellVehicle, h); }
void ShellSetWorldHooks(const ShellWorldHooks* h) { Fill(&g_shellWorld, h); }
void ShellSetFxHooks(const ShellFxHooks* h) { Fill(&g_shellFx, h); }
void ShellSetGuiHooks(const ShellGuiHooks* h) { Fill(&g_shellGui, h); }
void ShellSetFrontendHooks(const ShellFrontendHooks* h) { Fill(&g_shellFrontend, h); }
void ShellSetHudHooks(const ShellHudHooks* h) { Fill(&g_shellHud, h); }
void ShellSetEditorHooks(const ShellEditorHooks* h) { Fill(&g_shellEditor, h); }
void ShellSetLevelHooks(const ShellLevelHooks* h) { Fill(&g_shellLevel, h); }
void ShellSetPlayHooks(const ShellPlayHooks* h) { Fill(&g_shellPlay, h); }
void ShellSetSaveHooks(const ShellSaveHooks* h) { Fill(&g_shellSave, h); }
void ShellSetSoundHooks(const ShellSoundHooks* h) { Fill(&g_shellSound, h); }
void ShellSetAdvertHooks(const ShellAdvertHooks* h) { Fill(&g_shellAdvert, h); }
void ShellSetControllerHooks(const ShellControllerHooks* h) { Fill(&g_shellController, h); }
void ShellSetMissionHooks(const ShellMissionHooks* h) { Fill(&g_shellMission, h); }
void ShellSetAiHooks(const ShellAiHooks* h) { Fill(&g_shellAi, h); }

// A new table needs its own line here; without it, function pointers set by one test would still
// be in place for the next, since ResetShellState relies on this call.
void ShellClearAllHooks() {
    ShellSetEngineHooks(nullptr);
    ShellSetRenderHooks(nullptr);
    ShellSetCharacterHooks(nullptr);
    ShellSetCreatureHooks(nullptr);
    ShellSetVehicleHooks(nullptr);
    ShellSetWorldHooks(nullptr);
    ShellSetFxHooks(nullptr);
    ShellSetGuiHooks(nullptr);
    ShellSetFrontendHooks(nullptr);
    ShellSetHudHooks(nullptr);
    ShellSetEditorHooks(nullptr);
    ShellSetLevelHooks(nullptr);
    ShellSetPlayHooks(nullptr);
    ShellSetSaveHooks(nullptr);
    ShellSetSoundHooks(nullptr);
    ShellSetAdvertHooks(nullptr);
    ShellSetControllerHooks(nullptr);
    ShellSetMissionHooks(nullptr);
    ShellSetAiHooks(nullptr);
}

// The stage wrappers hold the null test, so code that draws can call them without a renderer. Each
// entry is tested on its own, so a provider that fills stageBegin should fill stageEnd too.
void RenderStageBegin(int a, int b, int flag) {
    if (g_shellRender.stageBegin) g_shellRender.stageBegin(a, b, flag);
}

void RenderStageEnd() {
    if (g_shellRender.stageEnd) g_shellRender.stageEnd();
}

// The hook takes an argument, which this wrapper fixes at 0.
void RenderStageReset() {
    if (g_shellRender.stageReset) g_shellRender.stageReset(0);
}

void RenderClear(u32 flags, u32 colour, f32 depth) {
    if (g_shellRender.clear) g_shellRender.clear(flags, colour, depth);
}

// Writes the defaults before asking the hook, so out is completely filled even without a HUD, and
// a hook may set just the fields it changes. out must not be null.
void ShellFadeQuery(ShellFadeState* out) {
    *out = ShellFadeState{0.0f, 0, 0, 1.0f};
    if (g_shellHud.fadeState) g_shellHud.fadeState(out);
}
