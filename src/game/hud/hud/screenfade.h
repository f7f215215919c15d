#pragma once
// The game's one full-screen fade to and from black, and a darkening
// overlay beside it.
//
// FadeOut darkens the screen over its duration, FadeIn brightens it; one
// started during another keeps the darkness of the moment. A fully dark
// screen stays dark until a fade-in, except after the chapter-complete and
// mission-failed screens, which hold the black for 5 s and then fade back
// in over 1 s by themselves. The stop word freezes the fade; the darkness
// overlay (0 to 1) is independent and stays until changed. The fade runs
// on the engine's frame time, its holds on the game frame time; it is drawn
// as a rectangle over the whole 2D screen, at most at alpha 127. Main
// thread only; callers pass positive durations.
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;
struct ShellFadeState;

constexpr f32 kFadeHoldSeconds = 5.0f;
constexpr f32 kFadeAutoInSeconds = 1.0f;

class ScreenFade {
public:
    // The fade's material: alpha-blended, no depth test or write, 2D; taken
    // once from the material pool.
    void Init();
    void FadeOut(f32 seconds);
    void FadeIn(f32 seconds);
    void Update();
    void Draw();
    void SetDarken(f32 value) { darkness = value; }
    // Fading out and arrived: the screen is fully dark.
    bool IsFadedOut() const;
    // The fade as the shell reads it: its direction as the level, the
    // one-frame hold, and the share still to go.
    void State(ShellFadeState* out) const;
    // The colour words of the fade's rectangle and of the darkness overlay
    // at this moment.
    u32 Colour() const;
    u32 DarkenColour() const;

    f32 elapsed = 0.0f;
    f32 duration = 0.0f;
    f32 direction = 0.0f;  // +1 darkening, -1 brightening, 0 idle
    f32 holdTimer = 0.0f;
    f32 darkness = 0.0f;
    s32 stop = 0;
    f32 colour[3] = {0.0f, 0.0f, 0.0f};
    VxMaterial* material = nullptr;
    f32 frameHoldTimer = 0.0f;
    u8 frameHold = 0;
    u8 wait = 0;  // the creature code waits for a fade-out to finish

private:
    void Start(f32 seconds, f32 newDirection, f32 idleElapsed);
};

extern ScreenFade g_screenFade;
