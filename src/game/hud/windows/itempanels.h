#pragma once
// The two panels beside the target hint: the mission item panel (slot 21),
// a count or a percentage of mission items with the kind's icon, and the
// destruction meter (slot 26), the level's destruction in percent that pops
// (grows and settles) when points are awarded. Both draw a box in the
// panel colour, their text in their own style and their icon, placed by
// the energy-panel layout from the target-hint point.
#include "game/hud/base/hudwindow.h"

class GuiWindow;
class GuiIcon;
class GuiStyle;

constexpr int kPanelTextSize = 24;
constexpr int kMissionItemKinds = 10;
constexpr s32 kMissionItemNoMax = -1;

class MissionItemPanelWindow : public HUDWindow {
public:
    MissionItemPanelWindow();
    void Update(int show, u8 hudOff) override;
    // Set-up for a kind (0..9): its icon and a text starting at 0; false
    // for any other kind, which changes nothing.
    bool Setup(s32 kind);
    void SetMax(s32 max);
    // The count and its text: "%d", or "%d/%d" with a maximum.
    void SetCount(s32 count);
    // The kind's text: a percentage for kinds 5 and 6, else the count.
    void WriteText();
    void WriteCountText();
    // The draw over the element with the target-hint point (x, y).
    void Draw(GuiWindow* element, f32 hintX, f32 hintY);

    GuiIcon* icon = nullptr;
    GuiStyle* style = nullptr;
    s32 count = 0;
    s32 maximum = kMissionItemNoMax;
    s32 kind = 0;
    f32 percentage = 0.0f;
    f32 scales[2] = {1.0f, 1.0f};
    char text[kPanelTextSize] = {};
    GuiWindow* window = nullptr;
};

enum DestructionMeterState : s32 {
    DESTRUCTION_INIT = 0,
    DESTRUCTION_FADE_IN = 1,
    DESTRUCTION_HOLD = 2,
    DESTRUCTION_FADE_OUT = 3,
    DESTRUCTION_IDLE = 4,
};
constexpr f32 kDestructionPopScale = 1.9f;
constexpr f32 kDestructionFadeRate = 2.0f;

class DestructionMeterWindow : public HUDWindow {
public:
    DestructionMeterWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // Back to 0 percent at rest (HUD::ShowDestructionMeter).
    void Reset();
    void SetPercent(f32 percent);
    void Pop() { state = DESTRUCTION_FADE_IN; }
    void Draw(GuiWindow* element, f32 hintX, f32 hintY);

    GuiIcon* icon = nullptr;
    GuiStyle* style = nullptr;
    f32 value = 0.0f;
    f32 fade = 0.0f;
    f32 hold = 0.0f;
    f32 scale = 1.0f;
    f32 scaleTarget = 1.0f;
    s32 state = DESTRUCTION_IDLE;
    char text[kPanelTextSize] = {};
    GuiWindow* window = nullptr;
};
