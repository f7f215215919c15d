// The HUD's GUI queries and draw actions (see hudgui.h).
#include "game/hud/hudgui.h"

#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudmessages.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/indicator.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/reticle.h"
#include "game/hud/windows/drawpieces.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "game/hud/base/guiwindowfader.h"
#include "game/hud/base/hudview.h"
#include "game/hud/windows/healthwindows.h"
#include "gameapi/gui/guielements.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Feeds the GUI from the state the HUD keeps and carries button presses back to it. Queries write
// a text pointer, a style pointer or a float into the slot the GUI passes; actions draw a panel
// inside an element or move a window's step on. Windows are looked up afresh through
// g_hud.windowList on each call, so no window pointer is held between frames, and a query whose
// window is missing leaves the slot as it was. HudRegisterGuiFunctions ties these functions to the
// names used by GUI files.
HUDWindowList* List() { return g_hud.windowList; }

// Stores the pointer itself, not the characters, so the text must stay valid for as long as the
// element reads it. A null text is stored too, unlike a null style in WriteStyle.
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
    // With no slot the value goes to the element's own alpha, so a null slot is a valid call here,
    // while WriteFloat ignores it.
    if (!g_guiManager || !w) return;
    *(value ? static_cast<f32*>(value) : &w->alpha) = alpha;
}
void GetHudMsgAlpha(GuiWindow* w, void* value, s32) { WriteAlpha(w, value, g_hudMessages.alpha[0]); }
void GetHudMsgAlpha2(GuiWindow* w, void* value, s32) { WriteAlpha(w, value, g_hudMessages.alpha[1]); }
void GetTimerText(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    // The slot points into the window's own text, so later changes to that text show without
    // another copy being made.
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
    // Without a style for the current response the element keeps the styles it has.
    if (!r || !r->responseStyle) return;
    GuiStyle** slots = static_cast<GuiStyle**>(value);
    // The slot is the start of four consecutive style pointers and all four get the same style; a
    // slot with room for one, as WriteStyle expects, is not enough here.
    for (int i = 0; i < 4; ++i) slots[i] = r->responseStyle;
}

// A null style is not written, so the element goes on drawing with the style it had.
void WriteStyle(GuiWindow* w, void* value, GuiStyle* style) {
    if (g_guiManager && w && value && style) *static_cast<GuiStyle**>(value) = style;
}
void WriteFloat(GuiWindow* w, void* value, f32 v) {
    if (g_guiManager && w && value) *static_cast<f32*>(value) = v;
}
// Folds a missing list and a missing reticle into one null, so callers need a single test.
ReticleWindow* Reticle() { return List() ? List()->Reticle() : nullptr; }

void GetReticleInnerAlpha(GuiWindow* w, void* value, s32) {
    if (ReticleWindow* r = Reticle()) WriteAlpha(w, value, r->innerAlpha);
}
void GetReticleOuterAlpha(GuiWindow* w, void* value, s32) {
    if (ReticleWindow* r = Reticle()) WriteAlpha(w, value, r->outerAlpha);
}
// Constant full alpha, written even when there is no reticle window, unlike the inner and outer
// alphas.
void GetReticleHealthAlpha(GuiWindow* w, void* value, s32) { WriteAlpha(w, value, 1.0f); }
void GetReticleStyle(GuiWindow* w, void* value, s32) {
    if (ReticleWindow* r = Reticle()) WriteStyle(w, value, r->style);
}
void GetTargetHintX(GuiWindow* w, void* value, s32) {
    VuVec p;
    // The position comes as a pair; this query keeps x and GetTargetHintY asks again for y. The
    // checks on element and slot are left to WriteFloat.
    g_hud.TargetHintPosition(&p);
    WriteFloat(w, value, p.x);
}
void GetTargetHintY(GuiWindow* w, void* value, s32) {
    VuVec p;
    g_hud.TargetHintPosition(&p);
    WriteFloat(w, value, p.y);
}
void GetCaptionText(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    if (SpeechHeadWindow* s = List()->SpeechHead()) WriteText(value, static_cast<const char*>(s->text));
}
void GetMissionFailedTitle(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !List()) return;
    if (MissionFailedWindow* f = List()->MissionFailed()) WriteText(value, static_cast<const char*>(f->titleText));
}
void GetHubTextStyle(GuiWindow* w, void* value, s32) {
    // The conditional yields null when there is no list, so one test covers both the list and the
    // window.
    if (HubTextWindow* h = List() ? List()->HubText() : nullptr) WriteStyle(w, value, h->fader.style);
}
void GetMissionFailedTitleStyle(GuiWindow* w, void* value, s32) {
    if (MissionFailedWindow* f = List() ? List()->MissionFailed() : nullptr) WriteStyle(w, value, f->fader.style);
}
void GetFadeStyle(GuiWindow* w, void* value, s32) {
    // The fade window hangs directly on g_hud, so this works without a window list.
    if (g_hud.fadeWindow) WriteStyle(w, value, g_hud.fadeWindow->style);
}
void GetHudStyle(GuiWindow* w, void* value, s32) { WriteStyle(w, value, g_hud.hudStyle); }
void GetLevelGabiScoreText(GuiWindow* w, void* value, s32) {
    if (g_guiManager && w) WriteText(value, g_hud.levelScoreText);
}
void GetTimeStamp(GuiWindow* w, void* value, s32) { WriteFloat(w, value, 0.0f); }
// The timer's place is the fixed point (31, 72), given by this query and the next.
void GetTimerWindowX(GuiWindow* w, void* value, s32) { WriteFloat(w, value, 31.0f); }
void GetTimerWindowY(GuiWindow* w, void* value, s32) { WriteFloat(w, value, 72.0f); }
// Half a turn a second: one cycle every 2 s.
u16 g_throbPhase = 0;
void GetThrob(GuiWindow* w, void* value, s32) {
    if (!g_guiManager || !w || !value) return;
    // A full turn is 65536 steps and the u16 wraps by itself. At 1/60 s a frame the phase moves
    // 546 steps, so about 120 frames make a cycle. Every call advances the one shared phase, so
    // the stated rate holds for one reading per frame. The sine is then moved from -1..1 to 0..1.
    g_throbPhase = (u16)(g_throbPhase + (int)(g_hudPrevFrameTime * 32768.0f));
    *static_cast<f32*>(value) = (VxAngSin((VxAngle)g_throbPhase) + 1.0f) * 0.5f;
}

// ---- draw actions ----

void HintPoint(f32* x, f32* y) {
    // One lookup serves both coordinates for the panels that are drawn relative to the hint.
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
    // The hint point is passed along with the element, since the panel's drawing takes both.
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

void DrawReticle(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w) return;
    ReticleWindow* r = Reticle();
    if (!r) return;
    // Glide runs once, ahead of the layers, so the inner, outer and health parts are drawn after
    // the same movement step.
    r->Glide();
    if (g_reticle.drawInner) r->DrawInner(w);
    if (g_reticle.drawOuter) r->DrawOuter(w);
    // The health part is drawn in the child element of this name, not in the reticle's own
    // element.
    if (g_reticle.drawHealth) r->DrawHealth(w->FindChild("reticle_health"));
}
void LevelCompleteContinuePressed(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w || !List()) return;
    // The press sets step 11; LevelCompleteScreenClosed sets 13 once the screen has closed. The
    // two numbers keep the press and the end of the closing apart.
    if (LevelCompleteWindow* l = List()->LevelComplete()) l->step = 11;
    // The pressed element may sit deep inside the screen, so the climb goes to the root, and the
    // root is what gets closed. A root that is already closed is left alone.
    GuiWindow* top = w;
    while (top->parent) top = top->parent;
    if (top->IsOpen()) top->Open(0);
}
void LevelCompleteScreenClosed(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w || !List()) return;
    if (LevelCompleteWindow* l = List()->LevelComplete()) l->step = 13;
}
void SubMissionCompleteContinuePressed(GuiWindow* w, const GuiArg&) {
    if (!g_guiManager || !w || !List()) return;
    // This press goes straight to step 13 and does not close the window here, unlike the level
    // complete button.
    if (SubMissionCompleteWindow* s = List()->SubMissionComplete()) s->step = 13;
}
void MissionPreviewAccept(GuiWindow* w, const GuiArg&) {
    // Accepting clears the mission panel's flag on the HUD, so no window list is needed.
    if (g_guiManager && w) g_hud.SetFlag((s32)HUD_BIT_MISSION_PANEL, 0);
}

}  // namespace

// The strings are what GUI files bind, so they must stay as they are even where the function is
// spelled differently: GetHudMsg is registered as GetHUDMsg.
void HudRegisterGuiFunctions() {
    if (!g_guiManager) return;
    // Brings in the radar, health, dialog and other draw functions as well, so callers need just
    // this one registration call.
    HudRegisterDrawActions();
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
    GuiRegisterAction("DrawReticle", DrawReticle);
    GuiRegisterAction("LevelCompleteContinuePressed", LevelCompleteContinuePressed);
    GuiRegisterAction("LevelCompleteScreenClosed", LevelCompleteScreenClosed);
    GuiRegisterAction("SubMissionCompleteContinuePressed", SubMissionCompleteContinuePressed);
    GuiRegisterAction("MissionPreviewAccept", MissionPreviewAccept);
    GuiRegisterQuery("GetReticleInnerAlpha", GetReticleInnerAlpha);
    GuiRegisterQuery("GetReticleOuterAlpha", GetReticleOuterAlpha);
    GuiRegisterQuery("GetReticleHealthAlpha", GetReticleHealthAlpha);
    GuiRegisterQuery("GetReticleStyle", GetReticleStyle);
    GuiRegisterQuery("GetTargetHintX", GetTargetHintX);
    GuiRegisterQuery("GetTargetHintY", GetTargetHintY);
    GuiRegisterQuery("GetCaptionText", GetCaptionText);
    GuiRegisterQuery("GetMissionFailedTitle", GetMissionFailedTitle);
    GuiRegisterQuery("GetHubTextStyle", GetHubTextStyle);
    GuiRegisterQuery("GetMissionFailedTitleStyle", GetMissionFailedTitleStyle);
    GuiRegisterQuery("GetFadeStyle", GetFadeStyle);
    GuiRegisterQuery("GetHUDStyle", GetHudStyle);
    GuiRegisterQuery("GetLevelGABIScoreText", GetLevelGabiScoreText);
    GuiRegisterQuery("GetTimeStamp", GetTimeStamp);
    GuiRegisterQuery("GetTimerWindowX", GetTimerWindowX);
    GuiRegisterQuery("GetTimerWindowY", GetTimerWindowY);
    GuiRegisterQuery("GetThrob", GetThrob);
}
