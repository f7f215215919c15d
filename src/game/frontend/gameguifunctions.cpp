// gameguifunctions: the registration of the game's GUI functions.
//
// The GUI looks names up in its action and query lists; the game appends
// its own once, after the GUI's built-in ones, module table by module
// table in the order of kGameGuiTables, all actions before all queries.
// Nothing is ever unregistered.
#include "game/frontend/gameguifunctions.h"

#include "game/frontend/pages/cheatentry.h"
#include "game/frontend/pages/cubeactions.h"
#include "game/frontend/pages/gallery.h"
#include "game/frontend/pages/menulists.h"
#include "game/frontend/pages/menupulse.h"
#include "game/frontend/pages/objectactions.h"
#include "game/frontend/pages/optionbuttons.h"
#include "game/frontend/pages/optionpages.h"
#include "game/frontend/pages/pauseactions.h"
#include "game/frontend/pages/screenfuncs.h"
#include "game/frontend/pages/storyactions.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Names kept for scripts written for features this game does not have.
void NothingAction(GuiWindow*, const GuiArg&) {}
void NothingQuery(GuiWindow*, void*, s32) {}

const GameGuiActionRow kNothingActions[] = {
    {"FEToggleSixaxis", NothingAction},     {"FEGetSixaxis", NothingAction},
    {"ToggleCameraInverted", NothingAction}, {"DrawChapterEnterScreen", NothingAction},
    {"DrawGABIMsgText", NothingAction},
};
const GameGuiQueryRow kNothingQueries[] = {
    {"GetLoadingText", NothingQuery},        {"GetLastFile", NothingQuery},
    {"GetGABILumrHeadAlpha", NothingQuery},  {"GetGABIMrvHeadAlpha", NothingQuery},
    {"GetLoadingBackGround", NothingQuery},  {"FEGetSixaxisText", NothingQuery},
};
const GameGuiRows kNothingRows = {kNothingActions, GameGuiRowCount(kNothingActions), kNothingQueries,
                                  GameGuiRowCount(kNothingQueries)};

// Every module's rows, in registration order; a module adds one line.
const GameGuiRows* const kGameGuiTables[] = {
    &g_cubeMenuGuiRows,
    &g_cubeObjectsGuiRows,
    &g_storyGuiRows,
    &g_menuPulseGuiRows,
    &g_galleryGuiRows,
    &g_cheatEntryGuiRows,
    &g_optionButtonsGuiRows,
    &g_pauseActionsGuiRows,
    &g_menuListsGuiRows,
    &g_optionPagesGuiRows,
    &g_screenFuncsGuiRows,
    &kNothingRows,
};

}  // namespace

void RegisterGameGuiActions(GuiManager* manager) {
    if (!manager) return;
    for (const GameGuiRows* t : kGameGuiTables)
        for (s32 i = 0; i < t->actionCount; ++i) {
            const GameGuiActionRow& row = t->actions[i];
            if (manager->FindAction(row.name)) {
                VX_WARNING("GUI action %s is registered already: the second is left out", row.name);
                continue;
            }
            GuiRegisterAction(row.name, row.function);
        }
    manager->promptHook = GuiButtonPromptHook;
}

void RegisterGameGuiQueries(GuiManager* manager) {
    if (!manager) return;
    for (const GameGuiRows* t : kGameGuiTables)
        for (s32 i = 0; i < t->queryCount; ++i) {
            const GameGuiQueryRow& row = t->queries[i];
            if (manager->FindQuery(row.name)) {
                VX_WARNING("GUI query %s is registered already: the second is left out", row.name);
                continue;
            }
            GuiRegisterQuery(row.name, row.function);
        }
}

void RegisterGameGuiFunctions() {
    RegisterGameGuiActions(g_guiManager);
    RegisterGameGuiQueries(g_guiManager);
}

int GameGuiTableCount() { return (int)(sizeof kGameGuiTables / sizeof kGameGuiTables[0]); }

const GameGuiRows* GameGuiTable(int index) {
    return index >= 0 && index < GameGuiTableCount() ? kGameGuiTables[index] : nullptr;
}
