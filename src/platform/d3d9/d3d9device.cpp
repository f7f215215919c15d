// The device: its presentation, swap chain, lifetime, loss and reset, and
// the Direct3D object that makes it.
//
// One set of objects serves every backend: the Direct3D object, the device
// and its resources check each argument as the real runtime does and answer
// D3DERR_INVALIDCALL when one is wrong, keep the states and bindings, and
// count references; the backend chosen when the Direct3D object is made
// (d3d9backend.h) gives them storage and does the work. The headless backend
// keeps pixels in memory and draws nothing; the OpenGL backend draws.
//
// Device loss: the cooperative level is DEVICELOST once the backend reports
// its context lost or a test loses the device (D3dHeadlessLoseDevice), then
// DEVICENOTRESET once it can come back, and a successful Reset makes it
// usable again. Reset refuses (INVALIDCALL, and the device stays not reset)
// while the caller still holds any default-pool resource, the back buffer
// and the depth surface it fetched included, so a missed release shows at
// once. A reset drops every binding and restores the default states.
//
// Objects are known by the device that made them: an argument the device
// does not know (another device's, or one already destroyed) is refused.
// Every object the caller holds keeps its device alive. Single-threaded as
// far as the device goes; the engine serialises access.
#include "platform/d3d9/d3d9.h"

#include <cstring>

#include "platform/d3d9/d3d9device.h"
#include "platform/os/oswindow.h"

namespace {

D3dBackend g_backend = D3D_BACKEND_DEFAULT;

D3dBackend ResolveBackend() {
    if (g_backend != D3D_BACKEND_DEFAULT) return g_backend;
    // One choice for every stand-in: the host layer's (BRINDLEMARK_BACKEND).
    return OsBackendGet() == OS_BACKEND_SDL ? D3D_BACKEND_OPENGL : D3D_BACKEND_HEADLESS;
}

const D3dBackendOps* BackendOps(D3dBackend backend) {
    return backend == D3D_BACKEND_OPENGL ? &D3dGlOps : &D3dHeadlessOps;
}

}  // namespace

namespace d3d9dev {

void DvDevice::DropBindings() {
    for (DvSurface*& t : targets) BindAs(&t, (DvSurface*)nullptr);
    BindAs(&depth, (DvSurface*)nullptr);
    for (DvObj*& t : textures) Bind(&t, nullptr);
    for (DvStream& s : streams) {
        BindAs(&s.buffer, (DvBuffer*)nullptr);
        s.offset = s.stride = 0;
    }
    BindAs(&indices, (DvBuffer*)nullptr);
    BindAs(&declaration, (DvDecl*)nullptr);
    BindAs(&vertexShader, (DvShader*)nullptr);
    BindAs(&pixelShader, (DvShader*)nullptr);
    dirty = DV_DIRTY_ALL;
}

DvDevice::~DvDevice() {
    // Only objects the bindings held are left; they go with the device.
    DropBindings();
    BindAs(&backBuffer, (DvSurface*)nullptr);
    BindAs(&autoDepth, (DvSurface*)nullptr);
    std::vector<DvObj*> left;
    for (auto& kv : objects)
        if (!kv.second->owner) left.push_back(kv.second);
    for (DvObj* o : left) {
        o->refs = 0;
        o->deviceRefs = 0;
        DvDestroy(o);
    }
    if (ops) ops->deviceDestroy(this);
    if (d3d) d3d->Release();
}

uint32_t DvDevice::CallerHeld() {
    uint32_t n = 0;
    for (auto& kv : objects)
        if (!kv.second->owner && kv.second->refs > 0) ++n;
    return n;
}

// Like the objects of the real runtime, every object the caller still holds
// keeps its device alive: the device goes once its own count and the last
// such object are released.
uint32_t DvDevice::Release() {
    if (refs == 0) return 0;
    uint32_t r = --refs;
    DvDeviceMaybeDestroy(this);
    return r;
}

void DvDeviceMaybeDestroy(DvDevice* d) {
    if (d->refs == 0 && d->CallerHeld() == 0) delete d;
}

D3dResult DvDevice::CheckPresent(D3dPresentParameters* p, bool* withDepth) {
    const D3dHeadlessDesc& desc = d3d->desc;
    if (p->backBufferCount == 0) p->backBufferCount = 1;
    if (p->backBufferCount > 3) return D3DERR_INVALIDCALL;
    if (p->swapEffect < D3DSWAPEFFECT_DISCARD || p->swapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
    if (p->backBufferWidth == 0 || p->backBufferHeight == 0) return D3DERR_INVALIDCALL;
    if (p->windowed) {
        if (p->backBufferFormat == D3DFMT_UNKNOWN) p->backBufferFormat = desc.desktop.format;
        if (p->fullScreenRefreshRate != 0) return D3DERR_INVALIDCALL;
    } else if (!d3d->ModeListed(p->backBufferWidth, p->backBufferHeight, p->fullScreenRefreshRate,
                                p->backBufferFormat)) {
        return D3DERR_INVALIDCALL;
    }
    if (p->backBufferFormat != D3DFMT_X8R8G8B8 && p->backBufferFormat != D3DFMT_A8R8G8B8 &&
        p->backBufferFormat != D3DFMT_R5G6B5 && p->backBufferFormat != D3DFMT_X1R5G5B5)
        return D3DERR_INVALIDCALL;
    if (p->multiSampleType != D3DMULTISAMPLE_NONE) {
        uint32_t q = 0;
        if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, p->backBufferFormat, p->windowed,
                                            p->multiSampleType, &q) != D3D_OK ||
            p->multiSampleQuality >= q || p->swapEffect != D3DSWAPEFFECT_DISCARD ||
            (p->flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
            return D3DERR_INVALIDCALL;
    }
    if (p->enableAutoDepthStencil && !D3dFormatIsDepth(p->autoDepthStencilFormat)) return D3DERR_INVALIDCALL;
    if ((p->flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) && !p->enableAutoDepthStencil) return D3DERR_INVALIDCALL;
    uint32_t iv = p->presentationInterval;
    if (iv != D3DPRESENT_INTERVAL_DEFAULT && iv != D3DPRESENT_INTERVAL_ONE && iv != D3DPRESENT_INTERVAL_IMMEDIATE)
        return D3DERR_INVALIDCALL;
    *withDepth = p->enableAutoDepthStencil != 0;
    return D3D_OK;
}

D3dResult DvDevice::MakeSwapChain() {
    BindAs(&backBuffer, (DvSurface*)nullptr);
    BindAs(&autoDepth, (DvSurface*)nullptr);
    DvSurface* bb = MakeSurface(present.backBufferWidth, present.backBufferHeight, present.backBufferFormat,
                                D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr);
    bb->refs = 0;
    bb->multiSample = present.multiSampleType;
    bb->quality = present.multiSampleQuality;
    bb->lockable = (present.flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    bool made = ops->objectCreate(this, bb) != 0;
    BindAs(&backBuffer, bb);
    BindAs(&targets[0], bb);
    if (present.enableAutoDepthStencil) {
        DvSurface* ds = MakeSurface(present.backBufferWidth, present.backBufferHeight,
                                    present.autoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                    nullptr);
        ds->refs = 0;
        ds->multiSample = present.multiSampleType;
        ds->quality = present.multiSampleQuality;
        made = ops->objectCreate(this, ds) != 0 && made;
        BindAs(&autoDepth, ds);
        BindAs(&depth, ds);
    }
    return made ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

uint32_t DvDevice::LiveDefaultPool() {
    uint32_t n = 0;
    for (auto& kv : objects) {
        DvObj* o = kv.second;
        if (!o->owner && o->pool == D3DPOOL_DEFAULT && o->refs > 0 &&
            (o->kind == DV_SURFACE || o->kind == DV_TEXTURE || o->kind == DV_CUBE ||
             o->kind == DV_VERTEX_BUFFER || o->kind == DV_INDEX_BUFFER))
            ++n;
    }
    return n;
}

D3dResult DvDevice::TestCooperativeLevel() {
    size_t e = Begin("TestCooperativeLevel()");
    // A context the backend lost makes the device lost like a test's call does.
    int lost = ops->deviceLost(this);
    if (coop == DV_COOP_OK && lost) coop = DV_COOP_LOST;
    if (coop == DV_COOP_LOST && lost == 2) coop = DV_COOP_NOTRESET;
    switch (coop) {
    case DV_COOP_LOST: return End(e, D3DERR_DEVICELOST);
    case DV_COOP_NOTRESET: return End(e, D3DERR_DEVICENOTRESET);
    default: return End(e, D3D_OK);
    }
}

D3dResult DvDevice::EvictManagedResources() {
    size_t e = Begin("EvictManagedResources()");
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetDeviceCaps(D3dCaps* out) {
    size_t e = Begin("GetDeviceCaps()");
    if (!out) return End(e, D3DERR_INVALIDCALL);
    *out = caps;
    return End(e, D3D_OK);
}

D3dResult DvDevice::Reset(D3dPresentParameters* params) {
    size_t e = Begin("Reset(%ux%u, windowed %d, ms %u)", params ? params->backBufferWidth : 0,
                     params ? params->backBufferHeight : 0, params ? params->windowed : 0,
                     params ? (uint32_t)params->multiSampleType : 0);
    if (!params) return End(e, D3DERR_INVALIDCALL);
    if (coop == DV_COOP_LOST) return End(e, D3DERR_DEVICELOST);
    D3dPresentParameters p = *params;
    bool withDepth = false;
    D3dResult r = CheckPresent(&p, &withDepth);
    if (r == D3D_OK && LiveDefaultPool() > 0) r = D3DERR_INVALIDCALL;
    if (r != D3D_OK) {
        coop = DV_COOP_NOTRESET;  // a failed reset leaves the device waiting for another
        return End(e, r);
    }
    *params = p;
    present = p;
    inScene = false;
    DropBindings();
    r = MakeSwapChain();
    if (r == D3D_OK) r = ops->deviceReset(this);
    SetDefaultStates();
    if (r != D3D_OK) {
        coop = DV_COOP_NOTRESET;
        return End(e, r);
    }
    coop = DV_COOP_OK;
    stats.resets++;
    return End(e, D3D_OK);
}

D3dResult DvDevice::Present(const D3dRect* source, const D3dRect* dest, void*, const void*) {
    size_t e = Begin("Present(%s, %s)", source ? "rect" : "null", dest ? "rect" : "null");
    if (inScene) return End(e, D3DERR_INVALIDCALL);
    if (coop != DV_COOP_OK) return End(e, D3DERR_DEVICELOST);
    if (source && !RectInside(source, present.backBufferWidth, present.backBufferHeight))
        return End(e, D3DERR_INVALIDCALL);
    D3dResult r = ops->present(this, source, dest);
    if (r == D3D_OK) stats.presents++;
    if (r == D3DERR_DEVICELOST) coop = DV_COOP_LOST;
    return End(e, r);
}

D3dResult DvDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, D3d9Surface** surface) {
    size_t e = Begin("GetBackBuffer(%u, %u, %u)", swapChain, index, type);
    if (!surface || swapChain != 0 || index >= present.backBufferCount || type != D3DBACKBUFFER_TYPE_MONO ||
        !backBuffer)
        return End(e, D3DERR_INVALIDCALL);
    DvAddRef(backBuffer);
    *surface = backBuffer;
    return End(e, D3D_OK);
}

void DvDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3dGammaRamp* ramp) {
    size_t e = Begin("SetGammaRamp(%u, %u, %s)", swapChain, flags, ramp ? "ramp" : "null");
    if (!ramp || swapChain != 0 || flags > D3DSGR_CALIBRATE) {
        End(e, D3DERR_INVALIDCALL);
        return;
    }
    gamma = *ramp;
    ops->gammaSet(this, ramp);
}

void DvDevice::GetGammaRamp(uint32_t swapChain, D3dGammaRamp* ramp) {
    size_t e = Begin("GetGammaRamp(%u)", swapChain);
    if (!ramp || swapChain != 0) {
        End(e, D3DERR_INVALIDCALL);
        return;
    }
    *ramp = gamma;
}

void DvDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t flags) {
    Begin("SetCursorPosition(%d, %d, %u)", x, y, flags);
}

int32_t DvDevice::ShowCursor(int32_t show) {
    Begin("ShowCursor(%d)", show);
    int32_t was = cursorShown;
    cursorShown = show ? 1 : 0;
    return was;
}

// The same rules as the create calls of the resource type.
D3dResult DvD3d::CheckDeviceFormat(uint32_t adapter, D3dDevType type, D3dFormat adapterFormat, uint32_t usage,
                                   D3dResourceType resourceType, D3dFormat format) {
    if (adapter != 0 || D3dFormatBitsPerPixel(adapterFormat) == 0 || D3dFormatIsCompressed(adapterFormat) ||
        D3dFormatIsDepth(adapterFormat))
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP))
        return D3DERR_INVALIDCALL;
    if (D3dFormatBitsPerPixel(format) == 0 || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        return D3DERR_NOTAVAILABLE;
    const bool target = (usage & D3DUSAGE_RENDERTARGET) != 0, depth = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    if (target && depth) return D3DERR_NOTAVAILABLE;
    if (target && (D3dFormatIsCompressed(format) || D3dFormatIsDepth(format))) return D3DERR_NOTAVAILABLE;
    if (D3dFormatIsDepth(format) != depth) return D3DERR_NOTAVAILABLE;
    switch (resourceType) {
    case D3DRTYPE_TEXTURE:
    case D3DRTYPE_SURFACE:
        return D3D_OK;
    case D3DRTYPE_CUBETEXTURE:
        return (desc.caps.textureCaps & D3DPTEXTURECAPS_CUBEMAP) && !depth ? D3D_OK : D3DERR_NOTAVAILABLE;
    default:
        return D3DERR_NOTAVAILABLE;
    }
}

D3dResult DvD3d::CreateDevice(uint32_t adapter, D3dDevType type, void* focusWindow, uint32_t behaviour,
                              D3dPresentParameters* params, D3d9Device** device) {
    if (!device || !params) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (createFailuresUsed < desc.createFailureCount && createFailuresUsed < D3D_HEADLESS_MAX_CREATE_FAILURES)
        return desc.createFailures[createFailuresUsed++];
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    uint32_t vp = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                               D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(desc.caps.devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return D3DERR_INVALIDCALL;
    if (!focusWindow && !(params->windowed && params->deviceWindow)) return D3DERR_INVALIDCALL;
    DvDevice* d = new DvDevice;
    d->d3d = this;
    d->ops = ops;
    d->logCalls = ops->keepsCallLog && KeepCallLogs();
    d->behaviour = behaviour;
    d->caps = desc.caps;
    D3dPresentParameters p = *params;
    bool withDepth = false;
    D3dResult r = d->CheckPresent(&p, &withDepth);
    d->present = p;
    if (r == D3D_OK) r = ops->deviceCreate(d, focusWindow);
    if (r != D3D_OK) {
        d->d3d = nullptr;
        delete d;
        return r;
    }
    AddRef();
    r = d->MakeSwapChain();
    d->SetDefaultStates();
    if (r != D3D_OK) {
        delete d;  // releases the reference it took
        return r;
    }
    *params = p;
    *device = d;
    return D3D_OK;
}

}  // namespace d3d9dev

using namespace d3d9dev;

void D3dSetBackend(D3dBackend backend) { g_backend = backend; }
D3dBackend D3dGetBackend() { return ResolveBackend(); }

D3d9* D3d9Create(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    const D3dBackendOps* ops = BackendOps(ResolveBackend());
    DvD3d* d = new DvD3d;
    d->ops = ops;
    if (!ops->adapterDescribe(&d->desc)) {
        delete d;
        return nullptr;
    }
    return d;
}
