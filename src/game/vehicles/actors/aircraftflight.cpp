// aircraftflight: the aircraft's frame (aircraft.h). Aircraft do not fly by
// the physics solver: their body is frozen, and once a frame the update
// reads the body's velocity, flies freely (the player's stick, or no input)
// or keeps its drive target, computes roll and pitch for the look, builds
// the world matrix about the pivot and writes position and velocity back
// into the body.
#include <cmath>

#include "game/shell/creatureshooks.h"
#include "game/shell/debugmenu.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/base/vehmath.h"
#include "game/world/records/effectids.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "pc/vxpad.h"
#include "vx2api/vxmath/vxquat.h"

namespace {

// A full turn is 65536 angle units, so 90 degrees becomes 16384.
constexpr f32 kDegreesToAngle = 182.04445f;
constexpr f32 kOverMph25 = 0.08949658f;  // 1 / 25 miles per hour in m/s
constexpr u32 kBoostControl = 0x40;
constexpr u32 kFireAndTarget = 0x4;

// Free flight's turn accumulators: one for all helicopters, one for all
// jets, carried from aircraft to aircraft.
f32 g_heliSlide = 0.0f, g_jetSlide = 0.0f;

f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Rows 0, 1 and 2 hold the side, up and forward axes and row 3 the position. The flight code
// relies on this layout throughout.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
void SetRow(VuMtx* m, int r, const VxVec& v) {
    m->m[r * 4] = v.x, m->m[r * 4 + 1] = v.y, m->m[r * 4 + 2] = v.z;
}
f32 Sign(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }
// Moves by a fraction of the remaining gap, then caps the step. Seek(0, 100, 0.25, 1) wants 25 but
// returns 1. Near the target the fraction takes over and the approach slows down.
f32 Seek(f32 current, f32 target, f32 rate, f32 maxStep) {
    return current + ClampFloat((target - current) * ClampFloat(rate, 0.0f, 1.0f), -maxStep, maxStep);
}
// The tenth power with the sign kept, which leaves nearly all the effect to a stick close to its
// end: 0.5 gives about 0.001, 0.9 about 0.35 and 1 gives 1.
f32 Pow10(f32 v) {
    const f32 a = std::fabs(v);
    const f32 a2 = a * a, a4 = a2 * a2, a8 = a4 * a4;
    return Sign(v) * a8 * a2;
}

// The level state locks input while its control-lock timer runs or its
// input-blocked count is raised.
bool InputLocked() { return g_levelState.inputBlockTimer > 0.0f || g_levelState.inputBlockCount != 0; }

// The sticks read nothing while the game camera blends between the robot
// and the vehicle.
bool CameraBlending() { return g_shellFx.gameCameraBlend && g_shellFx.gameCameraBlend() != 0.0f; }

f32 PadAxis(int axis, f32 deadZone) {
    const VxPad* pad = g_gameState.pad;
    if (!pad || InputLocked() || CameraBlending()) return 0.0f;
    f32 v = ClampFloat(pad->stickFloats[axis], -1.0f, 1.0f);
    AxisDeadZone(&v, deadZone);
    return v;
}

// Turns the camera's angle units back into degrees (360 / 65536). Without the hook the camera
// counts as level.
f32 CameraPitchDegrees() {
    return g_shellFx.gameCameraPitch ? g_shellFx.gameCameraPitch() * 0.005493164f : 0.0f;
}

void BodyVelocity(const RigidBody* b, VuVec* out) {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    if (b && b->mass) *out = VuVec(b->mass->linearVelocity.x, b->mass->linearVelocity.y, b->mass->linearVelocity.z);
}

// The alternative control's two analogue bytes of the pad: the throttle's
// and the turn's.
u8 AltThrottleByte(const VxPad* pad) { return pad ? pad->extra[0] : 128; }
// With no pad, 128 is the centre of the byte range, which AxisFromByte turns into 0.
u8 AltTurnByte(const VxPad* pad) { return pad ? pad->extra[1] : 128; }

f32 AltTurn() {
    // The gain of five brings full turn well before the end of the byte's range. A byte of 160
    // reads 0.25, is 0.167 after the first dead zone, 0.83 after the gain and about 0.81 after the
    // second dead zone.
    f32 turn = ClampFloat(5.0f * AxisFromByte(AltTurnByte(g_gameState.pad), 0.1f, 0.0f), -1.0f, 1.0f);
    AxisDeadZone(&turn, 0.1f);
    return turn;
}

// Free flight's shared steps. The stick values are read without a dead
// zone.
struct FreeInput {
    f32 turn = 0.0f, throttle = 0.0f;
};

FreeInput FreeFlightInput(const Aircraft& a) {
    FreeInput in;
    // Aircraft without the player, and the player's under an input lock, get zero turn and
    // throttle. This return comes before the boost line, so a lock also withholds the boost's full
    // throttle.
    if (!(a.flags1 & AC1_PLAYER) || InputLocked()) return in;
    in.turn = PadLeftStickX(0.0f);
    in.throttle = PadLeftStickY(0.0f);
    if (g_gameState.alternativeControl) {
        in.turn = AltTurn();
        // The throttle runs against the byte: 128 reads 0 and gives 1.6, clamped to full forward,
        // while 192 reads about 0.44 and gives full reverse. The wide dead zone after it drops
        // anything weaker than 0.6 and stretches the rest back to the full range.
        in.throttle =
            ClampFloat((0.2f - AxisFromByte(AltThrottleByte(g_gameState.pad), 0.1f, 0.0f)) * 8.0f, -1.0f, 1.0f);
        AxisDeadZone(&in.throttle, 0.6f);
    }
    // A boost overrides the stick, so the player cannot brake while it lasts.
    if (a.flags2 & AC2_BOOSTING) in.throttle = 1.0f;
    return in;
}

// Speed limit, the speed fraction, the input hold and the thrust with its
// limits along the heading; the fraction of the speed limit flown.
f32 FreeFlightThrust(Aircraft& a, f32 horizontal, const FreeInput& in) {
    const f32 dt = GameFrameTime;
    AircraftState& st = a.state;
    // The limit opens at 50 per second during a boost and closes at 25 per second after it, so the
    // extra speed fades instead of being cut off. A gap of 30 between the two top speeds takes 0.6
    // seconds up and 1.2 seconds down.
    st.speedLimit += (a.flags2 & AC2_BOOSTING) ? 50.0f * dt : -25.0f * dt;
    st.speedLimit = std::fmin(std::fmax(st.speedLimit, a.params.topSpeed), a.params.boostTopSpeed);
    // This guarded copy is only for the division below; the clipping further down uses the real
    // limit.
    const f32 limit = st.speedLimit > 0.0f ? st.speedLimit : 1.0f;
    const f32 fraction = ClampFloat((horizontal - 2.2347221f) / limit, 0.0f, 1.0f);
    // Any stick input refills the hold to five seconds. Without input it counts down and is not
    // stopped at zero.
    st.inputHold = (std::fabs(in.turn) >= 0.001f || std::fabs(in.throttle) >= 0.001f) ? 5.0f : st.inputHold - dt;
    const VuVec fwd = Row(a.headingMatrix, 2);
    const f32 thrust = in.throttle < 0.0f ? a.params.reverseThrust : a.params.forwardThrust;
    a.velocity.AddAssign(fwd.Scale(in.throttle * st.speedMultiplier * thrust));
    // Only the part of the velocity along the heading is clipped, so the sideways slide survives.
    // At 70 forward with a limit of 60, ten units along the heading are taken off.
    const f32 f = Dot(a.velocity, fwd);
    // The throttle's sign picks the limit, not the direction of flight. In reverse, f = -12 with a
    // limit of 10 subtracts -2 along the heading and leaves -10.
    if (in.throttle < 0.0f) {
        if (f < -a.params.reverseSpeedLimit) a.velocity.SubAssign(fwd.Scale(f + a.params.reverseSpeedLimit));
    } else if (f > st.speedLimit) {
        a.velocity.SubAssign(fwd.Scale(f - st.speedLimit));
    }
    return fraction;
}

// The sideways slide from the shared accumulator and the yaw toward the
// stick's rate, the forward direction turned by it.
void FreeFlightSlideAndYaw(Aircraft& a, f32* slide, f32 turn, f32 fraction, f32 slideGain, f32 slideKeep,
                           f32 yawScale, f32 yawSeek) {
    const f32 dt = GameFrameTime;
    *slide = ClampFloat(*slide + turn * 0.1f, -1.0f, 1.0f);
    a.velocity.AddAssign(Row(a.headingMatrix, 0).Scale(*slide * slideGain));
    // With the stick near centre the slide fades by a fixed factor per call. From 1, three calls
    // leave 0.125 with the helicopter's 0.5 and about 0.73 with the jet's 0.9.
    if (std::fabs(turn) < 0.1f) *slide *= slideKeep;
    const f32 y = a.params.yawRateLimit;
    // The turn rate shrinks from the full limit to half of it as speed builds. At 30 frames per
    // second the blend equals the speed fraction, so a limit of 60 gives 30 at full speed, before
    // the stick and the yaw scale.
    const f32 target = (y + (y * 0.5f - y) * ClampFloat(30.0f * dt * fraction, 0.0f, 1.0f)) * turn * yawScale;
    a.state.yawRate = Seek(a.state.yawRate, target, yawSeek * dt, 25.0f);
    VuMtx yaw;
    // The yaw rate is in degrees per second, so the frame time makes it this frame's turn.
    VxMtxSetRotateY(&yaw, (VxAngle)(s32)(a.state.yawRate * dt * kDegreesToAngle));
    a.forwardDir = a.forwardDir.TransformedBy(yaw);
    a.forwardDir.y = 0.0f;
    // A direction that has collapsed to zero length is replaced by world +Z, so the look point
    // never falls onto the aircraft for that reason.
    if (a.forwardDir.Normalise() < 1e-6f) a.forwardDir = VuVec(0.0f, 0.0f, 1.0f);
}

// The player's lock-on pulls the heading toward the target.
void FreeFlightLockOn(Aircraft& a) {
    if (!(a.flags1 & AC1_PLAYER) || !g_shellHud.targetHintLockOn || !g_shellHud.targetHintLockOn()) return;
    const VxVec* t = CreatureGetLockTarget(g_gameState.player);
    if (!t) return;
    // The height difference is left out, so a target above or below turns the aircraft without
    // tilting its heading.
    VuVec d(t->x - a.position.x, 0.0f, t->z - a.position.z);
    if (d.Normalise() < 1e-6f) return;
    // At 30 frames per second the weight is 0.5, half the way per frame. The result may be shorter
    // than unit length; BuildMatrix normalises the direction it takes from the look point.
    a.forwardDir = VuVecLerpClamped(a.forwardDir, d, 15.0f * GameFrameTime);
}

// The climb input from the game camera's pitch (the player's only): no
// climb from -10 to 0 degrees.
f32 ClimbInput(const Aircraft& a) {
    if (!(a.flags1 & AC1_PLAYER)) return 0.0f;
    const f32 p = CameraPitchDegrees();
    // Past either edge the input starts from zero, so there is no jump: 5 degrees gives 0.5, -15
    // gives -0.5, and -20 or lower gives -1.
    const f32 c = p > 0.0f ? p : (p < -10.0f ? p + 10.0f : 0.0f);
    return ClampFloat(c * 0.1f, -1.0f, 1.0f);
}

// Climbing needs speed: the factor is 0 up to about 11.2 m/s and reaches 1 near 67 m/s.
f32 ClimbSpeedFactor(f32 horizontal) { return ClampFloat((horizontal - 11.173612f) * 0.017877778f, 0.0f, 1.0f); }

// Drag, the fade without throttle, the move, the height toward the
// altitude point and the smoothed acceleration.
void FreeFlightFinish(Aircraft& a, f32 throttle, f32 c, f32 s) {
    const f32 dt = GameFrameTime;
    const VuVec fwd = Row(a.headingMatrix, 2), side = Row(a.headingMatrix, 0);
    // Both speeds are taken before the drag is applied, so the forward and side drag work on the
    // same velocity. Squaring would lose the direction, hence the sign factor.
    const f32 f = Dot(a.velocity, fwd), q = Dot(a.velocity, side);
    a.velocity.SubAssign(
        fwd.Scale(Sign(f) * f * f * a.params.forwardDrag).Add(side.Scale(Sign(q) * q * q * a.params.sideDrag)));
    if (throttle == 0.0f) a.velocity = VuVecLerpLimited(a.velocity, VuVec(0.0f, 0.0f, 0.0f), 0.25f, 1.0f);
    a.position.AddAssign(a.velocity.Scale(dt));
    const f32 rate = c < 0.0f ? a.params.descentRate : a.params.climbRate;
    // The point is set relative to the present height every frame, so with no climb input it stays
    // where the aircraft is, but never below hover height over the ground point. The ceiling is
    // applied afterwards and wins if the two conflict.
    a.altitudePoint.y = std::fmax(a.position.y + c * rate * s * 0.5f, a.groundPoint.y + a.params.hoverHeight);
    a.altitudePoint.y = std::fmin(a.altitudePoint.y, AircraftCeiling());
    // Height changes through the position, not the velocity. With a climb rate of 20 and full
    // input the point lies 10 above, and at 30 frames per second the aircraft rises a tenth of
    // that, 1 unit, in this frame.
    a.position.y += (a.altitudePoint.y - a.position.y) * ClampFloat(3.0f * dt, 0.0f, 1.0f);
    // Averages the change in velocity since the last call half and half with the old value. The
    // previous velocity must be stored after this, or the change would read as zero.
    a.acceleration.AddAssign(a.velocity.Sub(a.previousVelocity).Sub(a.acceleration).Scale(0.5f));
    a.previousVelocity = a.velocity;
    // BuildMatrix takes the heading from this look point, so this is how a turn of forwardDir
    // reaches the matrix.
    a.lookPoint = a.position.Add(a.forwardDir.Scale(10.0f));
    a.farPoint = a.position.Add(a.forwardDir.Scale(50.0f));
}

// The attitude's seek toward the targets by the smoothed acceleration.
f32 AttitudeRate(const Aircraft& a) {
    // Harder acceleration makes the attitude follow faster, from 1.5 to 5 per second. At 30 frames
    // per second that is 5 to 17 percent of the gap per frame.
    return ClampFloat(ClampFloat(2.0f * a.acceleration.Length(), 1.5f, 5.0f) * GameFrameTime, 0.0f, 1.0f);
}

// Terrain surfaces marked 0x40 are met by the update's casts outside the
// city levels.
constexpr u16 kFlightSurface = 0x40;
// Clearing the bit in the ignore mask makes casts meet these surfaces, setting it makes casts pass
// through. Update opens with true and closes with false, so a return added between the two would
// leave the bit cleared.
void FlightSurfaces(bool meet) {
    if (AircraftCityLevel() || !g_shellWorld.terrainIgnoreMask || !g_shellWorld.terrainSetIgnoreMask) return;
    const u16 mask = g_shellWorld.terrainIgnoreMask();
    g_shellWorld.terrainSetIgnoreMask(meet ? (u16)(mask & ~kFlightSurface) : (u16)(mask | kFlightSurface));
}

}  // namespace

f32 AxisFromByte(u8 value, f32 deadZone, f32) {
    // Maps 0 to -1, 128 to 0 and 255 to about 0.99.
    f32 v = ClampFloat(((f32)value - 128.0f) * 0.0078125f, -1.0f, 1.0f);
    if (deadZone > 0.0f) AxisDeadZone(&v, deadZone);
    return v;
}

// Values inside the zone become 0 and the rest is stretched so the output starts from 0 at its
// edge: 0.55 with a zone of 0.1 gives 0.5. A zone of 1 or more is handled first because the
// stretch would divide by zero.
void AxisDeadZone(f32* v, f32 d) {
    if (d >= 1.0f) {
        *v = 0.0f;
        return;
    }
    const f32 x = *v;
    if (x >= 0.0f) *v = ClampFloat((x - d) / (1.0f - d), 0.0f, 1.0f);
    else *v = -ClampFloat((-x - d) / (1.0f - d), 0.0f, 1.0f);
}

f32 PadLeftStickX(f32 deadZone) { return PadAxis(0, deadZone); }
f32 PadLeftStickY(f32 deadZone) { return PadAxis(1, deadZone); }
f32 PadRightStickX(f32 deadZone) { return PadAxis(2, deadZone); }
f32 PadRightStickY(f32 deadZone) { return PadAxis(3, deadZone); }

// Returns null without a creature, a hook or a target. The pointer leads to one static shared by
// all callers, so the next successful call overwrites it; copy the position to keep it.
const VxVec* CreatureGetLockTarget(Creature* creature) {
    // The creature's target record as its camera view reads it; kept for
    // the frame it was asked in.
    static VxVec s_target;
    if (!creature || !g_shellCreature.cameraTarget) return nullptr;
    ShellCameraTarget t{};
    if (!g_shellCreature.cameraTarget(creature, &t) || !t.hasTarget) return nullptr;
    s_target = t.targetPosition;
    return &s_target;
}

// Turns each direction into an orientation with world up, blends the two as quaternions and takes
// the forward row, so the nose swings along an arc. If the result has no length or is not finite,
// the first direction is returned normalised.
VuVec DirectionBlend(const VuVec& a, const VuVec& b, f32 t) {
    const VxVec zero{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    VuMtx ma, mb, mo;
    VxMtxLookAt(&ma, &zero, &a, &up);
    VxMtxLookAt(&mb, &zero, &b, &up);
    VxQuat qa, qb, qo;
    VxQuatFromMtx(&ma, &qa);
    VxQuatFromMtx(&mb, &qb);
    VxQuatSlerp(&qo, &qa, &qb, ClampFloat(t, 0.0f, 1.0f));
    VxQuatToMtx(&qo, &mo);
    VuVec r = Row(mo, 2);
    if (!(r.Normalise() > 1e-6f) || !std::isfinite(r.x + r.y + r.z)) {
        r = a;
        r.Normalise();
    }
    return r;
}

void Aircraft::Update() {
    if (!(flags1 & AC1_CREATED) || !(flags1 & AC1_IN_WORLD) || !body) return;
    const f32 dt = GameFrameTime;
    // 1-2: velocity and speeds, from the hull when there is one.
    BodyVelocity(body, &velocity);
    // Flight velocity is kept level; height is handled through the position.
    velocity.y = 0.0f;
    TakeHullMotion();
    const f32 horizontal = velocity.Length();
    state.forwardSpeed = Dot(velocity, Row(headingMatrix, 2));
    state.absForwardSpeed = std::fabs(state.forwardSpeed);
    state.sideSpeed = Dot(velocity, Row(headingMatrix, 0));
    // Both saved values must be taken before any step moves the aircraft. The speeds after
    // BuildMatrix and the jet's alignment are computed from the differences.
    previousPosition = position;
    state.previousClimbOffset = state.climbOffset;
    // 3-4: damage and smoke, the engine, knockback; a crashed aircraft
    // flies by the physics.
    DamageSmoke();
    if (!(flags1 & AC1_IN_WORLD)) return;  // it has exploded or is gone
    UpdateEngineSound(horizontal);
    if (!(flags1 & AC1_CRASHED)) ApplyKnockback();
    if (flags1 & AC1_CRASHED) {
        // The body's own transform is copied out and nothing is written back, so the solver stays
        // in charge of the wreck.
        worldMatrix = body->transform;
        return;
    }
    FlightSurfaces(true);
    // 6-11: the route target, the player's target hint, free flight
    // without a drive target or the flight to it, the boost, the altitude
    // hold.
    FollowRoute();
    CheckTargetHint();
    if (!(flags2 & AC2_DRIVE_TARGET)) {
        if (IsJet()) FlyJet(horizontal);
        else FlyHelicopter(horizontal);
    }
    FlyToTarget();
    // The boost runs after free flight, so the multiplier and flag it sets reach the thrust in the
    // next frame.
    UpdateBoost();
    HoldAltitude(horizontal);
    // 12-13: attitude, barrel roll; the AI keeps apart and off obstacles.
    UpdateAttitude();
    UpdateBarrelRoll();
    SeparateFromOthers();
    AvoidObstacles();
    UpdatePartSources();
    // 15-16: the matrix and the speeds it made.
    BuildMatrix();
    // Only the world matrix is bent toward the flight path; the heading matrix keeps the level
    // frame BuildMatrix gave it.
    if (IsJet()) AlignJetToVelocity(&worldMatrix, horizontal);
    // These speeds come from the distance really covered, including moves made straight to the
    // position. With a zero frame time the values read from the body stand.
    if (dt > 0.0f) {
        const VuVec d = position.Sub(previousPosition);
        state.forwardSpeed = Dot(d, Row(headingMatrix, 2)) / dt;
        state.sideSpeed = Dot(d, Row(headingMatrix, 0)) / dt;
    }
    // 17: commit to the body.
    velocity.y = 0.0f;
    if (body->mass) {
        body->mass->linearVelocity = velocity;
        // The orientation is set whole through the transform, so any spin left in the body would
        // work against it.
        body->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    body->SetFrozen((flags2 & AC2_FROZEN) != 0);
    physObj.flags1 |= 0x10;
    body->SetTransform(worldMatrix);
    body->Wake();
    // 18-19: the hull, which meets walls and ground for the player,
    // follows; the camera follows the player's aircraft and leans with it.
    DriveHull();
    if (flags1 & AC1_PLAYER) {
        if (g_shellFx.gameCameraSetFocus) g_shellFx.gameCameraSetFocus(&position);
        if (g_shellFx.gameCameraSetRoll) g_shellFx.gameCameraSetRoll(state.roll * (IsJet() ? 0.75f : 0.5f));
    }
    FlightSurfaces(false);
}

void Aircraft::FlyHelicopter(f32 horizontal) {
    const FreeInput in = FreeFlightInput(*this);
    const f32 fraction = FreeFlightThrust(*this, horizontal, in);
    // Compared with the jet, the helicopter slides twice as strongly, loses the slide sooner and
    // has half the turn rate, but reaches that rate much faster.
    FreeFlightSlideAndYaw(*this, &g_heliSlide, in.turn, fraction, 10.0f, 0.5f, 0.5f, 15.0f);
    FreeFlightLockOn(*this);
    // A helicopter with a minimum speed is held at it.
    const VuVec fwd = Row(headingMatrix, 2);
    const f32 f = Dot(velocity, fwd);
    if (params.minForwardSpeed != 0.0f && f < params.minForwardSpeed)
        velocity.AddAssign(fwd.Scale(params.minForwardSpeed - f));
    FreeFlightFinish(*this, in.throttle, ClimbInput(*this), ClimbSpeedFactor(horizontal));
}

void Aircraft::FlyJet(f32 horizontal) {
    const f32 dt = GameFrameTime;
    const FreeInput in = FreeFlightInput(*this);
    const f32 fraction = FreeFlightThrust(*this, horizontal, in);
    FreeFlightSlideAndYaw(*this, &g_jetSlide, in.turn, fraction, 5.0f, 0.9f, 1.0f, 2.25f);
    FreeFlightLockOn(*this);
    // A jet's minimum speed eases down while it brakes.
    const VuVec fwd = Row(headingMatrix, 2);
    f32 m = params.minForwardSpeed;
    // Full braking halves the minimum: 40 with throttle -1 gives 20. The eased value below follows
    // at about two per second, so the jet does not drop to it at once.
    if (in.throttle < 0.0f) m = ClampFloat(m + in.throttle * m * 0.5f, 0.0f, m);
    state.currentMinSpeed += (m - state.currentMinSpeed) * ClampFloat(2.0f * dt, 0.0f, 1.0f);
    const f32 f = Dot(velocity, fwd);
    if (params.minForwardSpeed != 0.0f && f < state.currentMinSpeed)
        velocity.AddAssign(fwd.Scale(state.currentMinSpeed - f));
    // It climbs through its own accumulator, up to the climb limit.
    const f32 c = ClimbInput(*this), s = ClimbSpeedFactor(horizontal);
    state.jetClimbRate = 2.0f * c * (c < 0.0f ? params.descentRate : params.climbRate) * s;
    // While the jet moves backwards the stored climb stays as it is.
    if (Dot(velocity, fwd) >= 0.0f) {
        state.jetClimb = ClampFloat(state.jetClimb + state.jetClimbRate * dt, 0.0f, params.climbLimit);
        if (state.jetClimb >= params.climbLimit) state.jetClimbRate = 0.0f;
    }
    // The offset trails the stored climb smoothly. AlignJetToVelocity reads its change per frame
    // as the vertical speed that raises or lowers the nose.
    state.climbOffset += (state.jetClimb - state.climbOffset) * ClampFloat(3.0f * dt, 0.0f, 1.0f);
    FreeFlightFinish(*this, in.throttle, c, s);
}

void Aircraft::CheckTargetHint() {
    const VxPad* pad = g_gameState.pad;
    if (!(flags1 & AC1_PLAYER) || !pad || !(pad->buttons & kFireAndTarget) || !g_shellHud.targetHintShow) return;
    const VxVec* target = CreatureGetLockTarget(g_gameState.player);
    if (!target) return;
    VxVec s{};
    ProjectToVirtualScreen(&s, target);
    // The hint shows for a target in the narrow strip 32 either side of x = 320 from y = 300 down,
    // or anywhere in the band above y = 128, whatever its x.
    if ((std::fabs(s.x - 320.0f) < 32.0f && s.y >= 300.0f) || s.y < 128.0f) g_shellHud.targetHintShow();
}

void Aircraft::UpdateAttitude() {
    if (flags1 & AC1_PLAYER) {
        if (IsJet()) JetAttitudeFromStick();
        else HeliAttitudeFromStick();
    }
    // This runs for the player too and replaces the targets the stick step has just set. What
    // remains of the stick is the movement already made in pitch and roll, so both move twice per
    // frame.
    AttitudeFromSpeed();
}

void Aircraft::AttitudeFromSpeed() {
    const f32 dt = GameFrameTime;
    // With a factor of 1, sliding sideways at about 11.2 m/s asks for 10 degrees of roll, and the
    // same speed forward asks for 5 degrees of pitch, both within the aircraft's limits.
    state.rollTarget = ClampFloat(-(state.sideSpeed * kOverMph25 * 10.0f * params.rollFromSide), -params.rollLimit,
                                  params.rollLimit);
    state.pitchTarget = ClampFloat(state.forwardSpeed * kOverMph25 * 5.0f * params.pitchFromSpeed, params.pitchMin,
                                   params.pitchMax);
    state.pitch += (state.pitchTarget - state.pitch) * AttitudeRate(*this);
    state.roll = Seek(state.roll, state.rollTarget, 0.25f, 60.0f * dt);
}

void Aircraft::HeliAttitudeFromStick() {
    const f32 dt = GameFrameTime;
    f32 pitchTarget = Pow10(PadLeftStickY(0.1f)) * 50.0f + state.forwardSpeed * kOverMph25 * 5.0f;
    f32 rollTarget = -(state.sideSpeed * kOverMph25 * 10.0f);
    const f32 rx = PadRightStickX(0.8f);
    // The 0.8 dead zone and the tenth power together reserve this lean for a stick almost at its
    // end: 0.9 becomes 0.5 and then about 0.1 degrees, while full stick asks for 100 before the
    // factor and the limit.
    const f32 lx = g_gameState.alternativeControl ? AltTurn() : PadLeftStickX(0.8f);
    rollTarget -= Pow10(rx) * 15.0f;
    rollTarget = (rollTarget - Pow10(lx) * 100.0f) * params.rollFromSide;
    pitchTarget *= params.pitchFromSpeed;
    state.rollTarget = ClampFloat(rollTarget, -params.rollLimit, params.rollLimit);
    state.pitchTarget = ClampFloat(pitchTarget, params.pitchMin, params.pitchMax);
    state.pitch = Seek(state.pitch, state.pitchTarget, 0.1f, 120.0f * dt);
    state.roll = Seek(state.roll, state.rollTarget, 0.1f, 120.0f * dt);
}

void Aircraft::JetAttitudeFromStick() {
    const f32 dt = GameFrameTime;
    // Unlike the helicopter's, the jet's pitch target takes nothing from the stick. Both sticks
    // roll it with equal weight and from a much smaller dead zone.
    f32 pitchTarget = state.forwardSpeed * kOverMph25 * 5.0f;
    f32 rollTarget = -(state.sideSpeed * kOverMph25 * 10.0f);
    const f32 rx = PadRightStickX(0.1f), lx = PadLeftStickX(0.1f);
    rollTarget -= Pow10(rx) * 100.0f;
    rollTarget = (rollTarget - Pow10(lx) * 100.0f) * params.rollFromSide;
    pitchTarget *= params.pitchFromSpeed;
    state.rollTarget = ClampFloat(rollTarget, -params.rollLimit, params.rollLimit);
    state.pitchTarget = ClampFloat(pitchTarget, params.pitchMin, params.pitchMax);
    state.pitch += (state.pitchTarget - state.pitch) * AttitudeRate(*this);
    state.roll = Seek(state.roll, state.rollTarget, 0.1f, 150.0f * dt);
}

void Aircraft::CheckBarrelRoll() {
    if (!(flags1 & AC1_PLAYER) || !IsJet()) return;
    const f32 dt = GameFrameTime;
    const f32 lx = PadLeftStickX(0.1f);
    if (std::fabs(lx) >= 0.9f) {
        // A second full flick the other way inside the window rolls.
        const f32 w = state.flickWindow;
        // A held stick keeps the window at exactly 0.3, so the test below 0.3 demands that it has
        // left the full range first. Two flicks to the same side differ by at most 0.1 and fail
        // the 0.2 test.
        if (w > 0.0f && w < 0.3f && std::fabs(lx - state.flickValue) >= 0.2f && state.barrelRollRate == 0.0f) {
            // The roll speeds up with flight speed, from 360 degrees per second at about 40 m/s or
            // less to 720 near 264 m/s.
            const f32 t = ClampFloat((state.forwardSpeed - 40.225f) * 0.0044694445f, 0.0f, 1.0f);
            state.barrelRollRate = (360.0f + 360.0f * t) * (lx < 0.0f ? -1.0f : 1.0f);
            const VuVec p = Row(body->transform, 3);
            SfxPlayAtPitched(rollSound, &p, (t + 1.0f) * 0.25f, 2.0f);
        }
        state.flickValue = lx;
        state.flickWindow = 0.3f;
    } else {
        state.flickWindow = std::fmax(state.flickWindow - dt, 0.0f);
        if (state.flickWindow == 0.0f) state.flickValue = 0.0f;
    }
}

void Aircraft::UpdateBarrelRoll() {
    CheckBarrelRoll();
    if (state.barrelRollRate == 0.0f) return;
    // The last part slows because each step is at most half the gap, so the end is taken at 359
    // degrees. At 360 per second and 30 frames per second it turns 12 degrees per frame until 24
    // remain, then 12, 6, 3, 1.5 and 0.75. Resetting to 0 barely shows, as 360 is the same
    // attitude.
    state.barrelRollAngle = Seek(state.barrelRollAngle, state.barrelRollRate > 0.0f ? 360.0f : -360.0f, 0.5f,
                                 std::fabs(state.barrelRollRate) * GameFrameTime);
    if (std::fabs(state.barrelRollAngle) >= 359.0f) state.barrelRollAngle = state.barrelRollRate = 0.0f;
}

void Aircraft::UpdateBoost() {
    if (!(flags1 & AC1_PLAYER)) return;
    const f32 dt = GameFrameTime;
    const VxPad* pad = g_gameState.pad;
    const bool boosting = (flags2 & AC2_BOOSTING) != 0;
    // Starting a boost needs a fresh press, keeping it only needs the control held, so holding the
    // control through a cooldown does not start another.
    const bool control = pad && !InputLocked() && ((boosting ? pad->buttons : pad->pressed) & kBoostControl);
    const VuVec p = Row(body->transform, 3);
    state.speedMultiplier = 1.0f;
    // boostStart keeps a boost going for about a second after its start even if the control is
    // released at once.
    if (!control && state.boostStart <= 0.0f) {
        if (boosting) SfxPlayAt(SFX_NITROEND, &p, 1.0f);
        flags2 &= (u8)~AC2_BOOSTING;
    } else if (state.boostCooldown <= 0.0f) {
        if (state.boostTime < 5.0f) {
            if (control && !boosting) {
                state.boostStart = 1.0f;
                SfxPlayAt(boostStartSound, &p, 1.0f);
            }
            flags2 |= AC2_BOOSTING;
            state.speedMultiplier = 3.5f;
            state.boostTime += dt;
            SfxPlayAt(boostLoopSound, &p, 1.0f);
            g_gameState.screenPulse[1] = 1.0f;
            g_gameState.screenPulse[2] = 0.05f;
        }
        // A used-up boost starts a five second cooldown, and the branch below ends the boost if
        // the control is still held.
        if (state.boostTime >= 5.0f) state.boostCooldown = 5.0f;
    } else if (boosting) {
        SfxPlayAt(SFX_NITROEND, &p, 1.0f);
        flags2 &= (u8)~AC2_BOOSTING;
    }
    // Boost time drains at half speed whenever there is no cooldown, even during a boost. The net
    // gain is 0.5 per second, so the limit of 5 is reached after about ten seconds of steady
    // boosting.
    if (state.boostCooldown > 0.0f) state.boostCooldown -= dt;
    else state.boostTime = std::fmax(state.boostTime - 0.5f * dt, 0.0f);
    if (state.boostStart > 0.0f) state.boostStart -= dt;
    if (state.boostTime > 0.0f) HudSetGauge(ClampFloat(state.boostTime * 0.2f, 0.0f, 1.0f));
    else if (state.boostCooldown > 0.0f) HudSetGauge(ClampFloat(state.boostCooldown * 0.2f, 0.0f, 1.0f));
}

void Aircraft::ApplyKnockback() {
    const f32 dt = GameFrameTime;
    if (state.knockbackTimer > 0.0f) state.knockbackTimer -= dt;
    if (state.knockbackSpeed > 0.0f) {
        // The push is added on each call while the speed shrinks by 0.3, so a start of 2.5 pushes
        // nine times before it ends.
        velocity.AddAssign(knockbackDir.Scale(state.knockbackSpeed * physObj.ClassScale()));
        state.knockbackSpeed -= 0.3f;
        if (state.knockbackSpeed < 0.01f) state.knockbackSpeed = 0.0f;
    }
    // A new hit is recorded after the push, so it first moves the aircraft in the next frame. The
    // direction runs from the hit point to the body's position, and repeated hits add up only to
    // the cap.
    if (physObj.damageThisFrame > 0.0f && state.knockbackTimer <= 0.0f) {
        VuVec d = Row(body->transform, 3).Sub(physObj.hitPoint);
        d.Normalise();
        knockbackDir = d;
        state.knockbackSpeed = std::fmin(physObj.damageThisFrame + state.knockbackSpeed, hull ? 2.5f : 5.0f);
    }
}

void Aircraft::BuildMatrix() {
    // The heading frame from the look point.
    VuVec f = lookPoint.Sub(position);
    f.y = 0.0f;
    // If the look point lies straight above, below or on the aircraft, the last heading is kept.
    if (f.Normalise() < 1e-6f) f = Row(headingMatrix, 2);
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec r;
    r.Cross(up, f);
    VuMtx heading = VxMtxIdentity;
    SetRow(&heading, 0, r);
    SetRow(&heading, 1, up);
    SetRow(&heading, 2, f);
    heading.m[12] = heading.m[13] = heading.m[14] = 0.0f;
    f32 extraPitch = 0.0f;
    // The player's helicopter tilts against the camera: a level camera gives -10 degrees and a
    // pitch of 20 gives -20. It is added only here, so it does not build up in the stored pitch.
    if ((flags1 & AC1_PLAYER) && !IsJet()) extraPitch = CameraPitchDegrees() * -0.5f - 10.0f;
    VuMtx rollM, pitchM, rot;
    VxMtxSetRotateZ(&rollM, (VxAngle)(s32)((state.barrelRollAngle + state.roll) * kDegreesToAngle));
    VxMtxSetRotateX(&pitchM, (VxAngle)(s32)((state.pitch + extraPitch) * kDegreesToAngle));
    // Vectors are rows, so the leftmost matrix acts first: roll about the aircraft's own length,
    // then pitch, then heading. Another order would roll or pitch about the wrong axes.
    MtxMulRot(&rot, &rollM, &pitchM);
    MtxMulRot(&rot, &rot, &heading);
    // About the pivot: p -> ((p - pivot) R) + pivot + position.
    const VuVec turned = pivotOffset.Negate().TransformedBy(rot);
    worldMatrix = rot;
    worldMatrix.m[12] = turned.x + pivotOffset.x + position.x;
    worldMatrix.m[13] = turned.y + pivotOffset.y + position.y;
    worldMatrix.m[14] = turned.z + pivotOffset.z + position.z;
    worldMatrix.m[15] = 1.0f;
    // The heading frame is taken again from the finished nose direction, flattened, and carries
    // the world position. The next frame's thrust, drag and speeds are measured along it.
    VuVec hf = Row(worldMatrix, 2);
    hf.y = 0.0f;
    if (hf.Normalise() < 1e-6f) hf = f;
    VuVec hr;
    hr.Cross(up, hf);
    hr.Normalise();
    headingMatrix = VxMtxIdentity;
    SetRow(&headingMatrix, 0, hr);
    SetRow(&headingMatrix, 1, up);
    SetRow(&headingMatrix, 2, hf);
    SetRow(&headingMatrix, 3, Row(worldMatrix, 3));
}

void Aircraft::AlignJetToVelocity(VuMtx* matrix, f32 horizontal) {
    const f32 dt = GameFrameTime;
    if (horizontal < 1.0f || !(dt > 0.0f)) return;
    VuVec v = position.Sub(previousPosition).Scale(1.0f / dt);
    // The vertical part comes from the climb offset, not from the height really gained, and only
    // three quarters of it counts.
    v.y = (state.climbOffset - state.previousClimbOffset) * 0.75f / dt;
    f32 t = (v.Length() - 11.173612f) * kOverMph25;
    if (t <= 0.0f) return;
    t = std::fmin(t, 1.0f);
    if (t < 0.001f) return;
    const VuVec oldUp = Row(*matrix, 1);
    // The weight grows from 0 at about 11.2 m/s to two thirds at about 22.3 m/s, so the nose leans
    // toward the flight path without fully reaching it.
    const VuVec f = DirectionBlend(Row(*matrix, 2), v, 20.0f * t / 30.0f);
    VuVec r, u;
    // Building the side axis from the old up keeps the bank that BuildMatrix applied. If up and
    // the new nose are parallel, the matrix is left untouched.
    r.Cross(oldUp, f);
    if (r.Normalise() < 1e-6f) return;
    u.Cross(f, r);
    SetRow(matrix, 0, r);
    SetRow(matrix, 1, u);
    SetRow(matrix, 2, f);
    VxMtxOrthonormalise(matrix);
}

bool AircraftCityLevel() {
    // These levels get the lowest ceiling, and FlightSurfaces leaves their terrain mask alone.
    const s32 level = g_levelState.currentLevelIndex.load();
    return level == 2 || level == 5 || level == 9 || level == 15;
}

f32 AircraftCeiling() {
    if (AircraftCityLevel()) return 50.0f;
    if (g_levelState.currentLevelIndex.load() == 16) return 125.0f;
    return 250.0f;
}
