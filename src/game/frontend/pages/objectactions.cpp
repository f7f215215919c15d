// objectactions: the GUI actions of the cube's objects and 3D texts.
//
// The plain forms of the object and text draws stand still while a
// cut-scene plays that the frontend did not start for a page turn; the
// "IncInCutscene" forms draw then too.
#include "game/frontend/pages/objectactions.h"

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubeobjects.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/text3d.h"
#include "game/frontend/menus/gamemenu.h"
#include "game/shell/controllerscreen.h"
#include "gameapi/gui/guiwindow.h"

namespace {

// The frontend when this draw may run now.
FrontEnd* Drawing(bool inCutScene) {
    FrontEnd* fe = GetFrontEnd();
    return fe && (inCutScene || !fe->ForeignCutScene()) ? fe : nullptr;
}

void Draw3DText(GuiWindow* w, const GuiArg&) { Text3DDrawSimple(GetFrontEnd(), w); }
void ProcessScale(GuiWindow* w, const GuiArg&) {
    if (FrontEnd* fe = Drawing(false)) CubeObjectsProcess(fe, w, 1);
}
void ProcessNoScale(GuiWindow* w, const GuiArg&) { CubeObjectsProcess(GetFrontEnd(), w, 0); }
void DrawText(GuiWindow* w, const GuiArg&) { Text3DDrawOnObject(Drawing(false), w); }
void DrawTextInCutscene(GuiWindow* w, const GuiArg&) { Text3DDrawOnObject(Drawing(true), w); }
void InitialiseButton(GuiWindow* w, const GuiArg&) { CubeObjectsInitialise(GetFrontEnd(), w); }
// The prompt bar over the cube, on the right in white: accept once the bar
// has been drawn (a selected window that takes no accept clears the mark),
// back while a page is stacked, left and right until the bar is first drawn.
void DrawPromptBar(FrontEnd* fe) {
    if (!fe || !fe->Test(FE_ENTERED) || ControllerScreenIsActive()) return;
    const int drawn = fe->Test(FE_PROMPT_DRAWN) ? 1 : 0;
    GameMenuDrawPrompts(drawn, fe->pageTop >= 0 ? 1 : 0, 1 - drawn, 1, 255, 255, 255, 255);
    fe->Set(FE_PROMPT_DRAWN);
}
void DrawDeferredSpecials(GuiWindow*, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    DeferredFlush(fe);
    DrawPromptBar(fe);
}

void DrawSpinningText(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    if (fe && fe->Test(FE_CONSTRUCTED)) Text3DDrawSpinning(fe, w);
}
void DrawSpinningTextInCutscene(GuiWindow* w, const GuiArg&) { Text3DDrawSpinning(GetFrontEnd(), w); }

void RequestResetSpinningText(GuiWindow*, const GuiArg&) {
    if (FrontEnd* fe = GetFrontEnd()) fe->Set(FE_RELEASE_TEXT);
}

void SetTextStyle(GuiWindow* w, const GuiArg& a) { Text3DSetStyle(w, GuiArgText(a)); }
void Draw3DObjects(GuiWindow* w, const GuiArg&) { CubeObjectsDraw(Drawing(false), w); }
void Draw3DObjectsInCutscene(GuiWindow* w, const GuiArg&) { CubeObjectsDraw(Drawing(true), w); }
void SetupListInfo(GuiWindow* w, const GuiArg&) { ListInfoSetup(GetFrontEnd(), w); }
void RegisterSelection(GuiWindow* w, const GuiArg&) { SelectionRegister(GetFrontEnd(), w); }
void OverrideMaterial(GuiWindow* w, const GuiArg& a) { CubeObjectsDrawPicture(Drawing(false), w, IntOfArg(a)); }
void OverrideMaterialInCutscene(GuiWindow* w, const GuiArg& a) {
    CubeObjectsDrawPicture(Drawing(true), w, IntOfArg(a));
}
void GetSelection(GuiWindow* w, const GuiArg&) { SelectionRestore(GetFrontEnd(), w); }
void SetSelection(GuiWindow* w, const GuiArg&) { SelectionRemember(GetFrontEnd(), w); }

const GameGuiActionRow kActions[] = {
    {"Draw3DText", Draw3DText},
    {"FrontEndProcess3DTextScale", ProcessScale},
    {"FrontEndProcess3DTextNoScale", ProcessNoScale},
    {"FrontEndDraw3DText", DrawText},
    {"FrontEndDraw3DTextIncInCutscene", DrawTextInCutscene},
    {"InitialiseButton", InitialiseButton},
    {"DrawDeferredSpecials", DrawDeferredSpecials},
    {"DrawSpinningText", DrawSpinningText},
    {"RequestResetSpinningText", RequestResetSpinningText},
    {"SetTextStyle", SetTextStyle},
    {"Draw3DObjects", Draw3DObjects},
    {"Draw3DObjectsIncInCutscene", Draw3DObjectsInCutscene},
    {"SetupListInfo", SetupListInfo},
    {"RegisterSelection", RegisterSelection},
    {"OverrideMaterialWithImage", OverrideMaterial},
    {"OverrideMaterialWithImageIncInCutscene", OverrideMaterialInCutscene},
    {"GetSelection", GetSelection},
    {"SetSelection", SetSelection},
    {"DrawSpinningTextIncInCutscene", DrawSpinningTextInCutscene},
};

}  // namespace

const GameGuiRows g_cubeObjectsGuiRows = {kActions, GameGuiRowCount(kActions), nullptr, 0};
