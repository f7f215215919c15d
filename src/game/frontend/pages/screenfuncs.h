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

struct ScreenFuncState {
    f32 startPhase;  // seconds into the start screen's cycle
    f32 idleTimer;
    f32 slotPulse;   // 0..1
    f32 sideSpin;    // the side-select spin, counting down
    f32 camShake[kCamShakeOptions];  // percent
};
extern ScreenFuncState g_screenFuncs;

// The frontend's movie-wait flag, for the shell's movie player (0 without
// a frontend).
int FrontEndIsWaitingForMovie();
// The start screen's pulse by the window's opening.
void StartScreenPulse(class GuiWindow* window);

extern const GameGuiRows g_screenFuncsGuiRows;
