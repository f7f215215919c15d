// The HUD's plain following windows (see simplewindows.h).
#include "game/hud/windows/simplewindows.h"

#include "game/hud/windows/drawpieces.h"
#include "game/shell/gametime.h"

#include <cstdio>

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudview.h"
#include "game/shell/levelstate.h"
#include "game/shell/soundmgr.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"

namespace {
// Ties HUD windows to GUI windows by name. Where the GUI window is fixed, the constructor looks it
// up once and keeps the pointer, and Update passes it on with the show and HUD-off values. The
// mission panel instead remembers its own opening so that its pause requests come in pairs, and
// the speech head follows whichever head was chosen last.
constexpr const char* kSpeedometerStyle = "SPEEDOWHITE";
constexpr f32 kSpeedometerTextSize = 16.0f;
}  // namespace

AmmoCountWindow::AmmoCountWindow() : HUDWindow(5) { window = HudFindWindow("ammo_count"); }
void AmmoCountWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

SpeedometerWindow::SpeedometerWindow() : HUDWindow(kHudNoDescriptor) { window = HudFindWindow("Speedometer"); }
void SpeedometerWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

void SpeedometerWindow::Render(GuiWindow* element) {
    if (!g_guiManager || !element) return;
    GuiStyle* style = HudFindStyle(kSpeedometerStyle);
    if (!style) return;
    char text[16];
    // The cast drops the fraction: 20 world units a second make 44.7 and print as 44.
    std::snprintf(text, sizeof text, "%d", (int)(HudPlayerVehicleSpeed() * kSpeedometerFactor));
    // The style gives the low 24 bits and the element's alpha the top byte, so the number fades
    // with its element.
    const u32 colour = (style->fontColour & 0x00FFFFFFu) | (HudAlphaByte(element->alpha) << 24);
    // The element's own place: the GUI draws its actions inside the element.
    HudDrawText(0.0f, 0.0f, text, style, kSpeedometerTextSize, colour);
}

MissionPanelWindow::MissionPanelWindow() : HUDWindow(11) { window = HudFindWindow("mission_panel"); }

void MissionPanelWindow::Update(int show, u8 hudOff) {
    if (show) {
        // Show stays set for many frames, but the opening and the pause request happen once; with
        // no GUI window neither happens.
        if (window && !markedOpen) {
            window->Open(1);
            LevelStateRequestPause(1);
            markedOpen = 1;
        }
        SoundMgr::Duck(1, 1);
        return;
    }
    // Without this test each hidden frame would send another close and another unpause request.
    if (!markedOpen) return;
    HudClose(window, hudOff);
    LevelStateRequestPause(0);
    markedOpen = 0;
}

DialogWindow::DialogWindow() : HUDWindow(12) { window = HudFindWindow("dialog"); }
void DialogWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

GaugeWindow::GaugeWindow() : HUDWindow(13) {}

ComboCounterWindow::ComboCounterWindow() : HUDWindow(kHudNoDescriptor) { window = HudFindWindow("ComboWindow"); }
void ComboCounterWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }
void ComboCounterWindow::Process(int) { HudComboStep(GameFrameTime); }

LevelZoneTextWindow::LevelZoneTextWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("LevelZoneTextScreen");
}
void LevelZoneTextWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

SpeechHeadWindow::SpeechHeadWindow() : HUDWindow(3) {}
void SpeechHeadWindow::Update(int show, u8 hudOff) { HudFollow(headWindow, show, hudOff); }
