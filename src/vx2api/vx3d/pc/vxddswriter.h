#pragma once
// The writer of DDS texture files beside the texture loader: the 128-byte
// header and the texel chains of the pixel layouts the loader takes
// (32-bit ARGB, A8L8, DXT1). The sample-data tool, the font writer and the
// test fixtures make their textures with it.
#include <vector>

#include "vx2api/vxcore/vxtypes.h"

namespace ddswriter {

using Bytes = std::vector<u8>;

enum class Pixels { kArgb8888, kA8L8, kDxt1 };

struct Header {
    u32 width = 4;
    u32 height = 4;
    u32 levels = 1;       // written with the mip-count flag when above 1
    Pixels pixels = Pixels::kArgb8888;
    bool cube = false;    // six faces, +X first
};

// The 128 header bytes ("DDS " and the surface description).
Bytes HeaderBytes(const Header& header);

// Size in bytes of one mip level of the given size.
u32 LevelSize(Pixels pixels, u32 width, u32 height);

// A 2D ARGB texture from its top level (width x height words, rows top
// first) with a full mip chain down to 1 x 1, each level the 2 x 2 box
// average of the one above; levels = 1 writes the top level only.
Bytes Argb(u32 width, u32 height, const std::vector<u32>& texels, u32 levels);
// A cube texture of six square faces (+X, -X, +Y, -Y, +Z, -Z), each with
// its chain as Argb makes it.
Bytes ArgbCube(u32 size, const std::vector<u32> (&faces)[6], u32 levels);

// Every mip level of the largest size that fits: width and height halve,
// not below 1.
u32 FullChain(u32 width, u32 height);

// The 5:6:5 colour of an ARGB word (DXT1 blocks).
u16 Rgb565(u32 argb);

}  // namespace ddswriter
