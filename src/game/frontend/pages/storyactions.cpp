// storyactions: story and level selection.
//
// The story screens: after a faction is chosen its side screen shows for a
// moment, then the story screen its progress offers (begin, continue,
// continue or replay, replay). The level selector on the level select face
// steps through the six places of the chosen faction's chain with three
// windows that form a ring (moving onto the window after the one left steps
// forward, onto the one before steps back), skipping levels not yet
// available. A chosen level is requested by name; the new-game and
// load-game entries hand their request to the game manager and change to
// the "NewGame" page once its menus have closed.
//
// The side shields glow with the selected button's pulse (menupulse). The
// two save-mode words of the level state that the new-game and load-game
// entries set come with the save menus.
#include "game/frontend/pages/storyactions.h"

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/pages/menupulse.h"
#include "game/shell/cheats.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/musicmanager.h"
#include "pc/musicplayer.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

// Counted only once the side screen has stopped opening, so the time it is seen is longer than
// this by its opening animation.
constexpr f32 kSideScreenSeconds = 0.5f;
constexpr f32 kPlayLevelExitDelay = 2.0f;
constexpr u32 kDebugUnlimitedAmmo = 0x40;
constexpr u32 kDebugNoPolice = 0x80;
// The same bit as GAME_FLAG_CHEAT_LEVELS under a second name: setting or clearing one does the
// same to the other.
constexpr u32 kGameFlagContinuePage = GAME_FLAG_CHEAT_LEVELS;

// A name with no window is passed over silently, so a script without that page leaves the screen
// as it is.
void OpenNamed(const char* name) {
    if (GuiWindow* w = WindowNamed(name)) w->Open(1);
}

// Works on the root above w, so an action may be fired from a button deep inside a page. The
// unanimated form uses SetOpenNow, for a page that must be gone at once.
void CloseRoot(GuiWindow* w, bool animated) {
    GuiWindow* root = GuiGetRootWindow(w);
    if (!root) return;
    if (animated) root->Open(0);
    else root->SetOpenNow(0);
}

void ActivateChooseSideScreen(GuiWindow* w, const GuiArg&) {
    CloseRoot(w, true);
    OpenNamed("choose_side_screen");
}

// Swaps the chooser for the faction's own version and only remembers the side screen;
// TriggerSideScreen opens it later. A window whose progress is exactly 0 is ignored, while a null
// one is let through. pendingSide may end up null when the script has no such window, which is why
// the trigger tests it as well as the flag.
void SideScreen(GuiWindow* w, const char* choose, const char* side) {
    if (w && w->progress == 0.0f) return;
    CloseRoot(w, false);
    OpenNamed(choose);
    g_storyScreen.pendingSide = WindowNamed(side);
    g_storyScreen.sidePending = 1;
}
void ActivateLumrSideScreen(GuiWindow* w, const GuiArg&) {
    SideScreen(w, "choose_side_screen_lumr", "lumari_side_screen");
}
void ActivateMrvSideScreen(GuiWindow* w, const GuiArg&) {
    SideScreen(w, "choose_side_screen_Mrv", "morvai_side_screen");
}

// The pending flag is dropped whether or not a window opened, so a second trigger does nothing
// until SideScreen arms it again.
void TriggerSideScreen(GuiWindow*, const GuiArg&) {
    if (g_storyScreen.sidePending && g_storyScreen.pendingSide) g_storyScreen.pendingSide->Open(1);
    g_storyScreen.sidePending = 0;
}

void ResetNextWindow(GuiWindow*, const GuiArg&) {
    g_storyScreen.pendingSide = nullptr;
    g_storyScreen.sidePending = 0;
}

void TimeoutSideScreenReset(GuiWindow*, const GuiArg&) {
    g_storyScreen.timeoutState = 0;
    g_storyScreen.timeoutTimer = 0.0f;
}

// A small state machine advanced by one call at a time: 0 arms the timer, 1 counts, 2 switches
// pages, 3 rests until TimeoutSideScreenReset. With frames of 0.25 s the first call arms, the
// second and third add up to 0.5 and reach state 2, and the fourth switches. Both time-out actions
// share this one state and timer, so a screen must reset it before counting.
void Timeout(GuiWindow* w, s32 side, bool toStory) {
    StoryScreenState& s = g_storyScreen;
    switch (s.timeoutState) {
        case 0:
            s.timeoutState = 1;
            s.timeoutTimer = 0.0f;
            break;
        case 1:
            // A positive direction means the window is still opening; time does not count until
            // that ends.
            if (w && w->direction > 0.0f) break;
            s.timeoutTimer += GameFrameTime;
            if (s.timeoutTimer >= kSideScreenSeconds) s.timeoutState = 2;
            break;
        case 2:
            CloseRoot(w, true);
            // The return variant goes back to the chooser whatever the side. For the story
            // variant, side 1 maps to faction index 1 and side 2 to index 0; another value closes
            // the page and opens nothing.
            if (!toStory) OpenNamed("choose_side_screen");
            else if (side == 1 || side == 2) OpenNamed(StoryScreenName(side == 1 ? 1 : 0));
            s.timeoutState = 3;
            break;
        default:
            break;
    }
}
void TimeoutSideScreen(GuiWindow* w, const GuiArg& a) { Timeout(w, IntOfArg(a), true); }
void TimeoutRtnSideScreen(GuiWindow* w, const GuiArg& a) { Timeout(w, IntOfArg(a), false); }

void ActivateLumrLevelSelectScreen(GuiWindow* w, const GuiArg&) {
    CloseRoot(w, true);
    OpenNamed("level_select_screen_lumr");
}
void ActivateMrvLevelSelectScreen(GuiWindow* w, const GuiArg&) {
    CloseRoot(w, true);
    OpenNamed("level_select_screen_mrv");
}

// Only notes the choice. The loading screen waits for ProcGameEnterScreen to see the enter screen
// nearly closed. Without a level to continue, an earlier choice is left untouched.
void ActivateContinueStory(GuiWindow*, const GuiArg&) {
    const LevelRecord* r = StoryContinueLevel(g_storyScreen.faction);
    if (!r || !r->name) return;
    VxStrNCpy(g_storyScreen.chosenLevel, r->name, kStoryNameSize);
    g_storyScreen.chosenLevel[kStoryNameSize - 1] = 0;
    g_storyScreen.levelChosen = 1;
}

void ProcChooseSideScreen(GuiWindow* w, const GuiArg&) {
    MenuProcSelectedButton(w);
    // Must follow MenuProcSelectedButton, which brings g_menuPulse.selected up to date for this
    // frame.
    MenuSeekGlows(g_menuPulse.selected);
}

void ProcGameEnterScreen(GuiWindow* w, const GuiArg& a) {
    MenuProcSelectedButton(w);
    MenuSeekGlows(IntOfArg(a));
    if (!g_storyScreen.levelChosen || !w) return;
    // Tests for closing with two frames or less of progress left: at 60 frames a second that is
    // about 0.033, so 0.5 still waits and 0.017 opens the loading screen. The flag is cleared
    // first so that it opens once per choice.
    if (w->progress <= 2.0f * GameFrameTime && w->direction < 0.0f) {
        g_storyScreen.levelChosen = 0;
        OpenLoadingScreen();
    }
}

// The level selector's ring.
SelectorSet* Levels(FrontEnd* fe) { return fe ? &fe->selectors[FE_SELECT_LEVELS] : nullptr; }

void RegisterLevelSelector(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    SelectorSet* set = Levels(fe);
    if (!set || !w) return;
    fe->levelIndex = 0;
    SelectorRegister(set, w);
}

// Has to run before SelectLevel: the window left is what the ring step is measured from.
void DeselectLevel(GuiWindow* w, const GuiArg&) {
    if (SelectorSet* set = Levels(GetFrontEnd())) set->deselected = w;
}

// Finds the nearest available level in the direction moved. With places 0 and 2 available and 1
// not, a forward step from 0 tries 1, rejects it and settles on 2. The windows wrap round but the
// places do not: running off either end changes nothing and plays no sound.
void SelectLevel(GuiWindow* w, const GuiArg&) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe || fe->selectorTimer > 0.0f) return;
    int step = SelectorRingStep(Levels(fe), w);
    const int factionA = fe->Test(FE_FACTION_A) ? 1 : 0;
    int candidate;
    // On entry the ring step is meaningless, so it is replaced by 1 and the search runs forward
    // from the first selectable place. While the repeat timer runs the flag stays set for a later
    // call.
    if (fe->Test(FE_LEVEL_RESET)) {
        fe->Clear(FE_LEVEL_RESET);
        candidate = StoryFirstSelectable(factionA);
        step = 1;
    } else {
        // A zero step would never move the candidate, and the loop below would not end on an
        // unavailable level.
        if (step == 0) return;
        candidate = fe->levelIndex + step;
    }
    while (candidate >= 0 && candidate < kStoryLevelSlots) {
        if (StoryLevelAvailable(StoryLevelAt(factionA, candidate))) {
            fe->arrowGlow[step < 1 ? FE_ARROW_LEFT : FE_ARROW_RIGHT] = 0.0f;
            GuiMenuSound("ui_soulvane_hilight");
            fe->levelIndex = (u8)candidate;
            fe->selectorTimer = fe->selectorReload;
            return;
        }
        candidate += step;
    }
}

void StoreLevel(FrontEnd* fe, const char* name) {
    if (!fe || !name) return;
    VxStrNCpy(fe->levelName, name, kFrontEndNameSize);
    fe->levelName[kFrontEndNameSize - 1] = 0;
}

// "Next" and "First" are reserved words resolved against the current faction. When "Next" finds no
// unfinished level, the stored name stays as it was.
void SetLevelTo(FrontEnd* fe, const char* name) {
    if (!fe || !name) return;
    const int factionA = fe->Test(FE_FACTION_A) ? 1 : 0;
    if (VxStrICmp(name, "Next") == 0) {
        if (const LevelRecord* r = StoryNextUnfinished(factionA)) StoreLevel(fe, r->name);
    } else if (VxStrICmp(name, "First") == 0) {
        StoreLevel(fe, factionA ? "DemoTranquility" : "Qatar");
    } else {
        StoreLevel(fe, name);
    }
}

void SetLevel(GuiWindow*, const GuiArg& a) { SetLevelTo(GetFrontEnd(), GuiArgText(a)); }

void GoToLevel(GuiWindow*, const GuiArg&) {
    if (FrontEnd* fe = GetFrontEnd())
        if (fe->levelName[0]) LevelRequestByName(fe->levelName);
}

void PlayLevel(GuiWindow*, const GuiArg& a) { StoryPlayLevel(GuiArgText(a)); }

void ArrowCutScene(const char* name) {
    if (g_shellFx.cutSceneTrigger) g_shellFx.cutSceneTrigger(name, 0, 1);
}

void ReplayLevel(GuiWindow* w, const GuiArg& a) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    fe->Set(FE_SHUT_DOWN);
    static const char* const kHide[2] = {"LeftArrowHide", "RightArrowHide"};
    // arrowShown is cleared along with the cutscene, so an arrow already hidden is not hidden
    // again.
    for (int i = 0; i < 2; ++i)
        if (fe->arrowShown[i]) {
            ArrowCutScene(kHide[i]);
            fe->arrowShown[i] = 0;
        }
    const LevelRecord* r = StoryLevelAt(fe->Test(FE_FACTION_A) ? 1 : 0, fe->levelIndex);
    if (!StoryLevelAvailable(r)) return;
    fe->Clear(FE_ENTERED);
    SetLevelTo(fe, r->name);
    GuiWindow* target = WindowOfArg(a);
    if (!target || !g_guiManager) return;
    GuiWindow* root = GuiGetRootWindow(w);
    if (root) root->Open(0);
    // The closing page becomes the target's way back, set before the target is queued.
    target->backPage = root;
    g_guiManager->QueuePage(target);
}

void ClearCheats(FrontEnd* fe) {
    CheatStateReset(&g_cheatState);
    g_levelState.debugBits &= ~(DEBUG_GOD_MODE | kDebugUnlimitedAmmo | kDebugNoPolice);
    fe->Clear(FE_CHEAT_SHOWN);
}

// Records the request and returns; the page changes later, once g_saveData.state is idle again and
// the deferred flag is acted on. Both entries also clear the cheats.
void GameEntry(GuiWindow* w, bool load) {
    FrontEnd* fe = GetFrontEnd();
    if (!fe) return;
    SaveData& s = g_saveData;
    if (load) {
        s.loadRequest = 1;
        g_levelState.gameFlags |= kGameFlagContinuePage;
        fe->Set(FE_REAPPLY_OPTIONS);
    } else {
        s.newGameRequest = 1;
        fe->Set(FE_RESET_BONUS);
    }
    s.state = SAVE_STATE_REQUESTED;
    s.menuSequence = 0;
    fe->closingWindow = w;
    g_levelState.saveMode[0] = 1;
    g_levelState.saveMode[1] = 0;
    fe->Set(FE_DEFERRED_CHANGE);
    // Input is shut off only when no turn is pending.
    if (!fe->TurnPending() && g_guiManager) g_guiManager->SetInputDisabled(1);
    ClearCheats(fe);
}
void FrontEndNewGame(GuiWindow* w, const GuiArg&) { GameEntry(w, false); }
void FrontEndLoadGame(GuiWindow* w, const GuiArg&) { GameEntry(w, true); }

void ActivateBackoutPage(GuiWindow* w, const GuiArg&) { CubeBackoutPage(w); }

// Queries.
void ShieldAlpha(void* out, int side) {
    if (out) *static_cast<f32*>(out) = g_menuPulse.glows[side];
}
// Without a window the output keeps the caller's value.
void GetLumrShieldAlpha(GuiWindow* w, void* out, s32) {
    if (w) ShieldAlpha(out, 0);
}
void GetMrvShieldAlpha(GuiWindow* w, void* out, s32) {
    if (w) ShieldAlpha(out, 1);
}

// The text is cut to fit a buffer from the manager's ring, so the pointer outlives this call but
// its contents last only until the ring comes round.
void GetContinueStoryText(GuiWindow* w, void* out, s32) {
    GuiManager* m = g_guiManager;
    if (!m || !w || !out) return;
    char* buffer = m->NextTextBuffer();
    GuiCopyCut(buffer, kGuiTextRingSize,
               static_cast<const char*>(VxTextGet(g_storyScreen.allFinished ? "BonusLevel" : "ContinueStory")));
    *static_cast<const char**>(out) = buffer;
}

// Scripts reach these functions by the strings here, so renaming one breaks the pages that use it.
const GameGuiActionRow kActions[] = {
    {"PlayLevel", PlayLevel},
    {"ActivateBackoutPage", ActivateBackoutPage},
    {"ActivateChooseSideScreen", ActivateChooseSideScreen},
    {"TriggerSideScreen", TriggerSideScreen},
    {"ResetNextWindow", ResetNextWindow},
    {"ActivateLumrSideScreen", ActivateLumrSideScreen},
    {"TimeoutSideScreen", TimeoutSideScreen},
    {"TimeoutRtnSideScreen", TimeoutRtnSideScreen},
    {"TimeoutSideScreenReset", TimeoutSideScreenReset},
    {"ActivateMrvSideScreen", ActivateMrvSideScreen},
    {"ActivateLumrLevelSelectScreen", ActivateLumrLevelSelectScreen},
    {"ActivateMrvLevelSelectScreen", ActivateMrvLevelSelectScreen},
    {"ActivateContinueStory", ActivateContinueStory},
    {"ProcChooseSideScreen", ProcChooseSideScreen},
    {"ProcGameEnterScreen", ProcGameEnterScreen},
    {"SetLevel", SetLevel},
    {"GoToLevel", GoToLevel},
    {"FrontEndLoadGame", FrontEndLoadGame},
    {"ReplayLevel", ReplayLevel},
    {"SelectLevel", SelectLevel},
    {"DeselectLevel", DeselectLevel},
    {"RegisterLevelSelector", RegisterLevelSelector},
    {"FrontEndNewGame", FrontEndNewGame},
};

const GameGuiQueryRow kQueries[] = {
    {"GetLumrShieldAlpha", GetLumrShieldAlpha},
    {"GetMrvShieldAlpha", GetMrvShieldAlpha},
    {"GetContinueStoryText", GetContinueStoryText},
};

}  // namespace

bool StoryPlayLevel(const char* name) {
    // A name no level has changes nothing: the exit would only reload the
    // level being played.
    if (!name || !LevelRequestByName(name)) return false;
    // Must come after the request, which sets an exit delay of its own; this replaces it with 2 s.
    g_levelState.levelExitDelay = kPlayLevelExitDelay;
    // A fade under way is left to end on its own.
    if (!MusicFading()) AudioStopMusic();
    return true;
}

const GameGuiRows g_storyGuiRows = {kActions, GameGuiRowCount(kActions), kQueries, GameGuiRowCount(kQueries)};
