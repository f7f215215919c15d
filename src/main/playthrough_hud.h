#pragma once
// The play-through watch's view of the HUD's mission-failed screen
// (playthrough_hud.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct PlaythroughFailedScreen {
    bool active = false;      // the screen runs
    bool promptOpen = false;  // its prompt to go on is up
    s32 variant = -1;         // 0 game over, 1 mission failed
    s32 step = 0;             // where its sequence is
    const char* title = nullptr;  // the label its title was taken from, null for none of the screen's
};

// False when the HUD has no such screen.
bool PlaythroughFailedScreenRead(PlaythroughFailedScreen* out);

// The frontend's prompt text is spun in and shown for 0.3 s more at least
// (it blinks once it is in); false without a frontend.
bool PlaythroughFrontendTextShown();
