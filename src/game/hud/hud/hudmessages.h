#pragma once
// The HUD's two message lines, the GUI windows "HUDMsg" and "HUDMsg2".
// There is no queue: each line holds one text and one alpha, the latest
// call replaces them, and the GUI window's own timing and animation decide
// how long it stays up. The windows' elements read the texts and alphas
// through the GUI queries GetHUDMsg, GetHUDMsg2, GetHudMsgAlpha and
// GetHudMsgAlpha2. Main thread only.
#include "vx2api/vxcore/vxtypes.h"

constexpr int kHudMessageSize = 64;  // 63 characters and the terminator
constexpr s32 kHudMessageSound = 212;

struct HudMessages {
    char text[2][kHudMessageSize];
    f32 alpha[2];
};
extern HudMessages g_hudMessages;

// Line 1: nothing while the window is missing; closed at once with the HUD
// off, closed with its animation while the mission-failed screen is
// requested (the old text stays); else the text and alpha are stored and
// the window opened (with the message sound when it was closed).
void ShowHUDMsg(const char* text, f32 alpha);
// Line 2: the same without the sound.
void ShowHUDMsg2(const char* text, f32 alpha);
