#pragma once
// What the mission modules show on the HUD and read back from it: the
// radar, the two message lines, the closing and mission screens with their
// state words, the ally bars, the destruction meter, the clock and the
// screen fade. The missions sit above the HUD and call it directly; a
// screen the HUD has no window for reads as closed (state 0).
//
// Every call goes through one table of calls (MissionHudCalls). It holds
// the real HUD's calls; tests put a stand-in HUD in its place. A null entry
// does nothing and reads as 0.
#include "game/shell/hudhooks.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The HUD screens the mission modules open and wait on.
enum ShellHudScreen : s32 {
    HUD_SCREEN_MISSION = 0,              // the mission screens (the chapter text window, bit 0x80000)
    HUD_SCREEN_UNLOCK = 1,               // the unlock screen (the chapter-complete window, bit 0x8000)
    HUD_SCREEN_WINDOW14 = 2,             // the hub text window (bit 0x4000); value: its step
    HUD_SCREEN_MISSION_FAILED = 3,       // value: 0 game over, 1 mission failed
    HUD_SCREEN_LEVEL_COMPLETE = 4,
    HUD_SCREEN_SUBMISSION_COMPLETE = 5,
};

void MissionHudSetRadar(u8 mode);
void MissionHudMsg(const char* text, f32 alpha);
void MissionHudMsg2(const char* text, f32 alpha);
void MissionHudShowScreen(ShellHudScreen screen, bool on, s32 value);
s32 MissionHudScreenState(ShellHudScreen screen);
void MissionHudScreenByte(bool on);
void MissionHudScreenKeys(u32 first, u32 second);
bool MissionHudLevelCompleteRestricted();
bool MissionHudTestFlag(u64 bits);
void MissionHudSetFlag(u64 bits, bool on);
void MissionHudShowAllyHealth(s32 character, s32 bar);
void MissionHudSetAllyHealth(f32 value, s32 bar);
void MissionHudFlashAllyHealth(s32 bar);
void MissionHudShowDestructionMeter(bool on);
void MissionHudSetDestructionMeter(f32 percent);
void MissionHudShowTimer(f32 seconds, bool countUp, bool hundredths);
void MissionHudAddTimerTime(f32 seconds);
// The radar keys its blips by a 32-bit word: the owning field's address
// folded.
u32 MissionRadarKey(const void* key);
// A radar blip for this frame whose size stands for a world distance (atRim:
// held at the rim when out of range).
void MissionHudBlip(const void* key, const VxVec& position, s32 kind, u32 colour, f32 distance, bool atRim = false);
// A radar blip keyed by the field that owns it, its size a radar scale
// (flag: held at the rim).
void MissionRadarAdd(const void* key, const VxVec& position, s32 kind, u8 flag, u32 colour, f32 scale);
// A world distance as a radar scale: over the radar's range (a table
// without the call leaves the distance as it is).
f32 MissionRadarToRange(f32 distance);
// A radar area keyed by the field that owns it.
void MissionRadarArea(const void* key, const VxVec& centre, f32 radius, u32 colour);
// A radar timer blip keyed by the field that owns it: a ring of the share
// of a time left (0..1), flashing when asked, its size as a radar scale.
void MissionRadarTimer(const void* key, const VxVec& position, f32 fraction, bool flash, f32 scale);
// Where the on-screen indicator points.
void MissionHudIndicator(const VxVec& position);
void MissionStatBar(const VxVec& position, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 flag);
void MissionMarker(s32 type, const VxVec& position, f32 distance, f32 size, f32 a, f32 b, s32 mode, s32 roll,
                   f32 alpha);
void MissionHudSubMissionCounter(bool on, bool hold);
void MissionHudSpeechHead(s32 character, const void* text, f32 seconds);
void MissionHudSetClock(f32 seconds);
// The offer page of the pause window with a sub-mission's kind and price.
void MissionHudOffer(u32 kind, s32 cost, bool bought, bool completed);
// The kind of the level's sub-mission i (0..3) as the pause window lists it.
void MissionHudChallengeKind(s32 index, u32 kind);
// The mission item panel: opened on a kind (0..9) with its maximum; its
// maximum (-1 shows the count alone); its count.
void MissionHudItemPanelOpen(s32 kind, s32 max);
void MissionHudItemPanelValue(s32 max);
void MissionHudItemPanelCount(s32 count);
// Where the panel stands below the ally bars (0.0 back at the top).
void MissionHudItemPanelPosition(f32 position);
constexpr u64 kMissionHudItemBit = 0x200000;
// Whether the HUD is shown (its shown switch), and up: shown with the
// mission-failed screen (HUD bit 0x10000) down.
bool MissionHudShown();
bool MissionHudUp();
// The HUD bit of portrait bar 1 or 2, and of the clock.
constexpr u64 kMissionHudBarBit1 = 0x800;
constexpr u64 kMissionHudBarBit2 = 0x100000;
constexpr u64 kMissionHudClockBit = 0x4;
constexpr u64 kMissionHudFailedBit = 0x10000;
inline u64 MissionHudBarBit(s32 bar) { return bar == 2 ? kMissionHudBarBit2 : kMissionHudBarBit1; }

// The screen fade.
struct MissionFade {
    s32 direction;  // 1 fading out (or dark), -1 fading in, 0 idle
    bool hold;      // its hold (pause) flag
    f32 remaining;  // share still to go: 1 - elapsed / duration
    bool Idle() const { return direction == 0 && !hold; }
    bool FadingIn() const { return direction < 0; }
    bool FadingOut() const { return direction > 0; }
    // Fully dark: a fade-out that has arrived (elapsed equals duration).
    bool Dark() const { return direction > 0 && remaining <= 0.0f; }
};
MissionFade MissionHudFade();
// Whether there is a screen fade to wait for.
bool MissionHudHasFade();
void MissionHudFadeIn(f32 seconds);
void MissionHudFadeOut(f32 seconds);
void MissionHudFadeSetDark();
void MissionHudFadeSetDarken(f32 darkness);
void MissionHudFadeSetHold(bool hold);

// The calls behind the wrappers above.
struct MissionHudCalls {
    int (*shown)();
    int (*testFlag)(u64 bits);
    void (*setFlag)(u64 bits, u8 on);
    void (*setRadar)(u8 mode);
    void (*showMsg)(const char* text, f32 alpha);
    void (*showMsg2)(const char* text, f32 alpha);
    void (*showScreen)(s32 screen, u8 on, s32 value);
    s32 (*screenState)(s32 screen);
    void (*setMissionScreenByte)(u8 on);
    void (*setMissionScreenKeys)(u32 first, u32 second);
    int (*levelCompleteRestricted)();
    void (*showAllyHealth)(s32 character, s32 bar);
    void (*setAllyHealth)(f32 value, s32 bar);
    void (*flashAllyHealth)(s32 bar);
    void (*showDestructionMeter)(u8 on);
    void (*setDestructionMeter)(f32 percent);
    void (*showTimer)(f32 seconds, u8 countUp, u8 hundredths);
    void (*addTimerTime)(f32 seconds);
    void (*fadeState)(ShellFadeState* out);
    void (*fadeIn)(f32 seconds);
    void (*fadeOut)(f32 seconds);
    void (*fadeSetDark)();
    void (*fadeSetDarken)(f32 darkness);
    void (*fadeSetHold)(u8 hold);
    // Keyed by the field that owns it, with its size in radar units.
    void (*radarBlip)(const void* key, const VxVec* position, s32 kind, u32 colour, f32 size, u8 atRim);
    f32 (*radarToRange)(f32 distance);
    // The event modules' calls: a radar blip with its edge flag and its size
    // as a radar scale, a health bar and a screen marker for this frame, the
    // sub-mission counter, a speech portrait, the clock, and a sub-mission
    // offer on the pause window.
    void (*radarAdd)(const void* key, const VxVec* position, s32 kind, u8 flag, u32 colour, f32 scale);
    void (*statBar)(const VxVec* position, f32 height, f32 fraction, s32 segments, s32 kind, f32 extra, u8 flag);
    void (*marker)(s32 type, const VxVec* position, f32 distance, f32 size, f32 a, f32 b, s32 mode, s32 roll,
                   f32 alpha);
    void (*subMissionCounter)(u8 on, u8 hold);
    void (*speechHead)(s32 character, const void* text, f32 seconds);
    void (*setClock)(f32 seconds);
    void (*offer)(u32 kind, s32 cost, u8 bought, u8 completed);
    void (*challengeKind)(s32 index, u32 kind);
    // The item counters' mission item panel.
    void (*itemPanelOpen)(s32 kind, s32 max);
    void (*itemPanelValue)(s32 max);
    void (*itemPanelCount)(s32 count);
    void (*itemPanelPosition)(f32 position);
    void (*radarArea)(const void* key, const VxVec* centre, f32 radius, u32 colour);
    void (*indicator)(const VxVec* position);
    void (*radarTimer)(const void* key, const VxVec* position, f32 fraction, u8 flash, f32 scale);
};
// Puts a stand-in in place of the HUD (tests); null puts the HUD back.
void MissionHudSetCalls(const MissionHudCalls* calls);
