// Writes the font target's seeds: the test font packed with its texture,
// the same with its record's metrics and a glyph index damaged, and table
// descriptions of a few glyphs, one with a line height of 0.
#include <cstdio>
#include <cstring>
#include <string>

#include "vx2api/vx3d/fontfuzzinput.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"

namespace {

// The mode byte comes first, ahead of the unchanged image or table bytes.
bool Put(const std::string& dir, const std::string& name, u8 mode, const testsupport::Bytes& bytes) {
    testsupport::Bytes b(1, mode);
    b.insert(b.end(), bytes.begin(), bytes.end());
    return testsupport::WriteFileBytes(dir + "/" + name, b);
}

// One zero-filled buffer holds the header and then the glyph array, so its size must grow with the
// count. Codes run upwards from 'a': Table(12, 4) maps 'a' to 'd' onto glyphs 0 to 3.
testsupport::Bytes Table(s16 lineHeight, u32 glyphs) {
    testsupport::Bytes b(FONT_FUZZ_TABLE_HEADER + glyphs * sizeof(VxFontTableGlyph), 0);
    VxFontTable* d = reinterpret_cast<VxFontTable*>(b.data());
    d->lineHeight = lineHeight;
    d->baseline = 9;
    d->spacing = 2;
    d->glyphCount = glyphs;
    // Must come before the loop, because the zero fill would otherwise leave every unlisted code
    // pointing at glyph 0.
    std::memset(d->codes, VX_FONT_TABLE_NONE, sizeof d->codes);
    for (u32 i = 0; i < glyphs; ++i) {
        d->codes['a' + i] = (u8)i;
        // Neighbours share an edge: glyph 2 gets 0.25 and 0.375, and glyph 3 starts at 0.375.
        d->glyphs[i] = {0.125f * (f32)i, 0.5f, 0.125f * (f32)(i + 1), {}};
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_font_seeds OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const fontwriter::Font font = VxTestFont();
    const testsupport::Bytes dds = VxTestFontTexture();
    const testsupport::Bytes packed = fontwriter::Packed(font, dds);
    testsupport::Bytes nan = packed;
    const u32 bits = 0x7FC00000u;
    // The bits are a quiet NaN, copied as bytes into the record, which starts 16 bytes into the
    // image.
    std::memcpy(nan.data() + 16 + offsetof(VxFont, spacing), &bits, 4);
    testsupport::Bytes glyph = packed;
    // Changes one byte, 782 past the record's end, in a fresh copy, so this seed carries no NaN.
    glyph[16 + VX_FONT_RECORD_SIZE + 64 * 12 + 4 * 3 + 2] = 70;
    const bool ok = Put(dir, "packed", FONT_FUZZ_PACKED, packed) && Put(dir, "packed_nan_spacing", FONT_FUZZ_PACKED, nan) &&
                    Put(dir, "packed_bad_glyph", FONT_FUZZ_PACKED, glyph) &&
                    Put(dir, "table", FONT_FUZZ_TABLE, Table(12, 4)) &&
                    Put(dir, "table_zero_height", FONT_FUZZ_TABLE, Table(0, 2));
    return ok ? 0 : 1;
}
