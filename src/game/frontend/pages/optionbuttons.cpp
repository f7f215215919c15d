// optionbuttons: option buttons and debug toggles.
//
// A button's value is its slider's. The option sliders change a working
// value only when the value (held to its range) differs from it; each
// change is applied to the running game at once and heard. The PC video
// buttons do nothing while greyed; the resolution, refresh and
// anti-aliasing buttons read a value above or below 1 as a step and are
// set back to 1.
//
// The debug menu's lines end in "ON" or "OFF"; the texts built here go
// into the GUI manager's text ring, cut at its 31 characters.
#include "game/frontend/pages/optionbuttons.h"

#include <cstdio>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/menus/options.h"
#include "game/hud/hud/hud.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/d3dcore.h"
#include "pc/musicplayer.h"
#include "pc/pcconfig.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// These two bits mean off when set, the reverse of DEBUG_GOD_MODE and DEBUG_VIBRATION, where a set
// bit reads as ON.
constexpr u32 kDebugSfxOff = 0x800;
constexpr u32 kDebugMusicOff = 0x1000;
constexpr int kDebugOptions = 8;
constexpr int kShakePad = 30;
constexpr int kShakeOptions = 5;

// A name's place is also the number given to DebugOptionTest and DebugOptionToggle, so moving a
// name here without its option would label the wrong toggle.
const char* const kDebugNames[kDebugOptions] = {
    "1. Draw FPS ",       "2. Draw Player Coords ", "3. Unlock All  ",       "4. Unlimited Ammo ",
    "5. No Police Response", "6. Disable AI Control", "7. Show Shields ", "8. Slow Motion ",
};

// A missing window or button reads as 0, which a caller can't tell from a slider standing at 0.
s32 Value(const GuiWindow* w) { return w && w->button ? w->button->sliderValue : 0; }
// The slider holds 16 bits, so a value outside that range would not survive the cast.
void SetValue(GuiWindow* w, s32 v) {
    if (w && w->button) w->button->sliderValue = (s16)v;
}
s32 Clamp(s32 v, s32 lo, s32 hi) { return v < lo ? lo : v > hi ? hi : v; }
// Turns a volume of 0 to 1 into a slider step of 0 to 10. The cast cuts off the fraction, and the
// added 0.4 keeps a product just under a whole number from losing a step: 0.7 becomes 7.4 and then
// 7, 0.78 becomes 8.2 and then 8.
s32 Rounded(f32 v) { return (s32)(v * 10.0f + 0.4f); }

// The options are applied before the sound is asked for, so the new settings are already in force
// when it starts.
void Changed() {
    OptionsApply();
    GuiMenuSound("ui_soulvane_hilight");
}

// The comparison uses the clamped value, so a slider at 5 with a range of 0 to 2 counts as 2 and
// does nothing once the option is 2. That makes repeated calls with an unmoved slider silent. The
// slider itself is not corrected.
void Toggle(GuiWindow* w, s32* value, s32 lo, s32 hi) {
    if (!w) return;
    const s32 v = Clamp(Value(w), lo, hi);
    if (v == *value) return;
    *value = v;
    Changed();
}
void FEToggleCameraSensitivity(GuiWindow* w, const GuiArg&) { Toggle(w, &g_options.cameraSensitivity, 0, 2); }
void FEToggleCameraInvert(GuiWindow* w, const GuiArg&) { Toggle(w, &g_options.cameraInvert, 0, 1); }
void FEToggleScreenX(GuiWindow* w, const GuiArg&) {
    Toggle(w, &g_options.screenX, -kOptionScreenOffsetMax, kOptionScreenOffsetMax);
}
void FEToggleScreenY(GuiWindow* w, const GuiArg&) {
    Toggle(w, &g_options.screenY, -kOptionScreenOffsetMax, kOptionScreenOffsetMax);
}
void FEToggleSoundVolume(GuiWindow* w, const GuiArg&) { Toggle(w, &g_options.effectsVolume, 0, 10); }
void FEToggleSurround(GuiWindow* w, const GuiArg&) { Toggle(w, &g_options.surround, 0, 1); }
// The option is a switch but its slider runs from 0 to 10, so on compares as 10 and off as 0. Of
// the values between, 6 and above switch the music on, 5 and below switch it off.
void FEToggleMusicVolume(GuiWindow* w, const GuiArg&) {
    if (!w) return;
    const s32 v = Value(w);
    if (v == Rounded((f32)g_options.musicOn)) return;
    g_options.musicOn = Clamp(v, 0, 10) > 5 ? 1 : 0;
    Changed();
}

// A null window counts as greyed, which spares the callers a null test of their own.
bool Greyed(const GuiWindow* w) { return !w || w->state == GUI_STATE_DISABLED || w->state == GUI_STATE_SELECTED_DISABLED; }

// The slider rests at 1 and serves as a direction: 2 steps forward, 0 steps back. Putting it back
// to 1 keeps one press from stepping again on the next call and leaves room to move either way. A
// greyed button keeps whatever value it has.
void Stepper(GuiWindow* w, void (*next)(), void (*prev)()) {
    if (Greyed(w)) return;
    const s32 v = Value(w);
    if (v > 1) next();
    else if (v < 1) prev();
    SetValue(w, 1);
}
void FEToggleScreenRes(GuiWindow* w, const GuiArg&) { Stepper(w, VxPcNextResolution, VxPcPrevResolution); }
void FEToggleScreenRefreshRate(GuiWindow* w, const GuiArg&) { Stepper(w, VxPcNextRefresh, VxPcPrevRefresh); }
void FEToggleFSAA(GuiWindow* w, const GuiArg&) {
    if (Greyed(w)) return;
    const s32 v = Value(w);
    // With the external setting no step is taken, but the slider still returns to 1, so the press
    // is not kept for later.
    if (v != 1 && VxPcDev.fsaaSetting != kFsaaExternal) OptionsStepFsaa(v > 1 ? 1 : -1);
    SetValue(w, 1);
}
// Unlike Toggle, this only records the value in g_videoOptions: nothing is applied, no sound is
// played and no range is enforced. OptionButtonsReset fills these same buttons from
// g_videoOptions.
void Pending(GuiWindow* w, s32* value) {
    if (!Greyed(w)) *value = Value(w);
}
void FEToggleAspectRatio(GuiWindow* w, const GuiArg&) { Pending(w, &g_videoOptions.widescreen); }
void FEToggleHighResAssets(GuiWindow* w, const GuiArg&) { Pending(w, &g_videoOptions.hires); }
void FEToggleShadows(GuiWindow* w, const GuiArg&) { Pending(w, &g_videoOptions.shadows); }
void FEToggleBloom(GuiWindow* w, const GuiArg&) { Pending(w, &g_videoOptions.bloom); }
void FEToggleSpeedBlur(GuiWindow* w, const GuiArg&) { Pending(w, &g_videoOptions.speedBlur); }

// The counterpart of ResetChanges: here the working values are stored, there they are read back
// from the settings.
void AcceptChanges(GuiWindow*, const GuiArg&) {
    OptionsStore();
    OptionsApply();
}

// A name that no loaded bank holds is skipped without error, as is a missing manager.
// OptionButtonsReset relies on this when it tries several names for one setting.
void SetButton(const char* name, s32 value) {
    if (GuiWindow* w = g_guiManager ? g_guiManager->FindWindowInBanks(name) : nullptr) SetValue(w, value);
}

void ResetChanges(GuiWindow*, const GuiArg&) { OptionButtonsReset(); }

// ---- the debug menu

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }
bool Debug(u32 bit) { return (g_levelState.debugBits & bit) != 0; }
void Flip(u32 bit) { g_levelState.debugBits ^= bit; }

// Query results go through an untyped pointer: the counts write an s32, the texts a const char*.
// The caller has to supply storage of the matching type.
void GetNumDebugOptions(GuiWindow*, void* out, s32) {
    if (out) *static_cast<s32*>(out) = kDebugOptions;
}
// Without a window or with an index outside 0 to 7, out is left untouched, so the caller keeps
// what it had there. Entry 7 reads "8. Slow Motion OFF" while its option is off.
void GetDebugOptionText(GuiWindow* w, void* out, s32) {
    const int i = w ? w->GetIndex() : -1;
    if (i < 0 || i >= kDebugOptions) return;
    QueryTextPrintf(out, "%s%s", kDebugNames[i], OnOff(DebugOptionTest(i)));
}
void ToggleDebugOption(GuiWindow* w, const GuiArg&) {
    if (w) DebugOptionToggle(w->GetIndex());
}

void ToggleHUD(GuiWindow*, const GuiArg&) { g_hud.hudOff = g_hud.hudOff ? 0 : 1; }
void GetHUDText(GuiWindow*, void* out, s32) { QueryTextPrintf(out, "HUD...%s", OnOff(g_hud.hudOff != 0)); }
void ToggleGodMode(GuiWindow*, const GuiArg&) { Flip(DEBUG_GOD_MODE); }
void GetGodModeText(GuiWindow*, void* out, s32) {
    QueryTextPrintf(out, "Invulnerability...%s", OnOff(Debug(DEBUG_GOD_MODE)));
}
void ToggleSFX(GuiWindow*, const GuiArg&) { Flip(kDebugSfxOff); }
void GetSFXText(GuiWindow*, void* out, s32) {
    QueryTextPrintf(out, "%s%s", LocalText("SFX"), Debug(kDebugSfxOff) ? "...OFF" : "...ON");
}
// The bit is flipped first because the volume is chosen from its new state. ToggleSFX, by
// contrast, changes nothing but its bit.
void ToggleMusic(GuiWindow*, const GuiArg&) {
    Flip(kDebugMusicOff);
    MusicPlayerSetVolume(Debug(kDebugMusicOff) ? 0.0f : 1.0f);
}
void GetMusicText(GuiWindow*, void* out, s32) {
    QueryTextPrintf(out, "%s%s", LocalText("Music"), Debug(kDebugMusicOff) ? "...OFF" : "...ON");
}
bool Wide() { return (g_gameState.flags & PLAY_FLAG_WIDE) != 0; }
void ToggleAspectRatio(GuiWindow*, const GuiArg&) { g_gameState.SetScreenAspect(Wide() ? 0 : 1); }
void GetAspectRatioText(GuiWindow*, void* out, s32) { QueryTextPrintf(out, "Aspect Ratio...%s", Wide() ? "16:9" : "4:3"); }
// Only the lowest bit decides the text; other bits in the field are ignored.
void GetCameraInvertedText(GuiWindow*, void* out, s32) {
    QueryTextPrintf(out, "Invert Camera...%s", OnOff((g_gameState.cameraInvert & 1u) != 0));
}
void ToggleFlyCamera(GuiWindow*, const GuiArg&) { g_gameState.flyCamera = g_gameState.flyCamera ? 0 : 1; }
void GetFlyCameraText(GuiWindow*, void* out, s32) { QueryTextPrintf(out, "Fly Camera...%s", OnOff(g_gameState.flyCamera != 0)); }
// The setting goes round 0, 1, 2 and back to 0, since (2 + 1) % 3 is 0.
void ToggleCameraSensitivity(GuiWindow*, const GuiArg&) {
    g_gameState.SetCameraSensitivity((g_gameState.cameraSensitivity + 1) % 3);
    g_hud.SetAspectLayout();
    // The camera works out its aspect and field of view for the screen
    // shape, with the level state's override, itself.
    if (g_shellFx.gameCameraProjection) g_shellFx.gameCameraProjection();
}
// Whatever is neither 1 nor 2 reads as "Low", so an unexpected value still gives a text.
void GetCameraSensitivityText(GuiWindow*, void* out, s32) {
    const u32 s = g_gameState.cameraSensitivity;
    QueryTextPrintf(out, "Camera Sensitivity...%s", s == 1 ? "Med" : s == 2 ? "High" : "Low");
}

// Builds one line from a localized label and the slider's value. An index outside the five options
// falls back to the label of option 0, but the number is still that of the window passed in.
void GetCameraShakeTxt(GuiWindow* w, void* out, s32) {
    GuiManager* m = g_guiManager;
    if (!m || !w || !out) return;
    int i = w->GetIndex();
    if (i < 0 || i >= kShakeOptions) i = 0;
    // The longest label is 17 characters, one digit and the terminator, 19 in all; the index check
    // above keeps it to one digit.
    char label[24];
    std::snprintf(label, sizeof label, "CAM_SHAKE_OPTION_%d", i);
    s32 v = Value(w);
    // A 16-bit slider could reach five digits; the limits hold the number to four digits and a
    // sign.
    if (v > 9999) v = 9999;
    if (v < -9999) v = -9999;
    // Number and line need separate buffers, because the number is read while the line is being
    // written. Each call therefore uses up two places of the ring, and the returned text lasts
    // only until its place is used again.
    char* number = m->NextTextBuffer();
    std::snprintf(number, kGuiTextRingSize, "%d", (int)v);
    char* text = m->NextTextBuffer();
    // The precision cuts a long label and the width pads a short one, so the number starts at the
    // same column for every label.
    std::snprintf(text, kGuiTextRingSize, "%-*.*s%s", kShakePad, kShakePad, LocalText(label), number);
    *static_cast<const char**>(out) = text;
}

// GetVibrationText and GetGameOption1Text both report this one bit. The "VibrationButton" slider
// is filled from the saved options instead.
void ToggleVibration(GuiWindow*, const GuiArg&) { Flip(DEBUG_VIBRATION); }
void GetVibrationText(GuiWindow*, void* out, s32) { QueryTextPrintf(out, "Vibration...%s", OnOff(Debug(DEBUG_VIBRATION))); }
void GetGameOption1Title(GuiWindow*, void* out, s32) {
    if (out) *static_cast<const char**>(out) = LocalText("GameOption1");
}
void GetGameOption1Text(GuiWindow*, void* out, s32) {
    if (out) *static_cast<const char**>(out) = LocalText(Debug(DEBUG_VIBRATION) ? "on" : "off");
}
// Registered under two query names, for options 2 and 3, both of which read "off" whatever the
// state.
void GetGameOptionOff(GuiWindow*, void* out, s32) {
    if (out) *static_cast<const char**>(out) = LocalText("off");
}

const GameGuiActionRow kActions[] = {
    {"FEToggleCameraSensitivity", FEToggleCameraSensitivity},
    {"FEToggleCameraInvert", FEToggleCameraInvert},
    {"FEToggleScreenX", FEToggleScreenX},
    {"FEToggleScreenY", FEToggleScreenY},
    {"FEToggleMusicVolume", FEToggleMusicVolume},
    {"FEToggleSoundVolume", FEToggleSoundVolume},
    {"FEToggleSurround", FEToggleSurround},
    {"FEToggleScreenRes", FEToggleScreenRes},
    {"FEToggleScreenRefreshRate", FEToggleScreenRefreshRate},
    {"FEToggleFSAA", FEToggleFSAA},
    {"FEToggleAspectRatio", FEToggleAspectRatio},
    {"FEToggleHighResAssets", FEToggleHighResAssets},
    {"FEToggleShadows", FEToggleShadows},
    {"FEToggleBloom", FEToggleBloom},
    {"FEToggleSpeedBlur", FEToggleSpeedBlur},
    {"AcceptChanges", AcceptChanges},
    {"ResetChanges", ResetChanges},
    {"ToggleDebugOption", ToggleDebugOption},
    {"ToggleHUD", ToggleHUD},
    {"ToggleGodMode", ToggleGodMode},
    {"ToggleSFX", ToggleSFX},
    {"ToggleMusic", ToggleMusic},
    {"ToggleAspectRatio", ToggleAspectRatio},
    {"ToggleFlyCamera", ToggleFlyCamera},
    {"ToggleCameraSensitivity", ToggleCameraSensitivity},
    {"ToggleVibration", ToggleVibration},
};

// The string is the name a query is found by and need not match the function's. The row counts are
// taken from the arrays, so a new row needs no other change.
const GameGuiQueryRow kQueries[] = {
    {"GetNumDebugOptions", GetNumDebugOptions},
    {"GetDebugOptionText", GetDebugOptionText},
    {"GetHUDText", GetHUDText},
    {"GetGodModeText", GetGodModeText},
    {"GetSFXText", GetSFXText},
    {"GetMusicText", GetMusicText},
    {"GetAspectRatioText", GetAspectRatioText},
    {"GetCameraInvertedText", GetCameraInvertedText},
    {"GetFlyCameraText", GetFlyCameraText},
    {"GetCameraSensitivityText", GetCameraSensitivityText},
    {"GetCameraShakeTxt", GetCameraShakeTxt},
    {"GetVibrationText", GetVibrationText},
    {"GetGameOption1Title", GetGameOption1Title},
    {"GetGameOption1Text", GetGameOption1Text},
    {"GetGameOption2Text", GetGameOptionOff},
    {"GetGameOption3Text", GetGameOptionOff},
};

}  // namespace

// Drops unsaved changes: the working values are reloaded and applied, then every slider is set to
// match. Sliders left behind would differ from the working values, and the next toggle call would
// take that as a change by the player.
void OptionButtonsReset() {
    OptionsFromSettings();
    OptionsApply();
    const SaveOptions& o = g_saveData.options;
    // Kept equal to the slider value set below, so that FEToggleScreenX finds no difference.
    g_options.screenX = o.screenX;
    const s32 music = Rounded(o.musicVolume), sfx = Rounded(o.effectsVolume);
    SetButton("WIIMusicVolumeButton", music);
    SetButton("MusicVolumeButton", music);
    SetButton("WIISFXVolumeButton", sfx);
    SetButton("SFXVolumeButton", sfx);
    SetButton("SurroundButton", (s32)o.surround);
    SetButton("ScreenXButton", o.screenX);
    SetButton("ScreenYButton", o.screenY);
    // One setting appears under three button names; those not loaded are passed over by SetButton.
    for (const char* n : {"WIICameraSensitivityButton", "PS3CameraSensitivityButton", "CameraSensitivityButton"})
        SetButton(n, (s32)o.cameraSensitivity);
    for (const char* n : {"WIICameraInvertButton", "PS3CameraInvertButton", "CameraInvertButton"})
        SetButton(n, (s32)o.cameraInvert);
    SetButton("VibrationButton", o.vibration ? 1 : 0);
    // Has to come before the reads of g_videoOptions below, so the buttons show the PC settings
    // and not values still pending from Pending.
    FECopyFromPCSettings();
    SetButton("HighResAssets", g_videoOptions.hires);
    SetButton("SpeedBlur", g_videoOptions.speedBlur);
    SetButton("Bloom", g_videoOptions.bloom);
    SetButton("Shadows", g_videoOptions.shadows);
    SetButton("AspectRatio", g_videoOptions.widescreen);
    // These three are steppers, so they get their resting value and not a setting; anything but 1
    // would be taken as a step.
    for (const char* n : {"FSAA", "Resolution", "RefreshRate"}) SetButton(n, 1);
}

const GameGuiRows g_optionButtonsGuiRows = {kActions, GameGuiRowCount(kActions), kQueries, GameGuiRowCount(kQueries)};
