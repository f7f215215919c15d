// The play-through watch's view of the HUD's mission-failed screen and the frontend's prompt
// (playthrough_hud.h).
#include "main/playthrough_hud.h"

#include "game/frontend/cube/frontend.h"
#include "game/hud/hud/hud.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/screenwindows.h"
#include "vx2api/vxcore/vxtext.h"

// Finds the mission-failed window through the HUD's window list and copies its state; on false,
// out is left as it was.
bool PlaythroughFailedScreenRead(PlaythroughFailedScreen* out) {
    const MissionFailedWindow* f = g_hud.windowList ? g_hud.windowList->MissionFailed() : nullptr;
    if (!f || !out) return false;
    out->active = f->active != 0;
    out->promptOpen = f->promptOpen != 0;
    out->variant = f->variant;
    out->step = g_hud.MissionFailedStep();
    out->title = nullptr;
    // The label is found backwards, by comparing the window's title with each label's text; were
    // two texts equal, the later label would win.
    for (const char* label : {"MissionFailed", "Submission_Failed", "GameOver"})
        if (f->titleText && f->titleText == VxTextGet(label)) out->title = label;
    return true;
}

bool PlaythroughFrontendTextShown() {
    FrontEnd* fe = FrontEndIfAny();
    if (!fe) return false;
    // One owned item is enough: with 0.5 left on its countdown it counts, with 0.3 it does not.
    for (const Text3DItem& t : fe->texts)
        if (t.owner && t.elapsed > 0.0f && t.countdown[0] > 0.3f) return true;
    return false;
}
