// The font maker (see mkfont.h).
//
// Each character is rendered by FreeType at the nominal pixel size with its
// hinting and 256-level coverage, then placed in a cell of the texture: the
// cell is the line height tall with the baseline at its fixed row, and as
// wide as the character's advance less the one texel of spacing the engine
// adds after every glyph (wider when the ink overhangs). Cells follow each
// other in glyph order along rows of the texture without gaps: a cell
// already holds its character's side bearings, and the 123 characters fill
// the 128 x 128 texture at 11 pixels only this way. Texels are white;
// the alpha is the coverage.
#include "tools/mkfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace mkfont {

namespace {

constexpr unsigned kGlyphCount = 123;
constexpr unsigned kFirstOwn = 32;    // codes 32..122 sit at their own index

struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

int Fail(std::string* why, const char* format, unsigned a = 0, unsigned b = 0) {
    if (why) {
        char text[256];
        std::snprintf(text, sizeof text, format, a, b);
        *why = text;
    }
    return 0;
}

}  // namespace

const std::vector<unsigned>& Characters() {
    static const std::vector<unsigned> chars = [] {
        // Glyph 0 stays blank: glyph strings end at a 0. Then braces, bar and
        // tilde, the accented letters and marks of the game's European
        // languages, and codes 32 to 122 at their own index.
        std::vector<unsigned> c = {0,    '{',  '|',  '}',  '~',  0xA1, 0xBF, 0xC0, 0xC4, 0xC7, 0xC9,
                                   0xD1, 0xD6, 0xDC, 0xDF, 0xE0, 0xE1, 0xE2, 0xE4, 0xE7, 0xE8, 0xE9,
                                   0xEA, 0xEB, 0xED, 0xEF, 0xF1, 0xF3, 0xF4, 0xF6, 0xFA, 0xFC};
        for (unsigned code = kFirstOwn; code < kGlyphCount; ++code) c.push_back(code);
        return c;
    }();
    return chars;
}

int Build(const Options& o, Result* out, std::string* why) {
    if (!out) return 0;
    *out = Result{};
    const std::vector<unsigned>& chars = Characters();
    FreeType ft;
    if (FT_Init_FreeType(&ft.library)) return Fail(why, "FreeType did not start");
    if (FT_New_Face(ft.library, o.ttf.c_str(), 0, &ft.face)) return Fail(why, "no font file");
    if (FT_Set_Pixel_Sizes(ft.face, 0, o.pixelSize)) return Fail(why, "size %u refused", o.pixelSize);

    const unsigned side = o.texture;
    out->texels.assign((size_t)side * side * 2, 0);
    for (size_t i = 0; i < out->texels.size(); i += 2) out->texels[i] = 255;
    fontwriter::Font& f = out->font;
    f.lineHeight = (f32)o.lineHeight;
    f.baseline = (f32)o.baseline;
    f.spaceWidth = (f32)o.spaceWidth;
    f.spacing = 0.0f;

    unsigned x = 0, y = 0;
    f.glyphs.push_back(VxFontGlyph{0.0f, 0.0f, 0.0f});  // glyph 0: never drawn
    for (unsigned index = 1; index < chars.size(); ++index) {
        const unsigned code = chars[index];
        if (FT_Load_Char(ft.face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
            return Fail(why, "character 0x%04x could not be rendered", code);
        const FT_GlyphSlot g = ft.face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int advance = (int)((g->advance.x + 32) >> 6);
        const int left = g->bitmap_left, top = g->bitmap_top;
        int x0 = 0, x1 = code == ' ' ? (int)o.spaceWidth : std::max(advance - 1, 1);
        if (bm.width) {
            x0 = std::min(x0, left);
            x1 = std::max(x1, left + (int)bm.width);
        }
        const unsigned width = (unsigned)(x1 - x0);
        if (x + width > side) {
            x = 0;
            y += o.lineHeight;
        }
        if (y + o.lineHeight > side) return Fail(why, "the texture is full at character 0x%04x", code);
        for (unsigned r = 0; r < bm.rows; ++r) {
            const int row = (int)o.baseline - top + (int)r;
            if (row < 0 || row >= (int)o.lineHeight)
                return Fail(why, "character 0x%04x leaves its cell at row %u", code, (unsigned)row);
            for (unsigned c = 0; c < bm.width; ++c) {
                const unsigned tx = x + (unsigned)(left - x0) + c, ty = y + (unsigned)row;
                out->texels[((size_t)ty * side + tx) * 2 + 1] = bm.buffer[(size_t)r * bm.pitch + c];
            }
        }
        f.glyphs.push_back(VxFontGlyph{(f32)x, (f32)y, (f32)width});
        x += width;
    }
    for (unsigned index = 1; index < chars.size(); ++index) f.codes.push_back(VxFontCode{(u16)chars[index], (u16)index});
    std::sort(f.codes.begin(), f.codes.end(), [](const VxFontCode& a, const VxFontCode& b) { return a.code < b.code; });
    f.codes.push_back(VxFontCode{VX_FONT_NO_GLYPH, VX_FONT_NO_GLYPH});  // the filler: 123 entries
    out->image = fontwriter::Packed(f, fontwriter::DdsA8L8(side, side, out->texels));
    return 1;
}

}  // namespace mkfont
