// The HUD's GUI queries and draw actions (see hudgui.h).
#include "game/hud/hudgui.h"

#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudmessages.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/indicator.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"

namespace {

HUDWindowList* List() { return g_hud.windowList; }

void WriteText(void* value, const char* text) {
    if (value) *static_cast<const char**>(value) = text;
}

// ---- queries ----

void GetHudMsg(GuiWindow* w, void* value, s32) {
    if (g_guiManager && w) WriteText(value, g_hudMessages.text[0]);
}
void GetHudMsg2(GuiWindow* w, void* value, s32) {
    if (g_guiManager && w) WriteText(value, g_hudMessages.text[1]);
}
// The element's alpha field (the value the GUI hands the query).
void WriteAlpha(GuiWindow* w, void* value, f32 alpha) {
    if (!g_guiManager || !w) return;
    *(value ? static_cast<f32*>(value) : &w->alpha) = alpha;
}
void GetHudMsgAlpha(GuiWindow* w, void* value, s32) { WriteAlpha(w, value, g_hudMessages.alpha[0]); }
void GetHudMsgAlpha2(GuiWindow* w, void* value, s32) { WriteAlpha(w, value, g_hudMessages.alpha[1]); }
void GetTimerText(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    if (MissionTimerWindow* t = List()->Timer()) WriteText(value, t->text);
}
void GetGabiScoreText(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    if (GabiScoreWindow* s = List()->GabiScore()) WriteText(value, s->text);
}
void GetSubMissionItemCount(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    if (SubMissionCounterWindow* c = List()->SubMissionCounter()) WriteText(value, c->text);
}
void GetMissionItemPanelText(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    if (MissionItemPanelWindow* p = List()->MissionItem()) WriteText(value, p->text);
}
void GetResponseStyle(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List() || !value) return;
    ResponseMeterWindow* r = List()->ResponseMeter();
    if (!r || !r->responseStyle) return;
    GuiStyle** slots = static_cast<GuiStyle**>(value);
    for (int i = 0; i < 4; ++i) slots[i] = r->responseStyle;
}

// ---- draw actions ----

void HintPoint(f32* x, f32* y) {
    VuVec hint;
    g_hud.TargetHintPosition(&hint);
    *x = hint.x;
    *y = hint.y;
}

void DrawTimer(GuiWindow* w, const GuiArg&) {
    if (g_guiManager && w && List())
        if (MissionTimerWindow* t = List()->Timer()) t->DrawTimer(w);
}
void DrawMissionItemPanel(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w || !List()) return;
    MissionItemPanelWindow* p = List()->MissionItem();
    if (!p) return;
    f32 x, y;
    HintPoint(&x, &y);
    p->Draw(w, x, y);
}
void DrawDestructionMeter(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w || !List()) return;
    DestructionMeterWindow* d = List()->Destruction();
    if (!d) return;
    f32 x, y;
    HintPoint(&x, &y);
    d->Draw(w, x, y);
}
void DrawOnScreenIndicator(GuiWindow* w, const GuiArg&) {
    if (g_guiManager && w && List())
        if (OnScreenIndicatorWindow* i = List()->Indicator()) i->Draw(w);
}
void RenderSpeedometer(GuiWindow* w, const GuiArg&) {
    if (g_guiManager && w && List())
        if (SpeedometerWindow* s = List()->Speedometer()) s->Render(w);
}
void DrawRewardHeads(GuiWindow* w, const GuiArg&) {
    if (g_guiManager && w && List())
        if (RewardHeadsWindow* r = List()->RewardHeads()) r->DrawHeads(w);
}
void DrawRewardHeadSlots(GuiWindow* w, const GuiArg&) {
    if (g_guiManager && w && List())
        if (RewardHeadsWindow* r = List()->RewardHeads()) r->DrawSlots(w);
}

}  // namespace

void HudRegisterGuiFunctions() {
    if (!g_guiManager) return;
    GuiRegisterAction("DrawTimer", DrawTimer);
    GuiRegisterAction("DrawMissionItemPanel", DrawMissionItemPanel);
    GuiRegisterAction("DrawDestructionMeter", DrawDestructionMeter);
    GuiRegisterAction("DrawOnScreenIndicator", DrawOnScreenIndicator);
    GuiRegisterAction("RenderSpeedometer", RenderSpeedometer);
    GuiRegisterAction("DrawRewardHeads", DrawRewardHeads);
    GuiRegisterAction("DrawRewardHeadSlots", DrawRewardHeadSlots);
    GuiRegisterQuery("GetHUDMsg", GetHudMsg);
    GuiRegisterQuery("GetHUDMsg2", GetHudMsg2);
    GuiRegisterQuery("GetHudMsgAlpha", GetHudMsgAlpha);
    GuiRegisterQuery("GetHudMsgAlpha2", GetHudMsgAlpha2);
    GuiRegisterQuery("GetTimerText", GetTimerText);
    GuiRegisterQuery("GetGABIScoreText", GetGabiScoreText);
    GuiRegisterQuery("GetSubMissionItemCount", GetSubMissionItemCount);
    GuiRegisterQuery("GetMissionItemPanelText", GetMissionItemPanelText);
    GuiRegisterQuery("GetResponseStyle", GetResponseStyle);
}
