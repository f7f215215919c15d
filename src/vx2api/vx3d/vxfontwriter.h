#pragma once
// Writers of the font formats the loaders read: ".qfn" files and packed
// font images with their embedded texture, and the A8L8 DDS image such a
// texture is. Used by the font tool, the tests and the fuzz seeds; the bytes
// are exactly what the loaders read.
#include <vector>

#include "vx2api/vx3d/vxfont.h"

namespace fontwriter {

using Bytes = std::vector<u8>;

struct Font {
    f32 lineHeight = 18.0f;
    f32 baseline = 13.0f;
    f32 spaceWidth = 4.0f;
    f32 spacing = 0.0f;
    std::vector<VxFontGlyph> glyphs;
    std::vector<VxFontCode> codes;  // written as given: sort them first
};

// The record, glyph table and code map, table fields as offsets from the
// file's start.
Bytes Qfn(const Font& font);
// The relocatable image: header, record, tables, the texture (16-aligned)
// and the fix-up table naming the four pointer words.
Bytes Packed(const Font& font, const Bytes& dds);
// An uncompressed one-level A8L8 DDS file; texels are (luminance, alpha)
// pairs, rows top first.
Bytes DdsA8L8(u32 width, u32 height, const std::vector<u8>& texels);

// Where the packed image keeps its parts (for tests that damage them).
constexpr u32 kPackedRecord = 16;
u32 PackedTextureOffset(const Font& font);
u32 PackedFixupOffset(const Font& font, u32 ddsSize);

}  // namespace fontwriter
