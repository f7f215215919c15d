// missionhud: the mission modules' calls into the HUD. The missions are
// above the HUD and call the HUD object, its message lines and the screen
// fade themselves. A module can run on the level loader's worker (a
// level's modules are made and started while it loads), so every call that
// changes the HUD or the fade is handed to the main thread, as the HUD's
// own entries do.
#include "game/missions/base/missionhud.h"

#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudmessages.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/hud/markers.h"
#include "game/hud/hud/screenfade.h"
#include "game/hud/hud/statman.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/windows/screenwindows.h"
#include "vx2api/gamelib/vxbg.h"

namespace {

// Carries the missions' HUD, radar and fade requests to the objects that show them. Each wrapper
// at the bottom reads the current table through H(), tests its entry for null and calls it; the
// default table kHud then reaches g_hud, g_screenFade, g_radarManager, g_statMan or
// g_draw3Dto2DManager. Entries that change the HUD or the fade wrap their work in OnMain, while
// state reads and the radar, bar and marker entries run directly on the calling thread. A change
// asked for off the main thread may therefore not show in a read made straight after it.
template <typename F>
void OnMain(F&& f) {
    VxBGOnMainThread(static_cast<F&&>(f));
}

// Only the hub text and mission failed screens use value; the others ignore it. ShowMissionFailed
// takes value before on, the reverse of ShowHubText. An unknown screen number does nothing.
void ShowScreen(s32 screen, u8 on, s32 value) {
    // The arguments are captured by value, since the closure may run after this call has returned
    // and its parameters are gone.
    OnMain([=] {
        switch (screen) {
            case HUD_SCREEN_MISSION: g_hud.ShowChapterText(on); break;
            case HUD_SCREEN_UNLOCK: g_hud.ShowChapterComplete(on); break;
            case HUD_SCREEN_WINDOW14: g_hud.ShowHubText(on, value); break;
            case HUD_SCREEN_MISSION_FAILED: g_hud.ShowMissionFailed(value, on); break;
            case HUD_SCREEN_LEVEL_COMPLETE: g_hud.ShowLevelComplete(on); break;
            case HUD_SCREEN_SUBMISSION_COMPLETE: g_hud.ShowSubMissionComplete(on); break;
            default: break;
        }
    });
}

// Reads the step straight from the HUD on the calling thread. An unknown screen gives 0, the same
// answer as a closed one, so a caller waiting for a screen to close does not hang on it.
s32 ScreenState(s32 screen) {
    switch (screen) {
        case HUD_SCREEN_MISSION: return g_hud.ChapterTextStep();
        case HUD_SCREEN_UNLOCK: return g_hud.ChapterCompleteStep();
        case HUD_SCREEN_WINDOW14: return g_hud.HubTextStep();
        case HUD_SCREEN_MISSION_FAILED: return g_hud.MissionFailedStep();
        case HUD_SCREEN_LEVEL_COMPLETE: return g_hud.LevelCompleteStep();
        case HUD_SCREEN_SUBMISSION_COMPLETE: return g_hud.SubMissionCompleteStep();
        default: return 0;
    }
}

// Serves both radarBlip and radarAdd. The two table entries order their arguments differently:
// radarBlip has the colour and size before the rim flag, so its lambda reorders them, while
// radarAdd matches this signature and points here directly.
void AddRadarBlip(const void* key, const VxVec* p, s32 kind, u8 edgeClamp, u32 colour, f32 scale) {
    if (!g_radarManager) return;
    // The manager takes a VuVec, so the position is converted into a local that lives through the
    // AddBlip call.
    const VuVec at(p->x, p->y, p->z);
    g_radarManager->AddBlip(MissionRadarKey(key), &at, kind, edgeClamp, colour, scale);
}

// The entries are captureless lambdas or plain functions, as only those convert to the table's
// function pointers. Designated initialisers must follow the order of the fields in
// MissionHudCalls, so a new entry goes at the same place in both.
const MissionHudCalls kHud = {
    .shown = [] { return g_hud.windowList && !g_hud.hudOff ? 1 : 0; },
    .testFlag = [](u64 bits) { return (g_hud.Requested() & bits) != 0 ? 1 : 0; },
    .setFlag =
        [](u64 bits, u8 on) {
            // The current bits are read inside the closure, not before it is handed over, so that
            // two queued changes build on each other instead of the later one writing back an old
            // value. With 0x4 requested, turning on 0x800 gives 0x804, and turning off 0x4 then
            // leaves 0x800.
            OnMain([=] { g_hud.SetRequested(on ? g_hud.Requested() | bits : g_hud.Requested() & ~bits); });
        },
    .setRadar = [](u8 mode) { OnMain([=] { g_hud.SetRadar(mode); }); },
    .showMsg = [](const char* text, f32 alpha) { OnMain([=] { ShowHUDMsg(text, alpha); }); },
    .showMsg2 = [](const char* text, f32 alpha) { OnMain([=] { ShowHUDMsg2(text, alpha); }); },
    .showScreen = ShowScreen,
    .screenState = ScreenState,
    // The controller's hold of the mission screens is the HUD's score-side
    // byte: while it is set the score stays on the player's side. The
    // chapter text screen shows the level's mission picture, not text keys,
    // and no HUD window keeps the two keys the controller sets.
    .setMissionScreenByte = [](u8 on) { OnMain([=] { g_hud.scoreSide = on; }); },
    .setMissionScreenKeys = nullptr,
    .levelCompleteRestricted = [] { return (int)g_hud.levelEnd; },
    .showAllyHealth = [](s32 character, s32 bar) { OnMain([=] { g_hud.ShowAllyHealth(character, bar); }); },
    .setAllyHealth = [](f32 value, s32 bar) { OnMain([=] { g_hud.SetAllyHealth(value, bar); }); },
    .flashAllyHealth = [](s32 bar) { OnMain([=] { g_hud.HitAllyHealth(bar); }); },
    .showDestructionMeter = [](u8 on) { OnMain([=] { g_hud.ShowDestructionMeter(on); }); },
    .setDestructionMeter = [](f32 percent) { OnMain([=] { g_hud.SetDestructionPercent(percent); }); },
    .showTimer = [](f32 s, u8 up, u8 hundredths) { OnMain([=] { g_hud.ShowTimer(s, up, hundredths); }); },
    .addTimerTime = [](f32 s) { OnMain([=] { g_hud.AddTimerTime(s); }); },
    .fadeState = [](ShellFadeState* out) { g_screenFade.State(out); },
    .fadeIn = [](f32 s) { OnMain([=] { g_screenFade.FadeIn(s); }); },
    .fadeOut = [](f32 s) { OnMain([=] { g_screenFade.FadeOut(s); }); },
    .fadeSetDark =
        [] {
            OnMain([] {
                // Elapsed equal to duration makes the share still to go 1 - 1 / 1 = 0, and a
                // positive direction marks a fade-out, so MissionFade::Dark() holds at once. The
                // duration is set to 1 and not 0 because it is the divisor.
                g_screenFade.duration = g_screenFade.elapsed = g_screenFade.direction = 1.0f;
            });
        },
    .fadeSetDarken = [](f32 d) { OnMain([=] { g_screenFade.SetDarken(d); }); },
    .fadeSetHold = [](u8 hold) { OnMain([=] { g_screenFade.stop = hold; }); },
    // Blips, bars and markers are queued for the frame being built, on the
    // main thread where the modules update.
    .radarBlip = [](const void* key, const VxVec* p, s32 kind, u32 colour, f32 size,
                    u8 atRim) { AddRadarBlip(key, p, kind, atRim, colour, size); },
    .radarToRange =
        [](f32 distance) {
            // The range test keeps a radar without a range from being divided by. Then, as with no
            // radar at all, the distance comes back unscaled.
            return g_radarManager && g_radarManager->range > 0.0f ? g_radarManager->ToRange(distance) : distance;
        },
    .radarAdd = AddRadarBlip,
    .statBar =
        [](const VxVec* p, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 flag) {
            // The bar goes in directly, without OnMain, so this must be called on the main thread
            // while the frame is being built.
            if (g_statMan) g_statMan->AddBar(VuVec(p->x, p->y, p->z), height, fraction, segments, kind, extra, flag);
        },
    .marker =
        [](s32 type, const VxVec* p, f32 distance, f32 size, f32 a, f32 b, s32 mode, s32 roll, f32 alpha) {
            if (g_draw3Dto2DManager)
                g_draw3Dto2DManager->AddMarker(type, VuVec(p->x, p->y, p->z), distance, size, a, b, mode, roll, alpha);
        },
    .subMissionCounter = [](u8 on, u8 hold) { OnMain([=] { g_hud.ShowSubMissionCounter(on, hold); }); },
    .speechHead =
        [](s32 character, const void* text, f32 seconds) {
            // Only the pointer to the text is captured, not what it points to, so the text must
            // stay valid until the closure has run. The same holds for the two message lines.
            OnMain([=] { g_hud.ShowSpeechHead(character, text, 0, seconds); });
        },
    .setClock = [](f32 seconds) { OnMain([=] { g_hud.ShowTimer(seconds, 0, 0); }); },
    .offer =
        [](u32 kind, s32 cost, u8 bought, u8 completed) {
            // The offer's fields are filled before SetPause, in the same closure, so the pause
            // window already holds them when the pause is asked for. SetPause is called even when
            // there is no pause window to fill.
            OnMain([=] {
                if (PauseWindow* w = g_hud.windowList ? g_hud.windowList->Pause() : nullptr) {
                    w->offerKind = kind;
                    w->offerCost = cost;
                    // The field names differ from the arguments: bought goes to offerFree and
                    // completed to offerSecond.
                    w->offerFree = bought;
                    w->offerSecond = completed;
                }
                g_hud.SetPause(1, 2);
            });
        },
    .challengeKind =
        [](s32 index, u32 kind) {
            OnMain([=] {
                PauseWindow* w = g_hud.windowList ? g_hud.windowList->Pause() : nullptr;
                // The index is checked here because it selects a cell of the window's array: 0 to
                // 3 are stored, anything else is dropped.
                if (w && index >= 0 && index < 4) w->challengeKinds[index] = kind;
            });
        },
    // The mission item panel: opened on a kind with its maximum, its
    // maximum (-1: the count alone) and its count.
    .itemPanelOpen =
        [](s32 kind, s32 max) {
            // Kind and maximum are set in one closure, so no other main-thread work can come
            // between them and find the new kind with the old maximum.
            OnMain([=] {
                g_hud.ShowMissionItem(kind);
                g_hud.SetMissionItemMax(max);
            });
        },
    .itemPanelValue = [](s32 max) { OnMain([=] { g_hud.SetMissionItemMax(max); }); },
    .itemPanelCount = [](s32 count) { OnMain([=] { g_hud.SetMissionItemCount(count); }); },
    .itemPanelPosition = [](f32 position) { OnMain([=] { g_hud.missionItemOffset = position; }); },
    .radarArea =
        [](const void* key, const VxVec* c, f32 radius, u32 colour) {
            if (!g_radarManager) return;
            const VuVec at(c->x, c->y, c->z);
            g_radarManager->AddArea(MissionRadarKey(key), &at, radius, colour);
        },
    .indicator =
        [](const VxVec* p) {
            // The position is copied before the hand-over, since p points at the caller's vector,
            // which may be gone when the closure runs.
            const VuVec at(p->x, p->y, p->z);
            OnMain([=] { g_hud.SetIndicatorTarget(at); });
        },
    .radarTimer =
        [](const void* key, const VxVec* p, f32 fraction, u8 flash, f32 scale) {
            if (!g_radarManager) return;
            const VuVec at(p->x, p->y, p->z);
            g_radarManager->AddTimerBlip(MissionRadarKey(key), &at, fraction, flash, scale);
        },
};

// Never null: it starts at kHud, and MissionHudSetCalls turns null into kHud. H() relies on this
// and dereferences it without a test.
const MissionHudCalls* g_calls = &kHud;

const MissionHudCalls& H() { return *g_calls; }

}  // namespace

// Keeps the pointer and not a copy, so the table passed in must outlive its use here. The switch
// applies to the wrappers' next calls; closures already queued still act on the real HUD.
void MissionHudSetCalls(const MissionHudCalls* calls) { g_calls = calls ? calls : &kHud; }

// Folds the upper half of the address into the lower: 0x00007FF612345678 gives 0x12345678 ^
// 0x00007FF6 = 0x1234298E. The key depends on the address alone, so a caller must pass the same
// field each time to mean the same blip.
u32 MissionRadarKey(const void* key) {
    const uintptr_t k = reinterpret_cast<uintptr_t>(key);
    // The widening to u64 comes before the shift, because shifting a 32-bit uintptr_t by 32 would
    // be undefined; there the upper half is simply 0.
    return (u32)k ^ (u32)((u64)k >> 32);
}

void MissionHudSetRadar(u8 mode) {
    if (H().setRadar) H().setRadar(mode);
}

void MissionHudMsg(const char* text, f32 alpha) {
    if (H().showMsg) H().showMsg(text, alpha);
}

void MissionHudMsg2(const char* text, f32 alpha) {
    if (H().showMsg2) H().showMsg2(text, alpha);
}

void MissionHudShowScreen(ShellHudScreen screen, bool on, s32 value) {
    if (H().showScreen) H().showScreen(screen, on ? 1 : 0, value);
}

s32 MissionHudScreenState(ShellHudScreen screen) { return H().screenState ? H().screenState(screen) : 0; }

void MissionHudScreenByte(bool on) {
    if (H().setMissionScreenByte) H().setMissionScreenByte(on ? 1 : 0);
}

// The HUD's own table leaves this entry null, so the keys go nowhere unless another table is set.
void MissionHudScreenKeys(u32 first, u32 second) {
    if (H().setMissionScreenKeys) H().setMissionScreenKeys(first, second);
}

bool MissionHudLevelCompleteRestricted() { return H().levelCompleteRestricted && H().levelCompleteRestricted(); }

bool MissionHudTestFlag(u64 bits) { return H().testFlag && H().testFlag(bits); }

void MissionHudSetFlag(u64 bits, bool on) {
    if (H().setFlag) H().setFlag(bits, on ? 1 : 0);
}

void MissionHudShowAllyHealth(s32 character, s32 bar) {
    if (H().showAllyHealth) H().showAllyHealth(character, bar);
}

void MissionHudSetAllyHealth(f32 value, s32 bar) {
    if (H().setAllyHealth) H().setAllyHealth(value, bar);
}

void MissionHudFlashAllyHealth(s32 bar) {
    if (H().flashAllyHealth) H().flashAllyHealth(bar);
}

void MissionHudShowDestructionMeter(bool on) {
    if (H().showDestructionMeter) H().showDestructionMeter(on ? 1 : 0);
}

void MissionHudSetDestructionMeter(f32 percent) {
    if (H().setDestructionMeter) H().setDestructionMeter(percent);
}

void MissionHudShowTimer(f32 seconds, bool countUp, bool hundredths) {
    if (H().showTimer) H().showTimer(seconds, countUp ? 1 : 0, hundredths ? 1 : 0);
}

void MissionHudAddTimerTime(f32 seconds) {
    if (H().addTimerTime) H().addTimerTime(seconds);
}

// The distance is turned into a radar scale here, before the entry sees it: 150 on a radar of
// range 300 arrives as 0.5. An entry must not scale it again.
void MissionHudBlip(const void* key, const VxVec& position, s32 kind, u32 colour, f32 distance, bool atRim) {
    if (H().radarBlip) H().radarBlip(key, &position, kind, colour, MissionRadarToRange(distance), atRim ? 1 : 0);
}

bool MissionHudShown() { return H().shown && H().shown(); }

// Built from two other wrappers, so it follows whichever table is set. With a null testFlag the
// failed bit reads as clear and only the shown switch decides.
bool MissionHudUp() { return MissionHudShown() && !MissionHudTestFlag(kMissionHudFailedBit); }

// s is filled before the call, so a table without fadeState still gives a defined result. The
// direction is reduced to its sign, which lets callers compare it with 1, -1 and 0.
MissionFade MissionHudFade() {
    ShellFadeState s{0.0f, 0, 0, 1.0f};
    if (H().fadeState) H().fadeState(&s);
    return MissionFade{s.direction > 0 ? 1 : (s.direction < 0 ? -1 : 0), s.hold != 0, s.remaining};
}

// Judges by the fadeOut entry alone. The HUD's own table has it, so this is false only for a table
// that leaves it out.
bool MissionHudHasFade() { return H().fadeOut != nullptr; }

void MissionHudFadeIn(f32 seconds) {
    if (H().fadeIn) H().fadeIn(seconds);
}

void MissionHudFadeOut(f32 seconds) {
    if (H().fadeOut) H().fadeOut(seconds);
}

void MissionHudFadeSetDark() {
    if (H().fadeSetDark) H().fadeSetDark();
}

void MissionHudFadeSetDarken(f32 darkness) {
    if (H().fadeSetDarken) H().fadeSetDarken(darkness);
}

void MissionHudFadeSetHold(bool hold) {
    if (H().fadeSetHold) H().fadeSetHold(hold ? 1 : 0);
}

// Unlike MissionHudBlip, the scale is passed on as it is, so a world distance must go through
// MissionRadarToRange first.
void MissionRadarAdd(const void* key, const VxVec& position, s32 kind, u8 flag, u32 colour, f32 scale) {
    if (H().radarAdd) H().radarAdd(key, &position, kind, flag, colour, scale);
}

f32 MissionRadarToRange(f32 distance) { return H().radarToRange ? H().radarToRange(distance) : distance; }

void MissionStatBar(const VxVec& position, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 flag) {
    if (H().statBar) H().statBar(&position, height, fraction, segments, kind, extra, flag);
}

void MissionMarker(s32 type, const VxVec& position, f32 distance, f32 size, f32 a, f32 b, s32 mode, s32 roll,
                   f32 alpha) {
    if (H().marker) H().marker(type, &position, distance, size, a, b, mode, roll, alpha);
}

void MissionHudSubMissionCounter(bool on, bool hold) {
    if (H().subMissionCounter) H().subMissionCounter(on ? 1 : 0, hold ? 1 : 0);
}

void MissionHudSpeechHead(s32 character, const void* text, f32 seconds) {
    if (H().speechHead) H().speechHead(character, text, seconds);
}

// On the real HUD this is ShowTimer with both flags 0, the same as MissionHudShowTimer(seconds,
// false, false).
void MissionHudSetClock(f32 seconds) {
    if (H().setClock) H().setClock(seconds);
}

void MissionHudOffer(u32 kind, s32 cost, bool bought, bool completed) {
    if (H().offer) H().offer(kind, cost, bought ? 1 : 0, completed ? 1 : 0);
}

void MissionHudChallengeKind(s32 index, u32 kind) {
    if (H().challengeKind) H().challengeKind(index, kind);
}

void MissionHudItemPanelOpen(s32 kind, s32 max) {
    if (H().itemPanelOpen) H().itemPanelOpen(kind, max);
}

void MissionHudItemPanelValue(s32 max) {
    if (H().itemPanelValue) H().itemPanelValue(max);
}

void MissionHudItemPanelCount(s32 count) {
    if (H().itemPanelCount) H().itemPanelCount(count);
}

void MissionHudItemPanelPosition(f32 position) {
    if (H().itemPanelPosition) H().itemPanelPosition(position);
}

void MissionRadarArea(const void* key, const VxVec& centre, f32 radius, u32 colour) {
    if (H().radarArea) H().radarArea(key, &centre, radius, colour);
}

void MissionRadarTimer(const void* key, const VxVec& position, f32 fraction, bool flash, f32 scale) {
    if (H().radarTimer) H().radarTimer(key, &position, fraction, flash ? 1 : 0, scale);
}

// Hands over the address of the caller's vector, good only during the call, so an entry that
// defers its work must copy the position first.
void MissionHudIndicator(const VxVec& position) {
    if (H().indicator) H().indicator(&position);
}
