#pragma once
// The frontend's screen functions for GUI scripts: the start screen's
// pulse, menu button styles and alphas, the loading screen, new and load
// game, the save-slot windows, the mission-end choices, the camera-shake
// options, side and level select helpers, and a window that follows its 3D
// object (see screenfuncs.cpp).
#include "game/frontend/base/guirows.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr f32 kStartScreenCycle = 1.0f;
constexpr f32 kStartScreenIdle = 30.0f;
constexpr f32 kStartScreenPressReady = 0.05f;
constexpr int kCamShakeOptions = 5;

// A window the HUD moves down from where its script placed it: the window
// and its three scripted y values (open, from, to), taken the first time.
struct HudPlacedWindow {
    class GuiWindow* window;
    f32 y[3];
};

struct ScreenFuncState {
    f32 startPhase;  // seconds into the start screen's cycle
    f32 idleTimer;
    f32 slotPulse;   // 0..1
    f32 camShake[kCamShakeOptions];  // percent
    HudPlacedWindow itemPanel;        // SetMissionItemPosition's window
    HudPlacedWindow caption;          // UpdateCaptionOffset's "Caption"
};
extern ScreenFuncState g_screenFuncs;

// The frontend's movie-wait flag, for the shell's movie player (0 without
// a frontend).
int FrontEndIsWaitingForMovie();
// The start screen's pulse by the window's opening.
void StartScreenPulse(class GuiWindow* window);

// Puts the window's three y values at its scripted ones plus the drop (the
// scripted ones are remembered the first time the window comes; another
// window starts again from its own).
void HudPlaceWindow(HudPlacedWindow* slot, class GuiWindow* window, f32 drop);

extern const GameGuiRows g_screenFuncsGuiRows;
