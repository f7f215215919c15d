// The HUD's window list (see hudwindowlist.h).
#include "game/hud/hud/hudwindowlist.h"

#include <new>

#include "game/hud/windows/healthwindows.h"
#include "game/hud/windows/indicator.h"
#include "game/hud/windows/itempanels.h"
#include "game/hud/windows/missiontimer.h"
#include "game/hud/windows/pieces.h"
#include "game/hud/windows/radarwindow.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"

namespace {

// The orders of the list's passes.
const int kUpdateOrder[] = {0, 11, 1, 2, 23, 3, 22, 5, 6, 8, 12, 20, 21, 26, 27, 28, 29, 13, 14, 24, 19, 15, 30,
                            16, 17, 18, 25};
// No slot number stands in both this table and kFixedOrder, so the two loops never process the
// same window. Keep it that way when adding a slot, or its per-frame work could run twice.
const int kShownOrder[] = {11, 5, 1, 2, 23, 24, 3, 6, 13, 12, 20, 21, 26, 27, 25};
// These slots are processed whether or not their bit is applied.
const int kFixedOrder[] = {7, 9, 8, 14, 15, 16, 17, 18, 19, 29, 30, 28, 22, 0};

// Arguments are taken by value, so a handle array reaches the constructor as a copied pointer and
// not as a copy of its elements. The result is null when the heap gives no memory, and the
// constructor then doesn't run.
template <typename T, typename... Args>
T* Make(Args... args) {
    void* memory = LevelHeapAlloc((u32)sizeof(T), true);
    return memory ? new (memory) T(args...) : nullptr;
}

// A non-zero request stops Update and ProcessShown, while ProcessFixed and Draw don't ask.
bool Leaving() { return g_levelState.levelExitRequest != 0; }

}  // namespace

// The accessors further down cast a slot to the type stored here, so the two lists must change
// together. A second call would overwrite the pointers without releasing the earlier windows.
void HUDWindowList::Build(const VxHSpecial* heads, const VxHSpecial* border) {
    HUDWindow** w = windows;
    w[HUD_SLOT_RADAR] = Make<RadarWindow>();
    w[HUD_SLOT_PLAYER_HEALTH] = Make<PlayerHealthWindow>();
    w[HUD_SLOT_GABI_SCORE] = Make<GabiScoreWindow>();
    w[HUD_SLOT_TIMER] = Make<MissionTimerWindow>();
    w[HUD_SLOT_SPEECH_HEAD] = Make<SpeechHeadWindow>();
    w[HUD_SLOT_RESPONSE_METER] = Make<ResponseMeterWindow>();
    w[HUD_SLOT_AMMO] = Make<AmmoCountWindow>();
    w[HUD_SLOT_PAUSE] = Make<PauseWindow>();
    w[HUD_SLOT_MISSION_PANEL] = Make<MissionPanelWindow>();
    w[HUD_SLOT_FACTION_HEADS] = Make<FactionHeadsWindow>(heads);
    w[HUD_SLOT_DIALOG] = Make<DialogWindow>();
    w[HUD_SLOT_SPEEDOMETER] = Make<SpeedometerWindow>();
    // The ally panels' names end in 3 and 4, while Ally() numbers the same two windows 1 and 2.
    w[HUD_SLOT_ALLY_HEALTH_1] = Make<AllyHealthWindow>("ally_health3");
    w[HUD_SLOT_GAUGE] = Make<GaugeWindow>();
    w[HUD_SLOT_HUB_TEXT] = Make<HubTextWindow>();
    w[HUD_SLOT_CHAPTER_COMPLETE] = Make<ChapterCompleteWindow>();
    w[HUD_SLOT_MISSION_FAILED] = Make<MissionFailedWindow>();
    w[HUD_SLOT_LEVEL_COMPLETE] = Make<LevelCompleteWindow>();
    w[HUD_SLOT_SCREEN_BORDER] = Make<ScreenBorderWindow>(border);
    w[HUD_SLOT_CHAPTER_TEXT] = Make<ChapterTextWindow>();
    w[HUD_SLOT_ALLY_HEALTH_2] = Make<AllyHealthWindow>("ally_health4");
    w[HUD_SLOT_MISSION_ITEM] = Make<MissionItemPanelWindow>();
    w[HUD_SLOT_RETICLE] = Make<ReticleWindow>();
    w[HUD_SLOT_COMBO] = Make<ComboCounterWindow>();
    w[HUD_SLOT_LEVEL_ZONE_TEXT] = Make<LevelZoneTextWindow>();
    w[HUD_SLOT_REWARD_HEADS] = Make<RewardHeadsWindow>();
    w[HUD_SLOT_DESTRUCTION] = Make<DestructionMeterWindow>();
    w[HUD_SLOT_INDICATOR] = Make<OnScreenIndicatorWindow>();
    w[HUD_SLOT_SUBMISSION_COUNTER] = Make<SubMissionCounterWindow>();
    w[HUD_SLOT_SUBMISSION_SCREEN] = Make<SubMissionScreenWindow>();
    w[HUD_SLOT_SUBMISSION_COMPLETE] = Make<SubMissionCompleteWindow>();
    // Both state words are reset along with the windows, so state left from before Build doesn't
    // reach the new ones.
    applied = requested = 0;
    drawScale = 1.0f;
}

// Hidden windows get the call too: the first argument is 1 or 0 for the slot's state in applied,
// and hudOff is passed on unchanged. The requested word plays no part in this pass.
void HUDWindowList::Update(u8 hudOff, u8 speech, u8 editorActive) {
    if (Leaving()) return;
    auto one = [&](int slot) {
        if (windows[slot]) windows[slot]->Update(HudSlotShown(applied, slot) ? 1 : 0, hudOff);
    };
    // The table leaves out 4, 7, 9 and 10. A slot listed there as well as in the conditional calls
    // below would be updated twice in a frame.
    for (int slot : kUpdateOrder) one(slot);
    // With speech at 0 these two calls are left out altogether, rather than made with a hidden
    // state.
    if (speech) {
        one(HUD_SLOT_SPEECH_HEAD);
        one(HUD_SLOT_DIALOG);
    }
    if (!editorActive) {
        one(HUD_SLOT_PAUSE);
        one(HUD_SLOT_FACTION_HEADS);
    }
}

// A window whose bit is off does no work in this pass, though Update still reaches it with 0.
void HUDWindowList::ProcessShown() {
    if (Leaving()) return;
    for (int slot : kShownOrder)
        if (windows[slot] && HudSlotShown(applied, slot)) windows[slot]->Process(0);
}

// There is no levelExitRequest check, so these windows keep running while a level exit is pending.
void HUDWindowList::ProcessFixed(u8 active) {
    for (int slot : kFixedOrder)
        if (windows[slot]) windows[slot]->Process(0);
    // The speech head and dialog follow the table's windows, and their applied bits aren't tested.
    if (active) {
        if (windows[HUD_SLOT_SPEECH_HEAD]) windows[HUD_SLOT_SPEECH_HEAD]->Process(0);
        if (windows[HUD_SLOT_DIALOG]) windows[HUD_SLOT_DIALOG]->Process(0);
    }
}

void HUDWindowList::Draw(u8 active, u8 mapActive) {
    // Whether a window draws rests on its descriptor's t and not on its applied bit, so one just
    // taken out of applied goes on drawing while t is above 0. A null window or descriptor is
    // skipped.
    auto drawn = [&](int slot) {
        HUDWindow* w = windows[slot];
        if (w && w->descriptor && w->descriptor->t > 0.0f) w->Draw(drawScale);
    };
    // The calls run in a fixed order, the timer first and the screen border last. A window without
    // a line here isn't drawn by the list.
    drawn(HUD_SLOT_TIMER);
    if (mapActive) drawn(HUD_SLOT_RADAR);
    if (active) drawn(HUD_SLOT_SPEECH_HEAD);
    drawn(HUD_SLOT_AMMO);
    drawn(HUD_SLOT_PAUSE);
    // The faction heads are gated on their first row instead of on descriptor: if rows[0] is null
    // or its t is 0, the window's Draw isn't called, whatever the other rows hold.
    if (FactionHeadsWindow* heads = FactionHeads())
        if (heads->rows[0] && heads->rows[0]->t > 0.0f) heads->Draw(drawScale);
    drawn(HUD_SLOT_MISSION_PANEL);
    drawn(HUD_SLOT_DIALOG);
    drawn(HUD_SLOT_LEVEL_COMPLETE);
    drawn(HUD_SLOT_SCREEN_BORDER);
}

// static_cast doesn't check the window's real type, so the slot named must be one that Build fills
// with that type. The cast also needs the full class definitions, which the list's header only
// declares, hence the window headers included above. A null slot comes back as null, so callers
// must test the result.
#define HUD_SLOT_ACCESSOR(Type, Name, Slot) \
    Type* HUDWindowList::Name() const { return static_cast<Type*>(windows[Slot]); }
HUD_SLOT_ACCESSOR(RadarWindow, Radar, HUD_SLOT_RADAR)
HUD_SLOT_ACCESSOR(PlayerHealthWindow, PlayerHealth, HUD_SLOT_PLAYER_HEALTH)
HUD_SLOT_ACCESSOR(GabiScoreWindow, GabiScore, HUD_SLOT_GABI_SCORE)
HUD_SLOT_ACCESSOR(MissionTimerWindow, Timer, HUD_SLOT_TIMER)
HUD_SLOT_ACCESSOR(SpeechHeadWindow, SpeechHead, HUD_SLOT_SPEECH_HEAD)
HUD_SLOT_ACCESSOR(ResponseMeterWindow, ResponseMeter, HUD_SLOT_RESPONSE_METER)
HUD_SLOT_ACCESSOR(AmmoCountWindow, Ammo, HUD_SLOT_AMMO)
HUD_SLOT_ACCESSOR(PauseWindow, Pause, HUD_SLOT_PAUSE)
HUD_SLOT_ACCESSOR(MissionPanelWindow, MissionPanel, HUD_SLOT_MISSION_PANEL)
HUD_SLOT_ACCESSOR(FactionHeadsWindow, FactionHeads, HUD_SLOT_FACTION_HEADS)
HUD_SLOT_ACCESSOR(DialogWindow, Dialog, HUD_SLOT_DIALOG)
HUD_SLOT_ACCESSOR(SpeedometerWindow, Speedometer, HUD_SLOT_SPEEDOMETER)
HUD_SLOT_ACCESSOR(GaugeWindow, Gauge, HUD_SLOT_GAUGE)
HUD_SLOT_ACCESSOR(HubTextWindow, HubText, HUD_SLOT_HUB_TEXT)
HUD_SLOT_ACCESSOR(ChapterCompleteWindow, ChapterComplete, HUD_SLOT_CHAPTER_COMPLETE)
HUD_SLOT_ACCESSOR(MissionFailedWindow, MissionFailed, HUD_SLOT_MISSION_FAILED)
HUD_SLOT_ACCESSOR(LevelCompleteWindow, LevelComplete, HUD_SLOT_LEVEL_COMPLETE)
HUD_SLOT_ACCESSOR(ScreenBorderWindow, ScreenBorder, HUD_SLOT_SCREEN_BORDER)
HUD_SLOT_ACCESSOR(ChapterTextWindow, ChapterText, HUD_SLOT_CHAPTER_TEXT)
HUD_SLOT_ACCESSOR(MissionItemPanelWindow, MissionItem, HUD_SLOT_MISSION_ITEM)
HUD_SLOT_ACCESSOR(ReticleWindow, Reticle, HUD_SLOT_RETICLE)
HUD_SLOT_ACCESSOR(ComboCounterWindow, Combo, HUD_SLOT_COMBO)
HUD_SLOT_ACCESSOR(LevelZoneTextWindow, LevelZoneText, HUD_SLOT_LEVEL_ZONE_TEXT)
HUD_SLOT_ACCESSOR(RewardHeadsWindow, RewardHeads, HUD_SLOT_REWARD_HEADS)
HUD_SLOT_ACCESSOR(DestructionMeterWindow, Destruction, HUD_SLOT_DESTRUCTION)
HUD_SLOT_ACCESSOR(OnScreenIndicatorWindow, Indicator, HUD_SLOT_INDICATOR)
HUD_SLOT_ACCESSOR(SubMissionCounterWindow, SubMissionCounter, HUD_SLOT_SUBMISSION_COUNTER)
HUD_SLOT_ACCESSOR(SubMissionScreenWindow, SubMissionScreen, HUD_SLOT_SUBMISSION_SCREEN)
HUD_SLOT_ACCESSOR(SubMissionCompleteWindow, SubMissionComplete, HUD_SLOT_SUBMISSION_COMPLETE)
#undef HUD_SLOT_ACCESSOR

AllyHealthWindow* HUDWindowList::Ally(int panel) const {
    // Both ally slots hold the same type, so one accessor serves them by panel number. Another
    // number gives null, the same result as a panel whose memory was refused.
    if (panel == 1) return static_cast<AllyHealthWindow*>(windows[HUD_SLOT_ALLY_HEALTH_1]);
    if (panel == 2) return static_cast<AllyHealthWindow*>(windows[HUD_SLOT_ALLY_HEALTH_2]);
    return nullptr;
}
