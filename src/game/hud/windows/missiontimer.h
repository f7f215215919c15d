#pragma once
// The mission timer (slot 3): a count-down to 0 or a count-up to its limit
// (a limit of 0 never stops), shown as "m:ss" or "m:ss:hh". It runs on the
// previous frame's game frame time and stands still while the game is
// paused. Its draw blinks the text in the alert colour in the last 30 s
// (2 a second) and the last 10 s (4 a second).
#include "game/hud/base/hudwindow.h"

class GuiWindow;
class GuiIcon;

constexpr int kTimerTextSize = 18;
constexpr u32 kTimerAlertColour = 0x000055;

class MissionTimerWindow : public HUDWindow {
public:
    MissionTimerWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The text of the current time (written by Process too).
    void WriteText();
    // The timer's draw over its GUI element (GUI action DrawTimer).
    void DrawTimer(GuiWindow* element);
    // Seconds left (count-down) or to the limit (count-up; none without one).
    bool SecondsToGo(f32* out) const;

    f32 limit = 0.0f;
    f32 current = 0.0f;
    u8 countUp = 0;
    u8 hundredths = 0;
    char text[kTimerTextSize] = {};
    f32 scale = 1.0f;
    GuiWindow* window = nullptr;
    GuiIcon* icon = nullptr;
    f32 sizes[3] = {31.0f, 72.0f, 200.0f};
    f32 blink = 1.0f;
    f32 blinkDirection = 1.0f;
};
