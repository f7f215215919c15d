// screenfuncs: the frontend's screen functions.
//
// Small GUI functions of the frontend's and the in-game screens, each on
// the calling window: pulses and styles of the start screen and the menu
// buttons (the selected button's pulse is menupulse's), the loading screen
// that requests the chosen level once it has opened, the new-game and
// load-game requests handed to the game manager, the save-slot windows'
// texts over the save-slot service, the mission-end choices, the camera's
// five shake scales as percentages, and the side and level select helpers
// over the frontend object.
//
// Threads: the main thread (GUI processing and drawing).
#include "game/frontend/pages/screenfuncs.h"

#include <algorithm>
#include <cstdio>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/cubeobjects.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/menus/gamemenu.h"
#include "game/frontend/menus/savemenus.h"
#include "game/frontend/pages/menupulse.h"
#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/hud/hud/hud.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/framestate.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/runloop.h"
#include "game/shell/savedata.h"
#include "game/shell/savemodule.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/audio.h"
#include "pc/musicplayer.h"
#include "pc/pcsave.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxtrig.h"

// The screen functions share this state from one call to the next. ProcStartScreen and
// StartScreenPulse move the two start-screen times, MemActiveSlot advances slotPulse for
// MemCardText to read, and the camShake percentages wait here between the sliders and the camera.
// Zeroed at the start, itemPanel holds no window, so the first one placed has its scripted values
// taken.
ScreenFuncState g_screenFuncs = {};

namespace {

constexpr u32 kPadStart = 0x800, kPadLeft = 0x8000, kPadRight = 0x2000;
constexpr u32 kDebugStartWait = 0x40000;
constexpr f32 kLoadingExitDelay = 2.0f;
// The active slot's windows swing around this size by the grow share either way: the width between
// 14.35 and 20.65, the height between 12.3 and 17.7.
constexpr f32 kSlotWidth = 17.5f, kSlotHeight = 15.0f, kSlotGrow = 0.18f;
const char* const kIntroMovie = "fmv\\$langKorvane_intro.pss";

f32 Clamp(f32 v, f32 lo, f32 hi) { return std::min(hi, std::max(lo, v)); }

// Writes a pointer to the text, not its characters, so out must point at room for a const char*.
// SideSelect and GetLevelName are handed a character buffer instead and must not use this.
void TextOut(void* out, const char* label) {
    if (out) *static_cast<const char**>(out) = LocalText(label);
}
// Without a manager or a style of that name, the caller's value stays as it was.
void StyleOut(void* out, const char* name) {
    GuiStyle* s = g_guiManager ? g_guiManager->FindStyle(name) : nullptr;
    if (out && s) *static_cast<GuiStyle**>(out) = s;
}

// ---- the start screen and menu buttons

void ResetStartScreen(GuiWindow*, const GuiArg&) {
    // Phase 0 is the low point of the pulse, so alpha and phase have to be reset together or the
    // first steady frame would jump.
    g_screenFuncs.startPhase = 0.0f;
    g_menuPulse.alpha = kPulseLow;
}

void ProcStartScreen(GuiWindow* w, const GuiArg&) {
    if (!w) return;
    StartScreenPulse(w);
    ScreenFuncState& s = g_screenFuncs;
    const VxPad* pad = g_padPointers[0];
    // Start counts only once the timer has reached 0.05 s, and the line below restarts the timer
    // while any button is down. At 0.02 s a frame, a held button leaves 0.02 behind, so the next
    // three calls see 0.02, 0.04 and 0.06, and the third is the first to accept start.
    if (pad && (pad->pressed & kPadStart) && s.idleTimer >= kStartScreenPressReady) {
        w->Open(0);
        g_levelState.debugBits &= ~kDebugStartWait;
        s.idleTimer = 0.0f;
    }
    if (pad && pad->buttons) s.idleTimer = 0.0f;
    // Tested before this call's time is added. At 0.5 s a frame, 60 calls bring the timer to 30
    // and the 61st plays the movie. That call then adds its own 0.5, so the next movie comes 60
    // calls later.
    if (s.idleTimer >= kStartScreenIdle) {
        PlayLangMovie(kIntroMovie);
        s.idleTimer = 0.0f;
    }
    s.idleTimer += GameFrameTime;
}

// Sets the style on the window itself, in both of its style places, and leaves the out pointer
// unused.
void GetStartScreenStyle(GuiWindow* w, void*, s32) {
    GuiStyle* s = g_guiManager ? g_guiManager->FindStyle("WHITE_START") : nullptr;
    if (w && s) w->styles[0] = w->styles[1] = s;
}
void GetStartScreenAlpha(GuiWindow* w, const GuiArg&) {
    if (w) w->alpha = g_menuPulse.alpha;
}
void GetStartScreenText(GuiWindow*, void* out, s32) { TextOut(out, "press start"); }

void ResetMenuButtonIndex(GuiWindow*, const GuiArg&) {
    g_menuPulse.selected = 0;
    g_menuPulse.previous = 255;
}
// The argument is the button's own index. The selected button follows the shared pulse and the
// others rest at its low value, so a button that loses the selection drops back on its next call.
void GetSelectedButtonAlpha(GuiWindow* w, const GuiArg& a) {
    if (w) w->alpha = IntOfArg(a) == g_menuPulse.selected ? g_menuPulse.alpha : kPulseLow;
}
void ButtonStyle(void* out, s32 index, const char* selected, const char* enabled) {
    StyleOut(out, index == g_menuPulse.selected ? selected : enabled);
}
void GetMenuButtonStyle(GuiWindow*, void* out, s32 i) { ButtonStyle(out, i, "SELECTED_MENU", "ENABLED_MENU"); }
void GetMenuButtonStyle2(GuiWindow*, void* out, s32 i) { ButtonStyle(out, i, "SELECTED_START", "ENABLED_START"); }
void GetMenuButtonStyle3(GuiWindow*, void* out, s32 i) { ButtonStyle(out, i, "selected", "enabled"); }

void GetWindowFadeAlpha(GuiWindow* w, const GuiArg&) {
    if (!w) return;
    // A window with no duration counts as fully open, which also avoids dividing by zero.
    const f32 p = w->duration > 0.0f ? w->progress / w->duration : 1.0f;
    // While the window moves, alpha depends on the second half of its progress alone: a share of
    // 0.5 or less gives 0, 0.75 gives 0.5 and 1 gives 1. At rest it is 1 when fully open and 0
    // otherwise.
    if ((w->direction > 0.0f && p > 0.5f) || (w->direction < 0.0f && p > 0.5f))
        w->alpha = Clamp((p - 0.5f) / 0.5f, 0.0f, 1.0f);
    else
        w->alpha = w->direction == 0.0f && p >= 1.0f ? 1.0f : 0.0f;
}

void MenuSoundToggle(GuiWindow*, const GuiArg& a) {
    if (!g_guiManager) return;
    if (IntOfArg(a)) g_guiManager->flags |= kGuiMenuSounds;
    else g_guiManager->flags &= ~kGuiMenuSounds;
}
void PlaySFX(GuiWindow*, const GuiArg& a) {
    if (const char* name = GuiArgText(a)) AudioPlayNameAt(name, nullptr);
}
void SubMissionProcess(GuiWindow*, const GuiArg&) {
    if (PadPressed() & (kPadLeft | kPadRight)) AudioPlayNameAt("SFX_MENUMOVE", nullptr);
}

// ---- loading screen, new game, load game

void ProcLoadingScreen(GuiWindow* w, const GuiArg& a) {
    // The start screen's processing runs first, so pulse, start button and idle movie work here
    // too. If start closes the window in this call, the IsOpen test below can still hold back the
    // level request.
    ProcStartScreen(w, a);
    if (!w || g_menuPulse.loading[0]) return;
    // Opened: its progress has reached a frame (or the whole of a shorter
    // opening), and it stands idle.
    const f32 opened = w->duration < GameFrameTime ? w->duration : GameFrameTime;
    if (w->progress < opened || w->direction != 0.0f || !w->IsOpen()) return;
    // Set before the request is made, so later calls return early and the level is requested once.
    // Nothing in this function clears it again.
    g_menuPulse.loading[0] = 1;
    g_levelState.levelExitDelay = kLoadingExitDelay;
    FrontEnd* fe = FrontEndIfAny();
    // The request puts its own delay into levelExitDelay, so the two seconds are written again
    // after it succeeds. The write above covers the case with no frontend, no chosen level or a
    // refused request.
    if (fe && fe->levelName[0] && LevelRequestByName(fe->levelName)) g_levelState.levelExitDelay = kLoadingExitDelay;
    AudioStopMusic();
}

// Both game entries go through here. Only the flag of the wanted request is raised, the other
// stays as it was, and the shared state then tells the game manager that a request is waiting. The
// pause is ended even when there is no window to close.
void GameRequest(GuiWindow* w, bool load) {
    g_levelState.saveMode[0] = 1;
    g_levelState.saveMode[1] = 0;
    SaveData& s = g_saveData;
    if (load) s.loadRequest = 1;
    else s.newGameRequest = 1;
    s.state = SAVE_STATE_REQUESTED;
    s.menuSequence = 0;
    LevelStateRequestPause(0);
    if (w) w->Open(0);
}
void NewGame(GuiWindow* w, const GuiArg&) { GameRequest(w, false); }
void LoadGame(GuiWindow* w, const GuiArg&) { GameRequest(w, true); }

// ---- the frontend's save-slot windows

s32 SlotOf(const GuiWindow* w) { return SaveSlotIndexOfWindow(w); }
// The range is checked before the array is read, so a slot of -1, from a window that is no slot
// window, is simply not present.
bool SlotPresent(s32 slot) { return slot >= 0 && slot < VX_PC_SAVE_SLOTS && VxPcSave.present[slot] != 0; }
// The cursor is on a slot when the top menu frame stands on item 0 and its column equals the slot.
// The test for a negative slot keeps other windows from matching a negative column.
bool SlotActive(s32 slot) {
    const GameMenuFrame* f = GameMenuTop();
    return slot >= 0 && f && f->item == 0 && f->column == slot;
}

// The field selects which text is wanted. For a window that is no slot window, and for the fields
// that stay empty, out is not written, so the caller has to preset it.
void MemCardText(GuiWindow* w, void* out, s32 field) {
    const s32 slot = SlotOf(w);
    if (slot < 0 || slot >= VX_PC_SAVE_SLOTS || !out) return;
    const bool present = SlotPresent(slot);
    // A damaged slot shows no percentage, and says so where the others say complete.
    const bool damaged = SaveSlotDamaged(slot);
    switch (field) {
        case 0: QueryTextPrintf(out, "%i", slot + 1); break;
        case 3:
            // The trailer holds tenths of a percent and the division drops the rest: 755 shows as
            // 75%.
            if (present && !damaged) QueryTextPrintf(out, "%i%%", (int)(VxPcSave.trailer[slot] / 10));
            else *static_cast<const char**>(out) = " ";
            break;
        case 4: QueryTextPrintf(out, "%s %i", LocalText("MEM_SLOT"), slot + 1); break;
        case 5:
            // Damaged is tested before present, since a damaged slot can be marked present as
            // well. A lone space from the string table counts as no word, the same as null.
            if (damaged) {
                // The string table's word, else the English one.
                const char* text = static_cast<const char*>(VxTextGet("MEM_DAMAGED"));
                *static_cast<const char**>(out) = text && !(text[0] == ' ' && text[1] == 0) ? text : "Damaged";
            } else if (present) {
                TextOut(out, "MEM_COMPLETE");
            }
            break;
        case 7:
            if (present) *static_cast<const char**>(out) = " ";
            else TextOut(out, "MEM_EMPTY");
            break;
        // The slot files keep no texts of their own: fields 1, 2 and 6
        // (the saved texts and "last saved") stay empty.
        default: break;
    }
    // Only the percentage and empty texts pulse, and only in the slot under the cursor. The phase
    // is scaled to 65536 angle units for a full turn, so 0.25 becomes 16384, the sine is 1 and the
    // width is 17.5 * 1.18 = 20.65.
    if ((field == 3 || field == 7) && SlotActive(slot)) {
        const f32 s = VxAngSin((VxAngle)(g_screenFuncs.slotPulse * 65536.0f));
        w->width = kSlotWidth * (1.0f + kSlotGrow * s);
        w->height = kSlotHeight * (1.0f + kSlotGrow * s);
    }
}

void MemActiveSlot(GuiWindow* w, void* out, s32) {
    const s32 slot = SlotOf(w);
    // Only the active slot's window moves the phase on, so the pulse keeps its speed however many
    // slot windows ask. It advances before out is checked, and the loop brings it back below 1
    // even after a frame longer than a second.
    if (SlotActive(slot)) {
        g_screenFuncs.slotPulse += GameFrameTimeRaw;
        while (g_screenFuncs.slotPulse >= 1.0f) g_screenFuncs.slotPulse -= 1.0f;
    }
    if (!out) return;
    // An empty slot writes null rather than leaving the old icon in place.
    GuiIcon* icon = SlotPresent(slot) && g_guiManager ? g_guiManager->FindIcon("SaveIcon") : nullptr;
    *static_cast<GuiIcon**>(out) = icon;
}

void SlotSelected(GuiWindow* w, void* out, s32) {
    // The sense is inverted: 0 for the slot under the cursor, 1 for any other window, including
    // one that is no slot window.
    if (out) *static_cast<s32*>(out) = SlotActive(SlotOf(w)) ? 0 : 1;
}

void DrawSaveIcon(GuiWindow* w, const GuiArg&) {
    if (!w || !w->icon || SlotOf(w) < 0) return;
    w->icon->Draw(w->AbsoluteX(), w->AbsoluteY(), w->width, w->height, 0.0f, 0.0f, 0.0f, 0x80808080u);
}

// ---- mission end, options, controller screen

void MissionEndRetry(GuiWindow* w, const GuiArg&) {
    LevelStateRequestPause(0);
    if (w) w->Open(0);
}
void MissionEndComplete(GuiWindow* w, const GuiArg&) {
    if (w) w->Open(0);
}
void MissionEndFailed(GuiWindow* w, const GuiArg&) {
    if (w) w->Open(0);
    g_gameState.RequestQuitMission();
}

// Level names are compared without regard to case. A level outside the table, or no current level,
// leaves out untouched.
void GetLevelCompleteText(GuiWindow*, void* out, s32) {
    static const char* const kTexts[8][2] = {
        {"demotranquility", "Level_Cmplt_Text_A1"}, {"tranquility2", "Level_Cmplt_Text_A2"},
        {"hooverint", "Level_Cmplt_Text_A3"},       {"city", "Level_Cmplt_Text_A5"},
        {"qatar", "Level_Cmplt_Text_D1"},           {"sentraxtranquility", "Level_Cmplt_Text_D2"},
        {"airbase", "Level_Cmplt_Text_D3"},         {"inthecity", "Level_Cmplt_Text_D5"},
    };
    const char* name = g_currentLevel ? g_currentLevel->name : nullptr;
    for (const auto& t : kTexts)
        if (name && VxStrICmp(name, t[0]) == 0) TextOut(out, t[1]);
}

// Fills the 3D text's buffer it is handed.
void GetLevelName(GuiWindow*, void* out, s32) {
    FrontEnd* fe = FrontEndIfAny();
    if (!fe) return;
    // The side's flag picks the row of story levels, 1 for faction A and 0 for the other, and
    // levelIndex the place in it. An empty place leaves the buffer as it was.
    const LevelRecord* r = StoryLevelAt(fe->Test(FE_FACTION_A) ? 1 : 0, fe->levelIndex);
    if (r && r->name) QueryTextCopy(out, LocalText(r->name));
}

void OptionsSelected(GuiWindow* w, const GuiArg&) {
    // Raised before the frontend is looked up, so the options request reaches the game manager
    // even where there is none.
    g_saveData.optionsRequest = 1;
    g_saveData.state = SAVE_STATE_REQUESTED;
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    fe->Set(FE_DEFERRED_CHANGE | FE_TO_OPTIONS);
    // Input is shut off while the deferred change waits, unless a turn is already pending. The
    // window is kept in closingWindow rather than closed here.
    if (!fe->TurnPending() && g_guiManager) g_guiManager->SetInputDisabled(1);
    fe->closingWindow = w;
}

void ActivateControllerScreen(GuiWindow*, const GuiArg&) {
    AudioPlayNameAt("SFX_MENUSELECT", nullptr);
    ControllerScreenStart(1);
}

void ProcessControllerScreen(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = FrontEndIfAny();
    // Waits until the controller screen has ended. A back-out already pending is not asked for
    // again, and none is asked for while this window is itself the top page.
    if (!fe || !w || ControllerScreenIsActive() || fe->Test(FE_BACKOUT_PENDING) || fe->TopPage() == w) return;
    CubeRequestBackout(fe, w);
}

void DrawActionButtons(GuiWindow* w, const GuiArg& a) {
    // Prompts are drawn only over a window that is at rest, fully open and opaque, so they don't
    // appear during its opening or fade.
    if (!w || w->direction != 0.0f || w->progress < w->duration || w->alpha < 1.0f || ControllerScreenIsActive())
        return;
    FrontEnd* fe = FrontEndIfAny();
    const bool leftRight = IntOfArg(a) != 0;
    // The argument swaps the first and third flags: 0 passes 1 and 0, any other value passes 0 and
    // 1. The second flag is set when the frontend's pageTop is above 0.
    GameMenuDrawPrompts(leftRight ? 0 : 1, fe && fe->pageTop > 0 ? 1 : 0, leftRight ? 1 : 0, 1, 255, 255, 255, 128);
}

void DontDrawAcceptIfSelected(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = FrontEndIfAny();
    if (fe && w && (w->state == GUI_STATE_SELECTED || w->state == GUI_STATE_SELECTED_DISABLED))
        fe->Clear(FE_PROMPT_DRAWN);
}

// ---- camera shake

f32* CameraScales() { return g_gameCamera ? g_gameCamera->shake.scales : nullptr; }

// Copies the camera's scales as percentages, so 0.5 becomes 50. Without a camera the last stored
// values stay.
void StoreCamShake() {
    if (const f32* s = CameraScales())
        for (int i = 0; i < kCamShakeOptions; ++i) g_screenFuncs.camShake[i] = s[i] * 100.0f;
}
void StoreCamShakeOptions(GuiWindow*, const GuiArg&) { StoreCamShake(); }
// Accepts a null window, so a slider missing from the script is skipped. The value must fit in an
// s16.
void SetValue(GuiWindow* w, s32 v) {
    if (w && w->button) w->button->sliderValue = (s16)v;
}
void SetDefaultCamShakeOptions(GuiWindow* w, const GuiArg&) {
    StoreCamShake();
    // The sliders are found by name, CameraShake0 to CameraShake4, and the index in the name is
    // the index of the shake scale. A fraction of a percent is cut off.
    for (int i = 0; w && i < kCamShakeOptions; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CameraShake%d", i);
        SetValue(w->FindChild(name), (s32)g_screenFuncs.camShake[i]);
    }
}
// Changes only the stored percentage. The camera keeps its scales until SetCamShakeOptions writes
// them.
void ProcessCamShakeOptions(GuiWindow* w, const GuiArg& a) {
    const int i = IntOfArg(a);
    if (w && w->button && i >= 0 && i < kCamShakeOptions) g_screenFuncs.camShake[i] = (f32)w->button->sliderValue;
}
void GetCamShakeVal(GuiWindow* w, const GuiArg& a) {
    const int i = IntOfArg(a);
    if (i >= 0 && i < kCamShakeOptions) SetValue(w, (s32)g_screenFuncs.camShake[i]);
}
void SetCamShakeOptions(GuiWindow*, const GuiArg&) {
    if (f32* s = CameraScales())
        for (int i = 0; i < kCamShakeOptions; ++i) s[i] = g_screenFuncs.camShake[i] * 0.01f;
}

// ---- side and level select

// Fills the 3D text's buffer it is handed. While the side text delay runs
// (the cube's movement counts it down) the name shown is still the side
// left.
void SideSelect(GuiWindow*, void* out, s32) {
    FrontEnd* fe = FrontEndIfAny();
    if (!fe) return;
    const bool factionA = fe->Test(FE_FACTION_A);
    const bool spinning = fe->sideTextDelay > 0.0f;
    // Faction A is Lumari once the delay is over and Morvai while it runs, and the other side is
    // the reverse. Comparing the two flags gives all four cases.
    QueryTextCopy(out, LocalText(factionA == spinning ? "Morvai" : "Lumari"));
}
void SelectLumari(GuiWindow*, const GuiArg& a) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    if (IntOfArg(a)) fe->Set(FE_FACTION_A);
    else fe->Clear(FE_FACTION_A);
    // Started together with the change of side, because SideSelect works out the name of the side
    // left from the new flag and a running delay.
    fe->sideTextDelay = kSideTextDelay;
}
void EnterLevelSelect(GuiWindow*, const GuiArg&) {
    if (FrontEnd* fe = GetFrontEnd()) fe->Set(FE_LEVEL_RESET);
}

void Arrow(const char* side, bool show) {
    char name[32];
    std::snprintf(name, sizeof name, "%sArrow%s", side, show ? "Show" : "Hide");
    if (g_shellFx.cutSceneTrigger) g_shellFx.cutSceneTrigger(name, 0, 1);
}
// Triggers a cut scene only for an arrow whose wanted state differs from the stored one, so
// calling it every frame does not restart the arrow's animation. Index 0 is left and 1 is right.
void ArrowsTo(FrontEnd* fe, bool left, bool right) {
    const bool want[2] = {left, right};
    static const char* const kSides[2] = {"Left", "Right"};
    for (int i = 0; i < 2; ++i)
        if ((fe->arrowShown[i] != 0) != want[i]) {
            fe->arrowShown[i] = want[i] ? 1 : 0;
            Arrow(kSides[i], want[i]);
        }
}
bool CutScene() { return g_shellFx.cutScenePlaying && g_shellFx.cutScenePlaying(); }

void ProcessLevelSelectArrows(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = FrontEndIfAny();
    if (!fe || !w || !w->IsSettled() || fe->Test(FE_SHUT_DOWN)) return;
    // During a cut scene the arrows keep their state, except in the cube's turn, when they are
    // worked out as usual.
    if (CutScene() && !fe->Test(FE_TURN_CUTSCENE)) return;
    const int factionA = fe->Test(FE_FACTION_A) ? 1 : 0;
    const int i = fe->levelIndex;
    // A neighbour is open when its place is in range and holds an available level other than the
    // current one. The same record in two places side by side gives no arrow between them. At
    // index 0, open(-1) is false and the left arrow is hidden.
    auto open = [&](int k) {
        if (k < 0 || k >= kStoryLevelSlots) return false;
        const LevelRecord* r = StoryLevelAt(factionA, k);
        return r && r != StoryLevelAt(factionA, i) && StoryLevelAvailable(r);
    };
    ArrowsTo(fe, open(i - 1), open(i + 1));
}

void SetArrowsOn(GuiWindow*, const GuiArg& a) {
    if (FrontEnd* fe = FrontEndIfAny()) {
        const bool on = IntOfArg(a) != 0;
        ArrowsTo(fe, on, on);
    }
}

void DrawArrow(GuiWindow* w, const GuiArg& a) {
    FrontEnd* fe = FrontEndIfAny();
    if (!fe) return;
    const bool selected = w && (w->state == GUI_STATE_SELECTED || w->state == GUI_STATE_SELECTED_DISABLED);
    if (selected && !CutScene() && w->IsSettled() && !fe->Test(FE_CHANGE_PENDING) && !fe->Test(FE_SHUT_DOWN)) {
        // Bit 0 of the argument names the arrow, bit 1 says whether it is shown, and the other
        // arrow gets the opposite. So 2 shows left and hides right, while 3 shows right and hides
        // left. Only the stored states change: no cut scene is triggered, and ArrowsTo later
        // compares against these values.
        const int which = IntOfArg(a);
        const u8 shown = (which & 2) ? 1 : 0;
        fe->arrowShown[which & 1] = shown;
        fe->arrowShown[1 - (which & 1)] = shown ? 0 : 1;
    } else {
        fe->arrowShown[0] = fe->arrowShown[1] = 0;
    }
}

void SetPausedFlag(GuiWindow*, const GuiArg& a) {
    if (FrontEnd* fe = FrontEndIfAny()) {
        if (IntOfArg(a)) fe->Set(FE_PAUSED);
        else fe->Clear(FE_PAUSED);
    }
}

void SnapCutsceneToEnd(GuiWindow*, const GuiArg&) {
    if (g_shellFx.cutSceneSnapToEnd) g_shellFx.cutSceneSnapToEnd();
}

void FollowObject(GuiWindow* w, const GuiArg&) {
    VxHSpecial h;
    // With no object, or a hidden one, the window stays where it was last put.
    if (!w || !SlotSpecial(w, 0, &h) || !VxSpecialIsVisible(&h)) return;
    VxVec world{};
    if (!VxSpecialGetPosition(&h, &world)) return;
    VxVec p{};
    VxCameraProjectPoints(&p, &world, 1, VxCameraGetViewProjMatrix());
    const GuiManager* m = g_guiManager;
    const f32 width = m ? m->virtualWidth : kGuiVirtualWidth, height = m ? m->virtualHeight : kGuiVirtualHeight;
    // The projected point runs from -1 to 1 with y upwards, while the window's y runs downwards,
    // hence 1 - p.y. Half the window's size is taken off to centre it: on a width of 640, p.x =
    // 0.5 gives 480, and a window 100 wide starts at 430.
    w->SetPosition((p.x + 1.0f) * width * 0.5f - w->width * 0.5f, (1.0f - p.y) * height * 0.5f - w->height * 0.5f);
}

// The mission item panel stands below the ally panels the HUD shows.
void SetMissionItemPosition(GuiWindow* w, const GuiArg&) {
    HudPlaceWindow(&g_screenFuncs.itemPanel, w, g_hud.missionItemOffset);
}

void Process3DText(GuiWindow* w, const GuiArg&) { CubeObjectsScaleText(GetFrontEnd(), w); }

const GameGuiActionRow kActions[] = {
    {"ResetStartScreen", ResetStartScreen},
    {"ProcStartScreen", ProcStartScreen},
    {"GetStartScreenAlpha", GetStartScreenAlpha},
    {"ResetMenuButtonIndex", ResetMenuButtonIndex},
    {"GetSelectedButtonAlpha", GetSelectedButtonAlpha},
    {"GetWindowFadeAlpha", GetWindowFadeAlpha},
    {"MenuSoundToggle", MenuSoundToggle},
    {"PlaySFX", PlaySFX},
    {"SubMissionProcess", SubMissionProcess},
    {"ProcLoadingScreen", ProcLoadingScreen},
    {"NewGame", NewGame},
    {"LoadGame", LoadGame},
    {"DrawSaveIcon", DrawSaveIcon},
    {"MissionEndRetry", MissionEndRetry},
    {"MissionEndComplete", MissionEndComplete},
    {"MissionEndFailed", MissionEndFailed},
    {"OptionsSelected", OptionsSelected},
    {"ActivateControllerScreen", ActivateControllerScreen},
    {"ProcessControllerScreen", ProcessControllerScreen},
    {"DrawActionButtons", DrawActionButtons},
    {"DontDrawAcceptIfSelected", DontDrawAcceptIfSelected},
    {"StoreCamShakeOptions", StoreCamShakeOptions},
    {"SetDefaultCamShakeOptions", SetDefaultCamShakeOptions},
    {"ProcessCamShakeOptions", ProcessCamShakeOptions},
    {"GetCamShakeVal", GetCamShakeVal},
    {"SetCamShakeOptions", SetCamShakeOptions},
    {"SelectLumari", SelectLumari},
    {"EnterLevelSelect", EnterLevelSelect},
    {"ProcessLevelSelectArrows", ProcessLevelSelectArrows},
    {"SetArrowsOn", SetArrowsOn},
    {"DrawArrow", DrawArrow},
    {"SetPausedFlag", SetPausedFlag},
    {"SnapCutsceneToEnd", SnapCutsceneToEnd},
    {"FollowObject", FollowObject},
    {"SetMissionItemPosition", SetMissionItemPosition},
    {"Process3DText", Process3DText},
};

// What out must point at depends on the query: a character buffer for GetLevelName and SideSelect,
// an s32 for SlotSelected, and room for a pointer for the others that write to it.
const GameGuiQueryRow kQueries[] = {
    {"GetStartScreenStyle", GetStartScreenStyle},
    {"GetStartScreenText", GetStartScreenText},
    {"GetMenuButtonStyle", GetMenuButtonStyle},
    {"GetMenuButtonStyle2", GetMenuButtonStyle2},
    {"GetMenuButtonStyle3", GetMenuButtonStyle3},
    {"MemCardText", MemCardText},
    {"MemActiveSlot", MemActiveSlot},
    {"SlotSelected", SlotSelected},
    {"GetLevelCompleteText", GetLevelCompleteText},
    {"GetLevelName", GetLevelName},
    {"SideSelect", SideSelect},
};

}  // namespace

int FrontEndIsWaitingForMovie() {
    const FrontEnd* fe = FrontEndIfAny();
    return fe && fe->Test(FE_MOVIE_WAIT) ? 1 : 0;
}

void HudPlaceWindow(HudPlacedWindow* slot, GuiWindow* w, f32 drop) {
    if (!slot || !w) return;
    // The scripted values are read only when the window is new to this slot. Reading them on every
    // call would take the dropped values as scripted and add the drop again.
    if (slot->window != w) {
        slot->window = w;
        slot->y[0] = w->yValues.open;
        slot->y[1] = w->yValues.from;
        slot->y[2] = w->yValues.to;
    }
    // The current y moves by the change in the open value, so a window in mid-slide keeps its
    // place relative to its path. With a scripted 100 and a drop of 70, the first call moves y by
    // 70, the second by 0, and a later drop of 0 moves it back by 70.
    const f32 was = w->yValues.open;
    w->yValues.open = slot->y[0] + drop;
    w->yValues.from = slot->y[1] + drop;
    w->yValues.to = slot->y[2] + drop;
    w->y += w->yValues.open - was;
}

void StartScreenPulse(GuiWindow* w) {
    MenuPulseState& p = g_menuPulse;
    if (!w) return;
    const f32 progress = w->duration > 0.0f ? w->progress / w->duration : 1.0f;
    if (w->direction > 0.0f) {
        // Opening raises alpha from 0 to the low value, which is where the steady pulse begins.
        p.alpha = progress * kPulseLow;
    } else if (w->direction == 0.0f) {
        const f32 t = g_screenFuncs.startPhase;
        // A triangle over the one-second cycle: the low value at 0, 0.5 above it at 0.25, 1 above
        // it at 0.5, and down again to the low value at 1. The clamp below cuts off whatever rises
        // past the high value.
        const f32 a = t < 0.5f ? kPulseLow + 2.0f * t : kPulseLow + 1.0f - 2.0f * (t - 0.5f);
        p.alpha = Clamp(a, kPulseLow, kPulseHigh);
        g_screenFuncs.startPhase += GameFrameTime;
        while (g_screenFuncs.startPhase >= kStartScreenCycle) g_screenFuncs.startPhase -= kStartScreenCycle;
        // Kept so that closing fades from the alpha last shown, wherever in the cycle that was.
        p.lastAlpha = p.alpha;
    } else {
        // Fades out over the half of the progress above 0.5: a share of 1 gives the last alpha,
        // 0.75 half of it, and 0.5 or less gives 0. The minimum keeps alpha from rising again
        // while the window closes.
        p.alpha = std::min(p.alpha, Clamp(2.0f * (progress - 0.5f) * p.lastAlpha, 0.0f, 1.0f));
    }
}

const GameGuiRows g_screenFuncsGuiRows = {kActions, GameGuiRowCount(kActions), kQueries, GameGuiRowCount(kQueries)};
