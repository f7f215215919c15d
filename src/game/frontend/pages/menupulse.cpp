// menupulse: the pulse of the selected menu button.
//
// While a screen opens its button's alpha rises with the opening (to 0.35);
// while it stands open the alpha runs up from 0.35 to full and back down
// over 0.75 s, again and again; while it closes the alpha falls with the
// closing from the last value it had. Moving the selection starts the pulse
// again from 0.35. Two glows follow it: the chosen side's glow seeks the
// pulse, the other side's seeks 0.3, each closing the gap with a half-life
// of 0.1 s.
//
// Threads: the main thread (the GUI's processing).
#include "game/frontend/pages/menupulse.h"

#include <algorithm>

#include "game/frontend/base/guiobjects.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guiwindow.h"

MenuPulseState g_menuPulse;

namespace {

constexpr f32 kPulseSlope = 2.6667f;  // per second: low to high in 0.375 s

f32 Clamp(f32 v, f32 lo, f32 hi) { return std::min(hi, std::max(lo, v)); }

void ButtonPulse(const GuiWindow* w) {
    MenuPulseState& s = g_menuPulse;
    if (!w) return;
    if (w->direction > 0.0f) {
        s.alpha = w->progress * kPulseLow;
    } else if (w->direction == 0.0f) {
        const f32 half = kButtonPulseCycle * 0.5f;
        const f32 t = s.buttonPhase;
        const f32 a = t < half ? kPulseLow + t * kPulseSlope : kPulseLow + 1.0f - (t - half) * kPulseSlope;
        s.alpha = Clamp(a, kPulseLow, kPulseHigh);
        s.buttonPhase += GameFrameTime;
        while (s.buttonPhase >= kButtonPulseCycle) s.buttonPhase -= kButtonPulseCycle;
        s.lastAlpha = s.alpha;
    } else {
        s.alpha = std::min(s.alpha, Clamp(2.0f * (w->progress - 0.5f) * s.lastAlpha, 0.0f, 1.0f));
    }
}

void ProcSelectedButton(GuiWindow* w, const GuiArg&) { MenuProcSelectedButton(w); }

void ProcGlows(GuiWindow* w, const GuiArg& a) {
    MenuProcSelectedButton(w);
    MenuSeekGlows(IntOfArg(a));
}

const GameGuiActionRow kActions[] = {
    {"ProcSelectedButton", ProcSelectedButton},
    {"ProcGlows", ProcGlows},
};

}  // namespace

void MenuPulseReset() { g_menuPulse = MenuPulseState{}; }

void MenuProcSelectedButton(GuiWindow* w) {
    if (!w) return;
    MenuPulseState& s = g_menuPulse;
    GuiWindow* buttons = w->FindChild("VirtualButtons");
    const int index = buttons && buttons->list && buttons->list->selection >= 0 ? buttons->list->selection : 0;
    s.selected = (u8)index;
    if (s.selected != s.previous) {
        s.previous = s.selected;
        s.buttonPhase = 0.0f;
        s.alpha = s.lastAlpha = kPulseLow;
    }
    ButtonPulse(w);
}

void MenuSeekGlows(int side) {
    MenuPulseState& s = g_menuPulse;
    const int lit = side == 0 ? 0 : 1;
    SeekFloat(&s.glows[lit], s.alpha, SEEK_0_1);
    SeekFloat(&s.glows[1 - lit], kGlowRest, SEEK_0_1);
}

void OpenLoadingScreen() {
    g_menuPulse.loading[0] = g_menuPulse.loading[1] = 0;
    if (GuiWindow* w = WindowNamed("loading_screen")) w->Open(1);
}

const GameGuiRows g_menuPulseGuiRows = {kActions, GameGuiRowCount(kActions), nullptr, 0};
