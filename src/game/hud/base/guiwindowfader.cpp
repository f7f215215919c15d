// The fading GUI window (see guiwindowfader.h). It runs on the previous
// frame's game frame time, as the HUD's windows do.
#include "game/hud/base/guiwindowfader.h"

#include "game/hud/base/hudview.h"
#include "game/hud/base/hudwindow.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guiwindow.h"

void GuiWindowFader::Bind(const char* windowName, const char* styleName, f32 seconds, s32 select) {
    window = HudFindWindow(windowName);
    style = HudFindStyle(styleName);
    duration = seconds;
    colourSelect = select;
    open = 0;
    elapsed = 0.0f;
    done = 0;
}

f32 GuiWindowFader::Fraction() const {
    // A zero duration is a fade that is over as soon as it starts.
    if (!(duration > 0.0f)) return elapsed > 0.0f || open ? 1.0f : 0.0f;
    return elapsed / duration;
}

void GuiWindowFader::WriteAlpha(f32 value) {
    if (!style) return;
    if (colourSelect == kFaderBackground)
        HudSetAlphaByte(&style->backgroundColour, value);
    else if (colourSelect == kFaderFont)
        HudSetAlphaByte(&style->fontColour, value);
}

void GuiWindowFader::Step(u8 show) {
    if (show) {
        if (window && !open) {
            elapsed = 0.0f;
            window->Open(1);
            open = 1;
        }
        elapsed += g_hudPrevFrameTime;
    } else if (window) {
        elapsed -= g_hudPrevFrameTime;
    }
    if (elapsed < 0.0f) elapsed = 0.0f;
    if (elapsed > duration) elapsed = duration;
    if (elapsed <= 0.0f) {
        open = 0;
        HudClose(window, 0);
        done = 1;
    } else if (elapsed >= duration) {
        done = 1;
    } else {
        done = 0;
    }
    WriteAlpha(Fraction());
}

void GuiWindowFader::HideNow() {
    WriteAlpha(0.0f);
    open = 0;
    HudClose(window, 1);
    elapsed = 0.0f;
    done = 1;
}

void GuiWindowFader::ShowNow() {
    WriteAlpha(1.0f);
    open = 1;
    if (window) window->Open(1);
    done = 1;
    elapsed = duration;
}
