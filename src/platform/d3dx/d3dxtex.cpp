// Textures from DDS images in memory.
//
// A DDS image is the word "DDS ", a 124-byte header (size, flags, height,
// width, pitch or linear size, depth, level count, 11 reserved words, a
// 32-byte pixel format, four caps words and a reserved word), then the
// levels: for a cube map each face in the order +X, -X, +Y, -Y, +Z, -Z with
// its whole chain. Level sizes follow from the format: 4 x 4 blocks of 8
// bytes (DXT1) or 16 (DXT2 to DXT5), otherwise tight rows of whole bytes.
//
// The reader refuses (D3DXERR_INVALIDDATA) a header that lies about its own
// size, an unknown pixel format, a volume, a cube map without all six faces,
// more levels than the chain can have, and any image shorter than the levels
// it announces: no byte past the given size is read.
#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx.h"

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// The first byte of level data, at offset 128.
constexpr uint32_t kImageStart = 4 + kHeaderSize;

constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
// Six bits, one per face; DdsParse wants all of them set.
constexpr uint32_t DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// Copied straight out of the file's bytes, so the order and width of the fields are the file
// format. The size check below catches added or widened fields, but not two that are swapped.
struct DdsPixelFormat {
    uint32_t size;
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bitCount;
    uint32_t rMask, gMask, bMask, aMask;
};
static_assert(sizeof(DdsPixelFormat) == kPixelFormatSize, "DDS pixel format layout");

struct DdsHeader {
    uint32_t size;
    uint32_t flags;
    uint32_t height;
    uint32_t width;
    uint32_t pitchOrLinearSize;
    uint32_t depth;
    uint32_t mipMapCount;
    uint32_t reserved1[11];
    DdsPixelFormat pf;
    uint32_t caps, caps2, caps3, caps4;
    uint32_t reserved2;
};
static_assert(sizeof(DdsHeader) == kHeaderSize, "DDS header layout");

// One uncompressed layout. FormatOf wants flags, bits and all four masks to match exactly; a zero
// in a means the format has no alpha.
struct MaskFormat {
    uint32_t flags;  // DDPF_RGB, DDPF_LUMINANCE or DDPF_ALPHA
    uint32_t bits;
    uint32_t r, g, b, a;
    D3dFormat format;
};

// No two rows agree in kind, bit count and all masks, so their order does not matter. A new row
// has to stay distinct too, or the earlier one wins.
const MaskFormat kMaskFormats[] = {
    {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {DDPF_RGB, 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    {DDPF_RGB, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
    {DDPF_RGB, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, D3DFMT_A2R10G10B10},
    {DDPF_RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
    {DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {DDPF_RGB, 16, 0xE0, 0x1C, 0x3, 0xFF00, D3DFMT_A8R3G3B2},
    {DDPF_RGB, 8, 0xE0, 0x1C, 0x3, 0, D3DFMT_R3G3B2},
    {DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0, D3DFMT_L16},
    {DDPF_LUMINANCE, 16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {DDPF_LUMINANCE, 8, 0xF, 0, 0, 0xF0, D3DFMT_A4L4},
    {DDPF_ALPHA, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
};

// Formats a four-character code may name directly by their number.
const D3dFormat kNumberedFormats[] = {
    D3DFMT_A16B16G16R16, D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F,
    D3DFMT_R32F,         D3DFMT_G32R32F, D3DFMT_A32B32G32R32F,
};

// Maps a file's pixel format to a D3dFormat, or to D3DFMT_UNKNOWN, which DdsParse turns into an
// error. A four-character code takes precedence: when its flag is set, the masks are not looked
// at.
D3dFormat FormatOf(const DdsPixelFormat& pf) {
    if (pf.flags & DDPF_FOURCC) {
        switch (pf.fourCC) {
        case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
            // The enumerators of the DXT formats are the four-character codes themselves, so a
            // cast is enough.
            return (D3dFormat)pf.fourCC;
        default:
            for (D3dFormat f : kNumberedFormats)
                if (pf.fourCC == (uint32_t)f) return f;
            return D3DFMT_UNKNOWN;
        }
    }
    // The three kind bits are compared together, so a header that sets none or two of them matches
    // no row.
    uint32_t kind = pf.flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA);
    // The alpha mask counts when a flag announces alpha. A 32-bit image with aMask 0xFF000000 but
    // no such flag therefore matches D3DFMT_X8R8G8B8 and not D3DFMT_A8R8G8B8.
    uint32_t a = (pf.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? pf.aMask : 0;
    for (const MaskFormat& m : kMaskFormats) {
        if (m.flags == kind && m.bits == pf.bitCount && m.r == pf.rMask && m.g == pf.gMask && m.b == pf.bMask &&
            m.a == a)
            return m.format;
    }
    return D3DFMT_UNKNOWN;
}

// What DdsParse learned from a valid image. Nothing is copied: levelData points into the caller's
// memory, which has to outlive this struct.
struct DdsImage {
    D3dFormat format;
    uint32_t width, height, levels;
    bool cube;
    const uint8_t* levelData;  // first level of the first face
    uint64_t faceSize;         // bytes of one face's chain
};

// Bytes of a chain of levels stored back to back. For DXT1 at 8 x 8 with four levels that is 32 +
// 8 + 8 + 8 = 56, since the levels below 4 x 4 still take a whole block. The sum is 64-bit because
// 65536 x 65536 pixels of 16 bytes are already 2^36 bytes.
uint64_t ChainSize(D3dFormat f, uint32_t w, uint32_t h, uint32_t levels) {
    uint64_t n = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        n += D3dFormatLevelSize(f, w, h);
        // Each side halves on its own and stops at 1, so 8 x 2 goes on as 4 x 1, 2 x 1, 1 x 1. The
        // loaders step their sizes the same way and must stay in line with this.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return n;
}

// Checks the whole image before writing to out, so out is left untouched on failure. The loaders
// rely on it: they copy levels without any bounds check of their own.
D3dResult DdsParse(const void* data, uint32_t size, DdsImage* out) {
    if (!data || !out) return D3DERR_INVALIDCALL;
    // Has to come before the copies below, and it also keeps size - kImageStart from wrapping
    // further down.
    if (size < kImageStart) return D3DXERR_INVALIDDATA;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t magic;
    // Copied rather than cast, because the caller's pointer may have any alignment. The fields are
    // taken in host byte order, which suits a little-endian machine.
    std::memcpy(&magic, bytes, 4);
    DdsHeader h;
    std::memcpy(&h, bytes + 4, sizeof h);
    if (magic != kMagic || h.size != kHeaderSize || h.pf.size != kPixelFormatSize) return D3DXERR_INVALIDDATA;
    if ((h.flags & DDSD_DEPTH) || (h.caps2 & DDSCAPS2_VOLUME)) return D3DXERR_INVALIDDATA;
    // The upper limit keeps the size sums well inside 64 bits.
    if (h.width == 0 || h.height == 0 || h.width > 0x10000 || h.height > 0x10000) return D3DXERR_INVALIDDATA;
    D3dFormat f = FormatOf(h.pf);
    if (f == D3DFMT_UNKNOWN || D3dFormatBitsPerPixel(f) == 0) return D3DXERR_INVALIDDATA;
    // The count is believed if its flag is set and it is not zero; otherwise the image has one
    // level.
    uint32_t levels = (h.flags & DDSD_MIPMAPCOUNT) && h.mipMapCount ? h.mipMapCount : 1;
    // An 8 x 8 image, for example, can have at most four levels: 8, 4, 2 and 1.
    if (levels > D3dFullMipCount(h.width, h.height)) return D3DXERR_INVALIDDATA;
    bool cube = (h.caps2 & DDSCAPS2_CUBEMAP) != 0;
    // Faces must be square, as the cube loader uses the width for both sides.
    if (cube && ((h.caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES || h.width != h.height))
        return D3DXERR_INVALIDDATA;
    // Computed from format and size; the header's own pitch field is not consulted.
    uint64_t face = ChainSize(f, h.width, h.height, levels);
    uint64_t need = face * (cube ? D3D_CUBE_FACES : 1);
    // Extra bytes after the last level are accepted. The 56-byte DXT1 chain as a cube map needs 6
    // x 56 = 336 bytes, so size must be at least 464.
    if (need > (uint64_t)size - kImageStart) return D3DXERR_INVALIDDATA;
    out->format = f;
    out->width = h.width;
    out->height = h.height;
    out->levels = levels;
    out->cube = cube;
    out->levelData = bytes + kImageStart;
    out->faceSize = face;
    return D3D_OK;
}

// Copies one level's rows into a locked rectangle whose pitch may be wider.
void CopyLevel(const D3dLockedRect& lr, const uint8_t* src, D3dFormat f, uint32_t w, uint32_t h) {
    // Length of a row in the image, where rows are packed without padding. For a block format a
    // row is a row of blocks: 16 x 16 in DXT1 is 4 rows of 32 bytes. Padding in the target is not
    // written.
    uint32_t pitch = D3dFormatPitch(f, w);
    uint32_t rows = D3dFormatRows(f, h);
    uint8_t* dst = static_cast<uint8_t*>(lr.bits);
    for (uint32_t y = 0; y < rows; ++y) std::memcpy(dst + (size_t)y * lr.pitch, src + (size_t)y * pitch, pitch);
}

// Values by which a caller leaves a size or level count to the image. All of them mean the image's
// own value: nothing is rounded to a power of two.
bool IsDefault(uint32_t v) { return v == 0 || v == D3DX_DEFAULT || v == D3DX_DEFAULT_NONPOW2 || v == D3DX_FROM_FILE; }

// Describes the image as stored, whatever the caller asked for. The depth is 1 because DdsParse
// refuses volumes.
void FillInfo(const DdsImage& img, D3dxImageInfo* info) {
    info->width = img.width;
    info->height = img.height;
    info->depth = 1;
    info->mipLevels = img.levels;
    info->format = img.format;
    info->resourceType = img.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
    info->imageFileFormat = D3DXIFF_DDS;
}

// There is no reference count: the first Release deletes the object, and pointers from
// GetBufferPointer end with it.
class Buffer final : public D3dxBuffer {
public:
    std::vector<uint8_t> bytes;
    void* GetBufferPointer() override { return bytes.data(); }
    uint32_t GetBufferSize() override { return (uint32_t)bytes.size(); }
    uint32_t Release() override {
        delete this;
        return 0;
    }
};

}  // namespace

// The bytes start as zero. The caller owns the buffer and releases it once.
D3dResult D3dxCreateBuffer(uint32_t size, D3dxBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    Buffer* b = new Buffer;
    b->bytes.assign(size, 0);
    *buffer = b;
    return D3D_OK;
}

// With a null info this just validates the image. On failure info is not written.
D3dResult D3dxGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3dxImageInfo* info) {
    DdsImage img;
    D3dResult r = DdsParse(data, size, &img);
    if (r != D3D_OK) return r;
    if (info) FillInfo(img, info);
    return D3D_OK;
}

// Loads the image exactly as stored. A request that would need scaling, conversion or colour
// keying gets D3DERR_NOTAVAILABLE, while a bad image gets D3DXERR_INVALIDDATA. The unnamed
// parameters are ignored. The result pointer is cleared early and set last, so after a failure
// past that point the caller holds null.
D3dResult D3dxCreateTextureFromFileInMemoryEx(D3d9Device* device, const void* data, uint32_t size, uint32_t width,
                                              uint32_t height, uint32_t mipLevels, uint32_t usage, D3dFormat format,
                                              D3dPool pool, uint32_t, uint32_t, uint32_t colourKey,
                                              D3dxImageInfo* srcInfo, void*, D3d9Texture** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    DdsImage img;
    D3dResult r = DdsParse(data, size, &img);
    if (r != D3D_OK) return r;
    if (img.cube) return D3DXERR_INVALIDDATA;  // a cube map is not a plain texture
    if ((!IsDefault(width) && width != img.width) || (!IsDefault(height) && height != img.height) ||
        (format != D3DFMT_UNKNOWN && (uint32_t)format != D3DX_FROM_FILE && format != img.format) || colourKey != 0)
        return D3DERR_NOTAVAILABLE;
    // Zero means as many levels as the image has; none are generated. A smaller number loads the
    // top of the chain: with 3 of 9 levels the first three are copied.
    uint32_t levels = IsDefault(mipLevels) ? img.levels : mipLevels;
    if (levels > img.levels) return D3DERR_NOTAVAILABLE;
    // Direct3D 9 does not let a texture in the default pool be locked unless it is dynamic, and
    // the copy below works through locks.
    if (pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC)) return D3DERR_NOTAVAILABLE;
    D3d9Texture* t = nullptr;
    r = device->CreateTexture(img.width, img.height, levels, usage, img.format, pool, &t, nullptr);
    if (r != D3D_OK) return r;
    const uint8_t* src = img.levelData;
    uint32_t w = img.width, h = img.height;
    for (uint32_t i = 0; i < levels; ++i) {
        D3dLockedRect lr{};
        r = t->LockRect(i, &lr, nullptr, 0);
        if (r != D3D_OK) {
            t->Release();
            return r;
        }
        CopyLevel(lr, src, img.format, w, h);
        t->UnlockRect(i);
        // Advances by the size in the image, not by the locked pitch, which may be wider.
        src += D3dFormatLevelSize(img.format, w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    if (srcInfo) FillInfo(img, srcInfo);
    *texture = t;
    return D3D_OK;
}

// The managed pool is lockable, so it passes the pool check above.
D3dResult D3dxCreateTextureFromFileInMemory(D3d9Device* device, const void* data, uint32_t size,
                                            D3d9Texture** texture) {
    return D3dxCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

D3dResult D3dxCreateCubeTextureFromFileInMemory(D3d9Device* device, const void* data, uint32_t size,
                                                D3d9CubeTexture** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    DdsImage img;
    D3dResult r = DdsParse(data, size, &img);
    if (r != D3D_OK) return r;
    if (!img.cube) return D3DXERR_INVALIDDATA;
    D3d9CubeTexture* c = nullptr;
    r = device->CreateCubeTexture(img.width, img.levels, 0, img.format, D3DPOOL_MANAGED, &c, nullptr);
    if (r != D3D_OK) return r;
    const uint8_t* src = img.levelData;
    // One running pointer suffices, because the image stores each face's whole chain in the order
    // of the face numbers.
    for (uint32_t face = 0; face < D3D_CUBE_FACES; ++face) {
        // Starts again at full size for each face, while src carries on.
        uint32_t w = img.width;
        for (uint32_t i = 0; i < img.levels; ++i) {
            D3dLockedRect lr{};
            r = c->LockRect((D3dCubeFace)face, i, &lr, nullptr, 0);
            if (r != D3D_OK) {
                c->Release();
                return r;
            }
            CopyLevel(lr, src, img.format, w, w);
            c->UnlockRect((D3dCubeFace)face, i);
            src += D3dFormatLevelSize(img.format, w, w);
            w = w > 1 ? w / 2 : 1;
        }
    }
    *texture = c;
    return D3D_OK;
}

// Writes a surface, or a rectangle of it, as a 24-bit BMP into a new buffer that the caller
// releases. Alpha is dropped. Other file formats, and surfaces whose pixels cannot be converted,
// give D3DERR_NOTAVAILABLE.
D3dResult D3dxSaveSurfaceToFileInMemory(D3dxBuffer** out, D3dxImageFileFormat format, D3d9Surface* surface,
                                        const void*, const D3dRect* sourceRect) {
    if (!out || !surface) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (format != D3DXIFF_BMP) return D3DERR_NOTAVAILABLE;
    D3dSurfaceDesc desc{};
    D3dResult r = surface->GetDesc(&desc);
    if (r != D3D_OK) return r;
    if (!D3dFormatConvertible(desc.format)) return D3DERR_NOTAVAILABLE;
    D3dRect rect = sourceRect ? *sourceRect : D3dRect{0, 0, (int32_t)desc.width, (int32_t)desc.height};
    // Negative and empty rectangles are ruled out first. After that right and bottom are positive,
    // so the casts to unsigned cannot wrap.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        (uint32_t)rect.right > desc.width || (uint32_t)rect.bottom > desc.height)
        return D3DERR_INVALIDCALL;
    uint32_t w = (uint32_t)(rect.right - rect.left), h = (uint32_t)(rect.bottom - rect.top);
    // BMP rows are padded to a multiple of four bytes: 5 pixels are 15 bytes and take 16, while 4
    // pixels take exactly 12.
    uint32_t rowBytes = (w * 3 + 3) & ~3u;
    uint64_t imageSize = (uint64_t)rowBytes * h;
    // The 54 bytes are the 14-byte file header plus the 40-byte info header. The limit keeps the
    // file size within a signed 32-bit value.
    if (imageSize + 54 > 0x7FFFFFFF) return D3DERR_INVALIDCALL;
    D3dLockedRect lr{};
    // The locked pointer refers to the rectangle's top left corner, so the loops below count from
    // zero.
    r = surface->LockRect(&lr, &rect, D3DLOCK_READONLY);
    if (r != D3D_OK) return r;
    Buffer* b = new Buffer;
    // The zero fill also supplies the row padding and the header fields that are not set below.
    b->bytes.assign((size_t)imageSize + 54, 0);
    uint8_t* p = b->bytes.data();
    // Stored through memcpy because offsets such as 2 are not aligned for a 32-bit write.
    auto put32 = [](uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); };
    auto put16 = [](uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); };
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, (uint32_t)imageSize + 54);
    put32(p + 10, 54);
    put32(p + 14, 40);
    put32(p + 18, w);
    put32(p + 22, h);  // positive: rows bottom-up
    put16(p + 26, 1);
    put16(p + 28, 24);
    put32(p + 34, (uint32_t)imageSize);
    uint32_t bpp = D3dFormatBitsPerPixel(desc.format) / 8;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = static_cast<const uint8_t*>(lr.bits) + (size_t)y * lr.pitch;
        // Turns the picture over: with h = 3, surface row 0 goes to file row 2.
        uint8_t* dst = p + 54 + (size_t)(h - 1 - y) * rowBytes;
        for (uint32_t x = 0; x < w; ++x) {
            // Comes back with blue in the low byte, then green and red, which is the byte order
            // BMP wants: 0xFF112233 is stored as 33 22 11.
            uint32_t c = D3dPixelRead(desc.format, src + (size_t)x * bpp);
            dst[x * 3 + 0] = (uint8_t)c;
            dst[x * 3 + 1] = (uint8_t)(c >> 8);
            dst[x * 3 + 2] = (uint8_t)(c >> 16);
        }
    }
    surface->UnlockRect();
    *out = b;
    return D3D_OK;
}
