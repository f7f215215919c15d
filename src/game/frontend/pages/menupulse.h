#pragma once
// The selected menu button's pulse and the two glows that follow it (the
// side shields of the story screens), and the loading screen's opening.
// See menupulse.cpp.
#include "game/frontend/base/guirows.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

constexpr f32 kPulseLow = 0.35f;
constexpr f32 kPulseHigh = 1.0f;
constexpr f32 kButtonPulseCycle = 0.75f;  // seconds
constexpr f32 kGlowRest = 0.3f;

struct MenuPulseState {
    f32 alpha = kPulseLow;
    f32 lastAlpha = kPulseLow;
    f32 buttonPhase = 0.0f;  // seconds into the cycle
    u8 selected = 0;
    u8 previous = 255;
    f32 glows[2] = {0.0f, 0.0f};  // 0 faction A's shield, 1 faction B's
    // The loading screen's flags: [0] the next level has been requested.
    u8 loading[2] = {0, 0};
};
extern MenuPulseState g_menuPulse;

// Back to the state of a fresh run (tests, and ResetMenuButtonIndex's
// index pair).
void MenuPulseReset();
// The selected entry of the window's "VirtualButtons" list (0 when the
// child or its list is missing); a change restarts the pulse; then the
// pulse steps by the window's opening.
void MenuProcSelectedButton(GuiWindow* window);
// The glows seek: side 0 brings faction A's glow to the pulse and faction
// B's to rest, side 1 the reverse.
void MenuSeekGlows(int side);
// Both loading flags cleared and "loading_screen" opened.
void OpenLoadingScreen();

extern const GameGuiRows g_menuPulseGuiRows;
