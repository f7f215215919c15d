// The pause screen (see screenwindows.h): the pad drives its pages and its
// opening and closing; its pieces are drawn in front of the camera, scaled
// in and out on a cosine curve, with the texts of each page in the prompt
// text; quitting to the frontend fades to black, saves and asks for the
// frontend level over four steps.
#include <cmath>
#include <cstdio>

#include "game/hud/base/hudview.h"
#include "game/hud/base/hudwindow.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelprogress.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhooks.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guiparts.h"
#include "pc/audio.h"
#include "pc/vxpad.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vxcore/vxtext.h"
#include "vx2api/vxmath/vxtrig.h"

// Runs the pause screen as a small state machine that HandleInput advances and Draw shows.
// HandleInput first gives way to menus and the controller screen, then moves a pending quit on by
// one step, and only then animates and reads the pad. The two halves share `page`, `transition`,
// `blink` and `elapsed`: input changes them, and drawing turns them into scale, visibility and
// spin. Closing merely clears `open`; the window shrinks over the following frames and releases
// the pause at the end. The option pages work through the host record from Host and send a quit
// back through it.
const char* const kPausePieceNames[kPausePieces] = {
    "pauseBorder",      "pauseBackground",  "unlock",          "missions",         "options",
    "unlockSelected",   "missionsSelected", "optionsSelected", "unlockTab",        "missionsTab",
    "missionsTab1",     "optionsTab",       "optionsTab1",     "pauseLeftButton",  "pauseRightButton",
    "vyriumcubepickup", "lumari_icon",      "morva_icon",      "cubeicon_border",  "cubeicon_hunt",
    "cubeicon_scavenge", "cubeicon_sumo",   "cubeicon_attack", "cubeicon_race",    "cubeicon_destruction",
    "missionBorder",    "missionBackground",
};

namespace {

// Each value is the index of a name in kPausePieceNames and of its handle in `pieces`, so the two
// lists must keep the same order: P_CUBE is 15, and entry 15 is "vyriumcubepickup".
enum Piece : int {
    P_BORDER, P_BACKGROUND, P_UNLOCK, P_MISSIONS, P_OPTIONS, P_UNLOCK_SEL, P_MISSIONS_SEL, P_OPTIONS_SEL,
    P_UNLOCK_TAB, P_MISSIONS_TAB, P_MISSIONS_TAB1, P_OPTIONS_TAB, P_OPTIONS_TAB1, P_LEFT, P_RIGHT, P_CUBE,
    P_LUMARI, P_MORVA, P_CUBE_BORDER, P_HUNT, P_SCAVENGE, P_SUMO, P_ATTACK, P_RACE, P_DESTRUCTION,
    P_MISSION_BORDER, P_MISSION_BACKGROUND,
};

constexpr u32 kAccept = 0x40, kBack = 0x10, kStart = 0x800, kSelect = 0x100, kLeft = 0x8000, kRight = 0x2000;
// The lowest value HandleInput lets `transition` take. A window resting here counts as fully
// closed, which is why the tests ask for more than kFloor and not for more than 0.
constexpr f32 kFloor = 0.05f;
// A bit of debugBits, set in the first quit step and cleared in the third.
constexpr u32 kQuitting = 0x400000;
constexpr u32 kPauseMenuFlag = 0x20000;
constexpr u32 kWhite = 0xffffffffu, kGrey = 0xffc0c0c0u;

void Sound(const char* name) { AudioPlayNameAt(name, nullptr); }
s32 Chapter() { return g_shellFrontend.levelChapterNumber ? g_shellFrontend.levelChapterNumber() : 0; }
u32 Pressed() { return g_gameState.pad ? g_gameState.pad->pressed : 0; }
// Having exactly the cost is enough. Input and drawing share this test, so the choice the pad
// allows agrees with the words on the screen.
bool CanPay(const PauseWindow& w) { return w.offerFree || g_gameState.collectedCubes >= w.offerCost; }
// A challenge not yet completed shows faint on the unlock page.
constexpr f32 kChallengeFaint = 0.25f;

// Two bits per challenge, lowest first: 0x1C gives 0 for challenge 0, 3 for challenge 1 and 1 for
// challenge 2. A 3 means completed.
s32 ChallengeState(int i) { return (s32)((g_gameState.challengeStates >> (2 * i)) & 3); }

// The label is a key into the text table. A key without a text still draws a single space, while a
// null label draws nothing.
void Text(const char* label, f32 x, f32 y, f32 sx, f32 sy, u32 flags, f32 wrap, int lines, u32 colour = kWhite) {
    if (!GuiParts().promptDraw || !label) return;
    const char* text = static_cast<const char*>(VxTextGet(label));
    GuiParts().promptDraw(text ? text : " ", x, y, sx, sy, flags, colour, wrap, lines);
}
void Plain(const char* text, f32 x, f32 y, f32 sx, f32 sy, u32 flags, f32 wrap) {
    if (GuiParts().promptDraw) GuiParts().promptDraw(text, x, y, sx, sy, flags, kWhite, wrap, 1);
}

const char* KindText(u32 kind, bool title) {
    switch (kind) {
        case kKindHunt: return title ? "SubHuntTitle" : "SubHuntDesc";
        case kKindScavenger: return title ? "SubScavengerTitle" : "SubScavengerDesc";
        case kKindAttack: return title ? "SubAttackTitle" : "SubAttackDesc";
        case kKindRace: return title ? "SubRaceTitle" : "SubRaceDesc";
        case kKindSumo: return title ? "SubSumoTitle" : "SubSumoDesc";
        default: return title ? "SubDestructionTitle" : "SubDestructionDesc";
    }
}
const char* KindDesc(u32 kind) {
    switch (kind) {
        case kKindHunt: return "Hunt_Desc";
        case kKindScavenger: return "Scav_Desc";
        case kKindAttack: return "Attack_Desc";
        case kKindRace: return "Race_Desc";
        case kKindSumo: return "Sumo_Desc";
        default: return "Dest_Desc";
    }
}
// The default matches the one in KindText and KindDesc, so an unknown kind gets an icon and texts
// that belong together.
int KindPiece(u32 kind) {
    switch (kind) {
        case kKindHunt: return P_HUNT;
        case kKindScavenger: return P_SCAVENGE;
        case kKindAttack: return P_ATTACK;
        case kKindRace: return P_RACE;
        case kKindSumo: return P_SUMO;
        default: return P_DESTRUCTION;
    }
}

// The whole hub done: all four challenges, the five icons, every reward of
// the level and at least a level's cubes.
bool HubDone() {
    for (int i = 0; i < 4; ++i)
        if (ChallengeState(i) != 3) return false;
    GabiRewardBlock* rewards = g_currentLevel ? &g_currentLevel->rewards : nullptr;
    // With no current level the reward condition is skipped, not failed.
    if (rewards && GabiRewardEarnedCount(rewards) < GabiRewardCount(rewards)) return false;
    return g_gameState.shieldCount >= 5 && g_gameState.collectedCubes >= kCubesPerLevel;
}

}  // namespace

void PauseWindow::DrawRewardsRow(f32 s) {
    GabiRewardBlock* rewards = g_currentLevel ? &g_currentLevel->rewards : nullptr;
    const s32 n = rewards ? GabiRewardCount(rewards) : 0;
    if (n <= 0) return;
    const u32* types = GabiRewardTypeList(rewards);
    const bool wide = (g_gameState.flags & 0x18u) == 8u;
    const f32 k = wide ? 1.0f : 1.15f;
    const bool factionA = HudFactionA();
    GuiIcon* outline = shields[factionA ? 0 : 2];
    GuiIcon* filled = shields[factionA ? 1 : 3];
    // The row stands in the 640 by 448 space of the 2D mode's lines, its
    // centre at 224; the GUI draws in 640 by 480.
    const f32 toGui = 480.0f / 448.0f;
    s32 achieved = 0;
    for (s32 i = 0; i < n; ++i) {
        // The row starts 25 units left of the centre for each reward and moves 50 per icon: four
        // rewards at full scale stand at x 220, 270, 320 and 370. The last term moves icons of
        // 1.15 width 3 units left, half of the 6 units they gain.
        const f32 x = 320.0f + (50.0f * (f32)i - 25.0f * (f32)n) * s - 20.0f * (k - 1.0f) * s;
        if (outline) outline->Draw(x, (224.0f + 74.0f * s) * toGui, 40.0f * k * s, 40.0f * s * toGui, 0, 0, 0, 0x80808080u);
        // Without a type list the outlines are still drawn, but nothing is filled or counted.
        if (types && GabiRewardEarned(rewards, types[i])) {
            ++achieved;
            if (filled)
                filled->Draw(x, (224.0f + 77.0f * s) * toGui, 37.0f * k * s, 37.0f * s * toGui, 0, 0, 0, 0x80808080u);
        }
    }
    const char* label = static_cast<const char*>(VxTextGet("Skills_Achieved"));
    char line[64];
    std::snprintf(line, sizeof line, "%s %d / %d", label ? label : " ", (int)achieved, (int)n);
    Plain(line, 0.0f, -0.16f * s, 0.7f * s, 0.7f * s, 0, 1.48f * s);
}

// The host's callbacks capture nothing, so they find their window through this pointer. Each call
// to Host points it at the window that made the record.
PauseWindow* g_pauseWindowForHost = nullptr;

// The opening, open and state values are copies taken now, so a fresh host is built for each use.
// The quit request is passed by address, so a write to it lands in this window.
ShellPauseHost PauseWindow::Host() {
    g_pauseWindowForHost = this;
    ShellPauseHost h{};
    h.opening = transition;
    h.open = open;
    h.state = quitStep;
    h.close = [] {
        if (PauseWindow* w = g_pauseWindowForHost) {
            // This starts the closing only; HandleInput still has to run `transition` down and
            // release the pause.
            w->open = 0;
            w->LeaveOffer();
        }
    };
    h.hideNow = [] {
        if (GuiWindowFader* f = g_hudScreenLinks.hudFade) {
            // Puts the fade at its end without stepping it, using 1 where the duration is not
            // positive.
            f->elapsed = f->duration > 0.0f ? f->duration : 1.0f;
            HudClose(f->window, 1);
        }
    };
    h.quitRequested = &quitRequest;
    return h;
}

PauseWindow::PauseWindow() : HUDWindow(6) {
    // A name the things scene lacks leaves an empty handle that draws nothing.
    for (int i = 0; i < kPausePieces; ++i)
        if (!g_thingsScene || !VxSpecialFind(g_thingsScene, &pieces[i], kPausePieceNames[i])) pieces[i] = VxHSpecial{};
    // Outline before filled, and faction A's pair before the other: DrawRewardsRow picks 0 and 1
    // or 2 and 3 by position.
    const char* icons[4] = {"lumari_shield_outline", "lumari_shield", "morvai_shield_outline", "morvai_shield"};
    for (int i = 0; i < 4; ++i) shields[i] = HudFindIcon(icons[i]);
}

// `transition` is left as it is, so a window opened again while still closing grows from its
// present size. Clearing the quit step drops a quit that was under way.
void PauseWindow::Opened(s32 p) {
    blink = 0.0f;
    elapsed = 0.0f;
    quitStep = 0;
    open = 1;
    pageDepth = 0;
    if (g_shellFrontend.optionsFromSettings) g_shellFrontend.optionsFromSettings();
    if (g_shellFrontend.pausePagesOpen) g_shellFrontend.pausePagesOpen();
    page = p;
}

// Works by the current page, so it must be called before `page` changes. On the other pages,
// replay included, it does nothing.
void PauseWindow::LeaveOffer() {
    if (page != PAUSE_OFFER) return;
    if (u8* o = g_hudScreenLinks.offer) *o = 0;
    if (counter) counter->show = 0;
    HudLinkedFlag(0x20000000u, false);
}

// One call does at most one step. Steps 1 and 3 repeat until the fade and the save are done, and 0
// means no quit is running.
void PauseWindow::QuitStep() {
    LevelState& ls = g_levelState;
    switch (quitStep) {
        case 1: {
            ls.debugBits |= kQuitting;
            g_gameState.LockButtons(2.0f);
            LevelStateRequestPause(1);
            GuiWindowFader* f = g_hudScreenLinks.hudFade;
            // Starts true so that a missing fader cannot hold up the quit.
            bool black = true;
            if (f && f->window) {
                f->Step(1);
                black = f->done != 0;
            }
            if (!black) return;
            if (g_shellCreature.dropAllHeld) g_shellCreature.dropAllHeld();
            // With the no-memory-card bit set, the saving step is passed over.
            quitStep = (ls.debugBits & DEBUG_NO_MEMCARD) ? 3 : 2;
            return;
        }
        case 2:
            LevelStateRequestPause(1);
            if (BonusContent* b = BonusContentGet()) b->ClearNewMarks();
            // Both flags go up before step 3 starts, because that step waits until both are down
            // again. Left unset, it would go on to the frontend without waiting for the save.
            g_saveData.saveRequest = 1;
            g_saveData.state = SAVE_STATE_REQUESTED;
            g_saveData.writing = 1;
            quitStep = 3;
            return;
        case 3:
            LevelStateRequestPause(1);
            if (g_saveData.saveRequest || g_saveData.writing) return;
            // A menuSaved result of 1 skips the snapshot; a missing hook or another result takes
            // it.
            if (!(g_shellFrontend.menuSaved && g_shellFrontend.menuSaved() == 1)) LevelProgressSnapshot(g_currentLevel);
            LevelStateRequestPause(0);
            // Moved on before the level is requested, so the next call finishes with step 4 and
            // does not request it twice.
            quitStep = 4;
            ls.debugBits &= ~kQuitting;
            ls.gameFlags &= ~kPauseMenuFlag;
            LevelRequestByName("FrontEnd");
            return;
        case 4:
            // The pause was let go in step 3 for the level request and is asked for again here.
            LevelStateRequestPause(1);
            g_gameState.LockButtons(2.0f);
            if (GuiWindowFader* f = g_hudScreenLinks.hudFade) HudClose(f->window, 1);
            quitStep = 0;
            return;
        default: return;
    }
}

void PauseWindow::HandleInput() {
    LevelState& ls = g_levelState;
    // This return also holds up a running quit, as does the controller screen's below.
    if (GameMenuCount() > 0 || (ls.gameFlags & GAME_FLAG_EXIT_HELD)) return;
    const f32 dt = GameFrameTime;
    // While the controller screen or one of its dialogs is up it takes the
    // frame's input and animation step; the game frame draws it.
    if ((g_shellController.screenActive && g_shellController.screenActive()) ||
        (g_shellController.dialogsActive && g_shellController.dialogsActive())) {
        ControllerScreenInput(dt, g_gameState.pad);
        ControllerScreenAnimate(dt);
        return;
    }
    // Runs ahead of the pause tests, so a quit goes on even when the window itself has nothing to
    // do.
    QuitStep();
    const bool hudPause = g_hudScreenLinks.pause && *g_hudScreenLinks.pause;
    const bool offer = g_hudScreenLinks.offer && *g_hudScreenLinks.offer;
    if (!LevelStateIsPaused() || offer || !hudPause || (ls.gameFlags & (GAME_FLAG_MENU_PAUSE | GAME_FLAG_MENU_PAUSE_PREV)))
        return;
    ls.gameFlags |= kPauseMenuFlag;
    // The end of closing: the window has shrunk to the floor and nobody has reopened it, so the
    // HUD's pause is released and the pad is not read.
    if (transition <= kFloor && !open) {
        if (g_hudScreenLinks.setPause) g_hudScreenLinks.setPause(0, 0);
        return;
    }
    const u32 p = Pressed();
    // Back is left out on the options page because that page's own menus are given the button
    // below. A press while the window is still at the floor does not close it.
    if (((p & (kStart | kSelect)) || ((p & kBack) && page != PAUSE_OPTIONS)) && transition > kFloor && open) {
        Sound("SFX_MENUBACK");
        open = 0;
        LeaveOffer();
    }
    blink += dt;
    while (blink >= 1.0f) blink -= 1.0f;
    elapsed += dt;
    // Two units a second, so the way from 0.05 to 1 takes 0.475 s in either direction.
    transition += (open ? 2.0f : -2.0f) * dt;
    if (transition > 1.0f) transition = 1.0f;
    if (transition < kFloor) transition = kFloor;
    // A closing window keeps animating but takes no more choices.
    if (!open) return;
    const s32 before = page;
    switch (page) {
        // The pages lie in the order missions, options, unlocks, and the ends do not wrap round.
        case PAUSE_MISSIONS:
            if (p & kRight) page = PAUSE_OPTIONS;
            break;
        case PAUSE_OPTIONS: {
            // The option pages take the pad first; only what they leave
            // (no row acted, the main page on top) turns the pause pages.
            const ShellPauseHost host = Host();
            // Without the hook the pad counts as free, so the pages can still be turned.
            const int free = g_shellFrontend.pausePagesInput ? g_shellFrontend.pausePagesInput(p, &host) : 1;
            // Read after the option pages have run, since they may have just set it through the
            // host. QuitStep has already run in this call, so the first step comes with the next
            // one.
            if (quitRequest) {
                quitRequest = 0;
                quitStep = 1;
            }
            if (free) {
                if (p & kLeft) page = PAUSE_MISSIONS;
                else if ((p & kRight) && Chapter() > 0) page = PAUSE_UNLOCKS;
            }
            break;
        }
        case PAUSE_UNLOCKS:
            rewardScroll += dt * 0.5f;
            if (p & kLeft) page = PAUSE_OPTIONS;
            break;
        case PAUSE_OFFER:
        case PAUSE_REPLAY: {
            const bool sub = page == PAUSE_OFFER;
            if (offerChoice == 0) {
                // The accept choice lies to the left. An offer the player cannot pay for keeps the
                // choice on decline; a replay costs nothing and may always move.
                if ((p & kLeft) && (!sub || CanPay(*this))) {
                    offerChoice = 1;
                    Sound("SFX_MENUMOVE");
                } else if (p & kAccept) {
                    open = 0;
                    if (sub) LeaveOffer();
                    g_gameState.ClearMissionOffer();
                    Sound("SFX_MENUBACK");
                }
            } else {
                if (p & kRight) {
                    offerChoice = 0;
                    Sound("SFX_MENUMOVE");
                } else if (p & kAccept) {
                    open = 0;
                    if (sub) LeaveOffer();
                    g_gameState.AcceptMissionOffer();
                    g_gameState.LockButtons(2.0f);
                    // A replay does not raise this flag; it is for paid or free sub-missions.
                    if (sub) g_gameState.flags |= PLAY_FLAG_SUBMISSION_ACCEPTED;
                    Sound("SFX_MENUSELECT");
                }
            }
            break;
        }
        default: break;
    }
    // One place for the page-turn sound and the scroll reset, so a press that leaves the page
    // unchanged makes no sound here.
    if (page != before) {
        Sound("SFX_MENUSELECT");
        rewardScroll = 0.0f;
    }
}

void PauseWindow::Draw(f32) {
    const bool hudPause = g_hudScreenLinks.pause && *g_hudScreenLinks.pause;
    if (!(transition > kFloor) || !hudPause) return;
    if (g_hudScreenLinks.stopDarkening) g_hudScreenLinks.stopDarkening();
    const bool offerPage = page == PAUSE_OFFER || page == PAUSE_REPLAY;
    const f32 k = offerPage ? 1.05f : 0.92f;
    // 32768 is half a turn, so the curve runs from 0 to k with slow ends: halfway through, the
    // cosine is 0 and an ordinary page stands at 0.46, and fully open it stands at 0.92.
    const f32 s = (1.0f - VxAngCos((VxAngle)(transition * 32768.0f))) * 0.5f * k;
    const VxCamera* cam = VxCameraGetCurrent();
    VuMtx base = VxMtxIdentity;
    if (cam) base = cam->matrix;
    // Scaled in x and y, 57.5 in front of the camera.
    auto place = [&](f32 sx, f32 sy, f32 x, f32 y, f32 z, VxAngle spin) {
        VuMtx m;
        const f32 c = VxAngCos(spin), sn = VxAngSin(spin);
        // A turn about the upright axis with x and y scaled. The z row keeps its length, so a
        // growing piece does not get deeper.
        const f32 local[3][3] = {{c * sx, 0.0f, -sn * sx}, {0.0f, sy, 0.0f}, {sn, 0.0f, c}};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                m.m[r * 4 + col] = local[r][0] * base.m[col] + local[r][1] * base.m[4 + col] + local[r][2] * base.m[8 + col];
        // The loop above fills three columns only, so the fourth has to be set by hand.
        m.m[3] = m.m[7] = m.m[11] = 0.0f;
        // The offset is measured along the camera's own axes and added to its position, which
        // keeps a piece at the same place on the screen however the camera stands.
        for (int col = 0; col < 3; ++col) m.m[12 + col] = base.m[12 + col] + x * base.m[col] + y * base.m[4 + col] + z * base.m[8 + col];
        m.m[15] = 1.0f;
        return m;
    };
    auto piece = [&](int i, f32 scale = 1.0f, f32 x = 0.0f, f32 y = 0.0f, f32 z = 57.5f, VxAngle spin = 0) {
        if (!VxSpecialExists(&pieces[i])) return;
        const VuMtx m = place(s * scale, s * scale, x, y, z, spin);
        VxSpecialDraw(&pieces[i], &m);
    };
    // A challenge slot's piece: full strength once done, faint before.
    auto slotPiece = [&](int i, f32 opacity, f32 x) {
        if (!VxSpecialExists(&pieces[i])) return;
        // Twice the page scale, and at depth 55 so that it stands nearer than the background at
        // 57.5.
        const VuMtx m = place(2.0f * s, 2.0f * s, x, -0.25f * s, 55.0f, 0);
        VxSpecialDrawFaded(&pieces[i], &m, opacity);
    };
    // Shown for 0.7 s of each second, and hidden while an option page lies over the main one,
    // where left and right do not turn the pause pages.
    const bool arrows = blink < 0.7f && pageDepth == 0;
    const s32 chapter = Chapter();
    if (page == PAUSE_MISSIONS || page == PAUSE_UNLOCKS) {
        if (g_shellFrontend.menuDrawPrompts) g_shellFrontend.menuDrawPrompts(1);
    }
    if (!offerPage) {
        Text("paused", 0.0f, 0.63f * s, 0.8f * s, 0.75f * s, 0, 0.33f * s, 1);
        piece(P_BORDER);
        piece(P_BACKGROUND);
    }
    switch (page) {
        case PAUSE_MISSIONS: {
            if (arrows) piece(P_RIGHT);
            // The Tab1 form goes with the chapters that have no unlock tab; the options page makes
            // the same choice.
            piece(chapter < 1 ? P_MISSIONS_TAB1 : P_MISSIONS_TAB);
            piece(P_MISSIONS_SEL);
            piece(P_OPTIONS);
            if (chapter > 0) piece(P_UNLOCK);
            // Chapter 0 has the tabs but no mission text.
            if (chapter == 0) break;
            const char faction = HudFactionA() ? 'L' : 'M';
            // The "1" stays for negative chapters, for chapter 6 and when the hook is missing.
            char objective[16] = "1";
            if (!(chapter < 1 || chapter == 6) && g_hudScreenLinks.objectiveIndex)
                g_hudScreenLinks.objectiveIndex(objective, (int)sizeof objective);
            char key[64];
            const u32 mode = g_gameState.PlayMode();
            // The text keys are built from faction, chapter and objective: faction A in chapter 2
            // with objective "3" gives "L2_ch3_Mission" and "L2_ch3_Hint".
            if (mode == 2) {
                std::snprintf(key, sizeof key, "%c%d_ch%s_Mission", faction, (int)chapter, objective);
                Text(key, -0.77f * s, 0.52f * s, 0.7f * s, 0.7f * s, 2, 1.52f * s, 3);
                std::snprintf(key, sizeof key, "%c%d_ch%s_Hint", faction, (int)chapter, objective);
                Text(key, -0.77f * s, 0.15f * s, 0.7f * s, 0.62f * s, 2, 1.52f * s, 4);
            } else if (mode == 4) {
                Text(KindDesc(g_gameState.subMissionHash), -0.77f * s, 0.52f * s, 0.6f * s, 0.6f * s, 2, 1.52f * s, 7);
            } else if (chapter >= 1 && chapter <= 5 && HudChapterMissionsDone()) {
                Text(HubDone() ? "All_HUB_Complete" : "All_Mission_Complete", -0.77f * s, 0.52f * s, 0.7f * s,
                     0.7f * s, 2, 1.52f * s, 7);
            } else {
                // A negative chapter uses its positive number: -2 gives "L2_ch1_Goto" for faction
                // A.
                std::snprintf(key, sizeof key, "%c%d_ch%s_Goto", faction, (int)(chapter < 0 ? -chapter : chapter), objective);
                Text(key, -0.77f * s, 0.52f * s, 0.7f * s, 0.7f * s, 2, 1.52f * s, 7);
            }
            break;
        }
        case PAUSE_OPTIONS:
            if (arrows) piece(P_LEFT);
            if (chapter > 0 && arrows) piece(P_RIGHT);
            piece(P_MISSIONS);
            piece(chapter < 1 ? P_OPTIONS_TAB1 : P_OPTIONS_TAB);
            piece(P_OPTIONS_SEL);
            if (chapter > 0) piece(P_UNLOCK);
            if (g_shellFrontend.pausePagesDraw) {
                // Built again for the draw so the option pages see this frame's transition and
                // quit step.
                const ShellPauseHost host = Host();
                g_shellFrontend.pausePagesDraw(&host);
            }
            break;
        case PAUSE_UNLOCKS: {
            if (arrows) piece(P_LEFT);
            piece(P_MISSIONS);
            piece(P_OPTIONS);
            piece(P_UNLOCK_TAB);
            piece(P_UNLOCK_SEL);
            // Chapter 6 shows the tabs alone, without any counts.
            if (chapter == 6) break;
            // 8192 is an eighth of a turn, so the cube goes round once in 8 s and the faction's
            // icon below in 4 s.
            piece(P_CUBE, 3.0f, 20.0f * s, 8.0f * s, 55.0f, (VxAngle)(elapsed * 8192.0f));
            piece(HudFactionA() ? P_LUMARI : P_MORVA, 1.0f, -20.0f * s, 8.0f * s, 55.0f, (VxAngle)(elapsed * 16384.0f));
            int completed = 0;
            for (int i = 0; i < 4; ++i) {
                const s32 st = ChallengeState(i);
                if (st == 3) ++completed;
                // Four slots 5 units apart about the centre: at the full scale of 0.92 they stand
                // at -6.9, -2.3, 2.3 and 6.9.
                const f32 x = ((f32)i - 1.5f) * 5.0f * s;
                const f32 opacity = st == 3 ? 1.0f : kChallengeFaint;
                slotPiece(P_CUBE_BORDER, opacity, x);
                // Below state 2 just the faint border shows. State 2 adds the kind's icon, also
                // faint, and state 3 draws both at full strength.
                if (st >= 2) slotPiece(KindPiece(challengeKinds[i]), opacity, x);
            }
            char line[64];
            // The icons right-aligned left of the centre, the cubes beside them.
            std::snprintf(line, sizeof line, "%d / %d", (int)g_gameState.shieldCount, 5);
            Plain(line, -0.52f * s, 0.35f * s, 0.6f * s, 0.6f * s, 2, 0.32f * s);
            std::snprintf(line, sizeof line, "%d / %d", (int)g_gameState.collectedCubes, kCubesPerLevel);
            Plain(line, 0.52f * s, 0.35f * s, 0.6f * s, 0.6f * s, 8, 0.32f * s);
            const char* done = static_cast<const char*>(VxTextGet("Challenges_Completed"));
            std::snprintf(line, sizeof line, "%s %d / 4", done ? done : " ", completed);
            Plain(line, 0.0f, 0.16f * s, 0.7f * s, 0.7f * s, 0, 1.48f * s);
            DrawRewardsRow(s);
            break;
        }
        case PAUSE_OFFER:
        case PAUSE_REPLAY: {
            piece(P_MISSION_BORDER);
            piece(P_MISSION_BACKGROUND);
            const bool sub = page == PAUSE_OFFER;
            if (sub) {
                Text(KindText(offerKind, true), 0.0f, 0.45f * s, 0.8f * s, 0.8f * s, 0, 0.9f * s, 1);
                Text(KindText(offerKind, false), 0.0f, 0.18f * s, 0.6f * s, 0.6f * s, 0, 0.9f * s, 2);
                if (!offerFree) {
                    Text("Cost", 0.0f, -0.1f * s, 0.7f * s, 0.7f * s, 0, 0.9f * s, 1);
                    // The price blinks in step with the page arrows; its heading stays.
                    if (blink < 0.7f) {
                        char cost[16];
                        std::snprintf(cost, sizeof cost, "%d", (int)offerCost);
                        Plain(cost, 0.0f, -0.22f * s, 0.7f * s, 0.7f * s, 0, 0.9f * s);
                    }
                }
            } else {
                // The title is handed over as it is, not looked up as a label, and it may take two
                // lines where Plain allows one.
                if (GuiParts().promptDraw)
                    GuiParts().promptDraw(g_gameState.MissionTitle(), 0.0f, 0.28f * s, 0.6f * s, 0.6f * s, 0, kWhite,
                                          0.9f * s, 2);
                Text("ObjCylinder_Replay", 0.0f, -0.1f * s, 0.6f * s, 0.6f * s, 0, 0.9f * s, 2);
            }
            // A single word in the middle, since HandleInput will not move the choice to accept
            // here.
            if (sub && !CanPay(*this)) {
                Text("cancel", 0.0f, -0.52f * s, 0.8f * s, 0.8f * s, 0, 0.4f * s, 1);
                break;
            }
            // The chosen word is drawn white at 0.8, the other grey at 0.6.
            const bool accept = offerChoice == 1;
            Text("Accept", -0.2f * s, -0.52f * s, (accept ? 0.8f : 0.6f) * s, (accept ? 0.8f : 0.6f) * s, 0, 0.33f * s, 1,
                 accept ? kWhite : kGrey);
            Text("Decline", 0.2f * s, -0.52f * s, (accept ? 0.6f : 0.8f) * s, (accept ? 0.6f : 0.8f) * s, 0, 0.33f * s, 1,
                 accept ? kGrey : kWhite);
            break;
        }
        default: break;
    }
}
