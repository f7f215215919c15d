// PNG writer: signature, IHDR, one IDAT of stored deflate blocks inside a
// zlib stream, IEND; chunk CRCs and the Adler-32 computed here.
#include "testsupport/pngwriter.h"

#include <cstddef>
#include <cstdio>

namespace testsupport {

namespace {

// Pixels are turned into filter-prefixed RGBA rows, wrapped in a zlib stream of stored blocks, and
// framed as PNG chunks. PngImage does this in memory and PngWrite saves the result. Crc returns
// the running value without the final inversion, which Chunk applies.
uint32_t Crc(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c;
}

void Be32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Be32(out, (uint32_t)data.size());
    // Marked after the length word, because the CRC covers the type and data but not the length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> PngImage(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> raw;
    raw.reserve((size_t)height * (width * 4 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = (size_t)y * width + x;
            // Pixels missing from a short vector become transparent black.
            const uint32_t p = i < pixels.size() ? pixels[i] : 0;
            raw.push_back((uint8_t)(p >> 16));
            raw.push_back((uint8_t)(p >> 8));
            raw.push_back((uint8_t)p);
            raw.push_back((uint8_t)(p >> 24));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    // Runs at least once, so an empty image still gets a final block. 70000 raw bytes make blocks
    // of 65535 and 4465, the second flagged as last; each length is followed by its complement.
    do {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + (ptrdiff_t)at, raw.begin() + (ptrdiff_t)(at + n));
        at += n;
    } while (at < raw.size());
    // The Adler sum is taken over the raw rows, not the block headers in z.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, width);
    Be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

bool PngWrite(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    const std::vector<uint8_t> png = PngImage(width, height, pixels);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace testsupport
