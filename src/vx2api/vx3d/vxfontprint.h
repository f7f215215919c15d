#pragma once
// Text printing: the text flag word and coordinate mode with their stacks,
// measures, positions and drawing with a VxFont (see vxfontprint.cpp).
#include <cstdarg>

#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vxcore/vxtypes.h"

// Text flag word.
constexpr u32 VX_TEXT_FIXED_DIGITS = 1;  // digits as wide as "0"
constexpr u32 VX_TEXT_SCREEN = 2;        // what the screen-text wrappers push
constexpr u32 VX_TEXT_3D = 4;            // drawn in the world under the font's matrix
constexpr int VX_TEXT_STACK = 16;
constexpr int VX_TEXT_GLYPHS = 1024;     // 1023 glyphs and the terminator a print holds

// Text coordinate modes.
constexpr int VX_TEXT_MODE_SIXTEENTHS = 1;  // the default
constexpr int VX_TEXT_MODE_UNIT = 3;        // -1..1, y up
constexpr int VX_TEXT_MODE_WORLD = 4;       // positions unchanged (3D)

// Alignments of VxFontPrintf.
constexpr int VX_TEXT_LEFT = 16;
constexpr int VX_TEXT_RIGHT = 32;
constexpr int VX_TEXT_CENTRE = 64;

// Back to flag word 0 and mode 1 with empty stacks (start-up, tests).
void VxFontPrintReset();

void VxFontPushFlags(u32 value);
void VxFontPopFlags();
u32 VxFontGetFlags();
int VxFontSetCoordMode(int mode);
void VxFontPushCoordMode(int mode);
void VxFontPopCoordMode();
int VxFontGetCoordMode();
f32 VxFontGetModeScaleX();
f32 VxFontGetModeScaleY();

f32 VxFontGetTextWidth(const VxFont* font, const char* text);
f32 VxFontGetGlyphsWidth(const VxFont* font, const u16* glyphs);
f32 VxFontGetHeight(const VxFont* font);
f32 VxFontGetBaseline(const VxFont* font);

void VxFontSetPosition(VxFont* font, f32 x, f32 y, f32 z);
void VxFontPrint(VxFont* font, const char* text);
void VxFontPrintGlyphs(VxFont* font, const u16* glyphs);
void VxFontVPrint(VxFont* font, const char* format, va_list args);
void VxFontPrintf(VxFont* font, s32 x, s32 y, int alignment, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void VxFontDrawGlyphs(VxFont* font, const u16* glyphs, u32 flags);

void VxFontPrint2D(VxFont* font, const char* text);
void VxFontSetPosition2D(VxFont* font, f32 x, f32 y, f32 z);
void VxFontSetColour2D(VxFont* font, u32 colour);
void VxFontSetScale2D(VxFont* font, f32 scaleX, f32 sizeY);
