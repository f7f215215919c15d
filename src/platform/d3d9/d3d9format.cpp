// Format facts: bits per pixel, row pitch and level sizes, shared by the
// device backends and the image loaders. Compressed formats are counted in
// 4 x 4 blocks of 8 (DXT1) or 16 bytes (DXT2 to DXT5).
#include "platform/d3d9/d3d9.h"

#include <cstring>

// Answers questions about a format from its value alone, keeping no state between calls. Bits per
// pixel feed the row pitch, and pitch times row count gives the size of a level, with compressed
// formats switching to blocks in both factors. A second group moves single pixels between their
// stored layout and one common colour word, so converting between two formats is a read followed
// by a write. Callers ask first whether a format is convertible, since the pixel functions report
// no failure.
bool D3dFormatIsCompressed(D3dFormat format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
           format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

bool D3dFormatIsDepth(D3dFormat format) {
    switch (format) {
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D32: case D3DFMT_D15S1: case D3DFMT_D24S8:
    case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_D16: case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

uint32_t D3dFormatBitsPerPixel(D3dFormat format) {
    switch (format) {
    case D3DFMT_R8G8B8: return 24;
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8: case D3DFMT_G16R16: case D3DFMT_A2R10G10B10: case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16: case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: case D3DFMT_D32F_LOCKABLE: case D3DFMT_D24FS8: case D3DFMT_G16R16F:
    case D3DFMT_R32F: case D3DFMT_INDEX32:
        return 32;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2: case D3DFMT_X4R4G4B4: case D3DFMT_A8L8: case D3DFMT_V8U8:
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_L16:
    case D3DFMT_R16F: case D3DFMT_INDEX16:
        return 16;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A4L4:
        return 8;
    case D3DFMT_A16B16G16R16: case D3DFMT_A16B16G16R16F: case D3DFMT_G32R32F:
        return 64;
    case D3DFMT_A32B32G32R32F:
        return 128;
    // Averages over a block: 8 bytes are 64 bits for 16 pixels, hence 4; the 16-byte blocks give
    // 8.
    case D3DFMT_DXT1:
        return 4;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 8;
    default:
        // An unlisted format counts as 0 bits, so its pitch and level size come out as 0 too.
        return 0;
    }
}

uint32_t D3dFormatPitch(D3dFormat format, uint32_t width) {
    if (D3dFormatIsCompressed(format)) {
        // A partly covered block is stored whole: width 5 takes 2 blocks, 16 bytes in DXT1 and 32
        // in the others.
        uint32_t blocks = (width + 3) / 4;
        return blocks * (format == D3DFMT_DXT1 ? 8u : 16u);
    }
    // Rows are rounded up to whole bytes, with no further padding. The product is 64-bit because a
    // width of 2^25 at 128 bits would already wrap 32 bits.
    return (uint32_t)(((uint64_t)width * D3dFormatBitsPerPixel(format) + 7) / 8);
}

uint32_t D3dFormatRows(D3dFormat format, uint32_t height) {
    return D3dFormatIsCompressed(format) ? (height + 3) / 4 : height;
}

uint64_t D3dFormatLevelSize(D3dFormat format, uint32_t width, uint32_t height) {
    // Widened before multiplying, so large levels don't wrap. A 5 x 5 DXT1 level is 16 bytes by 2
    // rows, 32 bytes.
    return (uint64_t)D3dFormatPitch(format, width) * D3dFormatRows(format, height);
}

uint32_t D3dFullMipCount(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    // A side that reaches 1 stays there while the other keeps halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1
    // gives 4.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++n;
    }
    return n;
}

// Pixels of the uncompressed colour formats as 0xAARRGGBB words; formats
// without alpha read as opaque, R32F keeps the red channel.
bool D3dFormatConvertible(D3dFormat f) {
    // Keep this list in step with the cases of D3dPixelRead and D3dPixelWrite: a format they lack
    // reads as 0 and writes nothing.
    switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_R32F: case D3DFMT_A8: case D3DFMT_L8:
        return true;
    default:
        return false;
    }
}

// Scales to 0..255, rounding to nearest by adding half the divisor: 16 in 5 bits gives (4080 + 15)
// / 31 = 132, and 31 gives 255.
static uint32_t Expand(uint32_t v, uint32_t bits) { return bits ? (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1) : 0; }

uint32_t D3dPixelRead(D3dFormat f, const uint8_t* p) {
    uint32_t w32;
    uint16_t w16;
    switch (f) {
    // Copied with memcpy because p need not be aligned for a word.
    case D3DFMT_A8R8G8B8: std::memcpy(&w32, p, 4); return w32;
    case D3DFMT_X8R8G8B8: std::memcpy(&w32, p, 4); return w32 | 0xFF000000u;
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
        std::memcpy(&w32, p, 4);
        // Swaps red and blue, leaving alpha and green in place: 0x11223344 becomes 0x11443322.
        w32 = (w32 & 0xFF00FF00u) | ((w32 & 0xFF) << 16) | ((w32 >> 16) & 0xFF);
        return f == D3DFMT_X8B8G8R8 ? w32 | 0xFF000000u : w32;
    case D3DFMT_R5G6B5:
        std::memcpy(&w16, p, 2);
        return 0xFF000000u | Expand(w16 >> 11, 5) << 16 | Expand((w16 >> 5) & 63, 6) << 8 | Expand(w16 & 31, 5);
    case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: {
        std::memcpy(&w16, p, 2);
        uint32_t a = (f == D3DFMT_X1R5G5B5 || (w16 & 0x8000)) ? 0xFF : 0;
        return a << 24 | Expand((w16 >> 10) & 31, 5) << 16 | Expand((w16 >> 5) & 31, 5) << 8 | Expand(w16 & 31, 5);
    }
    case D3DFMT_A4R4G4B4:
        std::memcpy(&w16, p, 2);
        return Expand(w16 >> 12, 4) << 24 | Expand((w16 >> 8) & 15, 4) << 16 | Expand((w16 >> 4) & 15, 4) << 8 | Expand(w16 & 15, 4);
    case D3DFMT_R32F: {
        float v;
        std::memcpy(&v, p, 4);
        // Clamped so that red can't spill into the alpha byte; 0.5 then becomes 128.
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        return 0xFF000000u | (uint32_t)(v * 255.0f + 0.5f) << 16;
    }
    case D3DFMT_A8: return (uint32_t)p[0] << 24;
    case D3DFMT_L8: return 0xFF000000u | p[0] * 0x010101u;
    default: return 0;
    }
}

void D3dPixelWrite(D3dFormat f, uint8_t* p, uint32_t c) {
    uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    uint32_t w32;
    uint16_t w16;
    switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: std::memcpy(p, &c, 4); return;
    case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
        w32 = a << 24 | b << 16 | g << 8 | r;
        std::memcpy(p, &w32, 4);
        return;
    // Narrowing drops low bits: red 135 is stored as 16 and reads back as 132. A value that came
    // from Expand returns to the same stored bits.
    case D3DFMT_R5G6B5: w16 = (uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); std::memcpy(p, &w16, 2); return;
    case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5:
        // One bit of alpha, set from 128 upwards. X1R5G5B5 stores it too, but the reader ignores
        // it.
        w16 = (uint16_t)((a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        std::memcpy(p, &w16, 2);
        return;
    case D3DFMT_A4R4G4B4: w16 = (uint16_t)((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4); std::memcpy(p, &w16, 2); return;
    case D3DFMT_R32F: {
        float v = r / 255.0f;
        std::memcpy(p, &v, 4);
        return;
    }
    case D3DFMT_A8: p[0] = (uint8_t)a; return;
    // The weights add up to 256, so greys keep their value and white stays 255.
    case D3DFMT_L8: p[0] = (uint8_t)((r * 77 + g * 150 + b * 29) >> 8); return;
    default: return;
    }
}

