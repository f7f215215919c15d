#pragma once
// A GUI window whose style's alpha is faded in and out: the HUD's fade
// window and the text screens embed one. Showing opens the window and
// raises the elapsed time towards the duration; hiding lowers it and closes
// the window once it is back at 0. The alpha byte (0 to 128, the GUI's
// range) of the style's background colour (colour select 0) or font colour
// (1) follows elapsed / duration; any other select fades nothing.
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;
class GuiStyle;

constexpr s32 kFaderBackground = 0;
constexpr s32 kFaderFont = 1;

class GuiWindowFader {
public:
    // Binds the window and the style by name (either may be missing).
    void Bind(const char* windowName, const char* styleName, f32 seconds, s32 select);
    void Step(u8 show);
    void HideNow();
    void ShowNow();
    // The fade's alpha 0..1 (1 when the duration is 0).
    f32 Fraction() const;

    GuiWindow* window = nullptr;
    GuiStyle* style = nullptr;
    u8 open = 0;
    f32 duration = 0.0f;
    f32 elapsed = 0.0f;
    u8 done = 0;
    s32 colourSelect = kFaderBackground;

private:
    void WriteAlpha(f32 value);
};
