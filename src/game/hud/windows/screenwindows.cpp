// The in-game screens as the window list builds them (see screenwindows.h).
#include "game/hud/windows/screenwindows.h"

#include "gameapi/gui/guielements.h"

HudScreenWindow::HudScreenWindow(int type, const char* windowName, const char* styleName, f32 seconds, s32 select)
    : HUDWindow(type) {
    fader.Bind(windowName, styleName, seconds, select);
}

void HudScreenWindow::Start() {
    active = 1;
    step = 0;
}

HubTextWindow::HubTextWindow()
    : HudScreenWindow(kHudNoDescriptor, "HubTextScreen", "HUBTEXTWHITE3", 2.0f, kFaderFont) {}

ChapterCompleteWindow::ChapterCompleteWindow()
    : HudScreenWindow(kHudNoDescriptor, "ChapterCompleteInitial", "HUBTEXTWHITE2", 2.0f, kFaderFont) {}

MissionFailedWindow::MissionFailedWindow()
    : HudScreenWindow(kHudNoDescriptor, "MissionFailedTitleScreen", "HUBTEXTWHITE2", 2.0f, kFaderFont) {
    continueWindow = HudFindWindow("ContinueWindow");
}

ChapterTextWindow::ChapterTextWindow()
    : HudScreenWindow(kHudNoDescriptor, "ChapterTextScreen", "HUBTEXTWHITE2", 2.0f, kFaderFont) {}

SubMissionCompleteWindow::SubMissionCompleteWindow()
    : HudScreenWindow(kHudNoDescriptor, "SubMissionCompleteTitle", "HUBTEXTWHITE", 1.0f, kFaderFont) {
    // The title starts invisible.
    if (fader.style) {
        HudSetAlphaByte(&fader.style->fontColour, 0.0f);
        fader.style->backgroundColour = 0;
    }
}

LevelCompleteWindow::LevelCompleteWindow() : HUDWindow(17) {}

void LevelCompleteWindow::Reset() {
    words[0] = words[1] = 0;
    bytes[0] = bytes[1] = 0;
    started = 1;
}

PauseWindow::PauseWindow() : HUDWindow(6) {}

ReticleWindow::ReticleWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("target_main");
    styles[0] = HudFindStyle("CROSSHAIR_WHITE");
}
