#pragma once
// The text part of a window: a string-table text (or one a query writes
// each frame) drawn inside the window with alignment, margins, line breaks
// and scrolling (see guitext.cpp).
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

// Horizontal alignments (any other value centres).
constexpr u8 kGuiTextLeft = 3;
constexpr u8 kGuiTextRight = 4;
constexpr u8 kGuiTextScroll = 5;
constexpr u8 kGuiTextCentre = 1;
// Vertical alignments (any other value centres).
constexpr u8 kGuiTextTop = 0;
constexpr u8 kGuiTextMiddle = 1;
constexpr u8 kGuiTextBottom = 2;
// One line of a text, cut to fit.
constexpr int kGuiTextLineSize = 512;
// How far a scrolling text moves each frame, in virtual units.
constexpr f32 kGuiTextScrollStepX = 1.0f;
constexpr f32 kGuiTextScrollStepY = 0.5f;

struct GuiTextPart {
    GuiWindow* window;
    const char* text;  // not owned: the string table's, or a query's
    u8 alignX;
    u8 alignY;
    f32 marginX;  // the scroll position while scrolling
    f32 marginY;
    u8 maxLines;
    u8 tagged;  // holds a "[[tag]]"
};

// The window's text part, made on first need; null when the pool refuses.
GuiTextPart* GuiTextPartEnsure(GuiWindow* window);
void GuiTextPartDestroy(GuiWindow* window);
void GuiTextPartSetText(GuiTextPart* part, const char* text);
// Align / VAlign on a window with a text part: 1 when taken.
int GuiTextPartAlign(GuiWindow* window, int vertical, const char* word, f32 value);
void GuiTextPartDraw(GuiWindow* window);
// The number of lines of a text split at each backslash-n pair.
int GuiTextLineCount(const char* text);
// Line i of the text into out (size bytes, cut to fit); 0 past the last.
int GuiTextLine(const char* text, int index, char* out, int size);
