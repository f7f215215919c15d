// Text printing: state and measures.
//
// Text state is global: a flag word (bit 0 fixed-width digits, bit 2 text in
// 3D, bit 1 the word the screen wrappers push) and a coordinate mode, each
// with a stack of 16, and the current font of vxfont. A push on a full stack
// still sets the new value but saves nothing, so its pop restores an older
// one; a pop on an empty stack changes nothing.
//
// Coordinate modes say how positions given to VxFontSetPosition reach the
// 640 x 224 virtual screen and in which units measures come back:
//   3  positions from -1 to 1, y up; sizes in the same units;
//   4  positions stored unchanged (text in 3D); widths in texels, heights
//      negated (y up);
//   1  (the default, and any other value) sixteenths of a screen unit.
// Measures never draw. Drawing is vxfontdraw.cpp.
#include "vx2api/vx3d/vxfontprint.h"

#include "vx2api/vxcore/vxstr.h"

namespace {

struct ModeScales {
    f32 sx, sy, ox, oy, kx, ky;
};

struct TextState {
    u32 flags;
    u32 flagStack[VX_TEXT_STACK];
    int flagDepth;
    int mode;
    int modeStack[VX_TEXT_STACK];
    int modeDepth;
    ModeScales s;
};

constexpr ModeScales kSixteenths = {0.0625f, 0.0625f, 0.0f, 0.0f, 16.0f, 16.0f};
constexpr ModeScales kUnit = {320.0f, -112.0f, 320.0f, 112.0f, 1.0f / 320.0f, -1.0f / 112.0f};
constexpr ModeScales kWorld = {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f};

TextState g_text = {0, {}, 0, VX_TEXT_MODE_SIXTEENTHS, {}, 0, kSixteenths};

void SelectMode(int mode) {
    g_text.mode = mode;
    g_text.s = mode == VX_TEXT_MODE_UNIT ? kUnit : mode == VX_TEXT_MODE_WORLD ? kWorld : kSixteenths;
}

const VxFont* Resolve(const VxFont* font) { return font ? font : VxFontGetCurrent(); }

f32 ScaleX(const VxFont* f) { return f->scaleX ? *f->scaleX : 1.0f; }
f32 ScaleY(const VxFont* f) { return f->scaleY ? *f->scaleY : 0.5f; }

// Width in texels of one glyph as printing advances over it, before the
// spacing: the space takes the override or its own glyph, fixed digits the
// width of "0", a glyph the font lacks 0.
f32 Term(const VxFont* f, u16 g) {
    if (g == ' ') {
        if (VxFontGetSpaceWidth() != 0.0f) return VxFontGetSpaceWidth();
        const VxFontGlyph* r = VxFontGlyphOf(f, g);
        return r ? r->width : 0.0f;
    }
    if ((g_text.flags & VX_TEXT_FIXED_DIGITS) && g >= '0' && g <= '9') {
        const VxFontGlyph* r = VxFontGlyphOf(f, VxFontFindGlyph(f, '0'));
        return r ? r->width : 0.0f;
    }
    const VxFontGlyph* r = VxFontGlyphOf(f, g);
    return r ? r->width : 0.0f;
}

}  // namespace

void VxFontPrintReset() {
    g_text.flags = 0;
    g_text.flagDepth = 0;
    g_text.modeDepth = 0;
    SelectMode(VX_TEXT_MODE_SIXTEENTHS);
}

void VxFontPushFlags(u32 value) {
    if (g_text.flagDepth < VX_TEXT_STACK) g_text.flagStack[g_text.flagDepth++] = g_text.flags;
    g_text.flags = value;
}

void VxFontPopFlags() {
    if (g_text.flagDepth > 0) g_text.flags = g_text.flagStack[--g_text.flagDepth];
}

u32 VxFontGetFlags() { return g_text.flags; }

int VxFontSetCoordMode(int mode) {
    const int previous = g_text.mode;
    SelectMode(mode);
    return previous;
}

void VxFontPushCoordMode(int mode) {
    if (g_text.modeDepth < VX_TEXT_STACK) g_text.modeStack[g_text.modeDepth++] = g_text.mode;
    SelectMode(mode);
}

void VxFontPopCoordMode() {
    if (g_text.modeDepth > 0) SelectMode(g_text.modeStack[--g_text.modeDepth]);
}

int VxFontGetCoordMode() { return g_text.mode; }
f32 VxFontGetModeScaleX() { return g_text.s.kx; }
f32 VxFontGetModeScaleY() { return g_text.s.ky; }

f32 VxFontGetTextWidth(const VxFont* font, const char* text) {
    const VxFont* f = Resolve(font);
    if (!f || !text) return 0.0f;
    f32 total = 0.0f;
    const char* p = text;
    while (*p) {
        VxWChar c = 0;
        p = VxUtf8DecodeChar(&c, p);
        u16 g = VxFontFindGlyph(f, c);
        if (g == VX_FONT_NO_GLYPH) g = VxFontFindGlyph(f, '?');
        // A code the map sends to glyph 32 or 48..57 is the space or a digit
        // by the fonts' rule, so the glyph decides, as when printing.
        total += Term(f, g) + f->spacing;
    }
    return total * g_text.s.kx * ScaleX(f);
}

f32 VxFontGetGlyphsWidth(const VxFont* font, const u16* glyphs) {
    const VxFont* f = Resolve(font);
    if (!f || !glyphs) return 0.0f;
    f32 total = 0.0f;
    for (const u16* g = glyphs; *g; ++g) total += Term(f, *g) + f->spacing;
    return total * g_text.s.kx * ScaleX(f);
}

f32 VxFontGetHeight(const VxFont* font) {
    const VxFont* f = Resolve(font);
    return f ? ScaleY(f) * f->lineHeight * g_text.s.ky : 0.0f;
}

f32 VxFontGetBaseline(const VxFont* font) {
    const VxFont* f = Resolve(font);
    return f ? ScaleY(f) * f->baseline * g_text.s.ky : 0.0f;
}

void VxFontSetPosition(VxFont* font, f32 x, f32 y, f32 z) {
    VxFont* f = font ? font : VxFontGetCurrent();
    if (!f || !f->drawState) return;
    VxFontDrawState* ds = f->drawState;
    if (g_text.mode == VX_TEXT_MODE_WORLD) {
        ds->x = x;
        ds->y = y;
    } else {
        ds->x = g_text.s.sx * x + g_text.s.ox;
        ds->y = g_text.s.sy * y + g_text.s.oy - ScaleY(f) * f->baseline;  // y names the baseline
    }
    ds->z = z;
}

void VxFontSetPosition2D(VxFont* font, f32 x, f32 y, f32 z) {
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontSetPosition(font, x, y, z);
    VxFontPopFlags();
}

void VxFontSetColour2D(VxFont* font, u32 colour) {
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontSetColour(font, colour);
    VxFontPopFlags();
}

void VxFontSetScale2D(VxFont* font, f32 scaleX, f32 sizeY) {
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontSetScale(font, scaleX, sizeY);
    VxFontPopFlags();
}
