// The OpenGL backend: an OpenGL 3.3 core context on the SDL window of the
// host layer, reached through libepoxy.
//
// The adapter is described from a short-lived probe context: the renderer's
// name, its limits (texture size, draw buffers, samples) and whether it has
// S3TC, clip control and reset notification; the display modes come from
// SDL. A device makes its own context on the window it is given (the
// presentation's device window, else the focus window), which must be a
// window of the host layer's sdl backend.
//
// Every surface the device draws into is an offscreen target (a texture, or
// a renderbuffer when multisampled), the back buffer included; Present
// copies the back buffer into the window and swaps. The gamma ramp goes to
// the display in full screen, as the device's does, and is kept otherwise.
//
// Loss: a context whose reset notification fires makes the device lost;
// Reset then makes a new context and gives every surviving object (managed
// and system-memory resources, declarations, shaders) its GL storage again
// from the memory copies the device keeps. One device's context is current
// at a time on a thread; each entry makes its own current. The thread that
// made the device draws with its context; another thread (the background
// loader, inside the device lock) gets a second context that shares the
// objects, and waits for its work to finish before it lets go.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d9gl.h"
#include "platform/os/oswindow.h"

namespace d3d9gl {

namespace {

D3dGlOptions g_options = D3dGlDefaultOptions();
thread_local DvDevice* g_current;  // GL contexts are current per thread

struct ProbeFacts {
    bool done = false;
    bool ok = false;
    bool clipControl = false;
    bool s3tc = false;
    bool robust = false;
    GLint maxTexture = 0, maxDrawBuffers = 0, maxSamples = 0, maxClip = 0;
    float maxPoint = 64.0f;
    char renderer[256] = {};
    char vendor[256] = {};
    char version[128] = {};
};
ProbeFacts g_probe;

void SetContextAttributes(bool robust) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, robust ? SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION,
                        robust ? SDL_GL_CONTEXT_RESET_LOSE_CONTEXT : SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
}

// A core context on the window: a robust one where the driver offers it.
SDL_GLContext MakeContext(SDL_Window* window, bool* robust) {
    SetContextAttributes(true);
    SDL_GLContext c = SDL_GL_CreateContext(window);
    *robust = c != nullptr;
    if (!c) {
        SetContextAttributes(false);
        c = SDL_GL_CreateContext(window);
    }
    return c;
}

bool Probe() {
    if (g_probe.done) return g_probe.ok;
    g_probe.done = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "OpenGL device: no SDL video (%s)\n", SDL_GetError());
        return false;
    }
    SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
        std::fprintf(stderr, "OpenGL device: no window (%s)\n", SDL_GetError());
        return false;
    }
    bool robust = false;
    SDL_GLContext c = MakeContext(w, &robust);
    if (!c) {
        std::fprintf(stderr, "OpenGL device: no 3.3 core context (%s)\n", SDL_GetError());
        SDL_DestroyWindow(w);
        return false;
    }
    SDL_GL_MakeCurrent(w, c);
    g_probe.robust = robust && epoxy_has_gl_extension("GL_KHR_robustness");
    g_probe.clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    g_probe.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &g_probe.maxTexture);
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &g_probe.maxDrawBuffers);
    glGetIntegerv(GL_MAX_SAMPLES, &g_probe.maxSamples);
    glGetIntegerv(GL_MAX_CLIP_DISTANCES, &g_probe.maxClip);
    GLfloat range[2] = {1, 64};
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    g_probe.maxPoint = range[1];
    std::snprintf(g_probe.renderer, sizeof g_probe.renderer, "%s", (const char*)glGetString(GL_RENDERER));
    std::snprintf(g_probe.vendor, sizeof g_probe.vendor, "%s", (const char*)glGetString(GL_VENDOR));
    std::snprintf(g_probe.version, sizeof g_probe.version, "%s", (const char*)glGetString(GL_VERSION));
    SDL_GL_MakeCurrent(w, nullptr);
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    g_current = nullptr;
    g_probe.ok = g_probe.s3tc;  // the game's textures are DXT: without S3TC nothing would show
    if (!g_probe.ok) std::fprintf(stderr, "OpenGL device: %s has no S3TC textures\n", g_probe.renderer);
    return g_probe.ok;
}

bool Contains(const char* text, const char* word) {
    std::string t(text), w(word);
    std::transform(t.begin(), t.end(), t.begin(), ::tolower);
    std::transform(w.begin(), w.end(), w.begin(), ::tolower);
    return t.find(w) != std::string::npos;
}

int GlAdapterDescribe(D3dHeadlessDesc* desc) {
    if (!Probe()) return 0;
    *desc = D3dHeadlessDesc{};
    SDL_DisplayMode dm{};
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0)
        desc->desktop = {(uint32_t)dm.w, (uint32_t)dm.h, dm.refresh_rate > 0 ? (uint32_t)dm.refresh_rate : 60u,
                         D3DFMT_X8R8G8B8};
    else
        desc->desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n && desc->modeCount < D3D_HEADLESS_MAX_MODES; ++i) {
        if (SDL_GetDisplayMode(0, i, &dm) != 0 || dm.w <= 0 || dm.h <= 0) continue;
        D3dDisplayMode m{(uint32_t)dm.w, (uint32_t)dm.h, dm.refresh_rate > 0 ? (uint32_t)dm.refresh_rate : 60u,
                         D3DFMT_X8R8G8B8};
        bool seen = false;
        for (uint32_t j = 0; j < desc->modeCount; ++j)
            seen = seen || (desc->modes[j].width == m.width && desc->modes[j].height == m.height &&
                            desc->modes[j].refreshRate == m.refreshRate);
        if (!seen) desc->modes[desc->modeCount++] = m;
    }
    if (desc->modeCount == 0) desc->modes[desc->modeCount++] = desc->desktop;
    std::snprintf(desc->identifier.driver, sizeof desc->identifier.driver, "OpenGL %s", g_probe.version);
    std::snprintf(desc->identifier.description, sizeof desc->identifier.description, "%s", g_probe.renderer);
    std::snprintf(desc->identifier.deviceName, sizeof desc->identifier.deviceName, "\\\\.\\DISPLAY1");
    if (Contains(g_probe.vendor, "nvidia")) desc->identifier.vendorId = D3D_VENDOR_NVIDIA;
    else if (Contains(g_probe.vendor, "ati") || Contains(g_probe.vendor, "amd")) desc->identifier.vendorId = D3D_VENDOR_ATI;
    else if (Contains(g_probe.vendor, "intel")) desc->identifier.vendorId = 0x8086;
    desc->caps = DvShaderModel3Caps();
    D3dCaps& c = desc->caps;
    c.maxTextureWidth = c.maxTextureHeight = (uint32_t)std::min(g_probe.maxTexture, 8192);
    c.numSimultaneousRTs = (uint32_t)std::clamp(g_probe.maxDrawBuffers, 1, 4);
    c.maxUserClipPlanes = (uint32_t)std::clamp(g_probe.maxClip, 0, 6);
    c.maxPointSize = g_probe.maxPoint;
    for (uint32_t s = 2; s <= D3D_MULTISAMPLE_MAX; s *= 2)
        if ((GLint)s <= g_probe.maxSamples) desc->multisampleMask |= 1u << s;
    desc->multisampleQualities = 1;
    return 1;
}

void ApplyPresentation(DvDevice* d) {
    GlDev* g = Gl(d);
    SDL_Window* w = static_cast<SDL_Window*>(g->window);
    const D3dPresentParameters& p = d->present;
    if (!p.windowed) {
        SDL_DisplayMode m{};
        m.w = (int)p.backBufferWidth;
        m.h = (int)p.backBufferHeight;
        m.refresh_rate = (int)p.fullScreenRefreshRate;
        SDL_SetWindowDisplayMode(w, &m);
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
        SDL_ShowWindow(w);  // a full-screen device takes over its window, hidden or not
    } else if (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(w, 0);
    }
    SDL_GL_SetSwapInterval(p.presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

// The objects of one context: made for a new device and again after a loss.
bool ContextObjectsMake(DvDevice* d) {
    GlDev* g = Gl(d);
    SDL_Window* w = static_cast<SDL_Window*>(g->window);
    g->context = MakeContext(w, &g->robust);
    if (!g->context) return false;
    g->owner = SDL_ThreadID();
    // The worker's context is made while the device's is current, sharing
    // it, on a hidden window of its own (a surface is current on one thread
    // at a time).
    if (!g->workerWindow)
        g->workerWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                           SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (g->workerWindow) {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        bool workerRobust = false;
        g->workerContext = MakeContext(static_cast<SDL_Window*>(g->workerWindow), &workerRobust);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        if (g->workerContext && workerRobust != g->robust) {
            SDL_GL_DeleteContext(g->workerContext);  // sharing needs the same reset behaviour
            g->workerContext = nullptr;
        }
        SDL_GL_MakeCurrent(w, g->context);
    }
    g->robust = g->robust && g_probe.robust;
    g_current = nullptr;
    GlMakeCurrent(d);
    glGenVertexArrays(1, &g->vao);
    glBindVertexArray(g->vao);
    glGenFramebuffers(1, &g->drawFbo);
    glGenFramebuffers(1, &g->readFbo);
    glGenFramebuffers(1, &g->blitFbo);
    glGenBuffers(1, &g->userBuffer);
    glGenSamplers((GLsizei)kGlUnits, g->samplers);
    for (uint32_t i = 0; i < kGlUnits; ++i) glBindSampler(i, g->samplers[i]);
    g->anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    g->clipControl = g_probe.clipControl && !g->depthFixup;
    if (g->clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DITHER);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    g->appliedValid = false;
    d->dirty = DV_DIRTY_ALL;
    return true;
}

void ContextObjectsDrop(DvDevice* d, bool lost) {
    GlDev* g = Gl(d);
    if (!g->context) return;
    // A window destroyed before the device took its surface along: only the context is left to free.
    lost = lost || !OsWindowIsValid(static_cast<const OsWindow*>(g->host));
    if (!lost) GlMakeCurrent(d);
    GlProgramsDestroy(d);
    if (!lost) {
        glDeleteVertexArrays(1, &g->vao);
        GLuint fbos[3] = {g->drawFbo, g->readFbo, g->blitFbo};
        glDeleteFramebuffers(3, fbos);
        glDeleteBuffers(1, &g->userBuffer);
        glDeleteSamplers((GLsizei)kGlUnits, g->samplers);
        if (g->resolve) glDeleteRenderbuffers(1, &g->resolve);
    }
    g->vao = g->drawFbo = g->readFbo = g->blitFbo = g->userBuffer = g->resolve = 0;
    g->resolveW = g->resolveH = 0;
    std::memset(g->samplers, 0, sizeof g->samplers);
    if (g_current == d) SDL_GL_MakeCurrent(nullptr, nullptr);
    if (g->workerContext) SDL_GL_DeleteContext(g->workerContext);
    g->workerContext = nullptr;
    SDL_GL_DeleteContext(g->context);
    g->context = nullptr;
    g_current = nullptr;
}

D3dResult GlDeviceCreate(DvDevice* d, void* focusWindow) {
    OsWindow* window = static_cast<OsWindow*>(d->present.deviceWindow ? d->present.deviceWindow : focusWindow);
    if (!OsWindowIsValid(window)) return D3DERR_INVALIDCALL;
    SDL_Window* w = static_cast<SDL_Window*>(OsWindowNativeHandle(window));
    if (!w) return D3DERR_NOTAVAILABLE;  // a window of the headless host backend
    GlDev* g = new GlDev;
    g->host = window;
    g->window = w;
    g->pixelShift = g_options.pixelShift;
    g->depthFixup = g_options.forceDepthFixup;
    d->native = g;
    if (!ContextObjectsMake(d)) {
        std::fprintf(stderr, "OpenGL device: no context (%s)\n", SDL_GetError());
        if (g->workerWindow) SDL_DestroyWindow(static_cast<SDL_Window*>(g->workerWindow));
        delete g;
        d->native = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    ApplyPresentation(d);
    return D3D_OK;
}

void GlDeviceDestroy(DvDevice* d) {
    GlDev* g = Gl(d);
    if (!g) return;
    ContextObjectsDrop(d, false);
    if (g->workerWindow) SDL_DestroyWindow(static_cast<SDL_Window*>(g->workerWindow));
    delete g;
    d->native = nullptr;
}

int GlDeviceLost(DvDevice* d) {
    GlDev* g = Gl(d);
    if (!OsWindowIsValid(static_cast<const OsWindow*>(g->host))) return 1;  // no window to come back on
    if (g->context == nullptr) return 2;
    GlMakeCurrent(d);
    if (g->robust && glGetGraphicsResetStatus() != GL_NO_ERROR) return 2;
    return 0;
}

// After a lost context: a new one, and every object that survived the reset
// made again from its memory copy.
D3dResult Recreate(DvDevice* d) {
    std::vector<DvObj*> live;
    for (auto& kv : d->objects)
        if (!kv.second->owner) live.push_back(kv.second);
    for (DvObj* o : live) GlObjectDestroy(d, o);  // records only: the names died with the context
    ContextObjectsDrop(d, true);
    if (!ContextObjectsMake(d)) return D3DERR_DEVICELOST;
    for (DvObj* o : live)
        if (!GlObjectCreate(d, o)) return D3DERR_OUTOFVIDEOMEMORY;
    return D3D_OK;
}

D3dResult GlDeviceReset(DvDevice* d) {
    GlDev* g = Gl(d);
    if (!OsWindowIsValid(static_cast<const OsWindow*>(g->host))) return D3DERR_DEVICELOST;
    if (g->context == nullptr || (g->robust && (GlMakeCurrent(d), glGetGraphicsResetStatus() != GL_NO_ERROR))) {
        D3dResult r = Recreate(d);
        if (r != D3D_OK) return r;
    }
    GlMakeCurrent(d);
    GlProgramsDestroy(d);
    ApplyPresentation(d);
    g->appliedValid = false;
    d->dirty = DV_DIRTY_ALL;
    return D3D_OK;
}

D3dResult GlPresent(DvDevice* d, const D3dRect* source, const D3dRect* dest) {
    if (!GlLive(d)) return D3DERR_DEVICELOST;
    GlDev* g = Gl(d);
    GlMakeCurrent(d);
    SDL_Window* w = static_cast<SDL_Window*>(g->window);
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(w, &ww, &wh);
    DvSurface* back = d->backBuffer;
    D3dRect s = source ? *source : D3dRect{0, 0, (int32_t)back->width, (int32_t)back->height};
    D3dRect t = dest ? *dest : D3dRect{0, 0, ww, wh};
    GlBindRead(d, back);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    bool same = s.right - s.left == t.right - t.left && s.bottom - s.top == t.bottom - t.top;
    // The window's rows run bottom to top: mirror once here.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, t.left, wh - t.top, t.right, wh - t.bottom,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(w);
    GlStatesReset(d);
    return D3D_OK;
}

void GlGammaSet(DvDevice* d, const D3dGammaRamp* ramp) {
    if (d->present.windowed || !GlLive(d)) return;
    SDL_SetWindowGammaRamp(static_cast<SDL_Window*>(Gl(d)->window), ramp->red, ramp->green, ramp->blue);
}

}  // namespace

bool GlLive(DvDevice* d) {
    GlDev* g = Gl(d);
    return g && g->context && OsWindowIsValid(static_cast<const OsWindow*>(g->host));
}

namespace {

bool OnWorker(const GlDev* g) { return g->workerContext && SDL_ThreadID() != g->owner; }

// A thread that used the worker's context lets go of it when it ends, so
// that another thread can take it, and SDL's per-thread records go too.
struct WorkerThreadExit {
    bool used = false;
    ~WorkerThreadExit() {
        if (!used) return;
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_TLSCleanup();
    }
};
thread_local WorkerThreadExit t_workerExit;

}  // namespace

void GlMakeCurrent(DvDevice* d) {
    if (g_current == d) return;
    GlDev* g = Gl(d);
    void* context = OnWorker(g) ? g->workerContext : g->context;
    void* window = OnWorker(g) ? g->workerWindow : g->window;
    if (OnWorker(g)) t_workerExit.used = true;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
    g_current = d;
}

void GlWorkerFinish(DvDevice* d) {
    GlDev* g = Gl(d);
    if (g && g_current == d && OnWorker(g)) glFinish();
}

void GlStatesReset(DvDevice* d) {
    Gl(d)->appliedValid = false;
    d->dirty = DV_DIRTY_ALL;
}

// A loss forced from outside: the context goes as a driver reset would take it.
void GlForgetContext(DvDevice* d) {
    std::vector<DvObj*> live;
    for (auto& kv : d->objects)
        if (!kv.second->owner) live.push_back(kv.second);
    GlMakeCurrent(d);
    for (DvObj* o : live) GlObjectDestroy(d, o);
    ContextObjectsDrop(d, false);
}

}  // namespace d3d9gl

using namespace d3d9gl;

const D3dBackendOps D3dGlOps = {
    D3D_BACKEND_OPENGL,
    false,
    GlAdapterDescribe,
    GlDeviceCreate,
    GlDeviceDestroy,
    GlDeviceReset,
    GlDeviceLost,
    GlPresent,
    GlGammaSet,
    GlObjectCreate,
    GlObjectDestroy,
    GlSurfaceLock,
    GlSurfaceUnlock,
    GlBufferLock,
    GlBufferUnlock,
    GlClear,
    GlStretchRect,
    GlRenderTargetData,
    GlDraw,
    GlReadBackBuffer,
};

D3dGlOptions D3dGlDefaultOptions() {
    D3dGlOptions o{};
    o.pixelShift = 0.5f;
    o.forceDepthFixup = false;
    return o;
}

void D3dGlSetOptions(const D3dGlOptions* options) { d3d9gl::g_options = options ? *options : D3dGlDefaultOptions(); }

void D3dGlLoseContext(D3d9Device* device) {
    DvDevice* d = AsDevice(device);
    if (d && d->ops == &D3dGlOps && Gl(d)->context) GlForgetContext(d);
}
