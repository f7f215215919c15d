// The dialog box's scrolling text (see dialogtext.h).
#include "game/hud/windows/dialogtext.h"

#include <cstdlib>

// Turns a dialog caption into placed characters and moves them up frame by frame. DialogTextBody
// splits off the pause, DialogLayout places characters starting from a given offset, and
// DialogStep lowers the offset kept in g_dialogScroll. The step needs textHeight stored there from
// a layout; while it is zero the scroll has no stopping point.
DialogScroll g_dialogScroll = {};

void DialogReset() { g_dialogScroll = DialogScroll{}; }

const char* DialogTextBody(const char* text, f32* pause) {
    *pause = kDialogDefaultPause;
    if (!text) return "";
    if (text[0] != '#') return text;
    const f32 p = (f32)std::atof(text + 1);
    // The self-comparison rejects NaN, which atof can return; NaN and negative pauses leave the
    // default in place.
    if (p == p && p >= 0.0f) *pause = p;
    // "#", the digit and the blank after it.
    int skip = 0;
    while (skip < 3 && text[skip]) ++skip;
    return text + skip;
}

int DialogLayout(const char* body, f32 width, f32 height, f32 charWidth, f32 lineHeight, f32 offset,
                 DialogGlyph* out, int max, f32* textHeight) {
    f32 x = 0.0f, y = offset;
    int n = 0;
    for (int i = 0; body[i] && i < kDialogTextMax; ++i) {
        char c = body[i];
        if (c == '@') {
            x = 0.0f;
            y += lineHeight * 1.5f;
            continue;
        }
        if (c == ' ') {
            // The next word goes down a line when it would pass the edge.
            int len = 0;
            while (len < 20 && body[i + 1 + len] && body[i + 1 + len] != ' ' && body[i + 1 + len] != '@') ++len;
            // With width 40 and 8 units a character, a blank at x 32 before a four-letter word
            // gives 72, so the word wraps and the blank is dropped.
            if (x + charWidth * (f32)(len + 1) > width) {
                x = 0.0f;
                y += lineHeight;
                continue;
            }
        }
        if ((unsigned char)c > 127) c = ' ';
        // Positions advance even when out is full, so the height still covers the text beyond max.
        if (n < max) out[n++] = DialogGlyph{c, x, y, (u8)(y >= kDialogTopMargin && y <= height)};
        x += charWidth;
    }
    if (textHeight) *textHeight = y + lineHeight - offset;
    return n;
}

void DialogStep(const void* text, f32 boxHeight, f32 dt) {
    DialogScroll& s = g_dialogScroll;
    // Texts are told apart by pointer, so new words in the same buffer keep the old scroll.
    if (s.text != text) {
        DialogReset();
        s.text = text;
    }
    if (!text || s.stopped) return;
    f32 pause;
    DialogTextBody(static_cast<const char*>(text), &pause);
    if (s.pauseTimer < pause) {
        s.pauseTimer += dt;
        return;
    }
    // It stops once its last line is up at the box's bottom.
    const f32 travel = s.textHeight - boxHeight;
    if (s.textHeight > 0.0f && -s.offset >= travel) {
        s.stopped = 1;
        return;
    }
    s.offset -= kDialogScrollRate * dt;
}
