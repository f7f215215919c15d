// optionpages: the frontend's options and PC video pages.
//
// The pages show the working option values (menus/options) through these
// queries and actions; the sliders take their values from the "FEGet..."
// actions. The PC video page edits its own copy of the widescreen mode and
// the four switches, and the device's pending resolution, refresh rate and
// anti-aliasing. Applying a changed display mode resets the device and
// offers the accept page, which counts 15 s down and restores the old mode
// when the player does nothing.
#include "game/frontend/pages/optionpages.h"

#include <cstdio>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/menus/options.h"
#include "game/shell/controllerdialog.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/d3dcore.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"

namespace {

// Any value but 0 reads as on. The result is already translated, ready to be the value of Pair.
const char* OnOff(s32 v) { return LocalText(v ? "On" : "Off"); }

// Translates the label but prints the value as it comes, so callers pass the value through
// LocalText or OnOff first.
void Pair(void* out, const char* label, const char* value) {
    QueryTextPrintf(out, "%s %s", LocalText(label), value);
}
void Number(void* out, const char* label, s32 value) { QueryTextPrintf(out, "%s %i", LocalText(label), (int)value); }

void FEGetCameraSensitivityText(GuiWindow*, void* out, s32) {
    static const char* const kLevels[3] = {"Low", "Medium", "High"};
    const s32 s = g_options.cameraSensitivity;
    // A sensitivity outside 0 to 2 reads as "Low" instead of indexing past the table: 5 picks
    // entry 0.
    Pair(out, "Camera_Sensitivity", LocalText(kLevels[s >= 0 && s <= 2 ? s : 0]));
}
void FEGetCameraInvertText(GuiWindow*, void* out, s32) { Pair(out, "Camera_Invert", OnOff(g_options.cameraInvert)); }
void FEGetVibrationText(GuiWindow*, void* out, s32) { Pair(out, "Vibration", OnOff(g_options.vibration)); }
void FEGetScreenXText(GuiWindow*, void* out, s32) { Number(out, "Adjust_ScreenX", g_options.screenX); }
void FEGetScreenYText(GuiWindow*, void* out, s32) { Number(out, "Adjust_ScreenY", g_options.screenY); }
void FEGetMusicVolumeText(GuiWindow*, void* out, s32) { Pair(out, "Music", OnOff(g_options.musicOn)); }
void FEGetSoundVolumeText(GuiWindow*, void* out, s32) { Number(out, "SFX_Vol", g_options.effectsVolume); }
void FEGetSurroundText(GuiWindow*, void* out, s32) { Pair(out, "Surround", OnOff(g_options.surround)); }
// Shows the pending mode, so the text follows the player's choice before it is applied.
void FEGetScreenResText(GuiWindow*, void* out, s32) {
    u32 w = 0, h = 0, r = 0;
    OptionsPendingMode(&w, &h, &r);
    QueryTextPrintf(out, "%s %dx%d", LocalText("Adjust_ScreenResolution"), (int)w, (int)h);
}
void FEGetScreenRefreshRateText(GuiWindow*, void* out, s32) {
    u32 w = 0, h = 0, r = 0;
    OptionsPendingMode(&w, &h, &r);
    QueryTextPrintf(out, "%s %dHz", LocalText("Adjust_ScreenRefreshRate"), (int)r);
}
void FEGetAspectRatioText(GuiWindow*, void* out, s32) {
    static const char* const kShapes[3] = {"%s 4:3", "%s 16:9", "%s 16:10"};
    const s32 m = g_videoOptions.widescreen;
    // Modes 0 to 2 pick their own format string and 3 names the screen's own shape. For any other
    // value nothing is written to out.
    if (m >= 0 && m <= 2) QueryTextPrintf(out, kShapes[m], LocalText("Widescreen"));
    else if (m == 3) Pair(out, "Widescreen", LocalText("From_Screen_Res"));
}
void FEGetHighResAssetsText(GuiWindow*, void* out, s32) { Pair(out, "Hires_assets", OnOff(g_videoOptions.hires)); }
void FEGetFSAAText(GuiWindow*, void* out, s32) {
    static const char* const kLevels[5] = {nullptr, "%s 2X", "%s 4X", "%s 8X", "%s 16X"};
    const int level = VxPcDev.fsaaSetting;
    // Levels 1 to 4 stand for 2 to the power of the level, so 3 prints 8X. The null entry at 0 is
    // never used as a format, because 0 takes the other branch together with the external setting.
    if (level >= 1 && level <= 4) QueryTextPrintf(out, kLevels[level], LocalText("FSAA"));
    else Pair(out, "FSAA", LocalText(level == kFsaaExternal ? "FSAA_External" : "off"));
}
void FEGetShadowsText(GuiWindow*, void* out, s32) { Pair(out, "Shadows", OnOff(g_videoOptions.shadows)); }
void FEGetBloomText(GuiWindow*, void* out, s32) { Pair(out, "Bloom", OnOff(g_videoOptions.bloom)); }
void FEGetSpeedBlurText(GuiWindow*, void* out, s32) { Pair(out, "Speedblur", OnOff(g_videoOptions.speedBlur)); }
// The fraction is dropped before 1 is added, so 0.4 s left still reads 1s and not 0s.
void FEGetRevertVideoSettingsText(GuiWindow*, void* out, s32) {
    QueryTextPrintf(out, "%s (%ds)", LocalText("Revert"), (int)g_videoRevert.seconds + 1);
}

// For the availability queries out points at an s32, unlike the text queries, which hand back a
// string. A null out is skipped.
void Flag(void* out, bool on) {
    if (out) *static_cast<s32*>(out) = on ? 1 : 0;
}
void FEGetHiresAssetsAvailable(GuiWindow*, void* out, s32) { Flag(out, VxPcConfig.HiresPresent != 0); }
void FEGetFSAAAvailable(GuiWindow*, void* out, s32) { Flag(out, OptionsFsaaAvailable()); }
// Reads the anti-aliasing setting that the page itself edits, so stepping it can grey or free the
// shadows button before anything is applied. With level 2, shadows are offered only if
// ShadowMethod is 1.
void FEGetShadowsAvailable(GuiWindow*, void* out, s32) {
    Flag(out, VxPcDev.fsaaSetting == 0 || VxPcConfig.ShadowMethod == 1);
}
void FEGetBloomAvailable(GuiWindow*, void* out, s32) { Flag(out, true); }

// The "FEGet..." actions below return nothing: they place the value in the calling window's
// button, narrowed to 16 bits. A null window or one without a button is left alone.
void Show(GuiWindow* w, s32 v) {
    if (w && w->button) w->button->sliderValue = (s16)v;
}
void FEGetCameraSensitivity(GuiWindow* w, const GuiArg&) { Show(w, g_options.cameraSensitivity); }
void FEGetCameraInvert(GuiWindow* w, const GuiArg&) { Show(w, g_options.cameraInvert); }
void FEGetScreenX(GuiWindow* w, const GuiArg&) { Show(w, g_options.screenX); }
void FEGetScreenY(GuiWindow* w, const GuiArg&) { Show(w, g_options.screenY); }
// Music is a switch shown on a slider of 0 to 10, so on stands at 10 and off at 0. The toggle
// action takes values above 5 as on, so both ends read back as the same state.
void FEGetMusicVolume(GuiWindow* w, const GuiArg&) { Show(w, g_options.musicOn * 10); }
void FEGetSoundVolume(GuiWindow* w, const GuiArg&) { Show(w, g_options.effectsVolume); }
void FEGetSurround(GuiWindow* w, const GuiArg&) { Show(w, g_options.surround); }
void FEGetAspectRatio(GuiWindow* w, const GuiArg&) { Show(w, g_videoOptions.widescreen); }
// Only exactly 1 puts the slider at 1.
void FEGetHighResAssets(GuiWindow* w, const GuiArg&) { Show(w, g_videoOptions.hires == 1 ? 1 : 0); }
void FEGetShadows(GuiWindow* w, const GuiArg&) { Show(w, g_videoOptions.shadows); }
void FEGetBloom(GuiWindow* w, const GuiArg&) { Show(w, g_videoOptions.bloom); }
void FEGetSpeedBlur(GuiWindow* w, const GuiArg&) { Show(w, g_videoOptions.speedBlur); }

// Does nothing without a manager or a window, so the actions below can call it unchecked.
void BackOut(GuiWindow* w) {
    if (g_guiManager && w) g_guiManager->BackOut(w, 1);
}

// Takes one of three ways. A changed display mode wins: the switches are stored along with it, the
// device is reset and the accept page is asked for. If only the switches changed, they are stored
// and the device is reset just when the effects need it. With no change at all the page simply
// backs out and nothing is stored.
void FEApplyPCVideoSettings(GuiWindow* w, const GuiArg&) {
    if (PcVideoSettingsChanged()) {
        VideoOptionsStore();
        OptionsResetDevice();
        GuiWindow* accept = g_guiManager ? g_guiManager->FindWindowInBanks("PCAcceptDecliceVideoChanges") : nullptr;
        // The count-down is filled before the page changes, so the accept page starts from the
        // full time and not from what an earlier one left. Without that window no count-down is
        // started and the current page stays.
        if (accept) {
            g_videoRevert = VideoRevert{kVideoRevertSeconds, kVideoRevertFrames};
            CubeRequestChangePage(GetFrontEnd(), w, accept);
        }
    } else if (VideoOptionsChanged()) {
        // The answer is taken before VideoOptionsStore writes the settings and used after it, so
        // the question is put while the old settings still stand and the reset runs with the new
        // ones stored.
        const bool reset = OptionsEffectsNeedReset(g_videoOptions.shadows, g_videoOptions.bloom);
        VideoOptionsStore();
        if (reset) VxPcDeviceReset(1);
        // Runs with or without a reset, so a change of the widescreen mode alone takes effect too.
        OptionsApplyScreenShape();
        // The hi-res textures come with the next start: the player is told so
        // and the page stays under the notice.
        if (VxPcConfig.UseHiresPending != VxPcConfig.UseHires)
            ControllerDialogOpen(-1, SL_CHANGES_NEXT_RUN, SL_OK, -1, -1, 0, nullptr, ControllerDialogCloseOk, 0.8f,
                                 0.8f);
        else
            BackOut(w);
    } else {
        BackOut(w);
    }
}

// The order matters: the device goes back first, then the page's working copy is taken again from
// the settings, and only then is the screen shape applied from it. A null window skips the
// back-out, but the settings are still restored.
void FEPCRestoreVideoSettings(GuiWindow* w, const GuiArg&) {
    VxPcDeviceRevertSettings();
    FECopyFromPCSettings();
    OptionsApplyScreenShape();
    BackOut(w);
}

// Meant to be called once a frame, as each call takes off one frame's time. At 1/64 s a frame, 15
// s run out on call 960, where the count is exactly 0 and already restores. Nothing here stops the
// count: a further call at or below 0 would restore again, so the calls have to end with the page.
void FEPCUpdateCountdownTimer(GuiWindow* w, const GuiArg& a) {
    g_videoRevert.seconds -= GameFrameTime;
    if (g_videoRevert.seconds <= 0.0f) FEPCRestoreVideoSettings(w, a);
}

void FEPCQuitToWindows(GuiWindow*, const GuiArg&) { VxPcQuitToDesktop(); }
// Gives the plain function the signature of an action; the table registers it under the name
// without "Action".
void FECopyFromPCSettingsAction(GuiWindow*, const GuiArg&) { FECopyFromPCSettings(); }

// The GUI finds an action by the string, so a function can be renamed freely but its string must
// stay as the page scripts write it.
const GameGuiActionRow kActions[] = {
    {"FEGetCameraSensitivity", FEGetCameraSensitivity},
    {"FEGetCameraInvert", FEGetCameraInvert},
    {"FEGetScreenX", FEGetScreenX},
    {"FEGetScreenY", FEGetScreenY},
    {"FEGetMusicVolume", FEGetMusicVolume},
    {"FEGetSoundVolume", FEGetSoundVolume},
    {"FEGetSurround", FEGetSurround},
    {"FEGetAspectRatio", FEGetAspectRatio},
    {"FEGetHighResAssets", FEGetHighResAssets},
    {"FEGetShadows", FEGetShadows},
    {"FEGetBloom", FEGetBloom},
    {"FEGetSpeedBlur", FEGetSpeedBlur},
    {"FEApplyPCVideoSettings", FEApplyPCVideoSettings},
    {"FEPCRestoreVideoSettings", FEPCRestoreVideoSettings},
    {"FEPCUpdateCountdownTimer", FEPCUpdateCountdownTimer},
    {"FEPCQuitToWindows", FEPCQuitToWindows},
    {"FECopyFromPCSettings", FECopyFromPCSettingsAction},
};

// Text queries and availability queries share this table although their out points at different
// types. The table does not record which is which, so a caller has to know the type from the name
// it asks for.
const GameGuiQueryRow kQueries[] = {
    {"FEGetCameraSensitivityText", FEGetCameraSensitivityText},
    {"FEGetCameraInvertText", FEGetCameraInvertText},
    {"FEGetVibrationText", FEGetVibrationText},
    {"FEGetScreenXText", FEGetScreenXText},
    {"FEGetScreenYText", FEGetScreenYText},
    {"FEGetMusicVolumeText", FEGetMusicVolumeText},
    {"FEGetSoundVolumeText", FEGetSoundVolumeText},
    {"FEGetSurroundText", FEGetSurroundText},
    {"FEGetScreenResText", FEGetScreenResText},
    {"FEGetScreenRefreshRateText", FEGetScreenRefreshRateText},
    {"FEGetAspectRatioText", FEGetAspectRatioText},
    {"FEGetHighResAssetsText", FEGetHighResAssetsText},
    {"FEGetFSAAText", FEGetFSAAText},
    {"FEGetShadowsText", FEGetShadowsText},
    {"FEGetBloomText", FEGetBloomText},
    {"FEGetSpeedBlurText", FEGetSpeedBlurText},
    {"FEGetRevertVideoSettingsText", FEGetRevertVideoSettingsText},
    {"FEGetHiresAssetsAvailable", FEGetHiresAssetsAvailable},
    {"FEGetFSAAAvailable", FEGetFSAAAvailable},
    {"FEGetShadowsAvailable", FEGetShadowsAvailable},
    {"FEGetBloomAvailable", FEGetBloomAvailable},
};

}  // namespace

// The counts come from the arrays, so a new row needs no other change here. The extern declaration
// in the header gives this const object external linkage; without it the name would be private to
// this source.
const GameGuiRows g_optionPagesGuiRows = {kActions, GameGuiRowCount(kActions), kQueries, GameGuiRowCount(kQueries)};
