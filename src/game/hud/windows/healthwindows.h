#pragma once
// The health panels: the player's health bar and the two ally panels that
// missions put up for a character (slots 1, 12 and 20).
//
// The player's bar eases towards the player's energy fraction. An ally
// panel shows one of fifteen characters, each with a head icon and a name
// label, and only when the character fights on the player's side (the two
// mission characters 13 and 14 always). A hit asks for a flash: it starts
// at 0.5 s and goes on, restarting at 0, while hits keep coming every step;
// a step without one stops it.
#include "game/hud/base/hudwindow.h"

class GuiWindow;
class GuiIcon;

class PlayerHealthWindow : public HUDWindow {
public:
    PlayerHealthWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // Binds "Player_Health" again (the player character changed).
    void Rebind();

    f32 value = 1.0f;
    GuiWindow* window = nullptr;
};

constexpr int kAllyCharacters = 15;
constexpr s32 kAllyVyrium = 14;
constexpr u32 kAllyHitRequest = 0x1;
constexpr u32 kAllyFlashing = 0x2;
constexpr f32 kAllyFlashSeconds = 0.5f;

// One row of the character table; side 1 faction A, 2 faction B, 0 always.
struct AllyCharacter {
    const char* headIcon;
    const char* name;
    u8 side;
};
extern const AllyCharacter kAllyCharacterTable[kAllyCharacters];

class AllyHealthWindow : public HUDWindow {
public:
    explicit AllyHealthWindow(const char* windowName);
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The GUI window's name the panel binds when it is set up again.
    const char* WindowName() const { return windowName; }
    // Set-up for a character: the window bound again, the head and name of
    // the character's row (an id outside 0..14 leaves them), visible when
    // the character is on the player's side.
    void Setup(s32 character);
    // Twice the flash timer, or -1.0 when no flash runs.
    f32 Flash() const;

    const char* windowName;
    GuiIcon* headIcon = nullptr;
    const char* name = nullptr;
    f32 flashTimer = -1.0f;
    u32 flags = 0;
    u8 visible = 0;
    s32 character = 0;
    f32 health = 0.0f;
    f32 scale = 1.0f;
    GuiWindow* window = nullptr;
};
