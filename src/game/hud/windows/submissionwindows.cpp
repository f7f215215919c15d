// The sub-mission counter and offer screen (see submissionwindows.h).
#include "game/hud/windows/submissionwindows.h"

#include <cstdio>

#include "game/hud/base/hudview.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guiwindow.h"
#include "pc/audio.h"

// Runs the cube counter's display and the purchase on the offer screen. Setup arms the counter,
// Process advances its pulse, and Update eases the shown number towards the target and rewrites
// the text. On the offer side, Buy records a result and a later Process acts on it.
SubMissionCounterWindow::SubMissionCounterWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("SubMissionCounter");
}

void SubMissionCounterWindow::Setup(u8 holdShown) {
    hold = holdShown;
    show = 1;
    // Both start equal, so the number does not count up when the counter opens.
    targetCount = shownCount = (f32)g_gameState.collectedCubes;
    displayTimer = kCounterDisplaySeconds;
    pulse.base = 0.2f;
    pulse.peak = 1.0f;
    pulse.riseTime = 0.25f;
    pulse.fallTime = 0.255f;
    pulse.SetMode(PULSE_FALL_ONLY);
}

void SubMissionCounterWindow::Process(int) {
    output = pulse.Step();
    // This relies on the order of the mode values: PULSE_FALL_TO_ZERO and anything numbered above
    // it goes back to PULSE_FALL_ONLY.
    if (pulse.mode >= PULSE_FALL_TO_ZERO) pulse.SetMode(PULSE_FALL_ONLY);
}

void SubMissionCounterWindow::Update(int, u8 hudOff) {
    SeekFloat(&shownCount, targetCount, SEEK_0_5);
    std::snprintf(text, sizeof text, "%d/%d", (int)shownCount, kCubesPerLevel);
    if (show && (displayTimer > 0.0f || hold))
        HudFollow(window, 1, hudOff);
    else
        HudFollow(window, 0, hudOff);
    displayTimer -= GameFrameTime;
}

SubMissionScreenWindow::SubMissionScreenWindow() : HUDWindow(kHudNoDescriptor) {
    current = offerWindow = HudFindWindow("SubMissionScreen");
    buyWindow = HudFindWindow("SubMissionBuyScreen");
}

void SubMissionScreenWindow::Buy(SubMissionCounterWindow* counter) {
    // Exactly enough is enough: 30 cubes pay a cost of 30.
    if (g_gameState.collectedCubes >= cost) {
        result = SUBMISSION_BOUGHT;
        AudioPlayNameAt("SFX_MENUSELECT", nullptr);
        return;
    }
    pulse.SetMode(PULSE_RESET);
    if (counter) counter->pulse.SetMode(PULSE_RESET);
    result = SUBMISSION_REFUSED;
    AudioPlayNameAt("SFX_MENUNOENTRY", nullptr);
    AudioPlayNameAt("SFX_MENUSELECT", nullptr);
}

void SubMissionScreenWindow::Process(int) {
    // The purchase branch below sets switched, so the buy window opens on a later call at the
    // earliest; handled keeps it to one opening.
    if (switched && !handled && (!current || !current->IsOpen() || !current->IsOpening())) {
        current = buyWindow;
        if (current) current->Open(1);
        handled = 1;
    }
    output = pulse.Step();
    if (result == SUBMISSION_BOUGHT) {
        HudClose(current, 0);
        g_gameState.flags |= PLAY_FLAG_SUBMISSION_ACCEPTED;
        switched = 1;
        result = SUBMISSION_NONE;
    } else if (result == SUBMISSION_REFUSED && pulse.count > 4) {
        // The refusal stays in force until the pulse count passes 4.
        pulse.SetMode(PULSE_FALL_ONLY);
        result = SUBMISSION_NONE;
    }
}

void SubMissionScreenWindow::Update(int show, u8 hudOff) { HudFollowCloseOnly(current, show, hudOff); }
