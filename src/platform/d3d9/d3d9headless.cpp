// The headless device.
//
// A Direct3D object whose adapter, modes, identity and capabilities come from
// a description tests set (D3dHeadlessSetDesc), and a device that keeps every
// resource in ordinary memory. Nothing is rasterised: draws are checked and
// counted, while clears, stretches, render-target read-back and locks work on
// the stored pixels, so a capture of a cleared target reads back its colour.
//
// Every call checks its arguments as the real runtime does and answers
// D3DERR_INVALIDCALL when they are wrong; every call is appended to the
// device's call log as "Name(args)" with its result, objects written by the
// number the device gave them ("#3"). The log is ordered and unbounded: tests
// clear it between steps.
//
// Device loss is driven by the test: D3dHeadlessLoseDevice makes the
// cooperative level DEVICELOST, D3dHeadlessRegainDevice DEVICENOTRESET, and a
// successful Reset makes it usable again. Reset refuses (INVALIDCALL, and the
// device stays not reset) while the caller still holds any default-pool
// resource, the back buffer and the depth surface it fetched included, so a
// missed release shows at once. A reset drops every binding and restores the
// default states.
//
// Objects are known by the device that made them: an argument the device
// does not know (another device's, or one already destroyed) is refused.
// Every object the caller holds keeps its device alive.
// Single-threaded as far as the device goes; the engine serialises access.
#include "platform/d3d9/d3d9headless.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/d3d9/d3d9hl.h"
#include "platform/d3d9/d3d9shaderblob.h"

namespace d3d9hl {

D3dHeadlessDesc g_desc;
bool g_descSet;

// ---- device ----

size_t HlDevice::Begin(const char* format, ...) {
    char text[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    log.push_back({text, D3D_OK});
    return log.size() - 1;
}

struct StateDefault {
    D3dRenderState state;
    uint32_t value;
};

// Every render state the device accepts, with its value after creation and reset.
const StateDefault kRenderStateDefaults[] = {
    {D3DRS_ZENABLE, 1}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_LASTPIXEL, 1},
    {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_FOGENABLE, 0},
    {D3DRS_SPECULARENABLE, 0}, {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGTABLEMODE, 0}, {D3DRS_FOGSTART, 0},
    {D3DRS_FOGEND, 0x3F800000}, {D3DRS_FOGDENSITY, 0x3F800000}, {D3DRS_RANGEFOGENABLE, 0},
    {D3DRS_STENCILENABLE, 0}, {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0}, {(D3dRenderState)129, 0}, {(D3dRenderState)130, 0}, {(D3dRenderState)131, 0},
    {(D3dRenderState)132, 0}, {(D3dRenderState)133, 0}, {(D3dRenderState)134, 0},
    {(D3dRenderState)135, 0}, {D3DRS_CLIPPING, 1}, {D3DRS_LIGHTING, 1}, {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, 0}, {D3DRS_COLORVERTEX, 1}, {D3DRS_LOCALVIEWER, 1},
    {D3DRS_NORMALIZENORMALS, 0}, {D3DRS_DIFFUSEMATERIALSOURCE, 1}, {D3DRS_SPECULARMATERIALSOURCE, 2},
    {D3DRS_AMBIENTMATERIALSOURCE, 0}, {D3DRS_EMISSIVEMATERIALSOURCE, 0}, {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_POINTSIZE, 0x3F800000}, {D3DRS_POINTSIZE_MIN, 0x3F800000},
    {D3DRS_POINTSPRITEENABLE, 0}, {D3DRS_POINTSCALEENABLE, 0}, {D3DRS_POINTSCALE_A, 0x3F800000},
    {D3DRS_POINTSCALE_B, 0}, {D3DRS_POINTSCALE_C, 0}, {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_PATCHEDGESTYLE, 0}, {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, 0x42800000}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_TWEENFACTOR, 0}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3}, {D3DRS_NORMALDEGREE, 1}, {D3DRS_SCISSORTESTENABLE, 0},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0}, {D3DRS_ANTIALIASEDLINEENABLE, 0},
    {D3DRS_MINTESSELLATIONLEVEL, 0x3F800000}, {D3DRS_MAXTESSELLATIONLEVEL, 0x3F800000},
    {D3DRS_ADAPTIVETESS_X, 0}, {D3DRS_ADAPTIVETESS_Y, 0}, {D3DRS_ADAPTIVETESS_Z, 0x3F800000},
    {D3DRS_ADAPTIVETESS_W, 0}, {D3DRS_ENABLEADAPTIVETESSELLATION, 0},
    {D3DRS_TWOSIDEDSTENCILMODE, 0}, {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF}, {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF}, {D3DRS_SRGBWRITEENABLE, 0}, {D3DRS_DEPTHBIAS, 0},
    {D3DRS_WRAP8, 0}, {(D3dRenderState)199, 0}, {(D3dRenderState)200, 0}, {(D3dRenderState)201, 0},
    {(D3dRenderState)202, 0}, {(D3dRenderState)203, 0}, {(D3dRenderState)204, 0},
    {D3DRS_WRAP15, 0}, {D3DRS_SEPARATEALPHABLENDENABLE, 0}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO}, {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

bool g_stateValid[D3D_RENDER_STATE_LIMIT];
bool g_stateTableReady;

void StateTableInit() {
    if (g_stateTableReady) return;
    for (const StateDefault& d : kRenderStateDefaults) g_stateValid[d.state] = true;
    g_stateTableReady = true;
}

// Values outside the state's enumeration are refused.
bool RenderStateValueValid(D3dRenderState s, uint32_t v) {
    switch (s) {
    case D3DRS_ZENABLE: return v <= D3DZB_USEW;
    case D3DRS_FILLMODE: return v >= D3DFILL_POINT && v <= D3DFILL_SOLID;
    case D3DRS_SHADEMODE: return v >= D3DSHADE_FLAT && v <= D3DSHADE_PHONG;
    case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_SRCBLENDALPHA: case D3DRS_DESTBLENDALPHA:
        return v >= D3DBLEND_ZERO && v <= D3DBLEND_INVBLENDFACTOR;
    case D3DRS_CULLMODE: return v >= D3DCULL_NONE && v <= D3DCULL_CCW;
    case D3DRS_ZFUNC: case D3DRS_ALPHAFUNC: case D3DRS_STENCILFUNC: case D3DRS_CCW_STENCILFUNC:
        return v >= D3DCMP_NEVER && v <= D3DCMP_ALWAYS;
    case D3DRS_ALPHAREF: return v <= 0xFF;
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS:
    case D3DRS_CCW_STENCILFAIL: case D3DRS_CCW_STENCILZFAIL: case D3DRS_CCW_STENCILPASS:
        return v >= D3DSTENCILOP_KEEP && v <= D3DSTENCILOP_DECR;
    case D3DRS_BLENDOP: case D3DRS_BLENDOPALPHA: return v >= D3DBLENDOP_ADD && v <= D3DBLENDOP_MAX;
    case D3DRS_COLORWRITEENABLE: case D3DRS_COLORWRITEENABLE1: case D3DRS_COLORWRITEENABLE2:
    case D3DRS_COLORWRITEENABLE3:
        return v <= 0xF;
    case D3DRS_FOGTABLEMODE: case D3DRS_FOGVERTEXMODE: return v <= 3;
    default: return true;
    }
}

void HlDevice::SetDefaultStates() {
    StateTableInit();
    std::memset(renderStates, 0, sizeof renderStates);
    for (const StateDefault& d : kRenderStateDefaults) renderStates[d.state] = d.value;
    renderStates[D3DRS_ZENABLE] = present.enableAutoDepthStencil ? 1 : 0;
    for (auto& s : samplerStates) {
        std::memset(s, 0, sizeof s);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        uint32_t* t = stageStates[i];
        std::memset(t, 0, sizeof stageStates[i]);
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        t[D3DTSS_TEXCOORDINDEX] = i;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (D3dMatrix& m : transforms) {
        std::memset(&m, 0, sizeof m);
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    }
    std::memset(vsConstants, 0, sizeof vsConstants);
    std::memset(psConstants, 0, sizeof psConstants);
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t v = (uint16_t)(i * 257);
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = v;
    }
    softwareVp = (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    viewport = {0, 0, present.backBufferWidth, present.backBufferHeight, 0.0f, 1.0f};
}

void HlDevice::DropBindings() {
    for (HlSurface*& t : targets) BindAs(&t, (HlSurface*)nullptr);
    BindAs(&depth, (HlSurface*)nullptr);
    for (HlObj*& t : textures) Bind(&t, nullptr);
    for (HlStream& s : streams) {
        BindAs(&s.buffer, (HlBuffer*)nullptr);
        s.offset = s.stride = 0;
    }
    BindAs(&indices, (HlBuffer*)nullptr);
    BindAs(&declaration, (HlDecl*)nullptr);
    BindAs(&vertexShader, (HlShader*)nullptr);
    BindAs(&pixelShader, (HlShader*)nullptr);
}

HlDevice::~HlDevice() {
    // Only objects the bindings held are left; they go with the device.
    DropBindings();
    BindAs(&backBuffer, (HlSurface*)nullptr);
    BindAs(&autoDepth, (HlSurface*)nullptr);
    std::vector<HlObj*> left;
    for (auto& kv : objects)
        if (!kv.second->owner) left.push_back(kv.second);
    for (HlObj* o : left) {
        o->refs = 0;
        o->deviceRefs = 0;
        HlDestroy(o);
    }
    if (d3d) d3d->Release();
}

uint32_t HlDevice::CallerHeld() {
    uint32_t n = 0;
    for (auto& kv : objects)
        if (!kv.second->owner && kv.second->refs > 0) ++n;
    return n;
}

// Like the objects of the real runtime, every object the caller still holds
// keeps its device alive: the device goes once its own count and the last
// such object are released.
uint32_t HlDevice::Release() {
    if (refs == 0) return 0;
    uint32_t r = --refs;
    HlDeviceMaybeDestroy(this);
    return r;
}

void HlDeviceMaybeDestroy(HlDevice* d) {
    if (d->refs == 0 && d->CallerHeld() == 0) delete d;
}

D3dResult HlDevice::CheckPresent(D3dPresentParameters* p, bool* withDepth) {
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

void HlDevice::MakeSwapChain() {
    BindAs(&backBuffer, (HlSurface*)nullptr);
    BindAs(&autoDepth, (HlSurface*)nullptr);
    HlSurface* bb = MakeSurface(present.backBufferWidth, present.backBufferHeight, present.backBufferFormat,
                                D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr);
    bb->refs = 0;
    bb->multiSample = present.multiSampleType;
    bb->quality = present.multiSampleQuality;
    bb->lockable = (present.flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    BindAs(&backBuffer, bb);
    BindAs(&targets[0], bb);
    if (present.enableAutoDepthStencil) {
        HlSurface* ds = MakeSurface(present.backBufferWidth, present.backBufferHeight,
                                    present.autoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                    nullptr);
        ds->refs = 0;
        ds->multiSample = present.multiSampleType;
        ds->quality = present.multiSampleQuality;
        BindAs(&autoDepth, ds);
        BindAs(&depth, ds);
    }
}

uint32_t HlDevice::LiveDefaultPool() {
    uint32_t n = 0;
    for (auto& kv : objects) {
        HlObj* o = kv.second;
        if (!o->owner && o->pool == D3DPOOL_DEFAULT && o->refs > 0 &&
            (o->kind == HL_SURFACE || o->kind == HL_TEXTURE || o->kind == HL_CUBE ||
             o->kind == HL_VERTEX_BUFFER || o->kind == HL_INDEX_BUFFER))
            ++n;
    }
    return n;
}

D3dResult HlDevice::TestCooperativeLevel() {
    size_t e = Begin("TestCooperativeLevel()");
    switch (coop) {
    case HL_COOP_LOST: return End(e, D3DERR_DEVICELOST);
    case HL_COOP_NOTRESET: return End(e, D3DERR_DEVICENOTRESET);
    default: return End(e, D3D_OK);
    }
}

D3dResult HlDevice::EvictManagedResources() {
    size_t e = Begin("EvictManagedResources()");
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetDeviceCaps(D3dCaps* out) {
    size_t e = Begin("GetDeviceCaps()");
    if (!out) return End(e, D3DERR_INVALIDCALL);
    *out = caps;
    return End(e, D3D_OK);
}

D3dResult HlDevice::Reset(D3dPresentParameters* params) {
    size_t e = Begin("Reset(%ux%u, windowed %d, ms %u)", params ? params->backBufferWidth : 0,
                     params ? params->backBufferHeight : 0, params ? params->windowed : 0,
                     params ? (uint32_t)params->multiSampleType : 0);
    if (!params) return End(e, D3DERR_INVALIDCALL);
    if (coop == HL_COOP_LOST) return End(e, D3DERR_DEVICELOST);
    D3dPresentParameters p = *params;
    bool withDepth = false;
    D3dResult r = CheckPresent(&p, &withDepth);
    if (r == D3D_OK && LiveDefaultPool() > 0) r = D3DERR_INVALIDCALL;
    if (r != D3D_OK) {
        coop = HL_COOP_NOTRESET;  // a failed reset leaves the device waiting for another
        return End(e, r);
    }
    *params = p;
    present = p;
    inScene = false;
    DropBindings();
    MakeSwapChain();
    SetDefaultStates();
    coop = HL_COOP_OK;
    stats.resets++;
    return End(e, D3D_OK);
}

D3dResult HlDevice::Present(const D3dRect* source, const D3dRect* dest, void*, const void*) {
    size_t e = Begin("Present(%s, %s)", source ? "rect" : "null", dest ? "rect" : "null");
    if (inScene) return End(e, D3DERR_INVALIDCALL);
    if (coop != HL_COOP_OK) return End(e, D3DERR_DEVICELOST);
    if (source && !RectInside(source, present.backBufferWidth, present.backBufferHeight))
        return End(e, D3DERR_INVALIDCALL);
    stats.presents++;
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, D3d9Surface** surface) {
    size_t e = Begin("GetBackBuffer(%u, %u, %u)", swapChain, index, type);
    if (!surface || swapChain != 0 || index >= present.backBufferCount || type != D3DBACKBUFFER_TYPE_MONO ||
        !backBuffer)
        return End(e, D3DERR_INVALIDCALL);
    HlAddRef(backBuffer);
    *surface = backBuffer;
    return End(e, D3D_OK);
}

void HlDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3dGammaRamp* ramp) {
    size_t e = Begin("SetGammaRamp(%u, %u, %s)", swapChain, flags, ramp ? "ramp" : "null");
    if (!ramp || swapChain != 0 || flags > D3DSGR_CALIBRATE) {
        End(e, D3DERR_INVALIDCALL);
        return;
    }
    gamma = *ramp;
}

void HlDevice::GetGammaRamp(uint32_t swapChain, D3dGammaRamp* ramp) {
    size_t e = Begin("GetGammaRamp(%u)", swapChain);
    if (!ramp || swapChain != 0) {
        End(e, D3DERR_INVALIDCALL);
        return;
    }
    *ramp = gamma;
}

void HlDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t flags) {
    Begin("SetCursorPosition(%d, %d, %u)", x, y, flags);
}

int32_t HlDevice::ShowCursor(int32_t show) {
    Begin("ShowCursor(%d)", show);
    int32_t was = cursorShown;
    cursorShown = show ? 1 : 0;
    return was;
}

D3dResult HlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  D3dFormat format, D3dPool pool, D3d9Texture** texture, void* shared) {
    size_t e = Begin("CreateTexture(%u, %u, %u, 0x%x, %u, %u)", width, height, levels, usage, format, pool);
    if (!texture || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || pool > D3DPOOL_SCRATCH || D3dFormatBitsPerPixel(format) == 0 ||
        format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        return End(e, D3DERR_INVALIDCALL);
    if ((caps.textureCaps & D3DPTEXTURECAPS_POW2) && (!IsPow2(width) || !IsPow2(height)))
        return End(e, D3DERR_INVALIDCALL);
    uint32_t full = D3dFullMipCount(width, height);
    if (levels == 0) levels = full;
    if (levels > full) return End(e, D3DERR_INVALIDCALL);
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP))
        return End(e, D3DERR_INVALIDCALL);
    bool isTarget = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    if (isTarget && pool != D3DPOOL_DEFAULT) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && (usage & D3DUSAGE_DEPTHSTENCIL)) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && (D3dFormatIsCompressed(format) || D3dFormatIsDepth(format)))
        return End(e, D3DERR_INVALIDCALL);
    if (D3dFormatIsDepth(format) != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return End(e, D3DERR_INVALIDCALL);
    HlTexture* t = new HlTexture;
    t->usage = usage;
    Register(t, HL_TEXTURE, pool);
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        HlSurface* s = MakeSurface(w, h, format, usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL), pool, t);
        s->containerType = D3DRTYPE_TEXTURE;
        t->levels.push_back(s);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    *texture = t;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(t, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult HlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3dFormat format,
                                      D3dPool pool, D3d9CubeTexture** texture, void* shared) {
    size_t e = Begin("CreateCubeTexture(%u, %u, 0x%x, %u, %u)", edge, levels, usage, format, pool);
    if (!texture || shared || edge == 0 || edge > caps.maxTextureWidth || pool > D3DPOOL_SCRATCH ||
        D3dFormatBitsPerPixel(format) == 0 || D3dFormatIsDepth(format) || format == D3DFMT_INDEX16 ||
        format == D3DFMT_INDEX32 || !(caps.textureCaps & D3DPTEXTURECAPS_CUBEMAP))
        return End(e, D3DERR_INVALIDCALL);
    if ((caps.textureCaps & D3DPTEXTURECAPS_POW2) && !IsPow2(edge)) return End(e, D3DERR_INVALIDCALL);
    uint32_t full = D3dFullMipCount(edge, edge);
    if (levels == 0) levels = full;
    if (levels > full) return End(e, D3DERR_INVALIDCALL);
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP)) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || D3dFormatIsCompressed(format)))
        return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return End(e, D3DERR_INVALIDCALL);
    HlCube* c = new HlCube;
    c->usage = usage;
    c->levelCount = levels;
    Register(c, HL_CUBE, pool);
    for (uint32_t f = 0; f < D3D_CUBE_FACES; ++f) {
        uint32_t w = edge;
        for (uint32_t i = 0; i < levels; ++i) {
            HlSurface* s = MakeSurface(w, w, format, usage & D3DUSAGE_RENDERTARGET, pool, c);
            s->containerType = D3DRTYPE_CUBETEXTURE;
            c->faces.push_back(s);
            w = w > 1 ? w / 2 : 1;
        }
    }
    *texture = c;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(c, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult NewBuffer(HlDevice* d, size_t e, HlKind kind, uint32_t length, uint32_t usage, D3dFormat format,
                    D3dPool pool, D3d9Buffer** out) {
    if (!out || length == 0 || pool > D3DPOOL_SYSTEMMEM) return d->End(e, D3DERR_INVALIDCALL);
    if (usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                  D3DUSAGE_DYNAMIC))
        return d->End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return d->End(e, D3DERR_INVALIDCALL);
    HlBuffer* b = new HlBuffer;
    b->format = format;
    b->usage = usage;
    b->bytes.assign(length, 0);
    d->Register(b, kind, pool);
    *out = b;
    char b1[16];
    d->log[e].text += " -> ";
    d->log[e].text += HlDevice::Name(b, b1, sizeof b1);
    return d->End(e, D3D_OK);
}

D3dResult HlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool,
                                       D3d9VertexBuffer** buffer, void* shared) {
    size_t e = Begin("CreateVertexBuffer(%u, 0x%x, 0x%x, %u)", length, usage, fvf, pool);
    if (shared) return End(e, D3DERR_INVALIDCALL);
    return NewBuffer(this, e, HL_VERTEX_BUFFER, length, usage, D3DFMT_VERTEXDATA, pool, buffer);
}

D3dResult HlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3dFormat format, D3dPool pool,
                                      D3d9IndexBuffer** buffer, void* shared) {
    size_t e = Begin("CreateIndexBuffer(%u, 0x%x, %u, %u)", length, usage, format, pool);
    if (shared || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return End(e, D3DERR_INVALIDCALL);
    return NewBuffer(this, e, HL_INDEX_BUFFER, length, usage, format, pool, buffer);
}

D3dResult HlDevice::CreateRenderTarget(uint32_t width, uint32_t height, D3dFormat format,
                                       D3dMultisampleType ms, uint32_t quality, int32_t lockable,
                                       D3d9Surface** surface, void* shared) {
    size_t e = Begin("CreateRenderTarget(%u, %u, %u, %u, %u, %d)", width, height, format, ms, quality, lockable);
    if (!surface || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || !D3dFormatConvertible(format) || D3dFormatIsDepth(format))
        return End(e, D3DERR_INVALIDCALL);
    if (ms != D3DMULTISAMPLE_NONE) {
        uint32_t q = 0;
        if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, present.windowed, ms, &q) != D3D_OK ||
            quality >= q || lockable)
            return End(e, D3DERR_INVALIDCALL);
    }
    HlSurface* s = MakeSurface(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr);
    s->multiSample = ms;
    s->quality = quality;
    s->lockable = lockable != 0;
    *surface = s;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(s, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult HlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format,
                                              D3dMultisampleType ms, uint32_t quality, int32_t discard,
                                              D3d9Surface** surface, void* shared) {
    size_t e = Begin("CreateDepthStencilSurface(%u, %u, %u, %u, %u, %d)", width, height, format, ms, quality,
                     discard);
    if (!surface || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || !D3dFormatIsDepth(format))
        return End(e, D3DERR_INVALIDCALL);
    if (ms != D3DMULTISAMPLE_NONE) {
        uint32_t q = 0;
        if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, present.windowed, ms, &q) != D3D_OK ||
            quality >= q)
            return End(e, D3DERR_INVALIDCALL);
    }
    HlSurface* s = MakeSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, nullptr);
    s->multiSample = ms;
    s->quality = quality;
    *surface = s;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(s, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult HlDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3dFormat format, D3dPool pool,
                                                D3d9Surface** surface, void* shared) {
    size_t e = Begin("CreateOffscreenPlainSurface(%u, %u, %u, %u)", width, height, format, pool);
    if (!surface || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || D3dFormatBitsPerPixel(format) == 0 || D3dFormatIsDepth(format) ||
        pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        return End(e, D3DERR_INVALIDCALL);
    HlSurface* s = MakeSurface(width, height, format, 0, pool, nullptr);
    *surface = s;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(s, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult HlDevice::StretchRect(D3d9Surface* source, const D3dRect* sourceRect, D3d9Surface* dest,
                                const D3dRect* destRect, D3dTextureFilter filter) {
    char b1[16], b2[16];
    size_t e = Begin("StretchRect(%s, %s, %s, %s, %u)", Arg(source, b1, sizeof b1), sourceRect ? "rect" : "null",
                     Arg(dest, b2, sizeof b2), destRect ? "rect" : "null", filter);
    HlSurface* s = FindAs<HlSurface>(source, HL_SURFACE);
    HlSurface* d = FindAs<HlSurface>(dest, HL_SURFACE);
    // Colour stretches may run inside a scene; depth ones, which must not, are not supported.
    if (!s || !d || filter > D3DTEXF_LINEAR) return End(e, D3DERR_INVALIDCALL);
    if (s->pool != D3DPOOL_DEFAULT || d->pool != D3DPOOL_DEFAULT || s->locked || d->locked)
        return End(e, D3DERR_INVALIDCALL);
    // The destination is a render target or a plain surface; depth surfaces and
    // compressed formats are not stretched here.
    if (d->owner && !(d->usage & D3DUSAGE_RENDERTARGET)) return End(e, D3DERR_INVALIDCALL);
    if ((s->usage | d->usage) & D3DUSAGE_DEPTHSTENCIL) return End(e, D3DERR_INVALIDCALL);
    if (!D3dFormatConvertible(s->format) || !D3dFormatConvertible(d->format)) return End(e, D3DERR_INVALIDCALL);
    if (d->multiSample != D3DMULTISAMPLE_NONE) return End(e, D3DERR_INVALIDCALL);
    D3dRect sr = sourceRect ? *sourceRect : D3dRect{0, 0, (int32_t)s->width, (int32_t)s->height};
    D3dRect dr = destRect ? *destRect : D3dRect{0, 0, (int32_t)d->width, (int32_t)d->height};
    if (!RectInside(&sr, s->width, s->height) || !RectInside(&dr, d->width, d->height))
        return End(e, D3DERR_INVALIDCALL);
    if (s == d) return End(e, D3DERR_INVALIDCALL);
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
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetRenderTargetData(D3d9Surface* target, D3d9Surface* dest) {
    char b1[16], b2[16];
    size_t e = Begin("GetRenderTargetData(%s, %s)", Arg(target, b1, sizeof b1), Arg(dest, b2, sizeof b2));
    HlSurface* s = FindAs<HlSurface>(target, HL_SURFACE);
    HlSurface* d = FindAs<HlSurface>(dest, HL_SURFACE);
    if (!s || !d || !(s->usage & D3DUSAGE_RENDERTARGET) || s->pool != D3DPOOL_DEFAULT ||
        s->multiSample != D3DMULTISAMPLE_NONE || d->pool != D3DPOOL_SYSTEMMEM || s->width != d->width ||
        s->height != d->height || s->format != d->format || d->locked)
        return End(e, D3DERR_INVALIDCALL);
    d->bits = s->bits;
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetRenderTarget(uint32_t index, D3d9Surface* surface) {
    char b1[16];
    size_t e = Begin("SetRenderTarget(%u, %s)", index, Arg(surface, b1, sizeof b1));
    uint32_t limit = caps.numSimultaneousRTs ? caps.numSimultaneousRTs : 1;
    if (index >= limit || index >= kMaxRenderTargets) return End(e, D3DERR_INVALIDCALL);
    HlSurface* s = nullptr;
    if (surface) {
        s = FindAs<HlSurface>(surface, HL_SURFACE);
        if (!s || !(s->usage & D3DUSAGE_RENDERTARGET) || s->pool != D3DPOOL_DEFAULT) return End(e, D3DERR_INVALIDCALL);
    } else if (index == 0) {
        return End(e, D3DERR_INVALIDCALL);  // target 0 is never empty
    }
    BindAs(&targets[index], s);
    if (index == 0) viewport = {0, 0, s->width, s->height, 0.0f, 1.0f};
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetRenderTarget(uint32_t index, D3d9Surface** surface) {
    size_t e = Begin("GetRenderTarget(%u)", index);
    if (!surface || index >= kMaxRenderTargets) return End(e, D3DERR_INVALIDCALL);
    if (!targets[index]) return End(e, D3DERR_NOTFOUND);
    HlAddRef(targets[index]);
    *surface = targets[index];
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetDepthStencilSurface(D3d9Surface* surface) {
    char b1[16];
    size_t e = Begin("SetDepthStencilSurface(%s)", Arg(surface, b1, sizeof b1));
    HlSurface* s = nullptr;
    if (surface) {
        s = FindAs<HlSurface>(surface, HL_SURFACE);
        if (!s || !(s->usage & D3DUSAGE_DEPTHSTENCIL)) return End(e, D3DERR_INVALIDCALL);
    }
    BindAs(&depth, s);
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetDepthStencilSurface(D3d9Surface** surface) {
    size_t e = Begin("GetDepthStencilSurface()");
    if (!surface) return End(e, D3DERR_INVALIDCALL);
    if (!depth) return End(e, D3DERR_NOTFOUND);
    HlAddRef(depth);
    *surface = depth;
    return End(e, D3D_OK);
}

D3dResult HlDevice::BeginScene() {
    size_t e = Begin("BeginScene()");
    if (inScene) return End(e, D3DERR_INVALIDCALL);
    inScene = true;
    stats.scenes++;
    return End(e, D3D_OK);
}

D3dResult HlDevice::EndScene() {
    size_t e = Begin("EndScene()");
    if (!inScene) return End(e, D3DERR_INVALIDCALL);
    inScene = false;
    return End(e, D3D_OK);
}

// The targets of one draw or clear agree: the depth surface covers target 0 and
// every target has target 0's sample type and a size no smaller.
bool HlDevice::TargetsConsistent() {
    HlSurface* t0 = targets[0];
    if (!t0) return false;
    for (uint32_t i = 1; i < kMaxRenderTargets; ++i) {
        HlSurface* t = targets[i];
        if (t && (t->width != t0->width || t->height != t0->height || t->multiSample != t0->multiSample ||
                  D3dFormatBitsPerPixel(t->format) != D3dFormatBitsPerPixel(t0->format)))
            return false;
    }
    if (depth && (depth->width < t0->width || depth->height < t0->height || depth->multiSample != t0->multiSample))
        return false;
    return true;
}

D3dResult HlDevice::Clear(uint32_t rectCount, const D3dRect* rects, uint32_t flags, uint32_t colour, float z,
                          uint32_t stencil) {
    size_t e = Begin("Clear(%u, %s, 0x%x, 0x%08x, %g, %u)", rectCount, rects ? "rects" : "null", flags, colour,
                     (double)z, stencil);
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        (rectCount > 0 && !rects) || !(z >= 0.0f && z <= 1.0f) || !TargetsConsistent())
        return End(e, D3DERR_INVALIDCALL);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return End(e, D3DERR_INVALIDCALL);
    if ((flags & D3DCLEAR_STENCIL) && depth->format != D3DFMT_D24S8 && depth->format != D3DFMT_D24FS8 &&
        depth->format != D3DFMT_D15S1 && depth->format != D3DFMT_D24X4S4)
        return End(e, D3DERR_INVALIDCALL);
    // Cleared area: the viewport, cut to each rectangle when rectangles are given.
    auto fill = [&](HlSurface* s, int32_t l, int32_t t, int32_t r, int32_t b, bool isDepth) {
        l = l < 0 ? 0 : l;
        t = t < 0 ? 0 : t;
        r = r > (int32_t)s->width ? (int32_t)s->width : r;
        b = b > (int32_t)s->height ? (int32_t)s->height : b;
        uint32_t bpp = D3dFormatBitsPerPixel(s->format) / 8;
        for (int32_t y = t; y < b; ++y) {
            for (int32_t x = l; x < r; ++x) {
                uint8_t* p = s->bits.data() + (size_t)y * s->pitch + (size_t)x * bpp;
                if (!isDepth) {
                    D3dPixelWrite(s->format, p, colour);
                } else if (bpp == 4) {
                    uint32_t w;
                    std::memcpy(&w, p, 4);
                    if (flags & D3DCLEAR_ZBUFFER) w = (w & 0xFF) | (uint32_t)(z * 16777215.0f) << 8;
                    if (flags & D3DCLEAR_STENCIL) w = (w & ~0xFFu) | (stencil & 0xFF);
                    std::memcpy(p, &w, 4);
                } else if (bpp == 2 && (flags & D3DCLEAR_ZBUFFER)) {
                    uint16_t w = (uint16_t)(z * 65535.0f);
                    std::memcpy(p, &w, 2);
                }
            }
        }
    };
    int32_t vl = (int32_t)viewport.x, vt = (int32_t)viewport.y;
    int32_t vr = vl + (int32_t)viewport.width, vb = vt + (int32_t)viewport.height;
    uint32_t n = rectCount ? rectCount : 1;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t l = vl, t = vt, r = vr, b = vb;
        if (rectCount) {
            l = rects[i].left > l ? rects[i].left : l;
            t = rects[i].top > t ? rects[i].top : t;
            r = rects[i].right < r ? rects[i].right : r;
            b = rects[i].bottom < b ? rects[i].bottom : b;
        }
        if (flags & D3DCLEAR_TARGET)
            for (HlSurface* s : targets)
                if (s && D3dFormatConvertible(s->format)) fill(s, l, t, r, b, false);
        if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) fill(depth, l, t, r, b, true);
    }
    return End(e, D3D_OK);
}

bool TransformValid(uint32_t state) {
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= D3DTS_WORLD && state < D3DTS_WORLD + D3D_WORLD_MATRIX_LIMIT);
}

D3dResult HlDevice::SetTransform(uint32_t state, const D3dMatrix* matrix) {
    size_t e = Begin("SetTransform(%u)", state);
    if (!matrix || !TransformValid(state)) return End(e, D3DERR_INVALIDCALL);
    transforms[state] = *matrix;
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetTransform(uint32_t state, D3dMatrix* matrix) {
    size_t e = Begin("GetTransform(%u)", state);
    if (!matrix || !TransformValid(state)) return End(e, D3DERR_INVALIDCALL);
    *matrix = transforms[state];
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetViewport(const D3dViewport* vp) {
    size_t e = vp ? Begin("SetViewport(%u, %u, %u, %u, %g, %g)", vp->x, vp->y, vp->width, vp->height,
                          (double)vp->minZ, (double)vp->maxZ)
                  : Begin("SetViewport(null)");
    if (!vp || !targets[0] || vp->width == 0 || vp->height == 0 ||
        (uint64_t)vp->x + vp->width > targets[0]->width || (uint64_t)vp->y + vp->height > targets[0]->height ||
        !(vp->minZ >= 0.0f && vp->minZ <= 1.0f) || !(vp->maxZ >= 0.0f && vp->maxZ <= 1.0f))
        return End(e, D3DERR_INVALIDCALL);
    viewport = *vp;
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetViewport(D3dViewport* vp) {
    size_t e = Begin("GetViewport()");
    if (!vp) return End(e, D3DERR_INVALIDCALL);
    *vp = viewport;
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetRenderState(D3dRenderState state, uint32_t value) {
    size_t e = Begin("SetRenderState(%u, %u)", state, value);
    StateTableInit();
    if (state >= D3D_RENDER_STATE_LIMIT || !g_stateValid[state] || !RenderStateValueValid(state, value))
        return End(e, D3DERR_INVALIDCALL);
    renderStates[state] = value;
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetRenderState(D3dRenderState state, uint32_t* value) {
    size_t e = Begin("GetRenderState(%u)", state);
    StateTableInit();
    if (!value || state >= D3D_RENDER_STATE_LIMIT || !g_stateValid[state]) return End(e, D3DERR_INVALIDCALL);
    *value = renderStates[state];
    return End(e, D3D_OK);
}

// Samplers 0..15 and the displacement and vertex samplers 256..260 share one table.
int SamplerSlot(uint32_t sampler) {
    if (sampler < kMaxSamplers) return (int)sampler;
    if (sampler >= kVertexSamplerFirst && sampler <= kVertexSamplerLast)
        return (int)(kMaxSamplers + sampler - kVertexSamplerFirst);
    return -1;
}

D3dResult HlDevice::SetTexture(uint32_t stage, D3d9BaseTexture* texture) {
    char b1[16];
    size_t e = Begin("SetTexture(%u, %s)", stage, Arg(texture, b1, sizeof b1));
    int slot = SamplerSlot(stage);
    if (slot < 0) return End(e, D3DERR_INVALIDCALL);
    HlObj* t = nullptr;
    if (texture) {
        t = Find(texture);
        if (!t || (t->kind != HL_TEXTURE && t->kind != HL_CUBE) || t->pool == D3DPOOL_SYSTEMMEM ||
            t->pool == D3DPOOL_SCRATCH)
            return End(e, D3DERR_INVALIDCALL);
    }
    Bind(&textures[slot], t);
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetTexture(uint32_t stage, D3d9BaseTexture** texture) {
    size_t e = Begin("GetTexture(%u)", stage);
    int slot = SamplerSlot(stage);
    if (!texture || slot < 0) return End(e, D3DERR_INVALIDCALL);
    HlObj* t = textures[slot];
    if (t) HlAddRef(t);
    *texture = t ? static_cast<D3d9BaseTexture*>(t->Iface()) : nullptr;
    return End(e, D3D_OK);
}

bool StageStateValid(D3dTextureStageState type, uint32_t value) {
    switch (type) {
    case D3DTSS_COLOROP: case D3DTSS_ALPHAOP: return value >= D3DTOP_DISABLE && value <= D3DTOP_LERP;
    case D3DTSS_COLORARG1: case D3DTSS_COLORARG2: case D3DTSS_ALPHAARG1: case D3DTSS_ALPHAARG2:
    case D3DTSS_COLORARG0: case D3DTSS_ALPHAARG0: case D3DTSS_RESULTARG:
        return (value & ~(D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) <= D3DTA_CONSTANT;
    case D3DTSS_BUMPENVMAT00: case D3DTSS_BUMPENVMAT01: case D3DTSS_BUMPENVMAT10: case D3DTSS_BUMPENVMAT11:
    case D3DTSS_TEXCOORDINDEX: case D3DTSS_BUMPENVLSCALE: case D3DTSS_BUMPENVLOFFSET:
    case D3DTSS_TEXTURETRANSFORMFLAGS: case D3DTSS_CONSTANT:
        return true;
    default:
        return false;
    }
}

D3dResult HlDevice::SetTextureStageState(uint32_t stage, D3dTextureStageState type, uint32_t value) {
    size_t e = Begin("SetTextureStageState(%u, %u, %u)", stage, type, value);
    uint32_t limit = caps.maxTextureBlendStages < kMaxStages ? caps.maxTextureBlendStages : kMaxStages;
    if (stage >= limit || type >= D3D_STAGE_STATE_LIMIT || !StageStateValid(type, value))
        return End(e, D3DERR_INVALIDCALL);
    stageStates[stage][type] = value;
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetTextureStageState(uint32_t stage, D3dTextureStageState type, uint32_t* value) {
    size_t e = Begin("GetTextureStageState(%u, %u)", stage, type);
    if (!value || stage >= kMaxStages || type >= D3D_STAGE_STATE_LIMIT || !StageStateValid(type, 0))
        return End(e, D3DERR_INVALIDCALL);
    *value = stageStates[stage][type];
    return End(e, D3D_OK);
}

bool SamplerValueValid(D3dSamplerState type, uint32_t v) {
    switch (type) {
    case D3DSAMP_ADDRESSU: case D3DSAMP_ADDRESSV: case D3DSAMP_ADDRESSW:
        return v >= D3DTADDRESS_WRAP && v <= D3DTADDRESS_MIRRORONCE;
    case D3DSAMP_MAGFILTER: case D3DSAMP_MINFILTER:
        return v <= D3DTEXF_ANISOTROPIC || v == D3DTEXF_PYRAMIDALQUAD || v == D3DTEXF_GAUSSIANQUAD;
    case D3DSAMP_MIPFILTER: return v <= D3DTEXF_LINEAR;
    case D3DSAMP_MAXANISOTROPY: return v >= 1;
    default: return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET;
    }
}

D3dResult HlDevice::SetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t value) {
    size_t e = Begin("SetSamplerState(%u, %u, %u)", sampler, type, value);
    int slot = SamplerSlot(sampler);
    if (slot < 0 || type >= D3D_SAMPLER_STATE_LIMIT || !SamplerValueValid(type, value))
        return End(e, D3DERR_INVALIDCALL);
    samplerStates[slot][type] = value;
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t* value) {
    size_t e = Begin("GetSamplerState(%u, %u)", sampler, type);
    int slot = SamplerSlot(sampler);
    if (!value || slot < 0 || type == 0 || type >= D3D_SAMPLER_STATE_LIMIT) return End(e, D3DERR_INVALIDCALL);
    *value = samplerStates[slot][type];
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetSoftwareVertexProcessing(int32_t software) {
    size_t e = Begin("SetSoftwareVertexProcessing(%d)", software);
    // Only a mixed device switches; the others keep the mode they were made with.
    bool mixed = (behaviour & D3DCREATE_MIXED_VERTEXPROCESSING) != 0;
    bool sw = (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    if (!mixed && (software != 0) != sw) return End(e, D3DERR_INVALIDCALL);
    softwareVp = software != 0;
    return End(e, D3D_OK);
}

uint32_t VertexCount(D3dPrimitiveType type, uint32_t prims) {
    switch (type) {
    case D3DPT_POINTLIST: return prims;
    case D3DPT_LINELIST: return prims * 2;
    case D3DPT_LINESTRIP: return prims + 1;
    case D3DPT_TRIANGLELIST: return prims * 3;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return prims + 2;
    default: return 0;
    }
}

uint32_t DeclTypeSize(uint8_t type) {
    static const uint8_t kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < sizeof kSizes ? kSizes[type] : 0;
}

// A draw needs a declaration whose every element lies inside its stream's
// stride, a buffer behind every stream it reads holding vertexEnd vertices,
// unlocked buffers, consistent targets, no texture that is also a target,
// and (on a mixed device in software mode) buffers made for software
// processing.
D3dResult HlDevice::CheckDraw(uint32_t vertexEnd, bool userPointer) {
    if (!inScene || !declaration || !TargetsConsistent()) return D3DERR_INVALIDCALL;
    bool mixedSoftware = softwareVp && (behaviour & D3DCREATE_MIXED_VERTEXPROCESSING);
    for (const D3dVertexElement& el : declaration->elements) {
        if (el.stream == 0xFF) break;
        if (userPointer) {
            if (el.stream != 0) return D3DERR_INVALIDCALL;
            continue;
        }
        const HlStream& s = streams[el.stream];
        if (!s.buffer || s.buffer->locked) return D3DERR_INVALIDCALL;
        if (el.offset + DeclTypeSize(el.type) > s.stride) return D3DERR_INVALIDCALL;
        uint64_t need = (uint64_t)s.offset + (uint64_t)vertexEnd * s.stride;
        if (vertexEnd > 0) need = need - s.stride + el.offset + DeclTypeSize(el.type);
        if (need > s.buffer->bytes.size()) return D3DERR_INVALIDCALL;
        if (mixedSoftware && !(s.buffer->usage & D3DUSAGE_SOFTWAREPROCESSING)) return D3DERR_INVALIDCALL;
    }
    // A bound texture may be neither locked nor drawn into by this draw.
    auto usable = [this](HlSurface* l) {
        if (l->locked || l == depth) return false;
        for (HlSurface* t : targets)
            if (l == t) return false;
        return true;
    };
    for (HlObj* t : textures) {
        if (!t) continue;
        if (t->kind == HL_TEXTURE) {
            for (HlSurface* l : static_cast<HlTexture*>(t)->levels)
                if (!usable(l)) return D3DERR_INVALIDCALL;
        } else {
            for (HlSurface* l : static_cast<HlCube*>(t)->faces)
                if (!usable(l)) return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

D3dResult HlDevice::DrawPrimitive(D3dPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    size_t e = Begin("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount);
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || primitiveCount > caps.maxPrimitiveCount) return End(e, D3DERR_INVALIDCALL);
    D3dResult r = CheckDraw(startVertex + n, false);
    if (r == D3D_OK) stats.draws++;
    return End(e, r);
}

D3dResult HlDevice::DrawIndexedPrimitive(D3dPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
    size_t e = Begin("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertex, minIndex, vertexCount,
                     startIndex, primitiveCount);
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || vertexCount == 0 || primitiveCount > caps.maxPrimitiveCount || !indices || indices->locked)
        return End(e, D3DERR_INVALIDCALL);
    uint32_t isize = indices->format == D3DFMT_INDEX32 ? 4 : 2;
    if (((uint64_t)startIndex + n) * isize > indices->bytes.size()) return End(e, D3DERR_INVALIDCALL);
    // Every index must fall in the range the call declares.
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t v = 0;
        std::memcpy(&v, indices->bytes.data() + (size_t)(startIndex + i) * isize, isize);
        if (v < minIndex || v >= minIndex + vertexCount) return End(e, D3DERR_INVALIDCALL);
    }
    int64_t end = (int64_t)baseVertex + minIndex + vertexCount;
    if ((int64_t)baseVertex + minIndex < 0 || end > 0xFFFFFFFFll) return End(e, D3DERR_INVALIDCALL);
    D3dResult r = CheckDraw((uint32_t)end, false);
    if (r == D3D_OK) stats.draws++;
    return End(e, r);
}

D3dResult HlDevice::DrawPrimitiveUP(D3dPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) {
    size_t e = Begin("DrawPrimitiveUP(%u, %u, %s, %u)", type, primitiveCount, vertices ? "data" : "null", stride);
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || !vertices || stride == 0 || primitiveCount > caps.maxPrimitiveCount) return End(e, D3DERR_INVALIDCALL);
    if (declaration)
        for (const D3dVertexElement& el : declaration->elements)
            if (el.stream == 0 && el.offset + DeclTypeSize(el.type) > stride) return End(e, D3DERR_INVALIDCALL);
    D3dResult r = CheckDraw(n, true);
    if (r == D3D_OK) stats.draws++;
    // The runtime forgets stream 0 and the indices after a user-pointer draw.
    BindAs(&streams[0].buffer, (HlBuffer*)nullptr);
    streams[0].offset = streams[0].stride = 0;
    BindAs(&indices, (HlBuffer*)nullptr);
    return End(e, r);
}

D3dResult HlDevice::CreateVertexDeclaration(const D3dVertexElement* elements, D3d9VertexDeclaration** out) {
    size_t e = Begin("CreateVertexDeclaration(%s)", elements ? "elements" : "null");
    if (!elements || !out) return End(e, D3DERR_INVALIDCALL);
    std::vector<D3dVertexElement> list;
    uint32_t streamLimit = caps.maxStreams ? caps.maxStreams : 1;
    for (uint32_t i = 0;; ++i) {
        if (i >= D3D_MAX_DECL_ELEMENTS) return End(e, D3DERR_INVALIDCALL);  // no end marker in reach
        const D3dVertexElement& el = elements[i];
        if (el.stream == 0xFF) {
            if (el.type != D3DDECLTYPE_UNUSED) return End(e, D3DERR_INVALIDCALL);
            break;
        }
        if (el.stream >= streamLimit || el.type >= D3DDECLTYPE_UNUSED || el.method > 6 ||
            el.usage > D3DDECLUSAGE_SAMPLE || el.usageIndex >= 16 || (el.offset & 3))
            return End(e, D3DERR_INVALIDCALL);
        for (const D3dVertexElement& o : list)
            if (o.usage == el.usage && o.usageIndex == el.usageIndex) return End(e, D3DERR_INVALIDCALL);
        list.push_back(el);
        char part[48];
        std::snprintf(part, sizeof part, " [%u %u %u %u %u]", el.stream, el.offset, el.type, el.usage, el.usageIndex);
        log[e].text += part;
    }
    list.push_back(D3D_DECL_END);
    HlDecl* d = new HlDecl;
    d->elements = list;
    Register(d, HL_DECLARATION, D3DPOOL_MANAGED);
    *out = d;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(d, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetVertexDeclaration(D3d9VertexDeclaration* decl) {
    char b1[16];
    size_t e = Begin("SetVertexDeclaration(%s)", Arg(decl, b1, sizeof b1));
    HlDecl* d = nullptr;
    if (decl && !(d = FindAs<HlDecl>(decl, HL_DECLARATION))) return End(e, D3DERR_INVALIDCALL);
    BindAs(&declaration, d);
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetVertexDeclaration(D3d9VertexDeclaration** decl) {
    size_t e = Begin("GetVertexDeclaration()");
    if (!decl) return End(e, D3DERR_INVALIDCALL);
    if (declaration) HlAddRef(declaration);
    *decl = declaration;
    return End(e, D3D_OK);
}

D3dResult HlDevice::CreateShader(const char* name, HlKind kind, const uint32_t* function, uint32_t sizeBytes,
                                 D3d9Shader** shader) {
    size_t e = Begin("%s(%u bytes)", name, sizeBytes);
    D3dShaderBlobView view{};
    if (!function || !shader || !D3dShaderBlobRead(function, sizeBytes, &view)) return End(e, D3DERR_INVALIDCALL);
    uint32_t n = sizeBytes / 4;
    uint32_t limit = kind == HL_VERTEX_SHADER ? caps.vertexShaderVersion : caps.pixelShaderVersion;
    if (view.vertex != (kind == HL_VERTEX_SHADER) || view.version > (limit & 0xFFFF)) return End(e, D3DERR_INVALIDCALL);
    HlShader* s = new HlShader;
    s->tokens.assign(function, function + n);
    Register(s, kind, D3DPOOL_MANAGED);
    *shader = s;
    char b1[16];
    log[e].text += " -> ";
    log[e].text += Name(s, b1, sizeof b1);
    return End(e, D3D_OK);
}

D3dResult HlDevice::CreateVertexShader(const uint32_t* function, uint32_t sizeBytes, D3d9VertexShader** shader) {
    return CreateShader("CreateVertexShader", HL_VERTEX_SHADER, function, sizeBytes, shader);
}

D3dResult HlDevice::CreatePixelShader(const uint32_t* function, uint32_t sizeBytes, D3d9PixelShader** shader) {
    return CreateShader("CreatePixelShader", HL_PIXEL_SHADER, function, sizeBytes, shader);
}

D3dResult HlDevice::SetVertexShader(D3d9VertexShader* shader) {
    char b1[16];
    size_t e = Begin("SetVertexShader(%s)", Arg(shader, b1, sizeof b1));
    HlShader* s = nullptr;
    if (shader && !(s = FindAs<HlShader>(shader, HL_VERTEX_SHADER))) return End(e, D3DERR_INVALIDCALL);
    BindAs(&vertexShader, s);
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetPixelShader(D3d9PixelShader* shader) {
    char b1[16];
    size_t e = Begin("SetPixelShader(%s)", Arg(shader, b1, sizeof b1));
    HlShader* s = nullptr;
    if (shader && !(s = FindAs<HlShader>(shader, HL_PIXEL_SHADER))) return End(e, D3DERR_INVALIDCALL);
    BindAs(&pixelShader, s);
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    size_t e = Begin("SetVertexShaderConstantF(%u, %u)", start, count);
    uint32_t limit = caps.maxVertexShaderConst < kMaxVsConstants ? caps.maxVertexShaderConst : kMaxVsConstants;
    if ((count && !data) || (uint64_t)start + count > limit) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(vsConstants[start], data, (size_t)count * 16);
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) {
    size_t e = Begin("GetVertexShaderConstantF(%u, %u)", start, count);
    if ((count && !data) || (uint64_t)start + count > kMaxVsConstants) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(data, vsConstants[start], (size_t)count * 16);
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    size_t e = Begin("SetPixelShaderConstantF(%u, %u)", start, count);
    if ((count && !data) || (uint64_t)start + count > PsConstantLimit()) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(psConstants[start], data, (size_t)count * 16);
    return End(e, D3D_OK);
}

D3dResult HlDevice::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) {
    size_t e = Begin("GetPixelShaderConstantF(%u, %u)", start, count);
    if ((count && !data) || (uint64_t)start + count > kMaxPsConstants) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(data, psConstants[start], (size_t)count * 16);
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetStreamSource(uint32_t stream, D3d9VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    char b1[16];
    size_t e = Begin("SetStreamSource(%u, %s, %u, %u)", stream, Arg(buffer, b1, sizeof b1), offset, stride);
    uint32_t limit = caps.maxStreams ? caps.maxStreams : 1;
    if (stream >= limit || stream >= kMaxStreams) return End(e, D3DERR_INVALIDCALL);
    HlBuffer* b = nullptr;
    if (buffer) {
        b = FindAs<HlBuffer>(buffer, HL_VERTEX_BUFFER);
        if (!b || stride == 0 || (caps.maxStreamStride && stride > caps.maxStreamStride) || (offset & 3) ||
            offset >= b->bytes.size())
            return End(e, D3DERR_INVALIDCALL);
    }
    BindAs(&streams[stream].buffer, b);
    streams[stream].offset = b ? offset : 0;
    streams[stream].stride = b ? stride : 0;
    return End(e, D3D_OK);
}

D3dResult HlDevice::SetIndices(D3d9IndexBuffer* buffer) {
    char b1[16];
    size_t e = Begin("SetIndices(%s)", Arg(buffer, b1, sizeof b1));
    HlBuffer* b = nullptr;
    if (buffer && !(b = FindAs<HlBuffer>(buffer, HL_INDEX_BUFFER))) return End(e, D3DERR_INVALIDCALL);
    BindAs(&indices, b);
    return End(e, D3D_OK);
}

D3dResult HlD3d::CreateDevice(uint32_t adapter, D3dDevType type, void* focusWindow, uint32_t behaviour,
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
    HlDevice* d = new HlDevice;
    d->d3d = this;
    d->behaviour = behaviour;
    d->caps = desc.caps;
    D3dPresentParameters p = *params;
    bool withDepth = false;
    D3dResult r = d->CheckPresent(&p, &withDepth);
    if (r != D3D_OK) {
        d->d3d = nullptr;
        delete d;
        return r;
    }
    AddRef();
    *params = p;
    d->present = p;
    d->MakeSwapChain();
    d->SetDefaultStates();
    *device = d;
    return D3D_OK;
}

HlDevice* AsHeadless(D3d9Device* device) {
    return device && device->GetBackend() == D3D_BACKEND_HEADLESS ? static_cast<HlDevice*>(device) : nullptr;
}

}  // namespace d3d9hl

using namespace d3d9hl;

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
    D3dCaps& c = d.caps;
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

D3d9* D3d9Create(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    // Only the headless backend exists so far: every backend name gets it.
    HlD3d* d = new HlD3d;
    d->desc = g_descSet ? g_desc : D3dHeadlessDefaultDesc();
    return d;
}

const std::vector<D3dCallRecord>* D3dHeadlessCallLog(D3d9Device* device) {
    HlDevice* d = AsHeadless(device);
    return d ? &d->log : nullptr;
}

void D3dHeadlessClearCallLog(D3d9Device* device) {
    if (HlDevice* d = AsHeadless(device)) d->log.clear();
}

std::vector<std::string> D3dHeadlessCallTexts(D3d9Device* device, const char* prefix) {
    std::vector<std::string> out;
    HlDevice* d = AsHeadless(device);
    if (!d) return out;
    size_t n = prefix ? std::strlen(prefix) : 0;
    for (const D3dCallRecord& r : d->log)
        if (n == 0 || r.text.compare(0, n, prefix) == 0) out.push_back(r.text);
    return out;
}

void D3dHeadlessLoseDevice(D3d9Device* device) {
    if (HlDevice* d = AsHeadless(device)) d->coop = HL_COOP_LOST;
}

void D3dHeadlessRegainDevice(D3d9Device* device) {
    HlDevice* d = AsHeadless(device);
    if (d && d->coop == HL_COOP_LOST) d->coop = HL_COOP_NOTRESET;
}

D3dHeadlessStats D3dHeadlessGetStats(D3d9Device* device) {
    HlDevice* d = AsHeadless(device);
    if (!d) return D3dHeadlessStats{};
    D3dHeadlessStats s = d->stats;
    s.liveDefaultPool = d->LiveDefaultPool();
    return s;
}

uint32_t D3dHeadlessObjectId(D3d9Device* device, D3d9Unknown* object) {
    HlDevice* d = AsHeadless(device);
    HlObj* o = d ? d->Find(object) : nullptr;
    return o ? o->id : 0;
}

bool D3dHeadlessReadBackBuffer(D3d9Device* device, std::vector<uint32_t>* pixels, uint32_t* width,
                               uint32_t* height) {
    HlDevice* d = AsHeadless(device);
    if (!d || !d->backBuffer || !pixels) return false;
    HlSurface* s = d->backBuffer;
    pixels->resize((size_t)s->width * s->height);
    uint32_t bpp = D3dFormatBitsPerPixel(s->format) / 8;
    for (uint32_t y = 0; y < s->height; ++y)
        for (uint32_t x = 0; x < s->width; ++x)
            (*pixels)[(size_t)y * s->width + x] = D3dPixelRead(s->format, s->bits.data() + (size_t)y * s->pitch + (size_t)x * bpp);
    if (width) *width = s->width;
    if (height) *height = s->height;
    return true;
}
