// Font writers (see vxfontwriter.h). Little-endian, as the loaders read.
#include "vx2api/vx3d/vxfontwriter.h"

#include "vx2api/vx3d/pc/vxddswriter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace fontwriter {

namespace {

// Adding a - 1 and clearing the low bits rounds up, which works only when a is a power of two:
// Align(100, 16) is 115 with its low four bits cleared, 112. A multiple of a stays as it is.
u32 Align(u32 v, u32 a) { return (v + a - 1) & ~(a - 1); }

// No bounds check: the caller sizes the buffer first. The copy lets the offset be unaligned.
void Put(Bytes& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
void PutF(Bytes& b, u32 at, f32 v) { std::memcpy(b.data() + at, &v, 4); }

u32 TablesSize(const Font& f) {
    return (u32)(f.glyphs.size() * sizeof(VxFontGlyph) + f.codes.size() * sizeof(VxFontCode));
}

// The record and its tables at `at`; the two table fields hold the tables'
// offsets from `origin`, minus `selfRelative` field addresses when set.
void WriteFont(Bytes& b, u32 at, const Font& f, bool selfRelative) {
    const u32 glyphs = at + VX_FONT_RECORD_SIZE;
    const u32 codes = glyphs + (u32)(f.glyphs.size() * sizeof(VxFontGlyph));
    Put(b, at + offsetof(VxFont, size), VX_FONT_RECORD_SIZE + TablesSize(f));
    Put(b, at + offsetof(VxFont, glyphCount), (u32)f.glyphs.size());
    Put(b, at + offsetof(VxFont, codeCount), (u32)f.codes.size());
    PutF(b, at + offsetof(VxFont, lineHeight), f.lineHeight);
    PutF(b, at + offsetof(VxFont, baseline), f.baseline);
    PutF(b, at + offsetof(VxFont, spaceWidth), f.spaceWidth);
    PutF(b, at + offsetof(VxFont, spacing), f.spacing);
    const u32 glyphField = at + offsetof(VxFont, glyphs), codeField = at + offsetof(VxFont, codeMap);
    // A self-relative field is resolved by adding its own position to its value, so the image can
    // be loaded anywhere. Otherwise the value counts from the record's start.
    Put(b, glyphField, selfRelative ? glyphs - glyphField : glyphs - at);
    Put(b, codeField, selfRelative ? codes - codeField : codes - at);
    for (size_t i = 0; i < f.glyphs.size(); ++i) {
        // The stride of 12 must equal sizeof(VxFontGlyph), which placed the code map behind this
        // table.
        PutF(b, glyphs + (u32)i * 12, f.glyphs[i].u);
        PutF(b, glyphs + (u32)i * 12 + 4, f.glyphs[i].v);
        PutF(b, glyphs + (u32)i * 12 + 8, f.glyphs[i].width);
    }
    for (size_t i = 0; i < f.codes.size(); ++i) {
        // The code fills the low half and the glyph index the high half: code 0x41 with glyph 2
        // gives 0x00020041.
        Put(b, codes + (u32)i * 4, (u32)f.codes[i].code | (u32)f.codes[i].glyph << 16);
    }
}

}  // namespace

Bytes Qfn(const Font& font) {
    Bytes b(VX_FONT_RECORD_SIZE + TablesSize(font), 0);
    WriteFont(b, 0, font, false);
    return b;
}

u32 PackedTextureOffset(const Font& font) { return Align(kPackedRecord + VX_FONT_RECORD_SIZE + TablesSize(font), 16); }

// Packed takes its layout from these two functions, so ddsSize must be the size of the texture
// given to it.
u32 PackedFixupOffset(const Font& font, u32 ddsSize) { return Align(PackedTextureOffset(font) + ddsSize, 4); }

Bytes Packed(const Font& font, const Bytes& dds) {
    const u32 texture = PackedTextureOffset(font);
    const u32 fixups = PackedFixupOffset(font, (u32)dds.size());
    const u32 slots[4] = {4, 8, kPackedRecord + (u32)offsetof(VxFont, glyphs),
                          kPackedRecord + (u32)offsetof(VxFont, codeMap)};
    Bytes b(fixups + 4 + 4 * 4, 0);
    Put(b, 0, fixups);
    // Self-relative too: 16 - 4 stores 12, and position 4 plus 12 is the record at 16.
    Put(b, 4, kPackedRecord - 4);
    Put(b, 8, texture - 8);
    WriteFont(b, kPackedRecord, font, true);
    if (!dds.empty()) std::memcpy(b.data() + texture, dds.data(), dds.size());
    Put(b, fixups, 4);
    for (u32 i = 0; i < 4; ++i) {
        const u32 entry = fixups + 4 + i * 4;
        // The slots lie before the table, so the unsigned difference wraps: slot 4 seen from an
        // entry at 200 gives 0xFFFFFF3C, which is -196 as a signed word.
        Put(b, entry, slots[i] - entry);  // relative to the entry itself
    }
    return b;
}

Bytes DdsA8L8(u32 width, u32 height, const std::vector<u8>& texels) {
    ddswriter::Header h;
    h.width = width;
    h.height = height;
    h.pixels = ddswriter::Pixels::kA8L8;
    const Bytes header = ddswriter::HeaderBytes(h);
    // The texels fill the level, cut or padded with zeros to its size; the
    // image is made at its full size at once.
    Bytes b(header.size() + (size_t)width * height * 2, 0);
    std::memcpy(b.data(), header.data(), header.size());
    const size_t n = std::min(texels.size(), b.size() - header.size());
    // An empty vector's data() may be null, which memcpy must not get.
    if (n) std::memcpy(b.data() + header.size(), texels.data(), n);
    return b;
}

}  // namespace fontwriter
