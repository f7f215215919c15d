#pragma once
// The sub-mission counter (slot 28), the collected cubes out of 100 shown
// for a few seconds (or held) with a pulsing alpha, and the sub-mission
// offer screen (slot 29), which turns into the buy screen once an offer is
// bought.
#include "game/hud/base/hudwindow.h"
#include "game/hud/base/pulseanimator.h"

class GuiWindow;

constexpr int kCounterTextSize = 16;
constexpr f32 kCounterDisplaySeconds = 3.0f;
constexpr s32 kCubesPerLevel = 100;
constexpr u32 PLAY_FLAG_SUBMISSION_ACCEPTED = 0x8000;

class SubMissionCounterWindow : public HUDWindow {
public:
    SubMissionCounterWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // Shown for its display time, or held there.
    void Setup(u8 holdShown);

    GuiWindow* window = nullptr;
    f32 displayTimer = 0.0f;
    f32 shownCount = 0.0f;
    f32 targetCount = 0.0f;
    u8 hold = 0;
    u8 show = 0;
    PulseAnimator pulse;
    f32 output = 0.0f;
    // The item count text (query GetSubMissionItemCount).
    char text[kCounterTextSize] = {};
};

enum SubMissionResult : s32 {
    SUBMISSION_NONE = 0,
    SUBMISSION_BOUGHT = 1,
    SUBMISSION_REFUSED = 2,
};

class SubMissionScreenWindow : public HUDWindow {
public:
    SubMissionScreenWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The buy check of an offer: bought when the collected cubes pay the
    // cost, else refused with both pulses reset.
    void Buy(SubMissionCounterWindow* counter);

    GuiWindow* current = nullptr;
    GuiWindow* buyWindow = nullptr;
    GuiWindow* offerWindow = nullptr;
    u8 switched = 0;
    u8 handled = 0;
    s32 result = SUBMISSION_NONE;
    PulseAnimator pulse;
    f32 output = 0.0f;
    s32 cost = 0;
};
