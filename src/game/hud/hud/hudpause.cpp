// Opening and closing the pause screen (HUD::SetPause) and the mission
// replay offer. Nothing happens in the frontend level or while the
// frontend exists.
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/submissionwindows.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxstr.h"

void HUD::SetPause(u8 on, s32 select) {
    if (FrontEndActive()) return;
    if (g_currentLevel && g_currentLevel->name && VxStrICmp(g_currentLevel->name, "frontend") == 0) return;
    PauseWindow* w = windowList ? windowList->Pause() : nullptr;
    if (!on) {
        LevelStateRequestPause(0);
        pause = 0;
        if (w) w->open = 0;
        return;
    }
    LevelStateRequestPause(1);
    pause = 1;
    if (!w) return;
    s32 page = PAUSE_OPTIONS;
    if (select == 1) page = PAUSE_MISSIONS;
    if (select == 2) page = PAUSE_OFFER;
    if (select == 3) page = PAUSE_REPLAY;
    w->Opened(page);
    w->offerChoice = 0;
    if (page == PAUSE_OFFER) {
        if (SubMissionCounterWindow* c = windowList->SubMissionCounter()) {
            w->counter = c;
            c->show = 1;
            // Too few cubes: the counter shakes its refusal.
            if (g_gameState.collectedCubes < w->offerCost) {
                c->pulse.SetMode(PULSE_RESET);
                c->pulse.elapsed = 0.0f;
            }
        }
        SetFlag((s32)0x20000000, 1);
    }
    if (page == PAUSE_MISSIONS || page == PAUSE_OPTIONS) AudioPlayNameAt("SFX_MENUSELECT", nullptr);
}

void HUD::OfferReplay() { SetPause(1, 3); }
