// cheatentry: cheat entry at the frontend.
//
// The codes, the rolling history of presses and the cheats' effects are
// the shell's (game/shell/cheats.h), shared with the start screen's entry
// step; here the frontend's GUI scripts feed the same history, and a cheat
// applied with announcement flashes the screen. At most one press counts a
// frame: left before right before up before down.
#include "game/frontend/pages/cheatentry.h"

#include "game/frontend/cube/frontend.h"
#include "game/shell/cheats.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"

namespace {

void ProcessCheats(GuiWindow*, const GuiArg&) { CheatInput(&g_cheatState); }

const GameGuiActionRow kActions[] = {
    {"ProcessCheats", ProcessCheats},
};

}  // namespace

void FrontEndCheatNotice(int red) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    if (g_guiManager) g_guiManager->OpenWindow(red ? "FlashRed" : "Flash", 1);
    GuiMenuSound("UnLock");
    fe->Set(FE_CHEAT_SHOWN);
}

const GameGuiRows g_cheatEntryGuiRows = {kActions, GameGuiRowCount(kActions), nullptr, 0};
