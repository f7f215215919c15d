// The HUD's entry points for game code (declared in hud.h, whose opening
// comment says how each folder calls them). Each sets the fields of one HUD
// window and its bit in the requested word; the window shows itself at the
// next HUD::Update. A window the list could not make is passed over.
#include <cstdio>

#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/indicator.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/radarwindow.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/d3dcore.h"

namespace {

// Calls one getter of the window list and returns null both when there is no list yet and when the
// getter itself returns null. Callers therefore need a single check before they touch the window.
template <typename T>
T* Slot(T* (HUDWindowList::*get)() const) {
    return g_hud.windowList ? (g_hud.windowList->*get)() : nullptr;
}

constexpr u32 kHudSaveCaptureWidth = 256;

// The ally getter takes a panel number, so it cannot go through Slot. The result is null for a
// missing list and for a number that has no panel.
AllyHealthWindow* Ally(s32 panel) { return g_hud.windowList ? g_hud.windowList->Ally(panel) : nullptr; }

}  // namespace

// ---- sub-missions and offers ------------------------------------------------------------

void HUD::SetOfferKind(u32 kindHash) {
    // The subtraction is unsigned, so a hash below the first kind wraps to a huge value and fails
    // the same comparison as one above the range. First + 2 gives kind 2; first - 1 gives
    // 0xFFFFFFFF and leaves offerKind as it was.
    const u32 k = kindHash - kHudOfferKindFirst;
    if (k < (u32)kHudOfferKinds) offerKind = (s32)k;
}

// Undoes what an offer set up: the offer mark, the screen's bit, the counter's show field, the
// menu sounds, the pause request and the screen byte. The counter's own bit,
// HUD_BIT_SUBMISSION_COUNTER, is not touched.
void HUD::EndSubMissionOffer() {
    offer = 0;
    SetFlag((s32)HUD_BIT_SUBMISSION_SCREEN, 0);
    if (SubMissionCounterWindow* w = Slot(&HUDWindowList::SubMissionCounter)) w->show = 0;
    if (g_guiManager) g_guiManager->flags |= kGuiMenuSounds;
    LevelStateRequestPause(0);
    screen = 0;
}

// The window is prepared through Setup or told to hide, then the bit follows on. The bit changes
// even when the window is missing.
void HUD::ShowSubMissionCounter(u8 on, u8 hold) {
    SubMissionCounterWindow* w = Slot(&HUDWindowList::SubMissionCounter);
    if (on) {
        if (w) w->Setup(hold);
    } else if (w) {
        w->show = 0;
    }
    SetFlag((s32)HUD_BIT_SUBMISSION_COUNTER, on);
}

// Returns 0 for a missing window as well as for a window at step 0, so the two cannot be told
// apart. The other step getters work the same way.
s32 HUD::SubMissionCompleteStep() const {
    const SubMissionCompleteWindow* w = Slot(&HUDWindowList::SubMissionComplete);
    return w ? w->step : 0;
}

// ---- timer, ammo, gauge, radar ----------------------------------------------------------

void HUD::ShowTimer(f32 seconds, u8 countUp, u8 showHundredths) {
    // The bit is set before the window is looked up, so the request stands even if there is no
    // timer window.
    SetFlag((s32)HUD_BIT_TIMER, 1);
    MissionTimerWindow* w = Slot(&HUDWindowList::Timer);
    if (!w) return;
    w->limit = seconds;
    w->countUp = countUp;
    w->hundredths = showHundredths;
    // Counting up starts at 0 and keeps seconds only as the limit; counting down starts at the
    // limit itself. ShowTimer(90, 0, 1) begins at 90, ShowTimer(30, 1, 0) at 0 with limit 30.
    w->current = countUp ? 0.0f : seconds;
    // Written last, because the text is made from the fields set above. It is then right before
    // the next update.
    w->WriteText();
}

// Changes the running value only. The limit stays, and nothing is clamped here, so a negative
// value takes time away.
void HUD::AddTimerTime(f32 seconds) {
    if (MissionTimerWindow* w = Slot(&HUDWindowList::Timer)) w->current += seconds;
}

void HUD::SetWeaponSlot(s32 slot) {
    if (AmmoCountWindow* w = Slot(&HUDWindowList::Ammo)) w->weaponSlot = slot;
}

void HUD::SetWeaponFlag(s32 flag) {
    if (AmmoCountWindow* w = Slot(&HUDWindowList::Ammo)) w->weaponFlag = flag;
}

// The window holds the complement of what the caller passes: 0.25 is stored as 0.75. The value is
// not clamped.
void HUD::SetGauge(f32 value) {
    if (GaugeWindow* w = Slot(&HUDWindowList::Gauge)) w->value = 1.0f - value;
}

// Mode 0 means hide and is not stored, so the last real mode stays in the window: after
// SetRadar(2) and SetRadar(0) the mode is still 2.
void HUD::SetRadar(u8 mode) {
    RadarWindow* w = Slot(&HUDWindowList::Radar);
    if (!w) return;
    if (mode) {
        w->mode = mode;
        w->hide = 0;
    } else {
        w->hide = 1;
    }
}

void HUD::ResetRadar() {
    if (RadarWindow* w = Slot(&HUDWindowList::Radar)) {
        w->word = 0;
        w->hide = 1;
    }
}

// ---- text screens -----------------------------------------------------------------------

bool HUD::ShowLevelZoneText(u8 on) {
    // Switching off clears only the bit; the window's timer and pending mark stay. False here
    // means that no text was started.
    if (!on) {
        SetFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT, 0);
        return false;
    }
    // A requested speech head wins over the zone text. Nothing has changed at this point, so the
    // caller can simply try again later.
    if (TestFlag((s32)HUD_BIT_SPEECH_HEAD)) return false;
    SetFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT, 1);
    if (LevelZoneTextWindow* w = Slot(&HUDWindowList::LevelZoneText)) {
        // Restarts the text from the beginning, even if an earlier one was still running.
        w->timer = 0.0f;
        w->pending = 1;
    }
    return true;
}

// Removes the zone text within this call, for the full screens that replace it. Clearing the bit
// alone would leave the pending mark set and the window open until a later update.
void HUD::TakeDownLevelZoneText() {
    LevelZoneTextWindow* w = Slot(&HUDWindowList::LevelZoneText);
    if (w) {
        w->pending = 0;
        // The 1 asks for closing at once, without the closing animation.
        HudClose(w->window, 1);
    }
    SetFlag((s32)HUD_BIT_LEVEL_ZONE_TEXT, 0);
}

void HUD::ShowHubText(u8 on, s32 step) {
    SetFlag((s32)HUD_BIT_HUB_TEXT, on);
    if (on) {
        screen = 1;
        if (HubTextWindow* w = Slot(&HUDWindowList::HubText)) {
            w->Start();
            // Written after Start, so the caller's step stands whatever Start puts there.
            w->step = step;
        }
    }
    screenClosed = on ? 0 : 1;
}

bool HUD::IsHubTextActive() const {
    const HubTextWindow* w = Slot(&HUDWindowList::HubText);
    return w && w->active;
}

s32 HUD::HubTextStep() const {
    const HubTextWindow* w = Slot(&HUDWindowList::HubText);
    return w ? w->step : 0;
}

s32 HUD::ChapterTextStep() const {
    const ChapterTextWindow* w = Slot(&HUDWindowList::ChapterText);
    return w ? w->step : 0;
}

s32 HUD::ChapterCompleteStep() const {
    const ChapterCompleteWindow* w = Slot(&HUDWindowList::ChapterComplete);
    return w ? w->step : 0;
}

s32 HUD::MissionFailedStep() const {
    const MissionFailedWindow* w = Slot(&HUDWindowList::MissionFailed);
    return w ? w->step : 0;
}

// On starts the window, takes the zone text down and marks the screen as not closed. Off hands the
// HUD's fade window to Reset, which closes both of them within the call and does not wait for an
// update.
void HUD::ShowChapterText(u8 on) {
    SetFlag((s32)HUD_BIT_CHAPTER_TEXT, on);
    screen = on;
    ChapterTextWindow* w = Slot(&HUDWindowList::ChapterText);
    if (on) {
        if (w) w->Start();
        scoreSide = 1;
        TakeDownLevelZoneText();
        rewardDisplay[0] = 0;
        screenClosed = 0;
    } else {
        // The chapter text goes at once.
        if (w) w->Reset(fadeWindow);
        screenClosed = 1;
    }
}

// The capture comes before any HUD state changes and runs for on and off alike. The zoneText byte
// is set with on and is not cleared by off.
void HUD::ShowChapterComplete(u8 on) {
    // The picture the next save file shows.
    VxPcCaptureScreen(kHudSaveCaptureWidth, 0);
    SetFlag((s32)HUD_BIT_CHAPTER_COMPLETE, on);
    screen = on;
    if (on) {
        TakeDownLevelZoneText();
        if (ChapterCompleteWindow* w = Slot(&HUDWindowList::ChapterComplete)) w->Start();
        if (GabiScoreWindow* w = Slot(&HUDWindowList::GabiScore)) w->ClearText();
        zoneText = 1;
    }
    screenClosed = on ? 0 : 1;
}

void HUD::ShowSubMissionComplete(u8 on) {
    // This bit is the top one of 32. The cast makes it negative, and widening it to the 64-bit
    // word extends the sign, so bits 31 to 63 are set and cleared together.
    SetFlag((s32)HUD_BIT_SUBMISSION_COMPLETE, on);
    screen = on;
    if (on) {
        TakeDownLevelZoneText();
        if (SubMissionCompleteWindow* w = Slot(&HUDWindowList::SubMissionComplete)) w->Start();
        zoneText = 1;
    }
    screenClosed = on ? 0 : 1;
}

void HUD::ShowLevelComplete(u8 on) {
    SetFlag((s32)HUD_BIT_LEVEL_COMPLETE, on);
    screen = on;
    // Off ends here with only the bit and the screen byte changed; unlike the other complete
    // screens, it leaves screenClosed alone.
    if (!on) return;
    if (LevelCompleteWindow* w = Slot(&HUDWindowList::LevelComplete)) w->Reset();
    if (GabiScoreWindow* w = Slot(&HUDWindowList::GabiScore)) w->ClearText();
    TakeDownLevelZoneText();
    screenClosed = 0;
}

void HUD::ShowMissionFailed(s32 reason, u8 on) {
    // Replaces the whole requested word where the other screens change one bit. Only HUD_BIT_KEPT
    // survives from before; on adds the mission-failed bit, off adds the default set.
    SetRequested((Requested() & HUD_BIT_KEPT) | (on ? HUD_BIT_MISSION_FAILED : HUD_DEFAULT_SET));
    screen = on;
    if (on) {
        TakeDownLevelZoneText();
        if (MissionFailedWindow* w = Slot(&HUDWindowList::MissionFailed)) {
            // Set before Start, so the screen starts with the variant for this reason. With off
            // the reason is ignored.
            w->variant = reason;
            w->Start();
        }
    }
    screenClosed = on ? 0 : 1;
}

// ---- speech -----------------------------------------------------------------------------

void HUD::ShowSpeechHead(s32, const void* text, s32, f32) {
    // The text is only tested for null; it is not stored here, and the unnamed parameters are
    // unused. A null text leaves a running zone text alone.
    if (!text) return;
    // The head window and its text are the speech-head window's own; the
    // HUD marks the speech and ends a zone text at its next step.
    speech = 1;
    if (LevelZoneTextWindow* w = Slot(&HUDWindowList::LevelZoneText)) w->timer = 5.0f;
}

// ---- ally health and mission panels -----------------------------------------------------

void HUD::ShowAllyHealth(s32 character, s32 panel) {
    // Returning here also skips the offset step below, so an ignored call does not move the
    // mission item panel.
    if (hudOff || TestFlag((s32)HUD_BIT_MISSION_FAILED)) return;
    if (AllyHealthWindow* w = Ally(panel)) {
        w->Setup(character);
        // Reached only for a panel that has a window, so a wrong number sets no bit.
        SetFlag((s32)(panel == 1 ? HUD_BIT_ALLY_HEALTH_1 : HUD_BIT_ALLY_HEALTH_2), 1);
    }
    // Grows with each accepted call, whether the panel exists, is new or was already requested.
    // Two calls for the same panel move the mission item panel by two steps.
    missionItemOffset += kHudAllyPanelStep;
}

void HUD::SetAllyHealth(f32 health, s32 panel) {
    if (AllyHealthWindow* w = Ally(panel)) w->health = health;
}

// Adds the request bit and keeps the window's other flags.
void HUD::HitAllyHealth(s32 panel) {
    if (AllyHealthWindow* w = Ally(panel)) w->flags |= kAllyHitRequest;
}

// Character 0 is a real value for ShowAllyHealth, so a 0 from here does not prove that the panel
// is missing.
s32 HUD::AllyHealthCharacter(s32 panel) const {
    const AllyHealthWindow* w = Ally(panel);
    return w ? w->character : 0;
}

u8 HUD::AllyHealthVisible(s32 panel) const {
    const AllyHealthWindow* w = Ally(panel);
    return w ? w->visible : 0;
}

f32 HUD::AllyHealthValue(s32 panel) const {
    const AllyHealthWindow* w = Ally(panel);
    return w ? w->health : 0.0f;
}

f32 HUD::AllyHealthFlash(s32 panel) const {
    const AllyHealthWindow* w = Ally(panel);
    return w ? w->Flash() : 0.0f;
}

void HUD::SetDestructionPercent(f32 percent) {
    if (DestructionMeterWindow* w = Slot(&HUDWindowList::Destruction)) w->SetPercent(percent);
}

void HUD::PopDestructionMeter() {
    if (DestructionMeterWindow* w = Slot(&HUDWindowList::Destruction)) w->Pop();
}

// Only on resets the meter, so a new one starts from 0.00% while switching off keeps the last
// percentage.
void HUD::ShowDestructionMeter(u8 on) {
    if (on)
        if (DestructionMeterWindow* w = Slot(&HUDWindowList::Destruction)) w->Reset();
    SetFlag((s32)HUD_BIT_DESTRUCTION, on);
}

void HUD::ShowMissionItem(s32 kind) {
    // One of the three bits is enough to ignore the call.
    if (TestFlag((s32)(HUD_BIT_CHAPTER_COMPLETE | HUD_BIT_MISSION_FAILED | HUD_BIT_LEVEL_COMPLETE))) return;
    if (MissionItemPanelWindow* w = Slot(&HUDWindowList::MissionItem)) w->Setup(kind);
    // Set even when Setup does not know the kind; the panel then keeps its previous one.
    SetFlag((s32)HUD_BIT_MISSION_ITEM, 1);
}

void HUD::SetMissionItemMax(s32 max) {
    if (MissionItemPanelWindow* w = Slot(&HUDWindowList::MissionItem)) w->SetMax(max);
}

void HUD::SetMissionItemCount(s32 count) {
    if (MissionItemPanelWindow* w = Slot(&HUDWindowList::MissionItem)) w->SetCount(count);
}

void HUD::ShowSpeedometer(u8 on, u8 atOnce) {
    // Applies to off as well: while the HUD is off or the mission has failed, the speedometer's
    // bit keeps its value.
    if (hudOff || TestFlag((s32)HUD_BIT_MISSION_FAILED)) return;
    SetFlag((s32)HUD_BIT_SPEEDOMETER, on);
    // Without atOnce the bit is all that changes, and the window follows at the next update with
    // its animation.
    if (!atOnce) return;
    if (SpeedometerWindow* w = Slot(&HUDWindowList::Speedometer))
        if (w->window) w->window->SetOpenNow(on ? 1 : 0);
}

void HUD::SetIndicatorTarget(const VuVec& position) {
    if (OnScreenIndicatorWindow* w = Slot(&HUDWindowList::Indicator)) w->target = position;
}

// ---- reticle and target hint ------------------------------------------------------------

void HUD::SetReticleHint(u8 on) {
    if (ReticleWindow* w = Slot(&HUDWindowList::Reticle)) w->hint = on;
}

s32 HUD::ReticleMode() const {
    const ReticleWindow* w = Slot(&HUDWindowList::Reticle);
    return w ? w->mode : 0;
}

// Gives the reticle's point after clamping it to the hint rectangle, or 320, 240 without a reticle
// window. A point of 700, 500 becomes 592, 413. A null out is allowed and is returned, but the
// clamping still happens.
VuVec* HUD::TargetHintPosition(VuVec* out) {
    f32 x = 320.0f, y = 240.0f;
    if (ReticleWindow* w = Slot(&HUDWindowList::Reticle)) {
        // Points into the window, so the clamped values are stored back and not just returned.
        f32* p = w->point;
        if (p[0] < kReticleHintLeft) p[0] = kReticleHintLeft;
        if (p[0] > kReticleHintLeft + kReticleHintWidth) p[0] = kReticleHintLeft + kReticleHintWidth;
        if (p[1] < kReticleHintTop) p[1] = kReticleHintTop;
        if (p[1] > kReticleHintTop + kReticleHintHeight) p[1] = kReticleHintTop + kReticleHintHeight;
        x = p[0];
        y = p[1];
    }
    if (out) {
        out->x = x;
        out->y = y;
        out->z = 0.0f;
        out->w = 1.0f;
    }
    return out;
}

// ---- other ------------------------------------------------------------------------------

s32 HUD::CurrentObjectiveIndex(char* out, int size) {
    // Without a module manager the result is -1 and the text buffer is left untouched.
    if (!g_shellMission.moduleManagerExists || !g_shellMission.moduleManagerExists()) return -1;
    s32 index = g_shellMission.activeRingIndex ? g_shellMission.activeRingIndex() : -1;
    // With no active ring the number of finished objectives serves as the index: two finished give
    // index 2, which is the third objective when they are done in order.
    if (index == -1) {
        index = 0;
        for (s32 i = 0; i < TRACKED_OBJECTIVES; ++i)
            if (g_gameState.ObjectiveDone(i)) ++index;
    }
    // The text counts from 1, so index 2 is written as 3.
    if (out && size > 0) std::snprintf(out, (size_t)size, "%d", index + 1);
    return index;
}

s32 HUD::PauseStateWord() const {
    const PauseWindow* w = Slot(&HUDWindowList::Pause);
    return w ? w->open : 0;
}

void HUD::DrawChapterTextCard(f32 alpha, s32 unused) const {
    if (const ChapterTextWindow* w = Slot(&HUDWindowList::ChapterText)) w->DrawCard(alpha, unused);
}

// Resets the text only; the score itself is not changed.
void HUD::LevelScoreZero() { std::snprintf(levelScoreText, sizeof levelScoreText, "%d", 0); }

void HUD::LevelScoreStore() {
    // The score must be read before SetScore clears it. Without a current level it is cleared all
    // the same and stored nowhere.
    if (g_currentLevel) g_currentLevel->levelScore = (f32)g_gameState.ShownScore();
    g_gameState.SetScore(0);
    LevelScoreZero();
}

void HUD::OfferScoreStore() {
    const GabiScoreWindow* w = Slot(&HUDWindowList::GabiScore);
    // offerKind indexes the score array, so it is checked at both ends first.
    if (g_currentLevel && w && offerKind >= 0 && offerKind < LEVEL_OBJECTIVES)
        g_currentLevel->objectiveScores[offerKind] = (f32)w->value;
    // Runs even when no score could be stored.
    g_gameState.ClearScoreTarget();
}
