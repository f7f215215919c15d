// aircraftflight: the aircraft's frame (aircraft.h). Aircraft do not fly by
// the physics solver: their body is frozen, and once a frame the update
// reads the body's velocity, flies freely (the player's stick, or no input)
// or keeps its drive target, computes roll and pitch for the look, builds
// the world matrix about the pivot and writes position and velocity back
// into the body.
#include <cmath>

#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/base/vehmath.h"
#include "game/world/records/effectids.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "pc/vxpad.h"

namespace {

constexpr f32 kDegreesToAngle = 182.04445f;
constexpr f32 kOverMph25 = 0.08949658f;  // 1 / 25 miles per hour in m/s
constexpr u32 kBoostControl = 0x40;

// Free flight's turn accumulators: one for all helicopters, one for all
// jets, carried from aircraft to aircraft.
f32 g_heliSlide = 0.0f, g_jetSlide = 0.0f;

f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
void SetRow(VuMtx* m, int r, const VxVec& v) {
    m->m[r * 4] = v.x, m->m[r * 4 + 1] = v.y, m->m[r * 4 + 2] = v.z;
}
f32 Sign(f32 v) { return v < 0.0f ? -1.0f : 1.0f; }
f32 Seek(f32 current, f32 target, f32 rate, f32 maxStep) {
    return current + ClampFloat((target - current) * ClampFloat(rate, 0.0f, 1.0f), -maxStep, maxStep);
}
f32 Pow10(f32 v) {
    const f32 a = std::fabs(v);
    const f32 a2 = a * a, a4 = a2 * a2, a8 = a4 * a4;
    return Sign(v) * a8 * a2;
}

bool InputLocked() { return g_levelState.inputBlockTimer > 0.0f; }

f32 PadAxis(int axis, f32 deadZone) {
    const VxPad* pad = g_gameState.pad;
    if (!pad || InputLocked()) return 0.0f;
    f32 v = ClampFloat(pad->stickFloats[axis], -1.0f, 1.0f);
    AxisDeadZone(&v, deadZone);
    return v;
}

f32 CameraPitchDegrees() {
    return g_shellFx.gameCameraPitch ? g_shellFx.gameCameraPitch() * 0.005493164f : 0.0f;
}

void BodyVelocity(const RigidBody* b, VuVec* out) {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    if (b && b->mass) *out = VuVec(b->mass->linearVelocity.x, b->mass->linearVelocity.y, b->mass->linearVelocity.z);
}

}  // namespace

f32 AxisFromByte(u8 value, f32 deadZone, f32) {
    f32 v = ClampFloat(((f32)value - 128.0f) * 0.0078125f, -1.0f, 1.0f);
    if (deadZone > 0.0f) AxisDeadZone(&v, deadZone);
    return v;
}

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

void Aircraft::Update() {
    if (!(flags1 & AC1_CREATED) || !(flags1 & AC1_IN_WORLD) || !body) return;
    const f32 dt = GameFrameTime;
    // 1-2: velocity and speeds, from the hull when there is one.
    const RigidBody* from = hull ? hull : body;
    BodyVelocity(from, &velocity);
    velocity.y = 0.0f;
    if (hull) {
        position = Row(hull->transform, 3);
        SetRow(&worldMatrix, 3, position);
    }
    const f32 horizontal = velocity.Length();
    state.forwardSpeed = Dot(velocity, Row(headingMatrix, 2));
    state.absForwardSpeed = std::fabs(state.forwardSpeed);
    state.sideSpeed = Dot(velocity, Row(headingMatrix, 0));
    previousPosition = position;
    state.previousClimbOffset = state.climbOffset;
    // 3-4: damage and smoke, the engine, knockback; a crashed aircraft
    // flies by the physics.
    DamageSmoke();
    if (!(flags1 & AC1_IN_WORLD)) return;  // it has exploded or is gone
    UpdateEngineSound(horizontal);
    if (!(flags1 & AC1_CRASHED)) ApplyKnockback();
    if (flags1 & AC1_CRASHED) {
        worldMatrix = body->transform;
        return;
    }
    // 6-11: the route target, free flight without a drive target or the
    // flight to it, the boost, the altitude hold.
    FollowRoute();
    if (!(flags2 & AC2_DRIVE_TARGET)) Fly(horizontal);
    FlyToTarget();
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
    if (dt > 0.0f) {
        const VuVec d = position.Sub(previousPosition);
        state.forwardSpeed = Dot(d, Row(headingMatrix, 2)) / dt;
        state.sideSpeed = Dot(d, Row(headingMatrix, 0)) / dt;
    }
    // 17: commit to the body.
    velocity.y = 0.0f;
    if (body->mass) {
        body->mass->linearVelocity = velocity;
        body->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    body->SetFrozen((flags2 & AC2_FROZEN) != 0);
    physObj.flags1 |= 0x10;
    body->SetTransform(worldMatrix);
    body->Wake();
    // 18: the hull, which meets walls and ground for the player, follows.
    DriveHull();
}

void Aircraft::Fly(f32 horizontal) {
    const f32 dt = GameFrameTime;
    const bool jet = IsJet();
    const bool player = (flags1 & AC1_PLAYER) != 0;
    f32 turn = 0.0f, throttle = 0.0f;
    if (player && !InputLocked()) {
        turn = PadLeftStickX(0.0f);
        throttle = PadLeftStickY(0.0f);
        if (flags2 & AC2_BOOSTING) throttle = 1.0f;
    }
    // 2-4: speed limit, fractions, input hold.
    state.speedLimit += (flags2 & AC2_BOOSTING) ? 50.0f * dt : -25.0f * dt;
    state.speedLimit = std::fmin(std::fmax(state.speedLimit, params.topSpeed), params.boostTopSpeed);
    const f32 limit = state.speedLimit > 0.0f ? state.speedLimit : 1.0f;
    const f32 a = ClampFloat((horizontal - 2.2347221f) / limit, 0.0f, 1.0f);
    state.inputHold = (std::fabs(turn) >= 0.001f || std::fabs(throttle) >= 0.001f) ? 5.0f : state.inputHold - dt;
    // 5: thrust, once an update, and the speed limits along the heading.
    const VuVec fwd = Row(headingMatrix, 2), side = Row(headingMatrix, 0);
    const f32 thrust = throttle < 0.0f ? params.reverseThrust : params.forwardThrust;
    velocity.AddAssign(fwd.Scale(throttle * state.speedMultiplier * thrust));
    f32 f = Dot(velocity, fwd);
    if (throttle < 0.0f && f < -params.reverseSpeedLimit) velocity.SubAssign(fwd.Scale(f + params.reverseSpeedLimit));
    else if (f > state.speedLimit) velocity.SubAssign(fwd.Scale(f - state.speedLimit));
    // 6: slide.
    f32& slide = jet ? g_jetSlide : g_heliSlide;
    slide = ClampFloat(slide + turn * 0.1f, -1.0f, 1.0f);
    velocity.AddAssign(side.Scale(slide * (jet ? 5.0f : 10.0f)));
    if (std::fabs(turn) < 0.1f) slide *= jet ? 0.9f : 0.5f;
    // 7: yaw.
    const f32 y = params.yawRateLimit;
    const f32 target = (y + (y * 0.5f - y) * ClampFloat(30.0f * dt * a, 0.0f, 1.0f)) * turn * (jet ? 1.0f : 0.5f);
    state.yawRate = Seek(state.yawRate, target, (jet ? 2.25f : 15.0f) * dt, 25.0f);
    VuMtx yaw;
    VxMtxSetRotateY(&yaw, (VxAngle)(s32)(state.yawRate * dt * kDegreesToAngle));
    forwardDir = forwardDir.TransformedBy(yaw);
    forwardDir.y = 0.0f;
    if (forwardDir.Normalise() < 1e-6f) forwardDir = VuVec(0.0f, 0.0f, 1.0f);
    // 9: the minimum speed.
    f = Dot(velocity, fwd);
    if (!jet) {
        if (params.minForwardSpeed != 0.0f && f < params.minForwardSpeed)
            velocity.AddAssign(fwd.Scale(params.minForwardSpeed - f));
    } else {
        f32 m = params.minForwardSpeed;
        if (throttle < 0.0f) m = ClampFloat(m + throttle * m * 0.5f, 0.0f, m);
        state.currentMinSpeed += (m - state.currentMinSpeed) * ClampFloat(2.0f * dt, 0.0f, 1.0f);
        if (params.minForwardSpeed != 0.0f && f < state.currentMinSpeed)
            velocity.AddAssign(fwd.Scale(state.currentMinSpeed - f));
    }
    // 10-11: climbing from the camera's pitch (the player's only).
    f32 c = 0.0f;
    if (player) {
        const f32 p = CameraPitchDegrees();
        c = p > 0.0f ? p : (p < -10.0f ? p + 10.0f : 0.0f);
        c = ClampFloat(c * 0.1f, -1.0f, 1.0f);
    }
    const f32 s = ClampFloat((horizontal - 11.173612f) * 0.017877778f, 0.0f, 1.0f);
    const f32 rate = c < 0.0f ? params.descentRate : params.climbRate;
    if (jet) {
        state.jetClimbRate = 2.0f * c * rate * s;
        if (Dot(velocity, fwd) >= 0.0f) {
            state.jetClimb = ClampFloat(state.jetClimb + state.jetClimbRate * dt, 0.0f, params.climbLimit);
            if (state.jetClimb >= params.climbLimit) state.jetClimbRate = 0.0f;
        }
        state.climbOffset += (state.jetClimb - state.climbOffset) * ClampFloat(3.0f * dt, 0.0f, 1.0f);
    }
    // 12-13: drag; without throttle the velocity dies away.
    f = Dot(velocity, fwd);
    const f32 q = Dot(velocity, side);
    velocity.SubAssign(fwd.Scale(Sign(f) * f * f * params.forwardDrag).Add(side.Scale(Sign(q) * q * q * params.sideDrag)));
    if (throttle == 0.0f) velocity = VuVecLerpLimited(velocity, VuVec(0.0f, 0.0f, 0.0f), 0.25f, 1.0f);
    // 14-16: move, hold the height, remember.
    position.AddAssign(velocity.Scale(dt));
    altitudePoint.y = std::fmax(position.y + c * rate * s * 0.5f, groundPoint.y + params.hoverHeight);
    altitudePoint.y = std::fmin(altitudePoint.y, AircraftCeiling());
    position.y += (altitudePoint.y - position.y) * ClampFloat(3.0f * dt, 0.0f, 1.0f);
    acceleration.AddAssign(velocity.Sub(previousVelocity).Sub(acceleration).Scale(0.5f));
    previousVelocity = velocity;
    lookPoint = position.Add(forwardDir.Scale(10.0f));
    farPoint = position.Add(forwardDir.Scale(50.0f));
}

void Aircraft::UpdateAttitude() {
    const f32 dt = GameFrameTime;
    const bool player = (flags1 & AC1_PLAYER) != 0;
    const f32 k = ClampFloat(ClampFloat(2.0f * acceleration.Length(), 1.5f, 5.0f) * dt, 0.0f, 1.0f);
    if (player) {
        f32 pitchTarget = state.forwardSpeed * kOverMph25 * 5.0f;
        if (!IsJet()) pitchTarget += Pow10(PadLeftStickY(0.1f)) * 50.0f;
        f32 rollTarget = -(state.sideSpeed * kOverMph25 * 10.0f);
        const f32 rx = PadRightStickX(IsJet() ? 0.1f : 0.8f), lx = PadLeftStickX(IsJet() ? 0.1f : 0.8f);
        rollTarget -= Pow10(rx) * (IsJet() ? 100.0f : 15.0f);
        rollTarget = (rollTarget - Pow10(lx) * 100.0f) * params.rollFromSide;
        pitchTarget *= params.pitchFromSpeed;
        state.rollTarget = ClampFloat(rollTarget, -params.rollLimit, params.rollLimit);
        state.pitchTarget = ClampFloat(pitchTarget, params.pitchMin, params.pitchMax);
        if (IsJet()) state.pitch += (state.pitchTarget - state.pitch) * k;
        else state.pitch = Seek(state.pitch, state.pitchTarget, 0.1f, 120.0f * dt);
        state.roll = Seek(state.roll, state.rollTarget, 0.1f, (IsJet() ? 150.0f : 120.0f) * dt);
    }
    state.rollTarget = ClampFloat(-(state.sideSpeed * kOverMph25 * 10.0f * params.rollFromSide), -params.rollLimit,
                                  params.rollLimit);
    state.pitchTarget = ClampFloat(state.forwardSpeed * kOverMph25 * 5.0f * params.pitchFromSpeed, params.pitchMin,
                                   params.pitchMax);
    state.pitch += (state.pitchTarget - state.pitch) * k;
    state.roll = Seek(state.roll, state.rollTarget, 0.25f, 60.0f * dt);
}

void Aircraft::UpdateBarrelRoll() {
    const f32 dt = GameFrameTime;
    if ((flags1 & AC1_PLAYER) && IsJet()) {
        const f32 lx = PadLeftStickX(0.1f);
        if (std::fabs(lx) >= 0.9f) {
            const f32 w = state.flickWindow;
            if (w > 0.0f && w < 0.3f && std::fabs(lx - state.flickValue) >= 0.2f && state.barrelRollRate == 0.0f) {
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
    if (state.barrelRollRate != 0.0f) {
        state.barrelRollAngle = Seek(state.barrelRollAngle, state.barrelRollRate > 0.0f ? 360.0f : -360.0f, 0.5f,
                                     std::fabs(state.barrelRollRate) * dt);
        if (std::fabs(state.barrelRollAngle) >= 359.0f) state.barrelRollAngle = state.barrelRollRate = 0.0f;
    }
}

void Aircraft::UpdateBoost() {
    if (!(flags1 & AC1_PLAYER)) return;
    const f32 dt = GameFrameTime;
    const VxPad* pad = g_gameState.pad;
    const bool boosting = (flags2 & AC2_BOOSTING) != 0;
    const bool control = pad && !InputLocked() && ((boosting ? pad->buttons : pad->pressed) & kBoostControl);
    const VuVec p = Row(body->transform, 3);
    state.speedMultiplier = 1.0f;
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
        if (state.boostTime >= 5.0f) state.boostCooldown = 5.0f;
    } else if (boosting) {
        SfxPlayAt(SFX_NITROEND, &p, 1.0f);
        flags2 &= (u8)~AC2_BOOSTING;
    }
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
        velocity.AddAssign(knockbackDir.Scale(state.knockbackSpeed * physObj.ClassScale()));
        state.knockbackSpeed -= 0.3f;
        if (state.knockbackSpeed < 0.01f) state.knockbackSpeed = 0.0f;
    }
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
    if ((flags1 & AC1_PLAYER) && !IsJet()) extraPitch = CameraPitchDegrees() * -0.5f - 10.0f;
    VuMtx rollM, pitchM, rot;
    VxMtxSetRotateZ(&rollM, (VxAngle)(s32)((state.barrelRollAngle + state.roll) * kDegreesToAngle));
    VxMtxSetRotateX(&pitchM, (VxAngle)(s32)((state.pitch + extraPitch) * kDegreesToAngle));
    MtxMulRot(&rot, &rollM, &pitchM);
    MtxMulRot(&rot, &rot, &heading);
    // About the pivot: p -> ((p - pivot) R) + pivot + position.
    const VuVec turned = pivotOffset.Negate().TransformedBy(rot);
    worldMatrix = rot;
    worldMatrix.m[12] = turned.x + pivotOffset.x + position.x;
    worldMatrix.m[13] = turned.y + pivotOffset.y + position.y;
    worldMatrix.m[14] = turned.z + pivotOffset.z + position.z;
    worldMatrix.m[15] = 1.0f;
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

f32 AircraftCeiling() {
    const s32 level = g_levelState.currentLevelIndex.load();
    if (level == 2 || level == 5 || level == 9 || level == 15) return 50.0f;
    if (level == 16) return 125.0f;
    return 250.0f;
}
