// DDS images for tests: the library's header followed by each face's mip
// chain of one colour, DXT1 in 8-byte blocks of 4 x 4 texels.
#include "testsupport/ddswriter.h"

#include "vx2api/vx3d/pc/vxddswriter.h"

#include <cstring>

namespace testsupport {

// Each face's whole mip chain is written before the next face begins, largest level first.
std::vector<uint8_t> DdsImage(const DdsOptions& o) {
    const bool dxt = o.pixels == DdsPixels::kDxt1;
    ddswriter::Header h;
    h.width = o.width;
    h.height = o.height;
    h.levels = o.levels;
    h.pixels = dxt ? ddswriter::Pixels::kDxt1 : ddswriter::Pixels::kArgb8888;
    h.cube = o.cube;
    std::vector<uint8_t> f = ddswriter::HeaderBytes(h);
    const uint32_t faces = o.cube ? 6 : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = o.width, hgt = o.height;
        // A level count of 0 still writes the base level.
        for (uint32_t level = 0; level < (o.levels ? o.levels : 1); ++level) {
            if (dxt) {
                // Partial blocks round up: a 6 x 4 level takes 2 x 1 blocks, and a 1 x 1 level
                // still takes one.
                uint32_t blocks = ((w + 3) / 4) * ((hgt + 3) / 4);
                uint16_t c = ddswriter::Rgb565(o.argb);
                for (uint32_t b = 0; b < blocks; ++b) {
                    // Both end colours are the same, low byte first, and the zero index bits make
                    // each texel pick the first.
                    uint8_t block[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
                    f.insert(f.end(), block, block + 8);
                }
            } else {
                for (uint32_t t = 0; t < w * hgt; ++t) {
                    size_t at = f.size();
                    f.resize(at + 4);
                    std::memcpy(f.data() + at, &o.argb, 4);
                }
            }
            // Each side halves on its own and stops at 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
            w = w > 1 ? w / 2 : 1;
            hgt = hgt > 1 ? hgt / 2 : 1;
        }
    }
    return f;
}

}  // namespace testsupport
