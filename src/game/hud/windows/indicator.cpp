// The on-screen indicator (see indicator.h).
#include "game/hud/windows/indicator.h"

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudproject.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guimanager.h"
#include "vx2api/vxmath/vxtrig.h"

// Drives a blinking arrow that points from the screen centre towards a world position. Process
// advances the blink and then calls Place, which projects the target and stores the screen point,
// the angle and whether the target is behind the camera. Draw only reads those results, so it
// shows what the last Process left. The window and icon are looked up by name here, and Draw does
// nothing without the icon.
OnScreenIndicatorWindow::OnScreenIndicatorWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("OnScreenIndicator");
    icon = HudFindIcon("radar_triangle_outlined");
}

void OnScreenIndicatorWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

void OnScreenIndicatorWindow::Process(int) {
    // The box and radius are rewritten on each call, so values set elsewhere last only until the
    // next one.
    box[0] = 50.0f;
    box[1] = 50.0f;
    box[2] = 540.0f;
    box[3] = 380.0f;
    radius = 180.0f;
    shown = 1;
    const f32 dt = GameFrameTime;
    switch (state) {
    case INDICATOR_INIT:
        blink = 0.0f;
        hold = 0.0f;
        state = INDICATOR_FADE_IN;
        break;
    case INDICATOR_FADE_IN:
        // At 3.3333 per second each fade takes about 0.3 seconds; the two fade states then
        // alternate without end.
        blink += kIndicatorFadeRate * dt;
        if (blink >= 1.0f) {
            blink = 1.0f;
            state = INDICATOR_FADE_OUT;
        }
        break;
    case INDICATOR_HOLD:
        hold -= dt;
        if (hold <= 0.0f) {
            hold = 0.0f;
            state = INDICATOR_FADE_OUT;
        }
        break;
    case INDICATOR_FADE_OUT:
        blink -= kIndicatorFadeRate * dt;
        if (blink <= 0.0f) {
            blink = 0.0f;
            state = INDICATOR_FADE_IN;
        }
        break;
    default:
        break;
    }
    Place();
}

void OnScreenIndicatorWindow::Place() {
    f32 x = 320.0f, y = 240.0f;
    // A negative result marks the target as behind the camera, which only changes the colour in
    // Draw.
    behind = HudProjectToScreen(target, &x, &y) < 0.0f ? 1 : 0;
    if (mode == 0) {
        const f32 left = box[0], top = box[1], right = box[0] + box[2], bottom = box[1] + box[3];
        if (x < left) x = left;
        if (x > right) x = right;
        if (y < top) y = top;
        if (y > bottom) y = bottom;
        // Onto the box's edge: the nearer of top and bottom, then of the sides.
        if (x > left && x < right) y = y < (top + bottom) * 0.5f ? top : bottom;
        if (y > top && y < bottom) x = x < (left + right) * 0.5f ? left : right;
        angle = VxAngAtan2((x - 320.0f) * 0.75f, y - 240.0f);
    } else {
        angle = VxAngAtan2((x - 320.0f) * 0.75f, y - 240.0f);
        // The 0.75 and 1.3333 factors cancel, keeping the direction true while x is stretched.
        // Angle 0 is straight down: it gives (320, 420).
        x = radius * VxAngSin(angle) * 1.3333f + 320.0f;
        y = radius * VxAngCos(angle) + 240.0f;
    }
    screen[0] = x;
    screen[1] = y;
}

void OnScreenIndicatorWindow::Draw(GuiWindow* element) {
    if (!g_guiManager || !element || !icon) return;
    const u32 colour = (behind ? kIndicatorBlue : kIndicatorWhite) | (HudAlphaByte(blink) << 24);
    // Angle 0 therefore turns the icon by 32768, half a turn.
    const f32 turn = 32768.0f - (f32)angle;
    HudDrawIcon(icon, screen[0] - kIndicatorWidth * 0.5f, screen[1] - kIndicatorHeight * 0.5f, kIndicatorWidth,
                kIndicatorHeight, colour, turn, kIndicatorWidth * 0.5f, kIndicatorHeight * 0.5f);
}
