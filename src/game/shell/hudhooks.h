#pragma once
// What the shell asks of the hud folder: the HUD object, its screens, the
// screen fade, markers. Filled by HudInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The screen fade's state as the shell reads it.
struct ShellFadeState {
    f32 level;      // the fade's direction: above 0 darkening (or dark), below 0 brightening, 0.0 idle
    u32 hold;       // hold flag
    s32 direction;  // 1 darkening (or dark), -1 brightening, 0 while no fade runs
    f32 remaining;  // 1 - elapsed / duration
};

// HUD and in-game screens.
struct ShellHudHooks {
    int (*exists)();
    int (*shown)();
    void (*init)();  // HUD::Init
    void (*coloursAndIcons)();
    void (*update)();  // HUD::Update
    void (*draw)();
    int (*testFlag)(u64 bits);  // HUD::TestFlag
    int (*pauseWindow)();
    int (*pauseAllowed)();
    int (*pauseState)();
    void (*setPause)(int pause, int select);  // HUD::SetPause
    int (*textScreenUp)();
    u32 (*textScreenFlags)();
    void (*drawTextScreen)(f32 alpha, int flag);  // HUD::DrawTextScreen
    void (*enterLevel)();
    void (*exitLevel)();
    void (*factionModels)(ShellSpecial out[2]);
    void (*fadeSetup)();
    void (*fadeUpdate)();  // ScreenFade::Update
    void (*fadeDraw)();  // ScreenFade::Draw
    void (*fadeState)(ShellFadeState* out);  // FadeTimer::IsActive, FadeTimer::Remaining
    void (*radarStaticOff)();
    void (*setFlag)(u64 bits);  // HUD::SetFlag
    void (*clearFlag)(u64 bits);
    u64 (*flagWord)();
    void (*setFlagWord)(u64 bits);
    int (*scoreBarShown)();
    void (*gabiRose)();                     // the meter rose
    void (*gabiReward)(s32 code);           // the GABI reward tracker
    void (*gabiMeterReset)();
    void (*showSpeechHead)(u16 head, const void* text, f32 seconds, int flag);  // HUD::ShowSpeechHead
    void (*openOfferPage)();                // the pause menu on its mission-offer page
    void (*offerColour)(u32 kindHash);
    void (*offerDisplayClear)();
    void (*setPrompts)(int on);
    int (*promptsWanted)();                 // prompts requested and not in a prompt-free state
    void (*healthWindowBind)();
    void (*stateDefault)();                 // the state word back to its in-level default
    void (*radarReset)();
    void (*setAspectLayout)();              // HUD::SetAspectLayout
    void (*setPlayValues)(f32 value);       // the three shared play values
    void (*levelEntryBegin)();
    void (*levelEntryReset)();
    int (*eventReady)();                    // its entry event may fire (shared value 0, map tiles ready)
    int (*busy)();
    void (*zoneTextHide)();
    int (*zoneTextShow)(const void* name);  // 1 when it shows it
    u8 (*startByte)();
    u8 (*pageByte)();
    void (*fadeOut)(f32 seconds);
    int (*targetingState)();                // HUDTargetingState
    int (*targetLockHeld)();                // the target manager holds its lock (TargetLockHold)
    // Draw3Dto2DManager::AddMarker (type, world position, size, offset, x
    // scale, y scale, 0, 0, alpha).
    void (*addMarker)(int type, const VxVec* position, f32 size, f32 offset, f32 xScale, f32 yScale, f32 alpha);
    // The HUD's GUI functions, registered by name right after the game's
    // own (before any GUI file is read, so that the files bind them).
    void (*registerGuiFunctions)();

    // The HUD's entry points for the shell and the folders below the HUD
    // (world, vehicles, creatures); call them through the Hud... wrappers
    // below, which do nothing while the HUD is absent. Folders above the
    // HUD include game/hud/hud/hud.h and call the HUD object directly.
    void (*showMsg)(const char* text, f32 alpha);   // ShowHUDMsg: the first message line
    void (*showMsg2)(const char* text, f32 alpha);  // ShowHUDMsg2: the second line
    void (*fadeIn)(f32 seconds);                    // ScreenFade::FadeIn
    int (*fadedOut)();                              // ScreenFade::IsFadedOut
    void (*fadeWait)();                             // marks a fade-out the caller waits for
    void (*setGauge)(f32 value);                    // HUD::SetGauge: the recharge fraction
    void (*setWeaponSlot)(s32 slot);                // HUD::SetWeaponSlot (0..7)
    void (*setWeaponFlag)(s32 flag);                // HUD::SetWeaponFlag
    void (*showSpeedometer)(int on, int atOnce);    // HUD::ShowSpeedometer
    void (*showMissionFailed)(s32 reason, int on);  // HUD::ShowMissionFailed: 0 game over, 1 mission failed

    // What the mission modules ask of the HUD: the radar, the two message
    // lines, the closing and mission screens with their state words, the
    // ally bars, the destruction meter, the clock, and the screen fade they
    // drive. The missions call them through their own wrappers
    // (game/missions/base/missionhud.h), which do nothing while an entry is
    // null and read every screen as closed (state 0).
    void (*setRadar)(u8 mode);                              // HUD::SetRadar (0 hides it)
    void (*showScreen)(s32 screen, u8 on, s32 value);       // ShellHudScreen; value: the window's step or kind
    s32 (*screenState)(s32 screen);                         // that screen's state word
    void (*setMissionScreenByte)(u8 on);                    // the byte the mission screens hold the HUD with
    void (*setMissionScreenKeys)(u32 first, u32 second);    // the mission screens' two text keys
    int (*levelCompleteRestricted)();                       // the level-complete restriction byte
    void (*showAllyHealth)(s32 character, s32 bar);         // HUD::ShowAllyHealth (bar 1 or 2)
    void (*setAllyHealth)(f32 value, s32 bar);              // HUD::SetAllyHealth
    void (*flashAllyHealth)(s32 bar);                       // HUD::FlashAllyHealth
    void (*showDestructionMeter)(u8 on);                    // HUD::ShowDestructionMeter
    void (*setDestructionMeter)(f32 percent);               // HUD::SetDestructionMeter
    void (*showTimer)(f32 seconds, u8 countUp, u8 hundredths);  // the HUD clock
    void (*addTimerTime)(f32 seconds);                      // HUD::AddTimerTime
    void (*fadeSetDark)();                                  // fully dark at once (duration, elapsed, direction 1)
    void (*fadeSetDarken)(f32 darkness);                    // ScreenFade::SetDarken (0 clears the overlay)
    void (*fadeSetHold)(u8 hold);                           // the fade's hold word (1 stops it where it is)
    // RadarManager::AddBlip for this frame: keyed by the field that owns it,
    // at a world position, of a kind and colour, with a size in radar units
    // (RadarManager::ToRange of a world distance) and its hidden flag.
    void (*radarBlip)(const void* key, const VxVec* position, s32 kind, u32 colour, f32 size, u8 hidden);
    f32 (*radarToRange)(f32 distance);
};

// The HUD screens the mission modules open and wait on, with the HUD's
// calls that show them and read their state words.
enum ShellHudScreen : s32 {
    HUD_SCREEN_MISSION = 0,              // HUD::ShowMissionScreens, HUD::MissionScreensState (list slot 19)
    HUD_SCREEN_UNLOCK = 1,               // HUD::ShowUnlockScreen, HUD::UnlockScreenState
    HUD_SCREEN_WINDOW14 = 2,             // HUD::ShowWindow14, HUD::Window14State (bit 0x4000)
    HUD_SCREEN_MISSION_FAILED = 3,       // HUD::ShowMissionFailed (value: kind), HUD::MissionFailedState
    HUD_SCREEN_LEVEL_COMPLETE = 4,       // HUD::ShowLevelComplete
    HUD_SCREEN_SUBMISSION_COMPLETE = 5,  // HUD::ShowSubMissionComplete and its state
};

extern ShellHudHooks g_shellHud;

// Fills the table (null clears it).
void ShellSetHudHooks(const ShellHudHooks* hooks);

inline bool HudExists() { return g_shellHud.exists && g_shellHud.exists(); }

// The HUD's entry points for code below the HUD: each does nothing while
// the HUD is absent. Bits are those of the HUD state word (game/hud's
// hudbits.h: 0x4 the timer, 0x400000 the reticle, ...).
inline void HudSetFlag(u64 bits, bool on) {
    void (*f)(u64) = on ? g_shellHud.setFlag : g_shellHud.clearFlag;
    if (f) f(bits);
}
inline bool HudTestFlag(u64 bits) { return g_shellHud.testFlag && g_shellHud.testFlag(bits); }
inline void HudShowMsg(const char* text, f32 alpha) {
    if (g_shellHud.showMsg) g_shellHud.showMsg(text, alpha);
}
inline void HudShowMsg2(const char* text, f32 alpha) {
    if (g_shellHud.showMsg2) g_shellHud.showMsg2(text, alpha);
}
inline void HudFadeOut(f32 seconds) {
    if (g_shellHud.fadeOut) g_shellHud.fadeOut(seconds);
}
inline void HudFadeIn(f32 seconds) {
    if (g_shellHud.fadeIn) g_shellHud.fadeIn(seconds);
}
inline bool HudFadedOut() { return g_shellHud.fadedOut && g_shellHud.fadedOut(); }
inline void HudFadeWait() {
    if (g_shellHud.fadeWait) g_shellHud.fadeWait();
}
inline void HudSetGauge(f32 value) {
    if (g_shellHud.setGauge) g_shellHud.setGauge(value);
}
inline void HudSetWeaponSlot(s32 slot) {
    if (g_shellHud.setWeaponSlot) g_shellHud.setWeaponSlot(slot);
}
inline void HudSetWeaponFlag(s32 flag) {
    if (g_shellHud.setWeaponFlag) g_shellHud.setWeaponFlag(flag);
}
inline void HudShowSpeedometer(bool on, bool atOnce) {
    if (g_shellHud.showSpeedometer) g_shellHud.showSpeedometer(on ? 1 : 0, atOnce ? 1 : 0);
}
inline void HudShowMissionFailed(s32 reason, bool on) {
    if (g_shellHud.showMissionFailed) g_shellHud.showMissionFailed(reason, on ? 1 : 0);
}
void ShellFadeQuery(ShellFadeState* out);
// FadeTimer::IsActive: a fade runs or holds.
inline bool ShellFadeActive(const ShellFadeState& f) { return f.direction != 0 || f.hold != 0; }
