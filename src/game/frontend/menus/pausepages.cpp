// pausepages: the pause menu's option pages.
//
// Static pages of rows; the open pages form a stack of eight with the main
// page at the bottom. Each frame the selected row acts on its keys (accept
// for the action rows, left and right for the value rows, which edit the
// working option values of menus/options); a row that is not available
// acts on nothing. What no row took moves the selection or backs out: back
// on a page above the main one throws away the values not yet kept. The
// keep-video-settings page counts 15 s down (after three frames) and puts
// the old display mode back when nothing is chosen.
//
// Threads: the main thread (the HUD's pause screen).
#include "game/frontend/menus/pausepages.h"

#include <cstdio>

#include "game/frontend/menus/gamemenu.h"
#include "game/frontend/menus/options.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "gameapi/gui/prompttext.h"
#include "pc/audio.h"
#include "pc/d3dcore.h"
#include "pc/musicplayer.h"
#include "pc/pcconfig.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxtrig.h"

// Drives the pause menu from constant tables, where each row's kind decides which keys it takes
// and how it is drawn. PausePagesOpen must load the working options before they are edited;
// PausePagesInput does this itself when the stack has no top page. Input then finds the selected
// row, lets Act handle the keys, applies the options and uses leftover keys for moving or backing
// out. PausePagesDraw reads the same stack, rows and option values, and also advances the blink
// and the revert count-down that input tests, so that count-down moves only while the page is
// drawn.
PausePagesState g_pausePages = {};

namespace {

constexpr u32 kAccept = 0x40, kBack = 0x10, kUp = 0x1000, kDown = 0x4000, kLeft = 0x8000, kRight = 0x2000;
// The pause screen must have opened further than this before resume or back may close it.
constexpr f32 kOpenEnough = 0.05f;
// The blink phase runs from 0 to 1, so "accept" shows for the first 0.7 of each cycle and is blank
// for the last 0.3.
constexpr f32 kBlinkOff = 0.7f;

int HiresPresent(const PauseMenuRow*) { return VxPcConfig.HiresPresent ? 1 : 0; }
int FsaaAvailable(const PauseMenuRow*) { return OptionsFsaaAvailable() ? 1 : 0; }
// With anti-aliasing on, the shadows row works only for shadow method 1. The pending level is read
// on each call, so stepping the FSAA row can dim or restore this row at once.
int ShadowsAvailable(const PauseMenuRow*) { return VxPcDev.fsaaSetting == 0 || VxPcConfig.ShadowMethod == 1 ? 1 : 0; }

// Restarts the whole count-down. It is the page's enter hook, but VideoBack also calls it directly
// because ReplaceTop runs no hooks.
void KeepVideoEnter() { g_videoRevert = VideoRevert{kVideoRevertSeconds, kVideoRevertFrames}; }

// Fields are label, kind, target page, edited value and availability test. A null test means the
// row is always available. The END row is required, as the loops over rows stop only there.
const PauseMenuRow kMainRows[] = {
    {"resume", PAUSE_ROW_RESUME, nullptr, nullptr, nullptr},
    {"Audio_Settings", PAUSE_ROW_PAGE, &g_pauseAudio, nullptr, nullptr},
    {"Video_Settings", PAUSE_ROW_PAGE, &g_pauseVideo, nullptr, nullptr},
    {"Effects_Settings", PAUSE_ROW_PAGE, &g_pauseEffects, nullptr, nullptr},
    {"Ctrl_Settings", PAUSE_ROW_CONTROLS, nullptr, nullptr, nullptr},
    {"Game_Settings", PAUSE_ROW_PAGE, &g_pauseGame, nullptr, nullptr},
    {"Quit", PAUSE_ROW_QUIT, &g_pauseQuit, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
const PauseMenuRow kAudioRows[] = {
    {"Music", PAUSE_ROW_ON_OFF, nullptr, &g_options.musicOn, nullptr},
    {"SFX_Vol", PAUSE_ROW_TEN, nullptr, &g_options.effectsVolume, nullptr},
    {"back", PAUSE_ROW_BACK, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
// The resolution, refresh and widescreen rows have no value pointer because they change the
// device's pending mode or the PC settings directly. The back row is VIDEO_BACK, since leaving may
// need a device reset.
const PauseMenuRow kVideoRows[] = {
    {"Adjust_ScreenResolution", PAUSE_ROW_RESOLUTION, nullptr, nullptr, nullptr},
    {"Adjust_ScreenRefreshRate", PAUSE_ROW_REFRESH, nullptr, nullptr, nullptr},
    {"Widescreen", PAUSE_ROW_WIDESCREEN, nullptr, nullptr, nullptr},
    {"Hires_assets", PAUSE_ROW_ON_OFF, nullptr, &g_options.hires, HiresPresent},
    {"back", PAUSE_ROW_VIDEO_BACK, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
const PauseMenuRow kEffectsRows[] = {
    {"FSAA", PAUSE_ROW_FSAA, nullptr, nullptr, FsaaAvailable},
    {"Shadows", PAUSE_ROW_ON_OFF, nullptr, &g_options.shadows, ShadowsAvailable},
    {"Bloom", PAUSE_ROW_ON_OFF, nullptr, &g_options.bloom, nullptr},
    {"SpeedBlur", PAUSE_ROW_ON_OFF, nullptr, &g_options.speedBlur, nullptr},
    {"back", PAUSE_ROW_VIDEO_BACK, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
const PauseMenuRow kGameRows[] = {
    {"Camera_Sensitivity", PAUSE_ROW_THREE, nullptr, &g_options.cameraSensitivity, nullptr},
    {"Camera_Invert", PAUSE_ROW_ON_OFF, nullptr, &g_options.cameraInvert, nullptr},
    {"back", PAUSE_ROW_BACK, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
// Message rows are drawn but not counted in the selection, so on this page selection 0 is "Yes"
// and 1 is "No".
const PauseMenuRow kQuitRows[] = {
    {"Quit_To_Main_Menu_A", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"Quit_To_Main_Menu_B", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"Yes", PAUSE_ROW_QUIT_YES, nullptr, nullptr, nullptr},
    {"No", PAUSE_ROW_NO, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
const PauseMenuRow kQuitMissionRows[] = {
    {"Quit_Mission_YesNo", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"Yes", PAUSE_ROW_QUIT_MISSION_YES, nullptr, nullptr, nullptr},
    {"No", PAUSE_ROW_NO, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
// Takes the place of the page just left when the hi-res choice differs from the one in use, so its
// back row returns to that page's parent.
const PauseMenuRow kNextRunRows[] = {
    {"Changes_next_run", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"back", PAUSE_ROW_BACK, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};
// "yes" is an ordinary back row, as the new mode is already stored and running by the time this
// page shows. Only "no" has work to undo.
const PauseMenuRow kKeepVideoRows[] = {
    {"UseCurrentVideoSettings", PAUSE_ROW_MESSAGE, nullptr, nullptr, nullptr},
    {"yes", PAUSE_ROW_BACK, nullptr, nullptr, nullptr},
    {"no", PAUSE_ROW_KEEP_NO, nullptr, nullptr, nullptr},
    {nullptr, PAUSE_ROW_END, nullptr, nullptr, nullptr},
};

PausePagesState& S() { return g_pausePages; }

void Sound(const char* name) { AudioPlayNameAt(name, nullptr); }

// Never returns null, so the result can go straight to a "%s". An empty label gives an empty
// string and a label without a text gives one space.
const char* Text(const char* label) {
    if (!label || !label[0]) return "";
    const char* t = static_cast<const char*>(VxTextGet(label));
    return t ? t : " ";
}

bool Selectable(const PauseMenuRow& r) { return r.kind != PAUSE_ROW_MESSAGE; }
// Needs a page that is not null. The result is the number of valid values of selected, which run
// from 0 to one less.
int SelectableCount(const PauseMenuPage* p) {
    int n = 0;
    for (const PauseMenuRow* r = p->rows; r->kind != PAUSE_ROW_END; ++r) n += Selectable(*r) ? 1 : 0;
    return n;
}
// Counts message rows too, because the drawing spaces and centres the page by every row.
int RowCount(const PauseMenuPage* p) {
    int n = 0;
    while (p->rows[n].kind != PAUSE_ROW_END) ++n;
    return n;
}
// An unavailable row can still be selected; it is drawn fainter and PausePagesInput does not pass
// it to Act.
bool Available(const PauseMenuRow* r) { return !r->available || r->available(r); }
// Relies on the order of the enum: the kinds from ON_OFF (5) to FSAA (12) must stay together and
// be exactly the rows changed with left and right.
bool ValueRow(u32 kind) { return (kind >= PAUSE_ROW_ON_OFF && kind <= PAUSE_ROW_FSAA); }

void Enter(PauseMenuPage* p) {
    if (p && p->enter) p->enter();
}
void Leave(PauseMenuPage* p) {
    if (p && p->leave) p->leave();
}
// Leave the top page, one down, enter it.
void StepDown() {
    PausePagesState& s = S();
    // The leave hook has to run before depth changes, while the page being left is still the top
    // one. At depth 0 the same page would be left and entered again, so the rows that call this
    // check the depth first.
    Leave(PausePagesTop());
    if (s.depth > 0) s.depth--;
    Enter(PausePagesTop());
}
// Does not check for a full stack. The caller must make sure that depth is at most 6, so that the
// new page lands at index 7 or below.
void Open(PauseMenuPage* page, s32 selected) {
    PausePagesState& s = S();
    Leave(PausePagesTop());
    s.depth++;
    s.stack[s.depth] = page;
    page->selected = selected;
    Enter(page);
}
// Swaps the top page at the same depth without running leave or enter; the caller runs what it
// needs. Stepping down afterwards skips the replaced page and reaches its parent.
void ReplaceTop(PauseMenuPage* page, s32 selected) {
    S().stack[S().depth] = page;
    page->selected = selected;
}

// A null host counts as not open, so without one neither resume nor back closes anything.
bool OpenEnough(const ShellPauseHost* h) { return h && h->opening > kOpenEnough && h->open; }
void ClosePause(const ShellPauseHost* h) {
    if (h && h->close) h->close();
}

// Moves the value by one within lo..hi and tells whether it changed. With 0..10, right at 9 gives
// 10 and true, while right at 10 leaves 10 and gives false.
bool Step(s32* value, u32 pressed, s32 lo, s32 hi) {
    const s32 was = *value;
    if ((pressed & kLeft) && *value > lo) --*value;
    if ((pressed & kRight) && *value < hi) ++*value;
    return *value != was;
}

// Leaves the video or effects page in one of three ways: a changed display mode goes to the
// keep-settings page, a changed hi-res choice to the next-run page, and anything else to the
// parent page.
void VideoBack() {
    Leave(PausePagesTop());
    if (PcVideoSettingsChanged()) {
        Sound("SFX_MENUSELECT");
        // The settings are stored before the reset and the new mode then runs on trial. Selection
        // 1 below is "no", so an accept without moving puts the old mode back.
        OptionsStore();
        OptionsResetDevice();
        ReplaceTop(&g_pauseKeepVideo, 1);
        KeepVideoEnter();
        return;
    }
    if (OptionsChanged()) {
        Sound("SFX_MENUSELECT");
        // Asked before OptionsStore, which overwrites the saved settings with the working values
        // and would leave no difference to find.
        const bool reset = OptionsEffectsNeedReset(g_options.shadows, g_options.bloom);
        OptionsStore();
        if (reset) VxPcDeviceReset(1);
        // Checked after the store, which has passed on the working hi-res value. The new assets
        // are not used in this run, so the player is told instead.
        if (VxPcConfig.UseHiresPending != VxPcConfig.UseHires) {
            ReplaceTop(&g_pauseNextRun, 0);
            return;
        }
    } else {
        Sound("SFX_MENUBACK");
    }
    PausePagesState& s = S();
    if (s.depth > 0) s.depth--;
    Enter(PausePagesTop());
}

// Puts the display back first, then reloads the working values from the settings and applies the
// screen shape for the restored mode. The keep page stands in the place of the page it replaced,
// so one step down reaches that page's parent.
void KeepNo() {
    Sound("SFX_MENUBACK");
    Leave(PausePagesTop());
    VxPcDeviceRevertSettings();
    OptionsFromSettings();
    OptionsApplyScreenShape();
    PausePagesState& s = S();
    if (s.depth > 0) s.depth--;
    Enter(PausePagesTop());
}

// The row acts on this frame's keys; true when it took one.
bool Act(const PauseMenuRow* r, u32 pressed, const ShellPauseHost* host) {
    PausePagesState& s = S();
    const bool accept = (pressed & kAccept) != 0;
    const bool sideways = (pressed & (kLeft | kRight)) != 0;
    switch (r->kind) {
        case PAUSE_ROW_RESUME:
            // A refused accept counts as not taken, but the input code has no other use for that
            // key, so nothing happens.
            if (!accept || !OpenEnough(host)) return false;
            ClosePause(host);
            Sound("SFX_MENUBACK");
            return true;
        case PAUSE_ROW_QUIT_YES:
            if (!accept) return false;
            Sound("SFX_MENUBACK");
            AudioStopMusic();
            // Each host hook is optional and tested on its own. The screen is hidden at once, then
            // closed, and the quit itself is only flagged here for the host to carry out.
            if (host && host->hideNow) host->hideNow();
            ClosePause(host);
            if (host && host->quitRequested) *host->quitRequested = 1;
            return true;
        case PAUSE_ROW_NO:
            // Steps down without storing or reloading options, since the quit pages edit none.
            if (!accept || s.depth < 1) return false;
            StepDown();
            Sound("SFX_MENUBACK");
            return true;
        case PAUSE_ROW_PAGE:
            // Depth 6 is the last from which a page may open, filling index 7, the end of the
            // stack of eight.
            if (!accept || s.depth > 6 || !r->target) return false;
            Open(r->target, 0);
            Sound("SFX_MENUSELECT");
            return true;
        case PAUSE_ROW_ON_OFF:
        case PAUSE_ROW_TEN:
        case PAUSE_ROW_THREE:
        case PAUSE_ROW_OFFSET: {
            if (!sideways || !r->value) return false;
            // Only the offset row has a negative lower bound, giving -24..24. The others start at
            // 0 and end at 1, 10 or 2.
            const s32 lo = r->kind == PAUSE_ROW_OFFSET ? -kOptionScreenOffsetMax : 0;
            const s32 hi = r->kind == PAUSE_ROW_ON_OFF ? 1 : r->kind == PAUSE_ROW_TEN ? 10
                           : r->kind == PAUSE_ROW_THREE ? 2 : kOptionScreenOffsetMax;
            // At a limit there is no sound, but the key still counts as taken, so an up or down
            // pressed in the same frame does not move the selection.
            if (Step(r->value, pressed, lo, hi)) Sound("SFX_MENUMOVE");
            return true;
        }
        case PAUSE_ROW_RESOLUTION:
        case PAUSE_ROW_REFRESH:
            if (!sideways) return false;
            if (r->kind == PAUSE_ROW_RESOLUTION) (pressed & kLeft) ? VxPcPrevResolution() : VxPcNextResolution();
            else (pressed & kLeft) ? VxPcPrevRefresh() : VxPcNextRefresh();
            Sound("SFX_MENUMOVE");
            return true;
        case PAUSE_ROW_WIDESCREEN: {
            if (!sideways) return false;
            const s32 w = VxPcConfig.Widescreen;
            // Adding 3 steps back by one modulo 4 without going negative: left from 0 gives 3 % 4
            // = 3, and right from 3 gives 4 % 4 = 0.
            PcConfig::SetWidescreen(((pressed & kLeft) ? w + 3 : w + 1) % 4);
            // The shape is saved and applied at once, unlike the working options, so backing out
            // of the page does not undo it.
            PcConfig::Save();
            // Mode 3 is not a shape itself but stands for the desktop's, so it is replaced by the
            // desktop's class before use.
            VxSys.screenShape = VxPcConfig.Widescreen == 3 ? VxPcDev.desktopAspectClass : VxPcConfig.Widescreen;
            OptionsApplyScreenShape();
            Sound("SFX_MENUMOVE");
            return true;
        }
        case PAUSE_ROW_FSAA:
            if (!sideways) return false;
            OptionsStepFsaa((pressed & kLeft) ? -1 : 1);
            Sound("SFX_MENUMOVE");
            return true;
        case PAUSE_ROW_VIDEO_BACK:
            if (!accept) return false;
            VideoBack();
            return true;
        case PAUSE_ROW_KEEP_NO:
            if (!accept) return false;
            KeepNo();
            return true;
        case PAUSE_ROW_BACK:
            if (!accept || s.depth < 1) return false;
            // The sound is chosen before the store, because storing makes the working and saved
            // values equal.
            Sound(OptionsChanged() ? "SFX_MENUSELECT" : "SFX_MENUBACK");
            OptionsStore();
            StepDown();
            return true;
        case PAUSE_ROW_CONTROLS:
            if (!accept) return false;
            Sound("SFX_MENUSELECT");
            // The page stack is left alone, so this page is still on top afterwards.
            ControllerScreenStart(0);
            return true;
        case PAUSE_ROW_QUIT: {
            if (!accept || s.depth >= kPausePageDepth - 1) return false;
            const u32 mode = g_gameState.PlayMode();
            // Play modes 2 and 4 ask about quitting the mission rather than the game. Both pages
            // open on selection 1, "No", so a second accept by accident does not quit.
            Open(mode == 2 || mode == 4 ? &g_pauseQuitMission : r->target ? r->target : &g_pauseQuit, 1);
            Sound("SFX_MENUSELECT");
            return true;
        }
        case PAUSE_ROW_QUIT_MISSION_YES:
            if (!accept) return false;
            ClosePause(host);
            Sound("SFX_MENUBACK");
            g_gameState.RequestQuitMission();
            return true;
        default: return false;
    }
}

// Pairs of level name and number as text, which ChapterNumber searches from the top. Two runs of
// levels share the same numbers, so a number alone does not identify a level.
const char* const kLevelsByChapter[][2] = {
    {"demotranquility", "1"}, {"tranquility2", "2"}, {"hooverint", "3"}, {"city", "5"},        {"LumrCityBoss", "6"},
    {"Hexamar", "-7"},        {"qatar", "1"},        {"sentraxtranquility", "2"}, {"airbase", "3"}, {"inthecity", "5"},
    {"MrviCityBoss", "6"},    {"HexamarMrvi", "-7"},
};

}  // namespace

// The pages can be written to because each keeps its own selection, while their rows are constant.
// Rows point to pages and pages to rows, which works because the header declares the pages first.
PauseMenuPage g_pauseMain = {0, nullptr, nullptr, kMainRows};
PauseMenuPage g_pauseAudio = {0, nullptr, nullptr, kAudioRows};
PauseMenuPage g_pauseVideo = {0, nullptr, nullptr, kVideoRows};
PauseMenuPage g_pauseEffects = {0, nullptr, nullptr, kEffectsRows};
PauseMenuPage g_pauseGame = {0, nullptr, nullptr, kGameRows};
PauseMenuPage g_pauseQuit = {0, nullptr, nullptr, kQuitRows};
PauseMenuPage g_pauseQuitMission = {0, nullptr, nullptr, kQuitMissionRows};
PauseMenuPage g_pauseNextRun = {0, nullptr, nullptr, kNextRunRows};
// The only page with an enter hook. It starts on selection 1, "no", the same choice VideoBack
// makes.
PauseMenuPage g_pauseKeepVideo = {1, KeepVideoEnter, nullptr, kKeepVideoRows};

// Null for a depth outside the stack and also before the first PausePagesOpen, when the zeroed
// state has no page at index 0.
PauseMenuPage* PausePagesTop() {
    const PausePagesState& s = S();
    return s.depth >= 0 && s.depth < kPausePageDepth ? s.stack[s.depth] : nullptr;
}

const PauseMenuRow* PauseSelectedRow(const PauseMenuPage* p) {
    if (!p) return nullptr;
    int n = 0;
    for (const PauseMenuRow* r = p->rows; r->kind != PAUSE_ROW_END; ++r) {
        if (!Selectable(*r)) continue;
        // n counts only the selectable rows passed so far. On the quit page with selected at 1,
        // three messages are skipped, "Yes" is 0 and "No" is 1. A selection past the end gives
        // null.
        if (n++ == p->selected) return r;
    }
    return nullptr;
}

// Resets the stack without running leave hooks. Entries above index 0 may keep old pages, but
// depth 0 puts them out of reach until Open overwrites them.
void PausePagesOpen() {
    PausePagesState& s = S();
    s.depth = 0;
    s.stack[0] = &g_pauseMain;
    g_pauseMain.selected = 0;
    s.blink = 0.0f;
    OptionsFromSettings();
}

int PausePagesInput(u32 pressed, const ShellPauseHost* host) {
    PausePagesState& s = S();
    PauseMenuPage* page = PausePagesTop();
    if (!page) PausePagesOpen(), page = PausePagesTop();
    const PauseMenuRow* row = PauseSelectedRow(page);
    bool acted = false;
    if (row && Available(row)) {
        // The count-down reaching 0 chooses "no" as the player would.
        const bool timedOut = row->kind == PAUSE_ROW_KEEP_NO && g_videoRevert.frames <= 0 &&
                              g_videoRevert.seconds <= 0.0f;
        // The time-out is turned into an accept press, so it goes through the same path as the
        // player choosing "no".
        acted = Act(row, timedOut ? (pressed | kAccept) : pressed, host);
    } else if (page == &g_pauseKeepVideo && g_videoRevert.frames <= 0 && g_videoRevert.seconds <= 0.0f) {
        KeepNo();
        acted = true;
    }
    // Runs on every call, before any moving or backing out, so a value just changed takes effect
    // in the same frame.
    OptionsApply();
    if (!acted) {
        page = PausePagesTop();
        const int last = SelectableCount(page) - 1;
        // Up is tested first, then down, then back, and at most one acts per frame. The selection
        // stops at both ends and does not wrap.
        if ((pressed & kUp) && page->selected > 0) {
            page->selected--;
            Sound("SFX_MENUMOVE");
        } else if ((pressed & kDown) && page->selected < last) {
            page->selected++;
            Sound("SFX_MENUMOVE");
        } else if (pressed & kBack) {
            if (s.depth == 0) {
                if (OpenEnough(host)) {
                    ClosePause(host);
                    Sound("SFX_MENUBACK");
                }
            } else {
                StepDown();
                Sound("SFX_MENUBACK");
                // Drops the edits not yet stored. The values were already applied above in this
                // call, so the saved ones must be applied again to the running game.
                OptionsFromSettings();
                OptionsApply();
            }
        }
    }
    // The depth is read after the input was handled, so backing out from depth 1 to the main page
    // also returns 1.
    return !acted && s.depth == 0 ? 1 : 0;
}

void PausePagesDraw(const ShellPauseHost* host) {
    PausePagesState& s = S();
    const PauseMenuPage* page = PausePagesTop();
    if (!page) return;
    // Without a host the menu is drawn fully open.
    const f32 t = host ? host->opening : 1.0f;
    const bool ending = host && (host->state == 3 || host->state == 4);
    // Eases the size in and out along a cosine: t = 0 gives 1 - (1 + 1) * 0.5 = 0, and a cosine of
    // -1 gives the full 1.
    const f32 opening = 1.0f - (VxAngCos((VxAngle)(t * 32768.0f)) + 1.0f) * 0.5f;
    const f32 sc = opening * (ending ? 1.05f : 0.92f);
    s.blink += GameFrameTimeRaw;
    if (s.blink >= 1.0f) s.blink -= 1.0f;
    if (page == &g_pauseKeepVideo) {
        // The first frames only use up the wait, so the time spent on the device reset is not
        // taken from the player's seconds.
        if (g_videoRevert.frames > 0) g_videoRevert.frames--;
        else g_videoRevert.seconds -= GameFrameTimeRaw;
    }
    const PauseMenuRow* selected = PauseSelectedRow(page);
    const int n = RowCount(page);
    const u32 mode = g_gameState.PlayMode();
    for (int i = 0; i < n; ++i) {
        const PauseMenuRow& r = page->rows[i];
        const bool isSelected = &r == selected;
        char text[128];
        const char* label = Text(r.label);
        // Rows without a value pointer read as 0 here, and their cases below take what they show
        // from elsewhere.
        const s32 v = r.value ? *r.value : 0;
        u32 w = 0, h = 0, hz = 0;
        switch (r.kind) {
            case PAUSE_ROW_ON_OFF: std::snprintf(text, sizeof text, "%s %s", label, Text(v ? "on" : "off")); break;
            case PAUSE_ROW_TEN:
            case PAUSE_ROW_OFFSET: std::snprintf(text, sizeof text, "%s %d", label, (int)v); break;
            case PAUSE_ROW_THREE:
                std::snprintf(text, sizeof text, "%s %s", label, Text(v == 2 ? "high" : v == 1 ? "medium" : "low"));
                break;
            case PAUSE_ROW_RESOLUTION:
                OptionsPendingMode(&w, &h, &hz);
                std::snprintf(text, sizeof text, "%s %dx%d", label, (int)w, (int)h);
                break;
            case PAUSE_ROW_REFRESH:
                OptionsPendingMode(&w, &h, &hz);
                std::snprintf(text, sizeof text, "%s %dHz", label, (int)hz);
                break;
            case PAUSE_ROW_WIDESCREEN: {
                static const char* const kShapes[3] = {"%s 4:3", "%s 16:9", "%s 16:10"};
                const s32 m = VxPcConfig.Widescreen;
                // The range check guards the index into the formats; mode 3 and anything
                // unexpected show the text for the desktop's shape.
                if (m >= 0 && m <= 2) std::snprintf(text, sizeof text, kShapes[m], label);
                else std::snprintf(text, sizeof text, "%s %s", label, Text("From_Screen_Res"));
                break;
            }
            case PAUSE_ROW_FSAA: {
                // Index 0 has no format because "off" is a translated text, so the check below
                // must keep level 0 away from this table.
                static const char* const kLevels[5] = {nullptr, "%s 2X", "%s 4X", "%s 8X", "%s 16X"};
                const int level = VxPcDev.fsaaSetting;
                if (level >= 1 && level <= 4) std::snprintf(text, sizeof text, kLevels[level], label);
                else std::snprintf(text, sizeof text, "%s %s", label, Text(level == kFsaaExternal ? "FSAA_External" : "off"));
                break;
            }
            case PAUSE_ROW_KEEP_NO:
                // Rounds up so that the last second reads 1, not 0: 14.98 shows 15 and 0.4 shows
                // 1.
                std::snprintf(text, sizeof text, "%s (%ds)", label, (int)g_videoRevert.seconds + 1);
                break;
            case PAUSE_ROW_QUIT:
                VxStrNCpy(text, mode == 2 || mode == 4 ? Text("Quit_Mission") : label, (int)sizeof text);
                break;
            case PAUSE_ROW_VIDEO_BACK:
            case PAUSE_ROW_BACK: {
                // With changes waiting, the back row blinks "accept" in place of its label. The
                // video kind also looks at the display mode, which the working options do not
                // hold.
                const bool changes = r.kind == PAUSE_ROW_VIDEO_BACK ? (PcVideoSettingsChanged() || OptionsChanged())
                                                                    : OptionsChanged();
                VxStrNCpy(text, changes ? (s.blink >= kBlinkOff ? "" : Text("accept")) : label, (int)sizeof text);
                break;
            }
            default: VxStrNCpy(text, label, (int)sizeof text); break;
        }
        const bool lit = isSelected && Selectable(r);
        const int grey = lit ? 255 : 192;
        const f32 scale = (lit ? 0.96f : 0.8f) * sc;
        // Rows are 0.12 apart and start at 0.06 per row, so four rows lie at 0.24, 0.12, 0 and
        // -0.12 before scaling. Unavailable rows get half the alpha.
        PromptTextDrawWithShadow(text, 0.0f, ((f32)n * 0.06f - (f32)i * 0.12f) * sc, 1.0f, scale, scale, 0, 0, grey,
                                 grey, grey, 1.4f * sc, 1, nullptr, 0, Available(&r) ? 128 : 64);
    }
    const bool value = selected && ValueRow(selected->kind);
    // The first and third flags swap for a value row, which answers to left and right and not to
    // accept.
    GameMenuDrawPrompts(value ? 0 : 1, 1, value ? 1 : 0, 1, 255, 255, 255, 255);
}

// Compares names without regard to case. The result can be negative, as "Hexamar" gives -7, so
// callers must not take it for a plain index.
s32 ChapterNumber(const char* level) {
    if (!level) return 0;
    for (const auto& e : kLevelsByChapter)
        if (VxStrICmp(level, e[0]) == 0) return VxAtoI(e[1]);
    return 0;
}
