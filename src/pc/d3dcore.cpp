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
// The layer is four files by concern: this one (the device's life: start-up,
// create-or-reset, release), d3dmodes.cpp (display modes), d3dtargets.cpp
// (the frame's surfaces) and d3dframe.cpp (the frame's device work); what
// they share is in d3dcore_internal.h.
//
// Main thread only; the default states are set under the device lock.
#include "pc/d3dcore.h"
#include "pc/d3dcore_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/dsplay_bink.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pcdiag.h"
#include "pc/pcwindow.h"
#include "pc/vxinput.h"
#include "platform/d3dx/d3dx.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxtime.h"

int VxPcShaderLevel;
VxPcDevice VxPcDev;

namespace d3dcore {

const D3dMultisampleType kMultisampleTypes[VX_PC_MULTISAMPLE_TYPES] = {
    D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES,
    D3DMULTISAMPLE_16_SAMPLES,
};

VxPcRenderHooks g_hooks;
VxPcNvidiaInfo* (*g_queryNvidia)() = VxPcQueryNvidia;
u32 g_screenWidth, g_screenHeight;
namespace {
int g_staleMarker;
}  // namespace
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

}  // namespace d3dcore

using namespace d3dcore;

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
    // Texture records and materials name device objects in 32-bit words.
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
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
    MovieRelease();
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
    MovieRestore();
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

