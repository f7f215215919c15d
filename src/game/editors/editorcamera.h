#pragma once
// The editor camera: the free orbit camera the placement editors fly. It
// turns about a pivot at a distance; the right stick turns it, the left stick
// and two analogue buttons move the pivot, two more zoom. The pivot is also
// the editors' cursor. One for the program, main thread only.
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxCamera;

constexpr u32 EDUI_CAMERA_MOVE_X = 0x01;
constexpr u32 EDUI_CAMERA_MOVE_Y = 0x02;
constexpr u32 EDUI_CAMERA_MOVE_Z = 0x04;
constexpr u32 EDUI_CAMERA_PITCH = 0x08;
constexpr u32 EDUI_CAMERA_YAW = 0x10;
constexpr u32 EDUI_CAMERA_ZOOM = 0x20;
constexpr u32 EDUI_CAMERA_INVERT_PITCH = 0x40;

struct eduiCameraRecord {
    VxVec pivot;
    s32 pitch;  // -16384 .. 16384
    s32 yaw;
    f32 distance;  // the camera sits at z = distance in the turned pivot frame; at most -minimum
    VxVec offset;
    VxVec gridOrigin;
    VxVec gridSize;
    s32 spare[2];
    VxVec snapped;
    s32 snappedAngles[2];
    f32 moveSpeed[3];
    s32 pitchSpeed, yawSpeed;
    f32 zoomSpeed;
    f32 minimumDistance;
    f32 pointerSpeed[3];  // x, y movement and wheel
    f32 moveScaleBase, moveScalePerDistance;
    f32 zoomScaleBase, zoomScalePerDistance;
    u32 axes;
    // The mouse zoom's stroke angle and the angle that follows it.
    s16 strokeAngle, smoothAngle;
};

// Back to the start-up values (tests, and a new run of the editors).
void eduiCameraReset();
eduiCameraRecord* eduiCameraGetRecord();

void eduiCameraUpdatePad(VxPad* pad);
void eduiCameraUpdate(VxPad* pad, f32 frameTime);
void eduiCameraSetPos(const VxVec* position);
void eduiCameraSetAngles(VxAngle pitch, VxAngle yaw);
void eduiCameraSet(const VxVec* position, VxAngle pitch, VxAngle yaw);
void eduiCameraGet(VxVec* position, VxAngle* pitch, VxAngle* yaw);
void eduiCameraGetSnapped(VxVec* position, VxAngle* first, VxAngle* second);
void eduiCameraSetDistance(f32 distance);
f32 eduiCameraGetDistance();
void eduiCameraBuildMatrix(VuMtx* out);
// The orbit matrix into the editors' drawing camera, made current; nothing
// while no editor has set one (each sets its own on entry).
void eduiCameraApply();
void eduiSetCamera(VxCamera* camera);
VxCamera* eduiGetCamera();  // null for none

