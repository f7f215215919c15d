// Screenshots.
//
// A capture writes the back buffer to a 24-bit BMP file, optionally larger
// than the screen: the frame is drawn again for each tile of an n x n grid,
// each tile a sub-window of the 640 x 224 virtual screen drawn over the whole
// back buffer, and the middle of each tile (a 0.125 margin dropped on every
// side but the outer ones) lands at its place in the picture. The scale is
// rounded to a multiple of 0.5 and held between 0.5 and 4; each tile covers
// 0.75 of the screen, so n is the scale times 4/3 rounded up. A capture runs
// over several frames: the game calls VxScreenshot once a frame, and three
// frames pass after every change of sub-window before the tile is read, so
// the frame drawn holds it. Only the projection moves for a tile: the
// frame's viewports keep covering the back buffer as they do the screen.
//
// The file is named by the caller's number ("%s%d.bmp") or, without one,
// "%s.bmp" or the first free "%s000.bmp" to "%s999.bmp". It is written
// through the atomic writer: the picture appears under its name when the
// last tile is in, and a capture that fails on the way leaves no file. BMP
// rows run bottom to top and are padded to four bytes, as every reader
// expects; the header's sizes count the padding.
//
// Tile arithmetic is in whole pixels. With W x H the back buffer and s the
// scale, tile column c is drawn with its left edge at virtual x
// 640 (0.75 c - 0.125) / s, or, for a column that would pass the screen's
// right edge, shifted left so that it ends there; a back-buffer pixel p of
// it is picture pixel p + round(left W s / 640). Column c covers picture
// columns from round(0.75 c W) to the next column's start (the last column
// to the picture's edge). Rows alike.
#include "vx2api/vx3d/vxscreenshot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/vx3d/pc/vxcapture.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

constexpr f32 kVirtualW = 640.0f;
constexpr f32 kVirtualH = 224.0f;
constexpr int kNameSize = 512;

struct Shot {
    int tile;          // -1 idle
    int tiles;         // per axis
    int column, row;
    int wait;
    f32 scale;
    f32 shiftX, shiftY;  // where the current tile's sub-window starts, virtual units
    u32 screenW, screenH;
    u32 width, height;   // the picture
    VxFileHandle file;
    int active;
};
// The name the capture in progress writes, and the last picture completed.
char g_opened[kNameSize];
char g_written[kNameSize];
Shot g_shot = {-1, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0};

void Put16(u8* p, u32 v) {
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
void Put32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = (u8)(v >> (8 * i));
}

void FullScreen() { VxRndrSetSubWindow(0, 0, kVirtualW, kVirtualH, 0, 0, kVirtualW, kVirtualH); }

void Idle() {
    g_shot.tile = -1;
    g_shot.active = 0;
    FullScreen();
}

// Gives the file up: the atomic writer deletes what it wrote.
void Abandon() {
    if (g_shot.file) VxFileClose(g_shot.file);
    g_shot.file = 0;
    Idle();
}

// The sub-window of the current tile; a later column or row that would pass
// the screen's edge is moved back to end on it (the first tile of a picture
// smaller than the screen is wider than the screen).
void SetTileWindow() {
    const f32 s = g_shot.scale;
    f32 left = kVirtualW * (0.75f * (f32)g_shot.column - 0.125f) / s;
    f32 top = kVirtualH * (0.75f * (f32)g_shot.row - 0.125f) / s;
    const f32 w = kVirtualW / s, h = kVirtualH / s;
    if (g_shot.column > 0 && left + w > kVirtualW) left = kVirtualW - w;
    if (g_shot.row > 0 && top + h > kVirtualH) top = kVirtualH - h;
    g_shot.shiftX = left;
    g_shot.shiftY = top;
    VxRndrSetSubWindow(left, top, left + w, top + h, 0, 0, kVirtualW, kVirtualH);
}

s64 Round(f64 v) { return (s64)std::floor(v + 0.5); }

// Picture columns [start, end) of tile column c of n over a picture of size
// pixels from a screen of side pixels.
void Span(int c, int n, u32 side, u32 size, s64* start, s64* end) {
    *start = c == 0 ? 0 : Round(0.75 * c * side);
    *end = c == n - 1 ? (s64)size : Round(0.75 * (c + 1) * side);
    if (*start > (s64)size) *start = size;
    if (*end > (s64)size) *end = size;
}

int OpenFile(const char* base, int number) {
    char name[kNameSize];
    if (number >= 0) {
        std::snprintf(name, sizeof name, "%s%d.bmp", base, number);
    } else {
        std::snprintf(name, sizeof name, "%s.bmp", base);
        for (int i = 0; VxFileExists(name); ++i) {
            if (i >= VX_SHOT_MAX_SEARCH) {
                VX_WARNING("VxScreenshot: \"%s000.bmp\" to \"%s%03d.bmp\" all exist", base, base, i - 1);
                return 0;
            }
            std::snprintf(name, sizeof name, "%s%03d.bmp", base, i);
        }
    }
    g_shot.file = VxFileBeginAtomic(name);
    std::snprintf(g_opened, sizeof g_opened, "%s", name);
    if (!g_shot.file) {
        VX_WARNING("VxScreenshot: \"%s\" cannot be written", name);
        return 0;
    }
    const u32 image = VxScreenshotRowBytes(g_shot.width) * g_shot.height;
    u8 h[VX_SHOT_HEADER_SIZE] = {};
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, VX_SHOT_HEADER_SIZE + image);
    Put32(h + 10, VX_SHOT_HEADER_SIZE);
    Put32(h + 14, 40);
    Put32(h + 18, g_shot.width);
    Put32(h + 22, g_shot.height);
    Put16(h + 26, 1);
    Put16(h + 28, 24);
    Put32(h + 34, image);
    Put32(h + 38, 1);
    Put32(h + 42, 1);
    const u8 zero = 0;
    if (VxFileWrite(g_shot.file, h, sizeof h) != (int)sizeof h ||
        VxFileSeek(g_shot.file, VX_SHOT_HEADER_SIZE + image - 1, VX_SEEK_SET) < 0 ||
        VxFileWrite(g_shot.file, &zero, 1) != 1) {
        VX_WARNING("VxScreenshot: \"%s\" could not take %u bytes", name, VX_SHOT_HEADER_SIZE + image);
        VxFileClose(g_shot.file);
        g_shot.file = 0;
        return 0;
    }
    return 1;
}

// Rewrites pixels in place to 3-byte blue, green, red rows (same pitch).
void ToBgr(VxScreenCapture* c) {
    if (c->bytesPerPixel == 3 && c->blue == 0 && c->green == 1 && c->red == 2) return;
    for (u32 y = 0; y < c->height; ++y) {
        u8* row = c->pixels + (size_t)y * c->pitch;
        for (u32 x = 0; x < c->width; ++x) {
            const u8* p = row + (size_t)x * c->bytesPerPixel;
            const u8 b = p[c->blue], g = p[c->green], r = p[c->red];
            row[x * 3] = b;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = r;
        }
    }
    c->bytesPerPixel = 3;
    c->blue = 0;
    c->green = 1;
    c->red = 2;
}

int WriteTile(VxScreenCapture* c) {
    ToBgr(c);
    const f64 s = g_shot.scale;
    const s64 ox = Round((f64)g_shot.shiftX * c->width * s / kVirtualW);
    const s64 oy = Round((f64)g_shot.shiftY * c->height * s / kVirtualH);
    s64 x0, x1, y0, y1;
    Span(g_shot.column, g_shot.tiles, c->width, g_shot.width, &x0, &x1);
    Span(g_shot.row, g_shot.tiles, c->height, g_shot.height, &y0, &y1);
    // Only what the back buffer holds.
    if (x0 < ox) x0 = ox;
    if (x1 > ox + (s64)c->width) x1 = ox + c->width;
    if (y0 < oy) y0 = oy;
    if (y1 > oy + (s64)c->height) y1 = oy + c->height;
    if (x0 >= x1 || y0 >= y1) return 1;
    const u32 rowBytes = VxScreenshotRowBytes(g_shot.width);
    for (s64 y = y0; y < y1; ++y) {
        const u8* src = c->pixels + (size_t)(y - oy) * c->pitch + (size_t)(x0 - ox) * 3;
        const s64 at = VX_SHOT_HEADER_SIZE + (s64)(g_shot.height - 1 - y) * rowBytes + x0 * 3;
        const int n = (int)((x1 - x0) * 3);
        if (VxFileSeek(g_shot.file, at, VX_SEEK_SET) != at || VxFileWrite(g_shot.file, src, n) != n) return 0;
    }
    return 1;
}

}  // namespace

f32 VxScreenshotRoundScale(f32 scale) {
    if (!(scale > 0.5f)) return 0.5f;  // NaN too
    if (scale > 4.0f) return 4.0f;
    f32 whole = std::floor(scale * 2.0f) * 0.5f;
    if (scale - whole > 0.25f) whole += 0.5f;
    return whole < 0.5f ? 0.5f : whole > 4.0f ? 4.0f : whole;
}

int VxScreenshotTiles(f32 scale) { return (int)std::ceil(VxScreenshotRoundScale(scale) * 4.0f / 3.0f - 1e-4f); }

u32 VxScreenshotRowBytes(u32 width) { return (width * 3 + 3) & ~3u; }

const char* VxScreenshotWritten() { return g_written; }

VxScreenshotInfo VxScreenshotGetInfo() {
    VxScreenshotInfo i;
    i.tile = g_shot.tile;
    i.tilesAcross = g_shot.tiles;
    i.column = g_shot.column;
    i.row = g_shot.row;
    i.wait = g_shot.wait;
    i.width = g_shot.width;
    i.height = g_shot.height;
    i.active = g_shot.active;
    return i;
}

int VxScreenshot(const char* baseName, f32 scale, u32, u32, u32, int number) {
    if (g_shot.tile < 0) {
        g_shot.active = 1;
        g_shot.scale = VxScreenshotRoundScale(scale);
        g_shot.tiles = VxScreenshotTiles(scale);
        u32 w = 0, h = 0;
        if (!baseName || !VxRndrBackBufferSize(&w, &h)) {
            Idle();
            return 0;
        }
        g_shot.screenW = w;
        g_shot.screenH = h;
        g_shot.width = (u32)((f64)w * g_shot.scale);
        g_shot.height = (u32)((f64)h * g_shot.scale);
        if (!g_shot.width || !g_shot.height || !OpenFile(baseName, number)) {
            Idle();
            return 0;
        }
        g_shot.tile = 0;
        g_shot.column = g_shot.row = 0;
        g_shot.wait = VX_SHOT_WAIT_FRAMES;
        SetTileWindow();
        return 1;
    }
    if (g_shot.wait > 0) {
        --g_shot.wait;
        return 1;
    }
    VxScreenCapture c;
    if (!VxRndrCaptureBackBuffer(&c)) {
        VX_WARNING("VxScreenshot: the device gave no pixels");
        Abandon();
        return 0;
    }
    // A device reset on the way may have changed the back buffer: the tiles
    // no longer fit together.
    const int ok = c.width == g_shot.screenW && c.height == g_shot.screenH && WriteTile(&c);
    VxRndrReleaseCapture(&c);
    if (!ok) {
        VX_WARNING("VxScreenshot: tile %d could not be written", g_shot.tile);
        Abandon();
        return 0;
    }
    if (++g_shot.tile < g_shot.tiles * g_shot.tiles) {
        if (++g_shot.column >= g_shot.tiles) {
            g_shot.column = 0;
            ++g_shot.row;
        }
        SetTileWindow();
        g_shot.wait = VX_SHOT_WAIT_FRAMES;
        return 1;
    }
    const int committed = VxFileCommit(g_shot.file);
    g_shot.file = 0;
    if (committed)
        std::snprintf(g_written, sizeof g_written, "%s", g_opened);
    else
        VX_WARNING("VxScreenshot: the picture could not be completed");
    Idle();
    return 0;
}
