#pragma once
// The one Direct3D device: adapter facts, the display-mode list, create and
// reset with lost-device handling, the device-level targets and buffers,
// gamma and the screen capture.
#include "platform/d3d9/d3d9.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PC_MAX_MODES = 256;
constexpr int VX_PC_MULTISAMPLE_TYPES = 5;    // none, 2, 4, 8, 16 samples
constexpr int VX_PC_MULTISAMPLE_QUALITIES = 7;
constexpr int VX_PC_MAX_TARGETS = 4;
constexpr int VX_PC_SAMPLERS = 8;
constexpr int VX_PC_GRID_COLUMNS = 16;
constexpr u32 VX_PC_QUAD_STRIDE = 20;
constexpr u32 VX_PC_SCREEN_STRIDE = 16;

// Target kinds.
enum VxPcTargetKind : int {
    VX_PC_TARGET_MAIN = 0,
    VX_PC_TARGET_SECOND = 1,
    VX_PC_TARGET_NO_TEXTURE = 2,
    VX_PC_TARGET_SHADOW = 3,
};

struct VxSurface;  // a render surface of the renderer

// The capability level fixed at start-up: 0 below shader model 1.1, 1 = 1.1,
// 2 = 2.0, 3 = above 2.0, 4 = 3.0.
// The PC start-up's shader check (VxPcCheckShaders) sets it from the
// adapter's capabilities.
extern int VxPcShaderLevel;

struct VxPcDevice {
    D3d9* d3d;
    D3d9Device* device;
    D3dCaps caps;
    D3dPresentParameters present;
    D3dViewport viewport;
    u32 adapter;
    D3dAdapterIdentifier identifier;
    D3dDevType deviceType;
    u32 behaviour;
    D3dDisplayMode desktopMode;
    int desktopAspectClass;
    f32 desktopAspect;
    int backAspectClass;
    f32 backAspect;
    int multisampleIndex;  // always an index into the type table
    int multisampleForced; // the driver's panel forces antialiasing over ours
    int multisampleReady;
    int multisampleQuality[VX_PC_MULTISAMPLE_QUALITIES];
    u32 renderFlags;
    u32 targetFlags;
    int modeCount;
    D3dDisplayMode modes[VX_PC_MAX_MODES];
    int currentMode;
    int windowedSetting;
    int selectedMode;
    int fsaaSetting;
    int targetCountSetting;
    // values in effect when a create-or-reset starts, for cancelling
    int previousWindowed;
    int previousMode;
    int previousMultisampleIndex;
    int previousTargetCount;
    int previousWidescreen;
    int noDeviceLock;
    D3d9VertexDeclaration* quadDeclaration;
    D3d9VertexDeclaration* screenDeclaration;
    D3d9VertexBuffer* quadBuffer;
    D3d9VertexBuffer* triangleBuffer;
    D3d9VertexBuffer* gridVertices;
    D3d9IndexBuffer* gridIndices;
    int gridRows;
    D3d9Surface* backBuffer;
    D3d9Surface* depthSurface;
    D3d9Surface* currentTarget0;
    VxSurface* targetRecords[VX_PC_MAX_TARGETS];
    D3d9Surface* targetSurfaces[VX_PC_MAX_TARGETS];
    int targetKinds[VX_PC_MAX_TARGETS];
    int targetCount;
    D3d9Surface* boundTargets[VX_PC_MAX_TARGETS];
    // screenshot
    void* screenshot;
    u32 screenshotSize;
};

extern VxPcDevice VxPcDev;

// What the device layer calls in the layers above it (renderer surfaces and
// passes, the viewport, movies, input), registered by them at start-up.
// Every entry may be null: it is then skipped.
struct VxPcRenderHooks {
    // render surfaces: a screen-sized target in the back buffer's format, or
    // in a format code; the surface's device texture; freeing it
    VxSurface* (*surfaceCreateScreenSized)(int divisor, int levels);
    VxSurface* (*surfaceCreateScreenSizedFormat)(int divisor, int levels, int format);
    D3d9Texture* (*surfaceTexture)(VxSurface* surface);
    void (*surfaceFree)(VxSurface* surface);
    // device loss, in the order they are called
    int (*shadowPassExists)();
    void (*shadowPassReleaseSized)();
    void (*shadowPassCreateSized)(u32 width, u32 height);
    void (*releaseDefaultTargets)();
    void (*surfaceViewsRelease)();
    void (*surfaceReleaseAll)();
    void (*vertexRingRelease)();
    void (*movieRelease)();
    void (*restorePassTargets)();
    void (*surfaceRestoreAll)(int usable);
    void (*surfaceViewsRestore)();
    void (*restoreDefaultTargets)();
    void (*vertexRingCreate)();
    void (*movieRestore)();
    // viewport and screen size
    void (*setScreenSize)(u32 width, u32 height);
    void (*setDepthRange)(f32 minZ, f32 maxZ);
    void (*setViewportPosPixels)(s32 x, s32 y);
    void (*setViewportSizePixels)(s32 width, s32 height);
    void (*applyViewport)();
};
void VxPcSetRenderHooks(const VxPcRenderHooks* hooks);  // null clears
// Tests stand in for the display driver's control panel; null restores it.
struct VxPcNvidiaInfo;
void VxPcDeviceSetNvidiaQuery(VxPcNvidiaInfo* (*query)());

// Creation and reset.
int VxPcDeviceInit();          // 0 when Direct3D cannot be created
void VxPcDeviceCreate();
void VxPcDeviceReset(int resizeWindow);
void VxPcDeviceResize(u32 width, u32 height, u32 refreshRate, int windowed, int resizeWindow);
int PcVideoSettingsChanged();
void VxPcDeviceRevertSettings();
void VxPcDeviceRelease();
void VxPcDeviceDestroy();
// The text of the fatal box after the second failed creation.
void VxPcDeviceCreateFailureText(D3dResult result, char* buffer, u32 size);

// Modes.
void VxPcBuildModeList();
int VxPcFindClosestMode(u32 width, u32 height, u32 refreshRate);  // -1 with no modes
void VxPcNextResolution();
void VxPcPrevResolution();
void VxPcNextRefresh();
void VxPcPrevRefresh();

int VxPcAspectClass(u32 width, u32 height);
f32 VxPcGetAspectRatio();
D3dMultisampleType VxPcGetMultisampleType();
int VxPcMultisampleOn();  // an index above 0, or antialiasing forced by the driver

// Targets and frames.
void VxPcPlanRenderTargets();
void VxPcCreateDeviceTargets();
void VxPcReleaseDeviceTargets();
void VxPcReleaseDeviceResources();
void VxPcRestoreDeviceResources(int reason);
void VxPcBeginFrame();
void VxPcBindFrameTargets();
void VxPcBindBackBuffer();
void VxPcSetRenderTarget(D3d9Texture* texture, int index);
void VxPcSetDepthTarget(D3d9Surface* surface);
void VxPcCopyRenderTarget(D3d9Surface* destination, D3dTextureFilter filter);
void VxPcEndScene();
void VxPcPresentFrame();
void VxPcFrameHook();
void VxPcDrawScreenQuad();
void VxPcDrawScreenGrid();
void VxPcSetViewportRecord(const D3dViewport* viewport);
void VxPcResetViewport();
int VxPcShadowTargetFlag();       // 16 with shadow method 2, else 0
int VxPcShadowTargetEnabled();    // 1 or 0 for the same test
void VxPcSetColourWriteMask(int colourOff, int alphaOff, int kind);
void VxPcSetDefaultStates();
void VxPcSetSamplerFilters();
void VxPcSetGamma(f32 contrast);
void VxPcGammaRamp(D3dGammaRamp* ramp, f32 contrast);
void VxPcSetIdentityWorld();

// Screenshots for the save slots.
u32 VxPcCaptureScreen(u32 width, u32 height);
const void* VxPcGetScreenshot();
u32 VxPcGetScreenshotSize();
void VxPcFreeScreenshot();

// The screen size published to the renderer by the last bind.
u32 VxPcScreenWidth();
u32 VxPcScreenHeight();
