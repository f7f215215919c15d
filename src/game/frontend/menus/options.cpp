// options: the working option values.
//
// Three places hold the player's options: the saved game options (saved
// with the game), the PC settings file and the device's pending display
// settings. The pages never edit those directly: they edit the working
// values here, which OptionsApply carries into the running game after each
// change, and OptionsStore copies back when the player accepts. The saved
// forms differ from the working ones: music is a volume that counts as on
// above 0.5, the effects volume a fraction shown in tenths.
//
// Threads: the main thread (GUI actions, the pause pages, the level cycle).
#include "game/frontend/menus/options.h"

#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/soundmgr.h"
#include "pc/d3dcore.h"
#include "pc/pcconfig.h"
#include "vx2api/vxcore/vxtime.h"

// Moves option values between their stored forms and two working copies. OptionsFromSettings fills
// g_options and applies it, OptionsChanged compares it with the stored values, and OptionsStore
// writes it back. The video values have a smaller copy of their own, g_videoOptions, with the same
// load, compare and store steps. The remaining functions work directly on the device's
// multisampling, screen shape and selected mode.
OptionValues g_options = {};
VideoOptionValues g_videoOptions = {};
VideoRevert g_videoRevert = {0.0f, 0};

namespace {

// Folds any nonzero byte to 1, so a stored 2 and a working 1 don't count as a difference.
s32 Bit(u8 v) { return v ? 1 : 0; }
// Only 1 and 2 are kept; any other saved value, such as 3, becomes 0.
s32 Sensitivity(u32 saved) { return saved == 1 || saved == 2 ? (s32)saved : 0; }

}  // namespace

s32 OptionsMusicShown(f32 saved) { return saved > 0.5f ? 1 : 0; }
// Adding a half rounds to the nearest tenth instead of truncating: 0.68 gives 7.3 and so 7.
s32 OptionsEffectsShown(f32 saved) { return (s32)(saved * 10.0f + 0.5f); }

void OptionsFromSettings() {
    const SaveOptions& o = g_saveData.options;
    const PcConfig& pc = VxPcConfig;
    OptionValues& w = g_options;
    w.musicOn = OptionsMusicShown(o.musicVolume);
    w.effectsVolume = OptionsEffectsShown(o.effectsVolume);
    w.surround = o.surround ? 1 : 0;
    w.vibration = o.vibration ? 1 : 0;
    w.cameraSensitivity = Sensitivity(o.cameraSensitivity);
    w.cameraInvert = o.cameraInvert ? 1 : 0;
    w.screenX = o.screenX;
    w.screenY = o.screenY;
    w.shadows = Bit(pc.ShadowsEnabled);
    w.bloom = Bit(pc.BloomEnabled);
    w.speedBlur = Bit(pc.SpeedBlurEnabled);
    // Loads the pending flag, the one OptionsStore writes, so the later comparison is like with
    // like.
    w.hires = Bit(pc.UseHiresPending);
    OptionsApply();
}

// Writes the saved and the working value together, so OptionsChanged sees no difference from it.
// The running game takes the value at the next OptionsApply.
void OptionsSetInvert(int on) {
    g_saveData.options.cameraInvert = on ? 1u : 0u;
    g_options.cameraInvert = on ? 1 : 0;
}

// Carries over music, effects volume, vibration and the camera values only; the PC settings file
// is not touched here.
void OptionsApply() {
    const OptionValues& w = g_options;
    // Without a sound manager the sound values are skipped and the rest still applies.
    if (SoundMgr* s = g_soundMgr) {
        s->musicEnabled = w.musicOn ? 1 : 0;
        s->SetEffectsVolume((f32)w.effectsVolume * 0.1f);
    }
    if (w.vibration) g_levelState.debugBits |= DEBUG_VIBRATION;
    else g_levelState.debugBits &= ~DEBUG_VIBRATION;
    // Replaces bit 0 alone and keeps the other bits of the word.
    g_gameState.cameraInvert = (g_gameState.cameraInvert & ~1u) | (w.cameraInvert ? 1u : 0u);
    const s32 s = w.cameraSensitivity;
    g_gameState.SetCameraSensitivity(s == 1 || s == 2 ? (u32)s : 0u);
}

void OptionsStore() {
    SaveOptions& o = g_saveData.options;
    const OptionValues& w = g_options;
    // Only on or off survives the round trip: a saved 0.8 loads as on and is stored as 1.0.
    o.musicVolume = w.musicOn ? 1.0f : 0.0f;
    o.effectsVolume = (f32)w.effectsVolume * 0.1f;
    o.surround = (u32)w.surround;
    o.vibration = (u32)(s8)w.vibration;
    o.cameraSensitivity = (u32)Sensitivity((u32)w.cameraSensitivity);
    o.cameraInvert = (u32)w.cameraInvert;
    o.screenX = w.screenX;
    o.screenY = w.screenY;
    PcConfig::SetShadowsEnabled((u8)w.shadows);
    PcConfig::SetBloomEnabled((u8)w.bloom);
    PcConfig::SetSpeedBlurEnabled((u8)w.speedBlur);
    PcConfig::SetUseHiresPending((u8)w.hires);
    PcConfig::Save();
}

// Compares in the working form, not the saved one. A saved effects volume of 0.68 loads as 7 and
// still equals 7 here, so rounding alone doesn't count as a change.
bool OptionsChanged() {
    const SaveOptions& o = g_saveData.options;
    const PcConfig& pc = VxPcConfig;
    const OptionValues& w = g_options;
    return w.vibration != (o.vibration ? 1 : 0) || w.musicOn != OptionsMusicShown(o.musicVolume) ||
           w.effectsVolume != OptionsEffectsShown(o.effectsVolume) || w.cameraInvert != (o.cameraInvert ? 1 : 0) ||
           w.screenX != o.screenX || w.screenY != o.screenY || w.surround != (o.surround ? 1 : 0) ||
           w.cameraSensitivity != Sensitivity(o.cameraSensitivity) || w.shadows != Bit(pc.ShadowsEnabled) ||
           w.bloom != Bit(pc.BloomEnabled) || w.speedBlur != Bit(pc.SpeedBlurEnabled) ||
           w.hires != Bit(pc.UseHiresPending);
}

void FECopyFromPCSettings() {
    const PcConfig& pc = VxPcConfig;
    // Widescreen is copied as it is, because it takes more values than 0 and 1; VideoOptionsStore
    // treats 3 specially.
    g_videoOptions = VideoOptionValues{pc.Widescreen, Bit(pc.ShadowsEnabled), Bit(pc.BloomEnabled),
                                       Bit(pc.SpeedBlurEnabled), Bit(pc.UseHiresPending)};
}

bool VideoOptionsChanged() {
    const PcConfig& pc = VxPcConfig;
    const VideoOptionValues& v = g_videoOptions;
    return v.widescreen != pc.Widescreen || v.shadows != Bit(pc.ShadowsEnabled) || v.bloom != Bit(pc.BloomEnabled) ||
           v.speedBlur != Bit(pc.SpeedBlurEnabled) || v.hires != Bit(pc.UseHiresPending);
}

void VideoOptionsStore() {
    const VideoOptionValues& v = g_videoOptions;
    PcConfig::SetWidescreen(v.widescreen);
    PcConfig::Save();
    PcConfig::SetShadowsEnabled((u8)v.shadows);
    PcConfig::SetBloomEnabled((u8)v.bloom);
    PcConfig::SetSpeedBlurEnabled((u8)v.speedBlur);
    PcConfig::SetUseHiresPending((u8)v.hires);
    PcConfig::Save();
    // The setting keeps the 3, while the running screen shape gets the desktop's own aspect class
    // in its place.
    VxSys.screenShape = v.widescreen == 3 ? VxPcDev.desktopAspectClass : v.widescreen;
}

int VibrationGet() { return VxPcConfig.Vibration; }

// Keeps the working value, the saved option and the PC setting equal, since OptionsFromSettings
// reads the saved option but VibrationGet reads the PC setting.
void VibrationSet(int on) {
    const s32 v = on ? 1 : 0;
    g_options.vibration = v;
    g_saveData.options.vibration = (u32)v;
    PcConfig::SetVibration((u8)v);
    PcConfig::Save();
}

bool OptionsFsaaPossible(int level) {
    // The range test comes first and guards the array index; a quality of -1 marks a level that
    // can't be chosen.
    return level >= 0 && level < kFsaaLevels && VxPcDev.multisampleQuality[level] != -1;
}

bool OptionsFsaaAvailable() {
    bool any = false;
    // Starts at 1, since level 0 alone would leave nothing to choose between.
    for (int i = 1; i < kFsaaLevels; ++i) any = any || OptionsFsaaPossible(i);
    return any && VxPcDev.fsaaSetting != kFsaaExternal;
}

// Only the sign of step counts. The search moves one level at a time, wraps at both ends and skips
// impossible levels; if none is possible, the setting stays as it was.
void OptionsStepFsaa(int step) {
    if (step == 0) return;
    int level = VxPcDev.fsaaSetting;
    if (level < 0 || level >= kFsaaLevels) level = 0;
    for (int tries = 0; tries < kFsaaLevels; ++tries) {
        // Adding kFsaaLevels - 1 steps back by one without a negative remainder: with 5 levels, 0
        // goes to 4.
        level = (level + (step > 0 ? 1 : kFsaaLevels - 1)) % kFsaaLevels;
        if (OptionsFsaaPossible(level)) {
            VxPcDev.fsaaSetting = level;
            return;
        }
    }
}

// An effect that keeps its state asks for no reset. One being switched on is judged by its desired
// method, one being switched off by its current method, and method 2 needs the reset.
bool OptionsEffectsNeedReset(s32 shadows, s32 bloom) {
    const PcConfig& pc = VxPcConfig;
    bool reset = false;
    if (shadows != Bit(pc.ShadowsEnabled)) reset = (shadows ? pc.DesiredShadowMethod : pc.ShadowMethod) == 2;
    if (bloom != Bit(pc.BloomEnabled)) reset = reset || (bloom ? pc.DesiredBloomMethod : pc.BloomMethod) == 2;
    return reset;
}

// Any nonzero shape ends as aspect 1, set to 0 first; shape 0 makes a single call.
void OptionsApplyScreenShape() {
    const int shape = VxSys.screenShape;
    if (shape) g_gameState.SetScreenAspect(0);
    g_gameState.SetScreenAspect(shape ? 1 : 0);
}

// The aspect is set again after the reset, from the shape held in VxSys.
void OptionsResetDevice() {
    VxPcDeviceReset(1);
    OptionsApplyScreenShape();
}

void OptionsPendingMode(u32* width, u32* height, u32* refresh) {
    const VxPcDevice& d = VxPcDev;
    // A selection outside the mode list becomes -1, and all three outputs are then 0.
    const int i = d.selectedMode >= 0 && d.selectedMode < d.modeCount ? d.selectedMode : -1;
    *width = i >= 0 ? d.modes[i].width : 0;
    *height = i >= 0 ? d.modes[i].height : 0;
    *refresh = i >= 0 ? d.modes[i].refreshRate : 0;
}
