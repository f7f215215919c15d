#pragma once
// Camera presets: one record per camera rig, the follow camera's tuning
// (distances, heights, angle limits, speeds, gains, probes, flags) and the
// rig's running state (its matrix, angles, smoothed distances, timers).
// The records are static; each level entry refills them and picks one rig
// for robot form and one for vehicle form by the player's character kind.
// A further record is the fly camera's, which carries its fly point.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

// Flag bits of a rig.
constexpr u32 RIG_COLLIDE = 0x1;     // wall probes and the collision ray
constexpr u32 RIG_YAW_STICK = 0x2;
constexpr u32 RIG_PITCH_STICK = 0x4;

// 87 words, in their stored order.
struct CameraPreset {
    VuMtx matrix;
    f32 distance;
    f32 measuredDistance;
    f32 baseDistance;
    f32 highHeight;
    f32 lowHeight;
    f32 height;
    f32 targetHeading;
    f32 appliedHeading;
    f32 yawInput;  // cleared without yaw input; not read
    f32 yawSpeed;
    f32 pitchSine;
    f32 castRadius;
    f32 smoothingIn;
    f32 smoothingOut;
    f32 smoothedEyeDistance;
    f32 pitch;
    f32 minPitch;
    f32 maxPitch;
    f32 pitchSpeed;
    f32 pitchInput;  // not read
    f32 followRateLimit;
    f32 stickLockSpeed;
    f32 recentreYawRateLimit;
    f32 recentrePitchRateLimit;
    f32 followHoldOff;
    f32 followGain;
    f32 recentreYawGain;
    f32 recentrePitchGain;
    f32 followTimer;
    f32 speedFactor;
    f32 inputHold;
    f32 restPitch;
    f32 restPitchBase;
    f32 spare49;
    f32 pitchReturnRate;
    f32 pitchReturnTime;
    f32 lookAhead;
    f32 pitchReturnCap;
    f32 pitchReturnStrength;
    f32 eyeMovement;
    f32 heightRateMin;
    f32 heightRateMax;
    f32 heightResponse;
    f32 lastFocusHeight;
    u32 frameStamp;
    f32 recentreYawTimer;
    f32 recentrePitchTimer;
    f32 recentreGain;
    f32 recentreTargetHeading;
    f32 sizeFollow;
    f32 sizeDistanceFactor;
    f32 sizeHeightFactor;
    f32 sizeFollowRate;
    f32 spare69;
    f32 probeStart;
    f32 probeEnd;
    f32 probeStep;
    f32 probeRadius;
    f32 targetDistance;
    f32 smoothedDistance;
    f32 nearDistance;
    f32 farDistance;
    f32 spare78;
    f32 responseScale;
    f32 turnDistance;
    f32 turnRestPitch;
    f32 spare82;
    f32 driftGain;
    f32 spare84;
    u32 flags;
    f32 probeCache;

    void SetDefaults();
};
static_assert(sizeof(CameraPreset) == 87 * 4, "camera preset layout");

struct FlyCameraPreset : CameraPreset {
    VuVec flyPoint;
    f32 flySpeed;
    f32 savedYawSpeed;
    f32 savedPitchSpeed;

    // The defaults, then the free camera's own: no collision or heights, a
    // 5-unit distance, wide pitch limits, a short look-ahead.
    void SetFlyDefaults();
};

// The rigs by role.
enum CameraRig : int {
    RIG_V1, RIG_V2, RIG_V3, RIG_V4, RIG_V5, RIG_V6, RIG_V7, RIG_V8,
    RIG_R1, RIG_R2, RIG_R3, RIG_R4, RIG_R5, RIG_R6,
    RIG_COUNT
};
extern CameraPreset g_cameraRigs[RIG_COUNT];
extern FlyCameraPreset g_flyCameraPreset;

// The live rig (the one being updated) and the two rigs of the level.
extern CameraPreset* g_cameraLive;
extern CameraPreset* g_cameraRobotRig;
extern CameraPreset* g_cameraVehicleRig;

// Every record refilled, the two rigs chosen by the player's character kind
// and the live rig set by the player's form. Without a player the live rig
// is R1 and the chosen pair stays the previous level's.
void CameraPresetsSetupLevel();
// The rig pair of a character kind on a level (kind 3 differs on "Qatar").
void CameraPresetsChoose(s32 characterKind, const char* levelName, CameraRig* robot, CameraRig* vehicle);
