// Back-buffer capture.
//
// Screenshots need the back buffer's pixels in memory. The device gives a
// render target's contents only through a system-memory surface of the same
// size and format, and only from a target without multisampling, so a
// multisampled back buffer is first resolved into a plain target. Whatever
// the back buffer's format, the pixels come back as 4-byte blue, green, red,
// alpha in a block of the capture's own; the headless device answers with
// what it was cleared to, the OpenGL device with what it drew.
#include "vx2api/vx3d/pc/vxcapture.h"

#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

constexpr u32 kMaxSide = 16384;

D3d9Surface* BackBuffer() {
    D3d9Device* dev = VxPcDev.device;
    D3d9Surface* s = nullptr;
    if (!dev || dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &s) != D3D_OK) return nullptr;
    return s;
}

}  // namespace

int VxRndrBackBufferSize(u32* width, u32* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    d3dLock();
    D3d9Surface* back = BackBuffer();
    D3dSurfaceDesc desc{};
    const int ok = back && back->GetDesc(&desc) == D3D_OK;
    d3dRelease(&back);
    d3dUnlock();
    if (!ok) return 0;
    if (width) *width = desc.width;
    if (height) *height = desc.height;
    return 1;
}

int VxRndrCaptureBackBuffer(VxScreenCapture* out) {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    d3dLock();
    D3d9Device* dev = VxPcDev.device;
    D3d9Surface* back = BackBuffer();
    D3d9Surface* resolved = nullptr;
    D3d9Surface* plain = nullptr;
    D3dSurfaceDesc desc{};
    u8* pixels = nullptr;
    bool ok = back && back->GetDesc(&desc) == D3D_OK && desc.width && desc.height && desc.width <= kMaxSide &&
              desc.height <= kMaxSide && D3dFormatBitsPerPixel(desc.format) >= 8;
    D3d9Surface* source = back;
    if (ok && desc.multiSampleType != D3DMULTISAMPLE_NONE) {
        ok = dev->CreateRenderTarget(desc.width, desc.height, desc.format, D3DMULTISAMPLE_NONE, 0, 0, &resolved,
                                     nullptr) == D3D_OK &&
             d3dStretchRect(back, nullptr, resolved, nullptr, D3DTEXF_NONE) == D3D_OK;
        source = resolved;
    }
    ok = ok &&
         dev->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM, &plain, nullptr) ==
             D3D_OK &&
         dev->GetRenderTargetData(source, plain) == D3D_OK;
    D3dLockedRect lr{};
    if (ok) ok = plain->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK;
    if (ok) {
        pixels = (u8*)VxMemAlloc(desc.width * desc.height * 4, "vxcapture", __LINE__);
        const u32 bpp = D3dFormatBitsPerPixel(desc.format) / 8;
        for (u32 y = 0; pixels && y < desc.height; ++y) {
            const u8* row = (const u8*)lr.bits + (size_t)y * lr.pitch;
            u8* o = pixels + (size_t)y * desc.width * 4;
            for (u32 x = 0; x < desc.width; ++x) {
                const u32 argb = D3dPixelRead(desc.format, row + (size_t)x * bpp);
                std::memcpy(o + (size_t)x * 4, &argb, 4);  // blue, green, red, alpha in memory
            }
        }
        plain->UnlockRect();
    }
    d3dRelease(&plain);
    d3dRelease(&resolved);
    d3dRelease(&back);
    d3dUnlock();
    if (!pixels) return 0;
    out->pixels = pixels;
    out->width = desc.width;
    out->height = desc.height;
    out->pitch = desc.width * 4;
    out->blue = 0;
    out->green = 1;
    out->red = 2;
    out->bytesPerPixel = 4;
    return 1;
}

void VxRndrReleaseCapture(VxScreenCapture* capture) {
    if (!capture) return;
    if (capture->pixels) VxMemFree(capture->pixels, "vxcapture", __LINE__);
    std::memset(capture, 0, sizeof *capture);
}
