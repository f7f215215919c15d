#pragma once
// What the shell asks of the hud folder: the HUD object, its screens, the
// screen fade, markers. Filled by HudInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct AimRow;
class Creature;
class RigidBody;
struct PhysObj;
struct TargetRecord;
struct VuVec;
struct VxText;

// A lock-on target record as the target manager keeps it, the one layout
// every reader uses (a creature's aimTarget, a vehicle form's target link
// and a vehicle weapon's target point at one): the targeted body's
// position, velocity and id word, its object, the flag word whose bit 0
// marks the record valid (taken), the lock value, the id it had at lock
// time, its target class, the hold value (the vehicle weapons read it as
// the target's speed), the size factor and, for a creature, the creature.
struct AimTargetRecord {
    const f32* position = nullptr;
    const VuVec* velocity = nullptr;
    const u32* idRef = nullptr;
    PhysObj* object = nullptr;
    u32 flags = 0;
    f32 lockValue = 0.0f;
    s32 id = 0;
    s32 cls = 0;
    f32 hold = 0.0f;
    f32 sizeFactor = 1.0f;
    Creature* creature = nullptr;
};
constexpr u32 AIM_TARGET_VALID = 0x1;

// HudVehicleHeading: the HUD's vehicle heading record, which the Vehicles
// draw slot writes while the player drives a vehicle form: a point (x, y,
// z, w) and the heading (a VxAngle of the vehicle's forward axis).
struct HudVehicleHeading {
    f32 point[4];
    u16 heading;
};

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
    void (*showSpeechHead)(u16 head, const VxText* text, f32 seconds, int flag);  // HUD::ShowSpeechHead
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
    int (*zoneTextShow)(const VxText* name);  // 1 when it shows it
    u8 (*startByte)();
    u8 (*pageByte)();
    void (*fadeOut)(f32 seconds);
    int (*targetingState)();                // HUDTargetingState
    int (*targetLockHeld)();                // the target manager holds its lock (TargetLockHold)
    // HUDTargetHint: its lock-on byte (non-zero while the player has a
    // lock-on) and Show (the hint for two seconds). Null: no lock-on is
    // seen and no hint is shown.
    u8 (*targetHintLockOn)();
    void (*targetHintShow)();
    // A creature's aim target let go (TargetManager::Release); for the
    // player the manager's lock byte and locked-target word are cleared too.
    // Null: only the target word is cleared.
    void (*dropAimTarget)(void** target, int isPlayer);  // void**: a holder's target word, a void* where it is kept
    // StatMan::AddBar: a bar over a world point (height, fraction, segments,
    // kind, extra, square root); null or no bar manager: no bar is shown.
    void (*addStatBar)(const VuVec* position, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra,
                       u8 squareRoot);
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
    // The score pop-ups the vehicles module fills: stepped and drawn in its
    // draw pass with the game frame time, and all released.
    void (*scorePopupsStepAndDraw)(f32 dt);
    void (*scorePopupsReleaseAll)();
    // TargetManager::Acquire: a lock-on target along a direction from an
    // origin for a creature (its not-player word), written to *target (a
    // target record: its first word points at the position, bit 0 of its
    // fifth word marks it valid), with the player, vehicle-form, holding and
    // lock-request bits and two mode words; non-zero when a lock is held.
    // Null: no lock is ever held.
    int (*targetAcquire)(const VuVec* origin, const VuVec* direction, u32 notPlayer,
                         void** target,  // void**: a creature's target word, a void* in the creature
                         int player, int vehicle, int holding, int lockRequest, int modeA, int modeB);
    // The lock a vehicle weapon keeps or picks from its position along its
    // aim with its own copy of a target-class row (seven words) and its two
    // target-class masks (the categories wanted, then those refused); the
    // artillery skips the held lock's sight check. *target is the record
    // the weapon holds (or null) and takes the one it holds after the call;
    // non-zero while it holds one.
    int (*targetLockForWeapon)(const VuVec* position, const VuVec* aim, const f32 row[7], u32 firstMask,
                               u32 secondMask, int artillery,
                               void** target);  // void**: the weapon's target word, a void* in the weapon
    // A row (0..17) of the target manager's target-class table, seven
    // words; 0 when it has none (the weapon keeps its own defaults).
    int (*targetClassRow)(int row, f32 out[7]);
    // RadarManager::AddBlip: a blip for a key at a position with a kind, a
    // flag, a colour and a scale. Null: no radar, nothing shown.
    void (*radarAddBlip)(const void* key,  // void*: compared only (a creature, a vehicle, a world point)
                         const VxVec* position, s32 kind, u32 flag, u32 colour, f32 scale);
    // HUD::GetBoostGauge: the boost gauge's fill, 0..1.
    f32 (*boostGauge)();
    // TargetManager::UpdateHomingLock: a homing shot (its position, direction
    // of flight, aim row, lock field, kind and flags words) keeps or picks
    // its lock; 1 while it holds one. Null: a shot never locks.
    int (*homingLockUpdate)(const VxVec* position, const VxVec* direction, const AimRow* row, TargetRecord** lock,
                            u32 kind, u32 flags);
    // The HUD's vehicle heading record; null: no HUD, nothing is written.
    HudVehicleHeading* (*vehicleHeading)();
    // TargetLockHold: the target manager keeps its lock for the time given.
    // Null: no lock is held.
    void (*targetLockHold)(f32 seconds);
    // The player's pick-up candidate (a RigidBody, null for none) the HUD
    // shows, stamped with the engine frame it was found in; published every
    // frame. Null: the HUD keeps no candidate.
    void (*pickupCandidate)(const RigidBody* candidate, u32 stamp);
    // The HUD's target indicator word cleared as a strafe starts. Null:
    // there is none to clear.
    void (*clearTargetIndicator)();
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
// Full while the HUD is absent: a vehicle switched on then starts with its
// whole boost.
inline f32 HudGetBoostGauge() { return g_shellHud.boostGauge ? g_shellHud.boostGauge() : 1.0f; }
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
