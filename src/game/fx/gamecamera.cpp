// The game camera: see gamecamera.h.
//
// A frame of the camera: the process pass keeps the pads for the late
// update; the pre-process pass lets a running scripted path write the
// engine camera; after the physics step the late update runs the rigs
// (campresets.h, camrig.cpp), the look-back view, the swing, the crosshair
// aim point (camaim.cpp), the shake and the projection. The game camera is
// made by the level loader on the worker: its construction and destruction
// meet the play state's camera slots and the renderer's viewport, which the
// frame reads, so they run on the main thread (VxBGOnMainThread).
// The camera and its presets (campresets) are one concept in two files.
#include "game/fx/gamecamera.h"

#include <cmath>
#include <new>

#include "game/fx/campath.h"
#include "game/fx/campresets.h"
#include "game/fx/camstate.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/soundmgr.h"
#include "game/shell/worldhooks.h"
#include "pc/d3dcore.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxcamapply.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxtrig.h"

// Turns the player's state into the matrix and projection the world is drawn with. Process keeps
// the frame's inputs and PostStep hands them to Update, which chooses a rig through g_cameraLive,
// lets UpdateRig move it, copies its matrix to the engine camera and then lays the look-back view
// and the shake over that copy. A live cut-scene, a scripted path, an inactive camera or a missing
// player ends Update before the copy. The rigs are shared globals, so g_cameraLive has to be set
// before UpdateRig, the turn-around step or the swing runs.
const VxCamera* (*g_cutSceneCameraLive)() = nullptr;

namespace {

constexpr f32 kNearPlane = 0.3f;
constexpr f32 kFarPlane = 6000.0f;
constexpr f32 kAspect = 0.75f;
constexpr f32 kFov = 0.75f;
constexpr f32 kBlendRate = 1.0f;  // a second from one rig to the other
constexpr f32 kVehicleRaise = 1.8f;
constexpr const char* kCameraStartName = "CameraStart";

// The look-back eye by vehicle kind: up and forward offsets from the body.
struct LookBackOffset {
    s32 kind;
    f32 up, forward;
};
constexpr LookBackOffset kLookBack[] = {{0, 1.5f, 9.0f}, {26, 1.5f, 9.0f}, {1, 1.0f, 5.0f}, {2, 1.0f, 5.0f},
                                        {3, 0.5f, 4.0f}, {5, 1.0f, 6.5f},  {9, 0.4f, 5.0f}};
constexpr LookBackOffset kLookBackOther = {-1, 0.0f, -2.5f};

// (1 + sin((x - 0.5) pi)) / 2: 0 at 0, 1 at 1, flat at both ends.
f32 SmoothStep(f32 x) { return (1.0f + VxAngSin((VxAngle)((x - 0.5f) * 32768.0f))) * 0.5f; }

// Angles here count 65536 to a full turn. Callers add 32768, half a turn, when the player is not
// in vehicle form.
f32 BodyHeading(const ShellCameraTarget& p) { return (f32)VxAngAtan2(p.body.m[8], p.body.m[10]); }

void AxisOf(const VuMtx& m, int row, VxVec* out) { *out = VxVec{m.m[row * 4], m.m[row * 4 + 1], m.m[row * 4 + 2]}; }

}  // namespace

// ---- the camera controller ---------------------------------------------------------

CameraController::CameraController() {
    skipFlags = 0;
    type = QL_BASECAM;
    camera = VxCameraCreate();
    VxRndrGetViewport(&viewport);
    if (camera) {
        camera->aspect = kAspect;
        camera->zNear = kNearPlane;
        camera->zFar = kFarPlane;
        camera->scaleX = 1.0f;
    }
}

CameraController::~CameraController() {
    // The slot is emptied before the engine camera is destroyed, so the play state is not left
    // pointing at a dead controller.
    if (g_gameState.activeCamera == this) g_gameState.activeCamera = nullptr;
    VxCameraDestroy(camera);
    camera = nullptr;
}

void CameraController::Process(ThingContext*, VxPad**) {
    if (camera) savedMatrix = camera->matrix;
}

void CameraController::PostStep() {
    if (camera) savedMatrix = camera->matrix;
}

void CameraController::LevelStart() {
    levelStart = 1;
    VxRndrGetViewport(&viewport);
}

u32 CameraController::ApplyCamera(u32 word) {
    if (word != 0) return word;
    VxRndrSetViewport(&viewport);
    VxRndrApplyViewport();
    if (camera) VxCameraSet(camera);
    return 1;
}

// ---- construction ------------------------------------------------------------------

GameCamera::GameCamera() {
    type = QL_GAMECAMERA;
    swing = GameCameraSwing{};
    g_gameCamera = this;
    g_cameraRequestWord = &g_cameraFrame.requestWord;
    Reset();
    // The play state's slots are filled only when empty, while g_gameCamera above always moves to
    // the newest camera.
    if (!g_gameState.gameCamera) g_gameState.gameCamera = this;
    if (!g_gameState.activeCamera) g_gameState.activeCamera = this;
    g_gameState.SetCameraSensitivity(1);
    rollTarget = smoothedRoll = 0.0f;
    focusOverride = nullptr;
    rollScale = 125.0f;
    rollKeep = 0.95f;
    flags |= GAMECAM_ACTIVE;
}

// Each pointer is cleared only if it still names this camera, so destroying an old one does not
// drop its successor. The base destructor then handles the active slot and the engine camera.
GameCamera::~GameCamera() {
    if (g_gameState.gameCamera == this) g_gameState.gameCamera = nullptr;
    if (g_gameCamera == this) g_gameCamera = nullptr;
}

thing* GameCameraConstruct(void* memory, u8**, u8**, u32) {
    GameCamera* made = nullptr;
    // The lambda fills a local by reference, so the main thread must have run it before this call
    // returns.
    VxBGOnMainThread([&] { made = new (memory) GameCamera(); });
    return made;
}

void GameCamera::Reset() {
    g_cameraFrame.stampCounter = 0;
    vehicleReferenceHeading = 0.0f;
    // Blend and target are both 1, so the camera restarts settled on the robot rig with no
    // transition under way.
    idleTime = blend = blendTarget = 1.0f;
    swing = GameCameraSwing{};
    shake.ResetScales();
    CameraPresetsSetupLevel();
    rollTarget = smoothedRoll = 0.0f;
    if (startViewValid && camera && !g_gameState.player) camera->matrix = startView;
}

void GameCamera::EnterLevel(LevelRecord*, u8**, u8**) {
    startViewValid = GameCameraStartView(&startView) ? 1 : 0;
    if (startViewValid && camera && !g_gameState.player) camera->matrix = startView;
}

bool GameCameraStartView(VuMtx* out) {
    for (int slot = 0; slot < LEVEL_SCENE_SLOTS; ++slot) {
        VxScene* scene = LevelSceneSlot(slot);
        if (!scene) continue;
        VxHSpecial mark;
        int found = VxSpecialFind(scene, &mark, kCameraStartName);
        const VuMtx* m = found ? VxSpecialGetMatrix(&mark) : nullptr;
        // A scene without the mark, or with a mark that has no matrix, passes the search on to the
        // next slot. When all fail, out is left untouched.
        if (!m) continue;
        *out = *m;
        return true;
    }
    return false;
}

void GameCamera::SetActive(int on) {
    if (on)
        flags |= GAMECAM_ACTIVE;
    else
        flags &= ~GAMECAM_ACTIVE;
    // Switching off also makes this the active camera: it stays the one applied, but Update stops
    // before moving the rigs.
    g_gameState.activeCamera = this;
}

// ---- the frame passes ----------------------------------------------------------------

void GameCamera::Process(ThingContext* c, VxPad** p) {
    context = c;
    pads = p;
}

void GameCamera::PreProcess(ThingContext* c, VxPad** p) {
    if (g_cameraPath) {
        if (!camera) return;
        VuMtx m = camera->matrix;
        // On the step that ends the path, the matrix it evaluated is still written below.
        if (g_cameraPath->Evaluate(&m)) g_cameraPath->End();
        pathFrame = 1;
        camera->matrix = m;
    } else if (g_gameState.flags.load() & 0x20) {
        Process(c, p);
    }
}

void GameCamera::PostStep() {
    // Uses the context and pads kept by Process. The listener is updated afterwards, so it follows
    // this frame's camera movement.
    Update(context, pads);
    if (thing* t = g_soundManager.load()) static_cast<SoundMgr*>(t)->UpdateListener();
}

// ---- the update ----------------------------------------------------------------------

void GameCamera::Update(ThingContext* c, VxPad** p) {
    if (!camera) return;
    const f32 dt = CameraFrameTime();
    if (g_cutSceneCameraLive) {
        // Returning here also holds the blend, the roll decay, the shake and the projection until
        // the cut-scene lets go.
        if (const VxCamera* cut = g_cutSceneCameraLive()) {
            camera->matrix = cut->matrix;
            return;
        }
    }
    ShellCameraTarget player;
    const bool havePlayer = CameraPlayerRead(&player);
    const u8 last = g_cameraFrame.playerInVehicle;
    g_cameraFrame.previousInVehicle = last;
    g_cameraFrame.playerInVehicle = havePlayer && player.inVehicleForm ? 1 : 0;
    // The vehicle-form flags above are kept current during a path, but the rigs must not run, as
    // they would overwrite the matrix PreProcess wrote.
    if (g_cameraPath) {
        g_cameraFrame.previousInVehicle = last;
        return;
    }
    if (idleTime > 0.0f) idleTime -= dt;
    const f32 before = rollTarget;
    // Decays the roll towards 0. A frame longer than a quarter second makes the factor negative:
    // at dt 0.3 a roll of 10 becomes -2, and the sign test below turns that into 0.
    rollTarget *= 1.0f - 4.0f * dt;
    if ((before > 0.0f && rollTarget < 0.0f) || (before < 0.0f && rollTarget > 0.0f)) rollTarget = 0.0f;
    if (!(flags & GAMECAM_ACTIVE)) return;

    // 10430.38 is 65536 / 2 pi, radians to angle units. The field of view is still the last
    // projection's, since UpdateProjection runs at the end. With fov and aspect both 0.75 the
    // result is 0.5 * 0.932 / 0.75, about 0.62.
    const VxAngle fovAngle = (VxAngle)(camera->fov * 10430.38f);
    const f32 cosine = VxAngCos(fovAngle);
    viewHalfWidth = cosine != 0.0f && camera->aspect != 0.0f ? 0.5f * (VxAngSin(fovAngle) / cosine) / camera->aspect : 0.0f;

    // The min and max stop the step at the target, so a long frame cannot overshoot, and a target
    // changed halfway simply reverses the blend.
    if (blend < blendTarget)
        blend = std::fmin(blend + kBlendRate * dt, blendTarget);
    else if (blend > blendTarget)
        blend = std::fmax(blend - kBlendRate * dt, blendTarget);
    const f32 t = SmoothStep(blend);

    if (!havePlayer) {
        // Without a start view the camera keeps its last matrix.
        if (startViewValid) camera->matrix = startView;
        return;
    }

    const bool fly = g_gameState.flyCamera != 0;
    if (fly) {
        g_cameraLive = &g_flyCameraPreset;
        UpdateRig(c, p, 1.0f, 0, 0.0f);
    } else if (t <= 0.0f || t >= 1.0f) {
        if (t <= 0.0f) {
            g_cameraLive = g_cameraVehicleRig;
            UpdateRig(c, p, 1.0f, 1, kVehicleRaise);
        } else {
            g_cameraLive = g_cameraRobotRig;
            // Runs before the rig update so that the headings and timers it sets count in this
            // same frame.
            TurnAroundStep(player);
            UpdateRig(c, p, 1.0f, 0, 0.0f);
        }
        // The mask wraps the counter to 0 after 0x7FFFFFFF, so it never reaches the top bit.
        g_cameraFrame.stampCounter = (g_cameraFrame.stampCounter + 1) & 0x7FFFFFFFu;
        g_cameraLive->frameStamp = g_cameraFrame.stampCounter;
    } else {
        CameraPreset* robot = g_cameraRobotRig;
        CameraPreset* vehicle = g_cameraVehicleRig;
        // Including the last update's form keeps this set for one more update after the player
        // leaves vehicle form.
        const u8 vflag = player.inVehicleForm || g_cameraFrame.playerInVehicle || last ? 1 : 0;
        // The rig nearer to the current view lends its heading to the other, so both face the same
        // way while they are mixed.
        if (blend < 0.5f) {
            robot->targetHeading = vehicle->targetHeading;
            robot->recentrePitchTimer = 0.2f;
        } else {
            vehicle->targetHeading = robot->targetHeading;
            vehicle->recentreYawTimer = vehicle->recentrePitchTimer = 0.0f;
        }
        // Heading for vehicle form, the raise grows as t falls: 0 at t = 1, 1.35 at t = 0.25, and
        // the full 1.8 at t = 0, where the settled vehicle branch takes over without a jump.
        const f32 raise = blendTarget == 1.0f ? (vflag ? kVehicleRaise : 0.0f) : kVehicleRaise * (1.0f - t);
        robot->targetHeading = vehicle->targetHeading;
        g_cameraLive = vehicle;
        UpdateRig(c, p, 1.0f, vflag, raise);
        g_cameraLive = robot;
        UpdateRig(c, p, 1.0f, vflag, blendTarget == 1.0f ? 0.0f : kVehicleRaise);
        g_cameraFrame.stampCounter = (g_cameraFrame.stampCounter + 1) & 0x7FFFFFFFu;
        vehicle->frameStamp = robot->frameStamp = g_cameraFrame.stampCounter;
        // The drawn camera: the spherical blend of the two rigs.
        VxQuat qa, qb, q;
        VxQuatFromMtx(&vehicle->matrix, &qa);
        VxQuatFromMtx(&robot->matrix, &qb);
        // A rotation has two quaternions of opposite sign; matching them first makes the slerp
        // take the short way round.
        VxQuatSameHemisphere(&qa, &qb);
        VxQuatSlerp(&q, &qa, &qb, t);
        VxQuatNormalise(&q, &q);
        VxVec pa, pb, pos;
        VxMtxGetTranslation(&vehicle->matrix, &pa);
        VxMtxGetTranslation(&robot->matrix, &pb);
        VxVecLerp(&pos, &pb, &pa, t);
        VuMtx m;
        VxQuatToMtx(&q, &m);
        m.SetTrans(pos);
        // The mix replaces the vehicle rig's own matrix and that rig becomes the live one, so the
        // copy below serves all branches.
        vehicle->matrix = m;
        g_cameraLive = vehicle;
    }

    camera->matrix = g_cameraLive->matrix;
    // Cleared only after the rigs have run. The early returns above skip this, so bits requested
    // during a path or cut-scene stay pending.
    if (g_cameraRequestWord) *g_cameraRequestWord = 0;
    // Dropped on each full update and set again by LookBack only while the view is held.
    flags &= ~GAMECAM_LOOK_BACK;
    if (!fly) LookBack(player);
    // The swing turns the rig, whose matrix is already copied, so its effect shows from the next
    // rig update. A dark fade pauses it without using up its time.
    if (!CameraFadeDark()) swing.Update(this);
    UpdateAimPoint();
    // Only the engine camera's copy is shaken. The rig's matrix stays steady, so offsets do not
    // pile up from frame to frame.
    shake.Apply(&camera->matrix, dt);
    UpdateProjection();
    g_cameraFrame.parity ^= 1u;
}

void GameCamera::TurnAroundStep(const ShellCameraTarget& player) {
    CameraPreset* r = g_cameraLive;
    // At most one step is taken per frame: 1 starts the turn, 2 waits for the yaw timer, 3 follows
    // the player until the turning ends, 4 restores the distance and returns to 0.
    switch (turnState) {
    case 1:
        g_cameraRigState.distanceOverride = r->turnDistance;
        r->recentreTargetHeading = player.heading + 32768.0f;
        r->recentreYawTimer = r->recentrePitchTimer = 3.0f;
        r->recentreGain = 0.25f;
        turnState = 2;
        break;
    case 2:
        if (r->recentreYawTimer <= 0.0f) turnState = 3;
        break;
    case 3: {
        // Keeps the rig within 8000 units, about 44 degrees, of the heading opposite
        // secondHeading. With secondHeading 0 and a target of 50000, d is -17232 and the target is
        // pulled back to 40768.
        const VxAngle d = AngleWrap((VxAngle)(player.secondHeading - r->targetHeading + 32768.0f));
        if (d < -8000)
            r->targetHeading = player.secondHeading + 40768.0f;
        else if (d > 8000)
            r->targetHeading = player.secondHeading + 24768.0f;
        if (!player.turning) turnState = 4;
        break;
    }
    case 4:
        g_cameraRigState.distanceOverride = 0.0f;
        turnState = 0;
        r->recentreYawTimer = r->recentrePitchTimer = 3.0f;
        r->recentreGain = 0.25f;
        break;
    default:
        break;
    }
    // While the flag is set the timers are refilled after each step, which also restarts the wait
    // of step 2.
    if (turnState != 0 && (flags & GAMECAM_TURN_RECENTRE)) {
        r->recentreYawTimer = r->recentrePitchTimer = 3.0f;
        r->recentreGain = 0.25f;
    }
}

void GameCamera::LookBack(const ShellCameraTarget& player) {
    if (!player.inVehicleForm || player.aircraft || !player.lookBackHeld) return;
    flags |= GAMECAM_LOOK_BACK;
    LookBackOffset o = kLookBackOther;
    // Kinds not in the table keep the fallback, an eye 2.5 behind the body with no lift.
    for (const LookBackOffset& k : kLookBack)
        if (k.kind == player.vehicleKind) o = k;
    VxVec y, z, start, eye;
    AxisOf(player.body, 1, &y);
    AxisOf(player.body, 2, &z);
    VxVecAddScaled(&start, &player.position, &y, o.up);
    VxVecAddScaled(&eye, &start, &z, o.forward);
    // A negative offset places the eye behind: the ray runs that way.
    VxVec dir = z;
    if (o.forward < 0.0f) VxVecNegate(&dir, &z);
    VxVec hit;
    // The ray runs from above the body to the wanted eye, and a hit pulls the eye in to that
    // point. Without the hook the eye stays at its full offset.
    if (g_shellWorld.cameraSceneRay && g_shellWorld.cameraSceneRay(&start, &dir, std::fabs(o.forward), &hit)) eye = hit;
    VxVec target;
    // The view runs backwards along the body: an eye 9 ahead looks at a point 1 behind the start.
    VxVecAddScaled(&target, &eye, &z, -10.0f);
    const VxVec up{0.0f, 1.0f, 0.0f};
    VxMtxLookAt(&camera->matrix, &eye, &target, &up);
    camera->matrix.SetTrans(eye);
}

void GameCamera::UpdateProjection() {
    if (!camera) return;
    const u32 f = g_gameState.flags.load();
    f32 aspect = kAspect, fov = kFov;
    if ((f & 0x8) && !(f & 0x10)) {
        const f32 display = VxPcGetAspectRatio();
        if (display > 0.0f) {
            // Aspect is height over width. A display ratio of 1.7778 gives 0.5625 and a fov of
            // (0.5625 + 0.75) / 2 = 0.656; a ratio of 1.3333 gives the defaults of 0.75 again.
            aspect = 1.0f / display;
            fov = (0.75f * aspect * 1.3333334f + 0.75f) * 0.5f;
        }
    }
    if (g_levelState.cameraFieldOfView != 0.0f) fov = g_levelState.cameraFieldOfView;
    if (g_cameraLive == &g_flyCameraPreset && g_levelState.flyCameraFieldOfView != 0.0f)
        fov = g_levelState.flyCameraFieldOfView;
    // Stored before the override is applied, so that clearing the override has a value to go back
    // to.
    ownFieldOfView = fov;
    if (fieldOfViewOverride > 0.0f) fov = fieldOfViewOverride;
    camera->aspect = aspect;
    camera->fov = fov;
}

// ---- the swing -----------------------------------------------------------------------

void GameCameraSwing::Update(GameCamera*) {
    if (!(timeLeft > 0.0f)) return;
    CameraPreset* r = g_cameraLive;
    const f32 dt = CameraFrameTime();
    if (mode) {
        r->targetHeading += dt * rate * 65536.0f;
        r->pitch += (r->restPitch - r->pitch) * SEEK_2_0;
    } else {
        ShellCameraTarget player;
        if (CameraPlayerRead(&player)) {
            // Above 1 the view holds in front of the player. From 1 down to 0 the offset eases
            // from half a turn to none; at 0.5 it is 16384, a quarter turn.
            const f32 u = std::fmin(timeLeft, 1.0f);
            const f32 s = SmoothStep(u);
            const f32 base = BodyHeading(player) + (player.inVehicleForm ? 0.0f : 32768.0f);
            r->targetHeading = r->appliedHeading = base + 32768.0f * s;
            r->pitch = r->restPitch;
        }
    }
    // Time runs down scaled by rate, so timeLeft 1 at rate 0.2 lasts five seconds. A spin
    // therefore makes timeLeft turns in all.
    timeLeft -= dt * rate;
    if (timeLeft < 0.0f) timeLeft = 0.0f;
}

// ---- snaps ---------------------------------------------------------------------------

namespace {
void Snap(f32 extra) {
    ShellCameraTarget player;
    if (!CameraPlayerRead(&player) || !g_cameraLive) return;
    f32 h = BodyHeading(player) + (player.inVehicleForm ? 0.0f : 32768.0f) + extra;
    // Wraps into 0 to 65535, for example 70000 to 4464. The step through s32 matters, since
    // converting an out-of-range float straight to u16 is undefined.
    h = (f32)(u16)(s32)h;
    CameraPreset* r = g_cameraLive;
    // All three headings are set alike, so no leftover turn remains for the rig to ease through.
    r->recentreTargetHeading = r->targetHeading = r->appliedHeading = h;
    r->pitch = r->restPitch;
}
}  // namespace

void GameCameraSnapBehindPlayer() { Snap(0.0f); }
void GameCameraSnapFacingPlayer() { Snap(32768.0f); }
