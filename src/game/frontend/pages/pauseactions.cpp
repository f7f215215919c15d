// pauseactions: the pause menu and mission actions.
//
// Each action is called with the window whose button was accepted. Pausing
// and resuming go through the HUD's pause switch (absent while the HUD has
// no pause screen: the game then stays as it is), mission state through the
// play state, level changes through the level request. Quitting a level
// goes back to the frontend after the exit count-down, by way of a save
// point, so that the game manager autosaves or offers the save menu first.
#include "game/frontend/pages/pauseactions.h"

#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/reticle.h"
#include "game/shell/aihooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmenu.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/musicmanager.h"
#include "pc/musicplayer.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr f32 kQuitLevelDelay = 2.0f;

void SetPause(int pause, int page) {
    if (g_shellHud.setPause) g_shellHud.setPause(pause, page);
}
void CloseRoot(GuiWindow* w) {
    if (GuiWindow* root = GuiGetRootWindow(w)) root->Open(0);
}
void CloseNamed(const char* name) {
    if (GuiWindow* w = g_guiManager ? g_guiManager->FindWindowInBanks(name) : nullptr) w->Open(0);
}

void ResumeGame(GuiWindow* w, const GuiArg&) {
    CloseRoot(w);
    SetPause(0, 0);
}

void RestartLevel(GuiWindow* w, const GuiArg&) {
    g_levelState.resetRequest = 1;
    CloseRoot(w);
    SetPause(0, 0);
}

void QuitMission(GuiWindow* w, const GuiArg&) {
    CloseRoot(w);
    g_gameState.RequestQuitMission();
    SetPause(0, 0);
}

void QuitLevel(GuiWindow* w, const GuiArg&) {
    g_levelState.levelExitDelay = kQuitLevelDelay;
    SetPause(0, 0);
    CloseRoot(w);
    if (g_guiManager) g_guiManager->OpenWindow("BlackScreen", 1);
    SaveData& s = g_saveData;
    s.saveRequest = 1;
    s.state = SAVE_STATE_REQUESTED;
    s.savePointWait = 1;
    // The request sets its own short fade; the quit keeps its count-down.
    if (LevelRequestByName("FrontEnd")) g_levelState.levelExitDelay = kQuitLevelDelay;
    // A fade under way is left to end on its own.
    if (!MusicFading()) AudioStopMusic();
}

void LevelSelect(GuiWindow* w, const GuiArg&) {
    const int i = w ? w->GetIndex() : -1;
    if (i >= 0 && i < LEVEL_MENU_ROWS) LevelRequestByName(g_levelMenu[i].levelName);
    if (g_guiManager) g_guiManager->CloseAllExcept(nullptr);
    SetPause(0, 0);
}

void MissionSelect(GuiWindow* w, const GuiArg&) {
    const int i = w ? w->GetIndex() : 0;
    const LevelMenuRow* e = g_currentLevel ? LevelMenuFind(g_currentLevel->name) : nullptr;
    if (e && e->missionTitles && e->missionCount > 0 && VxStrICmp(e->missionTitles[0], "WorkInProgress") != 0) {
        if (g_shellAi.levelMessageSet) g_shellAi.levelMessageSet("MissionMessage", (f32)(i + 1));
        if (g_shellAi.levelCharacterSetState) g_shellAi.levelCharacterSetState("Level1", "SkipLevel");
    }
    CloseNamed("MissionSelectMenu");
    SetPause(0, 0);
}

void MissionSelectAccept(GuiWindow*, const GuiArg&) {
    g_gameState.AcceptMissionOffer();
    SetPause(1, 3);
}

void MissionSelectDecline(GuiWindow*, const GuiArg&) {
    g_gameState.ClearMissionOffer();
    SetPause(1, 3);
}

void SetLevelComplete(GuiWindow*, const GuiArg&) {
    g_hud.ShowLevelComplete(1);
    CloseNamed("DebugOptionsMenu");
    SetPause(0, 0);
}

void DrawReticleHealth(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w || !g_hud.windowList) return;
    if (ReticleWindow* r = g_hud.windowList->Reticle()) r->DrawHealth(w);
}

const GameGuiActionRow kActions[] = {
    {"ResumeGame", ResumeGame},
    {"RestartLevel", RestartLevel},
    {"QuitMission", QuitMission},
    {"QuitLevel", QuitLevel},
    {"LevelSelect", LevelSelect},
    {"MissionSelect", MissionSelect},
    {"MissionSelectAccept", MissionSelectAccept},
    {"MissionSelectDecline", MissionSelectDecline},
    {"SetLevelComplete", SetLevelComplete},
    {"DrawReticleHealth", DrawReticleHealth},
};

}  // namespace

const GameGuiRows g_pauseActionsGuiRows = {kActions, GameGuiRowCount(kActions), nullptr, 0};
