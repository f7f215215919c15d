// The faction heads and the screen border (see pieces.h).
#include "game/hud/windows/pieces.h"

#include "game/hud/base/hudpiece.h"
#include "game/hud/base/hudview.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/gametime.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxspecial.h"

namespace {
// Row i of the heads uses descriptor type 7 + i, so types 7 to 10 in the order top, right, bottom,
// left.
constexpr int kFirstHeadType = 7;

void DrawPiece(const VxHSpecial* handle, const HUDState& state) {
    if (!handle || !VxSpecialExists(handle)) return;
    VuMtx m;
    HUDPieceDraw(state, 0.0f, 0.0f, &m, 0.0f, nullptr);
    VxSpecialDraw(handle, &m);
}
}  // namespace

// Only pointers into the caller's array are kept, so that array must outlive the window. A null
// array leaves all the heads null, and drawing skips them.
FactionHeadsWindow::FactionHeadsWindow(const VxHSpecial* h) : HUDWindow(kHudNoDescriptor) {
    for (int i = 0; i < 2 * kFactionHeadRows; ++i) heads[i] = h ? &h[i] : nullptr;
    for (int i = 0; i < kFactionHeadRows; ++i) {
        rows[i] = HudDescriptorRow(kFirstHeadType + i);
        if (rows[i]) rows[i]->current = rows[i]->shown;
    }
}

// A running timer overrides show: the rows step towards hidden, and the side changes only when the
// time is up, so the swap happens after the heads have had that time to leave. With 0.25 left and
// frames of 0.1 the third frame makes the change.
void FactionHeadsWindow::Update(int show, u8 hudOff) {
    if (timer > 0.0f) {
        timer -= g_hudPrevFrameTime;
        for (HUDDescriptor* r : rows) HudDescriptorStep(r, 0, g_hudPrevFrameTime);
        if (timer <= 0.0f) {
            timer = 0.0f;
            side = nextSide;
        }
    } else {
        for (HUDDescriptor* r : rows) HudDescriptorStep(r, show, g_hudPrevFrameTime);
    }
    // Comes after the stepping, so it overrides this frame's movement and puts the heads out of
    // view at once.
    if (hudOff)
        for (HUDDescriptor* r : rows)
            if (r) r->current = r->hidden;
}

void FactionHeadsWindow::Draw(f32) {
    const int first = side == 1 ? 0 : kFactionHeadRows;
    for (int i = 0; i < kFactionHeadRows; ++i)
        if (rows[i]) DrawPiece(heads[first + i], rows[i]->current);
}

ScreenBorderWindow::ScreenBorderWindow(const VxHSpecial* b) : HUDWindow(18), border(b) {}

void ScreenBorderWindow::Update(int show, u8 hudOff) {
    if (!show && descriptor) descriptor->t = 0.0f;
    HUDWindow::Update(show, hudOff);
}

void ScreenBorderWindow::StepLight(f32 dt) {
    // Without a player the health counts as full, so only forced can start the glow.
    const f32 health = HudPlayer() ? HudPlayerHealthFraction() : 1.0f;
    f32 rate = 0.0f;
    if (health < 0.15f || forced == 2)
        rate = 4.0f;
    else if (health < 0.3f || forced == 1)
        rate = 2.0f;
    // The direction is kept when the glow stops. If it was -1, the next glow spends its first step
    // at 0, where the lower bound turns it upwards again.
    if (rate == 0.0f) {
        light = 0.0f;
        return;
    }
    light += lightDirection * rate * dt;
    if (light >= 1.0f) {
        light = 1.0f;
        lightDirection = -1.0f;
    } else if (light <= 0.0f) {
        light = 0.0f;
        lightDirection = 1.0f;
    }
}

void ScreenBorderWindow::Draw(f32) {
    // Runs before the checks, so the glow keeps its rhythm even on frames where no border can be
    // drawn.
    StepLight(GameFrameTime);
    if (!descriptor || !border || !VxSpecialExists(border)) return;
    const VxVec red{light, 0.0f, 0.0f};
    SetMenuModelLights(nullptr, nullptr, nullptr, &red, nullptr, nullptr);
    DrawPiece(border, descriptor->current);
}
