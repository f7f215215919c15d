// The text screens' own behaviour: the hub text's sequence, the fade hold
// of the chapter text and mission-failed screens, the mission-failed title,
// the level-zone text's time-out and the speech heads. The screens' state
// machines are their own modules'.
#include "game/hud/base/hudbits.h"
#include "game/hud/base/hudview.h"
#include "game/hud/windows/radarblips.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/soundmgr.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxtext.h"

// Steps the hub text, the level-zone text and the speech heads, holds the screen fade and picks
// the mission-failed title. The code reaches the HUD through these links and tests them for null
// before use. Starting a text sets up its state; Process or Update then advances it by the frame
// time, and at the end its bit is cleared in the requested word. The hub text is a chain of
// numbered steps, while the zone text and the speech heads run on timers.
HudScreenLinks g_hudScreenLinks;

void HudLinkedFlag(u64 bits, bool on) {
    if (u64* r = g_hudScreenLinks.requested) *r = on ? (*r | bits) : (*r & ~bits);
}

namespace {

// Lets a step write through a link that has not been filled.
void Set(u8* byte, u8 value) {
    if (byte) *byte = value;
}

bool Paused() { return g_hudScreenLinks.pause && *g_hudScreenLinks.pause; }

void Duck() { SoundMgr::Duck(1, 1); }

// The boss and fortress levels open with the short hub text.
bool ShortLevel() {
    const s32 n = LevelNameIndex(nullptr);
    return n == 2 || n == 7 || n == 8 || n == 9;
}

}  // namespace

// ---- the hub text -----------------------------------------------------------------------

void HubTextWindow::Start(s32 fromStep) {
    active = 1;
    step = fromStep;
    GuiWindowFader* black = g_hudScreenLinks.hudFade;
    // Set here for these levels and at step 14 for any, and not cleared by either, so one finished
    // run makes the later starts short.
    if (ShortLevel()) shortByte = 1;
    if (black) {
        black->duration = shortByte ? 2.0f : 5.0f;
        black->ShowNow();
    }
    Set(g_hudScreenLinks.levelDone, 0);
}

void HubTextWindow::Update(int, u8) {
    if (!active) return;
    // A pause cuts the full form short: the title is shown at once and then faded out over 1 s.
    // Step 12 moves on to 13 in the same frame, so the jump is not repeated while the pause lasts.
    if (Paused() && !shortByte && step < 13) {
        fader.duration = 1.0f;
        fader.ShowNow();
        step = 12;
    }
    const f32 dt = g_hudPrevFrameTime;
    // A step that finishes at once runs the next in the same frame; the
    // sequence has fourteen steps, so the loop always ends.
    for (int guard = 0; guard < 16 && StepOnce(dt); ++guard) {
    }
}

bool HubTextWindow::StepOnce(f32 dt) {
    GuiWindowFader* black = g_hudScreenLinks.hudFade;
    switch (step) {
        // Only lets one frame pass. A start from step 3 would skip the radar reset in step 2.
        case 1: step = 2; return false;
        case 2:
            Duck();
            timer = 0.0f;
            // The radar starts the level empty and taking blips.
            if (g_radarManager) {
                g_radarManager->Reset();
                g_radarManager->blocked = 0;
            }
            step = 3;
            return true;
        case 3:
            Duck();
            timer += dt;
            // One frame of nonzero length is enough; a frame time of 0 keeps the sequence here.
            if (timer > 0.0f) step = 4;
            return false;
        case 4:
            if (shortByte) {
                // Elapsed equals duration with direction 1, which holds the fade dark. The title's
                // steps 5 to 7 are skipped.
                if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, 1.0f);
                step = 8;
                return false;
            }
            // A 1 s fade in from black starts behind the HUD's black.
            if (g_hudScreenLinks.setFade) g_hudScreenLinks.setFade(1.0f, 1.0f, -1.0f);
            timer = 0.0f;
            step = 5;
            return true;
        case 5:
            Duck();
            fader.Step(1);
            if (fader.done) step = 6;
            return false;
        case 6: timer = 0.0f; step = 7; return true;
        case 7:
            Duck();
            timer += dt;
            // The title stands for a tenth of a second before the black starts to lift.
            if (timer > 0.1f) step = 8;
            return false;
        case 8: timer = 0.0f; step = 9; return true;
        case 9:
            // Without its GUI window the black cannot be lifted: it is over.
            if (!black || !black->window) {
                Set(g_hudScreenLinks.screen, 0);
                step = shortByte ? 14 : 10;
                return false;
            }
            black->Step(0);
            if (black->done) {
                Set(g_hudScreenLinks.screen, 0);
                step = shortByte ? 14 : 10;
            }
            return false;
        case 10:
            // The HUD is told the screen has closed while the title is still up. Update goes by
            // the active byte and ignores its show argument, so the 2 s hold and the fade-out
            // still run.
            HudLinkedFlag(HUD_BIT_HUB_TEXT, false);
            Set(g_hudScreenLinks.screenClosed, 1);
            timer = 0.0f;
            step = 11;
            return true;
        case 11:
            timer += dt;
            if (timer > 2.0f) step = 12;
            return false;
        case 12: timer = 0.0f; step = 13; return true;
        case 13:
            if (shortByte) {
                step = 14;
                return false;
            }
            fader.Step(0);
            if (fader.done) step = 14;
            return false;
        case 14:
            active = 0;
            shortByte = 1;
            // Repeated from step 10 because the short form and a pause jump can get here without
            // passing through it.
            HudLinkedFlag(HUD_BIT_HUB_TEXT, false);
            Set(g_hudScreenLinks.screenClosed, 1);
            if (black) {
                // After a pause jump the black may never have been lifted by step 9, so it is
                // closed here outright.
                black->open = 0;
                HudClose(black->window, 0);
            }
            return false;
        // A step without a case, such as 0, stays where it is and leaves the window active.
        default: return false;
    }
}

// ---- the fade hold and the mission-failed title -----------------------------------------

void ChapterTextWindow::Process(int) {
    // A hold lasts one frame, so it is renewed on each call while the screen is active.
    if (active && g_hudScreenLinks.holdFade) g_hudScreenLinks.holdFade();
}

void MissionFailedWindow::Process(int) {
    // From step 6 on the hold is no longer renewed and the screen fade can move again.
    if (active && step < 6 && g_hudScreenLinks.holdFade) g_hudScreenLinks.holdFade();
}

void MissionFailedWindow::Setup(s32 kind) {
    step = 0;
    promptOpen = 0;
    active = 1;
    // The kind goes only into the variant; the title below depends on the play mode.
    variant = kind;
    const u32 mode = g_gameState.PlayMode();
    titleText = VxTextGet(mode == 4 ? "Submission_Failed" : (mode == 2 ? "MissionFailed" : "GameOver"));
}

// ---- the level-zone text ----------------------------------------------------------------

void LevelZoneTextWindow::Process(int) {
    // The frame that crosses 5 s still returns here, so the bit falls on the next call. The
    // pending byte makes that happen once per showing.
    if (timer < kZoneTextSeconds) {
        timer += g_hudPrevFrameTime;
        return;
    }
    if (pending) {
        HudLinkedFlag(HUD_BIT_LEVEL_ZONE_TEXT, false);
        pending = 0;
    }
}

// ---- the speech heads -------------------------------------------------------------------

const char* SpeechHeadName(s32 character) {
    // The position is the character index, so the order matters; characters 1 and 2 share a head
    // window.
    static const char* const kNames[kSpeechHeads] = {
        "aldrixHead",  "wexboltHead", "wexboltHead",  "velkrysHead",  "zibbetHead",   "tamberHead",
        "murkanHead",  "corvathHead", "HackMawHead",  "GrundelHead",  "DraxmoorHead", "sentraxhead",
    };
    return character >= 0 && character < kSpeechHeads ? kNames[character] : nullptr;
}

void SpeechHeadWindow::Show(s32 character, const void* shown, s32, f32 resume) {
    const char* name = SpeechHeadName(character);
    GuiWindow* head = name ? HudFindWindow(name) : nullptr;
    // Only a different head is closed, so a new line from the same character keeps its window
    // open. An unknown character has a null head, which also closes the old one.
    if (headWindow && headWindow != head && headWindow->IsOpen()) headWindow->Open(0);
    text = shown;
    headWindow = head;
    lifeReload = lifeTimer = kSpeechLifeSeconds;
    resumeTime = resume;
    displayTimer = kSpeechDisplaySeconds;
    captionOffset = captionSpeed = 0.0f;
    HudLinkedFlag(HUD_BIT_SPEECH_HEAD, true);
}

void SpeechHeadWindow::Process(int) {
    if (displayTimer > 0.0f)
        displayTimer -= GameFrameTime;
    else
        captionOffset -= captionSpeed * g_hudPrevFrameTime;
    // Either the display time or speech music keeps the head up, and its life runs down only then
    // and outside a pause. A pause also puts off clearing the bit.
    if (displayTimer > 0.0f || (g_gameState.flags & PLAY_FLAG_SPEECH_MUSIC)) {
        if (!Paused() && lifeTimer > 0.0f) lifeTimer -= GameFrameTime;
    } else if (!Paused()) {
        HudLinkedFlag(HUD_BIT_SPEECH_HEAD, false);
    }
}

void SpeechHeadWindow::Resume() {
    // A line shown for 3 s without music uses about 3 s of its 20 s life, so nothing comes back.
    // If music holds the head until the life is used up, it returns for the resume time.
    if (lifeTimer > 0.0f) return;
    lifeTimer = lifeReload;
    displayTimer = resumeTime;
    HudLinkedFlag(HUD_BIT_SPEECH_HEAD, true);
}
