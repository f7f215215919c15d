// The Direct3D device.
//
// One device serves the whole program, kept in VxPcDev. At start-up
// VxPcDeviceInit reads adapter 0: its capabilities, identity and desktop
// mode. VxPcDeviceCreate lists the display modes the player may choose (in
// X8R8G8B8, none smaller than 640 x 480, or 800 x 600 when a bloom or shadow
// method needs the bigger targets; sorted by width, height and refresh rate;
// at most VX_PC_MAX_MODES) and makes the device through VxPcDeviceReset, the
// one create-or-reset operation also used for lost devices and for video
// changes from the options page. A windowed create-or-reset asked to resize
// the window gives the main window a client area of the mode's size, the
// window at the screen's corner; full screen takes the window over.
//
// The device owns the surfaces every frame draws into: the back buffer, the
// depth-stencil surface and up to three extra colour targets planned from
// the bloom and shadow settings (VxPcPlanRenderTargets), plus a full-screen
// quad, a screen-covering triangle and a tessellated full-screen grid. These
// and everything else in the default pool (render surfaces, pass targets,
// vertex rings, movie frames) are released before a reset and created again
// after it; the layers above register what to call (VxPcSetRenderHooks).
//
// Multisampling is chosen by index into a five-entry type table (none, 2,
// 4, 8, 16 samples). The quality table is built once per process, at the
// first create-or-reset: a program that starts windowed never multisamples.
// When the display driver's panel forces antialiasing the index stays valid
// (the presentation asks for none) and a separate flag tells the rest of
// the layer that the frame is multisampled anyway.
//
// Main thread only; the default states are set under the device lock.
#include "pc/d3dcore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/vxinput.h"
#include "platform/d3dx/d3dx.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

int VxPcShaderLevel;
VxPcDevice VxPcDev;

namespace {

const D3dMultisampleType kMultisampleTypes[VX_PC_MULTISAMPLE_TYPES] = {
    D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES,
    D3DMULTISAMPLE_16_SAMPLES,
};
constexpr int kForcedQualityIndex = 6;  // the quality entry kept for the driver's own antialiasing
constexpr int kNvidiaAntialiasValue = 4;
constexpr u32 kModeSearchStart = 10000;
constexpr int kR32fFormatCode = 9;

VxPcRenderHooks g_hooks;
VxPcNvidiaInfo* (*g_queryNvidia)() = VxPcQueryNvidia;
u32 g_screenWidth, g_screenHeight;
// A bound-target cache entry that matches no surface: the next bind goes to the device.
int g_staleMarker;
D3d9Surface* const kStaleTarget = reinterpret_cast<D3d9Surface*>(&g_staleMarker);

u32 Diff(u32 a, u32 b) { return a > b ? a - b : b - a; }

bool ModeZero(const D3dDisplayMode& m) { return m.width == 0 && m.height == 0; }

bool ModeBefore(const D3dDisplayMode& a, const D3dDisplayMode& b) {
    if (ModeZero(a) != ModeZero(b)) return !ModeZero(a);
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.refreshRate < b.refreshRate;
}

bool BigTargetsNeeded() {
    return (VxPcConfig.BloomEnabled && VxPcConfig.BloomMethod == 2) ||
           (VxPcConfig.ShadowsEnabled && VxPcConfig.ShadowMethod == 2);
}

void PublishScreenSize(u32 width, u32 height) {
    g_screenWidth = width;
    g_screenHeight = height;
    if (g_hooks.setScreenSize) g_hooks.setScreenSize(width, height);
}

void BindTarget(int index, D3d9Surface* surface) {
    if (index < 0 || index >= VX_PC_MAX_TARGETS) return;
    if (VxPcDev.boundTargets[index] == surface) return;
    if (index == 0 && !surface) return;  // target 0 is never empty
    u32 limit = VxPcDev.caps.numSimultaneousRTs ? VxPcDev.caps.numSimultaneousRTs : 1;
    if ((u32)index >= limit) return;  // the card has no such target
    VxPcDev.boundTargets[index] = surface;
    if (index == 0) VxPcDev.currentTarget0 = surface;
    if (VxPcDev.device) VxPcDev.device->SetRenderTarget((u32)index, surface);
}

void ForgetBoundTargets() {
    for (D3d9Surface*& t : VxPcDev.boundTargets) t = nullptr;
}

void SurfaceSize(D3d9Surface* s, u32* w, u32* h) {
    D3dSurfaceDesc d{};
    if (s && s->GetDesc(&d) == D3D_OK) {
        *w = d.width;
        *h = d.height;
    } else {
        *w = VxPcDev.present.backBufferWidth;
        *h = VxPcDev.present.backBufferHeight;
    }
}

void DeviceHookShowCursor(int show) { d3dShowCursor(show); }
void DeviceHookSetCursor(int x, int y) { d3dSetCursorPosition(x, y); }
s32 DeviceHookTest() { return d3dTestCooperativeLevel(); }
void DeviceHookRelease() {
    VxPcReleaseDeviceResources();
    VxPcDeviceRelease();
}

bool FillBuffer(D3d9Buffer* buffer, const void* data, u32 size) {
    void* p = nullptr;
    if (!buffer || d3dLockBuffer(buffer, 0, size, &p, 0) != D3D_OK) return false;
    std::memcpy(p, data, size);
    d3dUnlockBuffer(buffer);
    return true;
}

}  // namespace

void VxPcSetRenderHooks(const VxPcRenderHooks* hooks) { g_hooks = hooks ? *hooks : VxPcRenderHooks{}; }

// Tests stand in for the display driver's panel.
void VxPcDeviceSetNvidiaQuery(VxPcNvidiaInfo* (*query)()) { g_queryNvidia = query ? query : VxPcQueryNvidia; }

u32 VxPcScreenWidth() { return g_screenWidth; }
u32 VxPcScreenHeight() { return g_screenHeight; }

int VxPcAspectClass(u32 width, u32 height) {
    if (height == 0) return 0;
    const f32 ratios[3] = {4.0f / 3.0f, 16.0f / 9.0f, 1.6f};
    f32 r = (f32)width / (f32)height;
    int best = 0;
    f32 bestDiff = r > ratios[0] ? r - ratios[0] : ratios[0] - r;
    for (int i = 1; i < 3; ++i) {
        f32 d = r > ratios[i] ? r - ratios[i] : ratios[i] - r;
        if (d < bestDiff) {
            bestDiff = d;
            best = i;
        }
    }
    return best;
}

f32 VxPcGetAspectRatio() {
    switch (VxPcConfig.Widescreen) {
    case 0: return 4.0f / 3.0f;
    case 1: return 16.0f / 9.0f;
    case 2: return 1.6f;
    case 3: return VxPcDev.backAspect;
    default: return 4.0f / 3.0f;
    }
}

D3dMultisampleType VxPcGetMultisampleType() {
    int i = VxPcDev.multisampleIndex;
    return i >= 0 && i < VX_PC_MULTISAMPLE_TYPES ? kMultisampleTypes[i] : D3DMULTISAMPLE_NONE;
}

int VxPcMultisampleOn() { return VxPcDev.multisampleIndex != 0 || VxPcDev.multisampleForced; }

void VxPcDeviceCreateFailureText(D3dResult result, char* buffer, u32 size) {
    if (!buffer || size == 0) return;
    if (result == D3DERR_OUTOFVIDEOMEMORY)
        std::snprintf(buffer, size, "Out of Video Memory. Application will now exit");
    else if (result == D3DERR_DEVICELOST)
        std::snprintf(buffer, size, "Lost d3d device. Application will now exit");
    else if (result == D3DERR_NOTAVAILABLE)
        std::snprintf(buffer, size, "d3d device unavailable. Application will now exit");
    else
        std::snprintf(buffer, size, "Failed to create d3d device. Application will now exit.\nError = 0x%x",
                      (u32)result);
}

int VxPcDeviceInit() {
    VxPcDevice& d = VxPcDev;
    d.d3d = D3d9Create(D3D_SDK_VERSION);
    if (!d.d3d) {
        VxPcFatalError(&VxPcDiag, "Failed to initialize DirectX");
    }
    d.adapter = 0;
    d.deviceType = D3DDEVTYPE_HAL;
    d.d3d->GetDeviceCaps(d.adapter, d.deviceType, &d.caps);
    d.d3d->GetAdapterIdentifier(d.adapter, 0, &d.identifier);
    d.d3d->GetAdapterDisplayMode(d.adapter, &d.desktopMode);
    d.desktopAspectClass = VxPcAspectClass(d.desktopMode.width, d.desktopMode.height);
    d.desktopAspect = d.desktopMode.height ? (f32)d.desktopMode.width / (f32)d.desktopMode.height : 4.0f / 3.0f;
    d.backAspectClass = d.desktopAspectClass;
    d.backAspect = d.desktopAspect;
    VxPcSetDesktopMode((s32)d.desktopMode.width, (s32)d.desktopMode.height, (s32)d.desktopMode.refreshRate);
    VxPcSetAdapterIds(d.identifier.vendorId, d.identifier.deviceId);
    return 1;
}

void VxPcBuildModeList() {
    VxPcDevice& d = VxPcDev;
    d.modeCount = 0;
    if (!d.d3d) return;
    u32 n = d.d3d->GetAdapterModeCount(d.adapter, D3DFMT_X8R8G8B8);
    if (n > (u32)VX_PC_MAX_MODES) {
        VX_WARNING("%u display modes, keeping the first %d", n, VX_PC_MAX_MODES);
        n = VX_PC_MAX_MODES;
    }
    D3dDisplayMode all[VX_PC_MAX_MODES];
    u32 got = 0;
    for (u32 i = 0; i < n; ++i)
        if (d.d3d->EnumAdapterModes(d.adapter, D3DFMT_X8R8G8B8, i, &all[got]) == D3D_OK) ++got;
    bool big = VxPcConfig.BloomMethod == 2 || VxPcConfig.ShadowMethod == 2;
    u32 minW = big ? 800 : 640, minH = big ? 600 : 480;
    for (u32 i = 0; i < got; ++i)
        if (all[i].width < minW || all[i].height < minH) all[i] = D3dDisplayMode{};
    std::stable_sort(all, all + got, ModeBefore);
    for (u32 i = 0; i < got && !ModeZero(all[i]); ++i) d.modes[d.modeCount++] = all[i];
}

int VxPcFindClosestMode(u32 width, u32 height, u32 refreshRate) {
    const VxPcDevice& d = VxPcDev;
    int index = -1;
    u32 best = kModeSearchStart, bestWidth = 0, bestHeight = 0;
    for (int i = 0; i < d.modeCount; ++i) {
        u32 diff = Diff(d.modes[i].width, width);
        if (diff <= best) {
            best = diff;
            bestWidth = d.modes[i].width;
            index = i;
        }
    }
    if (index < 0) return -1;
    best = kModeSearchStart;
    for (int i = 0; i < d.modeCount; ++i) {
        if (d.modes[i].width != bestWidth) continue;
        u32 diff = Diff(d.modes[i].height, height);
        if (diff <= best) {
            best = diff;
            bestHeight = d.modes[i].height;
            index = i;
        }
    }
    if (refreshRate != 0) {
        best = kModeSearchStart;
        for (int i = 0; i < d.modeCount; ++i) {
            if (d.modes[i].width != bestWidth || d.modes[i].height != bestHeight) continue;
            u32 diff = Diff(d.modes[i].refreshRate, refreshRate);
            if (diff <= best) {
                best = diff;
                index = i;
            }
        }
    }
    return index;
}

void VxPcNextResolution() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s < 0 || s >= d.modeCount) return;
    const D3dDisplayMode cur = d.modes[s];
    int first = -1;
    for (int i = s + 1; i < d.modeCount; ++i) {
        if (d.modes[i].width > cur.width || d.modes[i].height > cur.height) {
            first = i;
            break;
        }
    }
    if (first < 0) return;
    int pick = first;
    for (int i = first; i < d.modeCount && d.modes[i].width == d.modes[first].width &&
                        d.modes[i].height == d.modes[first].height;
         ++i) {
        if (d.modes[i].refreshRate == cur.refreshRate) {
            pick = i;
            break;
        }
    }
    d.selectedMode = pick;
}

void VxPcPrevResolution() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s < 0 || s >= d.modeCount) return;
    const D3dDisplayMode cur = d.modes[s];
    int last = -1;
    for (int i = s - 1; i >= 0; --i) {
        if (d.modes[i].width < cur.width || d.modes[i].height < cur.height) {
            last = i;
            break;
        }
    }
    if (last < 0) return;
    int pick = last;
    for (int i = last; i >= 0 && d.modes[i].width == d.modes[last].width && d.modes[i].height == d.modes[last].height;
         --i) {
        if (d.modes[i].refreshRate == cur.refreshRate) {
            pick = i;
            break;
        }
    }
    d.selectedMode = pick;
}

void VxPcNextRefresh() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s < 0 || s + 1 >= d.modeCount) return;
    const D3dDisplayMode& a = d.modes[s];
    const D3dDisplayMode& b = d.modes[s + 1];
    if (b.width == a.width && b.height == a.height && b.refreshRate > a.refreshRate) d.selectedMode = s + 1;
}

void VxPcPrevRefresh() {
    VxPcDevice& d = VxPcDev;
    int s = d.selectedMode;
    if (s <= 0 || s >= d.modeCount) return;
    const D3dDisplayMode& a = d.modes[s];
    const D3dDisplayMode& b = d.modes[s - 1];
    if (b.width == a.width && b.height == a.height && b.refreshRate < a.refreshRate) d.selectedMode = s - 1;
}

void VxPcPlanRenderTargets() {
    VxPcDevice& d = VxPcDev;
    PcConfig& c = VxPcConfig;
    c.ShadowMethod = c.DesiredShadowMethod;
    c.BloomMethod = c.DesiredBloomMethod;
    if (VxPcShaderLevel < 2) {
        if (c.ShadowMethod > 1) c.ShadowMethod = 1;
        if (c.BloomMethod > 1) c.BloomMethod = 1;
    }
    if (VxPcShaderLevel < 3 && c.ShadowMethod > 1) c.ShadowMethod = 1;
    if (VxPcMultisampleOn()) {
        if (c.ShadowMethod > 1) c.ShadowMethod = 0;
        if (c.BloomMethod > 1) c.BloomMethod = 1;
    }
    d.renderFlags = 1;
    d.targetFlags = 1;
    if (c.ShadowMethod == 2) {
        d.renderFlags = 0x21;
        d.targetFlags = 0x13;
    }
    if (c.BloomMethod != 0) d.renderFlags |= 4;
    if (c.BloomMethod == 2) d.targetFlags |= 2;
    if (c.SpeedBlurSupported) d.renderFlags |= 0x80;
    int n = 0;
    d.targetKinds[n++] = VX_PC_TARGET_MAIN;
    if (d.targetFlags & 2) d.targetKinds[n++] = VX_PC_TARGET_SECOND;
    if (d.targetFlags & 4) d.targetKinds[n++] = VX_PC_TARGET_NO_TEXTURE;
    if (d.targetFlags & 0x10) d.targetKinds[n++] = VX_PC_TARGET_SHADOW;
    for (int i = n; i < VX_PC_MAX_TARGETS; ++i) d.targetKinds[i] = VX_PC_TARGET_MAIN;
    d.targetCountSetting = n;
    PcConfig::Save();
}

static void ReleaseTargetSurfaces() {
    VxPcDevice& d = VxPcDev;
    for (int i = 0; i < VX_PC_MAX_TARGETS; ++i) {
        d3dRelease(&d.targetSurfaces[i]);
        if (d.targetRecords[i] && g_hooks.surfaceFree) g_hooks.surfaceFree(d.targetRecords[i]);
        d.targetRecords[i] = nullptr;
    }
}

void VxPcReleaseDeviceTargets() {
    VxPcDevice& d = VxPcDev;
    d3dRelease(&d.backBuffer);
    d3dRelease(&d.depthSurface);
    d3dRelease(&d.quadBuffer);
    d3dRelease(&d.triangleBuffer);
    d3dRelease(&d.gridVertices);
    d3dRelease(&d.gridIndices);
    ReleaseTargetSurfaces();
    d.currentTarget0 = nullptr;
    ForgetBoundTargets();
}

void VxPcCreateDeviceTargets() {
    VxPcDevice& d = VxPcDev;
    d3dRelease(&d.backBuffer);
    d3dRelease(&d.depthSurface);
    d3dRelease(&d.quadBuffer);
    d3dRelease(&d.gridVertices);
    d3dRelease(&d.gridIndices);
    d3dRelease(&d.triangleBuffer);
    if (!d.device) return;
    d.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &d.backBuffer);
    d.device->GetDepthStencilSurface(&d.depthSurface);

    VxPcPlanRenderTargets();
    ReleaseTargetSurfaces();
    ForgetBoundTargets();

    int count = d.targetCountSetting;
    if (count <= 0) count = 1;
    if (count > VX_PC_MAX_TARGETS) count = VX_PC_MAX_TARGETS;
    d.targetCount = count;
    for (int i = 0; i < count; ++i) {
        int kind = d.targetKinds[i];
        VxSurface* s = nullptr;
        if ((kind == VX_PC_TARGET_MAIN || kind == VX_PC_TARGET_SECOND) && BigTargetsNeeded()) {
            if (g_hooks.surfaceCreateScreenSized) s = g_hooks.surfaceCreateScreenSized(1, 1);
        } else if (kind == VX_PC_TARGET_SHADOW && VxPcConfig.ShadowsEnabled && VxPcConfig.ShadowMethod == 2) {
            if (g_hooks.surfaceCreateScreenSizedFormat) s = g_hooks.surfaceCreateScreenSizedFormat(1, 1, kR32fFormatCode);
        }
        d.targetRecords[i] = s;
        D3d9Texture* t = s && g_hooks.surfaceTexture ? g_hooks.surfaceTexture(s) : nullptr;
        if (t) t->GetSurfaceLevel(0, &d.targetSurfaces[i]);
    }

    u32 w = d.present.backBufferWidth, h = d.present.backBufferHeight;
    const f32 quad[4][5] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1}};
    if (d3dCreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &d.quadBuffer) == D3D_OK)
        FillBuffer(d.quadBuffer, quad, sizeof quad);
    const f32 tri[3][4] = {{0, 0, 0, 0}, {0, 3.0f * (f32)h, 0, 3}, {3.0f * (f32)w, 0, 3, 0}};
    if (d3dCreateVertexBuffer(sizeof tri, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &d.triangleBuffer) == D3D_OK)
        FillBuffer(d.triangleBuffer, tri, sizeof tri);

    int rows = w ? (int)((f32)h / (f32)w * (f32)VX_PC_GRID_COLUMNS) : 0;
    d.gridRows = rows;
    if (rows <= 0) return;
    const int cols = VX_PC_GRID_COLUMNS;
    u32 vertexCount = (u32)(rows + 1) * (cols + 1);
    u32 indexCount = (u32)rows * cols * 6;
    if (d3dCreateVertexBuffer(vertexCount * VX_PC_QUAD_STRIDE, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                              &d.gridVertices) == D3D_OK) {
        void* p = nullptr;
        if (d3dLockBuffer(d.gridVertices, 0, 0, &p, 0) == D3D_OK) {
            f32* v = static_cast<f32*>(p);
            for (int r = 0; r <= rows; ++r) {
                for (int c = 0; c <= cols; ++c) {
                    *v++ = 2.0f * (f32)c / (f32)cols - 1.0f;
                    *v++ = 1.0f - 2.0f * (f32)r / (f32)rows;
                    *v++ = 0.0f;
                    *v++ = (f32)c / (f32)cols;
                    *v++ = (f32)r / (f32)rows;
                }
            }
            d3dUnlockBuffer(d.gridVertices);
        }
    }
    if (d3dCreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &d.gridIndices) ==
        D3D_OK) {
        void* p = nullptr;
        if (d3dLockBuffer(d.gridIndices, 0, 0, &p, 0) == D3D_OK) {
            u16* ix = static_cast<u16*>(p);
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < cols; ++c) {
                    u16 a = (u16)(r * (cols + 1) + c), b = (u16)(a + 1);
                    u16 e = (u16)((r + 1) * (cols + 1) + c), f = (u16)(e + 1);
                    *ix++ = a;
                    *ix++ = b;
                    *ix++ = e;
                    *ix++ = e;
                    *ix++ = b;
                    *ix++ = f;
                }
            }
            d3dUnlockBuffer(d.gridIndices);
        }
    }
}

void VxPcReleaseDeviceResources() {
    VxPcDevice& d = VxPcDev;
    if (d.device) {
        for (u32 i = 0; i < 4; ++i) {
            d.device->SetTexture(i, nullptr);
            d.device->SetStreamSource(i, nullptr, 0, 0);
        }
    }
    if (g_hooks.shadowPassExists && g_hooks.shadowPassExists() && g_hooks.shadowPassReleaseSized)
        g_hooks.shadowPassReleaseSized();
    if (g_hooks.releaseDefaultTargets) g_hooks.releaseDefaultTargets();
    VxPcReleaseDeviceTargets();
    if (g_hooks.surfaceViewsRelease) g_hooks.surfaceViewsRelease();
    if (g_hooks.surfaceReleaseAll) g_hooks.surfaceReleaseAll();
    if (g_hooks.vertexRingRelease) g_hooks.vertexRingRelease();
    if (g_hooks.movieRelease) g_hooks.movieRelease();
}

void VxPcRestoreDeviceResources(int reason) {
    VxPcCreateDeviceTargets();
    if (reason != 0) {
        if (g_hooks.restorePassTargets) g_hooks.restorePassTargets();
        if (g_hooks.surfaceRestoreAll) g_hooks.surfaceRestoreAll(reason == 1);
    }
    if (g_hooks.surfaceViewsRestore) g_hooks.surfaceViewsRestore();
    if (g_hooks.restoreDefaultTargets) g_hooks.restoreDefaultTargets();
    if (g_hooks.shadowPassExists && g_hooks.shadowPassExists() && VxPcConfig.ShadowsEnabled &&
        VxPcConfig.ShadowMethod == 2 && g_hooks.shadowPassCreateSized)
        g_hooks.shadowPassCreateSized(g_screenWidth, g_screenHeight);
    if (g_hooks.vertexRingCreate) g_hooks.vertexRingCreate();
    VxPcSetDefaultStates();
    if (g_hooks.movieRestore) g_hooks.movieRestore();
}

void VxPcDeviceReset(int resizeWindow) {
    VxPcDevice& d = VxPcDev;
    if (!d.d3d) return;
    d.previousWindowed = d.present.windowed;
    d.previousMode = d.currentMode;
    d.previousMultisampleIndex = d.multisampleIndex;
    d.previousTargetCount = d.targetCount;
    d.previousWidescreen = VxPcConfig.Widescreen;
    d.d3d->GetDeviceCaps(d.adapter, d.deviceType, &d.caps);

    D3dPresentParameters& p = d.present;
    p.deviceWindow = VxPcGetMainWindow();
    p.windowed = d.windowedSetting ? 1 : 0;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = D3DFMT_D24S8;
    p.flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    p.swapEffect = D3DSWAPEFFECT_DISCARD;
    p.backBufferCount = 1;
    p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    D3dDisplayMode mode = {640, 480, 60, D3DFMT_X8R8G8B8};
    if (d.selectedMode >= 0 && d.selectedMode < d.modeCount) mode = d.modes[d.selectedMode];
    p.backBufferWidth = mode.width;
    p.backBufferHeight = mode.height;
    p.backBufferFormat = mode.format;
    p.fullScreenRefreshRate = p.windowed ? 0 : mode.refreshRate;
    // A windowed device draws into the client area: make it the mode's size.
    if (p.windowed && resizeWindow && VxPcGetMainWindow())
        OsWindowPlace(VxPcGetMainWindow(), 0, 0, (int)mode.width, (int)mode.height);

    if ((d.caps.vertexShaderVersion & 0xFFFF) >= 0x101)
        d.behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else if (d.caps.devCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
        d.behaviour = D3DCREATE_MIXED_VERTEXPROCESSING;
    else
        d.behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    d.behaviour |= D3DCREATE_MULTITHREADED;
    d.d3d->GetAdapterIdentifier(d.adapter, 0, &d.identifier);
    VxPcSetAdapterIds(d.identifier.vendorId, d.identifier.deviceId);

    if (!d.multisampleReady) {
        for (int i = 0; i < VX_PC_MULTISAMPLE_QUALITIES; ++i) d.multisampleQuality[i] = -1;
        for (int i = 0; i < VX_PC_MULTISAMPLE_TYPES; ++i) {
            if (p.windowed) continue;
            u32 q1 = 0, q2 = 0;
            bool ok1 = d.d3d->CheckDeviceMultiSampleType(d.adapter, d.deviceType, p.backBufferFormat, 0,
                                                         kMultisampleTypes[i], &q1) == D3D_OK;
            bool ok2 = d.d3d->CheckDeviceMultiSampleType(d.adapter, d.deviceType, p.autoDepthStencilFormat, 0,
                                                         kMultisampleTypes[i], &q2) == D3D_OK;
            u32 q = q1 > q2 ? q1 : q2;
            if (ok1 && ok2 && q > 0) d.multisampleQuality[i] = (int)q - 1;
        }
        d.multisampleQuality[0] = 0;
        d.multisampleQuality[kForcedQualityIndex] = 0;
        d.multisampleReady = 1;
    }
    int fsaa = d.fsaaSetting;
    if (fsaa >= 0 && fsaa < VX_PC_MULTISAMPLE_TYPES && d.multisampleQuality[fsaa] != -1)
        d.multisampleIndex = fsaa;
    else if (d.multisampleIndex < 0 || d.multisampleIndex >= VX_PC_MULTISAMPLE_TYPES ||
             d.multisampleQuality[d.multisampleIndex] == -1)
        d.multisampleIndex = 0;
    // The driver's panel antialiasing applies over whatever we ask: ask for
    // none and remember that the frame is multisampled.
    d.multisampleForced = 0;
    if (d.identifier.vendorId == D3D_VENDOR_NVIDIA) {
        VxPcNvidiaInfo* nv = g_queryNvidia ? g_queryNvidia() : nullptr;
        if (nv && nv->values[kNvidiaAntialiasValue] != 0) {
            d.multisampleForced = 1;
            d.multisampleIndex = 0;
        }
    }
    p.multiSampleType = kMultisampleTypes[d.multisampleIndex];
    int quality = d.multisampleForced ? d.multisampleQuality[kForcedQualityIndex] : d.multisampleQuality[d.multisampleIndex];
    p.multiSampleQuality = quality < 0 ? 0 : (u32)quality;

    bool resetDone = false;
    if (!d.device) {
        D3dPresentParameters first = p;
        D3dResult r = d.d3d->CreateDevice(d.adapter, d.deviceType, VxPcGetMainWindow(), d.behaviour, &p, &d.device);
        if (r != D3D_OK) {
            // The fallback mode; a windowed presentation takes no refresh rate.
            p = first;
            p.backBufferWidth = 640;
            p.backBufferHeight = 480;
            p.fullScreenRefreshRate = p.windowed ? 0 : 60;
            r = d.d3d->CreateDevice(d.adapter, d.deviceType, VxPcGetMainWindow(), d.behaviour, &p, &d.device);
        }
        if (r != D3D_OK) {
            d.device = nullptr;
            char text[128];
            VxPcDeviceCreateFailureText(r, text, sizeof text);
            VxPcFatalError(&VxPcDiag, "%s", text);
        }
        PublishScreenSize(p.backBufferWidth, p.backBufferHeight);
    } else if (VxPcWindowActive()) {
        D3dResult r = d.device->TestCooperativeLevel();
        if (r == D3DERR_DEVICELOST) {
            // wait until the device can be reset
        } else if (r == D3DERR_DEVICENOTRESET || r == D3D_OK) {
            d.device->EvictManagedResources();
            VxPcReleaseDeviceResources();
            D3dResult rr = d.device->Reset(&p);
            if (rr != D3D_OK) VX_WARNING("device reset failed (0x%x)", (u32)rr);
            if (r == D3D_OK) PublishScreenSize(p.backBufferWidth, p.backBufferHeight);
            VxPcRestoreDeviceResources(r == D3D_OK ? 1 : 0);
            resetDone = true;
        } else if (VxPcGetMainWindow()) {
            OsSendMessage(VxPcGetMainWindow(), OS_WM_CLOSE, 0, 0);
        }
    }

    d.multisampleIndex = 0;
    for (int i = 0; i < VX_PC_MULTISAMPLE_TYPES; ++i)
        if (kMultisampleTypes[i] == p.multiSampleType) d.multisampleIndex = i;
    d.backAspectClass = VxPcAspectClass(p.backBufferWidth, p.backBufferHeight);
    d.backAspect = p.backBufferHeight ? (f32)p.backBufferWidth / (f32)p.backBufferHeight : 4.0f / 3.0f;
    VxSys.screenShape = VxPcConfig.Widescreen == 3 ? d.backAspectClass : VxPcConfig.Widescreen;
    u32 rate = p.windowed ? mode.refreshRate : p.fullScreenRefreshRate;
    int closest = VxPcFindClosestMode(p.backBufferWidth, p.backBufferHeight, rate);
    d.currentMode = closest < 0 ? 0 : closest;
    if (d.device) d.device->GetDeviceCaps(&d.caps);

    if (!resetDone) VxPcCreateDeviceTargets();
    VxPcBindBackBuffer();
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    if (d.device) d.device->Present(nullptr, nullptr, nullptr, nullptr);

    for (u32 i = 0; i < (u32)VX_PC_SAMPLERS; ++i) {
        d3dSetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    if (VxPcShaderLevel == 0) d3dSetSoftwareVertexProcessing(0);
    if (VxPcMultisampleOn()) d3dSetRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
    ForgetBoundTargets();

    VxPcConfig.ScreenWidth = (s32)p.backBufferWidth;
    VxPcConfig.ScreenHeight = (s32)p.backBufferHeight;
    if (!p.windowed) VxPcConfig.ScreenRefreshRate = (s32)p.fullScreenRefreshRate;
    VxPcConfig.FSAA = d.multisampleIndex;
    PcConfig::Save();

    d.windowedSetting = p.windowed ? 1 : 0;
    d.selectedMode = d.currentMode;
    d.fsaaSetting = d.multisampleIndex;
    d.targetCountSetting = d.targetCount;
    VxPcSetGamma(VxPcConfig.ShadowsEnabled && VxPcConfig.ShadowMethod == 2 ? 1.0f : 1.1f);
}

void VxPcDeviceCreate() {
    VxPcDevice& d = VxPcDev;
    VxPcBuildModeList();
    int s = VxPcFindClosestMode((u32)VxPcConfig.ScreenWidth, (u32)VxPcConfig.ScreenHeight,
                                (u32)VxPcConfig.ScreenRefreshRate);
    d.selectedMode = s >= 0 && s < d.modeCount ? s : d.currentMode;
    d.fsaaSetting = VxPcConfig.FSAA;
    VxPcDeviceReset(1);
    d3dSetRenderState(D3DRS_ZENABLE, 1);
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    const D3dVertexElement quad[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                     {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    const D3dVertexElement screen[] = {{0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_POSITIONT, 0},
                                       {0, 8, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, D3D_DECL_END};
    d3dRelease(&d.quadDeclaration);
    d3dRelease(&d.screenDeclaration);
    d3dCreateVertexDeclaration(quad, &d.quadDeclaration);
    d3dCreateVertexDeclaration(screen, &d.screenDeclaration);
    VxPcDeviceHooks hooks{};
    hooks.showCursor = DeviceHookShowCursor;
    hooks.setCursorPosition = DeviceHookSetCursor;
    hooks.testCooperativeLevel = DeviceHookTest;
    hooks.reset = VxPcDeviceReset;
    hooks.getScreenshot = VxPcGetScreenshot;
    hooks.getScreenshotSize = VxPcGetScreenshotSize;
    hooks.freeScreenshot = VxPcFreeScreenshot;
    hooks.release = DeviceHookRelease;
    VxPcSetDeviceHooks(&hooks);
}

void VxPcDeviceResize(u32 width, u32 height, u32 refreshRate, int windowed, int resizeWindow) {
    VxPcDevice& d = VxPcDev;
    int s = VxPcFindClosestMode(width, height, refreshRate);
    d.selectedMode = s >= 0 && s < d.modeCount ? s : d.currentMode;
    d.windowedSetting = windowed == 1;
    VxPcDeviceReset(resizeWindow);
}

int PcVideoSettingsChanged() {
    const VxPcDevice& d = VxPcDev;
    return d.windowedSetting != (d.present.windowed ? 1 : 0) || d.selectedMode != d.currentMode ||
           d.fsaaSetting != d.multisampleIndex || d.targetCountSetting != d.targetCount;
}

void VxPcDeviceRevertSettings() {
    VxPcDevice& d = VxPcDev;
    d.windowedSetting = d.previousWindowed ? 1 : 0;
    d.selectedMode = d.previousMode >= 0 && d.previousMode < d.modeCount ? d.previousMode : d.currentMode;
    d.fsaaSetting = d.previousMultisampleIndex;
    d.targetCountSetting = d.previousTargetCount;
    VxPcConfig.Widescreen = d.previousWidescreen;
    PcConfig::Save();
    VxSys.screenShape = VxPcConfig.Widescreen == 3 ? d.backAspectClass : VxPcConfig.Widescreen;
    VxPcDeviceReset(1);
}

void VxPcDeviceRelease() {
    VxPcDevice& d = VxPcDev;
    VxPcFreeScreenshot();
    VxPcReleaseDeviceTargets();
    d3dRelease(&d.quadDeclaration);
    d3dRelease(&d.screenDeclaration);
    d3dRelease(&d.device);
    d3dRelease(&d.d3d);
    if (VxPc.device.release == DeviceHookRelease) VxPcSetDeviceHooks(nullptr);
}

void VxPcDeviceDestroy() { VxPcDeviceRelease(); }

void VxPcBindBackBuffer() {
    VxPcDevice& d = VxPcDev;
    BindTarget(0, d.backBuffer);
    for (int i = 1; i < VX_PC_MAX_TARGETS; ++i) BindTarget(i, nullptr);
    if (d.device) d.device->SetDepthStencilSurface(d.depthSurface);
    u32 w, h;
    SurfaceSize(d.backBuffer, &w, &h);
    PublishScreenSize(w, h);
    VxPcResetViewport();
}

void VxPcBindFrameTargets() {
    VxPcDevice& d = VxPcDev;
    if (!VxPcMultisampleOn()) {
        BindTarget(0, d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer);
        bool big = BigTargetsNeeded();
        BindTarget(1, big ? d.targetSurfaces[1] : nullptr);
        BindTarget(2, big ? d.targetSurfaces[2] : nullptr);
        BindTarget(3, nullptr);
    } else {
        BindTarget(0, d.backBuffer);
    }
    if (d.device) d.device->SetDepthStencilSurface(d.depthSurface);
    u32 w, h;
    SurfaceSize(d.currentTarget0, &w, &h);
    PublishScreenSize(w, h);
    VxPcResetViewport();
}

void VxPcBeginFrame() {
    VxPcDevice& d = VxPcDev;
    if (!d.device) return;
    d.device->BeginScene();
    if (VxPcMultisampleOn()) {
        BindTarget(0, d.backBuffer);
        d.device->SetDepthStencilSurface(d.depthSurface);
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    } else {
        BindTarget(0, d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer);
        d.device->SetDepthStencilSurface(d.depthSurface);
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        if (d.targetSurfaces[1]) {
            BindTarget(1, nullptr);
            BindTarget(0, d.targetSurfaces[1]);
            d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        }
        if (d.targetSurfaces[2]) {
            BindTarget(2, nullptr);
            BindTarget(0, d.targetSurfaces[2]);
            d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        }
    }
    VxPcBindFrameTargets();
}

void VxPcSetRenderTarget(D3d9Texture* texture, int index) {
    VxPcDevice& d = VxPcDev;
    if (index < 0 || index >= VX_PC_MAX_TARGETS) return;
    D3d9Surface* s = nullptr;
    if (texture && texture->GetSurfaceLevel(0, &s) != D3D_OK) s = nullptr;
    if (s) {
        BindTarget(index, s);
        if (index == 0) {
            u32 w, h;
            SurfaceSize(s, &w, &h);
            PublishScreenSize(w, h);
            VxPcResetViewport();
        }
        s->Release();  // the device holds it while bound; the texture owns it
        return;
    }
    if (index != 0) {
        BindTarget(index, nullptr);
        return;
    }
    BindTarget(0, !VxPcMultisampleOn() && d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer);
    u32 w, h;
    SurfaceSize(d.backBuffer, &w, &h);
    PublishScreenSize(w, h);
    VxPcResetViewport();
}

void VxPcSetDepthTarget(D3d9Surface* surface) {
    VxPcDevice& d = VxPcDev;
    if (d.device) d.device->SetDepthStencilSurface(surface ? surface : d.depthSurface);
}

void VxPcCopyRenderTarget(D3d9Surface* destination, D3dTextureFilter filter) {
    VxPcDevice& d = VxPcDev;
    if (!destination || !d.currentTarget0) return;
    d3dStretchRect(d.currentTarget0, nullptr, destination, nullptr, filter);
}

void VxPcEndScene() {
    if (VxPcDev.device) VxPcDev.device->EndScene();
}

void VxPcPresentFrame() {
    VxPcDevice& d = VxPcDev;
    if (!d.device) return;
    d.device->Present(nullptr, nullptr, nullptr, nullptr);
    u32 usable = (VxPcMultisampleOn() || VxPcShaderLevel < 2) ? 1 : d.caps.numSimultaneousRTs;
    for (u32 i = 0; i < (u32)VX_PC_MAX_TARGETS; ++i) d.boundTargets[i] = i < usable ? kStaleTarget : nullptr;
    VxInputNewFrame();  // the PC layer owns both sides: no hook
}

void VxPcFrameHook() {}

void VxPcDrawScreenQuad() {
    VxPcDevice& d = VxPcDev;
    d3dSetVertexDeclaration(d.quadDeclaration);
    d3dSetStreamSource(0, d.quadBuffer, 0, VX_PC_QUAD_STRIDE);
    d3dDrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void VxPcDrawScreenGrid() {
    VxPcDevice& d = VxPcDev;
    if (d.gridRows <= 0) return;
    d3dSetVertexDeclaration(d.quadDeclaration);
    d3dSetStreamSource(0, d.gridVertices, 0, VX_PC_QUAD_STRIDE);
    d3dSetIndices(d.gridIndices);
    u32 vertices = (u32)(d.gridRows + 1) * (VX_PC_GRID_COLUMNS + 1);
    d3dDrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, 0, (u32)d.gridRows * VX_PC_GRID_COLUMNS * 2);
}

void VxPcSetViewportRecord(const D3dViewport* viewport) {
    if (!viewport) return;
    VxPcDev.viewport = *viewport;
    if (VxPcDev.device) VxPcDev.device->SetViewport(viewport);
}

void VxPcResetViewport() {
    D3dViewport vp = {0, 0, g_screenWidth, g_screenHeight, 0.0f, 1.0f};
    VxPcSetViewportRecord(&vp);
    if (g_hooks.setDepthRange) g_hooks.setDepthRange(0.0f, 1.0f);
    if (g_hooks.setViewportPosPixels) g_hooks.setViewportPosPixels(0, 0);
    if (g_hooks.setViewportSizePixels) g_hooks.setViewportSizePixels((s32)g_screenWidth * 16, (s32)g_screenHeight * 16);
    if (g_hooks.applyViewport) g_hooks.applyViewport();
}

int VxPcShadowTargetFlag() { return (VxPcDev.renderFlags & 0x20) ? 16 : 0; }
int VxPcShadowTargetEnabled() { return (VxPcDev.renderFlags & 0x20) ? 1 : 0; }

void VxPcSetColourWriteMask(int colourOff, int alphaOff, int kind) {
    u32 mask = 15;
    if (colourOff && alphaOff)
        mask = 0;
    else if (colourOff)
        mask = 8;
    else if (alphaOff)
        mask = 7;
    if (kind != VX_PC_TARGET_MAIN && VxPcDev.targetCount <= 1) return;
    switch (kind) {
    case VX_PC_TARGET_MAIN: d3dSetRenderState(D3DRS_COLORWRITEENABLE, mask); break;
    case VX_PC_TARGET_SECOND: d3dSetRenderState(D3DRS_COLORWRITEENABLE1, mask); break;
    case VX_PC_TARGET_SHADOW: d3dSetRenderState(D3DRS_COLORWRITEENABLE2, mask); break;
    default: break;
    }
}

void VxPcSetDefaultStates() {
    if (!VxPcDev.device) return;
    d3dLock();
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    d3dSetRenderState(D3DRS_ZENABLE, 1);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    d3dSetRenderState(D3DRS_ALPHAREF, 0);
    d3dSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_STENCILENABLE, 0);
    for (u32 i = 0; i < (u32)VX_PC_SAMPLERS; ++i) {
        d3dSetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    d3dSetTexture(0, nullptr);
    d3dSetTexture(1, nullptr);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d3dSetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d3dUnlock();
}

void VxPcSetSamplerFilters() {
    for (u32 i = 0; i < VxPcDev.caps.maxSimultaneousTextures; ++i) {
        d3dSetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(i, D3DSAMP_MAXMIPLEVEL, 0);
    }
}

void VxPcGammaRamp(D3dGammaRamp* ramp, f32 contrast) {
    if (!ramp) return;
    for (int i = 0; i < 256; ++i) {
        f32 v = (((f32)i / 255.0f - 0.5f) * contrast + 0.5f) * 65535.0f;
        s32 t = (s32)v;
        if (t < 0) t = 0;
        if (t > 65535) t = 65535;
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = (u16)t;
    }
}

void VxPcSetGamma(f32 contrast) {
    D3dGammaRamp ramp;
    VxPcGammaRamp(&ramp, contrast);
    d3dSetGammaRamp(&ramp);
}

void VxPcSetIdentityWorld() {
    static D3dMatrix identity;
    static bool built;
    if (!built) {
        D3dxMatrixIdentity(&identity);
        built = true;
    }
    d3dSetTransform(D3DTS_WORLD, &identity);
}

u32 VxPcCaptureScreen(u32 width, u32 height) {
    VxPcDevice& d = VxPcDev;
    VxPcFreeScreenshot();
    if (height == 0) height = (u32)((f32)width / VxPcGetAspectRatio());
    D3d9Surface* source = d.currentTarget0 && d.currentTarget0 != kStaleTarget ? d.currentTarget0 : d.backBuffer;
    if (!d.device || !source || width == 0 || height == 0) return 0;
    D3d9Surface* target = nullptr;
    D3d9Surface* plain = nullptr;
    D3dxBuffer* image = nullptr;
    u32 size = 0;
    if (d.device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr) ==
            D3D_OK &&
        d.device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr) ==
            D3D_OK &&
        d3dStretchRect(source, nullptr, target, nullptr, D3DTEXF_LINEAR) == D3D_OK &&
        d.device->GetRenderTargetData(target, plain) == D3D_OK &&
        D3dxSaveSurfaceToFileInMemory(&image, D3DXIFF_BMP, plain, nullptr, nullptr) == D3D_OK) {
        u32 n = image->GetBufferSize();
        void* copy = VxMemAlloc(n, "d3dCore", __LINE__);
        if (copy) {
            std::memcpy(copy, image->GetBufferPointer(), n);
            d.screenshot = copy;
            d.screenshotSize = n;
            size = n;
        }
    }
    if (image) image->Release();
    d3dRelease(&plain);
    d3dRelease(&target);
    return size;
}

const void* VxPcGetScreenshot() { return VxPcDev.screenshot; }
u32 VxPcGetScreenshotSize() { return VxPcDev.screenshotSize; }

void VxPcFreeScreenshot() {
    if (VxPcDev.screenshot) VxMemFree(VxPcDev.screenshot, "d3dCore", __LINE__);
    VxPcDev.screenshot = nullptr;
    VxPcDev.screenshotSize = 0;
}
