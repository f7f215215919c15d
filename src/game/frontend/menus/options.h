#pragma once
// The player's options as the options pages edit them: working values
// copied from the saved game options and the PC settings, shown and
// changed by the pages, applied to the running game after every change and
// copied back when the player accepts (see options.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct OptionValues {
    s32 musicOn;            // 0, 1
    s32 effectsVolume;      // 0..10
    s32 surround;           // 0, 1
    s32 vibration;          // 0, 1
    s32 cameraSensitivity;  // 0 low, 1 medium, 2 high
    s32 cameraInvert;       // 0, 1
    s32 screenX, screenY;   // -24..24
    s32 shadows, bloom, speedBlur;  // 0, 1
    s32 hires;              // 0, 1: the pending hi-res assets
};
extern OptionValues g_options;

// The frontend's PC video page's own copy: the widescreen mode (0 4:3,
// 1 16:9, 2 16:10, 3 from the desktop) and four switches.
struct VideoOptionValues {
    s32 widescreen;
    s32 shadows, bloom, speedBlur, hires;
};
extern VideoOptionValues g_videoOptions;

constexpr int kOptionScreenOffsetMax = 24;
constexpr int kFsaaLevels = 5;  // off, 2X, 4X, 8X, 16X
constexpr int kFsaaExternal = 6;

// Saved options and PC settings -> working values, then OptionsApply.
void OptionsFromSettings();
// The camera's inversion as the command line asks for it: the saved option
// and the working value, so that the options page opens with it.
void OptionsSetInvert(int on);
// Working values -> the running game (sound, vibration, camera).
void OptionsApply();
// Working values -> saved options and PC settings, which are written.
void OptionsStore();
// Whether a working value differs from its saved form.
bool OptionsChanged();
// The saved music volume and effects volume as the pages show them.
s32 OptionsMusicShown(f32 saved);
s32 OptionsEffectsShown(f32 saved);

// The PC settings -> the video copy; whether it differs; the copy -> the
// PC settings (written) and the screen shape in use.
void FECopyFromPCSettings();
bool VideoOptionsChanged();
void VideoOptionsStore();

// The PC settings' vibration, and its setter that also keeps the working
// and saved values and writes the settings.
int VibrationGet();
void VibrationSet(int on);

// The device's pending anti-aliasing level stepped by +1 or -1 within
// 0..4, skipping levels it cannot do; unchanged without any level.
void OptionsStepFsaa(int step);
// Whether the device can do anti-aliasing level (1..4) i.
bool OptionsFsaaPossible(int level);
bool OptionsFsaaAvailable();
// The device must be reset for the shadows or bloom switch now chosen.
bool OptionsEffectsNeedReset(s32 shadows, s32 bloom);
// The screen shape applied again after a display change.
void OptionsApplyScreenShape();
// The device reset with its pending display settings, and the screen shape
// applied again.
void OptionsResetDevice();
// The pending display mode (0 without modes).
void OptionsPendingMode(u32* width, u32* height, u32* refresh);

// The revert count-down of changed display settings: seconds left (15 when
// started) and the frames it waits before counting (3, the pause pages').
constexpr f32 kVideoRevertSeconds = 15.0f;
constexpr int kVideoRevertFrames = 3;
struct VideoRevert {
    f32 seconds;
    s32 frames;
};
extern VideoRevert g_videoRevert;
