#pragma once
// Screenshots: the back buffer written to a 24-bit BMP file, at up to four
// times the screen's size by drawing the frame again in tiles (see
// vxscreenshot.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_SHOT_HEADER_SIZE = 54;
constexpr int VX_SHOT_WAIT_FRAMES = 3;
constexpr int VX_SHOT_MAX_SEARCH = 1000;     // "%s000.bmp" to "%s999.bmp"

// Called once a frame while a capture runs: 1 while it goes on, 0 once it
// has ended or could not start. The three layout words are not needed: the
// capture reports the pixels' layout itself.
int VxScreenshot(const char* baseName, f32 scale, u32 layout0, u32 layout1, u32 layout2, int number);

// What a capture in progress holds (statistics, tests).
struct VxScreenshotInfo {
    int tile;            // -1 when idle
    int tilesAcross;     // per axis
    int column, row;
    int wait;
    u32 width, height;   // of the picture
    int active;
};
VxScreenshotInfo VxScreenshotGetInfo();
// The data-folder name of the last picture completed ("" before the first):
// with no number given a capture takes the first free name of base.bmp,
// base000.bmp, base001.bmp ...
const char* VxScreenshotWritten();
// The tiles per axis and the rounded scale of a requested scale.
f32 VxScreenshotRoundScale(f32 scale);
int VxScreenshotTiles(f32 scale);
// Bytes of one BMP row of width pixels: three a pixel, padded to four.
u32 VxScreenshotRowBytes(u32 width);
