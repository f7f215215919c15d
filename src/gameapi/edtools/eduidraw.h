#pragma once
// Drawing of the editor menus and their items through the renderer's 2D
// layer (mode 0, sixteenths: x times 16, y times 8) and its current font.
// See eduidraw.cpp.
#include "gameapi/edtools/edui.h"

void eduiMenuDraw(eduiMenu* menu);
void eduiMenuLayout(eduiMenu* menu, s32 extra);
void eduiMenuClampToScreen(eduiMenu* menu, s32 margin);
void eduiFrameDraw();
// The chain the frame draw shows (the root menu of the editors).
void eduiSetDrawRoot(eduiMenu* root);
// While set, a draw computes sizes and the visible items and draws nothing.
void eduiSetSuppressDrawing(int on);

// The row height r and the font's line height and baseline (sixteenths).
s32 eduiRowHeight();
s32 eduiLineHeight();
s32 eduiBaseline();
// The width of a text in menu x units.
s32 eduiTextWidth(const char* text);

// The item kinds' draw operations; each returns the height it used.
int eduiDrawPlain(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawTick(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawValue(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawText(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawSeparator(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawFold(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawColourField(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawBrightness(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawPad2D(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawGradient(eduiMenu* menu, eduiItem* item, int x, int y, int width);
int eduiDrawSwatch(eduiMenu* menu, eduiItem* item, int x, int y, int width);
// The width an item asks for in a layout.
s32 eduiItemWidth(const eduiItem* item, s32 previous);
