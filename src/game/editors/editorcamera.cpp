// The editor camera (see editorcamera.h). Points are row vectors: the camera
// stands at pivot + the turned (0, 0, distance) and looks at the pivot.
#include "game/editors/editorcamera.h"

#include <cmath>

#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Keeps one orbit camera record for the program and moves it by mouse and pad. An update applies
// the mouse while the pointer is in use, then a connected pad, and last recomputes the
// grid-snapped pivot from the result. The distance is kept negative, so zooming in means adding to
// it. Building the matrix only reads the record, and applying it writes to whichever drawing
// camera an editor has set.
constexpr int kStickDeadZone = 32;
constexpr u32 kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4;

eduiCameraRecord g_camera;
VxCamera* g_drawCamera = nullptr;

eduiCameraRecord StartRecord() {
    // Zeroes all that is not set below, so the pivot, angles, offset and grid origin start at 0.
    eduiCameraRecord c{};
    c.distance = -2.0f;
    c.gridSize = {1.0f, 1.0f, 1.0f};
    c.spare[0] = c.spare[1] = 1;
    c.moveSpeed[0] = c.moveSpeed[1] = c.moveSpeed[2] = 0.0015625f;
    c.pitchSpeed = c.yawSpeed = 2;
    c.zoomSpeed = 0.0078125f;
    c.minimumDistance = 0.5f;
    c.pointerSpeed[0] = c.pointerSpeed[1] = 0.2f;
    c.pointerSpeed[2] = 4.0f;
    c.moveScaleBase = 0.15f;
    c.moveScalePerDistance = 0.2f;
    c.zoomScaleBase = 0.01f;
    c.zoomScalePerDistance = 0.1f;
    // 63 is 0x3F: the six move, turn and zoom bits, without the invert bit 0x40.
    c.axes = 63;
    return c;
}

bool g_ready = false;
// Fills the record on first use, so no start-up call is needed; code that touched g_camera
// directly could see it all zero.
eduiCameraRecord& Camera() {
    if (!g_ready) {
        g_camera = StartRecord();
        g_ready = true;
    }
    return g_camera;
}

// s - 128 beyond the dead zone, scaled to -127..127.
int Stick(u8 s) {
    // A byte of 160 is 32 from the centre and still gives 0, 161 gives 1, 255 gives 127 and 0
    // gives -128. Taking the dead zone off first makes the motion start gently.
    const int v = (int)s - 128;
    if (v > kStickDeadZone) return (v - kStickDeadZone) * 127 / (127 - kStickDeadZone);
    if (v < -kStickDeadZone) return (v + kStickDeadZone) * 127 / (127 - kStickDeadZone);
    return 0;
}

s32 ClampPitch(s32 p) { return p < -16384 ? -16384 : (p > 16384 ? 16384 : p); }

// Moves grow with distance: at the starting -2 the scale is 2 x 0.2 + 0.15 = 0.55. A zero factor
// turns scaling off and the base is then ignored.
f32 MoveScale(const eduiCameraRecord& c) {
    return c.moveScalePerDistance != 0.0f ? std::fabs(c.distance) * c.moveScalePerDistance + c.moveScaleBase : 1.0f;
}
f32 ZoomScale(const eduiCameraRecord& c) {
    return c.zoomScalePerDistance > 0.0f ? std::fabs(c.distance) * c.zoomScalePerDistance + c.zoomScaleBase : 1.0f;
}
// Holds only the near side: with a minimum of 0.5, -0.3 becomes -0.5, and there is no far limit.
void KeepDistance(eduiCameraRecord& c) {
    if (c.distance > -c.minimumDistance) c.distance = -c.minimumDistance;
}

void UpdateSnapped(eduiCameraRecord& c) {
    const f32* o = &c.gridOrigin.x;
    const f32* g = &c.gridSize.x;
    const f32* p = &c.pivot.x;
    f32* s = &c.snapped.x;
    for (int i = 0; i < 3; ++i) {
        // A zero grid size counts as 1, which avoids dividing by zero. The floor picks the cell's
        // lower edge, not the nearest line: with size 1 and origin 0, 1.75 gives 1 and -0.25 gives
        // -1.
        const f32 size = g[i] != 0.0f ? g[i] : 1.0f;
        s[i] = std::floor((p[i] - o[i]) / size) * size + o[i];
    }
}

void PadControl(eduiCameraRecord& c, const VxPad* pad, f32 frameTime) {
    // Frame time in sixtieths of a second, about 1 at 60 frames a second, so the speeds are per
    // such step.
    const f32 f = frameTime * 59.999996f;
    const f32 m = MoveScale(c);
    const f32 z = ZoomScale(c);
    const f32 a0 = pad->pressure[0], a1 = pad->pressure[1], a2 = pad->pressure[2], a3 = pad->pressure[3];
    if (c.axes & EDUI_CAMERA_ZOOM) {
        // The cap comes before the frame factor, limiting each button to one unit per sixtieth of
        // a second. Full pressure at distance -2 gives 255 x 0.0078125 x 0.21, about 0.42.
        c.distance += std::fmin(a1 * c.zoomSpeed * z, 1.0f) * f;
        c.distance -= std::fmin(a3 * c.zoomSpeed * z, 1.0f) * f;
        KeepDistance(c);
    }
    const int lx = Stick(pad->sticks[0]), ly = Stick(pad->sticks[1]);
    const int rx = Stick(pad->sticks[2]), ry = Stick(pad->sticks[3]);
    if (c.axes & EDUI_CAMERA_PITCH) c.pitch = ClampPitch(c.pitch + (s32)((f32)ry * (f32)c.pitchSpeed * frameTime * -64.0f));
    // Yaw is left to run on without a clamp and is cut to a VxAngle only where it is used.
    if (c.axes & EDUI_CAMERA_YAW) c.yaw += (s32)((f32)rx * (f32)c.yawSpeed * frameTime * -64.0f);
    // The pad moves every axis at the second speed.
    const f32 speed = c.moveSpeed[1];
    VxVec d{0.0f, 0.0f, 0.0f};
    if (c.axes & EDUI_CAMERA_MOVE_X) d.x = (f32)lx * speed * m * f;
    // Pressures reach 255 where a stick reaches about 127; the half evens them out.
    if (c.axes & EDUI_CAMERA_MOVE_Y) d.y = (a0 - a2) * speed * m * f * 0.5f;
    if (c.axes & EDUI_CAMERA_MOVE_Z) d.z = -((f32)ly * speed * m * f);
    VxVec turned;
    // Only yaw turns the move, so flying forward stays level however far the camera is pitched.
    VxVecRotateY(&turned, &d, (VxAngle)c.yaw);
    c.pivot.x += turned.x;
    c.pivot.y += turned.y;
    c.pivot.z += turned.z;
}

void MouseControl(eduiCameraRecord& c) {
    const eduiPointerHost* host = eduiPointerGetHost();
    // Without Alt the mouse leaves the camera alone. The host's other callbacks may be absent and
    // then count as 0.
    if (!host || !host->altHeld || !host->altHeld()) return;
    const f32 dx = (host->mouseDeltaX ? host->mouseDeltaX() : 0.0f) * c.pointerSpeed[0];
    const f32 dy = (host->mouseDeltaY ? host->mouseDeltaY() : 0.0f) * c.pointerSpeed[1];
    const f32 dz = (host->mouseWheel ? host->mouseWheel() : 0.0f) * c.pointerSpeed[2];
    const f32 z = ZoomScale(c);
    const u32 b = host->mouseButtons ? host->mouseButtons() & (kMouseLeft | kMouseRight | kMouseMiddle) : 0;
    VxVec move{0.0f, 0.0f, 0.0f};
    if (b == kMouseLeft) {
        if (c.axes & EDUI_CAMERA_PITCH) c.pitch = ClampPitch(c.pitch + (s32)(dy * -16.0f));
        if (c.axes & EDUI_CAMERA_YAW) c.yaw += (s32)(dx * -16.0f);
    } else if (b == kMouseMiddle || b == (kMouseLeft | kMouseRight)) {
        move = {dx / 128.0f, -dy / 128.0f, 0.0f};
    } else if ((b == kMouseRight || b == (kMouseLeft | kMouseMiddle)) && (c.axes & EDUI_CAMERA_ZOOM)) {
        // A still mouse has no direction, so the last stroke angle is kept.
        if (dx != 0.0f || dy != 0.0f) c.strokeAngle = (s16)VxAngAtan2(-dx, -dy);
        // The 16-bit cast takes the short way round: from 32000 to -32000 is 1536, not -64000.
        // Large turns, past about 110 degrees, are taken at once; smaller ones close a quarter of
        // the gap per update.
        const s16 diff = (s16)(c.strokeAngle - c.smoothAngle);
        if (diff > 20000 || diff < -20000)
            c.smoothAngle = c.strokeAngle;
        else
            c.smoothAngle = (s16)(c.smoothAngle + diff / 4);
        // The eighth of a turn moves the change between zooming in and out from an axis to a
        // diagonal.
        const f32 s = VxAngSin((VxAngle)(u16)(c.smoothAngle + 8192));
        if (std::fabs(s) > 0.1f) {
            // Taking the 0.1 off again lets the zoom start from zero at the edge of the dead band.
            const f32 k = s > 0.0f ? s - 0.1f : s + 0.1f;
            c.distance += std::sqrt(dx * dx + dy * dy) * k * c.zoomSpeed * 4.0f * z;
            KeepDistance(c);
        }
    }
    c.distance -= dz * c.zoomSpeed * z;
    KeepDistance(c);
    // Pitch then yaw, as in eduiCameraBuildMatrix, so a drag follows the camera's own axes.
    VuMtx turn = VxMtxIdentity;
    VxMtxRotateX(&turn, (VxAngle)c.pitch);
    VxMtxRotateY(&turn, (VxAngle)c.yaw);
    VxVec turned;
    VxVecMtxRotate(&turned, &move, &turn);
    // Here the axis bits filter world components after the turn; PadControl filters before it, in
    // the camera's frame.
    if (c.axes & EDUI_CAMERA_MOVE_X) c.pivot.x += turned.x;
    if (c.axes & EDUI_CAMERA_MOVE_Y) c.pivot.y += turned.y;
    if (c.axes & EDUI_CAMERA_MOVE_Z) c.pivot.z += turned.z;
}

}  // namespace

void eduiCameraReset() {
    g_camera = StartRecord();
    g_ready = true;
}

eduiCameraRecord* eduiCameraGetRecord() { return &Camera(); }

void eduiCameraUpdatePad(VxPad* pad) { eduiCameraUpdate(pad, VxGetFrameTime()); }

void eduiCameraUpdate(VxPad* pad, f32 frameTime) {
    eduiCameraRecord& c = Camera();
    // A NaN or infinity would stay in the pivot and distance for good, so the whole update is
    // dropped, mouse included.
    if (!std::isfinite(frameTime) || frameTime < 0.0f) return;
    if (eduiPointerInUse()) MouseControl(c);
    if (pad && (pad->status & VX_PAD_STATUS_CONNECTED)) PadControl(c, pad, frameTime);
    UpdateSnapped(c);
}

// A null position keeps the pivot but still clears the offset and refreshes the snapped point.
void eduiCameraSetPos(const VxVec* position) {
    eduiCameraRecord& c = Camera();
    if (position) c.pivot = *position;
    c.offset = {0.0f, 0.0f, 0.0f};
    UpdateSnapped(c);
}

void eduiCameraSetAngles(VxAngle pitch, VxAngle yaw) {
    eduiCameraRecord& c = Camera();
    c.pitch = ClampPitch(pitch);
    c.yaw = (s32)yaw;
}

void eduiCameraSet(const VxVec* position, VxAngle pitch, VxAngle yaw) {
    eduiCameraSetPos(position);
    eduiCameraSetAngles(pitch, yaw);
}

void eduiCameraGet(VxVec* position, VxAngle* pitch, VxAngle* yaw) {
    const eduiCameraRecord& c = Camera();
    if (position) *position = c.pivot;
    if (pitch) *pitch = (VxAngle)c.pitch;
    if (yaw) *yaw = (VxAngle)c.yaw;
}

void eduiCameraGetSnapped(VxVec* position, VxAngle* first, VxAngle* second) {
    const eduiCameraRecord& c = Camera();
    if (position) *position = c.snapped;
    if (first) *first = (VxAngle)c.snappedAngles[0];
    if (second) *second = (VxAngle)c.snappedAngles[1];
}

// Expects a negative distance: a positive 4 would end up at the minimum, -0.5 by default.
void eduiCameraSetDistance(f32 distance) {
    eduiCameraRecord& c = Camera();
    if (!std::isfinite(distance)) return;
    c.distance = distance;
    KeepDistance(c);
}

f32 eduiCameraGetDistance() { return Camera().distance; }

void eduiCameraBuildMatrix(VuMtx* out) {
    if (!out) return;
    const eduiCameraRecord& c = Camera();
    VuMtx m = VxMtxIdentity;
    const VxVec back{0.0f, 0.0f, c.distance};
    // The order matters: back off, pitch, yaw, then move to the pivot, or the turn would not be
    // about the pivot. With pivot (10, 2, -3), distance -4 and a quarter turn of yaw, the camera
    // stands at (6, 2, -3).
    VxMtxTranslate(&m, &back);
    VxMtxRotateX(&m, (VxAngle)c.pitch);
    VxMtxRotateY(&m, (VxAngle)c.yaw);
    VxMtxTranslate(&m, &c.pivot);
    VxMtxTranslate(&m, &c.offset);
    *out = m;
}

// The drawing camera is the running editor's: none set, nothing to write.
void eduiCameraApply() {
    if (!g_drawCamera) return;
    eduiCameraBuildMatrix(&g_drawCamera->matrix);
    VxCameraSet(g_drawCamera);
}

// Only the pointer is kept, so the caller must set null or another camera before this one goes
// away.
void eduiSetCamera(VxCamera* camera) { g_drawCamera = camera; }
VxCamera* eduiGetCamera() { return g_drawCamera; }

