// Device formats in GL terms. The device's memory layouts are little-endian
// words with the first-named channel in the high bits (A8R8G8B8 is the bytes
// B, G, R, A), which GL reads as BGRA with the reversed packed types. One-
// and two-channel formats live in red (and green) with a swizzle that gives
// what the device samples: L8 as (l, l, l, 1), A8 as (0, 0, 0, a), R32F and
// the other red formats with green and blue 1 as the device fills them.
// The DXT formats are the S3TC ones; the premultiplied DXT2 and DXT4 are
// stored like DXT3 and DXT5, as the device only marks them.
#include <cstring>

#include "platform/d3d9/d3d9gl.h"

namespace d3d9gl {

namespace {

// Fields not set here, such as the swizzle and the flags, keep the initial values GlFormat gives
// them.
GlFormat Make(GLenum internal, GLenum format, GLenum type, uint32_t bpp) {
    GlFormat f;
    f.internal = internal;
    f.format = format;
    f.type = type;
    f.bytesPerPixel = bpp;
    return f;
}

// Works on a copy and returns it, so it can wrap a Make call. Each argument names what the program
// sees in that channel: for L8 a byte of 255 in red reads as (1, 1, 1, 1).
GlFormat Swizzled(GlFormat f, GLint r, GLint g, GLint b, GLint a) {
    f.swizzle[0] = r;
    f.swizzle[1] = g;
    f.swizzle[2] = b;
    f.swizzle[3] = a;
    return f;
}

// Format, type and pixel size stay unset, because compressed uploads pass only the internal format
// and a byte count.
GlFormat Compressed(GLenum internal) {
    GlFormat f;
    f.internal = internal;
    f.compressed = true;
    return f;
}

// The stencil flag decides later whether the surface is attached as depth and stencil together and
// whether stencil states and clears take effect.
GlFormat Depth(GLenum internal, GLenum format, GLenum type, uint32_t bpp, bool stencil) {
    GlFormat f = Make(internal, format, type, bpp);
    f.depth = true;
    f.stencil = stencil;
    return f;
}

}  // namespace

// Returns false for a format with no GL counterpart and leaves *out untouched; creating a surface
// or texture then fails.
bool GlFormatFor(D3dFormat format, GlFormat* out) {
    GlFormat f;
    switch (format) {
    // The reversed type puts the first component in the lowest bits, so BGRA means blue in bits 0
    // to 7 and alpha in 24 to 31: 0xFF0000FF is opaque blue.
    case D3DFMT_A8R8G8B8: f = Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4); break;
    // An internal format without alpha drops the unused byte, so sampling gives alpha 1 whatever
    // that byte holds.
    case D3DFMT_X8R8G8B8: f = Make(GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4); break;
    case D3DFMT_A8B8G8R8: f = Make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4); break;
    case D3DFMT_X8B8G8R8: f = Make(GL_RGB8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4); break;
    case D3DFMT_R8G8B8: f = Make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3); break;
    // Not a reversed type: the first component takes the high bits, so 0xF800 is full red.
    case D3DFMT_R5G6B5: f = Make(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2); break;
    case D3DFMT_X1R5G5B5: f = Make(GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); break;
    case D3DFMT_A1R5G5B5: f = Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2); break;
    case D3DFMT_A4R4G4B4: f = Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2); break;
    case D3DFMT_X4R4G4B4: f = Make(GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2); break;
    case D3DFMT_R3G3B2: f = Make(GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1); break;
    case D3DFMT_A2B10G10R10: f = Make(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4); break;
    case D3DFMT_A2R10G10B10: f = Make(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4); break;
    case D3DFMT_G16R16: f = Swizzled(Make(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4), GL_RED, GL_GREEN, GL_ONE, GL_ONE); break;
    case D3DFMT_A16B16G16R16: f = Make(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8); break;
    case D3DFMT_L8: f = Swizzled(Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1), GL_RED, GL_RED, GL_RED, GL_ONE); break;
    // The one stored channel is red, and the swizzle moves it to alpha. A8L8 below does the same
    // with green, since its low byte is luminance and its high byte alpha.
    case D3DFMT_A8: f = Swizzled(Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED); break;
    case D3DFMT_A8L8: f = Swizzled(Make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2), GL_RED, GL_RED, GL_RED, GL_GREEN); break;
    case D3DFMT_L16: f = Swizzled(Make(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2), GL_RED, GL_RED, GL_RED, GL_ONE); break;
    // A signed format: a byte of 127 reads as 1.0 and one of -127 as -1.0.
    case D3DFMT_V8U8: f = Swizzled(Make(GL_RG8_SNORM, GL_RG, GL_BYTE, 2), GL_RED, GL_GREEN, GL_ONE, GL_ONE); break;
    case D3DFMT_Q8W8V8U8: f = Make(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4); break;
    case D3DFMT_V16U16: f = Swizzled(Make(GL_RG16_SNORM, GL_RG, GL_SHORT, 4), GL_RED, GL_GREEN, GL_ONE, GL_ONE); break;
    case D3DFMT_R16F: f = Swizzled(Make(GL_R16F, GL_RED, GL_HALF_FLOAT, 2), GL_RED, GL_ONE, GL_ONE, GL_ONE); break;
    case D3DFMT_G16R16F: f = Swizzled(Make(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4), GL_RED, GL_GREEN, GL_ONE, GL_ONE); break;
    case D3DFMT_A16B16G16R16F: f = Make(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8); break;
    case D3DFMT_R32F: f = Swizzled(Make(GL_R32F, GL_RED, GL_FLOAT, 4), GL_RED, GL_ONE, GL_ONE, GL_ONE); break;
    case D3DFMT_G32R32F: f = Swizzled(Make(GL_RG32F, GL_RG, GL_FLOAT, 8), GL_RED, GL_GREEN, GL_ONE, GL_ONE); break;
    case D3DFMT_A32B32G32R32F: f = Make(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16); break;
    // These two go to GL as 32-bit pixels, so the values here describe the expanded form, not the
    // device's own layout. The expand flag tells GlSurfaceUpload to run GlFormatExpand first.
    case D3DFMT_A4L4:
    case D3DFMT_A8R3G3B2:
        f = Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4);
        f.expand = true;
        break;
    // The RGBA variant is used so that DXT1 blocks with transparent texels keep their one-bit
    // alpha.
    case D3DFMT_DXT1: f = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT); break;
    case D3DFMT_DXT2: case D3DFMT_DXT3: f = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT); break;
    case D3DFMT_DXT4: case D3DFMT_DXT5: f = Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT); break;
    case D3DFMT_D16: case D3DFMT_D16_LOCKABLE:
        f = Depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, false);
        break;
    case D3DFMT_D32: f = Depth(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false); break;
    case D3DFMT_D32F_LOCKABLE: f = Depth(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4, false); break;
    case D3DFMT_D24X8: f = Depth(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, false); break;
    // Formats with stencil share one GL format, which packs depth into the high 24 bits and
    // stencil into the low 8.
    case D3DFMT_D24S8: case D3DFMT_D24FS8: case D3DFMT_D24X4S4: case D3DFMT_D15S1:
        f = Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, true);
        break;
    default: return false;
    }
    *out = f;
    return true;
}

// Reads rows srcPitch apart and writes them without gaps, four bytes per pixel, so the result can
// be uploaded as A8R8G8B8. The source must hold height rows of that pitch. Only the two formats
// marked expand belong here: anything other than A4L4 is read as A8R3G3B2.
void GlFormatExpand(D3dFormat format, const uint8_t* src, uint32_t srcPitch, uint32_t width, uint32_t height,
                    std::vector<uint8_t>* out) {
    out->resize((size_t)width * height * 4);
    uint8_t* o = out->data();
    // Scales an n-bit value to 0..255 with rounding. Four bits with value 7 give (7 * 255 + 7) /
    // 15 = 119, and the largest value always gives 255.
    auto bits = [](uint32_t v, uint32_t n) { return (uint8_t)((v * 255 + ((1u << n) - 1) / 2) / ((1u << n) - 1)); };
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = src + (size_t)y * srcPitch;
        for (uint32_t x = 0; x < width; ++x, o += 4) {
            uint8_t r, g, b, a;
            if (format == D3DFMT_A4L4) {
                // Luminance is the low half and alpha the high half: 0xF7 becomes grey 119 with
                // alpha 255.
                uint8_t v = row[x];
                r = g = b = bits(v & 15, 4);
                a = bits(v >> 4, 4);
            } else {  // A8R3G3B2
                uint16_t v;
                // Copied byte by byte because a row need not be aligned for 16-bit reads. The word
                // 0x80E3 splits into alpha 0x80, red 7, green 0 and blue 3, so red and blue expand
                // to 255.
                std::memcpy(&v, row + x * 2, 2);
                a = (uint8_t)(v >> 8);
                r = bits((v >> 5) & 7, 3);
                g = bits((v >> 2) & 7, 3);
                b = bits(v & 3, 2);
            }
            // Blue goes first to match the BGRA upload format chosen in GlFormatFor.
            o[0] = b;
            o[1] = g;
            o[2] = r;
            o[3] = a;
        }
    }
}

}  // namespace d3d9gl
