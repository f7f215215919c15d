#pragma once
// The game camera's shared state outside the camera object: the published
// aim point, the rig module's memory between frames, the frame stamp
// counter and parity, the creature request word, the vehicle-form bytes of
// the update, and the player as the camera reads it. Main thread only.
#include "game/shell/creatureshooks.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class GameCamera;

// Where the player aims: the crosshair point, read by weapon, targeting
// and creature code.
extern VuVec GameCameraAimPoint;

// What the rig keeps between frames (one set for the game, shared by the
// rigs).
struct GameCameraRigState {
    VuVec trackedFocus;
    f32 focusLagTimer;
    f32 lastSpeedResponse;
    f32 lockOnWeight;
    u32 lockOnId;
    const VxVec* lockOnPoint;
    VxVec lockOnTarget;  // the copy lockOnPoint points at
    f32 driftHold;
    f32 sideDrift;
    f32 aircraftHold;
    f32 distanceOverride;
    VuVec lastFocus;
};
extern GameCameraRigState g_cameraRigState;

struct GameCameraFrame {
    u32 stampCounter;  // 31 bits
    u32 parity;        // 0 and 1 on alternate frames
    u32 requestWord;   // set by creature code during a frame; bit 1 slows the pitch return
    u8 playerInVehicle;
    u8 previousInVehicle;
};
extern GameCameraFrame g_cameraFrame;
// The creature request word the creature code writes.
extern u32* g_cameraRequestWord;
extern GameCamera* g_gameCamera;

// The player's creature as the camera sees it; false with no player or no
// way to read it.
bool CameraPlayerRead(ShellCameraTarget* out);

// The frame time and the real frame time of the frame loop.
f32 CameraFrameTime();
f32 CameraRealFrameTime();

// Wrapped difference a - b of two 16-bit angles kept as floats:
// -32768 .. 32768.
f32 CameraAngleDiff(f32 a, f32 b);
// A float angle to a signed 16-bit value.
f32 CameraAngleWrap(f32 a);
// The screen fade holds the screen fully dark.
bool CameraFadeDark();
