#pragma once
// The HUD windows that follow their bit with one GUI window and keep a few
// values for the entry points and the draw actions: the ammo count (slot 6),
// the speedometer (11), the mission panel (8), the dialog (10), the gauge
// (13), the combo counter (23), the level-zone text (24) and the speech
// head (4).
#include "game/hud/base/hudwindow.h"

class GuiWindow;
class GuiStyle;

constexpr s32 kWeaponSlotNone = 4;

class AmmoCountWindow : public HUDWindow {
public:
    AmmoCountWindow();
    void Update(int show, u8 hudOff) override;

    GuiWindow* window = nullptr;
    s32 weaponSlot = kWeaponSlotNone;  // the player's current weapon slot, 0..7
    s32 weaponFlag = 0;
};

// Miles an hour of a speed in world units a second.
constexpr f32 kSpeedometerFactor = 2.2374146f;

class SpeedometerWindow : public HUDWindow {
public:
    SpeedometerWindow();
    void Update(int show, u8 hudOff) override;
    // The speed text over the element (GUI action RenderSpeedometer).
    void Render(GuiWindow* element);

    GuiWindow* window = nullptr;
};

// Open, it holds the game paused and keeps the sound ducked.
class MissionPanelWindow : public HUDWindow {
public:
    MissionPanelWindow();
    void Update(int show, u8 hudOff) override;

    GuiWindow* window = nullptr;
    u8 markedOpen = 0;
};

class DialogWindow : public HUDWindow {
public:
    DialogWindow();
    void Update(int show, u8 hudOff) override;

    GuiWindow* window = nullptr;
};

// The plain gauge: the vehicle code empties it, the HUD refills it in
// robot form.
class GaugeWindow : public HUDWindow {
public:
    GaugeWindow();

    f32 value = 1.0f;
};

class ComboCounterWindow : public HUDWindow {
public:
    ComboCounterWindow();
    void Update(int show, u8 hudOff) override;

    GuiWindow* window = nullptr;
};

class LevelZoneTextWindow : public HUDWindow {
public:
    LevelZoneTextWindow();
    void Update(int show, u8 hudOff) override;

    GuiWindow* window = nullptr;
    f32 timer = 0.0f;
    u8 pending = 0;
};

class SpeechHeadWindow : public HUDWindow {
public:
    SpeechHeadWindow();
    void Update(int show, u8 hudOff) override;

    GuiWindow* headWindow = nullptr;  // the head window of the character speaking
    f32 word = 3.0f;
};
