// The wheels, their suspension and tyres.
//
// A wheel is a ray cast from its mount on the chassis straight down the
// chassis up axis, travel + radius long. In every physics sub-step it drives
// or brakes its own spin, finds the ground with its ray, pushes the chassis
// up with a spring and damper whose rates come from two fixed curves of
// eleven points, turns the difference between its rolling surface and the
// ground into a friction correction limited by a grip budget, and rolls on.
// The spin is the tyre's surface speed; the tyre's correction is a velocity,
// applied to the chassis as that velocity times the vehicle's mass, and
// taken back off the spin, so a gripping driven wheel pushes with its
// engine force and a braking wheel with its brake force.
//
// Each wheel's contact joint holds a parked vehicle: while the vehicle's
// parking hold is above 0 and the wheel touches ground, the joint pins the
// contact point with a friction bound that grows with the hold.
//
// Once a frame the wheels become drawable frames (WheeledVehicleUpdateWheel-
// Frames) for the wheel models, dust and skid effects.
//
// This file and wheeledvehicle.cpp are one concept: a wheel steps against
// the state of its vehicle.
#include "game/vehicles/models/wheel.h"

#include "game/shell/gametime.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/models/wheeledvehicle.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

using rigovec::Dot;
using rigovec::Row;

namespace {

// Spring and damper rates for compression 0, 0.1, ..., 1.0. The spring is
// negative near full extension, so a barely touching wheel pulls the chassis
// down toward the ground.
constexpr int kCurvePoints = 11;
constexpr f32 kSpringCurve[kCurvePoints] = {-2000.0f, -400.0f, 1600.0f, 3000.0f,  4000.0f, 4000.0f,
                                            4000.0f,  12000.0f, 28000.0f, 40000.0f, 100000.0f};
constexpr f32 kDamperCurve[kCurvePoints] = {4000.0f, 3000.0f, 2600.0f, 2400.0f, 2200.0f, 2000.0f,
                                            1800.0f, 1500.0f, 1000.0f, 600.0f,  500.0f};
constexpr f32 kSpringScale = 0.75f;
constexpr f32 kDamperScale = 0.7f;
// Gravity times this is the weight unit of the curves and the grip budget.
constexpr f32 kGravityUnit = -0.101833f;
constexpr f32 kDegreesToAngle = 182.04445f;
constexpr f32 kRadiansToAngle = 10430.378f;
constexpr f32 kTwoPi = 6.2831853f;
constexpr u32 kWheelCastFlags = RIGO_CAST_NORMAL | RIGO_CAST_NO_INSIDE;

f32 Curve(const f32* curve, f32 r) {
    int i = (int)(r * 10.0f);
    if (i >= kCurvePoints - 1) return curve[kCurvePoints - 1];
    if (i < 0) i = 0;
    const f32 f = ClampFloat(10.0f * r - (f32)i, 0.0f, 1.0f);
    return LerpClamped(curve[i], curve[i + 1], f);
}

// v with its part along the unit n taken out.
VuVec Flatten(const VuVec& v, const VuVec& n) { return v.Sub(n.Scale(Dot(v, n))); }

}  // namespace

f32 WheelSpringRate(f32 r) { return Curve(kSpringCurve, r) * kSpringScale; }
f32 WheelDamperRate(f32 r) { return Curve(kDamperCurve, r) * kDamperScale; }

RigoRay WheelRay(const VuVec& o, const VuVec& d, f32 length) {
    RigoRay r{};
    r.origin = o;
    r.direction = d;
    r.length = length;
    r.fullLength = length;
    return r;
}

Wheel::Wheel()
    : worldMatrix(VxMtxIdentity),
      radius(0.5f),
      steerFactor(0.0f),
      staticFriction(2.0f),
      slidingFriction(1.75f),
      steeringAngle(0.0f),
      load(0.0f),
      smoothedLoad(0.0f),
      rollDistance(0.0f),
      spin(0.0f),
      surfaceId(0),
      owner(nullptr),
      joint(nullptr),
      travel(0.5f),
      compression(0.5f),
      previousCompression(0.5f),
      stiffness(0.3f),
      dampingExtending(0.5f),
      dampingCompressing(0.25f),
      contactLength(0.0f),
      minimumLength(0.0f),
      flags(0) {
    position = contactPoint = contactNormal = mountPoint = skid = centre = VuVec(0.0f, 0.0f, 0.0f);
}

void Wheel::SetSteer(f32 angle) { steeringAngle = angle * steerFactor; }

void Wheel::PlaceCentre() {
    const f32 e = contactLength > minimumLength ? contactLength : minimumLength;
    centre = position;
    centre.y -= e - radius;
}

f32 Wheel::EngineForce() const {
    const WheeledVehicle* v = owner;
    if (v->flags & WV_LAUNCH_BOOST)
        return LerpClamped(3.0f * v->engineForce, v->engineForce, v->launchBoost * v->speedFraction) * v->powerScale;
    if (v->startAssist > 0.01f)
        return LerpClamped(v->engineForce, 10.0f * v->engineForce, v->startAssist) * v->powerScale;
    if (!v->input) return v->engineForce * v->powerScale;
    return v->input->powerScale * v->powerScale * v->engineForce;
}

// A target-driven vehicle that has stopped locks its rear wheels.
void Wheel::ParkingLock() {
    const DriveInput* in = owner->input;
    if (in && (in->controlFlags & DRIVE_ACTIVE) && (in->controlFlags & DRIVE_STOPPED) && position.z < 0.0f)
        spin = 0.0f;
}

void Wheel::Step() {
    if (!(flags & WHEEL_IN_USE) || !owner || !owner->GetChassis()) return;
    WheeledVehicle* v = owner;
    const f32 dt = v->dt;
    const f32 t = v->throttle;
    // A throttle against the spin brakes (at 0 with no force, so only the
    // coast below slows a rolling wheel).
    if ((t > 0.0f && spin < 0.0f) || (t <= 0.0f && spin > 0.0f)) {
        spin += v->brakeForce * v->invMass * t;
    } else if (flags & WHEEL_DRIVEN) {
        spin += EngineForce() * t * v->invMass;
    }
    if ((v->flags & WV_NO_NEGATIVE_SPIN) && spin < 0.0f) spin = 0.0f;
    ParkingLock();
    const VuMtx& chassis = v->GetChassis()->transform;
    Suspension(chassis, dt);
    TyreForces(chassis, dt);
    ParkingLock();
    rollDistance += dt * spin;
    spin = ClampFloat(spin, WHEEL_SPIN_MIN, WHEEL_SPIN_MAX);
    if (VxFAbs(t) < 0.1f) {
        const f32 d = 10.0f * dt;
        spin = spin > 0.0f ? VxFMax(spin - d, 0.0f) : VxFMin(spin + d, 0.0f);
    }
}

void Wheel::Suspension(const VuMtx& chassis, f32 dt) {
    (void)dt;
    WheeledVehicle* v = owner;
    const f32 reach = travel + radius;
    VuVec down = Row(chassis, 1).Negate();
    down.Normalise();
    VxVecMtxTransform(&mountPoint, &position, &chassis);
    mountPoint.w = 1.0f;

    VuMtx local;
    VxMtxSetRotateY(&local, (VxAngle)(steeringAngle * kDegreesToAngle));
    local.m[12] = position.x;
    local.m[13] = position.y - (contactLength - radius);
    local.m[14] = position.z;
    MtxMulAffine(&worldMatrix, &local, &chassis);

    const RigoRay ray = WheelRay(mountPoint, down, reach);
    RigoRayHit hit{};
    RigoScene* world = (v->flags & WV_RAYS_THROUGH_BODY) && v->GetChassis()->scene ? v->GetChassis()->scene : v->scene;
    const bool touched = world && world->RayCast(ray, &hit, kWheelCastFlags, 0xFFFF) && hit.distance > 0.0f;
    if (!touched) {
        contactNormal = VuVec(0.0f, 0.0f, 0.0f);
        contactPoint = mountPoint.Add(down.Scale(reach));
        previousCompression = compression;
        load = 0.0f;
        compression = 1.0f;
        contactLength = LerpClamped(contactLength, reach, 0.5f);
        surfaceId = 0;
        skid = VuVec(0.0f, 0.0f, 0.0f);
        if (joint) joint->enabled = 0;
        return;
    }
    const f32 h = hit.distance;
    contactNormal = hit.normal;
    contactNormal.w = 1.0f;
    const Material* ground = reinterpret_cast<const Material*>(hit.wordB);
    surfaceId = ground ? (u8)ground->materialId : 0;
    contactPoint = mountPoint.Add(down.Scale(h));
    contactLength = LerpClamped(contactLength, h, 0.5f);
    const f32 e = contactLength > minimumLength ? contactLength : minimumLength;
    PlaceCentre();
    const VuVec centreWorld = mountPoint.Add(down.Scale(e - radius));
    worldMatrix.m[12] = centreWorld.x;
    worldMatrix.m[13] = centreWorld.y;
    worldMatrix.m[14] = centreWorld.z;

    VuVec pointVelocity;
    v->chassisMass->GetPointVelocity(mountPoint, &pointVelocity);
    const f32 r = ClampFloat((reach - h) / reach, 0.0f, 1.0f);
    const f32 spring = WheelSpringRate(r);
    const f32 damper = WheelDamperRate(r);
    previousCompression = compression;
    compression = r;

    const f32 gravity = v->scene ? v->scene->GetGravity() : 0.0f;
    const f32 G = gravity * kGravityUnit;
    const VuVec up = Row(chassis, 1);
    const f32 u = Dot(pointVelocity, up);
    const f32 c = G * u >= 0.0f ? dampingExtending : dampingCompressing;
    load = G * spring * stiffness - (G * u) * c * damper;
    if (load < 50.0f * gravity) load = 50.0f * gravity;
    v->chassisMass->AddForceAtPoint(up.Scale(load), mountPoint);

    if (joint) {
        if (v->parkingHold > 0.0f) {
            // The kit's Set starts a plain contact; the hold is a bound on
            // friction alone, set after it.
            joint->Set(contactPoint, contactNormal, 0.0f);
            joint->frictionOnly = 1;
            joint->friction = v->parkingHold;
            joint->enabled = 1;
        } else {
            joint->enabled = 0;
        }
    }
}

VuVec Wheel::FrictionLimit(const VuVec& s) const {
    const WheeledVehicle* v = owner;
    const f32 gravity = v->scene ? v->scene->GetGravity() : 0.0f;
    const f32 G = gravity * kGravityUnit;
    // Without gravity a wheel has no weight to grip with.
    f32 k = G > 0.0f ? (v->invMass * smoothedLoad) / G : 0.0f;
    const VuVec right = Row(v->GetChassis()->transform, 0);
    const f32 slope = VxFAbs(Dot(right, contactNormal));
    if (slope > 0.2f) k *= 1.0f - ClampFloat((slope - 0.2f) * 4.0f, 0.0f, 1.0f);
    f32 q = ClampFloat(v->speedFraction - 0.1f, 0.0f, 1.0f);
    q *= q;
    if (q > 0.75f) q = 0.75f;
    k *= 1.0f + q;
    const f32 L = k * staticFriction;
    const f32 size = s.Length();
    if (size <= L) return s;
    const f32 limit = LerpClamped(L, k * slidingFriction, ClampFloat((size - L) * 0.01f, 0.0f, 1.0f));
    return s.Scale(limit / size);
}

void Wheel::TyreForces(const VuMtx& chassis, f32 dt) {
    (void)chassis;
    WheeledVehicle* v = owner;
    smoothedLoad += (load - smoothedLoad) * ClampFloat(9.0f * dt, 0.0f, 1.0f);
    if (smoothedLoad < 0.0001f) return;
    const VuVec& n = contactNormal;
    VuVec d = Flatten(Row(worldMatrix, 2), n);
    d.Normalise();
    VuVec ground;
    v->chassisMass->GetPointVelocity(contactPoint, &ground);
    const VuVec s = Flatten(d.Scale(spin).Sub(ground), n);
    const VuVec F = FrictionLimit(s);
    const VuVec e = F.Sub(s);
    skid = d.Scale(2.0f * Dot(e, d)).Sub(e);
    v->chassisMass->AddForceAtPoint(F.Scale(v->mass), mountPoint);
    spin -= Dot(F, d);
}

// ---- wheel frames ------------------------------------------------------------

WheelFrameSet* WheeledVehicleUpdateWheelFrames(WheeledVehicle* v) {
    if (!v) return nullptr;
    WheelFrameSet* set = &v->frameSet;
    if (!v->IsSetUp() || !v->GetChassis()) {
        set->done = 0;
        return set;
    }
    if (set->done) return set;
    set->chassis = v->GetChassis()->transform;
    set->count = v->wheelCount;
    for (int i = 0; i < v->wheelCount && set->frames; ++i) {
        const Wheel* w = v->wheels[i];
        WheelFrame& f = set->frames[i];
        const f32 yaw = ClampFloat(w->steerFactor * v->shownSteer, -45.0f, 45.0f);
        // The roll grows without bound; only its turn within a circle shows.
        const f32 roll = VxFmod(w->rollDistance / w->radius, kTwoPi);
        const bool rightSide = w->position.x >= 0.0f;
        VuMtx rx, ry;
        MtxSetRotationX(&rx, (VxAngle)((rightSide ? -roll : roll) * kRadiansToAngle));
        VxMtxSetRotateY(&ry, (VxAngle)((rightSide ? 180.0f + yaw : yaw) * kDegreesToAngle));
        MtxMulAffine(&f.local, &rx, &ry);
        f.local.m[12] = w->centre.x;
        f.local.m[13] = w->centre.y;
        f.local.m[14] = w->centre.z;
        MtxMulAffine(&f.world, &f.local, &set->chassis);
        const VuVec at = Row(f.world, 3);
        f.contactPoint = at.Sub(w->contactNormal.Scale(w->radius));
        f.skid = w->skid;
        f.skidSpeed = w->skid.Length();
        f.compressionChange = w->compression - w->previousCompression;
        f.surfaceId = w->surfaceId;
    }
    set->done = 1;
    return set;
}
