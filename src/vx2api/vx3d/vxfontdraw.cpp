// Text printing: drawing.
//
// A glyph string is drawn at the font's print position in its colour, one
// quad a glyph, left to right: on screen as a rectangle primitive in the
// 640 x 224 virtual screen (the caller's 2D coordinate mode is put back
// afterwards), in 3D (flag word bit 2) as a triangle list under the font's
// matrix with y going up. The space advances without drawing; a glyph the
// font lacks (0xFFFF, or an index past its table) draws nothing and moves on
// by the spacing alone; with fixed digits a digit sits at the right of a
// cell as wide as "0". Drawing never moves the print position. Texts are
// cut at 1023 glyphs.
#include <cstdio>

#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

constexpr s32 kScreenMode = 0;

VxFont* Resolve(VxFont* font) { return font ? font : VxFontGetCurrent(); }

void Corner(f32 x, f32 y, f32 z, u32 colour, f32 u, f32 v, int world) {
    VxRndrSetVertexColour(colour);
    VxRndrSetVertexUV(u, v);
    if (world)
        VxRndrAddVertex3D(x, y, z);
    else
        VxRndrAddVertex2D(x, y, 0);
}

}  // namespace

void VxFontDrawGlyphs(VxFont* font, const u16* glyphs, u32 flags) {
    VxFont* f = Resolve(font);
    if (!f || !glyphs || !f->drawState) return;
    const VxFontDrawState& ds = *f->drawState;
    const f32 sx = f->scaleX ? *f->scaleX : 1.0f, sy = f->scaleY ? *f->scaleY : 0.5f;
    f32 fx = 1.0f, fy = 1.0f;
    const VxMaterial* m = f->material;
    if (m && m->texture > 0) {
        const u32 w = VxTexGetWidth(m->texture), h = VxTexGetHeight(m->texture);
        if (w && h) {
            fx = 1.0f / (f32)w;
            fy = 1.0f / (f32)h;
        }
    }
    const f32 h = sy * f->lineHeight;
    const f32 space = (VxFontGetSpaceWidth() != 0.0f ? VxFontGetSpaceWidth() : f->spaceWidth) * sx;
    const VxFontGlyph* zero = (flags & VX_TEXT_FIXED_DIGITS) ? VxFontGlyphOf(f, VxFontFindGlyph(f, '0')) : nullptr;
    const int world = (flags & VX_TEXT_3D) != 0;

    const s32 saved = VxRndrGet2DCoordMode();
    VxRndrSet2DCoordMode(kScreenMode);
    if (world)
        VxRndrBeginPrim3D(VX_PRIM_TRIANGLES, VX_DRAW_FORMAT_TEXTURED, f->material, &ds.matrix);
    else
        VxRndrBeginPrim2D(VX_PRIM_RECTANGLES, VX_DRAW_FORMAT_TEXTURED, f->material);
    f32 x = ds.x;
    const f32 rowA = world ? ds.y - h : ds.y, rowB = world ? ds.y : ds.y + h;
    for (const u16* p = glyphs; *p; ++p) {
        const u16 g = *p;
        const VxFontGlyph* r = g == ' ' ? nullptr : VxFontGlyphOf(f, g);
        f32 a = g == ' ' ? space : r ? r->width * sx : 0.0f;
        f32 left = x, right = x + a;
        if (zero && g >= '0' && g <= '9') {
            const f32 w0 = zero->width * sx;
            left = x + (w0 - a);
            right = x + w0;
            a = w0;
        }
        if (r) {
            const f32 ua = r->u * fx, va = r->v * fy;
            const f32 ub = (r->u + r->width) * fx, vb = (r->v + f->lineHeight) * fy;
            if (world) {
                Corner(left, rowA, ds.z, ds.colour, ua, vb, 1);
                Corner(right, rowA, ds.z, ds.colour, ub, vb, 1);
                Corner(right, rowB, ds.z, ds.colour, ub, va, 1);
                Corner(right, rowB, ds.z, ds.colour, ub, va, 1);
                Corner(left, rowB, ds.z, ds.colour, ua, va, 1);
                Corner(left, rowA, ds.z, ds.colour, ua, vb, 1);
            } else {
                Corner(left, rowA, 0, ds.colour, ua, va, 0);
                Corner(right, rowB, 0, ds.colour, ub, vb, 0);
            }
        }
        x += a + f->spacing * sx;
    }
    VxRndrEndPrim();
    VxRndrSet2DCoordMode(saved);
}

void VxFontPrintGlyphs(VxFont* font, const u16* glyphs) { VxFontDrawGlyphs(font, glyphs, VxFontGetFlags()); }

void VxFontPrint(VxFont* font, const char* text) {
    VxFont* f = Resolve(font);
    if (!f) return;
    u16 glyphs[VX_TEXT_GLYPHS];
    VxFontTextToGlyphs(f, text, glyphs, VX_TEXT_GLYPHS);
    VxFontDrawGlyphs(f, glyphs, VxFontGetFlags());
}

void VxFontVPrint(VxFont* font, const char* format, va_list args) {
    if (!format) return;
    char text[VX_TEXT_GLYPHS];
    std::vsnprintf(text, sizeof text, format, args);
    VxFontPrint(font, text);
}

void VxFontPrintf(VxFont* font, s32 x, s32 y, int alignment, const char* format, ...) {
    VxFont* f = Resolve(font);
    if (!f || !format) return;
    char text[VX_TEXT_GLYPHS];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    VxFontPushFlags(VX_TEXT_SCREEN);
    // Checked fonts measure finite widths, but the scales are the caller's:
    // keep the width a whole number the position can take.
    constexpr f32 kWidthMax = 16777216.0f;
    const f32 measured = VxFontGetTextWidth(f, text);
    const s32 width = !(measured == measured) ? 0
                      : measured > kWidthMax  ? (s32)kWidthMax
                      : measured < -kWidthMax ? -(s32)kWidthMax
                                              : (s32)measured;
    if (alignment == VX_TEXT_RIGHT) x -= width;
    if (alignment == VX_TEXT_CENTRE) x -= width / 2;
    VxFontSetPosition(f, (f32)x, (f32)y, 0.0f);
    VxFontPrint(f, text);
    VxFontPopFlags();
}

void VxFontPrint2D(VxFont* font, const char* text) {
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontPrint(font, text);
    VxFontPopFlags();
}
