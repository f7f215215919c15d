#pragma once
// The on-screen indicator (slot 27): an arrow on the edge of a box inside
// the screen (mode 0) or on a circle about its centre (mode 1) that points
// at a world position, blinking while it is up; blue when the position is
// behind the camera.
#include "game/hud/base/hudwindow.h"
#include "vx2api/vxmath/vxvec.h"

class GuiWindow;
class GuiIcon;

enum IndicatorState : s32 {
    INDICATOR_INIT = 0,
    INDICATOR_FADE_IN = 1,
    INDICATOR_HOLD = 2,
    INDICATOR_FADE_OUT = 3,
    INDICATOR_IDLE = 4,
};
constexpr f32 kIndicatorFadeRate = 3.3333f;
constexpr f32 kIndicatorWidth = 30.0f;
constexpr f32 kIndicatorHeight = 45.0f;
constexpr u32 kIndicatorWhite = 0x808080;
constexpr u32 kIndicatorBlue = 0x800000;

class OnScreenIndicatorWindow : public HUDWindow {
public:
    OnScreenIndicatorWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The screen point and heading of the target.
    void Place();
    // The arrow over its element (GUI action DrawOnScreenIndicator).
    void Draw(GuiWindow* element);

    GuiWindow* window = nullptr;
    GuiIcon* icon = nullptr;
    VuVec target;
    f32 screen[2] = {320.0f, 240.0f};
    s32 angle = 0;  // heading from the screen centre, angle units
    f32 box[4] = {50.0f, 50.0f, 540.0f, 380.0f};
    f32 radius = 180.0f;
    f32 blink = 1.0f;
    f32 hold = 0.0f;
    s32 state = INDICATOR_IDLE;
    u8 shown = 0;
    u8 behind = 0;
    s32 mode = 0;
};
