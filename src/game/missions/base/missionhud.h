#pragma once
// What the mission modules show on the HUD and read back from it: the
// radar, the two message lines, the closing and mission screens with their
// state words, the ally bars, the destruction meter, the clock and the
// screen fade. Each call goes to the HUD's entry in the shell's table and
// does nothing while the HUD is absent; a screen then reads as closed
// (state 0) and the fade as idle.
#include "game/shell/hudhooks.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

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
// A radar blip for this frame; its size a world distance turned into radar
// units.
void MissionHudBlip(const void* key, const VxVec& position, s32 kind, u32 colour, f32 distance, bool hidden = false);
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
void MissionHudFadeIn(f32 seconds);
void MissionHudFadeOut(f32 seconds);
void MissionHudFadeSetDark();
void MissionHudFadeSetDarken(f32 darkness);
void MissionHudFadeSetHold(bool hold);
