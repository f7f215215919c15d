#pragma once
// Scripted camera paths: for a fixed time the eye moves along a named level
// spline, looking ahead along it, at a point moving along a second spline,
// at a fixed point or at the player. Mission modules start paths; the game
// camera evaluates the running one in its pre-process pass and ends it when
// its time is up. At most one runs; a start ends the running one first.
// Paths live in the level heap and are never freed singly.
#include "game/world/state/splinepath.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

constexpr u32 CAMPATH_HID_HUD = 0x2;
constexpr u32 HUD_PATH_KEEP_LOW = 0x400;  // the one HUD window a path leaves up

class CameraPath {
public:
    SplinePath eyePath;
    SplinePath targetPath;
    const SpecialEntry* targetSpline = nullptr;
    u32 flags = 0;
    u32 savedHudRequest[2] = {0, 0};  // low, high
    VuVec fixedEye;
    VuVec fixedTarget;
    u8 fixedEyeFlag = 0;
    u8 fixedTargetFlag = 0;
    u8 lookAtPlayerFlag = 0;
    u8 easedFlag = 0;
    f32 speed = 0.0f;
    f32 targetSpeed = 0.0f;
    f32 elapsed = 0.0f;
    f32 duration = 0.0f;

    CameraPath(f32 duration, u8 eased, u8 hideHud);
    // Writes this frame's camera matrix; true once the duration is reached.
    bool Evaluate(VuMtx* matrix);
    void End();
};

extern CameraPath* g_cameraPath;

// The start calls: false when the eye spline is not among the level's
// splines (the running path has been ended by then).
bool CameraPathStart(const char* eyeSpline, f32 duration, u8 eased, u8 hideHud);
bool CameraPathStartWithTargetSpline(const char* eyeSpline, const char* targetSpline, f32 duration, u8 eased,
                                     u8 hideHud);
bool CameraPathStartWithTargetPoint(const char* eyeSpline, const VuVec* point, f32 duration, u8 eased, u8 hideHud);
bool CameraPathStartWithPlayerSpline(const char* eyeSpline, const char* targetSpline, const char* playerSpline,
                                     f32 duration, u8 hideHud);
bool CameraPathStartLookAtPlayer(const char* eyeSpline, const char* playerSpline, f32 duration, u8 hideHud);

// The point of a path at a fraction (0 to 1) of its length: uniform
// Catmull-Rom through the spline's points.
void CameraPathSampleSpline(const SplinePath* path, f32 fraction, VxVec* out);

// The running path's progress, elapsed over duration; 1.0 when none runs.
f32 CameraPathProgress();
