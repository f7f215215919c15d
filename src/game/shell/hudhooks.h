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
    f32 level;      // 0.0 when no fade covers the screen
    u32 hold;       // hold flag
    s32 direction;  // not 0 while a fade runs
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
    void (*setHudOff)(u8 off);              // the HUD-off byte of its window list
};

extern ShellHudHooks g_shellHud;

// Fills the table (null clears it).
void ShellSetHudHooks(const ShellHudHooks* hooks);

inline bool HudExists() { return g_shellHud.exists && g_shellHud.exists(); }
void ShellFadeQuery(ShellFadeState* out);
// FadeTimer::IsActive: a fade runs or holds.
inline bool ShellFadeActive(const ShellFadeState& f) { return f.direction != 0 || f.hold != 0; }
