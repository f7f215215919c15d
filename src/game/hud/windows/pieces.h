#pragma once
// The HUD windows that draw pieces of the things scene themselves: the
// faction heads (slot 9), four heads that slide in from beyond the four
// edges while the game is paused, and the screen border (slot 18), which
// glows red while the player's health runs low.
#include "game/hud/base/huddescriptor.h"
#include "game/hud/base/hudwindow.h"

struct VxHSpecial;

constexpr int kFactionHeadRows = 4;  // top, right, bottom, left

class FactionHeadsWindow : public HUDWindow {
public:
    // heads: the eight handles, faction A's four then faction B's.
    explicit FactionHeadsWindow(const VxHSpecial* heads);
    void Update(int show, u8 hudOff) override;
    void Draw(f32 scale) override;

    const VxHSpecial* heads[2 * kFactionHeadRows] = {};
    u8 side = 1;        // 1 faction A
    u8 nextSide = 1;
    f32 timer = 0.0f;   // while above 0 the heads leave, then the side changes
    HUDDescriptor* rows[kFactionHeadRows] = {};
};

class ScreenBorderWindow : public HUDWindow {
public:
    explicit ScreenBorderWindow(const VxHSpecial* border);
    void Update(int show, u8 hudOff) override;
    void Draw(f32 scale) override;
    // The glow: bounces between 0 and 1 at 4 a second below 15 % health
    // (forced state 2) and 2 a second below 30 % (forced state 1), else 0.
    void StepLight(f32 dt);

    const VxHSpecial* border = nullptr;
    f32 light = 0.0f;
    f32 lightDirection = 1.0f;
    s32 forced = 0;
};
