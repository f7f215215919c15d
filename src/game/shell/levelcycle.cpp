// levelcycle: the level state's steps through the start-up and the level
// cycle. The game managers and the level's modules are created here
// (modules.h), the things' load, enter and exit passes and their per-frame
// passes run here, and the per-frame steps that need the level being played
// (its timers and pause by menu, its shadow scenes) read the current level
// record. The state they change is levelstate.cpp's; these steps sit above
// the level records and the modules, which the state itself may not include.
//
// Threads: as the level state's (see levelstate.cpp): the loader job runs the
// load, enter and enter-level steps while the main thread only draws the
// loading screen.
#include "game/shell/levelcycle.h"

#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/playerstart.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "game/shell/thing.h"
#include "game/shell/worldhooks.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// Reading taken by the previous LevelStateUpdateTimers. 0 stands for no reading yet, so the first
// frame counts one tick instead of everything since the counter began.
u64 g_lastTicks = 0;

bool InFrontEnd() { return LevelIsFrontEnd(g_currentLevel); }

u64 Ticks() {
    u32 low = 0, high = 0;
    VxTimeGetTicks(&low, &high);
    return ((u64)high << 32) | low;
}

u64 TickFrequency() {
    u32 low = 0, high = 0;
    VxTimeGetFrequency(&low, &high);
    u64 f = ((u64)high << 32) | low;
    // The caller divides by this, so a frequency of 0 becomes 1.
    return f ? f : 1;
}

// With no hook set nothing counts as writing, and the level exit delay is free to run down.
bool SaveWriting() { return g_shellSave.writing && g_shellSave.writing(); }

}  // namespace

// ---- start-up ----------------------------------------------------------------

void LevelStateStart(u8** cursor, u8** end) {
    LevelState& ls = g_levelState;
    LevelStateMemMarkStart();
    ls.levelList = g_shellLevel.levelsAvailResolve ? g_shellLevel.levelsAvailResolve() : nullptr;
    LevelStateMemMarkEnd("Asses Levels");
    ls.currentLevelIndex =
        g_shellLevel.levelIndexByNameChecked ? g_shellLevel.levelIndexByNameChecked(ls.startLevelName) : -1;
    CreateGameManagers(cursor, end);
    // Marks made up to here belong to the start-up and the game managers. LevelStateExit winds the
    // count back to this number, so a level's own marks go and these stay.
    ls.persistentMarkCount = ls.memMarkCount;
    if (g_shellHud.fadeSetup) g_shellHud.fadeSetup();
}

void LevelStateCreateGlobalThings(u8** cursor, u8** end) { GlobalThingsInit(cursor, end); }

void LevelStateGlobalInitPass() { ThingsGlobalInit(); }

void LevelStateSetDefaultFont(int flag) {
    if (!flag || !GuiExists() || !g_shellGui.applyDefaultFont) return;
    // The prompt texts' font and its glyphs are what the loading screen's
    // labels draw with on the main thread while a level loads on the worker:
    // they change between its frames.
    int applied = 0;
    // The lambda writes applied through a reference and the next line reads it, so this relies on
    // the call returning only after the lambda has run.
    VxBGOnMainThread([&] { applied = g_shellGui.applyDefaultFont(); });
    if (applied) g_levelState.defaultFontApplied = 1;
}

// ---- level cycle ---------------------------------------------------------------

void LevelStateLoadPass(LevelRecord* record, u8** cursor, u8** end) { ThingsLoad(record, cursor, end); }

void PhysObjArenaStep() {
    thing* physMan = ThingFind(QL_PHYSOBJ);
    if (physMan && g_shellWorld.loadLevelAreas) g_shellWorld.loadLevelAreas(physMan);
}

// The modules come before PhysObjArenaStep because that step looks its thing up by id and does
// nothing when there is none. The GUI set is loaded for played levels only, with its first scene
// named before the load and the default font applied after it.
void LevelStateEnter(u8** cursor, u8** end) {
    LevelStateMemMarkStart();
    LevelStateMemMarkEnd("Room vis list");
    CreateLevelModules(cursor, end);
    PhysObjArenaStep();
    LevelStateMemMarkStart();
    if (!InFrontEnd() && GuiExists() && g_shellGui.load) {
        if (g_shellGui.setFirstScene) g_shellGui.setFirstScene(g_currentLevel ? g_currentLevel->scenes[0] : nullptr);
        g_shellGui.load(1, cursor, end, "GUI\\frontend.gui", 0);
        LevelStateSetDefaultFont(1);
    }
    LevelStateMemMarkEnd("Frontend DataSet");
}

// The frame step is reset before the things enter, and the player is put at the start only after
// they have.
void LevelStateEnterLevelPass(LevelRecord* record, u8** cursor, u8** end) {
    if (g_shellSave.padSlotsSetup) g_shellSave.padSlotsSetup();
    FrameStepReset();
    ThingsEnterLevel(record, cursor, end);
    LevelPlacePlayerAtStart();
    if (g_shellPlay.levelEntryExtras) g_shellPlay.levelEntryExtras();
    LevelStateApplyShadowSettings(g_levelState.shadow);
    // Both bits go, so a menu pause left from the last level is neither released nor seen as a
    // change in this one.
    g_levelState.gameFlags &= ~(GAME_FLAG_MENU_PAUSE | GAME_FLAG_MENU_PAUSE_PREV);
}

void LevelStateExitLevelPass(LevelRecord* record, int flag) { ThingsExitLevel(record, flag); }

void LevelStateExit() {
    g_levelState.memMarkCount = g_levelState.persistentMarkCount;
    ThingsDeleteToPersistent();
    if (!InFrontEnd() && g_shellGui.closeDatabank) g_shellGui.closeDatabank(1);
}

// ---- per frame -------------------------------------------------------------------

void LevelStateUpdateTimers() {
    LevelState& ls = g_levelState;
    bool cutScene = g_shellFx.cutScenePlaying && g_shellFx.cutScenePlaying();
    // Level time stands still in cut scenes and while LevelStateProcess has the frame held; total
    // time runs on regardless.
    if (!cutScene && !ls.frameHeld) ls.levelTime += GameFrameTime;
    ls.totalTime += GameFrameTime;
    if (ls.inputBlockTimer > 0.0f) ls.inputBlockTimer -= GameFrameTime;

    u64 now = Ticks();
    // Counts in 256ths of a second, multiplying before the division to keep precision: at
    // 10,000,000 ticks a second, a gap of 166,667 gives 4. A first reading, a clock that did not
    // advance or a gap under 1/256 s gives 0, which the next line turns into 1, so tickCount moves
    // on every call.
    u64 ticks = g_lastTicks && now > g_lastTicks ? (now - g_lastTicks) * 256 / TickFrequency() : 0;
    ls.tickCount += ticks ? (u32)ticks : 1u;
    g_lastTicks = now;

    if (ls.levelExitDelay > 0.0f && !SaveWriting()) {
        ls.levelExitDelay -= GameFrameTimeRaw;
        // The clamp makes the test for exactly 0 work: 0.01 less a frame of 0.016 is -0.006,
        // becomes 0 and raises the exit request. The outer test for more than 0 then keeps it from
        // being raised again. A save being written holds the whole countdown.
        if (ls.levelExitDelay < 0.0f) ls.levelExitDelay = 0.0f;
        if (ls.levelExitDelay == 0.0f) ls.levelExitRequest = 1;
    }

    if (ls.screenFlash > 0.0f) {
        // Fades by a fixed step a call, not by time: a flash of 1.0 lasts about 20 calls. The
        // small threshold clears what float rounding leaves over.
        ls.screenFlash -= 0.05f;
        if (ls.screenFlash < 0.001f) ls.screenFlash = 0.0f;
    }

    ShellFadeState fade;
    ShellFadeQuery(&fade);
    // A running fade counts as no menu, so a fade that starts over an open menu releases the
    // menu's pause below.
    bool menuUp = (GameMenuCount() > 0 || (ls.gameFlags & GAME_FLAG_EXIT_HELD)) && fade.direction == 0;
    bool frontEnd = InFrontEnd();
    // Copied before this call changes the bit, so PREV holds the last call's state and the two
    // together show the frame on which the pause began or ended.
    if (ls.gameFlags & GAME_FLAG_MENU_PAUSE)
        ls.gameFlags |= GAME_FLAG_MENU_PAUSE_PREV;
    else
        ls.gameFlags &= ~GAME_FLAG_MENU_PAUSE_PREV;
    // A game already paused by something else is left alone: MENU_PAUSE stays clear, and closing
    // the menu then does not release a pause it never took.
    if (menuUp && !ls.paused) {
        if (frontEnd) {
            if (g_shellGui.pausePages) g_shellGui.pausePages(1);
        } else {
            LevelStateRequestPause(1);
            // FRONTEND is off while the menu holds the pause; the KEPT bit remembers that it was
            // on, for the closing branch.
            if (ls.gameFlags & GAME_FLAG_FRONTEND) {
                ls.gameFlags &= ~GAME_FLAG_FRONTEND;
                ls.gameFlags |= GAME_FLAG_FRONTEND_KEPT;
            }
        }
        ls.gameFlags |= GAME_FLAG_MENU_PAUSE;
    } else if (!menuUp && (ls.gameFlags & GAME_FLAG_MENU_PAUSE)) {
        if (frontEnd) {
            if (g_shellGui.pausePages) g_shellGui.pausePages(0);
        } else {
            LevelStateRequestPause(0);
            if (ls.gameFlags & GAME_FLAG_FRONTEND_KEPT)
                ls.gameFlags |= GAME_FLAG_FRONTEND;
            else
                ls.gameFlags &= ~GAME_FLAG_FRONTEND;
        }
        ls.gameFlags &= ~GAME_FLAG_MENU_PAUSE;
    }
}

void LevelStateDrawShadowScenes() {
    LevelState& ls = g_levelState;
    if (!LevelStateShadowMapsOn()) return;
    // The old setting is kept and put back after the last split.
    int previous = g_shellRender.forceVisibility ? g_shellRender.forceVisibility(1) : 0;
    int splits = g_shellRender.shadowViewSplits ? g_shellRender.shadowViewSplits(ls.shadowView) : 0;
    for (int split = 0; split < splits; ++split) {
        // Set before the hooks run, so code drawing inside the pass can read which view and split
        // it serves; the null view after the loop means no pass is running.
        ls.shadowPassView = ls.shadowView;
        ls.shadowPassSplit = split;
        RenderStageReset();
        if (g_shellRender.shadowTarget) g_shellRender.shadowTarget(ls.shadowView, split);
        if (split == 0 && g_currentLevel && g_shellRender.shadowRenderScene)
            for (VxScene* scene : g_currentLevel->scenes)
                if (scene) g_shellRender.shadowRenderScene(scene);
        RenderStageEnd();
    }
    ls.shadowPassView = nullptr;
    ls.shadowPassSplit = 0;
    if (g_shellRender.forceVisibility) g_shellRender.forceVisibility(previous);
}

int LevelStateResetTimers() {
    LevelState& ls = g_levelState;
    ls.levelTime = 0.0f;
    ls.totalTime = 0.0f;
    ls.tickCount = 0;
    ls.screenFlash = 0.0f;
    FrameStepReset();
    return ThingsReset();
}

void LevelStateProcess(ThingContext* context, VxPad** pads, u32 pausedOrCutScene) {
    if (g_shellLevel.soakTestStep) g_shellLevel.soakTestStep();
    // Asked even when paused. The things get this answer, while frameHeld is forced to 1 by a
    // pause and is what stops the level time in LevelStateUpdateTimers.
    u32 answer = FrameStepQuery(pausedOrCutScene);
    g_levelState.frameHeld = g_levelState.paused ? 1 : answer;
    ThingsProcess(context, pads, answer);
}

void LevelStateDraw2Pass() {
    // The block stops this pass only; the display and effects passes below do not look at it.
    if (!g_levelState.globalDrawBlock) ThingsDraw2();
}

void LevelStateDrawDisplayPass() { ThingsDrawDisplay(); }
void LevelStateDrawFxPass() { ThingsDrawFx(); }
