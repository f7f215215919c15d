// DDS images for tests: the 128-byte header ("DDS ", the 124-byte surface
// description with its pixel format and caps) followed by each face's mip
// chain, DXT1 in 8-byte blocks of 4 x 4 texels.
#include "testsupport/ddswriter.h"

#include <cstring>

namespace testsupport {

namespace {

void Put(std::vector<uint8_t>& f, uint32_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

uint16_t To565(uint32_t argb) {
    uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace

std::vector<uint8_t> DdsImage(const DdsOptions& o) {
    const bool dxt = o.pixels == DdsPixels::kDxt1;
    std::vector<uint8_t> f(128, 0);
    Put(f, 0, 0x20534444);  // "DDS "
    Put(f, 4, 124);
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000 | (dxt ? 0x80000 : 0x8);
    if (o.levels > 1) flags |= 0x20000;
    Put(f, 8, flags);
    Put(f, 12, o.height);
    Put(f, 16, o.width);
    Put(f, 20, dxt ? ((o.width + 3) / 4) * ((o.height + 3) / 4) * 8 : o.width * 4);
    Put(f, 28, o.levels > 1 ? o.levels : 0);
    Put(f, 76, 32);
    if (dxt) {
        Put(f, 80, 0x4);           // four-character code
        Put(f, 84, 0x31545844);    // "DXT1"
    } else {
        Put(f, 80, 0x41);          // RGB with alpha
        Put(f, 88, 32);
        Put(f, 92, 0x00FF0000);
        Put(f, 96, 0x0000FF00);
        Put(f, 100, 0x000000FF);
        Put(f, 104, 0xFF000000);
    }
    Put(f, 108, 0x1000 | (o.levels > 1 ? 0x400008 : 0) | (o.cube ? 0x8 : 0));
    if (o.cube) Put(f, 112, 0x200 | 0xFC00);  // cube map, all six faces
    const uint32_t faces = o.cube ? 6 : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = o.width, h = o.height;
        for (uint32_t level = 0; level < (o.levels ? o.levels : 1); ++level) {
            if (dxt) {
                uint32_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
                uint16_t c = To565(o.argb);
                for (uint32_t b = 0; b < blocks; ++b) {
                    uint8_t block[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
                    f.insert(f.end(), block, block + 8);
                }
            } else {
                for (uint32_t t = 0; t < w * h; ++t) {
                    size_t at = f.size();
                    f.resize(at + 4);
                    std::memcpy(f.data() + at, &o.argb, 4);
                }
            }
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return f;
}

}  // namespace testsupport
