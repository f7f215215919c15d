// The headless backend.
//
// Its adapter, modes, identity and capabilities come from a description
// tests set (D3dHeadlessSetDesc). Every surface, level and face keeps its
// pixels in ordinary memory. Nothing is rasterised: draws are counted by the
// device, while clears, stretches, render-target read-back and locks work on
// the stored pixels, so a capture of a cleared target reads back its colour.
// A clear of a whole surface is only noted (the surface's pending fill) and
// written out when the pixels are next used: a lock, a stretch or a copy
// from or to it, a read-back, a clear of part of it. A frame's clears of
// colour, depth and stencil thus cost nothing unless someone looks, and a
// depth clear that keeps the stencil of a surface cleared whole before
// stays a pending fill. A discarding buffer lock hands out the buffer's old
// bytes; like a new buffer's, they are undefined until the caller writes
// them, as on the real device. Devices keep a call log when asked
// (D3dHeadlessKeepCallLogs).
#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d9device.h"

namespace d3d9dev {

D3dHeadlessDesc g_desc;
bool g_descSet;

namespace {

int HeadlessAdapterDescribe(D3dHeadlessDesc* desc) {
    *desc = g_descSet ? g_desc : D3dHeadlessDefaultDesc();
    return 1;
}

D3dResult HeadlessDeviceCreate(DvDevice*, void*) { return D3D_OK; }
void HeadlessDeviceDestroy(DvDevice*) {}
D3dResult HeadlessDeviceReset(DvDevice*) { return D3D_OK; }
int HeadlessDeviceLost(DvDevice*) { return 0; }
D3dResult HeadlessPresent(DvDevice*, const D3dRect*, const D3dRect*) { return D3D_OK; }
void HeadlessGammaSet(DvDevice*, const D3dGammaRamp*) {}

// A new surface's pixels are zero, written out only when first used.
void Allocate(DvSurface* s) {
    s->bits.resize(s->LevelBytes());
    s->fillPending = true;
    std::memset(s->fillPixel, 0, sizeof s->fillPixel);
}

int HeadlessObjectCreate(DvDevice*, DvObj* o) {
    switch (o->kind) {
    case DV_SURFACE: Allocate(static_cast<DvSurface*>(o)); break;
    case DV_TEXTURE:
        for (DvSurface* s : static_cast<DvTexture*>(o)->levels) Allocate(s);
        break;
    case DV_CUBE:
        for (DvSurface* s : static_cast<DvCube*>(o)->faces) Allocate(s);
        break;
    default: break;
    }
    return 1;
}

void HeadlessObjectDestroy(DvDevice*, DvObj*) {}
void HeadlessSurfaceLock(DvDevice*, DvSurface* s, uint32_t) { DvHeadlessSettle(s); }
void HeadlessSurfaceUnlock(DvDevice*, DvSurface*) {}

void HeadlessBufferLock(DvDevice*, DvBuffer*, uint32_t) {}

void HeadlessBufferUnlock(DvDevice*, DvBuffer*) {}

// Fills the area with one pixel of bpp bytes (1, 2 or 4): the first row is
// written word by word, the others are copies of it, and an area as wide as
// a surface without padding is one block.
void FillArea(DvSurface* s, const D3dRect& a, const uint8_t* pixel, uint32_t bpp) {
    const size_t width = (size_t)(a.right - a.left), rows = (size_t)(a.bottom - a.top);
    uint8_t* first = s->bits.data() + (size_t)a.top * s->pitch + (size_t)a.left * bpp;
    size_t rowBytes = width * bpp;
    size_t copies = rows - 1;
    if (rowBytes == s->pitch) {  // the rows touch: one fill
        rowBytes *= rows;
        copies = 0;
    }
    bool sameBytes = true;
    for (uint32_t i = 1; i < bpp; ++i) sameBytes = sameBytes && pixel[i] == pixel[0];
    if (sameBytes) {
        std::memset(first, pixel[0], rowBytes);
    } else if (bpp == 2) {
        uint16_t w;
        std::memcpy(&w, pixel, 2);
        for (size_t i = 0; i < rowBytes / 2; ++i) std::memcpy(first + 2 * i, &w, 2);
    } else {
        uint32_t w;
        std::memcpy(&w, pixel, 4);
        for (size_t i = 0; i < rowBytes / 4; ++i) std::memcpy(first + 4 * i, &w, 4);
    }
    for (size_t y = 1; y <= copies; ++y) std::memcpy(first + y * s->pitch, first, rowBytes);
}

bool Whole(const DvSurface* s, const D3dRect& a) {
    return a.left == 0 && a.top == 0 && (uint32_t)a.right == s->width && (uint32_t)a.bottom == s->height;
}

// Fills the area with one pixel: a whole surface only notes it.
void Fill(DvSurface* s, const D3dRect& a, const uint8_t* pixel, uint32_t bpp) {
    if (Whole(s, a)) {
        s->fillPending = true;
        std::memcpy(s->fillPixel, pixel, bpp);
        return;
    }
    DvHeadlessSettle(s);
    FillArea(s, a, pixel, bpp);
}

void HeadlessClear(DvDevice* d, const D3dRect* area, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    if (flags & D3DCLEAR_TARGET) {
        for (DvSurface* s : d->targets) {
            if (!s || !D3dFormatConvertible(s->format)) continue;
            uint8_t pixel[4] = {};
            D3dPixelWrite(s->format, pixel, colour);
            Fill(s, *area, pixel, D3dFormatBitsPerPixel(s->format) / 8);
        }
    }
    if (!(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return;
    DvSurface* s = d->depth;
    const uint32_t bpp = D3dFormatBitsPerPixel(s->format) / 8;
    if (bpp == 2) {  // 16-bit depth: only its depth is cleared
        if (!(flags & D3DCLEAR_ZBUFFER)) return;
        const uint16_t w = (uint16_t)(z * 65535.0f);
        Fill(s, *area, (const uint8_t*)&w, 2);
        return;
    }
    if (bpp != 4) return;
    // 24 bits of depth over 8 of stencil: what is not cleared is kept.
    uint32_t value = 0, keep = 0xFFFFFFFFu;
    if (flags & D3DCLEAR_ZBUFFER) {
        value |= (uint32_t)(z * 16777215.0f) << 8;
        keep &= 0xFFu;
    }
    if (flags & D3DCLEAR_STENCIL) {
        value |= stencil & 0xFF;
        keep &= ~0xFFu;
    }
    if (keep != 0 && s->fillPending && Whole(s, *area)) {
        // Every pixel holds the pending word: the kept part is known.
        uint32_t w;
        std::memcpy(&w, s->fillPixel, 4);
        value |= w & keep;
        keep = 0;
    }
    if (keep == 0) {
        Fill(s, *area, (const uint8_t*)&value, 4);
        return;
    }
    DvHeadlessSettle(s);
    const size_t width = (size_t)(area->right - area->left);
    for (int32_t y = area->top; y < area->bottom; ++y) {
        uint8_t* row = s->bits.data() + (size_t)y * s->pitch + (size_t)area->left * 4;
        for (size_t x = 0; x < width; ++x) {
            uint32_t w;
            std::memcpy(&w, row + 4 * x, 4);
            w = (w & keep) | value;
            std::memcpy(row + 4 * x, &w, 4);
        }
    }
}

void HeadlessStretchRect(DvDevice*, DvSurface* s, const D3dRect* srcRect, DvSurface* d, const D3dRect* dstRect,
                         D3dTextureFilter filter) {
    DvHeadlessSettle(s);
    DvHeadlessSettle(d);
    const D3dRect& sr = *srcRect;
    const D3dRect& dr = *dstRect;
    uint32_t sw = (uint32_t)(sr.right - sr.left), sh = (uint32_t)(sr.bottom - sr.top);
    uint32_t dw = (uint32_t)(dr.right - dr.left), dh = (uint32_t)(dr.bottom - dr.top);
    uint32_t sb = D3dFormatBitsPerPixel(s->format) / 8, db = D3dFormatBitsPerPixel(d->format) / 8;
    auto at = [&](uint32_t x, uint32_t y) {
        return D3dPixelRead(s->format, s->bits.data() + (size_t)(sr.top + y) * s->pitch + (size_t)(sr.left + x) * sb);
    };
    for (uint32_t y = 0; y < dh; ++y) {
        for (uint32_t x = 0; x < dw; ++x) {
            uint32_t c;
            if (filter == D3DTEXF_LINEAR && (sw != dw || sh != dh)) {
                float fx = ((float)x + 0.5f) * (float)sw / (float)dw - 0.5f;
                float fy = ((float)y + 0.5f) * (float)sh / (float)dh - 0.5f;
                fx = fx < 0 ? 0 : fx;
                fy = fy < 0 ? 0 : fy;
                uint32_t x0 = (uint32_t)fx, y0 = (uint32_t)fy;
                uint32_t x1 = x0 + 1 < sw ? x0 + 1 : x0, y1 = y0 + 1 < sh ? y0 + 1 : y0;
                float tx = fx - (float)x0, ty = fy - (float)y0;
                uint32_t c00 = at(x0, y0), c10 = at(x1, y0), c01 = at(x0, y1), c11 = at(x1, y1);
                c = 0;
                for (int sh8 = 0; sh8 < 32; sh8 += 8) {
                    float v = (float)((c00 >> sh8) & 0xFF) * (1 - tx) * (1 - ty) +
                              (float)((c10 >> sh8) & 0xFF) * tx * (1 - ty) +
                              (float)((c01 >> sh8) & 0xFF) * (1 - tx) * ty + (float)((c11 >> sh8) & 0xFF) * tx * ty;
                    c |= (uint32_t)(v + 0.5f) << sh8;
                }
            } else {
                c = at((uint32_t)((uint64_t)x * sw / dw), (uint32_t)((uint64_t)y * sh / dh));
            }
            D3dPixelWrite(d->format, d->bits.data() + (size_t)(dr.top + y) * d->pitch + (size_t)(dr.left + x) * db, c);
        }
    }
}

void HeadlessRenderTargetData(DvDevice*, DvSurface* target, DvSurface* dest) {
    DvHeadlessSettle(target);
    dest->fillPending = false;
    dest->bits = target->bits;
}

void HeadlessDraw(DvDevice*, const D3dDrawCall*) {}

bool HeadlessReadBackBuffer(DvDevice* d, std::vector<uint32_t>* pixels) {
    DvSurface* s = d->backBuffer;
    DvHeadlessSettle(s);
    pixels->resize((size_t)s->width * s->height);
    uint32_t bpp = D3dFormatBitsPerPixel(s->format) / 8;
    for (uint32_t y = 0; y < s->height; ++y)
        for (uint32_t x = 0; x < s->width; ++x)
            (*pixels)[(size_t)y * s->width + x] =
                D3dPixelRead(s->format, s->bits.data() + (size_t)y * s->pitch + (size_t)x * bpp);
    return true;
}

}  // namespace

void DvHeadlessSettle(DvSurface* s) {
    if (!s || !s->fillPending) return;
    s->fillPending = false;
    const size_t bytes = s->LevelBytes();
    if (s->bits.size() < bytes) return;
    const uint32_t bpp = D3dFormatBitsPerPixel(s->format) / 8;
    // A block-compressed level's rows are rows of blocks, and only a new
    // level (zero) is pending on one: its bytes are filled as they lie.
    if (D3dFormatIsCompressed(s->format) || (bpp != 1 && bpp != 2 && bpp != 4)) {
        std::memset(s->bits.data(), s->fillPixel[0], bytes);
        return;
    }
    FillArea(s, D3dRect{0, 0, (int32_t)s->width, (int32_t)s->height}, s->fillPixel, bpp);
}

D3dCaps DvShaderModel3Caps() {
    D3dCaps c{};
    c.deviceType = D3DDEVTYPE_HAL;
    c.devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.textureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    c.maxTextureWidth = c.maxTextureHeight = 4096;
    c.maxTextureBlendStages = 8;
    c.maxSimultaneousTextures = 8;
    c.maxStreams = 16;
    c.maxStreamStride = 255;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    c.vertexShaderVersion = D3dVsVersion(3, 0);
    c.maxVertexShaderConst = 256;
    c.pixelShaderVersion = D3dPsVersion(3, 0);
    c.numSimultaneousRTs = 4;
    c.maxUserClipPlanes = 6;
    c.maxPointSize = 64.0f;
    return c;
}

}  // namespace d3d9dev

using namespace d3d9dev;

const D3dBackendOps D3dHeadlessOps = {
    D3D_BACKEND_HEADLESS,
    true,
    HeadlessAdapterDescribe,
    HeadlessDeviceCreate,
    HeadlessDeviceDestroy,
    HeadlessDeviceReset,
    HeadlessDeviceLost,
    HeadlessPresent,
    HeadlessGammaSet,
    HeadlessObjectCreate,
    HeadlessObjectDestroy,
    HeadlessSurfaceLock,
    HeadlessSurfaceUnlock,
    HeadlessBufferLock,
    HeadlessBufferUnlock,
    HeadlessClear,
    HeadlessStretchRect,
    HeadlessRenderTargetData,
    HeadlessDraw,
    HeadlessReadBackBuffer,
};

D3dHeadlessDesc D3dHeadlessDefaultDesc() {
    D3dHeadlessDesc d{};
    d.desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};
    static const uint32_t kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    for (const auto& s : kSizes) {
        d.modes[d.modeCount++] = {s[0], s[1], 60, D3DFMT_X8R8G8B8};
        d.modes[d.modeCount++] = {s[0], s[1], 75, D3DFMT_X8R8G8B8};
    }
    d.modes[d.modeCount++] = {640, 480, 60, D3DFMT_R5G6B5};
    std::snprintf(d.identifier.driver, sizeof d.identifier.driver, "headless.drv");
    std::snprintf(d.identifier.description, sizeof d.identifier.description, "Headless Device");
    std::snprintf(d.identifier.deviceName, sizeof d.identifier.deviceName, "\\\\.\\DISPLAY1");
    d.identifier.vendorId = 0x1234;
    d.identifier.deviceId = 0x0001;
    d.caps = DvShaderModel3Caps();
    d.multisampleMask = (1u << 2) | (1u << 4);
    d.multisampleQualities = 1;
    return d;
}

void D3dHeadlessSetDesc(const D3dHeadlessDesc* desc) {
    if (desc) {
        g_desc = *desc;
        if (g_desc.modeCount > D3D_HEADLESS_MAX_MODES) g_desc.modeCount = D3D_HEADLESS_MAX_MODES;
        g_descSet = true;
    } else {
        g_descSet = false;
    }
}
