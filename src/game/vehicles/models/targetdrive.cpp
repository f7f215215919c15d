// The target drive: how a wheeled vehicle drives itself to a point.
//
// It is the third phase of WheeledVehicle::Update, for a driven vehicle
// whose input asks for it (DRIVE_TARGET). From the input's target point,
// next point, speed cap and flags it steers toward the target, plans a
// speed that slows for the turn onto the road beyond the target and for
// the stopping point, and sets the throttle from the speed error. It
// notices when the chassis is stuck against something (a short ray from its
// nose, or its tail while backing) and, after a second of that, backs out
// at the reverse speed until it is 10 units away or blocked again; then
// waits 5 s before it may back out again and drives on with a damped
// throttle for 5 s. It reports arrival and stopping through the input's
// flags: DRIVE_TARGET_STOP (which it never clears) and DRIVE_STOPPED.
#include "game/shell/gametime.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/models/wheeledvehicle.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxmath/vxscalar.h"

using rigovec::Dot;
using rigovec::Row;

namespace {

constexpr f32 kAngleToDegrees = 0.005493164f;
constexpr f32 kBlockedTime = 0.15f;       // seconds against something before it counts
constexpr f32 kReverseAfter = 1.0f;       // blocked seconds before backing out
constexpr f32 kReverseCooldown = 5.0f;
constexpr f32 kReverseDistanceSq = 100.0f;
constexpr f32 kPostReverseDamping = 5.0f;
constexpr f32 kArrived = 2.5f;
constexpr f32 kSteerLimit = 60.0f;

}  // namespace

bool WheeledVehicle::IsBlocked() const { return blockedTime > kBlockedTime; }

int WheeledVehicle::BlockedDirection() const {
    if (blockedTime < kBlockedTime) return 0;
    return blockedSum >= 0.0f ? 1 : -1;
}

void WheeledVehicle::EndReverseOut() {
    if (!(flags & WV_REVERSING_OUT)) return;
    flags &= ~WV_REVERSING_OUT;
    reverseCooldown = kReverseCooldown;
    reverseTimer = 0.0f;
    blockedDirection = 0;
}

void WheeledVehicle::TargetDrive() {
    DriveInput* in = input;
    RigidBody* body = chassis.body;
    if (in->targetFlags & DRIVE_TARGET_STOP) EndReverseOut();

    const VuMtx& t = body->transform;
    const VuVec R = Row(t, 0), F = Row(t, 2), P = Row(t, 3);
    const f32 lateral = Dot(velocity, R);
    const VuVec segment = in->nextPoint.Sub(in->targetPoint);
    const f32 segmentSq = segment.LengthSq();
    const VuVec toTarget = in->targetPoint.Sub(P);
    VuVec dir = toTarget;
    dir.Normalise();
    const f32 sine = Dot(dir, R);
    const f32 ahead = Dot(toTarget, F);
    const f32 distance = toTarget.Length();
    const f32 cosine = Dot(dir, F);

    // Steering, degrees; with the lateral speed added it counter-steers a slide.
    const f32 a = (f32)(s16)VehAngAsin(sine) * kAngleToDegrees;
    f32 steer = ahead < 0.0f ? (a >= 0.0f ? kSteerLimit : -kSteerLimit) : ClampFloat(a, -kSteerLimit, kSteerLimit);
    steer += ClampFloat(lateral, -kSteerLimit, kSteerLimit);
    if (flags & WV_REVERSING_OUT) steer = -steer;
    else if (targetSpeed < 0.0f) steer = -steer;
    steeringAngle = steerInput = steer;

    // Blocked: nearly still with something just beyond the nose (the tail
    // while backing).
    if (absForwardSpeed <= 0.25f) {
        const f32 along = targetSpeed < 0.0f ? -(halfExtents.z - 0.5f) : halfExtents.z - 0.5f;
        VuVec from;
        const VuVec local(0.0f, 0.0f, along);
        VxVecMtxTransform(&from, &local, &t);
        from.w = 1.0f;
        RigoRayHit hit{};
        const RigoRay ray = WheelRay(from, targetSpeed < 0.0f ? F.Negate() : F, 1.0f);
        if (scene->RayCast(ray, &hit, RIGO_CAST_NO_INSIDE, 0xFFFF)) {
            blockedTime += dt;
            blockedSum += targetSpeed;
        } else {
            blockedTime = blockedSum = 0.0f;
        }
    } else {
        blockedTime = blockedSum = 0.0f;
    }

    // Slowing for the turn onto the road beyond the target.
    f32 limit = DRIVE_SPEED_MAX;
    if (segmentSq >= 0.01f) {
        VuVec road = segment;
        road.Normalise();
        const f32 c = Dot(dir, road);
        f32 turn = (f32)(s16)(16384 - VehAngAsin(c)) * kAngleToDegrees / 90.0f;
        if (ahead < 0.0f) turn = 1.0f;
        limit = VxFMax(limit - turn * turn * 25.0f * (1.0f + speedFraction), 5.0f);
    }
    f32 slowDown = LerpClamped(25.0f, 50.0f, ClampFloat(speed * 0.04474829f, 0.0f, 1.0f));
    if (in->targetFlags & DRIVE_TARGET_FIXED_SLOWDOWN) slowDown = 25.0f;
    if ((in->targetFlags & DRIVE_TARGET_SLOW_APPROACH) && forwardSpeed <= limit) slowDown = 10.0f;

    // The approach.
    if (in->targetFlags & DRIVE_TARGET_ARRIVE) {
        f32 along = cosine < 0.707f ? ahead : (distance > ahead && segmentSq > 0.0f ? distance : ahead);
        along -= in->arriveOffset;
        if (VxFAbs(along) < kArrived) {
            EndReverseOut();
            in->targetFlags |= DRIVE_TARGET_STOP;
            limit = 0.0f;
        } else {
            // An offset that cancels the slow-down distance would divide by 0.
            f32 span = in->arriveOffset + slowDown;
            if (VxFAbs(span) < 0.001f) span = 0.001f;
            const f32 ratio = along / span;
            if (ratio < -1.0f) limit = -limit;
            else limit *= VxFMin(ratio, 1.0f);
        }
    } else {
        limit *= ClampFloat((distance - kArrived) / slowDown, -1.0f, 1.0f);
    }
    if ((in->targetFlags & DRIVE_TARGET_STOP) && limit < 0.0f) limit = 0.0f;
    targetSpeed = LerpClamped(targetSpeed, ClampFloat(limit, -DRIVE_REVERSE_SPEED, DRIVE_SPEED_MAX), 10.0f * dt);

    // Blocked: stop; blocked while backing, stop for good.
    blockedDirection = blockedTime > kBlockedTime ? (blockedSum < 0.0f ? -1 : 1) : 0;
    if (blockedDirection) {
        targetSpeed = 0.0f;
        throttle = 0.0f;
        if (blockedDirection < 0) {
            EndReverseOut();
            in->targetFlags |= DRIVE_TARGET_STOP;
        }
    }
    in->controlFlags &= ~(DRIVE_ACCELERATE | DRIVE_BRAKE | DRIVE_STOPPED);

    // Backing out.
    if (flags & WV_REVERSING_OUT) {
        if (DistSq(P, reverseStart) <= kReverseDistanceSq && blockedTime <= kBlockedTime) {
            targetSpeed = -DRIVE_REVERSE_SPEED;
        } else {
            EndReverseOut();
            postReverseDamping = kPostReverseDamping;
            targetSpeed = -DRIVE_REVERSE_SPEED;
        }
    } else if (!(in->targetFlags & DRIVE_TARGET_STOP)) {
        if (reverseCooldown > 0.0f) {
            reverseCooldown -= dt;
        } else if (blockedTime > kBlockedTime && BlockedDirection() == 1) {
            reverseTimer += dt;
            if (reverseTimer > kReverseAfter) {
                flags |= WV_REVERSING_OUT;
                reverseStart = P;
                reverseCooldown = kReverseCooldown;
                reverseTimer = blockedTime = blockedSum = 0.0f;
            }
        }
    }

    // The throttle from the speed error.
    const f32 cap = in->speedCap * in->powerScale;
    if (targetSpeed > cap) targetSpeed = cap;
    const f32 e = targetSpeed - forwardSpeed;
    if (VxFAbs(e) < 1.0f && targetSpeed < 1.0f) {
        in->controlFlags |= DRIVE_STOPPED;
    } else {
        f32 gain = (in->targetFlags & DRIVE_TARGET_FULL_GAIN) ? 1.0f : LerpClamped(0.05f, 0.2f, in->gainBlend);
        if (postReverseDamping > 0.0f) {
            postReverseDamping = VxFMax(postReverseDamping - dt, 0.0f);
            gain *= 1.0f - postReverseDamping * 0.2f;
        }
        throttle = ClampFloat(gain * e, -1.0f, 1.0f) * (1.0f - ClampFloat(2.0f * slideLevel, 0.0f, 1.0f));
        in->controlFlags |= targetSpeed <= forwardSpeed ? DRIVE_BRAKE : DRIVE_ACCELERATE;
    }

    // In the air the target drive lets go.
    if (airborne > 0.25f) {
        targetSpeed = forwardSpeed;
        throttle = 0.0f;
        in->controlFlags &= ~(DRIVE_ACCELERATE | DRIVE_BRAKE);
    }
    for (int i = 0; i < wheelCount; ++i) wheels[i]->SetTargetSteer(steeringAngle, speed);
}

void Wheel::SetTargetSteer(f32 angle, f32 speed) {
    f32 g = 1.0f;
    if (!(steerFactor >= 0.01f)) {
        const f32 slow = speed * 0.1f < 1.0f ? speed * 0.1f : 1.0f;
        g = (position.z < 0.0f ? -0.2f : 0.2f) * (1.0f - slow);
    }
    steeringAngle = ClampFloat(angle * g, -90.0f, 90.0f);
}
