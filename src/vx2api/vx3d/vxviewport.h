#pragma once
// The viewport and its conversions between the 640 x 224 virtual screen,
// pixels and sixteenths of a pixel; the frame state of the pending render
// stage; the particle wrap box; a wire-sphere debug draw (see
// vxviewport.cpp).
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr f32 VX_VIRTUAL_WIDTH = 640.0f;
constexpr f32 VX_VIRTUAL_HEIGHT = 224.0f;
constexpr int VX_VIEWPORT_FLOATS = 10;

// The record game code sets and reads the viewport through, in virtual units.
struct VxViewport {
    f32 x, y, width, height;
    u32 reserved[2];
    f32 value[VX_VIEWPORT_FLOATS];  // as the current viewport keeps them
};
static_assert(sizeof(VxViewport) == 64, "viewport record layout");

// The ten floats: two values only kept (0.5, 0.5 after start-up), the 2D
// mapping ranges, then the four factors applying the viewport derives.
constexpr int VX_VP_KEPT0 = 0;
constexpr int VX_VP_KEPT1 = 1;
constexpr int VX_VP_RANGE_X0 = 2;
constexpr int VX_VP_RANGE_Y0 = 3;
constexpr int VX_VP_RANGE_X1 = 4;
constexpr int VX_VP_RANGE_Y1 = 5;
constexpr int VX_VP_FACTOR0 = 6;

// The current viewport, and what applying it to the device derives.
struct VxViewportState {
    s32 x16, y16;               // position in sixteenths of a pixel
    s32 w16, h16;               // size in sixteenths of a pixel
    f32 minZ, maxZ;
    f32 value[VX_VIEWPORT_FLOATS];
    int pending;                // set by every change, cleared when applied
    VuMtx screen;               // clip to screen
    f32 clipScale[2];           // correction of a viewport that reaches beyond the screen
    f32 clipOffset[2];
    VuMtx postProjection;       // identity unless the application sets it
};
extern VxViewportState VxRndrViewport;

// The device screen, set by the device layer whenever it binds a target.
struct VxScreen {
    u32 width, height;
    s32 centreX, centreY;       // whole pixels; (320, 240) before the first bind
};
extern VxScreen VxRndrScreen;

void VxRndrViewportReset();  // the start-up values (tests, start-up)
void VxRndrSetScreenSize(u32 width, u32 height);

void VxRndrSetViewportPos(f32 x, f32 y);
void VxRndrGetViewportPos(f32* x, f32* y);
void VxRndrGetViewportSize(f32* w, f32* h);
void VxRndrSetViewport(const VxViewport* viewport);
void VxRndrGetViewport(VxViewport* viewport);
void VxRndrSetDepthRange(f32 minimum, f32 maximum);
void VxRndrSetViewportPosPixels(s32 x16, s32 y16);
void VxRndrSetViewportSizePixels(s32 w16, s32 h16);
void VxRndrGetPostProjMatrix(VuMtx* out);
void VxRndrResetSubWindow();

// Fills the PC layer's renderer hooks that land here (screen size, depth
// range, viewport in pixels) and the vertex ring's device-loss pair; the
// start-up merges them with the other modules' entries.
void VxRndrFillPcHooks(VxPcRenderHooks* hooks);

// The pending render stage.
extern VxRenderStage VxRndrPendingStage;
int VxRenderStageReset(int unused);
void VxRenderStageBegin(int unused0, int unused1, int unused2);
void VxRenderStageSetBloom(int unused, const u32* block);
void VxRenderStageRequestScreenShadow();
void VxRenderStageSetScreenShadowParam(int flag, u32 value);
void VxRenderStageSetPreviousCamera(const VuMtx* cameraMatrix);
void VxRenderStageSetSpeedBlur(int keep, f32 strength);

// The repeating box of camera-following particle effects.
struct VxParticleWrapBox {
    VxVec origin;
    VxVec size;
};
extern VxParticleWrapBox VxRndrWrapBox;
void VxParticleWrapBoxUpdate(const VxVec* size);

// The wind as the shaders read it: wind_params is (phase, strength,
// 0.1 sin(time), sin(fast time) / 30), the sines from the sine table;
// wind_sampler binds the texture VxWindGetTexture names.
struct VxWind;
void VxWindShaderParams(const VxWind* wind, VxVec4* out);

// Angles in 16-bit units; a step of 0 or below is refused.
void VxRndrDebugSphere(const VxVec* centre, f32 radius, u32 colour, f32 verticalScale, s32 angleStep);
