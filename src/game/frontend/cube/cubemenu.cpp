// cubemenu: the cube's page changes, back-outs and turns.
//
// A page change or a back-out passes through the frame's movement step:
// requested -> the turn starts (or is done at once when the page's rotation
// code is 0) -> the turn is done -> the pages are swapped. The rotation code
// comes from a page's z order: entering a page with z order z turns by code
// floor(10 z + 0.49), leaving it by the opposite code. A turn follows the
// cut-scene "CubeRotate" when the cut-scene manager plays one, else it ends
// on the next frame. While a change or back-out runs the GUI's animation is
// frozen (its frame-time override 0) and its input is off, and the input
// stays off for 0.2 s after the turn (and while a cut-scene the frontend
// asked for plays).
//
// Codes outside 0 to 6 (a page with a z order of 0.65 or more) would leave a
// turn pending for ever, the menu frozen: they count as no turn.
//
// Threads: the main thread (the GUI's processing).
#include "game/frontend/cube/cubemenu.h"

#include <cmath>
#include <cstring>

#include "game/frontend/base/backouttable.h"
#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/cubeobjects.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/text3d.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/cheats.h"
#include "game/shell/controllerdialog.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/runloop.h"
#include "game/shell/savedata.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// A VxAngle counts 65536 to the full turn, so 90 degrees is 16384, the quarter turn below. The
// face angles stay in degrees; only the sine and the orientation's turns take these units.
constexpr f32 kDegreesToAngle = 65536.0f / 360.0f;
constexpr f32 kRadiansToDegrees = 57.29578f;
constexpr VxAngle kQuarterTurn = 16384;
constexpr f32 kPhaseWrap = 360.0f;
constexpr f32 kCloseStep = 0.01f;
constexpr f32 kFastForwardFrame = 1.0f / 30.0f;
constexpr u32 kGameFlagStartPressed = 0x8;  // the shell's word bit 0x8, set once start was pressed
constexpr u32 kGameFlagContinuePage = GAME_FLAG_CHEAT_LEVELS;  // the same bit marks the continue page
// A stick byte from 126 to 130, both included, counts as at rest, so slight drift does not hold
// off the attract movie.
constexpr u8 kStickLow = 126, kStickHigh = 130;
constexpr const char* kTurnCutScene = "CubeRotate";
constexpr const char* kAttractMovie = "fmv\\$langkorvane_intro.pss";

struct TurnRow {
    int axis;  // 0 x, 1 y, 2 z of the face angles
    f32 sign;
    int orientAxis;  // the quarter turn applied to the orientation at the end
    VxAngle orientAngle;
};
// Indexed by rotation code. Codes three apart undo each other (1 and 4, 2 and 5, 3 and 6): their
// signs and quarter turns are opposite, which is what CubeCodeLeaving relies on. Row 0 only fills
// the place of "no turn"; TurnStep does not read it.
const TurnRow kTurns[7] = {
    {0, 0.0f, 0, 0},
    {1, 1.0f, 1, -kQuarterTurn},
    {0, 1.0f, 0, kQuarterTurn},
    {2, 1.0f, 0, -kQuarterTurn},
    {1, -1.0f, 1, kQuarterTurn},
    {0, -1.0f, 0, -kQuarterTurn},
    {2, -1.0f, 0, kQuarterTurn},
};

f32* Component(VuVec* v, int axis) { return axis == 0 ? &v->x : axis == 1 ? &v->y : &v->z; }

s32 ValidCode(s32 code) { return code >= 0 && code <= 6 ? code : 0; }

bool CutScenePlaying() { return g_shellFx.cutScenePlaying && g_shellFx.cutScenePlaying(); }

// 0 stops the GUI's animation while pages are being exchanged; PageChangeStep passes -1 to let it
// run again. Each path that freezes must reach that release.
void FreezeGui(f32 value) {
    if (g_guiManager) g_guiManager->frameTimeOverride = value;
}

void InputDisabled(int on) {
    if (g_guiManager) g_guiManager->SetInputDisabled(on);
}

// Sounds by name, through the GUI's menu-sound path (the audio layer's table).
void PlaySound(const char* name) { GuiMenuSound(name); }

// The flag is set even when no cut-scene can start. TurnStep then finds nothing playing, clears
// the flag on that pass and ends the turn on the next, so a turn needs no cut-scene to finish.
void StartTurnCutScene(FrontEnd* fe) {
    if (g_shellFx.cutSceneTrigger) g_shellFx.cutSceneTrigger(kTurnCutScene, 0, 1);
    fe->Set(FE_TURN_CUTSCENE);
}

void PushPage(FrontEnd* fe, GuiWindow* page) {
    // pageTop is the index of the top page, -1 when the stack is empty. On a full stack it stays
    // put while the entries move down one.
    if (fe->pageTop >= kPageStackSize - 1) {
        // Deeper than the stack: the oldest page is forgotten.
        for (int i = 0; i < kPageStackSize - 1; ++i) fe->pageStack[i] = fe->pageStack[i + 1];
        fe->pageStack[kPageStackSize - 1] = page;
        return;
    }
    fe->pageStack[++fe->pageTop] = page;
}

GuiWindow* PopPage(FrontEnd* fe) {
    // An empty stack gives null, which CubeCodeLeaving turns into code 0, so such a back-out goes
    // through without a turn.
    if (fe->pageTop < 0) return nullptr;
    GuiWindow* page = fe->pageStack[fe->pageTop];
    fe->pageStack[fe->pageTop--] = nullptr;
    return page;
}

void Trigger(FrontEnd* fe, GuiWindow* window, const char* name) {
    if (!name || !name[0]) return;
    if (g_shellFx.cutSceneTrigger) g_shellFx.cutSceneTrigger(name, 0, fe->Test(FE_CUTSCENE_ARG) ? 1 : 0);
    // Without the length hook the length is -1, and the window keeps the duration it has.
    // Otherwise the window's tree is timed to last as long as the cut-scene.
    const f32 length = g_shellFx.cutSceneLength ? g_shellFx.cutSceneLength(name) : -1.0f;
    if (length >= 0.0f && window) WindowTreeSetDuration(window, length);
    if (!fe->TurnPending()) InputDisabled(1);
    // Set whether or not anything started playing; PageChangeStep takes it away once no cut-scene
    // plays, and until then InputSettle keeps its timer full.
    fe->Set(FE_CUTSCENE_WAIT);
}

void Wobble(FrontEnd* fe, f32 dt) {
    f32* angles[3] = {&fe->wobble.x, &fe->wobble.y, &fe->wobble.z};
    const f32 amplitudes[3] = {fe->wobbleAmplitudes.x, fe->wobbleAmplitudes.y, fe->wobbleAmplitudes.z};
    for (int i = 0; i < 3; ++i) {
        fe->wobblePhases[i] += dt * fe->wobbleRates[i];
        // One subtraction is enough only while a frame advances the phase by less than a full 360
        // degrees.
        if (fe->wobblePhases[i] > kPhaseWrap) fe->wobblePhases[i] -= kPhaseWrap;
        // The amplitude is given in degrees and cut to whole angle units: 1.5 degrees is 273.07
        // units, so 273 is used.
        const f32 amplitude = std::trunc(amplitudes[i] * kDegreesToAngle);
        *angles[i] = amplitude * VxAngSin((VxAngle)(fe->wobblePhases[i] * kDegreesToAngle));
    }
}

// FE_SCROLL_OFF moves the offset up towards kScrollMax and FE_SCROLL_ON moves it down towards 0;
// in any other mode it stands still.
void ScrollStep(FrontEnd* fe, f32 dt) {
    if (fe->scrollMode == FE_SCROLL_OFF) fe->scrollOffset += dt * fe->scrollRate;
    if (fe->scrollMode == FE_SCROLL_ON) fe->scrollOffset -= dt * fe->scrollRate;
    if (fe->scrollOffset < 0.0f) fe->scrollOffset = 0.0f;
    if (fe->scrollOffset > kScrollMax) fe->scrollOffset = kScrollMax;
}

void ScrollModeChange(FrontEnd* fe) {
    if (!fe->Test(FE_SCROLL_CHANGE)) return;
    // CubeBeginTurn sets both flags. The first pass only takes the delay away, the second applies
    // the mode. PageChangeStep does nothing while FE_SCROLL_CHANGE is set, so the turn starts on
    // that second pass at the earliest.
    if (fe->Test(FE_SCROLL_DELAY)) {
        fe->Clear(FE_SCROLL_DELAY);
        return;
    }
    fe->Clear(FE_SCROLL_CHANGE);
    fe->scrollMode = fe->nextScrollMode;
    fe->nextScrollMode = FE_SCROLL_HOLD;
    if (fe->Test(FE_BACKOUT_PENDING) && fe->closingWindow) {
        // Puts the page being backed out of at the closed end of its animation and steps it once,
        // before PageChangeStep looks at whether its root is still open.
        fe->closingWindow->progress = 0.0f;
        fe->closingWindow->Animate(kCloseStep);
    }
}

// Each move has a start block and a finish block, the start first. With code 0 the start block
// sets FE_TURN_DONE and the finish block acts on it in the same call; with a real turn the finish
// waits until TurnStep sets the flag on a later frame.
void PageChangeStep(FrontEnd* fe) {
    if (fe->Test(FE_SCROLL_CHANGE)) return;
    if (fe->Test(FE_CUTSCENE_REQUEST)) {
        // Without a cut-scene manager nothing can start: the request goes.
        const char* current = g_shellFx.cutSceneCurrentName ? g_shellFx.cutSceneCurrentName() : nullptr;
        // The request is dropped only when the manager names this cut-scene as the current one.
        // Until then it is made again on each pass, so a request that CubeWindowMayTrigger refuses
        // now can still succeed later.
        if (!g_shellFx.cutSceneTrigger || (current && VxStrICmp(current, fe->cutSceneName) == 0)) {
            fe->cutSceneWindow = nullptr;
            fe->cutSceneName[0] = 0;
            fe->Clear(FE_CUTSCENE_REQUEST);
        } else {
            CubePlayCutscene(fe, fe->cutSceneWindow, fe->cutSceneName);
        }
    }
    if (fe->Test(FE_CUTSCENE_WAIT) && !CutScenePlaying()) fe->Clear(FE_CUTSCENE_WAIT);
    // A close needs no turn. Returning here leaves a pending change or back-out to the next pass.
    if (fe->Test(FE_CLOSE_REQUEST)) {
        if (fe->closingWindow) fe->closingWindow->SetOpenNow(0);
        fe->closingWindow = nullptr;
        fe->Clear(FE_CLOSE_REQUEST);
        return;
    }
    if (fe->Test(FE_BACKOUT_PENDING) && !fe->Test(FE_TURN_DONE) && !fe->TurnPending()) {
        GuiWindow* root = GuiGetRootWindow(fe->closingWindow);
        if (root && !root->IsOpen()) FreezeGui(0.0f);
        // While this holds, the back-out stays pending and the page stack is untouched, so the
        // page is popped once, on the pass that really starts the turn.
        if (!fe->ForeignCutScene()) {
            // The popped page's z order picks the turn. From here on the page beneath it is the
            // top that CubeWindowMayTrigger compares with.
            fe->rotationCode = CubeCodeLeaving(PopPage(fe));
            if (fe->rotationCode == 0) fe->Set(FE_TURN_DONE);
            else StartTurnCutScene(fe);
            CubeObjectsReleaseGroup(fe, fe->closingWindow);
            if (fe->closingWindow && fe->closingWindow->backPage) WindowTreeSetOpened(fe->closingWindow->backPage);
            fe->arrowShown[0] = fe->arrowShown[1] = 0;
        }
    }
    if (fe->Test(FE_BACKOUT_PENDING) && fe->Test(FE_TURN_DONE)) {
        if (fe->Test(FE_RELEASE_TEXT)) Text3DRelease(fe, fe->closingWindow);
        fe->Clear(FE_CUTSCENE_WAIT | FE_ATTACHED | FE_BACKOUT_PENDING | FE_TURN_DONE);
        FreezeGui(-1.0f);
    }
    // The same waiting as for a back-out, but the code comes from the page being entered, which is
    // pushed only once the turn is done.
    if (fe->Test(FE_CHANGE_PENDING) && !fe->Test(FE_TURN_DONE) && !fe->TurnPending() && !fe->ForeignCutScene()) {
        fe->rotationCode = CubeCodeEntering(fe->targetWindow);
        if (fe->rotationCode == 0) {
            fe->Set(FE_TURN_DONE);
        } else {
            StartTurnCutScene(fe);
            CubeObjectsAttachAll(fe);
            fe->Set(FE_ATTACHED);
        }
    }
    if (fe->Test(FE_CHANGE_PENDING) && fe->Test(FE_TURN_DONE)) {
        fe->Clear(FE_CUTSCENE_WAIT | FE_ATTACHED | FE_TURN_DONE);
        FreezeGui(-1.0f);
        GuiWindow* root = GuiGetRootWindow(fe->closingWindow);
        GuiWindow* target = fe->targetWindow;
        // Pushed before it is opened, so a cut-scene triggered while the target opens already
        // finds its page on top of the stack in CubeWindowMayTrigger.
        if (target) PushPage(fe, target);
        if (root) root->SetOpenNow(0);
        if (target) {
            // The root being left becomes the target's back page; the back-out's start block opens
            // that page again through this link.
            target->backPage = root;
            target->Open(1);
            target->Process(0.0f, 1);
        }
        fe->closingWindow = nullptr;
        fe->targetWindow = nullptr;
        // Cleared last: while it is set CubeRequestChangePage refuses new requests, so one made
        // while the target opens cannot be half wiped by the two lines above.
        fe->Clear(FE_CHANGE_PENDING);
    }
}

void TurnStep(FrontEnd* fe) {
    const s32 code = fe->rotationCode;
    if (code >= 1 && code <= 6) {
        const TurnRow& t = kTurns[code];
        const bool playing = CutScenePlaying();
        // The turn ends only when nothing plays and the flag is gone too. That keeps it from
        // ending on the pass that started it, when the cut-scene may not be playing yet. The end
        // angle is worked out from the start angle, not from the last matrix read: code 4 from y =
        // 90 gives exactly 0.
        if (!playing && !fe->Test(FE_TURN_CUTSCENE)) {
            if (t.orientAxis == 0) VxMtxPreRotateX(&fe->orientation, t.orientAngle);
            else VxMtxPreRotateY(&fe->orientation, t.orientAngle);
            *Component(&fe->faceAngles, t.axis) = *Component(&fe->startAngles, t.axis) + t.sign * 90.0f;
            // Code -1 keeps the next pass out of this branch, which would otherwise apply the
            // quarter turn to the orientation again.
            fe->rotationCode = -1;
            fe->Set(FE_TURN_DONE);
        } else {
            if (const VuMtx* m = VxSpecialExists(&fe->cubeRotate) ? VxSpecialGetMatrix(&fe->cubeRotate) : nullptr) {
                // One cut-scene serves all six codes: only the size of its angle is read from the
                // matrix, while the table gives the axis and direction. The three start angles are
                // copied first so that the added angle does not pile up from frame to frame.
                const f32 angle = std::atan2(m->m[0], m->m[2]) * kRadiansToDegrees;
                fe->faceAngles.x = fe->startAngles.x;
                fe->faceAngles.y = fe->startAngles.y;
                fe->faceAngles.z = fe->startAngles.z;
                *Component(&fe->faceAngles, t.axis) = angle * t.sign + *Component(&fe->startAngles, t.axis);
            }
            // With the cut-scene over, the next pass takes the branch above and sets the exact end
            // angle.
            if (!playing) fe->Clear(FE_TURN_CUTSCENE);
        }
    }
    fe->RebuildRotation();
}

// CubeProcess calls this only when no game menu is up and the save state is idle, so the requested
// page does not come up in the middle of a save or load.
void DeferredChange(FrontEnd* fe) {
    if (!fe->Test(FE_DEFERRED_CHANGE)) return;
    fe->Clear(FE_DEFERRED_CHANGE);
    InputDisabled(0);
    if (fe->Test(FE_REAPPLY_OPTIONS)) {
        fe->Clear(FE_REAPPLY_OPTIONS);
        // The loaded game's options take effect before its first page shows.
        const ShellFrontendHooks& h = g_shellFrontend;
        if (h.menuLoadFinished && h.menuLoadFinished() && h.optionsFromSettings) h.optionsFromSettings();
    }
    if (fe->Test(FE_RESET_BONUS)) {
        fe->Clear(FE_RESET_BONUS);
        if (BonusContent* bc = BonusContentGet()) bc->ResetAll();
    }
    // The options and bonus work above needs no window and is done regardless; only the page
    // change needs a page to leave.
    if (!fe->closingWindow) return;
    if (fe->Test(FE_TO_OPTIONS)) {
        fe->Clear(FE_TO_OPTIONS);
        if (GuiWindow* options = WindowNamed("OptionsMenu")) CubeRequestChangePage(fe, fe->closingWindow, options);
        return;
    }
    GuiWindow* newGame = WindowNamed("NewGame");
    // These windows are closed and stepped by hand because CubeRequestChangePage, just below,
    // freezes the GUI's animation.
    if (GuiManager* m = g_guiManager) {
        GuiWindow* top = m->TopOpenWindow();
        if (top && VxStrIStr(top->GetName(), "Autosave")) {
            top->SetOpenNow(0);
            top->Animate(kCloseStep);
        }
        GuiWindow* backdrop = WindowNamed("SaveBackdrop");
        if (backdrop && backdrop->IsOpen()) {
            backdrop->SetOpenNow(0);
            backdrop->Animate(kCloseStep);
        }
    }
    if (newGame) CubeRequestChangePage(fe, fe->closingWindow, newGame);
}

// The timer is held full while a cut-scene is waited for or a turn is pending, and only then runs
// down. With a reload of 0.2 s that is about six frames at 30 a second. During a turn the input
// switch itself is left alone, as CubeBeginTurn has already set it.
void InputSettle(FrontEnd* fe, f32 dt) {
    if (fe->Test(FE_CUTSCENE_WAIT)) {
        fe->settleTimer = fe->settleReload;
    } else {
        fe->settleTimer -= dt;
        if (fe->settleTimer < 0.0f) fe->settleTimer = 0.0f;
    }
    if (!fe->TurnPending())
        InputDisabled(fe->settleTimer > 0.0f ? 1 : 0);
    else
        fe->settleTimer = fe->settleReload;
}

bool MenuBusy() { return GameMenuCount() > 0 || g_saveData.state != SAVE_STATE_IDLE; }

// The GUI's own page change: the window's page closes, the target opens
// with that page as its back page.
void GuiChangePage(GuiWindow* window, GuiWindow* target) {
    GuiWindow* root = GuiGetRootWindow(window);
    if (!target || !g_guiManager) return;
    if (root) root->Open(0);
    target->backPage = root;
    g_guiManager->QueuePage(target);
}

// Looks at direct children only; a list nested deeper is not found.
GuiWindow* FirstListChild(GuiWindow* window) {
    for (GuiWindow* c = window ? window->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->list) return c;
    return nullptr;
}

// The fast-forward runs the whole GUI from inside a GUI function, so the same function can be
// reached again; this flag makes the inner call return at once.
bool g_fastForwarding = false;

}  // namespace

// Filled by CubeBackoutPage and worked off by CubeBackoutPageStep. It holds a single back-out, so
// a later one overwrites it.
PendingBackout g_pendingBackout = {};

void CubeBackoutPage(GuiWindow* window) {
    PendingBackout& b = g_pendingBackout;
    b.closing = window;
    const FrontEndBackoutRow* row = window ? FrontEndBackoutFind(window->GetName()) : nullptr;
    if (!row) return;
    GuiWindow* page = nullptr;
    const char* name = window->GetName();
    // The way back from level select depends on progress, so the screen is worked out afresh here,
    // which also updates g_storyScreen. The row's own back page is used when no such window is
    // found.
    if (VxStrICmp(name, "level_select_screen_lumr") == 0) page = WindowNamed(StoryScreenName(1));
    else if (VxStrICmp(name, "level_select_screen_mrv") == 0) page = WindowNamed(StoryScreenName(0));
    window->Open(0);
    if (!page) page = WindowNamed(row->backPage);
    b.page = page;
    PlaySound("SFX_MENUBACK");
    b.pending = 1;
    b.immediate = row->immediate;
}

void CubeBackoutPageStep() {
    PendingBackout& b = g_pendingBackout;
    if (!b.pending) return;
    // An immediate back-out closes its page without waiting for the animation, and opens no other
    // page.
    if (b.immediate) {
        if (b.closing) b.closing->SetOpenNow(0);
        b.pending = b.immediate = 0;
        return;
    }
    GuiWindow* w = b.closing;
    // A page without a closing animation is closed already: it is done too.
    const bool closed = w && (!w->IsOpen() || (w->progress <= 2.0f * GameFrameTime && w->IsClosing()));
    if (closed && b.page) {
        b.page->Open(1);
        b.pending = 0;
    }
}

s32 CubeCodeEntering(const GuiWindow* page) {
    if (!page) return 0;
    return ValidCode((s32)std::floor(page->zOrder * 10.0f + 0.49f));
}

s32 CubeCodeLeaving(const GuiWindow* page) {
    // A z order of 0 has to be caught first: the formula below would give floor(3.49) = 3, a turn
    // where entering had none.
    if (!page || page->zOrder == 0.0f) return 0;
    // The added 3 picks the opposite code, wrapped back into 1 to 6. z 0.2 is entered by code 2
    // and left by floor(5.49) = 5; z 0.5 is entered by 5 and left by 8 - 6 = 2.
    s32 code = (s32)std::floor(page->zOrder * 10.0f + 3.49f);
    if (code > 6) code -= 6;
    return ValidCode(code);
}

void CubeBeginTurn(FrontEnd* fe) {
    GuiInputReset();
    if (!fe->TurnPending()) InputDisabled(1);
    fe->Set(FE_SCROLL_DELAY | FE_SCROLL_CHANGE | FE_ATTACHED | FE_CUTSCENE_WAIT);
    // TurnStep adds the turn to these angles, so they must be taken before it moves the cube.
    fe->startAngles = fe->faceAngles;
}

void CubeRequestChangePage(FrontEnd* fe, GuiWindow* window, GuiWindow* target) {
    // The first request wins until its pages are swapped. A null target is accepted: it has code
    // 0, and the swap then just closes the page being left.
    if (!fe || fe->Test(FE_CHANGE_PENDING)) return;
    fe->closingWindow = window;
    fe->targetWindow = target;
    fe->Set(FE_CHANGE_PENDING);
    CubeBeginTurn(fe);
    FreezeGui(0.0f);
}

// Unlike a page change this does not freeze the GUI at once; PageChangeStep does so when it starts
// the back-out and finds the closing page's root no longer open.
void CubeRequestBackout(FrontEnd* fe, GuiWindow* window) {
    if (!fe) return;
    fe->Set(FE_BACKOUT_PENDING);
    fe->closingWindow = window;
    CubeBeginTurn(fe);
    if (g_frontEndOptionsReset) g_frontEndOptionsReset();
}

// Only records the page, with no turn and no opening, so that a later back-out has it to pop.
void CubeRequestAddPage(FrontEnd* fe, GuiWindow* page) {
    if (fe && page) PushPage(fe, page);
}

void CubeRequestClose(FrontEnd* fe, GuiWindow* window) {
    if (!fe || fe->Test(FE_CLOSE_REQUEST)) return;
    // closingWindow is shared with page changes and back-outs, and PageChangeStep sets it to null
    // after the close.
    fe->closingWindow = window;
    fe->Set(FE_CLOSE_REQUEST);
}

void CubeRequestCutscene(FrontEnd* fe, GuiWindow* window, const char* name) {
    if (!fe || !name) return;
    // The name is copied, so the caller's string need not outlive the call; a longer one is cut to
    // kFrontEndNameSize - 1 characters.
    VxStrNCpy(fe->cutSceneName, name, kFrontEndNameSize);
    fe->cutSceneName[kFrontEndNameSize - 1] = 0;
    fe->cutSceneWindow = window;
    fe->Set(FE_CUTSCENE_REQUEST);
}

// The order of the tests matters: shutting down lets any window through, then a back-out admits
// only the page it closes. Otherwise it must be the top page, or a window within it once that page
// has finished opening. With an empty stack there is no top to compare with and the window passes.
bool CubeWindowMayTrigger(const FrontEnd* fe, const GuiWindow* window) {
    if (!fe) return false;
    if (fe->Test(FE_SHUT_DOWN)) return true;
    if (fe->Test(FE_BACKOUT_PENDING) && fe->closingWindow != window) return false;
    const GuiWindow* top = fe->TopPage();
    if (top && window != top) {
        const bool underTop = WindowWithin(window, top) && !top->IsOpening();
        if (!underTop) return false;
    }
    return true;
}

void CubePlayCutscene(FrontEnd* fe, GuiWindow* window, const char* name) {
    if (fe && CubeWindowMayTrigger(fe, window)) Trigger(fe, window, name);
}

void CubePlayCutsceneInWide(FrontEnd* fe, GuiWindow* window, const char* name) {
    if (!name) return;
    // The eight spare bytes leave room for the four letters of "wide" and the end of the string.
    char wide[kFrontEndNameSize + 8];
    VxStrNCpy(wide, name, kFrontEndNameSize);
    if (g_gameState.flags & 0x18) VxStrCat(wide, "wide");
    CubePlayCutscene(fe, window, wide);
}

void CubePlayChildCut(FrontEnd* fe, GuiWindow* window) {
    if (CutScenePlaying()) return;
    GuiWindow* list = FirstListChild(window);
    GuiWindow* selected = list ? list->list->SelectedItem() : nullptr;
    // The selected item's window name doubles as the name of the cut-scene to play.
    if (selected) CubePlayCutscene(fe, window, selected->GetName());
}

void CubeInitialiseMatrix(FrontEnd* fe, GuiWindow* controller) {
    if (!fe || !controller) return;
    fe->wobblePhases[0] = fe->wobblePhases[1] = fe->wobblePhases[2] = 0.0f;
    for (int i = 0; i < kCubeMatrices; ++i) {
        VxHSpecial h;
        // A slot without a special keeps the matrix it had. The specials themselves are hidden
        // once their matrices are copied.
        if (!SlotSpecial(controller, i, &h)) continue;
        if (const VuMtx* m = VxSpecialGetMatrix(&h)) fe->cubeMatrices[i] = *m;
        VxSpecialSetVisible(&h, 0);
    }
}

void CubeProcess(FrontEnd* fe, GuiWindow* controller) {
    if (!fe || !controller) return;
    const f32 dt = GameFrameTime;
    ScrollStep(fe, dt);
    // A pause still lets the scroll offset move and the cube be drawn, but stops turns, page
    // changes and timers.
    if (fe->Test(FE_PAUSED)) {
        CubeObjectsQueueCubeDraws(fe, controller);
        InputDisabled(1);
        return;
    }
    fe->sideTextDelay = fe->sideTextDelay - dt > 0.0f ? fe->sideTextDelay - dt : 0.0f;
    fe->selectorTimer = fe->selectorTimer - dt > 0.0f ? fe->selectorTimer - dt : 0.0f;
    if (controller->IsOpening()) return;
    // Movies play to their end before the game goes on, so none is
    // playing here.
    fe->Clear(FE_MOVIE_WAIT);
    if (fe->Test(FE_ENTERED)) PlaySound("ui_soulvane_energy_lp");
    Wobble(fe, dt);
    // The scroll step comes first because it clears the flag PageChangeStep waits for, and
    // TurnStep last so that a turn begun on this pass is already followed on it.
    ScrollModeChange(fe);
    PageChangeStep(fe);
    if (fe->Test(FE_SHUT_DOWN)) {
        controller->SetOpenNow(0);
        return;
    }
    TurnStep(fe);
    CubeObjectsQueueCubeDraws(fe, controller);
    if (!HudExists()) CubeBackoutPageStep();
    // DeferredChange switches the input on and may then begin a page change; InputSettle runs
    // after it and has the last word, so the input does not stay on during that change.
    if (MenuBusy()) return;
    DeferredChange(fe);
    InputSettle(fe, dt);
}

void CubeEnter(FrontEnd* fe) {
    if (!fe || !g_guiManager) return;
    LevelState& ls = g_levelState;
    GuiWindow* page;
    if (ls.gameFlags & GAME_FLAG_FRONTEND_REQUESTED) {
        page = WindowNamed("FrontEndCont");
        ls.gameFlags |= kGameFlagContinuePage;
    } else {
        page = WindowNamed("FrontEnd");
        ls.gameFlags &= ~kGameFlagContinuePage;
    }
    fe->Set(FE_ENTERED);
    g_guiManager->QueuePage(page);
}

void CubeStartPressed(FrontEnd* fe, GuiWindow* window, GuiWindow* target) {
    if (!fe) return;
    const VxPad* pad = g_padPointers[0];
    // The attract timer runs only with no menu up, no button held and every stick at rest. A
    // missing pad counts as idle. Anything else refills the timer.
    bool idle = GameMenuCount() == 0;
    if (pad) {
        idle = idle && pad->buttons == 0;
        for (u8 s : pad->sticks) idle = idle && s >= kStickLow && s <= kStickHigh;
    }
    if (idle) {
        fe->attractTimer -= GameFrameTime;
        if (fe->attractTimer <= 0.0f) {
            fe->Set(FE_MOVIE_WAIT);
            fe->attractTimer = fe->attractReload;
            PlayLangMovie(kAttractMovie);
        }
    } else {
        fe->attractTimer = fe->attractReload;
    }
    const bool controllerScreen = ControllerScreenIsActive();
    if (controllerScreen) fe->Clear(FE_CONSTRUCTED);
    else fe->Set(FE_CONSTRUCTED);
    if (controllerScreen) return;
    int kind = 0, index = 0;
    const int device = VxInputCaptureControl(0, 1, &kind, &index);
    // A negative device means no control was captured, so the page keeps waiting.
    if (device < 0) return;
    PlaySound("SFX_MENUSELECT");
    ControlDeviceSelect(device);
    // The device that pressed start takes its menu table at once.
    ControlSchemeUpdate(true, true);
    // Start leads on only when the controls are completely mapped and no controller dialog is up;
    // otherwise the controller screen opens and the start page stays.
    if (ControlMappingComplete() && !ControllerDialogsActive()) {
        g_levelState.gameFlags |= kGameFlagStartPressed;
        PlaySound("ui_soulvane_flyin");
        GuiChangePage(window, target);
    } else {
        ControllerScreenStart(1);
    }
}

// Goes through the menu pages without showing their turns: start page, controller, FrontEndCont,
// NewGame, TeamSelect, ReplayLevel. The real page-change functions do the work, so the page stack,
// back pages and remembered selections end up as if the player had walked there.
void CubeGoToLevelSelectIfNeeded(FrontEnd* fe, GuiWindow* window) {
    (void)window;
    GuiManager* m = g_guiManager;
    if (!fe || !m || g_fastForwarding || !(g_levelState.gameFlags & GAME_FLAG_FRONTEND_REQUESTED)) return;
    g_fastForwarding = true;
    const f32 savedFrame = GameFrameTime;
    // The steps below run on a fixed frame time of 1/30 s; the real one is put back at the end, as
    // are the two flags cleared next.
    GameFrameTime = kFastForwardFrame;
    fe->Clear(FE_CUTSCENE_ARG | FE_DEFERRED_DRAWS);
    GuiWindow* controller = m->FindWindow("CubeController", 0);
    auto settle = [&](bool changed) {
        if (g_shellFx.cutSceneSnapToEnd) g_shellFx.cutSceneSnapToEnd();
        m->Process(kFastForwardFrame);
        if (!changed || !controller) return;
        // Three passes carry one change through. Clearing FE_SCROLL_CHANGE lets the first start
        // the turn without the usual delay, clearing FE_TURN_CUTSCENE lets the second end it, and
        // the third swaps the pages.
        for (int i = 0; i < 3; ++i) {
            if (g_shellFx.cutSceneClearCurrent) g_shellFx.cutSceneClearCurrent();
            if (i == 0) fe->Clear(FE_SCROLL_CHANGE);
            if (i == 1) fe->Clear(FE_TURN_CUTSCENE);
            CubeProcess(fe, controller);
        }
    };
    auto change = [&](GuiWindow* from, const char* name) {
        GuiWindow* to = m->FindWindow(name, 0);
        // A missing window skips its step: page keeps its value, and the next change leaves from
        // there.
        if (!to) return (GuiWindow*)nullptr;
        CubeRequestChangePage(fe, from, to);
        settle(true);
        WindowTreeSetOpened(to);
        return to;
    };
    GuiWindow* start = m->FindWindowInBanks("PushStartButton");
    GuiWindow* startRoot = GuiGetRootWindow(start);
    if (startRoot) startRoot->Open(0);
    settle(false);
    if (controller) {
        controller->backPage = startRoot;
        m->QueuePage(controller);
    }
    settle(false);
    GuiWindow* page = m->FindWindow("FrontEndCont", 0);
    if (page) {
        WindowTreeSetOpened(page);
        SelectionRemember(fe, FirstListChild(page));
    }
    if (GuiWindow* next = change(page, "NewGame")) {
        SelectionRemember(fe, FirstListChild(next));
        page = next;
    }
    if (GuiWindow* team = change(page, "TeamSelect")) {
        GuiWindow* list = FirstListChild(team);
        SelectionRegister(fe, list);
        // The list's first item is faction A and its second faction B. FE_FACTION_A is set to
        // match, as no player is choosing here.
        if (list && list->list) list->list->SelectIndex(g_storyScreen.faction ? 0 : 1);
        if (g_storyScreen.faction) fe->Set(FE_FACTION_A);
        else fe->Clear(FE_FACTION_A);
        page = team;
    }
    change(page, "ReplayLevel");
    fe->Set(FE_CUTSCENE_ARG | FE_DEFERRED_DRAWS);
    GameFrameTime = savedFrame;
    g_fastForwarding = false;
}

// Only shows specials, never hides one. The names are separated by spaces or tabs and compared
// without regard to case.
void CubeEnableSpecials(const char* names) {
    VxScene* scene = g_currentLevel ? g_currentLevel->scenes[0] : nullptr;
    if (!scene || !names) return;
    const s32 n = VxSceneGetSpecialCount(scene);
    for (s32 i = 0; i < n; ++i) {
        VxHSpecial h;
        VxSpecialClear(&h);
        VxSpecialGetByIndex(&h, scene, i);
        const char* name = VxSpecialGetName(&h);
        if (!name) continue;
        const int length = VxStrLen(name);
        for (const char* p = names; *p;) {
            while (*p == ' ' || *p == '\t') ++p;
            const char* end = p;
            while (*end && *end != ' ' && *end != '\t') ++end;
            // The lengths must match as well, or "Cube" in the list would also show a special
            // named "CubeRotate".
            if (end - p == length && length > 0 && VxStrNICmp(p, name, length) == 0) {
                VxSpecialSetVisible(&h, 1);
                break;
            }
            p = end;
        }
    }
}
