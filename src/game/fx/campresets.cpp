// Camera presets: see campresets.h. The records live for the program; each
// level entry refills them from the table below, in table order, so that
// the copies (V2 of V1, V5 of V4, V8 of V7) are taken right after their
// source is filled and then get their own changes. The presets and the
// game camera are one concept in two files: the rig choice reads the
// camera's form blend, and the camera drives the rigs.
#include "game/fx/campresets.h"

#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "vx2api/vxcore/vxstr.h"

// Holds the tuning of the camera rigs and picks the two a level uses, one for robot form and one
// for vehicle form. On level entry CameraPresetsSetupLevel resets the fly preset, then builds each
// rig from defaults or from an earlier rig and lays its table row on top with Fill.
// CameraPresetsChoose then maps the player's character kind to a pair, and g_cameraLive is pointed
// at the one matching the current form. The rigs are shared globals, so a refill drops whatever
// the camera had changed in the fields it writes.
CameraPreset g_cameraRigs[RIG_COUNT];
FlyCameraPreset g_flyCameraPreset;
// These point into g_cameraRigs and own nothing. They start on real rigs, so they can be followed
// before the first level setup.
CameraPreset* g_cameraLive = &g_cameraRigs[RIG_R1];
CameraPreset* g_cameraRobotRig = &g_cameraRigs[RIG_R1];
CameraPreset* g_cameraVehicleRig = &g_cameraRigs[RIG_V1];

namespace {

// Rows are filled by position, so a field added or moved here shifts the numbers in every row. Row
// i fills g_cameraRigs[i], so the rows must also keep the order of the CameraRig values.
struct RigValues {
    s32 copyOf;  // -1: filled from defaults
    f32 follow, high, low, height, pitchMin, pitchMax, restBase, followRate, stickLock, followGain;
    f32 returnRate, returnCap, returnStrength, lookAhead, castRadius, probeStart, probeEnd, probeRadius;
    f32 nearD, farD, responseScale, driftGain;
    u32 flags;
};

constexpr f32 kThird = 0.3333333f;

// One row per rig, in the order they are filled.
const RigValues kRigs[RIG_COUNT] = {
    {-1, 7.5f, -0.3f, -0.8f, -0.8f, -9000, -3000, -4000, 2000, 2, 400, 0.2f, 0.75f, 0.6f, 1.5f, 0.3f, 0.5f, 0.6f, 0.3f, 1, 20, 1, 2250, 7},
    {RIG_V1, 7.5f, -0.3f, -0.8f, -0.8f, -9000, -3000, -4000, 2000, 2, 400, 0.2f, 0.75f, 0.6f, 1.5f, 0.3f, 0.5f, 0.6f, 0.3f, 8.5f, 5, 1, 2250, 7},
    {-1, 6.5f, -0.4f, -0.5f, -0.6f, -9000, -3000, -4000, 2000, 2, 400, 0.2f, 0.75f, 0.6f, 1.5f, 0.3f, 0.5f, 0.6f, 0.3f, 8, 10, 1, 2250, 7},
    {-1, 7.5f, -0.5f, -0.8f, -0.8f, -9000, -3000, -6000, 1500, 2, 700, 0.2f, 0.75f, 0.6f, 1.5f, 0.3f, 0.5f, 0.6f, 0.3f, 12, -2, 1, 2250, 7},
    {RIG_V4, 7.5f, -0.4f, -0.5f, -0.8f, -9000, -3000, -6000, 1500, 2, 700, 0.2f, 0.75f, 0.6f, 1.5f, 0.3f, 0.5f, 0.6f, 0.3f, 12, 5, 1, 2250, 7},
    {-1, 25, 6, 6, 6, -12288, 5000, -4000, 2000, 20, 2000, 0, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 12, 40, 2, 2250, 5},
    {-1, 60, 2, 2.5f, 0, -5000, 5000, 0, 2000, 20, 2000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 12, 84, 1, 2250, 5},
    {RIG_V7, 60, 2, 2.5f, 0, -5000, 5000, 0, 2000, 20, 2000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 12, 42, 1, 2250, 5},
    {-1, 12.5f, 2.5f, 1, 1, -8192, 7168, -2000, 1000, 2, 1000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 6, 35, 1, 2250, 7},
    {-1, 12.5f, 2.5f, 1, 1, -8192, 7168, -2000, 1000, 2, 1000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 6, 35, 1, 2250, 7},
    {-1, 25, 4.5f, 4, 5, -8192, 7168, -2000, 1000, 2, 1000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 3, 40, 1, 3750, 7},
    {-1, 25, 4, 4, 5, -8192, 7168, -2000, 1000, 2, 1000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 3, 40, 1.5f, 3750, 7},
    {-1, 25, 4.5f, 4, 5, -8192, 7168, -2000, 1000, 2, 1000, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 3, 40, 1.5f, 3750, 7},
    {-1, 7, 0.5f, -0.25f, -0.25f, -6000, 2000, -2500, 0, 2, 1050, kThird, 3, 0.005f, 200, 0.5f, 1.5f, 3.5f, 0.5f, 6, 30, 1, 2250, 7},
};

void Fill(CameraPreset* r, const RigValues& v, int index) {
    r->distance = r->measuredDistance = r->baseDistance = v.follow;
    r->highHeight = v.high;
    r->lowHeight = v.low;
    r->height = v.height;
    r->minPitch = v.pitchMin;
    r->maxPitch = v.pitchMax;
    r->restPitchBase = v.restBase;
    r->pitch = v.restBase;
    r->followRateLimit = v.followRate;
    r->stickLockSpeed = v.stickLock;
    r->followGain = v.followGain;
    r->pitchReturnRate = v.returnRate;
    r->pitchReturnCap = v.returnCap;
    r->pitchReturnStrength = v.returnStrength;
    r->lookAhead = v.lookAhead;
    r->castRadius = v.castRadius;
    r->probeStart = v.probeStart;
    r->probeEnd = v.probeEnd;
    r->probeRadius = v.probeRadius;
    r->nearDistance = v.nearD;
    r->farDistance = v.farD;
    r->responseScale = v.responseScale;
    r->driftGain = v.driftGain;
    r->flags = v.flags;
    // Uses a fixed 200, not the row's lookAhead: the first row has lookAhead 1.5 and follow 7.5
    // and gets 207.5.
    r->smoothedEyeDistance = 200.0f + v.follow;
    // V1 starts at 10 although its nearDistance is 1; the other vehicle rigs start at their own
    // near distance, which also replaces the 10 that V2 copies from V1. Robot rigs fall through
    // and keep the 6 from SetDefaults.
    if (index == RIG_V1)
        r->targetDistance = r->smoothedDistance = 10.0f;
    else if (index < RIG_R1)
        r->targetDistance = r->smoothedDistance = v.nearD;
}

}  // namespace

void CameraPreset::SetDefaults() {
    distance = measuredDistance = baseDistance = 12.0f;
    highHeight = 2.5f;
    lowHeight = 1.0f;
    height = 1.0f;
    yawInput = 0.0f;
    yawSpeed = 1200.0f;
    pitchSine = 0.0f;
    castRadius = 0.5f;
    smoothingIn = smoothingOut = 0.1f;
    smoothedEyeDistance = 12.0f;
    pitch = 0.0f;
    minPitch = -8192.0f;
    maxPitch = 7168.0f;
    pitchSpeed = 700.0f;
    followRateLimit = 0.0f;
    stickLockSpeed = 2.0f;
    recentreYawRateLimit = recentrePitchRateLimit = 2000.0f;
    followHoldOff = 2.0f;
    followGain = 1050.0f;
    recentreYawGain = 2000.0f;
    recentrePitchGain = 0.175f;
    followTimer = 0.0f;
    speedFactor = 0.0f;
    inputHold = 0.0f;
    restPitch = restPitchBase - 2000.0f;
    spare49 = 2000.0f;
    pitchReturnRate = 0.3333333f;
    pitchReturnTime = 0.0f;
    lookAhead = 200.0f;
    pitchReturnCap = 3.0f;
    eyeMovement = 0.0f;
    heightRateMin = -0.1f;
    heightRateMax = 0.2f;
    heightResponse = 1.0f;
    lastFocusHeight = 0.0f;
    frameStamp = 0;
    recentreYawTimer = 0.0f;
    recentrePitchTimer = 1.0f;
    recentreTargetHeading = 0.0f;
    sizeFollow = 0.0f;
    sizeDistanceFactor = 2.0f;
    sizeHeightFactor = 1.0f;
    sizeFollowRate = 1.0f;
    spare69 = 0.0f;
    probeStart = 1.5f;
    probeEnd = 3.5f;
    probeStep = 1.5f;
    probeRadius = 0.5f;
    targetDistance = smoothedDistance = 6.0f;
    nearDistance = 6.0f;
    farDistance = 30.0f;
    spare78 = 10.0f;
    responseScale = 1.0f;
    turnDistance = 20.0f;
    turnRestPitch = 8000.0f;
    driftGain = 2250.0f;
    flags = RIG_COLLIDE | RIG_YAW_STICK | RIG_PITCH_STICK;
    probeCache = 100.0f;

    // From here on the call also resets state shared by all rigs, so using it on one preset in
    // mid-level would disturb the running camera.
    g_cameraFrame.playerInVehicle = g_cameraFrame.previousInVehicle = 0;
    if (g_gameCamera) g_gameCamera->turnState = 0;
    g_cameraRigState.aircraftHold = 0.0f;
    ShellCameraTarget player;
    if (CameraPlayerRead(&player)) {
        // Half a turn in 16-bit units, wrapped by the u16 cast: 49152 + 32768 = 81920 becomes
        // 16384. Without a player both headings keep their old values.
        const f32 h = (f32)(u16)((s32)player.heading + 32768);
        targetHeading = appliedHeading = h;
    }
}

void FlyCameraPreset::SetFlyDefaults() {
    SetDefaults();
    // Must run before lookAhead drops to 32 below: it is still 200 here, giving 205, the same 200
    // plus distance that Fill uses.
    smoothedEyeDistance = lookAhead + 5.0f;
    distance = measuredDistance = baseDistance = 5.0f;
    flags &= ~RIG_COLLIDE;
    height = highHeight = lowHeight = 0.0f;
    castRadius = 0.0f;
    // A quarter turn each way, so the view can go from straight down to straight up.
    minPitch = -16384.0f;
    maxPitch = 16384.0f;
    restPitchBase = restPitch = spare49 = 0.0f;
    followGain = 700.0f;
    followRateLimit = 1000.0f;
    pitchReturnRate = 0.2f;
    pitchReturnCap = 0.0f;
    pitchReturnStrength = 0.6f;
    lookAhead = 32.0f;
    // Copies the 1200 and 700 that SetDefaults has just set, so it has to follow that call.
    savedYawSpeed = yawSpeed;
    savedPitchSpeed = pitchSpeed;
    flyPoint = VuVec{};
    flyPoint.x = flyPoint.y = flyPoint.z = 0.0f;
    flyPoint.w = 1.0f;
    flySpeed = 2.0f;
}

void CameraPresetsChoose(s32 kind, const char* levelName, CameraRig* robot, CameraRig* vehicle) {
    // Kinds without a case keep this pair, and a case that sets one side leaves the other as it is
    // here. Kind 5, for example, gives R1 with V2.
    CameraRig r = RIG_R1, v = RIG_V1;
    switch (kind) {
    case 1: r = RIG_R3; v = RIG_V5; break;
    case 2: case 7: case 14: r = RIG_R3; v = RIG_V4; break;
    // The name is compared without regard to case, and a null name counts as no match.
    case 3: v = levelName && VxStrICmp(levelName, "Qatar") == 0 ? RIG_V6 : RIG_V1; break;
    case 5: v = RIG_V2; break;
    case 8: r = RIG_R3; v = RIG_V8; break;
    case 9: r = RIG_R5; v = RIG_V7; break;
    case 10: r = RIG_R4; v = RIG_V6; break;
    case 11: r = RIG_R2; v = RIG_V3; break;
    // Both forms share one rig, so a later change made through the vehicle pointer also reaches
    // the robot form.
    case 12: r = v = RIG_R6; break;
    default: break;
    }
    *robot = r;
    *vehicle = v;
}

void CameraPresetsSetupLevel() {
    g_flyCameraPreset.SetFlyDefaults();
    for (int i = 0; i < RIG_COUNT; ++i) {
        CameraPreset* r = &g_cameraRigs[i];
        // The source must have a lower index, or the copy would take last level's values. Fill
        // then overwrites every field the row covers, so the copy matters for the rest, such as
        // headings and stick speeds.
        if (kRigs[i].copyOf >= 0)
            *r = g_cameraRigs[kRigs[i].copyOf];
        else
            r->SetDefaults();
        Fill(r, kRigs[i], i);
    }
    ShellCameraTarget player;
    // With no player the robot and vehicle pointers and the camera's blend stay as they were; only
    // the live rig is reset.
    if (!CameraPlayerRead(&player)) {
        g_cameraLive = &g_cameraRigs[RIG_R1];
        return;
    }
    CameraRig robot, vehicle;
    CameraPresetsChoose(player.characterKind, g_currentLevel ? g_currentLevel->name : nullptr, &robot, &vehicle);
    g_cameraRobotRig = &g_cameraRigs[robot];
    g_cameraVehicleRig = &g_cameraRigs[vehicle];
    // Comes after the loop, since SetDefaults puts these timers at 0 and 1.
    g_cameraVehicleRig->recentreYawTimer = g_cameraVehicleRig->recentrePitchTimer = 0.75f;
    g_cameraVehicleRig->recentreGain = 1.0f;
    const f32 blend = player.inVehicleForm ? 0.0f : 1.0f;
    // Value and target are set together, so the level opens fully in one form with no blend under
    // way: 0 is vehicle, 1 is robot.
    if (g_gameCamera) g_gameCamera->blend = g_gameCamera->blendTarget = blend;
    g_cameraLive = player.inVehicleForm ? g_cameraVehicleRig : g_cameraRobotRig;
}
