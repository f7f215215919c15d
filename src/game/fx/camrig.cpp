// The camera rig update: the follow camera's behaviour, once a frame on the
// live rig (twice while the player transforms). From the player's position
// and state and the camera sticks it advances the rig's focus, headings,
// pitch, heights and distances and writes the rig's matrix and the look-
// ahead aim point. The rig module's memory between frames is
// g_cameraRigState (camstate.h). Casts go through the world's camera casts;
// without them nothing is ever hit and the camera keeps its distances.
#include <cmath>

#include "game/fx/campresets.h"
#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Compared with the absolute y of the normal, so overhangs count like walls. 0.7 is the cosine of
// about 45.6 degrees: steeper surfaces are walls, and gentler slopes are ignored by the height
// probes.
constexpr f32 kWallNormalY = 0.7f;   // a hit normal flatter than this is a wall
constexpr f32 kProbeOpen = 12.0f;    // a probe distance of this reads as open ground
// A level direction has y = 0, its arctangent is a quarter turn of 16384, and 16384 - 18884 gives
// a pitch of -2500.
constexpr f32 kPitchDown = 18884.0f; // turns the elevation of a direction into a pitch

// Angles are kept as floats with 65536 units to a turn. Going through s32 drops the fraction and
// keeps negative angles well defined before they become a VxAngle.
f32 Sin(f32 a) { return VxAngSin((VxAngle)(s32)a); }
f32 Cos(f32 a) { return VxAngCos((VxAngle)(s32)a); }
f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : v > hi ? hi : v; }
f32 Sign(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }

// A missing hook or a length that is zero, negative or not a number counts as a miss. The outputs
// may then be untouched, so callers read them only after a true result.
bool StaticCast(const VxVec* start, const VxVec* dir, f32 length, f32 radius, f32* distance, VxVec* normal) {
    if (!g_shellWorld.cameraStaticCast || !(length > 0.0f)) return false;
    return g_shellWorld.cameraStaticCast(start, dir, length, radius, distance, normal) != 0;
}

// Depends on both the pitch and the applied heading, so it has to be called again whenever either
// changes after the first call. At pitch 0 the point lies lookAhead units level in front of p.
void AimPoint(const CameraPreset* r, const VxVec& p, VxVec* out) {
    const VxVec ahead{0.0f, r->lookAhead * Sin(r->pitch), r->lookAhead * Cos(r->pitch)};
    VxVec turned;
    VxVecRotateY(&turned, &ahead, (VxAngle)(s32)r->appliedHeading);
    VxVecAdd(out, &p, &turned);
}

// A stick value past its dead zone: moved toward 0 by the dead zone, cubed
// unless it comes from a mouse.
f32 StickAfterDeadZone(f32 v, f32 deadZone, bool mouse) {
    // Callers must reject values inside the dead zone first: 0.1 with a dead zone of 0.2 would
    // come out negative. Full deflection gives 0.8 cubed, or 0.512; the mouse has no dead zone and
    // stays linear.
    v -= Sign(v) * deadZone;
    return mouse ? v : v * v * v;
}

}  // namespace

// The stages depend on their order. Sticks, following and re-centring settle the heading, then the
// pitch is settled, and only then can the aim point be placed. The ray runs from the focus
// directly away from that point, its result limits the eye's distance, and the matrix is built
// last from eye and aim point. Lock-on turns the rig late and therefore places the aim point
// again. The weight matters only when the rig's stamp matches the current frame counter.
void GameCamera::UpdateRig(ThingContext* c, VxPad** p, f32 weight, u8 vehicle, f32 raise) {
    CameraPreset* R = g_cameraLive;
    GameCameraRigState& S = g_cameraRigState;
    ShellCameraTarget pl;
    if (!R || !CameraPlayerRead(&pl)) return;
    const bool isFly = R == &g_flyCameraPreset;
    const bool swinging = swing.timeLeft > 0.0f;
    const f32 dt = CameraFrameTime();
    // During a swing most steps use the real frame time; the lock-on weight, the focus lag and the
    // follow hold-off stay on dt.
    const f32 dtp = swinging ? CameraRealFrameTime() : dt;
    const bool aircraft = vehicle && pl.aircraft;
    const f32 vehicleSpeed = std::fabs(pl.vehicleSpeed);

    // Lock-on.
    const bool lockDisplay = g_shellHud.targetLockHeld && g_shellHud.targetLockHeld();
    if (pl.hasTarget && lockDisplay && !vehicle) {
        if (pl.targetId == S.lockOnId) {
            if (S.lockOnWeight < 1.0f) S.lockOnWeight += dt;
        } else {
            // A new target starts at weight 0 and gains dt per frame, so the camera takes about a
            // second to turn to it fully. The point refers to the copy kept in the state.
            S.lockOnWeight = 0.0f;
            S.lockOnId = pl.targetId;
        }
        S.lockOnTarget = pl.targetPosition;
        S.lockOnPoint = &S.lockOnTarget;
    } else {
        S.lockOnWeight = 0.0f;
        S.lockOnPoint = nullptr;
    }
    const bool lockOn = S.lockOnPoint != nullptr;

    // Permissions.
    bool yawAllowed = (R->flags & RIG_YAW_STICK) != 0;
    bool pitchAllowed = (R->flags & RIG_PITCH_STICK) != 0;
    if (turnState != 0 && !(flags & GAMECAM_TURN_RECENTRE)) {
        pitchAllowed = false;
        // Reloaded every update, so the turn's rest pitch lasts only as long as the turn does.
        R->restPitch = R->turnRestPitch;
    } else {
        R->restPitch = R->restPitchBase;
    }
    if (R->followRateLimit > 0.0f && vehicle && vehicleSpeed + 1.0f > R->stickLockSpeed) {
        yawAllowed = false;
        if (!pl.aircraft) pitchAllowed = false;
    }
    const bool aimMode = !vehicle && (pl.flags & 0x8000);

    // Focus: the tracked point trails the player while the lag timer runs.
    if (S.focusLagTimer <= 0.5f * dt + 0.001f) {
        // The threshold covers the step the other branch would take plus a margin, so there the
        // timer stays above 0.001 and the division by k cannot hit zero. A re-centring turn rearms
        // the timer here, though the focus still snaps in this update.
        S.focusLagTimer = turnState != 0 && (flags & GAMECAM_TURN_RECENTRE) ? 1.0f : 0.0f;
        static_cast<VxVec&>(S.trackedFocus) = pl.position;
    } else {
        S.focusLagTimer -= 0.5f * dt;
        const f32 k = std::fmin(0.5f * S.focusLagTimer, 1.0f);
        const f32 f = 1.0f - 1.0f / VxPowCached(2.0f, dt / k);
        VxVecLerp(&S.trackedFocus, &pl.position, &S.trackedFocus, f);
    }
    VxVec P = S.trackedFocus, Pe = P;

    // Reference heading.
    f32 reference;
    if (vehicle) {
        if (!pl.aircraft) P.y = pl.vehiclePosition.y;
        reference = vehicleReferenceHeading;
    } else {
        reference = pl.secondHeading;
    }
    P.y += raise;
    Pe.y += raise;
    if (aircraft) Pe = pl.position;
    if (focusOverride) {
        // P drives the aim point and the probes, Pe only the eye. The override serves one update
        // and must be set again for the next.
        Pe = *focusOverride;
        focusOverride = nullptr;
    }
    const f32 d = CameraAngleDiff(reference, R->appliedHeading);
    if (swinging) idleTime = 0.0f;

    // Speed response: 0.75 with the camera behind the player's heading, 0.25
    // facing it; left alone it drifts to 0.1.
    f32 v;
    if (idleTime >= 1.0f) {
        idleTime = 1.0f;
        v = S.lastSpeedResponse + (0.1f - S.lastSpeedResponse) * 0.15f * dtp;
    } else {
        // A quarter turn away gives a = 0.4 and b = 0.25, so the response is about 0.47, between
        // the two extremes.
        const f32 a = 0.4f * Sin(d), b = 0.25f + 0.5f * Cos(d);
        v = std::sqrt(a * a + b * b);
    }
    v = std::fmin(v * R->responseScale, 1.0f);
    S.lastSpeedResponse = v;

    // Heights and the size term.
    f32 high = aimMode ? 0.5f : R->highHeight;
    f32 low = aimMode ? 0.5f : R->lowHeight;
    if ((pl.flags & 0x400) || pl.carrying)
        R->sizeFollow += (pl.size - R->sizeFollow) * R->sizeFollowRate * dtp;
    else
        R->sizeFollow += -R->sizeFollow * R->sizeFollowRate * dtp;
    const f32 sizeLift = R->sizeHeightFactor * R->sizeFollow;
    high += sizeLift;
    low += sizeLift;
    // Until the smoothed distance replaces it near the end, this is the value wall probes start
    // from and the one a swing mixes in.
    R->distance = R->baseDistance + R->sizeDistanceFactor * R->sizeFollow;

    // The half turn may push the vehicle's value past 65535: 40000 becomes 72768, which means
    // 7232. Later steps wrap it or take differences, so it must not be compared raw.
    f32 hStar = vehicle ? (f32)(u16)(s32)vehicleReferenceHeading + 32768.0f : (f32)(u16)((s32)pl.heading + 32768);

    if (isFly) {
        // Must run before the fly point is read. Taking the rig's own heading as the reference
        // leaves no heading error for a dark fade to snap to.
        UpdateFlyCamera(c, p);
        P = Pe = g_flyCameraPreset.flyPoint;
        hStar = R->targetHeading;
    }

    bool continuity = false;
    if (R->frameStamp == g_cameraFrame.stampCounter) {
        // A matching stamp blends the height with the last one instead of jumping: weight 0.25
        // takes a quarter of the new height and three quarters of the old.
        P.y = Pe.y = weight * P.y + (1.0f - weight) * R->lastFocusHeight;
        continuity = true;
    }
    R->lastFocusHeight = P.y;

    // The player's camera controls.
    f32 pitchStick = 0.0f, yawStick = 0.0f, driftInput = 0.0f;
    // Lock-on and swings ignore the sticks and also freeze the re-centring timers here; a pending
    // re-centre request keeps its flag until they end.
    if (!swinging && !lockOn) {
        pitchStick = pl.stickPitch;
        yawStick = pl.stickYaw;
        if (flags & GAMECAM_RECENTRE) {
            flags &= ~GAMECAM_RECENTRE;
            R->recentreTargetHeading = recentreHeading;
            R->recentreYawTimer = R->recentrePitchTimer = 0.75f;
            R->recentreGain = 1.0f;
        }
        if (R->recentreYawTimer > 0.0f) R->recentreYawTimer -= dtp;
        if (R->recentrePitchTimer > 0.0f) R->recentrePitchTimer -= dtp;
        if (pl.controls & 0x400) {
            // Rearming only below 0.1 keeps a held button from restarting the turn each frame, and
            // fixes the heading at the moment of arming.
            if (R->recentreYawTimer < 0.1f) {
                R->recentreTargetHeading = (f32)(u16)(s32)hStar;
                R->recentreYawTimer = 0.75f;
                R->recentreGain = 1.0f;
            }
            if (R->recentrePitchTimer < 0.1f) {
                R->recentrePitchTimer = 0.75f;
                R->recentreGain = 1.0f;
            }
        }
        if (!vehicle && !pl.noCameraControl) {
            const f32 h2 = pl.secondHeading;
            // The camera's side axis against the player's heading: zero when both are in line,
            // strongest when the camera looks from the side. After a vehicle, lock-on or swing,
            // the hold keeps it at zero for another second.
            driftInput = (camera->matrix.m[0] * -Sin(h2) + camera->matrix.m[2] * -Cos(h2)) * R->driftGain;
            if (S.driftHold > 0.0f) {
                S.driftHold -= dtp;
                driftInput = 0.0f;
            }
        } else {
            S.driftHold = 1.0f;
        }
    } else {
        S.driftHold = 1.0f;
    }
    S.sideDrift += (driftInput - S.sideDrift) * SEEK_0_4;

    if (yawAllowed)
        flags |= GAMECAM_YAW_INPUT;
    else
        flags &= ~GAMECAM_YAW_INPUT;
    if (g_gameState.flyCamera == 0) {
        if (!yawAllowed) yawStick = 0.0f;
        if (!pitchAllowed) pitchStick = 0.0f;
    }
    if ((yawAllowed || pitchAllowed) && !LevelStateIsPaused()) g_levelState.cameraInput = 10;

    const bool mouse = pl.padKeyboardMouse != 0;
    const f32 deadZone = mouse ? 0.0f : 0.2f;
    const f32 turnScale = g_gameState.cameraTurnScale;
    bool input = false;
    // Re-centring overrules the stick until its timer is down to 0.1. After that a stick past the
    // dead zone cancels both timers and holds off the pitch return for half a second.
    if (std::fabs(yawStick) <= deadZone || R->recentreYawTimer > 0.1f) {
        R->yawInput = 0.0f;
    } else {
        R->recentreYawTimer = R->recentrePitchTimer = 0.0f;
        R->inputHold = 0.5f;
        input = true;
        // Speeds are per thirtieth of a second, so dtp * 30 is 1 at 30 frames a second and 0.5 at
        // 60.
        R->targetHeading += turnScale * R->yawSpeed * StickAfterDeadZone(yawStick, deadZone, mouse) * dtp * 30.0f;
    }
    if (g_gameState.cameraInvert & 1) pitchStick = -pitchStick;
    if (std::fabs(pitchStick) <= deadZone || R->recentrePitchTimer > 0.1f) {
        R->pitchInput = 0.0f;
    } else {
        R->recentreYawTimer = R->recentrePitchTimer = 0.0f;
        R->inputHold = 0.5f;
        input = true;
        R->pitch += turnScale * R->pitchSpeed * StickAfterDeadZone(pitchStick, deadZone, mouse) * dtp * 30.0f;
        if (R->pitch > R->maxPitch) R->pitch = R->maxPitch;
        if (R->pitch < R->minPitch) R->pitch = R->minPitch;
    }

    // Aircraft aiming tilts the camera toward the aim target.
    if ((pl.flags3 & 4) && aircraft && pl.hasAimTarget) {
        VxVec dir;
        // This update's focus is not known until the eye is placed, so the direction starts from
        // the previous one.
        VxVecSub(&dir, &pl.aimTargetPoint, &S.lastFocus);
        VxVecNormalise(&dir, &dir);
        s16 pitch16 = (s16)(s32)R->pitch;
        SeekAngle(&pitch16, VxAngAtan2(1.0f, -dir.y) - (s32)kPitchDown, SEEK_0_05);
        R->pitch = pitch16;
    }
    // Refreshed on each frame with input, so following on foot waits about two seconds after the
    // last one.
    if (input || isFly) R->followHoldOff = S.driftHold = 2.0f;
    if (!vehicle && !(pl.flags2 & 8) && g_shellCreature.updateAimTarget) g_shellCreature.updateAimTarget(g_gameState.player);
    if (CameraFadeDark()) {
        R->targetHeading = hStar;
        R->pitch = R->restPitch;
    }
    R->pitchSine = Sin(R->pitch);
    if (S.aircraftHold > 0.0f) S.aircraftHold -= dtp;

    // Following the player's heading.
    if (!lockOn && !swinging) {
        if (vehicle) {
            const f32 e = CameraAngleDiff(hStar, R->targetHeading);
            R->speedFactor = 1.0f;
            const f32 s = pl.aircraft ? 10.0f : vehicleSpeed + 1.0f;
            // A paused frame has no step time to divide by.
            if (((pl.aircraft && S.aircraftHold > 0.0f) || !yawAllowed) && dtp > 0.0f) {
                // For an aircraft this refresh keeps the branch running after the yaw stick is
                // allowed again; it runs out only when lock-on or a swing stops the refreshing for
                // long enough.
                S.aircraftHold = 5.0f;
                R->recentreYawTimer = R->recentrePitchTimer = 0.0f;
                const f32 a = SEEK_0_2 * s * R->followGain * e / (dtp * 30.0f * 4000.0f);
                R->targetHeading += Clamp(a, -R->followRateLimit, R->followRateLimit);
            } else {
                idleTime += dtp;
            }
        } else if (!pl.noCameraControl) {
            const s32 current = (s32)R->targetHeading;
            // Tests the factor of the previous update. The tiny timer is a pulse: it opens the
            // follow step below once and is used up there, so a player standing still does not
            // pull the camera round.
            if (R->speedFactor > 0.1f)
                R->followTimer = 0.001f;
            else
                idleTime += dtp;
            const f32 speed = VxVecLength(&pl.velocity);
            // Full character speed gives 10, and a character without a speed gives 0 instead of
            // dividing by it.
            const f32 ratio = pl.characterSpeed > 0.0f ? 10.0f * speed / pl.characterSpeed : 0.0f;
            R->speedFactor = SEEK_0_01 * R->speedFactor + (1.0f - SEEK_0_01) * ratio;
            if (input) R->followTimer = 0.0f;
            if (R->followTimer > 0.0f) {
                R->followTimer = std::fmax(R->followTimer - dtp, 0.0f);
                const f32 e = (f32)AngleWrap((VxAngle)(u16)(s32)hStar - (VxAngle)(u16)current);
                if (R->followHoldOff > 0.0f) {
                    R->followHoldOff -= dt;
                } else if (R->recentreYawTimer <= 0.0f) {
                    f32 a = std::fabs(e);
                    // Folding about the quarter turn makes the pull strongest from the side and
                    // zero within 30 degrees of straight behind or straight ahead, so running at
                    // the camera does not swing it round. An error of 24576 folds to 8192, whose
                    // sine less 0.5 is about 0.21.
                    if (a > 16384.0f) a = 32768.0f - a;
                    f32 q = std::fmax(Sin(a) - 0.5f, 0.0f) * Sign(e);
                    q = Clamp(q * R->followGain * R->speedFactor, -R->followRateLimit, R->followRateLimit);
                    R->targetHeading += dtp * 30.0f * q;
                }
            }
        }
    }

    // Re-centring turns to the re-centre heading, also during a swing.
    if (!lockOn && R->recentreYawTimer > 0.0f) {
        const f32 e = CameraAngleDiff(R->recentreTargetHeading, R->targetHeading);
        f32 rate = R->recentreGain * R->recentreYawGain * e * 0.00025f;
        // The rate shrinks with the error, so the approach would only creep at the end; below 32
        // units it lands on the heading and ends the timer.
        if (std::fabs(rate) < 32.0f) {
            R->targetHeading = R->recentreTargetHeading;
            R->recentreYawTimer = 0.0f;
        } else {
            R->targetHeading += dtp * 30.0f * Clamp(rate, -R->recentreYawRateLimit, R->recentreYawRateLimit);
        }
    }

    // Pitch.
    if (aimMode) {
        // The first matching case wins: aiming, then re-centring, then the hold after stick input,
        // then the slow return.
        R->pitch += (-6000.0f - R->pitch) * SEEK_0_3;
    } else if (R->recentrePitchTimer > 0.0f) {
        const f32 rate = (R->restPitch - R->pitch) * R->recentreGain * R->recentrePitchGain;
        R->pitch += dtp * 30.0f * Clamp(rate, -R->recentrePitchRateLimit, R->recentrePitchRateLimit);
    } else if (R->inputHold > 0.0f) {
        R->inputHold -= dtp;
        R->pitchReturnTime = 0.0f;
    } else if (!pl.noCameraControl) {
        const u32 request = g_cameraRequestWord ? *g_cameraRequestWord : 0;
        if (request & 2)
            R->pitchReturnTime += 0.4f * dtp;
        else
            R->pitchReturnTime += vehicle && vehicleSpeed > 0.0f ? 4.0f * dtp : dtp;
        if (R->pitchReturnTime > R->pitchReturnCap) R->pitchReturnTime = R->pitchReturnCap;
        // The share of the rest pitch grows with the square of the time, so the return starts
        // gently: twice the time gives four times the share. The cap on the time also caps the
        // share.
        const f32 f = R->pitchReturnStrength * R->pitchReturnTime * R->pitchReturnTime * R->pitchReturnRate;
        R->pitch = f * R->restPitch + (1.0f - f) * R->pitch;
    }

    R->targetHeading = CameraAngleWrap(R->targetHeading);
    // Wrapped before it is copied, and placed after the pitch step so the aim point uses this
    // update's angles.
    R->appliedHeading = R->targetHeading;
    AimPoint(R, P, &GameCameraAimPoint);

    // Distances: the speed response spreads them between near and far; a
    // swing holds the response at its facing value.
    if (swinging) v = 0.25f;
    const f32 span = R->farDistance - R->nearDistance;
    f32 D = R->nearDistance + span * v;
    if (swinging) {
        if (swing.mode) D = 0.1f * D + 0.9f * R->distance;
        D *= R->responseScale;
    }
    if (S.distanceOverride > 0.0f) D = S.distanceOverride;
    // The ray length leaves out swing and override. As the collision distance starts at this
    // value, a longer D is cut back to it below.
    const f32 Dr = R->nearDistance + span * v;
    f32 collision = Dr;
    f32 hitFraction = 1.0f;

    if (R->flags & RIG_COLLIDE) {
        f32 best = R->distance;
        // Probes are cast only on frames of parity 0; the others reuse the cached distance. Only
        // walls nearer than the rig's distance lower it.
        if (g_cameraFrame.parity == 0) {
            const VxVec back{-Sin(R->appliedHeading), 0.0f, -Cos(R->appliedHeading)};
            for (f32 a = R->probeStart; a < R->probeEnd && R->probeStep > 0.0f; a += R->probeStep) {
                const VxVec from{P.x, P.y + a, P.z};
                f32 distance;
                VxVec normal{};
                if (StaticCast(&from, &back, Dr, R->probeRadius, &distance, &normal) &&
                    std::fabs(normal.y) < kWallNormalY && distance < best)
                    best = distance;
            }
        } else {
            best = R->probeCache;
        }
        R->probeCache = best;
        const f32 w = continuity ? Clamp(R->heightResponse * R->eyeMovement, 0.05f, 1.0f) : 0.05f;
        const f32 r = best / kProbeOpen;
        // A wall at 3 units gives r = 0.25: a quarter of the low height and three quarters of the
        // high one, so the camera rises as a wall closes in behind.
        const f32 targetHeight = r * low + (1.0f - r) * high;
        f32 rate = (targetHeight - R->height) * w;
        if (rate < R->heightRateMin) rate = R->heightRateMin;
        if (rate > R->heightRateMax) rate = R->heightRateMax;
        R->height += rate * dtp * 30.0f;

        if (lockOn) {
            VxVec dir;
            VxVecSub(&dir, S.lockOnPoint, &S.lastFocus);
            VxVecNormalise(&dir, &dir);
            R->appliedHeading +=
                CameraAngleDiff((f32)VxAngAtan2(dir.x, dir.z), R->appliedHeading) * dtp * 30.0f * S.lockOnWeight;
            // Kept equal so that the heading does not jump when the lock ends. Only rigs with the
            // collision flag reach this turn.
            R->targetHeading = R->appliedHeading;
            R->pitch += CameraAngleDiff((f32)VxAngAtan2(1.0f, -dir.y) - kPitchDown, R->pitch) * S.lockOnWeight;
            AimPoint(R, P, &GameCameraAimPoint);
        }

        const VxVec F{P.x, P.y + R->height, P.z};
        VxVec back;
        VxVecSub(&back, &F, &GameCameraAimPoint);
        VxVecNormalise(&back, &back);
        f32 distance;
        VxVec normal{};
        // A miss leaves the collision distance at the full ray length.
        if (StaticCast(&F, &back, Dr, R->castRadius, &distance, &normal)) collision = distance;
        R->distance = collision * v;
        hitFraction = Dr > 0.0f ? collision / Dr : 1.0f;
    }

    // The eye.
    const VxVec F{Pe.x, Pe.y + R->height, Pe.z};
    VxVec back;
    VxVecSub(&back, &F, &GameCameraAimPoint);
    VxVecNormalise(&back, &back);
    static_cast<VxVec&>(S.lastFocus) = F;
    R->targetDistance = D;
    // An obstacle pulls the eye in at once, since target and smoothed value become equal; moving
    // out again only closes part of the gap per update.
    if (D > collision) R->targetDistance = R->smoothedDistance = collision;
    R->smoothedDistance += (R->targetDistance - R->smoothedDistance) * SEEK_0_25;
    R->distance = R->smoothedDistance;
    VxVec E;
    VxVecAddScaled(&E, &F, &back, R->smoothedDistance);

    // Eye smoothing toward the aim point's distance.
    VxVec u;
    VxVecSub(&u, &E, &GameCameraAimPoint);
    const f32 r = VxVecLength(&u);
    // k is the share of the old distance that is kept. The inward value also applies when the ray
    // lost more than a quarter of its length, even if the eye is moving out.
    const f32 k = r < R->smoothedEyeDistance || hitFraction < 0.75f ? R->smoothingIn : R->smoothingOut;
    R->smoothedEyeDistance = k * R->smoothedEyeDistance + (1.0f - k) * r;
    VxVecNormalise(&u, &u);
    VxVecAddScaled(&E, &GameCameraAimPoint, &u, R->smoothedEyeDistance);
    R->measuredDistance = std::fmin(VxVecDistNoDiff(&E, &Pe), Dr);
    VxVec old;
    // The old eye must be read before the new one overwrites it; the movement sets how fast the
    // height may change in a later update.
    VxMtxGetTranslation(&R->matrix, &old);
    R->eyeMovement = VxVecDistNoDiff(&old, &E);
    VxMtxSetTranslation(&R->matrix, &E);

    // Orientation: looking at the aim point, the up axis leaning with the
    // side drift.
    VxVec w0, w;
    VxVecSub(&w0, &E, &GameCameraAimPoint);
    // Undoing the heading leaves the tilt in y and z, from which the angle for the up axis is
    // taken.
    VxVecRotateY(&w, &w0, -(VxAngle)(s32)R->appliedHeading);
    const f32 a = (f32)VxAngAtan2(-w.y, -w.z);
    VxVec Z;
    VxVecSub(&Z, &GameCameraAimPoint, &E);
    VxVecNormalise(&Z, &Z);
    const f32 g = R->appliedHeading + 1.2f * S.sideDrift;
    const VxVec Y{-Sin(a) * Sin(g), Cos(a), -Sin(a) * Cos(g)};
    VxVec X;
    VxVecCross(&X, &Y, &Z);
    R->matrix.SetRowX(X);
    R->matrix.SetRowY(Y);
    R->matrix.SetRowZ(Z);

    // These turns come after the rows are set, which would otherwise overwrite them.
    VxMtxPreRotateY(&R->matrix, (VxAngle)(s32)S.sideDrift);
    smoothedRoll = rollKeep * smoothedRoll + 0.05f * rollTarget;
    VxMtxPreRotateZ(&R->matrix, (VxAngle)(s32)(smoothedRoll * rollScale));
}
