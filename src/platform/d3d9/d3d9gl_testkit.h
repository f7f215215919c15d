#pragma once
// An OpenGL device on SDL's offscreen driver with Mesa's software renderer,
// for pixel tests and benchmarks, and the small drawing helpers they share.
// Pixels are 0xAARRGGBB words, top row first.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9gloptions.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/os/oswindow.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace gltest {

// A process that has loaded the OpenGL driver checks for leaks as soon as
// exit starts, before the driver's own exit handlers (registered when it was
// loaded, so run after this one) tear its threads down: the checker stopping
// threads in the middle of that has been seen to crash. Once it has run, the
// checker's usual pass at the very end does nothing.
inline void LeakCheckBeforeDriverExit() {
#if defined(__SANITIZE_ADDRESS__)
    static bool registered = false;
    if (registered) return;
    registered = true;
    std::atexit([] { __lsan_do_leak_check(); });
#endif
}

// SDL's offscreen driver with Mesa's software renderer under the OpenGL
// backend, for a device made next (by GlDevice or the PC layer's start-up).
inline void UseOffscreenOpenGl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    // Rasterise on the calling thread: no worker pool for the leak checker
    // to stop at exit, and a steady load when the suite runs in parallel.
    setenv("LP_NUM_THREADS", "0", 0);
    // No shader disk cache: its writer thread is the driver's, and with it
    // the leak check before the driver's exit was seen, under a loaded
    // machine, to crash reading a dynamic-TLS range recorded for the main
    // thread; nor does a test's run then depend on a cache folder that every
    // test process of the suite writes at once.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    OsBackendForce(OS_BACKEND_SDL);
    D3dSetBackend(D3D_BACKEND_OPENGL);
}

inline intptr_t WindowProc(OsWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) { return OsDefWindowProc(w, m, wp, lp); }

struct GlDevice {
    OsWindow* window = nullptr;
    D3d9* d3d = nullptr;
    D3d9Device* dev = nullptr;
    D3dPresentParameters pp{};
    std::string why;  // what failed, when no device could be made

    // A windowed device of the given back buffer size with a D24S8 depth surface.
    bool Open(uint32_t width, uint32_t height, const D3dGlOptions* options = nullptr) {
        UseOffscreenOpenGl();
        D3dGlSetOptions(options);
        if (!OsWindowClassRegister("BmGlTest", WindowProc)) return Fail("no SDL video");
        window = OsWindowCreate("BmGlTest", "device test", (int)width, (int)height);
        if (!window) return Fail("no window");
        d3d = D3d9Create(D3D_SDK_VERSION);
        if (!d3d) return Fail("no OpenGL 3.3 core context with S3TC");
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.backBufferCount = 1;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.deviceWindow = window;
        pp.windowed = 1;
        pp.enableAutoDepthStencil = 1;
        pp.autoDepthStencilFormat = D3DFMT_D24S8;
        pp.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        D3dResult r = d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &dev);
        if (r != D3D_OK) return Fail("CreateDevice failed");
        LeakCheckBeforeDriverExit();
        return true;
    }
    bool Fail(const char* what) {
        why = what;
        return false;
    }
    ~GlDevice() {
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        if (window) OsWindowDestroy(window);
        OsWindowClassUnregisterAll();
        D3dGlSetOptions(nullptr);
        D3dSetBackend(D3D_BACKEND_DEFAULT);
        OsBackendForce(-1);
    }
};

// When opened is false (why says what failed): a skip outside CI, a
// failure in it (CI must see pixels).
#define GL_OPENED_OR_SKIP(opened, why)                                                   \
    do {                                                                                 \
        if (opened) break;                                                               \
        if (std::getenv("CI")) FAIL() << "no OpenGL device in CI: " << (why);            \
        GTEST_SKIP() << "no OpenGL device (" << (why) << "): pixel test skipped";        \
    } while (0)

// The device opened, or the test skipped (failed in CI).
#define GL_DEVICE_OR_SKIP(device, w, h, ...) \
    gltest::GlDevice device;                 \
    GL_OPENED_OR_SKIP(device.Open(w, h, ##__VA_ARGS__), device.why)

// Pre-transformed vertices: screen position, depth, 1/w, colour, one texture coordinate.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

inline const D3dVertexElement* ScreenElements() {
    static const D3dVertexElement e[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                         {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                         {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                         D3D_DECL_END};
    return e;
}

// A rectangle of two triangles, clockwise on screen.
inline void Quad(ScreenVertex out[6], float l, float t, float r, float b, uint32_t colour, float z = 0.5f,
                 float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    ScreenVertex a{l, t, z, 1, colour, u0, v0}, bq{r, t, z, 1, colour, u1, v0};
    ScreenVertex c{r, b, z, 1, colour, u1, v1}, d{l, b, z, 1, colour, u0, v1};
    out[0] = a;
    out[1] = bq;
    out[2] = c;
    out[3] = a;
    out[4] = c;
    out[5] = d;
}

// A one-level managed texture whose rows (tightly packed) come from bytes.
inline D3d9Texture* TextureOf(D3d9Device* dev, uint32_t width, uint32_t height, D3dFormat format, const void* bytes) {
    D3d9Texture* t = nullptr;
    if (dev->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr) != D3D_OK) return nullptr;
    D3dLockedRect lr{};
    if (t->LockRect(0, &lr, nullptr, 0) == D3D_OK) {
        uint32_t row = D3dFormatPitch(format, width);
        for (uint32_t y = 0; y < D3dFormatRows(format, height); ++y)
            std::memcpy((uint8_t*)lr.bits + y * lr.pitch, (const uint8_t*)bytes + y * row, row);
        t->UnlockRect(0);
    }
    return t;
}

// The current render target 0 read back through the device's own calls.
inline bool ReadTarget(D3d9Device* dev, std::vector<uint32_t>* pixels, uint32_t* width = nullptr) {
    D3d9Surface* target = nullptr;
    if (dev->GetRenderTarget(0, &target) != D3D_OK) return false;
    D3dSurfaceDesc desc{};
    target->GetDesc(&desc);
    D3d9Surface* sys = nullptr;
    bool ok = dev->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM, &sys,
                                               nullptr) == D3D_OK &&
              dev->GetRenderTargetData(target, sys) == D3D_OK;
    if (ok) {
        D3dLockedRect lr{};
        ok = sys->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK;
        if (ok) {
            pixels->resize((size_t)desc.width * desc.height);
            uint32_t bpp = D3dFormatBitsPerPixel(desc.format) / 8;
            for (uint32_t y = 0; y < desc.height; ++y)
                for (uint32_t x = 0; x < desc.width; ++x)
                    (*pixels)[(size_t)y * desc.width + x] =
                        D3dPixelRead(desc.format, (const uint8_t*)lr.bits + (size_t)y * lr.pitch + (size_t)x * bpp);
            sys->UnlockRect();
        }
    }
    if (width) *width = desc.width;
    if (sys) sys->Release();
    target->Release();
    return ok;
}

// Channels within tol of each other.
inline bool Near(uint32_t a, uint32_t b, int tol = 2) {
    for (int s = 0; s < 32; s += 8) {
        int d = (int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF);
        if (d > tol || d < -tol) return false;
    }
    return true;
}

}  // namespace gltest
