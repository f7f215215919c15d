// cubeactions: the cube menu's GUI actions.
//
// Each is called with the window whose event fired and the binding's
// argument: a page (the window the binding resolved, else the window the
// text names), a cut-scene name or a list of names. An action that needs a
// page does nothing without one; every action does nothing while the
// frontend cannot be made (between levels, during a load).
#include "game/frontend/pages/cubeactions.h"

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/frontend.h"
#include "gameapi/gui/guiwindow.h"

namespace {

// GetFrontEnd may return null, and these one-line actions pass that on unchecked, leaving the test
// to the Cube function they call.
void PlayCutscene(GuiWindow* w, const GuiArg& a) { CubePlayCutscene(GetFrontEnd(), w, GuiArgText(a)); }
void PlayCutsceneInWide(GuiWindow* w, const GuiArg& a) { CubePlayCutsceneInWide(GetFrontEnd(), w, GuiArgText(a)); }
void ProcessCubeMovement(GuiWindow* w, const GuiArg&) { CubeProcess(GetFrontEnd(), w); }
void InitialiseCubeMatrix(GuiWindow* w, const GuiArg&) { CubeInitialiseMatrix(GetFrontEnd(), w); }
void RequestClose(GuiWindow* w, const GuiArg&) { CubeRequestClose(GetFrontEnd(), w); }

void RequestChangePage(GuiWindow* w, const GuiArg& a) {
    // An argument that resolves to no window ends the action here, so CubeRequestChangePage gets a
    // real target.
    if (GuiWindow* target = WindowOfArg(a)) CubeRequestChangePage(GetFrontEnd(), w, target);
}

void RequestBackout(GuiWindow* w, const GuiArg&) { CubeRequestBackout(GetFrontEnd(), w); }
// Unlike RequestChangePage, this hands on the resolved window even when it is null.
void RequestAddPage(GuiWindow*, const GuiArg& a) { CubeRequestAddPage(GetFrontEnd(), WindowOfArg(a)); }

void CubeShutdown(GuiWindow*, const GuiArg&) {
    // Raises a flag on the frontend and returns; no shutting down happens inside the GUI event
    // itself.
    if (FrontEnd* fe = GetFrontEnd()) fe->Set(FE_SHUT_DOWN);
}

// Works from the binding's text alone and asks for neither the window nor the frontend.
void EnableSpecial(GuiWindow*, const GuiArg& a) { CubeEnableSpecials(GuiArgText(a)); }

void StartPressedChangePage(GuiWindow* w, const GuiArg& a) { CubeStartPressed(GetFrontEnd(), w, WindowOfArg(a)); }
void PlayChildCut(GuiWindow* w, const GuiArg&) { CubePlayChildCut(GetFrontEnd(), w); }

// Both story actions end in RequestChangePage with the same argument and differ in the faction
// flag they leave behind.
void ActivateStory(GuiWindow* w, const GuiArg& a, bool factionA) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    // The flag is written before the page is requested, so whatever handles the request already
    // finds the chosen faction. It is cleared as well as set, or an earlier choice of faction A
    // would stick. The flag changes even when the argument names no page.
    if (factionA) fe->Set(FE_FACTION_A);
    else fe->Clear(FE_FACTION_A);
    RequestChangePage(w, a);
}
void ActivateLumrStory(GuiWindow* w, const GuiArg& a) { ActivateStory(w, a, true); }
void ActivateMrviStory(GuiWindow* w, const GuiArg& a) { ActivateStory(w, a, false); }

void RequestCutscene(GuiWindow* w, const GuiArg& a) { CubeRequestCutscene(GetFrontEnd(), w, GuiArgText(a)); }
void EnterFrontEnd(GuiWindow*, const GuiArg&) { CubeEnter(GetFrontEnd()); }
// Has no logic of its own: the script's argument decides which page continues the game.
void ContinueGame(GuiWindow* w, const GuiArg& a) { RequestChangePage(w, a); }
void GoToLevelSelectIfNeeded(GuiWindow* w, const GuiArg&) { CubeGoToLevelSelectIfNeeded(GetFrontEnd(), w); }

// Stores the wanted mode for the frontend to pick up later; a second call before that replaces the
// first.
void ScrollTo(s32 mode) {
    if (FrontEnd* fe = GetFrontEnd()) fe->nextScrollMode = mode;
}
void ScrollBackOn(GuiWindow*, const GuiArg&) { ScrollTo(FE_SCROLL_ON); }
void ScrollOffTop(GuiWindow*, const GuiArg&) { ScrollTo(FE_SCROLL_OFF); }

// GUI scripts bind by the text in the first column. A C++ function can be renamed freely, but a
// changed string cuts off the scripts that use it.
const GameGuiActionRow kActions[] = {
    {"PlayCutscene", PlayCutscene},
    {"PlayCutsceneInWide", PlayCutsceneInWide},
    {"ProcessCubeMovement", ProcessCubeMovement},
    {"InitialiseCubeMatrix", InitialiseCubeMatrix},
    {"RequestClose", RequestClose},
    {"RequestChangePage", RequestChangePage},
    {"RequestBackout", RequestBackout},
    {"RequestAddPage", RequestAddPage},
    {"CubeShutdown", CubeShutdown},
    {"EnableSpecial", EnableSpecial},
    {"StartPressedChangePage", StartPressedChangePage},
    {"PlayChildCut", PlayChildCut},
    {"ActivateLumrStory", ActivateLumrStory},
    {"ActivateMrviStory", ActivateMrviStory},
    {"RequestCutscene", RequestCutscene},
    {"EnterFrontEnd", EnterFrontEnd},
    {"ContinueGame", ContinueGame},
    {"GoToLevelSelectIfNeeded", GoToLevelSelectIfNeeded},
    {"ScrollBackOn", ScrollBackOn},
    {"ScrollOffTop", ScrollOffTop},
};

}  // namespace

// The null pointer and 0 are the query half of the table: the cube menu registers actions and no
// queries.
const GameGuiRows g_cubeMenuGuiRows = {kActions, GameGuiRowCount(kActions), nullptr, 0};
