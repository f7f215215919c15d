#pragma once
// Render surfaces, the views that bind one level of a surface as a target,
// and the render-target sets passes draw into (see vxsurface.cpp).
#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_SURFACE_COUNT = 32;
constexpr int VX_TARGET_SET_COUNT = 32;
constexpr int VX_SURFACE_VIEW_REGISTRY = 256;
constexpr int VX_TARGET_VIEWS = 5;  // colour 0 to 3, then depth
constexpr int VX_TARGET_DEPTH = 4;
constexpr int VX_SAMPLER_STAGES = 16;
constexpr u32 VX_PASS_TARGET_LIMIT = 512;

// Format codes.
constexpr u32 VX_SURFACE_A8R8G8B8 = 1;
constexpr u32 VX_SURFACE_D24S8 = 3;
constexpr u32 VX_SURFACE_D24FS8 = 4;
constexpr u32 VX_SURFACE_R32F = 9;

// Sampler word: bits 0-3 and 4-7 two mip-level nibbles (equal ones give a
// LOD bias of -10), 8-10, 11-13, 14-16 address u, v, w (1 wrap, 2 mirror,
// 3 clamp, 4 border), 17-19, 20-22, 23-25 magnification, minification and
// mip filters (0 none, 1 point, 2 linear, 3 anisotropic).
constexpr u32 VX_SAMPLER_DEFAULT = (13u << 4) | (1u << 8) | (1u << 11) | (1u << 14) | (2u << 17) | (2u << 20) |
                                   (2u << 23);

struct VxSurface {
    D3d9Texture* texture;     // null for depth surfaces
    u16 width;
    u16 height;
    u16 zero;
    u16 levels;               // asked for, then what the device made
    u16 levelsRequested;
    u32 one;
    u32 format;
    u32 usage;                // 1 render target, 0 plain texture
    u32 pool;
    u32 sampler;
    u32 border;
    D3d9Surface* depth;       // depth surfaces only
    s32 owner;                // -1: owns its device objects
};

// View kinds: 0 to 2 for the default sets' views, 5 unbound.
constexpr u32 VX_VIEW_UNBOUND = 5;

struct VxSurfaceView {
    VxSurface* surface;
    u8 owns;
    D3d9Surface* deviceSurface;
    u16 level;
    u32 word;
    u32 kind;
    u16 width;
    u16 height;
    s32 registry;  // -1 when not registered
};

struct VxTargetSet {
    VxSurfaceView views[VX_TARGET_VIEWS];
    s32 words[VX_TARGET_VIEWS];
    u8 changed;
};

// Surfaces.
void VxSurfaceInitTable();
VxSurface* VxSurfaceCreate(u32 width, u32 height, u32 levels, u32 usage, u32 format);
VxSurface* VxSurfaceCreateScreenSized(int divisor, int levels);
VxSurface* VxSurfaceCreateScreenSizedFormat(int divisor, int levels, int format);
void VxSurfaceFree(VxSurface* surface);
void VxSurfaceResize(VxSurface* surface, s32 width, s32 height, s32 levels);
u32 VxSurfaceGetWidth(const VxSurface* surface);
u32 VxSurfaceGetHeight(const VxSurface* surface);
u32 VxSurfaceGetLevelCount(const VxSurface* surface);
void VxSurfaceGetLevelSize(const VxSurface* surface, u32 level, u32* width, u32* height);
void VxSurfaceSetMipRange(VxSurface* surface, u32 maxLevel, u32 second);
void VxSurfaceSetAddressModes(VxSurface* surface, u32 u, u32 v);
void VxSurfaceSetFilters(VxSurface* surface, u32 magnification, u32 minification, u32 mip);
void VxSurfaceSetBorderColour(VxSurface* surface, u32 colour);
u32* VxSurfaceGetSamplerWord(VxSurface* surface);
void VxSamplerApply(u32 stage, u32 word, u32 border);
void VxSurfaceBind(u32 stage, VxSurface* surface);
void VxSurfaceBindTexture(VxSurface* surface, u32 stage);
int VxSurfaceUsedCount();
// Device loss and reset of every surface and registered view.
void VxSurfaceReleaseAll();
void VxSurfaceRestoreAll(int usable);
void VxSurfaceViewsRelease();
void VxSurfaceViewsRestore();

// Views.
void VxSurfaceViewInit(VxSurfaceView* view);
void VxSurfaceViewBind(VxSurfaceView* view, VxSurface* surface, u32 kind, u32 level, int owns);
void VxSurfaceViewRelease(VxSurfaceView* view);
void VxSurfaceViewDestroy(VxSurfaceView* view);
int VxSurfaceViewRegisteredCount();

// Target sets.
VxTargetSet* VxTargetSetCreate();
void VxTargetSetFree(VxTargetSet* set);
void VxTargetSetBindView(VxTargetSet* set, int view, VxSurface* surface, u32 level);
VxSurface* VxTargetSetGetSurface(VxTargetSet* set, int view, s32* level, int useWord);
u32 VxTargetSetGetWidth(const VxTargetSet* set);
u32 VxTargetSetGetHeight(const VxTargetSet* set);
void VxRndrSetTargets(VxTargetSet* set);
void VxRndrDrawScreenQuad();
void VxRndrDrawScreenGrid();
VxTargetSet* VxRndrGetTargets();
VxTargetSet* VxRndrGetDefaultTargets(int which);  // 0 scene, 1 final
void VxRndrClearTargets(u32 flags, u32 colourAbgr);
void VxRndrCreateDefaultTargets(u32 capabilityFlags);
// The default sets made where missing and bound again, every other set kept.
void VxRndrConfigureSceneTargets(u32 capabilityFlags);
void VxRndrReleaseDefaultTargets();
void VxRndrRestoreDefaultTargets();
void VxRndrCreatePassTargets(u32 width, u32 height);
void VxRndrResizePassTargets(u32 width, u32 height);
void VxRndrRestorePassTargets();
VxSurface* VxRndrGetPassTarget(int which);  // 0 A, 1 B
void VxRndrCopySurface(VxSurface* surface, VxSurfaceView* view);
void VxRndrCopyRenderTarget(VxSurface* surface);
VxSurface* VxRndrGetBackBufferCopy(u32 frameStamp);

// The state the start-up resets: the current matrices of the draw handlers
// and the camera position, and the sampler caches.
struct VxRndrDeviceState {
    D3dMatrix view;
    D3dMatrix projection;
    D3dMatrix viewProjection;
    D3dMatrix inverseViewProjection;
    f32 cameraPosition[4];
};
void VxRndrResetDeviceState();
VxRndrDeviceState* VxRndrGetDeviceState();
// The shadow pass's part of a reset, registered by the shadow maps.
struct VxSurfaceShadowHooks {
    int (*exists)();
    VxSurface* (*depthSurface)();
    VxSurface* (*screenTarget)();
    VxSurface* (*colourSurface)(int which);  // 0 or 1
};
void VxSurfaceSetShadowHooks(const VxSurfaceShadowHooks* hooks);  // null clears
// The device layer's calls into this module, for its hook table.
void VxSurfaceFillDeviceHooks(VxPcRenderHooks* hooks);
// Everything released and forgotten (shutdown, tests).
void VxSurfaceShutdown();
