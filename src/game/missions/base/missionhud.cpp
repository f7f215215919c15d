// missionhud: the mission modules' calls into the HUD, through the HUD's
// entries in the shell's table; each does nothing while its entry is null.
#include "game/missions/base/missionhud.h"

namespace {

const ShellHudHooks& H() { return g_shellHud; }

}  // namespace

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

void MissionHudScreenKeys(u32 first, u32 second) {
    if (H().setMissionScreenKeys) H().setMissionScreenKeys(first, second);
}

bool MissionHudLevelCompleteRestricted() { return H().levelCompleteRestricted && H().levelCompleteRestricted(); }

bool MissionHudTestFlag(u64 bits) { return H().testFlag && H().testFlag(bits); }

void MissionHudSetFlag(u64 bits, bool on) {
    void (*f)(u64) = on ? H().setFlag : H().clearFlag;
    if (f) f(bits);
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

void MissionHudBlip(const void* key, const VxVec& position, s32 kind, u32 colour, f32 distance, bool hidden) {
    if (!H().radarBlip) return;
    const f32 size = H().radarToRange ? H().radarToRange(distance) : distance;
    H().radarBlip(key, &position, kind, colour, size, hidden ? 1 : 0);
}

bool MissionHudShown() { return H().shown && H().shown(); }

bool MissionHudUp() { return MissionHudShown() && !MissionHudTestFlag(kMissionHudFailedBit); }

MissionFade MissionHudFade() {
    ShellFadeState s;
    ShellFadeQuery(&s);
    return MissionFade{s.direction > 0 ? 1 : (s.direction < 0 ? -1 : 0), s.hold != 0, s.remaining};
}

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
