// The viewport, screen conversion and frame state.
//
// Game code places its views in a fixed virtual screen of 640 x 224 units;
// the device screen is W x H pixels, set by the device layer whenever it
// binds a target. The current viewport is kept in sixteenths of a pixel,
// placed inside the sub-window (a rectangle of the virtual screen drawn as
// the whole screen). Every change marks the viewport pending; applying it to
// the device is the device helpers' work, which also derives the screen
// matrix, the clip correction and the post-projection matrix kept here.
// Conversions that produce integers truncate toward zero; a screen size of
// 0 turns the pixel-to-unit conversions into 0 instead of a division by it.
//
// Beside the viewport: the words of the pending render stage that game code
// fills before the stage is recorded (the reset, screen-space shadow,
// bloom and speed blur), the repeating box of camera-following particle
// effects, and a wire-sphere debug draw. Main thread only.
#include "vx2api/vx3d/vxviewport.h"

#include <cmath>
#include <cstring>

#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vx3d/vxcamapply.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {
VxViewportState StartViewport() {
    VxViewportState v;
    std::memset(&v, 0, sizeof v);
    v.maxZ = 1.0f;
    v.value[VX_VP_KEPT0] = 0.5f;
    v.value[VX_VP_KEPT1] = 0.5f;
    v.value[VX_VP_RANGE_X1] = 1.0f;
    v.value[VX_VP_RANGE_Y1] = 1.0f;
    v.pending = 1;
    VxMtxSetIdentity(&v.screen);
    v.clipScale[0] = v.clipScale[1] = 1.0f;
    VxMtxSetIdentity(&v.postProjection);
    return v;
}
}  // namespace

VxViewportState VxRndrViewport = StartViewport();
VxScreen VxRndrScreen = {640, 480, 320, 240};
VxRenderStage VxRndrPendingStage;
VxParticleWrapBox VxRndrWrapBox;

namespace {

// Matrices of the last speed-blur recomputation.
VuMtx g_blurCurrent;
VuMtx g_blurPrevious;

// The corners of the camera-space volume of camera-following effects, per
// axis times the box size.
constexpr f32 kWrapCorners[8][3] = {
    {-0.2f, -0.2f, -0.05f}, {0.2f, -0.2f, -0.05f}, {-0.2f, 0.2f, -0.05f}, {0.2f, 0.2f, -0.05f},
    {-0.5f, -0.5f, 0.8f},   {0.5f, -0.5f, 0.8f},   {-0.5f, 0.5f, 0.8f},   {0.5f, 0.5f, 0.8f},
};

f32 RatioX() { return (f32)VxRndrScreen.width / VX_VIRTUAL_WIDTH; }
f32 RatioY() { return (f32)VxRndrScreen.height / VX_VIRTUAL_HEIGHT; }
// The centre's distance from the screen's own middle (0 unless the device
// layer placed it elsewhere).
f32 ShiftX() { return (f32)(VxRndrScreen.centreX - (s32)(VxRndrScreen.width / 2)); }
f32 ShiftY() { return (f32)(VxRndrScreen.centreY - (s32)(VxRndrScreen.height / 2)); }

// Sixteenths of a pixel to virtual units; 0 without a screen.
f32 UnitsX(s32 x16) {
    f32 r = RatioX();
    return r == 0.0f ? 0.0f : ((f32)x16 * 0.0625f - ShiftX()) / r;
}
f32 UnitsY(s32 y16) {
    f32 r = RatioY();
    return r == 0.0f ? 0.0f : ((f32)y16 * 0.0625f - ShiftY()) / r;
}

void StageReset() {
    static constexpr int kCleared[] = {1, 2, 9, 10, 14, 15, 18, 19, 20, 41, 47, 54, 55, 91, 92, 96, 131};
    for (int w : kCleared) VxRndrPendingStage.word[w] = 0;
    VxRndrPendingStage.sword[VX_STAGE_NUMBER] = -1;
    VxRndrPendingStage.sword[VX_STAGE_CAPTURE_MAP] = -1;
}

void StoreMatrix(int word, const VuMtx* m) { std::memcpy(&VxRndrPendingStage.f[word], m->m, sizeof m->m); }

}  // namespace

void VxRndrViewportReset() {
    VxRndrViewport = StartViewport();
    VxRndrScreen = VxScreen{640, 480, 320, 240};
}

void VxRndrSetScreenSize(u32 width, u32 height) {
    VxRndrScreen.width = width;
    VxRndrScreen.height = height;
    VxRndrScreen.centreX = (s32)(width / 2);
    VxRndrScreen.centreY = (s32)(height / 2);
}

void VxRndrSetViewportPos(f32 x, f32 y) {
    VxViewportState& v = VxRndrViewport;
    v.x16 = (s32)((ShiftX() + (VxRndrSub.s0 + x) * (f32)VxRndrScreen.width / VX_VIRTUAL_WIDTH) * 16.0f);
    v.y16 = (s32)((ShiftY() + (VxRndrSub.t0 + y) * (f32)VxRndrScreen.height / VX_VIRTUAL_HEIGHT) * 16.0f);
    v.pending = 1;
}

void VxRndrGetViewportPos(f32* x, f32* y) {
    if (x) *x = UnitsX(VxRndrViewport.x16);
    if (y) *y = UnitsY(VxRndrViewport.y16);
}

void VxRndrGetViewportSize(f32* w, f32* h) {
    const f32 rx = RatioX(), ry = RatioY();
    if (w) *w = rx == 0.0f ? 0.0f : (f32)VxRndrViewport.w16 * 0.0625f / rx;
    if (h) *h = ry == 0.0f ? 0.0f : (f32)VxRndrViewport.h16 * 0.0625f / ry;
}

void VxRndrSetViewport(const VxViewport* viewport) {
    if (!viewport) return;
    VxViewportState& v = VxRndrViewport;
    VxRndrSetViewportPos(viewport->x, viewport->y);
    const f32 w = (f32)VxRndrScreen.width, h = (f32)VxRndrScreen.height;
    v.w16 = (s32)(VxRndrSub.stepX * viewport->width * w / VX_VIRTUAL_WIDTH * 16.0f);
    v.h16 = (s32)(h * (VxRndrSub.stepY * viewport->height) / VX_VIRTUAL_HEIGHT * 16.0f);
    std::memcpy(v.value, viewport->value, sizeof v.value);
    v.pending = 1;
}

void VxRndrGetViewport(VxViewport* viewport) {
    if (!viewport) return;
    VxRndrGetViewportPos(&viewport->x, &viewport->y);
    VxRndrGetViewportSize(&viewport->width, &viewport->height);
    std::memcpy(viewport->value, VxRndrViewport.value, sizeof viewport->value);
}

void VxRndrSetDepthRange(f32 minimum, f32 maximum) {
    VxRndrViewport.minZ = minimum;
    VxRndrViewport.maxZ = maximum;
    VxRndrViewport.pending = 1;
}

void VxRndrSetViewportPosPixels(s32 x16, s32 y16) { VxRndrSetViewportPos(UnitsX(x16), UnitsY(y16)); }

void VxRndrSetViewportSizePixels(s32 w16, s32 h16) {
    VxViewportState& v = VxRndrViewport;
    const f32 rx = RatioX(), ry = RatioY();
    const f32 w = rx == 0.0f ? 0.0f : (f32)w16 * 0.0625f / rx;
    const f32 h = ry == 0.0f ? 0.0f : (f32)h16 * 0.0625f / ry;
    v.w16 = (s32)(w * VxRndrSub.stepX * rx * 16.0f);
    v.h16 = (s32)(h * VxRndrSub.stepY * ry * 16.0f);
    v.pending = 1;
}

void VxRndrGetPostProjMatrix(VuMtx* out) {
    if (out) *out = VxRndrViewport.postProjection;
}

void VxRndrResetSubWindow() { VxRndrSetSubWindow(0, 0, 640, 224, 0, 0, 640, 224); }

void VxRndrFillPcHooks(VxPcRenderHooks* hooks) {
    if (!hooks) return;
    hooks->setScreenSize = VxRndrSetScreenSize;
    hooks->setDepthRange = VxRndrSetDepthRange;
    hooks->setViewportPosPixels = VxRndrSetViewportPosPixels;
    hooks->setViewportSizePixels = VxRndrSetViewportSizePixels;
    hooks->applyViewport = VxRndrApplyViewport;
    hooks->vertexRingRelease = VxVertexRingRelease;
    hooks->vertexRingCreate = VxVertexRingCreate;
}

// ---- the pending render stage ----

int VxRenderStageReset(int) {
    StageReset();
    return 1;
}

void VxRenderStageBegin(int, int, int) { StageReset(); }

void VxRenderStageSetBloom(int, const u32* block) {
    if (block) std::memcpy(&VxRndrPendingStage.word[VX_STAGE_BLOOM], block, VX_STAGE_BLOOM_WORDS * 4);
}

void VxRenderStageRequestScreenShadow() { VxRndrPendingStage.word[VX_STAGE_SCREEN_SHADOW] = 1; }

void VxRenderStageSetScreenShadowParam(int flag, u32 value) {
    if (flag == 0) VxRndrPendingStage.word[VX_STAGE_SCREEN_SHADOW_PARAM] = value;
}

void VxRenderStageSetPreviousCamera(const VuMtx* cameraMatrix) {
    if (!cameraMatrix) return;
    VuMtx view;
    VxMtxInvRigid(&view, cameraMatrix);
    StoreMatrix(VX_STAGE_PREV_VIEWPROJ, &view);
}

void VxRenderStageSetSpeedBlur(int keep, f32 strength) {
    VxRndrPendingStage.word[VX_STAGE_SPEED_BLUR] = 1;
    if (!keep) {
        VuMtx previousView;
        std::memcpy(previousView.m, &VxRndrPendingStage.f[VX_STAGE_PREV_VIEWPROJ], sizeof previousView.m);
        VxMtxMulD3DX(&g_blurCurrent, VxCameraGetViewMatrix(), VxCameraGetProjMatrix());
        VxMtxMulD3DX(&g_blurPrevious, &previousView, VxCameraGetProjMatrix());
    }
    StoreMatrix(VX_STAGE_VIEWPROJ, &g_blurCurrent);
    StoreMatrix(VX_STAGE_PREV_VIEWPROJ, &g_blurPrevious);
    VxRndrPendingStage.f[VX_STAGE_FRAME_TIME] = VxSys.frameTime;
    VxRndrPendingStage.f[VX_STAGE_BLUR_STRENGTH] = strength;
}

// ---- particles and debug ----

void VxParticleWrapBoxUpdate(const VxVec* size) {
    if (!size) return;
    const VuMtx& m = VxCam.camera.matrix;
    VxVec lo{0, 0, 0}, hi{0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        VxVec corner{kWrapCorners[i][0] * size->x, kWrapCorners[i][1] * size->y, kWrapCorners[i][2] * size->z};
        VxVec w;
        VxVecMtxTransform(&w, &corner, &m);
        if (i == 0) lo = hi = w;
        lo = VxVec{VxFMin(lo.x, w.x), VxFMin(lo.y, w.y), VxFMin(lo.z, w.z)};
        hi = VxVec{VxFMax(hi.x, w.x), VxFMax(hi.y, w.y), VxFMax(hi.z, w.z)};
    }
    VxRndrWrapBox.origin = VxVec{(lo.x + hi.x) * 0.5f - size->x * 0.5f, (lo.y + hi.y) * 0.5f - size->y * 0.5f,
                                 (lo.z + hi.z) * 0.5f - size->z * 0.5f};
    VxRndrWrapBox.size = *size;
}

namespace {

// The sine of an angle in radians from the table; the clocks grow without
// bound, so the angle is brought into one turn first.
f32 TableSin(f32 radians) {
    const f32 turn = 6.28318531f;
    f32 r = std::fmod(radians, turn);
    return VxAngSin((VxAngle)(r * 10430.378f));
}

}  // namespace

void VxWindShaderParams(const VxWind* wind, VxVec4* out) {
    if (!wind || !out) return;
    *out = VxVec4{wind->phase, wind->strength, 0.1f * TableSin(wind->time), TableSin(wind->fastTime) / 30.0f};
}

void VxRndrDebugSphere(const VxVec* centre, f32 radius, u32 colour, f32 verticalScale, s32 angleStep) {
    if (!centre) return;
    if (angleStep <= 0) {
        VX_WARNING("VxRndrDebugSphere: angle step %d refused", angleStep);
        return;
    }
    // The 3D debug line is the immediate drawing routines'; until they
    // register there is nothing to draw with.
    void (*line)(const VxVec*, const VxVec*, u32) = VxSceneGetHooks()->debugLine;
    if (!line) return;
    const f32 rr = radius * radius;
    for (VxAngle a = 28672; a >= 0; a -= 4096) {
        const VxAngle b = 28672 - a;
        const f32 r1 = a > 12288 ? radius * VxAngSin(b) : radius * VxAngSin(a + 4096);
        const f32 r2 = a <= 16384 ? radius * VxAngSin(a) : radius * VxAngSin(b + 4096);
        f32 h1 = VxSqrt(rr - r1 * r1) * verticalScale;
        f32 h2 = VxSqrt(rr - r2 * r2) * verticalScale;
        h1 = centre->y + (a < 12288 ? -h1 : h1);
        h2 = centre->y + (a < 16384 ? -h2 : h2);
        auto ring = [centre](f32 r, f32 height, VxAngle p) {
            return VxVec{centre->x + r * VxAngSin(p), height, centre->z + r * VxAngSin(p - 16384)};
        };
        for (VxAngle p = 16384; p < 16384 + 65536; p += angleStep) {
            VxVec upper = ring(r1, h1, p);
            VxVec lower = ring(r2, h2, p);
            VxVec nextUpper = ring(r1, h1, p + angleStep);
            line(&upper, &lower, colour);
            line(&upper, &nextUpper, colour);
        }
    }
}
