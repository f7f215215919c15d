// DDS files: the header as the texture loader reads it, then each face's mip
// chain; DXT1 in 8-byte blocks of 4 x 4 texels.
#include "vx2api/vx3d/pc/vxddswriter.h"

#include <cstring>

namespace ddswriter {

namespace {

// Builds whole DDS images in memory as byte vectors. Argb and ArgbCube fill a Header, let
// HeaderBytes lay out the fixed 128 bytes, then have AppendChain add each face's levels behind it,
// largest first. Both leave the pixel format at Header's default while AppendChain writes four
// bytes a texel, so that default has to be kArgb8888. The level count in the header and the one
// given to AppendChain must be the same, since a reader finds later levels and faces by adding up
// sizes.
constexpr u32 kMagic = 0x20534444;  // "DDS "
constexpr u32 kHeaderSize = 124;
// The size field leaves out the magic word: 4 + 124 = 128, the offset where the texels begin.
constexpr u32 kFileHeader = 128;

// Offsets count from the start of the file, magic included. The buffer must already hold at + 4
// bytes, as nothing grows here, and the value goes out in the host's byte order, which has to be
// little-endian for DDS.
void Put(Bytes& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }

// Halves rounding down but stops at 1, so the short side of an oblong image stays at 1 while the
// long one shrinks: 5, 2, 1, 1.
u32 Next(u32 n) { return n > 1 ? n / 2 : 1; }

}  // namespace

// Bytes of a single level. DXT1 rounds each side up to whole blocks, so 5 x 3 takes 2 x 1 blocks,
// 16 bytes, and even 1 x 1 takes 8.
u32 LevelSize(Pixels pixels, u32 width, u32 height) {
    switch (pixels) {
    case Pixels::kDxt1: return ((width + 3) / 4) * ((height + 3) / 4) * 8;
    case Pixels::kA8L8: return width * height * 2;
    case Pixels::kArgb8888: break;
    }
    return width * height * 4;
}

// Counts the levels down to 1 x 1 with the top one included; the longer side decides. 8 x 3 goes 8
// x 3, 4 x 1, 2 x 1, 1 x 1 and gives 4.
u32 FullChain(u32 width, u32 height) {
    u32 levels = 1;
    while (width > 1 || height > 1) {
        width = Next(width);
        height = Next(height);
        ++levels;
    }
    return levels;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue without rounding and drops alpha:
// 0xFFFF8040 gives 31, 32 and 8, packed as 0xFC08.
u16 Rgb565(u32 argb) {
    const u32 r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (u16)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

Bytes HeaderBytes(const Header& h) {
    const bool dxt = h.pixels == Pixels::kDxt1;
    // Starts all zero, so the reserved fields and whatever a format does not set below stay 0.
    Bytes f(kFileHeader, 0);
    Put(f, 0, kMagic);
    Put(f, 4, kHeaderSize);
    u32 flags = 0x1 | 0x2 | 0x4 | 0x1000 | (dxt ? 0x80000 : 0x8);  // caps, height, width, format, size or pitch
    // This flag says that the count at offset 28 is valid, so both depend on the same test; a
    // single level leaves the flag clear and the count 0.
    if (h.levels > 1) flags |= 0x20000;
    Put(f, 8, flags);
    Put(f, 12, h.height);
    Put(f, 16, h.width);
    // One field with two meanings, told apart by the flags above: the byte size of the whole top
    // level for DXT1, the bytes of one row otherwise. A width of 256 gives 512 for kA8L8 and 1024
    // for kArgb8888.
    Put(f, 20, dxt ? LevelSize(h.pixels, h.width, h.height) : h.width * (h.pixels == Pixels::kA8L8 ? 2 : 4));
    Put(f, 28, h.levels > 1 ? h.levels : 0);
    // The pixel format record starts here with its own size, 32. Its flags follow at 80, the
    // four-character code at 84, the bit count at 88 and the red, green, blue and alpha masks from
    // 92 to 104.
    Put(f, 76, 32);
    switch (h.pixels) {
    case Pixels::kDxt1:
        Put(f, 80, 0x4);           // four-character code
        Put(f, 84, 0x31545844);    // "DXT1"
        break;
    case Pixels::kA8L8:
        Put(f, 80, 0x20000 | 0x1);  // luminance with alpha
        Put(f, 88, 16);
        // Luminance goes in the red mask: it is the low byte of the 16-bit texel, and alpha the
        // high one.
        Put(f, 92, 0x00FF);
        Put(f, 104, 0xFF00);
        break;
    case Pixels::kArgb8888:
        Put(f, 80, 0x41);          // RGB with alpha
        Put(f, 88, 32);
        // The masks describe a 32-bit word with alpha on top, the same layout as the texel words
        // AppendChain copies unchanged.
        Put(f, 92, 0x00FF0000);
        Put(f, 96, 0x0000FF00);
        Put(f, 100, 0x000000FF);
        Put(f, 104, 0xFF000000);
        break;
    }
    // 0x400008 joins the mipmap bit with the complex bit 0x8. A cube needs the complex bit even
    // with one level, so it is set again on its own.
    Put(f, 108, 0x1000 | (h.levels > 1 ? 0x400008 : 0) | (h.cube ? 0x8 : 0));
    // Declaring all six faces obliges the caller to append six chains, as ArgbCube does.
    if (h.cube) Put(f, 112, 0x200 | 0xFC00);  // cube map, all six faces
    return f;
}

namespace {

// Appends the chain of one face, each level the 2 x 2 box average of the
// one above (edge texels repeat on odd sizes).
void AppendChain(Bytes& f, u32 width, u32 height, const std::vector<u32>& texels, u32 levels) {
    // A working copy, as each pass replaces it with the next smaller level. The resize cuts extra
    // texels or fills missing ones with 0, so the reads below stay inside the vector.
    std::vector<u32> level = texels;
    level.resize((size_t)width * height, 0);
    u32 w = width, hgt = height;
    for (u32 l = 0; l < levels; ++l) {
        const size_t at = f.size();
        f.resize(at + level.size() * 4);
        // The data pointer is taken after the resize, which may have moved the buffer.
        std::memcpy(f.data() + at, level.data(), level.size() * 4);
        // Skips the averaging after the last level. The count is not limited here: beyond
        // FullChain the loop would go on adding 1 x 1 levels.
        if (l + 1 == levels) break;
        const u32 nw = Next(w), nh = Next(hgt);
        std::vector<u32> down((size_t)nw * nh);
        for (u32 y = 0; y < nh; ++y)
            for (u32 x = 0; x < nw; ++x) {
                u32 sum[4] = {0, 0, 0, 0};
                for (u32 k = 0; k < 4; ++k) {
                    // The low bit of k picks the column and the high bit the row of the 2 x 2 box.
                    // The clamp takes effect once a side is 1, where the single column or row is
                    // read twice. A width of 5 makes 2 texels from columns 0 to 3, and column 4 is
                    // not read.
                    const u32 sx = x * 2 + (k & 1) < w ? x * 2 + (k & 1) : w - 1;
                    const u32 sy = y * 2 + (k >> 1) < hgt ? y * 2 + (k >> 1) : hgt - 1;
                    const u32 t = level[(size_t)sy * w + sx];
                    // Each byte is summed apart, so no channel carries into its neighbour.
                    for (u32 c = 0; c < 4; ++c) sum[c] += (t >> (8 * c)) & 0xFF;
                }
                u32 out = 0;
                // Adding 2 rounds to the nearest value: a sum of 3 gives 1. Four times 255 still
                // gives 255, so the result fits its byte.
                for (u32 c = 0; c < 4; ++c) out |= ((sum[c] + 2) / 4) << (8 * c);
                down[(size_t)y * nw + x] = out;
            }
        level.swap(down);
        w = nw;
        hgt = nh;
    }
}

}  // namespace

Bytes Argb(u32 width, u32 height, const std::vector<u32>& texels, u32 levels) {
    Header h;
    h.width = width;
    h.height = height;
    // A count of 0 means the top level alone; header and chain both use the adjusted value.
    h.levels = levels ? levels : 1;
    Bytes f = HeaderBytes(h);
    AppendChain(f, width, height, texels, h.levels);
    return f;
}

// Faces are written in array order, each with its whole chain before the next, and DDS readers
// take them as +X, -X, +Y, -Y, +Z, -Z. A size of 4 with 3 levels has 16 + 4 + 1 = 21 texels, 84
// bytes a face, so the file is 128 + 6 x 84 = 632 bytes.
Bytes ArgbCube(u32 size, const std::vector<u32> (&faces)[6], u32 levels) {
    Header h;
    h.width = size;
    h.height = size;
    h.levels = levels ? levels : 1;
    h.cube = true;
    Bytes f = HeaderBytes(h);
    for (const std::vector<u32>& face : faces) AppendChain(f, size, size, face, h.levels);
    return f;
}

}  // namespace ddswriter
