// The mission timer (see missiontimer.h).
#include "game/hud/windows/missiontimer.h"

#include <cstdio>

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudview.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"

namespace {
// Keeps one clock in `current`, turns it into text and draws that text over a GUI element. Process
// moves the clock and then rewrites the text, even while paused, so a change made to `current`
// from outside shows after the next step. DrawTimer prints the stored text but works out the blink
// rate from the clock itself through SecondsToGo. The blink advances inside the draw, so its speed
// depends on one draw per frame.
constexpr const char* kTimerTextStyle = "TIMER_TEXT";
constexpr f32 kTimerTextSize16 = 16.0f;
}  // namespace

MissionTimerWindow::MissionTimerWindow() : HUDWindow(2) {
    window = HudFindWindow("TimerWindow");
    icon = HudFindIcon("timer_icon");
}

void MissionTimerWindow::WriteText() {
    f32 t = current < 0.0f ? 0.0f : current;
    // Each part is truncated, not rounded: 75.5 s gives 1 minute, 15 seconds and 50 hundredths.
    const int minutes = (int)(t * (1.0f / 60.0f));
    const int seconds = (int)(t - (f32)minutes * 60.0f);
    const int hund = (int)((t - (f32)(int)t) * 100.0f);
    if (hundredths)
        std::snprintf(text, sizeof text, "%01d:%02d:%02d", minutes, seconds, hund);
    else
        std::snprintf(text, sizeof text, "%01d:%02d", minutes, seconds);
}

void MissionTimerWindow::Process(int) {
    if (!LevelStateIsPaused()) {
        const f32 dt = g_hudPrevFrameTime;
        if (!countUp) {
            current -= dt;
            if (current < 0.0f) current = 0.0f;
        } else if (current < limit || limit == 0.0f) {
            // A long step may pass the limit here; the next Process then takes the last branch and
            // puts the time back on it.
            current += dt;
        } else {
            current = limit;
        }
    }
    WriteText();
}

void MissionTimerWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

bool MissionTimerWindow::SecondsToGo(f32* out) const {
    if (!countUp) {
        *out = current;
        return true;
    }
    // Without a limit there is no end to approach, so DrawTimer keeps its rate at 0 and the text
    // never blinks.
    if (limit == 0.0f) return false;
    *out = limit - current;
    return true;
}

void MissionTimerWindow::DrawTimer(GuiWindow* element) {
    if (!g_guiManager || !element) return;
    const HudPanelStyles& panel = HudPanelStylesGet();
    const f32 h = element->height > 0.0f ? element->height : sizes[0];
    const f32 w = element->width > 0.0f ? element->width : sizes[2];
    HudDrawQuad(0.0f, 0.0f, w, h, HudStyleColour(panel.box));
    HudDrawIcon(icon, 0.0f, 0.0f, h, h, HudStyleColour(panel.icon));
    GuiStyle* style = HudFindStyle(kTimerTextStyle);
    if (!style) return;

    f32 left = 0.0f;
    f32 rate = 0.0f;
    if (SecondsToGo(&left)) {
        if (left < 10.0f)
            rate = 4.0f;
        else if (left < 30.0f)
            rate = 2.0f;
    }
    u32 colour;
    if (rate > 0.0f) {
        // The blink bounces between 0 and 1.
        blink += blinkDirection * rate * GameFrameTime;
        // Clamping before the turn keeps an overshoot from the last step out of the alpha.
        if (blink >= 1.0f) {
            blink = 1.0f;
            blinkDirection = -1.0f;
        } else if (blink <= 0.0f) {
            blink = 0.0f;
            blinkDirection = 1.0f;
        }
        colour = kTimerAlertColour | (HudAlphaByte(blink) << 24);
    } else {
        // Back to full, so the next alert starts from bright text.
        blink = 1.0f;
        colour = (style->fontColour & 0x00FFFFFFu) | (128u << 24);
    }
    // The text is drawn about its middle: the middle of the box right of
    // the icon.
    HudDrawText(h + (w - h) * 0.5f, h * 0.5f, text, style, kTimerTextSize16, colour);
}
