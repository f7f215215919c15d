#pragma once
// The game's functions for GUI scripts, registered by name once a program
// run: every action first, then every query, after the GUI's own and
// before any script is loaded (the run loop calls it through the shell's
// frontend hooks, between GuiManager::Create and GuiManager::Clear).
//
// How a module adds its functions (the rows live with their code, so the
// modules never share one list of names):
//   1. In the module's own .cpp, a table of action rows and one of query
//      rows ({"ScriptName", Function}, in the module's registration order)
//      and one GameGuiRows value over them, declared in the module's header:
//          extern const GameGuiRows g_galleryGuiRows;
//   2. One line naming that value in kGameGuiTables (gameguifunctions.cpp),
//      in its place among the other modules. Nothing else changes.
// The HUD (game/hud, below this folder) registers its own functions through
// its hook right after these (HudRegisterGuiFunctions).
// A name must be registered once only: a second registration of a name is
// refused with a warning (the GUI would bind the first).
//
// Eleven names are bound to one function that does nothing (a query leaves
// its output as it was); they are this module's own rows.
#include "game/frontend/base/guirows.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiManager;

void RegisterGameGuiActions(GuiManager* manager);
void RegisterGameGuiQueries(GuiManager* manager);
// Both, for the shell's registration hook.
void RegisterGameGuiFunctions();

// The tables in registration order (tests).
int GameGuiTableCount();
const GameGuiRows* GameGuiTable(int index);
