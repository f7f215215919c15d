#pragma once
// The built-in font's maker: draws a set of characters from a TrueType font
// through FreeType into the engine's packed font image (glyph table, code
// map and an A8L8 texture). Deterministic: the same font file and options
// give the same bytes, so the image in data/fonts is reproduced by the
// build's tests.
#include <string>
#include <vector>

#include "vx2api/vx3d/vxfontwriter.h"

namespace mkfont {

struct Options {
    std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    unsigned pixelSize = 11;   // FreeType's nominal size
    unsigned texture = 128;    // square texture, texels a side
    unsigned lineHeight = 18;
    unsigned baseline = 13;
    unsigned spaceWidth = 4;
};

// The characters of the built-in font, in glyph order: glyph n draws
// Characters()[n]. Glyph 0 is blank (a glyph string ends at 0), codes 32
// to 122 sit at their own index, as printing expects of the space and the
// digits, and 31 further characters fill indices 1 to 31. The code map ends
// with one 0xFFFF filler: 123 glyphs and 123 entries.
const std::vector<unsigned>& Characters();

struct Result {
    fontwriter::Font font;
    std::vector<u8> texels;   // (luminance, alpha) pairs, rows top first
    std::vector<u8> image;    // the packed image
};

// 1 with the result, or 0 with why (font missing, a glyph that does not fit
// its cell or the texture).
int Build(const Options& options, Result* out, std::string* why);

}  // namespace mkfont
