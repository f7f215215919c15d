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
    // The combo texts' step.
    void Process(int argument) override;

    GuiWindow* window = nullptr;
};

// Shown by its entry point, it takes its own bit down 5 s later.
constexpr f32 kZoneTextSeconds = 5.0f;

class LevelZoneTextWindow : public HUDWindow {
public:
    LevelZoneTextWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;

    GuiWindow* window = nullptr;
    f32 timer = 0.0f;
    u8 pending = 0;
};

// The head of the character speaking with its caption. It stays up for its
// display time, and while speech music plays (play flag 0x1000).
constexpr f32 kSpeechLifeSeconds = 20.0f;
constexpr f32 kSpeechDisplaySeconds = 3.0f;
constexpr int kSpeechHeads = 12;

class SpeechHeadWindow : public HUDWindow {
public:
    SpeechHeadWindow();
    // The text is the caller's and must outlive the display.
    void Show(s32 character, const void* text, s32 unused, f32 resumeTime);
    // After a pause: a head whose life ran out comes back for the resume time.
    void Resume();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;

    f32 lifeReload = 0.0f;
    f32 lifeTimer = 0.0f;
    f32 resumeTime = 0.0f;
    f32 displayTimer = kSpeechDisplaySeconds;
    f32 captionOffset = 0.0f;  // the caption's drop (UpdateCaptionOffset)
    f32 captionSpeed = 0.0f;
    const void* text = nullptr;
    GuiWindow* headWindow = nullptr;  // the head window of the character speaking
};
// The GUI window name of a character's head; null for any other index.
const char* SpeechHeadName(s32 character);
