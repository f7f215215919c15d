#pragma once
// Fixture writer for DDS images: plain and cube textures of one colour,
// uncompressed 32-bit or DXT1, with a full or partial mip chain.
#include <cstdint>
#include <vector>

namespace testsupport {

enum class DdsPixels { kArgb8888, kDxt1 };

struct DdsOptions {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t levels = 1;              // written with the mip-count flag when above 1
    DdsPixels pixels = DdsPixels::kArgb8888;
    uint32_t argb = 0xFF000000u;      // every texel (DXT1: as a 5:6:5 colour)
    bool cube = false;                // six faces, +X first
};

std::vector<uint8_t> DdsImage(const DdsOptions& options);

}  // namespace testsupport
