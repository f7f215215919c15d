// Render surfaces and render-target sets.
//
// Passes and post effects draw into off-screen textures and read them back.
// A surface (one of 32 slots) is a texture or a depth-stencil surface with
// what is needed to make it again after a device reset, and a sampler word
// applied whenever it is bound as a texture (a per-stage cache skips device
// calls that would change nothing). A view binds one level of a surface as
// a target; every view sits in a registry of 256 so that device loss can
// reach it. A target set is four colour views and a depth view; two default
// sets (the scene and the final picture) stand for the device layer's own
// targets. On device loss every owned device object is released and every
// view forgets its device surface; on reset they are made again from the
// records.
//
// Refusals: no free surface, set or registry slot gives null (the view
// stays unregistered, so loss and reset miss it); an unknown usage or a
// format with no device format creates nothing. Main thread only.
#include "vx2api/vx3d/pc/vxsurface.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"

namespace {

constexpr u32 kNonPow2Conditional = 0x100;  // texture caps bit

VxSurface g_surfaces[VX_SURFACE_COUNT];
u8 g_surfaceUsed[VX_SURFACE_COUNT];
// Holds borrowed pointers to views that live in their owners' memory. A view has to go through
// VxSurfaceViewDestroy before that memory goes away, or the loss and reset walks would follow a
// dead pointer.
VxSurfaceView* g_registry[VX_SURFACE_VIEW_REGISTRY];
VxTargetSet g_sets[VX_TARGET_SET_COUNT];
u8 g_setUsed[VX_TARGET_SET_COUNT];
VxTargetSet* g_current;
VxTargetSet* g_sceneSet;
VxTargetSet* g_finalSet;
VxSurface* g_passA;
VxSurface* g_passB;
VxSurface* g_backBufferCopy;
// Stamp of the last frame copied by VxRndrGetBackBufferCopy; the all-ones start value stands for
// no copy yet.
u32 g_backBufferStamp = 0xFFFFFFFFu;
// The sampler word and border last recorded for a stage. While valid is false, VxSurfaceBind has
// to apply the sampler whatever the other two fields hold.
struct StageCache {
    u32 word;
    u32 border;
    bool valid;
};
StageCache g_stageCache[VX_SAMPLER_STAGES];
VxRndrDeviceState g_deviceState;
VxSurfaceShadowHooks g_shadowHooks;

D3dFormat DeviceFormat(u32 code) {
    switch (code) {
        case VX_SURFACE_A8R8G8B8: return D3DFMT_A8R8G8B8;
        case VX_SURFACE_D24S8: return D3DFMT_D24S8;
        case VX_SURFACE_D24FS8: return D3DFMT_D24FS8;
        case VX_SURFACE_R32F: return D3DFMT_R32F;
        default: return D3DFMT_UNKNOWN;
    }
}

bool DepthTextureFormat(u32 code) { return code == 4 || code == 5 || code == 6; }

// Maps a device format back to a surface code, or 0 when there is none. X8R8G8B8 shares the code
// of A8R8G8B8, so a surface made from the result has an alpha channel even if the back buffer has
// not.
u32 FormatCode(D3dFormat f) {
    if (f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8) return VX_SURFACE_A8R8G8B8;
    if (f == D3DFMT_D24S8) return VX_SURFACE_D24S8;
    if (f == D3DFMT_D24FS8) return VX_SURFACE_D24FS8;
    if (f == D3DFMT_R32F) return VX_SURFACE_R32F;
    return 0;
}

u32 ScreenWidth() { return VxPcDev.present.backBufferWidth; }
u32 ScreenHeight() { return VxPcDev.present.backBufferHeight; }

// Only finds a slot and does not mark it. VxSurfaceCreate marks it once the device objects exist,
// so a failed creation leaves the slot free.
VxSurface* FindSlot() {
    for (int i = 0; i < VX_SURFACE_COUNT; ++i)
        if (!g_surfaceUsed[i]) return &g_surfaces[i];
    return nullptr;
}

// Gives -1 for null and for pointers outside the table, which lets callers use it as their
// validity test.
int IndexOf(const VxSurface* s) {
    if (!s || s < g_surfaces || s >= g_surfaces + VX_SURFACE_COUNT) return -1;
    return (int)(s - g_surfaces);
}

// Makes the device objects of a record from its arguments.
bool VxSurfaceCreateDevice(VxSurface* s, u32 width, u32 height, u32 levels, u32 usage, u32 pool, u32 format) {
    // The whole record is written before anything can fail, and the sampler and border go back to
    // defaults. Callers that remake an existing surface therefore have to save those two and put
    // them back afterwards.
    s->width = (u16)width;
    s->height = (u16)height;
    s->zero = 0;
    s->levels = (u16)levels;
    // Keeps the count asked for, since levels is overwritten below with the real one. A request of
    // 0 means a full mip chain to Direct3D and has to stay 0, so that a remake at another size
    // gets the chain that fits it.
    s->levelsRequested = (u16)levels;
    s->one = 1;
    s->format = format;
    s->usage = usage;
    s->pool = pool;
    s->owner = -1;
    s->depth = nullptr;
    s->texture = nullptr;
    s->border = 0;
    s->sampler = VX_SAMPLER_DEFAULT;
    // This format becomes a plain depth-stencil surface, not a texture, with the device's
    // multisample type. The record's texture stays null, so binding such a surface to a stage
    // binds no texture.
    if (format == VX_SURFACE_D24S8) {
        s->pool = 0;
        s->levels = 1;
        return d3dCreateDepthStencilSurface(width, height, D3DFMT_D24S8, VxPcGetMultisampleType(), 0, 0,
                                            &s->depth) == D3D_OK;
    }
    D3dFormat f = DeviceFormat(format);
    if (f == D3DFMT_UNKNOWN) return false;
    // Usage 1 means the surface is drawn into: depth codes get depth-stencil usage, the others
    // render-target usage. Usage 0 is an ordinary texture with no usage flags.
    u32 deviceUsage = usage == 1 ? (DepthTextureFormat(format) ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET) : 0;
    if (d3dCreateTexture(width, height, levels, deviceUsage, f, (D3dPool)s->pool, &s->texture) != D3D_OK) {
        s->texture = nullptr;
        return false;
    }
    s->levels = (u16)s->texture->GetLevelCount();
    return true;
}

// The texture is released only when owner is -1, the value VxSurfaceCreateDevice sets. The depth
// surface is released in either case.
void ReleaseDevice(VxSurface* s) {
    if (s->owner == -1) d3dRelease(&s->texture);
    d3dRelease(&s->depth);
}

// Takes the first empty registry slot. With none left, registry stays -1, which
// VxSurfaceViewDestroy checks before it touches the table.
void Register(VxSurfaceView* view) {
    view->registry = -1;
    for (int i = 0; i < VX_SURFACE_VIEW_REGISTRY; ++i) {
        if (!g_registry[i]) {
            g_registry[i] = view;
            view->registry = i;
            return;
        }
    }
}

// Takes the device surface a view shows: the surface's depth surface, or
// the level of its texture with that level's size.
void TakeDeviceSurface(VxSurfaceView* v) {
    // Overwrites deviceSurface without releasing it, so the caller must have dropped the old one
    // first. A depth surface is borrowed from the record with no reference added, while
    // GetSurfaceLevel adds a reference that DropDeviceSurface gives back.
    VxSurface* s = v->surface;
    v->deviceSurface = nullptr;
    if (!s) return;
    if (s->depth) {
        v->deviceSurface = s->depth;
        v->width = s->width;
        v->height = s->height;
        return;
    }
    if (!s->texture) return;
    D3d9Surface* d = nullptr;
    if (s->texture->GetSurfaceLevel(v->level, &d) != D3D_OK) return;
    v->deviceSurface = d;
    D3dSurfaceDesc desc{};
    if (s->texture->GetLevelDesc(v->level, &desc) == D3D_OK) {
        v->width = (u16)desc.width;
        v->height = (u16)desc.height;
    }
}

// Tells a borrowed depth surface from a counted texture level by comparing with the record. It
// must therefore run before the record's own depth pointer is released and cleared, otherwise the
// view would release a reference it never took.
void DropDeviceSurface(VxSurfaceView* v) {
    // A depth surface belongs to its record: only forgotten.
    if (v->deviceSurface && !(v->surface && v->surface->depth == v->deviceSurface)) v->deviceSurface->Release();
    v->deviceSurface = nullptr;
}

// The default sets show the device layer's own surfaces (not owned).
void BindDeviceView(VxSurfaceView* v, u32 kind, D3d9Surface* surface) {
    v->surface = nullptr;
    v->owns = 0;
    v->kind = kind;
    v->deviceSurface = surface;
    v->level = 0;
    if (surface) {
        D3dSurfaceDesc d{};
        if (surface->GetDesc(&d) == D3D_OK) {
            v->width = (u16)d.width;
            v->height = (u16)d.height;
        }
    }
}

void BindDefaultSets() {
    VxPcDevice& d = VxPcDev;
    // Falls back to the back buffer when the device layer has no separate first target.
    D3d9Surface* colour0 = d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer;
    if (g_sceneSet) {
        BindDeviceView(&g_sceneSet->views[0], 0, colour0);
        BindDeviceView(&g_sceneSet->views[2], 2, d.targetSurfaces[2]);
        u32 rts = d.caps.numSimultaneousRTs;
        // The second and third targets need both their flag bit (2 and 4) and enough simultaneous
        // render targets on the device; otherwise the set's word for that view is left as it was.
        if ((d.targetFlags & 2) && rts >= 2) {
            BindDeviceView(&g_sceneSet->views[1], 1, d.targetSurfaces[1]);
            g_sceneSet->words[1] = 0x00808080;
        }
        if ((d.targetFlags & 4) && rts >= 3) {
            BindDeviceView(&g_sceneSet->views[2], 2, d.targetSurfaces[2]);
            g_sceneSet->words[2] = 0x00008080;
        }
        g_sceneSet->words[0] = 0;
    }
    if (g_finalSet) BindDeviceView(&g_finalSet->views[0], 0, colour0);
}

// Largest power of two not above v: 1000 gives 512, 1024 gives 1024, and 0 gives 1.
u32 PowerOfTwoBelow(u32 v) {
    u32 p = 1;
    while (p * 2 <= v) p *= 2;
    return p;
}

// Clamps to the limit first and rounds afterwards, so the result never exceeds the limit. Rounding
// happens when either power-of-two caps bit is set; 600 x 400, if within the limit, then becomes
// 512 x 256.
void PassTargetSize(u32* width, u32* height) {
    u32 w = *width > VX_PASS_TARGET_LIMIT ? VX_PASS_TARGET_LIMIT : *width;
    u32 h = *height > VX_PASS_TARGET_LIMIT ? VX_PASS_TARGET_LIMIT : *height;
    if (VxPcDev.caps.textureCaps & (D3DPTEXTURECAPS_POW2 | kNonPow2Conditional)) {
        w = PowerOfTwoBelow(w);
        h = PowerOfTwoBelow(h);
    }
    *width = w;
    *height = h;
}

}  // namespace

// ---- surfaces --------------------------------------------------------------

void VxSurfaceInitTable() {
    // Clears the records without releasing what they hold, so it must run while no surface owns a
    // device object.
    memset(g_surfaces, 0, sizeof g_surfaces);
    memset(g_surfaceUsed, 0, sizeof g_surfaceUsed);
}

// Returns null for a usage above 1, a full table or a failed device creation. In the last case
// whatever was made is released and the record zeroed before returning.
VxSurface* VxSurfaceCreate(u32 width, u32 height, u32 levels, u32 usage, u32 format) {
    if (usage > 1) return nullptr;
    VxSurface* s = FindSlot();
    if (!s) {
        VX_WARNING("Render surfaces: all %d slots are in use", VX_SURFACE_COUNT);
        return nullptr;
    }
    memset(s, 0, sizeof *s);
    // Default-pool objects do not survive a device reset and must be released before it; this is
    // the kind VxSurfaceRestoreAll makes again.
    u32 pool = usage == 1 ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    if (!VxSurfaceCreateDevice(s, width, height, levels, usage, pool, format)) {
        ReleaseDevice(s);
        memset(s, 0, sizeof *s);
        return nullptr;
    }
    g_surfaceUsed[IndexOf(s)] = 1;
    return s;
}

VxSurface* VxSurfaceCreateScreenSizedFormat(int divisor, int levels, int format) {
    // A divisor below 1 counts as 1, and the division truncates: a width of 1366 with divisor 4
    // gives 341. A negative level count becomes 0, a full mip chain.
    if (divisor < 1) divisor = 1;
    VxSurface* s = VxSurfaceCreate(ScreenWidth() / (u32)divisor, ScreenHeight() / (u32)divisor,
                                   levels < 0 ? 0 : (u32)levels, 1, (u32)format);
    // Mode 2 is stored as 3 in the sampler word, which is clamp addressing in Direct3D 9, so
    // samples at the screen's edge do not wrap round.
    if (s) VxSurfaceSetAddressModes(s, 2, 2);
    return s;
}

VxSurface* VxSurfaceCreateScreenSized(int divisor, int levels) {
    u32 code = FormatCode(VxPcDev.present.backBufferFormat);
    return VxSurfaceCreateScreenSizedFormat(divisor, levels, (int)(code ? code : VX_SURFACE_A8R8G8B8));
}

// Null, foreign pointers and slots already free are ignored, so callers may pass a surface that
// was never made.
void VxSurfaceFree(VxSurface* surface) {
    int i = IndexOf(surface);
    if (i < 0 || !g_surfaceUsed[i]) return;
    ReleaseDevice(surface);
    memset(surface, 0, sizeof *surface);
    g_surfaceUsed[i] = 0;
    // The slot may be handed out again at once, so the shared pointers to it are cleared here;
    // otherwise their getters would return somebody else's surface.
    if (surface == g_backBufferCopy) g_backBufferCopy = nullptr;
    if (surface == g_passA) g_passA = nullptr;
    if (surface == g_passB) g_passB = nullptr;
}

// Remakes the device objects in the same slot, so pointers to the record stay good. An argument of
// 0 or less keeps the recorded value, and for levels that is the count requested, not the count
// obtained.
void VxSurfaceResize(VxSurface* s, s32 width, s32 height, s32 levels) {
    if (IndexOf(s) < 0) return;
    u32 w = width > 0 ? (u32)width : s->width;
    u32 h = height > 0 ? (u32)height : s->height;
    u32 l = levels > 0 ? (u32)levels : s->levelsRequested;
    u32 usage = s->usage, pool = s->pool, format = s->format;
    // Saved because VxSurfaceCreateDevice resets both to their defaults.
    u32 sampler = s->sampler, border = s->border;
    ReleaseDevice(s);
    VxSurfaceCreateDevice(s, w, h, l, usage, pool, format);
    s->sampler = sampler;
    s->border = border;
}

u32 VxSurfaceGetWidth(const VxSurface* s) { return s ? s->width : 0; }
u32 VxSurfaceGetHeight(const VxSurface* s) { return s ? s->height : 0; }
u32 VxSurfaceGetLevelCount(const VxSurface* s) { return s ? s->levels : 0; }

// Each size is shifted down by the level and then made even: a width of 100 at level 2 is 25 and
// comes out as 24, and a width of 1 comes out as 0. A null surface or a level of 16 or more gives
// 0 x 0; either output pointer may be null.
void VxSurfaceGetLevelSize(const VxSurface* s, u32 level, u32* width, u32* height) {
    u32 w = 0, h = 0;
    if (s && level < 16) {
        w = ((u32)s->width >> level) & ~1u;
        h = ((u32)s->height >> level) & ~1u;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Replaces the low byte of the sampler word: maxLevel in bits 0-3, second in bits 4-7.
// VxSamplerApply compares the two to choose its mip bias.
void VxSurfaceSetMipRange(VxSurface* s, u32 maxLevel, u32 second) {
    if (s) s->sampler = (s->sampler & ~0xFFu) | (maxLevel & 15) | ((second & 15) << 4);
}

void VxSurfaceSetAddressModes(VxSurface* s, u32 u, u32 v) {
    if (!s) return;
    // Modes 0-3 are stored as the device values 1-4 and anything larger as 7. U lies in bits 8-10
    // and V in bits 11-13; the W field above them is not touched.
    auto code = [](u32 m) { return m <= 3 ? m + 1 : 7u; };
    s->sampler = (s->sampler & ~(0x3Fu << 8)) | (code(u) << 8) | (code(v) << 11);
}

void VxSurfaceSetFilters(VxSurface* s, u32 mag, u32 min, u32 mip) {
    if (!s) return;
    // Filters 0-3 are stored unchanged and anything larger as 7, so a value always fits its three
    // bits: mag from bit 17, min from bit 20, mip from bit 23.
    auto code = [](u32 f) { return f <= 3 ? f : 7u; };
    s->sampler = (s->sampler & ~(0x1FFu << 17)) | (code(mag) << 17) | (code(min) << 20) | (code(mip) << 23);
}

void VxSurfaceSetBorderColour(VxSurface* s, u32 colour) {
    if (s) s->border = colour;
}

// Gives direct access to the stored word. A change made through it reaches the device at the next
// VxSurfaceBind, which compares the word with the stage cache.
u32* VxSurfaceGetSamplerWord(VxSurface* s) { return s ? &s->sampler : nullptr; }

void VxSamplerApply(u32 stage, u32 word, u32 border) {
    u32 lo = word & 15, hi = (word >> 4) & 15;
    // Equal nibbles pin sampling to one level. MAXMIPLEVEL forbids levels finer than lo, and the
    // bias of -10 pulls the choice down to the finest one allowed. A low byte of 0x22, for
    // example, samples from level 2.
    f32 bias = lo == hi ? -10.0f : 0.0f;
    u32 biasBits;
    // The device takes the bias as the bit pattern of a float in an integer argument, so the bits
    // are copied and not converted.
    memcpy(&biasBits, &bias, 4);
    d3dSetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, lo);
    d3dSetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, biasBits);
    d3dSetSamplerState(stage, D3DSAMP_ADDRESSU, (word >> 8) & 7);
    d3dSetSamplerState(stage, D3DSAMP_ADDRESSV, (word >> 11) & 7);
    d3dSetSamplerState(stage, D3DSAMP_ADDRESSW, (word >> 14) & 7);
    d3dSetSamplerState(stage, D3DSAMP_MAGFILTER, (word >> 17) & 7);
    d3dSetSamplerState(stage, D3DSAMP_MINFILTER, (word >> 20) & 7);
    d3dSetSamplerState(stage, D3DSAMP_MIPFILTER, (word >> 23) & 7);
    d3dSetSamplerState(stage, D3DSAMP_BORDERCOLOR, border);
    // Recording the values here also keeps the cache right for callers that apply a word without
    // going through VxSurfaceBind.
    if (stage < VX_SAMPLER_STAGES) g_stageCache[stage] = {word, border, true};
}

// The texture is set on every call and only the sampler states are cached. Binding null leaves the
// stage's sampler and its cache entry alone, so the next surface with the same word still needs no
// sampler calls.
void VxSurfaceBind(u32 stage, VxSurface* s) {
    if (!s) {
        d3dSetTexture(stage, nullptr);
        return;
    }
    bool cached = stage < VX_SAMPLER_STAGES && g_stageCache[stage].valid && g_stageCache[stage].word == s->sampler &&
                  g_stageCache[stage].border == s->border;
    if (!cached) VxSamplerApply(stage, s->sampler, s->border);
    d3dSetTexture(stage, s->texture);
}

void VxSurfaceBindTexture(VxSurface* s, u32 stage) { d3dSetTexture(stage, s ? s->texture : nullptr); }

int VxSurfaceUsedCount() {
    int n = 0;
    for (u8 u : g_surfaceUsed) n += u;
    return n;
}

// Records and used marks stay, since VxSurfaceRestoreAll rebuilds from them. Views have to drop
// their device surfaces first, because DropDeviceSurface needs the record's depth pointer to
// recognise a borrowed surface.
void VxSurfaceReleaseAll() {
    for (int i = 0; i < VX_SURFACE_COUNT; ++i)
        if (g_surfaceUsed[i]) ReleaseDevice(&g_surfaces[i]);
}

void VxSurfaceRestoreAll(int) {
    for (int i = 0; i < VX_SURFACE_COUNT; ++i) {
        VxSurface* s = &g_surfaces[i];
        // A surface that already has a texture or depth surface is skipped, for instance one that
        // VxRndrRestorePassTargets has just remade; creating it again would lose the reference to
        // the existing object.
        if (!g_surfaceUsed[i] || s->usage != 1 || s->owner != -1 || s->texture || s->depth) continue;
        u32 sampler = s->sampler, border = s->border;
        VxSurfaceCreateDevice(s, s->width, s->height, s->levelsRequested, s->usage, s->pool, s->format);
        s->sampler = sampler;
        s->border = border;
    }
}

// Also visits the views of the default sets, so VxRndrReleaseDefaultTargets has to run before it.
// Those views have no record, and a device-layer pointer still in them would be released here
// without a reference of its own.
void VxSurfaceViewsRelease() {
    for (VxSurfaceView* v : g_registry)
        if (v) DropDeviceSurface(v);
}

// Runs after the surfaces have been remade, since it reads their new textures and depth surfaces.
// Views without a record are left to VxRndrRestoreDefaultTargets.
void VxSurfaceViewsRestore() {
    for (VxSurfaceView* v : g_registry)
        if (v && v->surface) TakeDeviceSurface(v);
}

// ---- views -----------------------------------------------------------------

void VxSurfaceViewInit(VxSurfaceView* v) {
    if (!v) return;
    memset(v, 0, sizeof *v);
    v->kind = VX_VIEW_UNBOUND;
    Register(v);
}

void VxSurfaceViewBind(VxSurfaceView* v, VxSurface* surface, u32 kind, u32 level, int owns) {
    if (!v) return;
    // An unchanged binding costs nothing. A null surface counts as unchanged only when the view
    // holds a device surface.
    if (v->surface == surface && v->kind == kind && v->level == level && (surface || v->deviceSurface)) return;
    VxSurfaceViewRelease(v);
    v->surface = surface;
    v->kind = kind;
    v->level = (u16)level;
    v->owns = owns ? 1 : 0;
    TakeDeviceSurface(v);
}

// The device surface is dropped before an owned surface is freed, because DropDeviceSurface reads
// the record. The view stays registered and can be bound again.
void VxSurfaceViewRelease(VxSurfaceView* v) {
    if (!v) return;
    if (v->surface) {
        DropDeviceSurface(v);
        if (v->owns) VxSurfaceFree(v->surface);
    }
    v->deviceSurface = nullptr;  // a default set's surface is the device layer's
    v->surface = nullptr;
    v->owns = 0;
    v->level = 0;
    v->width = v->height = 0;
    v->kind = VX_VIEW_UNBOUND;
}

void VxSurfaceViewDestroy(VxSurfaceView* v) {
    if (!v) return;
    VxSurfaceViewRelease(v);
    // The slot is cleared only if it still holds this view. After VxSurfaceShutdown has emptied
    // the registry, an old index may belong to a different view.
    if (v->registry >= 0 && v->registry < VX_SURFACE_VIEW_REGISTRY && g_registry[v->registry] == v)
        g_registry[v->registry] = nullptr;
    v->registry = -1;
}

int VxSurfaceViewRegisteredCount() {
    int n = 0;
    for (VxSurfaceView* v : g_registry) n += v != nullptr;
    return n;
}

// ---- target sets -------------------------------------------------------------

VxTargetSet* VxTargetSetCreate() {
    for (int i = 0; i < VX_TARGET_SET_COUNT; ++i) {
        if (g_setUsed[i]) continue;
        g_setUsed[i] = 1;
        VxTargetSet* s = &g_sets[i];
        for (int v = 0; v < VX_TARGET_VIEWS; ++v) {
            VxSurfaceViewInit(&s->views[v]);
            s->words[v] = -1;
        }
        s->changed = 1;
        return s;
    }
    return nullptr;
}

// Ignores null, foreign and already free sets. Clearing the shared pointers keeps a freed set from
// being treated as the current or a default one when its slot is used again.
void VxTargetSetFree(VxTargetSet* s) {
    if (!s || s < g_sets || s >= g_sets + VX_TARGET_SET_COUNT || !g_setUsed[s - g_sets]) return;
    for (VxSurfaceView& v : s->views) VxSurfaceViewDestroy(&v);
    g_setUsed[s - g_sets] = 0;
    if (g_current == s) g_current = nullptr;
    if (g_sceneSet == s) g_sceneSet = nullptr;
    if (g_finalSet == s) g_finalSet = nullptr;
}

// The view index doubles as its kind, and the binding does not own the surface: whoever made the
// surface has to free it.
void VxTargetSetBindView(VxTargetSet* s, int view, VxSurface* surface, u32 level) {
    if (!s || view < 0 || view >= VX_TARGET_VIEWS) return;
    VxSurfaceViewBind(&s->views[view], surface, (u32)view, level, 0);
    s->changed = 1;
}

// Level is set to 0 before any check, so it is defined even when null is returned. Views of the
// default sets give null, as they show device-layer surfaces that have no record.
VxSurface* VxTargetSetGetSurface(VxTargetSet* s, int view, s32* level, int useWord) {
    if (level) *level = 0;
    if (!s || view < 0 || view >= VX_TARGET_VIEWS) return nullptr;
    VxSurfaceView& v = s->views[view];
    if (!v.surface) return nullptr;
    if (level) *level = useWord ? s->words[view] : v.level;
    return v.surface;
}

u32 VxTargetSetGetWidth(const VxTargetSet* s) {
    if (!s) return 0;
    // The default sets report the size of the back buffer, whatever their first view holds; other
    // sets report the size of their first colour view.
    if (s == g_sceneSet || s == g_finalSet) return ScreenWidth();
    return s->views[0].width;
}

u32 VxTargetSetGetHeight(const VxTargetSet* s) {
    if (!s) return 0;
    if (s == g_sceneSet || s == g_finalSet) return ScreenHeight();
    return s->views[0].height;
}

void VxRndrSetTargets(VxTargetSet* s) {
    g_current = s;
    if (!s) return;
    if (s == g_sceneSet) {
        VxPcBindFrameTargets();
    } else if (s == g_finalSet) {
        VxPcBindBackBuffer();
    } else if (VxPcDev.device) {
        for (int i = 0; i < 4; ++i) {
            D3d9Surface* d = s->views[i].deviceSurface;
            if (i == 0 && !d) continue;  // target 0 can never be empty
            // Passing null for targets 1 to 3 unbinds them, so a set with fewer colours does not
            // keep drawing into those of the set before. With an empty first view, target 0 stays
            // as it was.
            VxPcDev.device->SetRenderTarget((u32)i, d);
        }
        VxPcSetDepthTarget(s->views[VX_TARGET_DEPTH].deviceSurface);
    }
    s->changed = 0;
}

void VxRndrDrawScreenQuad() { VxPcDrawScreenQuad(); }
void VxRndrDrawScreenGrid() { VxPcDrawScreenGrid(); }
VxTargetSet* VxRndrGetTargets() { return g_current; }
VxTargetSet* VxRndrGetDefaultTargets(int which) { return which == 0 ? g_sceneSet : which == 1 ? g_finalSet : nullptr; }

// Bit 0x100 asks for colour and 0x200 for depth and stencil together. A part the current set has
// no surface for is left out, and with nothing left the device is not called.
void VxRndrClearTargets(u32 flags, u32 colourAbgr) {
    VxTargetSet* s = g_current;
    if (!s) return;
    bool defaults = s == g_sceneSet || s == g_finalSet;
    u32 what = 0;
    if ((flags & 0x100) && s->views[0].deviceSurface) what |= D3DCLEAR_TARGET;
    // The default sets draw with the device's own depth surface.
    if ((flags & 0x200) && (s->views[VX_TARGET_DEPTH].deviceSurface || defaults))
        what |= D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (!what) return;
    // Swaps red and blue, from ABGR to the ARGB the device expects: 0x80102030 becomes 0x80302010.
    u32 argb = (colourAbgr & 0xFF00FF00u) | ((colourAbgr & 0xFF) << 16) | ((colourAbgr >> 16) & 0xFF);
    d3dClear(0, nullptr, what, argb, 1.0f, 0);
}

// Frees every target set in use, not only the default ones, so set pointers held elsewhere are
// stale afterwards. VxRndrConfigureSceneTargets is the variant that keeps them.
void VxRndrCreateDefaultTargets(u32 capabilityFlags) {
    for (int i = 0; i < VX_TARGET_SET_COUNT; ++i)
        if (g_setUsed[i]) VxTargetSetFree(&g_sets[i]);
    g_current = g_sceneSet = g_finalSet = nullptr;
    g_sceneSet = VxTargetSetCreate();
    g_finalSet = VxTargetSetCreate();
    u32 saved = VxPcDev.targetFlags;
    // BindDefaultSets reads its flags from the device record, so the caller's are swapped in for
    // that one call. A later VxRndrRestoreDefaultTargets goes by the device's own flags again.
    VxPcDev.targetFlags = capabilityFlags;
    BindDefaultSets();
    VxPcDev.targetFlags = saved;
    VxRndrSetTargets(g_sceneSet);
}

void VxRndrConfigureSceneTargets(u32 capabilityFlags) {
    // The passes made before the final one own target sets: only the
    // default sets are made (when missing) and bound again.
    if (!g_sceneSet) g_sceneSet = VxTargetSetCreate();
    if (!g_finalSet) g_finalSet = VxTargetSetCreate();
    u32 saved = VxPcDev.targetFlags;
    VxPcDev.targetFlags = capabilityFlags;
    BindDefaultSets();
    VxPcDev.targetFlags = saved;
    VxRndrSetTargets(g_sceneSet);
}

// Forgets the pointers without releasing them, as the device layer owns those surfaces. The first
// three views are the only ones BindDefaultSets fills.
void VxRndrReleaseDefaultTargets() {
    VxTargetSet* sets[2] = {g_sceneSet, g_finalSet};
    for (VxTargetSet* s : sets) {
        if (!s) continue;
        for (int v = 0; v < 3; ++v) {
            s->views[v].deviceSurface = nullptr;
            s->views[v].kind = (u32)v;
        }
    }
}

void VxRndrRestoreDefaultTargets() { BindDefaultSets(); }

// The first pass target has a single level; the second asks for 0 levels and so gets a full mip
// chain. Any earlier pair is freed first.
void VxRndrCreatePassTargets(u32 width, u32 height) {
    PassTargetSize(&width, &height);
    VxSurfaceFree(g_passA);
    VxSurfaceFree(g_passB);
    g_passA = VxSurfaceCreate(width, height, 1, 1, VX_SURFACE_A8R8G8B8);
    g_passB = VxSurfaceCreate(width, height, 0, 1, VX_SURFACE_A8R8G8B8);
}

void VxRndrResizePassTargets(u32 width, u32 height) {
    PassTargetSize(&width, &height);
    VxSurface* pass[2] = {g_passA, g_passB};
    for (VxSurface* s : pass)
        if (s) VxSurfaceResize(s, (s32)width, (s32)height, s->levelsRequested ? s->levelsRequested : -1);
}

VxSurface* VxRndrGetPassTarget(int which) { return which == 0 ? g_passA : which == 1 ? g_passB : nullptr; }

void VxRndrRestorePassTargets() {
    // Each hook may be missing, and each may return null. The depth and screen surfaces are remade
    // at their recorded sizes, then the colour surfaces take the size of the depth surface, so
    // that they can be bound together.
    if (g_shadowHooks.exists && g_shadowHooks.exists()) {
        VxSurface* depth = g_shadowHooks.depthSurface ? g_shadowHooks.depthSurface() : nullptr;
        VxSurface* screen = g_shadowHooks.screenTarget ? g_shadowHooks.screenTarget() : nullptr;
        VxSurface* again[2] = {depth, screen};
        for (VxSurface* s : again)
            if (s) VxSurfaceResize(s, -1, -1, -1);
        for (int i = 0; i < 2; ++i) {
            VxSurface* c = g_shadowHooks.colourSurface ? g_shadowHooks.colourSurface(i) : nullptr;
            if (c && depth) VxSurfaceResize(c, depth->width, depth->height, c->levelsRequested);
        }
    }
    VxRndrResizePassTargets(ScreenWidth(), ScreenHeight());
}

// Copies level 0 of the texture to the view's device surface, filtering only when the sizes
// differ. The source reference from GetSurfaceLevel is released at the end.
void VxRndrCopySurface(VxSurface* surface, VxSurfaceView* view) {
    if (!surface || !surface->texture || !view || !view->deviceSurface) return;
    D3d9Surface* src = nullptr;
    if (surface->texture->GetSurfaceLevel(0, &src) != D3D_OK) return;
    bool same = surface->width == view->width && surface->height == view->height;
    d3dStretchRect(src, nullptr, view->deviceSurface, nullptr, same ? D3DTEXF_NONE : D3DTEXF_LINEAR);
    src->Release();
}

void VxRndrCopyRenderTarget(VxSurface* surface) {
    if (!surface) return;
    // A temporary view on the stack that enters the registry for the length of the call. The
    // destroy at the end gives back the level's reference and removes the pointer before the stack
    // memory is gone.
    VxSurfaceView view;
    VxSurfaceViewInit(&view);
    VxSurfaceViewBind(&view, surface, 0, 0, 0);
    bool screen = surface->width == ScreenWidth() && surface->height == ScreenHeight();
    if (view.deviceSurface) VxPcCopyRenderTarget(view.deviceSurface, screen ? D3DTEXF_POINT : D3DTEXF_LINEAR);
    VxSurfaceViewDestroy(&view);
}

// Copies at most once per stamp: further calls with the same stamp return the picture taken by the
// first, even if more has been drawn since. Returns null when the surface cannot be made.
VxSurface* VxRndrGetBackBufferCopy(u32 frameStamp) {
    if (!g_backBufferCopy) g_backBufferCopy = VxSurfaceCreateScreenSized(1, 1);
    if (g_backBufferCopy && frameStamp != g_backBufferStamp) {
        g_backBufferStamp = frameStamp;
        VxRndrCopyRenderTarget(g_backBufferCopy);
    }
    return g_backBufferCopy;
}

void VxRndrResetDeviceState() {
    D3dMatrix identity{};
    for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    g_deviceState.view = g_deviceState.projection = identity;
    g_deviceState.viewProjection = g_deviceState.inverseViewProjection = identity;
    memset(g_deviceState.cameraPosition, 0, sizeof g_deviceState.cameraPosition);
    g_deviceState.cameraPosition[3] = 1.0f;
    // Marks every stage as holding the default word and a zero border, without any device call. A
    // surface with those values is then bound without setting sampler states.
    for (StageCache& c : g_stageCache) c = {VX_SAMPLER_DEFAULT, 0, true};
}

VxRndrDeviceState* VxRndrGetDeviceState() { return &g_deviceState; }

// The table is copied, so the caller's need not outlive the call; null clears all the hooks.
void VxSurfaceSetShadowHooks(const VxSurfaceShadowHooks* hooks) {
    g_shadowHooks = hooks ? *hooks : VxSurfaceShadowHooks{};
}

namespace {
D3d9Texture* SurfaceTexture(VxSurface* s) { return s ? s->texture : nullptr; }
}  // namespace

// Writes only the surface entries and leaves the rest of the table as it is.
void VxSurfaceFillDeviceHooks(VxPcRenderHooks* h) {
    if (!h) return;
    h->surfaceCreateScreenSized = VxSurfaceCreateScreenSized;
    h->surfaceCreateScreenSizedFormat = VxSurfaceCreateScreenSizedFormat;
    h->surfaceTexture = SurfaceTexture;
    h->surfaceFree = VxSurfaceFree;
    h->releaseDefaultTargets = VxRndrReleaseDefaultTargets;
    h->surfaceViewsRelease = VxSurfaceViewsRelease;
    h->surfaceReleaseAll = VxSurfaceReleaseAll;
    h->restorePassTargets = VxRndrRestorePassTargets;
    h->surfaceRestoreAll = VxSurfaceRestoreAll;
    h->surfaceViewsRestore = VxSurfaceViewsRestore;
    h->restoreDefaultTargets = VxRndrRestoreDefaultTargets;
}

void VxSurfaceShutdown() {
    // Sets go before surfaces, because their views give back level references and have to
    // recognise borrowed depth surfaces while the records are still intact.
    for (int i = 0; i < VX_TARGET_SET_COUNT; ++i)
        if (g_setUsed[i]) VxTargetSetFree(&g_sets[i]);
    for (int i = 0; i < VX_SURFACE_COUNT; ++i)
        if (g_surfaceUsed[i]) VxSurfaceFree(&g_surfaces[i]);
    memset(g_registry, 0, sizeof g_registry);
    memset(g_stageCache, 0, sizeof g_stageCache);
    g_current = g_sceneSet = g_finalSet = nullptr;
    g_passA = g_passB = g_backBufferCopy = nullptr;
    g_backBufferStamp = 0xFFFFFFFFu;
}
