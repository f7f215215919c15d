#pragma once
// The dialog box's text: the speech head's caption laid out in lines that
// scroll up through the box. A text waits for its pause (6 s, or the number
// after a leading "#", whose three characters are not shown), then rises
// 8 units a second until its last line has come up to the box's bottom.
// The five words of its state are what ResetDialog clears.
#include "vx2api/vxcore/vxtypes.h"

constexpr int kDialogTextMax = 512;
constexpr f32 kDialogDefaultPause = 6.0f;
constexpr f32 kDialogScrollRate = 8.0f;
constexpr f32 kDialogTopMargin = -7.0f;

struct DialogScroll {
    const void* text;   // the text the state belongs to
    f32 pauseTimer;
    f32 offset;         // the vertical offset, falling while it scrolls
    f32 textHeight;     // noted once the last character was laid out
    u32 stopped;
};
extern DialogScroll g_dialogScroll;
void DialogReset();

// One laid-out character: its place in the box and whether it shows.
struct DialogGlyph {
    char c;
    f32 x, y;
    u8 visible;
};

// The shown text (a leading "#n " taken off) and its pause.
const char* DialogTextBody(const char* text, f32* pause);
// Lays the text out in a box of the size, with the character width and
// line height, moved up by offset; at most max glyphs; the count. The
// text's full height is written.
int DialogLayout(const char* body, f32 width, f32 height, f32 charWidth, f32 lineHeight, f32 offset,
                 DialogGlyph* out, int max, f32* textHeight);
// One frame of the scroll for the text in a box of the height.
void DialogStep(const void* text, f32 boxHeight, f32 dt);
