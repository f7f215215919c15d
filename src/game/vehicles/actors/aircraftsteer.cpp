// aircraftsteer: aircraft flying to their drive targets (aircraft.h): the
// route target, the flight to the target point, the altitude hold over the
// ground and under the level's ceiling, and for AI aircraft the obstacle
// sweep and the separation from each other; and the player's hull, driven
// toward the aircraft each frame.
#include <cmath>

#include "game/shell/gametime.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/base/vehmath.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxtrig.h"

// Steers by working out a wanted position, heading and look point, not by pushing the body.
// FollowRoute supplies a target, FlyToTarget moves toward it, and HoldAltitude sets the altitude
// point. AvoidObstacles sweeps from the previous position to the new one, so it belongs after the
// move; its climb offset raises the next goal. SeparateFromOthers then pushes close aircraft
// apart. For the player, DriveHull turns the result into hull velocity and TakeHullMotion reads
// back where the hull went.
s32 (*g_activeAircraft)(Aircraft** out, s32 most) = nullptr;

namespace {

constexpr f32 kSeparation = 20.0f;

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Without a physics world this reports no hit and leaves the hit record as it was.
bool Cast(const VuVec& origin, const VuVec& direction, f32 length, f32 radius, u16 mask, RigoRayHit* hit) {
    RigoScene* world = PhysWorldGet();
    if (!world) return false;
    RigoRay ray{};
    ray.origin = origin;
    ray.direction = direction;
    ray.length = ray.fullLength = length;
    ray.radius = radius;
    return world->SphereCast(&ray, hit, RIGO_CAST_NORMAL, mask) != nullptr;
}

}  // namespace

VuVec HeadingBlend(const VuVec& a, const VuVec& b, f32 t) {
    t = ClampFloat(t, 0.0f, 1.0f);
    const VxAngle A = VxAngAtan2(a.x, a.z), B = VxAngAtan2(b.x, b.z);
    // Wrapping the difference to 16 bits takes the shorter way round. From 1000 to 65000 it is
    // 1536, so half way gives 232, passing through zero rather than round the far side. Height is
    // ignored.
    const s16 d = (s16)(u16)((u32)(A - B) & 0xFFFF);
    VuMtx m;
    VxMtxSetRotateY(&m, (VxAngle)(A - (s32)((f32)d * t)));
    return Row(m, 2);
}

void Aircraft::FollowRoute() {
    if ((flags1 & (AC1_PLAYER | AC1_CRASHED)) != 0) return;
    // Runs first because it sets the drive target flag tested next.
    if (flags2 & AC2_FOLLOW_ROUTE) UpdateRouteTarget();
    if (flags2 & AC2_DRIVE_TARGET) {
        state.inputHold = 5.0f;
        params.topSpeed = state.driveSpeed * MPH_TO_MPS;
    }
}

void Aircraft::UpdateRouteTarget() {
    // It looks further along the road the faster it flies: 25 to 50 units,
    // and the second distance up to 75 beyond.
    VuVec follow;
    const VuVec* goal = RouteChaseGoal(&follow) ? &follow : nullptr;
    // The first distance is 25 up to speed 22.35 and 50 from about 44.69; the second gains its
    // full 75 at speed 30.
    const f32 l = 25.0f * (1.0f + ClampFloat((state.absForwardSpeed - 22.347223f) * 0.04474829f, 0.0f, 1.0f));
    const f32 far = l + 75.0f * ClampFloat((velocity.Length() - 5.0f) * 0.04f, 0.0f, 1.0f);
    const VuVec at = Row(body->transform, 3);
    route.follower.Track(&at, l, far, goal);
    route.steeringPoint = route.follower.toPoint;
    route.nextPoint = route.follower.farPoint;
    targetPoint = route.steeringPoint;
    targetLookPoint = route.nextPoint;
    flags2 |= AC2_DRIVE_TARGET;
}

void Aircraft::FlyToTarget() {
    if (!(flags2 & AC2_DRIVE_TARGET)) return;
    const f32 dt = GameFrameTime;
    VuVec d = targetPoint.Sub(position);
    d.y = 0.0f;
    const f32 D = d.Length();
    // The speed limit fades with horizontal distance: zero within 1 unit, half at 26, full from
    // 51.
    const f32 v = state.driveSpeed * MPH_TO_MPS * ClampFloat((D - 1.0f) * 0.02f, 0.0f, 1.0f);
    const VuVec goal(targetPoint.x, targetPoint.y + state.climbOffset + state.goalHeightOffset, targetPoint.z);
    position = VuVecLerpLimited(position, goal, ClampFloat(3.0f * dt, 0.0f, 1.0f), v * dt);
    position.AddAssign(velocity.Scale(dt));
    const f32 speed = velocity.Length();
    if (speed > 0.0f) {
        // Leftover velocity dies away by a share of 2 * dt, at most 10 a call: at dt 1/60, speed
        // 10 drops to about 9.67. The test above avoids dividing by zero.
        const f32 next = speed + ClampFloat((0.0f - speed) * ClampFloat(2.0f * dt, 0.0f, 1.0f), -10.0f, 10.0f);
        velocity.ScaleAssign(next / speed);
    }
    // Near and slow it faces the look point, far or fast the goal.
    const f32 f3 = ClampFloat((v - 26.816668f) * 0.03442176f, 0.0f, 1.0f);
    // With v below 26.8, a distance of 50 gives the look point full weight, 75 half and 100 none.
    const f32 f4 = ClampFloat((D - 50.0f) * 0.02f, 0.0f, 1.0f);
    const bool overridden = state.facingBlend > 0.0f;
    const f32 s = overridden ? state.facingBlend : (1.0f - f4) * (1.0f - f3);
    VuVec goalDir = d;
    goalDir.Normalise();
    if (goalDir.LengthSq() < 0.9f) goalDir = Row(worldMatrix, 2);  // straight above or below
    VuVec lookDir = targetLookPoint.Sub(position);
    lookDir.y = 0.0f;
    lookDir.Normalise();
    const VuVec desired = HeadingBlend(goalDir, lookDir, s);
    const f32 r = overridden ? 2.0f : f3 * f3 * 1.5f + 0.5f;
    // While the delay runs, the heading is held.
    if (turnDelay < 1) forwardDir = HeadingBlend(forwardDir, desired, r * dt);
    else turnDelay = (s16)(turnDelay - FrameTime256);
    lookPoint = position.Add(forwardDir);
}

// The ray starts 50 above the body, so the distance includes those 50 and HoldAltitude takes them
// off. A miss keeps the old ground point.
bool Aircraft::ProbeGround() {
    RigoRayHit hit{};
    const VuVec from = Row(body->transform, 3).Add(VuVec(0.0f, 50.0f, 0.0f));
    if (!Cast(from, VuVec(0.0f, -1.0f, 0.0f), 1100.0f, 1.0f, 10, &hit)) {
        state.groundDistance = 0.0f;
        return false;
    }
    groundPoint = hit.point;
    state.groundDistance = hit.distance;
    return true;
}

void Aircraft::HoldAltitude(f32 horizontalSpeed) {
    const f32 dt = GameFrameTime;
    if (!ProbeGround()) return;  // a missed probe leaves the altitude point
    const f32 floor = groundPoint.y + params.hoverHeight;
    if (flags1 & AC1_PLAYER) {
        if (altitudePoint.y < floor) altitudePoint.y = floor;
        else altitudePoint.y = std::fmin(altitudePoint.y, AircraftCeiling());
        return;
    }
    // Here FlyToTarget sets the height through its goal.
    if (flags2 & AC2_DRIVE_TARGET) return;
    const f32 e = (state.groundDistance - 50.0f) - params.hoverHeight;
    // Being 10 too low gives 0.1, 10 too high 0.2; horizontal speed adds up to 1.
    f32 q = e < 0.0f ? ClampFloat(std::fabs(e) * 0.01f, 0.001f, 0.5f) : ClampFloat(e * 0.05f, 0.001f, 0.2f);
    q += ClampFloat(horizontalSpeed - 0.1f, 0.0f, 1.0f);
    if (hull) {
        q = 3.0f * dt * q;
        // With the stick centred, an aircraft above the floor keeps its height.
        if (std::fabs(PadLeftStickY(0.1f)) < 0.1f && floor < altitudePoint.y) q = 0.0f;
    }
    altitudePoint.y += (floor - altitudePoint.y) * ClampFloat(30.0f * dt * q, 0.0f, 1.0f);
}

void Aircraft::AvoidObstacles() {
    if (flags1 & AC1_PLAYER) return;
    const f32 dt = GameFrameTime;
    const VuVec m = position.Sub(previousPosition);
    f32 length = m.Length();
    VuVec dir(0.0f, -1.0f, 0.0f);
    if (length > 0.001f) dir = m.Scale(1.0f / length);
    else length = 1.0f;
    RigoRayHit hit{};
    const bool found = Cast(previousPosition.Add(VuVec(0.0f, -3.0f, 0.0f)), dir, length, 6.0f, 3, &hit);
    if (found) {
        const f32 h = hit.distance;
        const VuVec n = hit.normal;
        if (h > 0.0f) position = previousPosition.Add(dir.Scale(h));
        // Adds the part of the move along the surface, so it slides instead of stopping.
        position.AddAssign(m.Sub(n.Scale(Dot(m, n))));
        if (h < 0.0f) state.climbOffset -= h;
        velocity = n.Scale(dt);
        state.obstacleTimer = std::fmin(state.obstacleTimer + dt, 0.2f);
        lookPoint = position.Add(forwardDir);
    } else {
        state.obstacleTimer = std::fmax(state.obstacleTimer - dt, 0.0f);
        // The offset sinks five times as fast as contact raises it: ten units gained in a second
        // are gone in 0.2.
        if (state.obstacleTimer < 0.2f) state.climbOffset -= 50.0f * dt;
    }
    if (found || state.obstacleTimer >= 0.2f) state.climbOffset += 10.0f * dt;
    state.climbOffset = ClampFloat(state.climbOffset, 0.0f, 100.0f);
}

void Aircraft::SeparateFromOthers() {
    if ((flags1 & AC1_PLAYER) || !g_activeAircraft) return;
    Aircraft* others[64];
    const s32 n = g_activeAircraft(others, 64);
    for (s32 i = 0; i < n; ++i) {
        Aircraft* o = others[i];
        if (o == this || !o->body) continue;
        VuVec d = Row(o->body->transform, 3).Sub(Row(body->transform, 3));
        const f32 l = d.Length();
        // Coinciding bodies give no direction to push in and are skipped.
        if (!(l < kSeparation) || l <= 0.0f) continue;
        d.ScaleAssign(1.0f / l);
        // Each takes half the shortfall: 16 apart, both move 2. A player's aircraft is not moved,
        // so the gap then closes by half.
        const f32 push = (kSeparation - l) * 0.5f;
        position.SubAssign(d.Scale(push));
        lookPoint = position.Add(forwardDir);
        if (!(o->flags1 & AC1_PLAYER)) {
            o->position.AddAssign(d.Scale(push));
            o->lookPoint = o->position.Add(o->forwardDir);
        }
    }
}

void Aircraft::TakeHullMotion() {
    if (!hull) return;
    velocity = VuVec(0.0f, 0.0f, 0.0f);
    // Vertical speed is dropped because DriveHull derives it anew from the height gap.
    if (hull->mass) velocity = VuVec(hull->mass->linearVelocity.x, 0.0f, hull->mass->linearVelocity.z);
    position = Row(hull->transform, 3);
    worldMatrix.m[12] = position.x;
    worldMatrix.m[13] = position.y;
    worldMatrix.m[14] = position.z;
}

void Aircraft::DriveHull() {
    if (!hull || !hull->mass) return;
    const f32 dt = GameFrameTime;
    const VuVec h = Row(hull->transform, 3);
    // Enough to close the height gap in one frame: 0.5 at dt 0.02 gives 25. At the ceiling only
    // descent remains.
    f32 vy = dt > 0.0f ? (position.y - h.y) / dt : 0.0f;
    if (h.y >= AircraftCeiling() && vy > 0.0f) vy = 0.0f;
    hull->mass->linearVelocity = VuVec(velocity.x, vy, velocity.z);
    hull->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    hull->Wake();
}
