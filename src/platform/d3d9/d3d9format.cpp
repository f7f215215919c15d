// Format facts: bits per pixel, row pitch and level sizes, shared by the
// device backends and the image loaders. Compressed formats are counted in
// 4 x 4 blocks of 8 (DXT1) or 16 bytes (DXT2 to DXT5).
#include "platform/d3d9/d3d9.h"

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
    case D3DFMT_DXT1:
        return 4;
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 8;
    default:
        return 0;
    }
}

uint32_t D3dFormatPitch(D3dFormat format, uint32_t width) {
    if (D3dFormatIsCompressed(format)) {
        uint32_t blocks = (width + 3) / 4;
        return blocks * (format == D3DFMT_DXT1 ? 8u : 16u);
    }
    return (uint32_t)(((uint64_t)width * D3dFormatBitsPerPixel(format) + 7) / 8);
}

uint32_t D3dFormatRows(D3dFormat format, uint32_t height) {
    return D3dFormatIsCompressed(format) ? (height + 3) / 4 : height;
}

uint64_t D3dFormatLevelSize(D3dFormat format, uint32_t width, uint32_t height) {
    return (uint64_t)D3dFormatPitch(format, width) * D3dFormatRows(format, height);
}

uint32_t D3dFullMipCount(uint32_t width, uint32_t height) {
    uint32_t n = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++n;
    }
    return n;
}
