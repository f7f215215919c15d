// ddgrounddrive: the frame of a ground vehicle (ddgroundvehicle.h): switching
// it on and off, placing it, the order of its update, the AI's drive target
// and route following, the avoidance updates, self-righting, boost, ramming
// and the bail-out of its occupants.
#include <cmath>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/playview.h"
#include "game/shell/worldhooks.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/base/vehworld.h"
#include "game/world/records/effectids.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "vx2api/vxcore/vxerror.h"

void (*g_spawnVehicleOccupants)(const VuMtx* matrix, u32 driveType, s32 state) = nullptr;
void (*g_groundDriveLateralOffset)(DriveTarget* block) = nullptr;
void (*g_groundDriveObstacleProbe)(DriveTarget* block) = nullptr;

namespace {

// One player vehicle at a time uses the boost; the lock holds from a used-up
// boost until the button is let go.
bool g_boostLock = false;

constexpr f32 kSoundRangeSq = 22500.0f;     // 150 m
constexpr f32 kRouteSpeedMin = 2.2347221f;  // 5 miles per hour
constexpr s16 kUpsideDownTicks = 512;       // 2 s
constexpr f32 kDegreesToAngle = 182.04445f;
constexpr f32 kRamSpeed = 8.938889f;        // 20 miles per hour

bool Finite(f32 v) { return std::isfinite(v); }
bool Finite(const VxVec& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f32 Lerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

VuVec LinearVelocity(const RigidBody* b) {
    return b && b->mass ? VuVec(b->mass->linearVelocity.x, b->mass->linearVelocity.y, b->mass->linearVelocity.z)
                        : VuVec(0.0f, 0.0f, 0.0f);
}

}  // namespace

// The lock belongs to no single vehicle, and neither Reset nor SetActive touches it. Boost clears
// it when the player's vehicle sees the button up.
bool DDGroundBoostLocked() { return g_boostLock; }
void DDGroundBoostLockReset() { g_boostLock = false; }

VuVec DDGroundVehicle::ChassisPosition() const {
    const RigidBody* c = Chassis();
    return c ? Row(c->transform, 3) : VuVec(0.0f, 0.0f, 0.0f);
}

// ---- drive inputs and orders -------------------------------------------------

void DriveInputIdle(DriveInput* in) {
    in->targetPoint = VuVec(0.0f, 0.0f, 0.0f);
    in->nextPoint = VuVec(0.0f, 0.0f, 0.0f);
    in->speedCap = DRIVE_SPEED_CAP_IDLE;
    in->gainBlend = 0.0f;
    in->reserved0 = 0.0f;
    in->arriveOffset = 5.0f;
    in->powerScale = 1.0f;
    // Only the six low target bits are cleared, while every control bit except 0x80 goes. AiFrame
    // and Stop therefore set DRIVE_ACTIVE again after calling this.
    in->targetFlags &= ~0x3Fu;
    in->steer = 0.0f;
    in->controlFlags &= 0x80u;
}

void DriveOrderCopy(DriveInput* d, const DriveOrder* s) {
    d->targetPoint = s->targetPoint;
    d->nextPoint = s->nextPoint;
    d->speedCap = s->speedCap;
    d->gainBlend = s->gainBlend;
    d->reserved0 = s->reserved0;
    d->arriveOffset = s->arriveOffset;
    d->powerScale = s->powerScale;
    // Merges the six low bits and leaves the rest of the destination alone: an order with 0x05
    // copied over 0xC2 gives 0xC5.
    for (u32 bit = 1; bit < 0x40; bit <<= 1) d->targetFlags = (s->targetFlags & bit) ? (d->targetFlags | bit) : (d->targetFlags & ~bit);
}

// Speeds arrive in miles per hour. The approach speed counts as a share of 50: 25 gives f = 0.5,
// so reserved0 is 12.5 and arriveOffset 5.5. AiFrame copies the order once and clears
// DT_ORDER_GIVEN, so an order steers one frame and has to be given again for the next.
void DriveTarget::SetOrder(const VuVec* point, const VuVec* look, f32 speed, f32 approachSpeed) {
    flags |= DT_ORDER_GIVEN;
    order.targetPoint = *point;
    order.nextPoint = *look;
    order.speedCap = speed * MPH_TO_MPS;
    const f32 f = ClampFloat(approachSpeed * MPH_TO_MPS * 0.04474829f, 0.0f, 1.0f);
    order.gainBlend = f;
    order.reserved0 = 25.0f - 25.0f * f;
    order.arriveOffset = 10.0f - 9.0f * f;
    order.powerScale = 1.0f;
    order.targetFlags = (order.targetFlags & 0xC0u) | DRIVE_TARGET_ARRIVE;
}

void DriveTarget::Stop() {
    if (!input) return;
    DriveInputIdle(input);
    input->controlFlags |= DRIVE_ACTIVE | DRIVE_STOPPED;
    // A share per call, not per second: 10 m/s becomes 8, then 6.4. A vehicle in the air is not
    // slowed.
    if (model && model->GetAirborne() < 0.001f && model->chassisMass) model->chassisMass->linearVelocity.ScaleAssign(0.8f);
}

void RouteTargetReattach(RouteTarget* block, const VuVec* position, const VuVec* forward) {
    block->reattached = 1;
    RouteFollower& f = block->follower;
    if (f.kind == ROUTE_SPARE) {
        f.AttachToSpareStart();
    } else if (!f.AttachAhead(position, forward, 100.0f, false)) {
        f.Attach(position, false);
    }
    // AiFrame steers by these points before RouteFollowing renews them, so they have to be filled
    // in before the first frame.
    block->steeringPoint = f.toPoint;
    block->nextPoint = f.farPoint;
}

// ---- switching on, placing, orders -------------------------------------------

void DDGroundVehicle::SyncInScene() {
    const bool active = IsActive();
    // Acts only when the active flag and the scene flag differ, so a repeated call does not add or
    // remove the vehicle twice.
    if (((flags & DDG_IN_SCENE) != 0) == active) return;
    if (active) wheeled.AddToScene(PhysWorldGet());
    else wheeled.RemoveFromScene(PhysWorldGet());
    flags = active ? (u8)(flags | DDG_IN_SCENE) : (u8)(flags & ~DDG_IN_SCENE);
}

void DDGroundVehicle::SetActive(bool on, bool playerDriven) {
    // The boost carries over from the player's previous vehicle.
    if (!IsActive() && on && playerDriven) boostUsed = (1.0f - HudGetBoostGauge()) * 5.0f;
    flags = on ? (u8)(flags | DDG_ACTIVE) : (u8)(flags & ~DDG_ACTIVE);
    // Switching off ends here: the body stays in the scene until SyncInScene runs in the next
    // Update.
    if (!on) return;
    // Clears the wreck state but not the energy. A mode 1 vehicle still at or below 0 energy would
    // start to burn again at its first update.
    wreckTimer = 0.0f;
    flags &= (u8)~(DDG_WRECK | DDG_PLAYER);
    if (playerDriven) flags |= DDG_PLAYER;
    wreckStage = WRECK_NONE;
    activeFrames = 0;
    wheeled.frameSet.done = 0;
    physObj.serial = PhysObjNextSerial();
    wheeled.SetCollisionGroup(playerDriven ? 1 : 4);
    if (playerDriven) {
        flags2 |= DDG2_RAM;
        wheeled.SetChassisGeomFlag(true);
        wheeled.flags &= (u8)~WV_NO_AIR_RIGHTING;
        wheeled.flags |= WV_RAYS_THROUGH_BODY;
    } else {
        wheeled.SetChassisGeomFlag(false);
        wheeled.flags |= WV_NO_AIR_RIGHTING | WV_RAYS_THROUGH_BODY;
        physObj.SetHitSides(0, 0, 1, 0);  // only the player's side hurts an AI vehicle
    }
    SyncInScene();
    if (playerDriven) TakeTyreStrips();
}

void DDGroundVehicle::Reset(const VuMtx* matrix) {
    DriveInputIdle(&input);
    if (matrix) wheeled.PlaceAt(matrix);
    // Read back after PlaceAt, so that the route below attaches at the new place. Without a
    // chassis the last known matrix serves.
    if (RigidBody* c = Chassis()) lastChassisMatrix = c->transform;
    const VuVec position = Row(lastChassisMatrix, 3), forward = Row(lastChassisMatrix, 2);
    RouteTargetReattach(&target.route, &position, &forward);
    upsideDownTime = 0;
    boostCooldown = boostUsed = boostHold = 0.0f;
    hornCooldown = 0;
    engineVolume = 0.0f;
    gearChangeCooldown = 0;
    // The pedestrians-warned bit stays: a vehicle's occupants leave it once,
    // even when it is placed again.
    flags2 &= (u8)~DDG2_BOOSTING;
    enginePitch = 1.0f;
    sounds[DDG_SND_BOOST_LOOP] = SFX_NITROLOOP;
    sounds[DDG_SND_BOOST_START] = SFX_NITROSTART;
}

void DDGroundVehicle::ResetAt(const f32* position) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = position[0];
    m.m[13] = position[1];
    m.m[14] = position[2];
    Reset(&m);
}

void DDGroundVehicle::SetDriveTarget(const VuVec* point, const VuVec* look, f32 speed, u32 flagWord, f32 approachSpeed) {
    // Tested before anything is written, so a refused call leaves the earlier order and flags as
    // they were.
    if (!point || !look || !Finite(*point) || !Finite(*look) || !Finite(speed) || !Finite(approachSpeed)) {
        VX_WARNING("DDGroundVehicle::SetDriveTarget: a point or speed that is not a number is refused");
        return;
    }
    flags |= DDG_AI_DRIVING;
    target.SetOrder(point, look, speed, approachSpeed);
    // One request sets DT_PROBE_OFF and clears ROUTE_FOLLOW_LIGHTS. The switches here are written
    // both ways, so nothing lingers from an earlier call.
    const bool ignoreLights = (flagWord & DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS) != 0;
    target.flags = ignoreLights ? (u8)(target.flags | DT_PROBE_OFF) : (u8)(target.flags & ~DT_PROBE_OFF);
    RouteFollower& f = target.route.follower;
    f.flags = ignoreLights ? (u8)(f.flags & ~ROUTE_FOLLOW_LIGHTS) : (u8)(f.flags | ROUTE_FOLLOW_LIGHTS);
    target.flags = (flagWord & DDRIVEAIFLAGS_IGNOREAVOIDSTOP) ? (u8)(target.flags | DT_RAM_ALLOWED)
                                                              : (u8)(target.flags & ~DT_RAM_ALLOWED);
    target.flags = (flagWord & DDRIVEAIFLAGS_IGNOREAVOIDANCE) ? (u8)(target.flags | DT_OFFSET_OFF)
                                                               : (u8)(target.flags & ~DT_OFFSET_OFF);
}

void DDGroundVehicle::PlayHorn(f32 volume) {
    if (sounds[DDG_SND_HORN] == SFX_NONE || hornCooldown > 0) return;
    const VuVec p = ChassisPosition();
    SfxPlayAt(sounds[DDG_SND_HORN], &p, volume);
    if (IsPlayerDriven() && driveType != DDRIVETYPE_SENTRAXCAR) hornCooldown = 128;
}

void DDGroundVehicle::RequestSounds() {
    const int order[DDG_SOUNDS] = {DDG_SND_IDLE, DDG_SND_ENGINE, DDG_SND_LAYER2, DDG_SND_HORN, DDG_SND_BOOST_START,
                                   DDG_SND_BOOST_LOOP};
    for (int i : order)
        if (sounds[i] != SFX_NONE) SfxRequest(sounds[i]);
}

// ---- the frame ---------------------------------------------------------------

void DDGroundVehicle::Update() {
    if (!(flags & DDG_CREATED)) return;
    if (Chassis()) {
        ShellViewCamera camera;
        PlayViewCamera(&camera);
        const VuVec p = ChassisPosition();
        if (IsPlayerDriven() || DistSq(p, VuVec::FromVxVec(camera.position)) < kSoundRangeSq) RequestSounds();
    }
    // Comes before the active test, so that a vehicle switched off during the last update still
    // leaves the scene.
    SyncInScene();
    if (!IsActive() || !Chassis()) return;
    UpdateSounds();
    // Once thrown and let go, a vehicle has its energy cut to 0, so UpdateWreck acts on it at the
    // end of this same update. In mode 1 an impactSpeedSum above 22.5 turns the slow burning into
    // the immediate explosion.
    if (physObj.IsThrown() && !physObj.IsHeld()) {
        if (physObj.energy > 0.0f) physObj.energy = 0.0f;
        if (damageMode == 1 && physObj.impactSpeedSum > 22.5f) damageMode = 2;
    }
    // The order matters. Boost changes the controls and the power scale that wheeled.Update then
    // uses, lastChassisMatrix records the pose before that update, and UpdateWreck comes last
    // because it may switch the vehicle off. Under AI driving, Ram sees the controls of the
    // previous frame, as AiFrame rewrites them later.
    SelfRighting();
    CrashExplosion();
    Ram();
    Boost();
    BailOut();
    lastChassisMatrix = Chassis()->transform;
    DriveTargetUpdate();
    wheeled.Update(GameFrameTime, &input);
    UpdateWreck();
    ++activeFrames;
}

void DDGroundVehicle::DriveTargetUpdate() {
    if (flags & DDG_AI_DRIVING) AiFrame();
    // Comes after AiFrame, so a stop overrides the frame's target. The request is used up and must
    // be repeated to keep the vehicle halted.
    if (flags & DDG_STOP_REQUESTED) {
        target.Stop();
        flags &= (u8)~DDG_STOP_REQUESTED;
    }
}

void DDGroundVehicle::AiFrame() {
    DriveInputIdle(&input);
    input.controlFlags |= DRIVE_ACTIVE | DRIVE_TARGET;
    // These are the points left by the previous frame. RouteFollowing renews them further down, so
    // the route is followed one frame behind.
    input.targetPoint = target.route.steeringPoint;
    input.nextPoint = target.route.nextPoint;
    // Held to at least 5 miles per hour, so a lane2 of 0 does not stop the vehicle. overrideSpeed
    // replaces the cap below without this clamp.
    input.speedCap = ClampFloat(target.route.follower.lane2 * MPH_TO_MPS, kRouteSpeedMin, DRIVE_SPEED_MAX);
    // Rises from 0 at 25 miles per hour to 1 at 50: at 16.76 m/s it is 0.5.
    input.gainBlend = ClampFloat((wheeled.absForwardSpeed - 11.173612f) * 0.08949658f, 0.0f, 1.0f);
    input.targetFlags |= DRIVE_TARGET_SLOW_APPROACH;
    if (target.overrideSpeed > 0.0f) input.speedCap = target.overrideSpeed * MPH_TO_MPS;
    if (!(target.flags & DT_ORDER_GIVEN)) RouteFollowing();
    if (target.flags & DT_ORDER_GIVEN) {
        // An order replaces the points and the speed set above, overrideSpeed included. With the
        // flag cleared, the next frame goes back to the route unless a new order comes.
        DriveOrderCopy(&input, &target.order);
        target.flags &= (u8)~DT_ORDER_GIVEN;
    }
    if (g_groundDriveLateralOffset) g_groundDriveLateralOffset(&target);
    if (g_groundDriveObstacleProbe) g_groundDriveObstacleProbe(&target);
}

// The override point comes before the player's position. On false the output is left untouched,
// and RouteFollowing then has no chase goal to pass on.
bool RouteChaseGoal(VuVec* out) {
    const GameState& gs = g_gameState;
    if (gs.routeGoalOverride) {
        *out = gs.routeGoalPoint;
        return true;
    }
    VxVec p;
    if (!gs.player || !g_shellCreature.position || !g_shellCreature.position(gs.player, &p)) return false;
    *out = VuVec::FromVxVec(p);
    return true;
}

// Both distances grow with speed: nearDist from 25 at 30 miles per hour to 50 at 100, and the gap
// to farDist from 0 at 5 m/s to 50 at 30. At 17.5 m/s they are about 28.3 and 53.3.
void RouteTrackDistances(f32 speed, f32* nearDist, f32* farDist) {
    *nearDist = 25.0f * (1.0f + ClampFloat((speed - 13.408334f) * 0.031963065f, 0.0f, 1.0f));
    *farDist = *nearDist + 50.0f * ClampFloat((speed - 5.0f) * 0.04f, 0.0f, 1.0f);
}

void DDGroundVehicle::RouteFollowing() {
    VuVec goal;
    const VuVec* goalPtr = RouteChaseGoal(&goal) ? &goal : nullptr;
    if (target.flags & DT_GOAL_GIVEN) {
        goal = target.goalPoint;
        goalPtr = &goal;
        target.flags &= (u8)~DT_GOAL_GIVEN;
    }
    f32 nearDist, farDist;
    RouteTrackDistances(wheeled.absForwardSpeed, &nearDist, &farDist);
    RouteFollower& f = target.route.follower;
    const VuVec p = ChassisPosition();
    f.Track(&p, nearDist, farDist, goalPtr);
    target.route.steeringPoint = f.toPoint;
    target.route.nextPoint = f.farPoint;
    if (target.lateralOffset != 0.0f) {
        // The clamp holds the shift to the lane value: a lane of 3 and an offset of 5 give 3. Both
        // points move by the same amount.
        const f32 o = ClampFloat(target.lateralOffset, -f.lane, f.lane);
        target.route.steeringPoint.AddAssign(f.toSide.Scale(o));
        target.route.nextPoint.AddAssign(f.toSide.Scale(o));
    }
}

// ---- avoidance -----------------------------------------------------------------

void DriveTarget::AvoidAhead(const VuMtx* flat) {
    // Looks 20 m along the smoothed steering direction and turns what it finds into avoidOffset,
    // or into a lower speed cap when the obstacle is square in front. With nothing found the
    // offset eases back towards 0.
    if (!model || !input || !flat) return;
    const f32 dt = GameFrameTime;
    smoothedSteer = Lerp(smoothedSteer, model->steerInput, ClampFloat(dt, 0.0f, 1.0f));
    const f32 a = ClampFloat(smoothedSteer, -35.0f, 35.0f);
    VuMtx turn;
    VxMtxSetRotateY(&turn, (VxAngle)(s32)(a * kDegreesToAngle));
    const VuVec forward = Row(*flat, 2), right = Row(*flat, 0), position = Row(*flat, 3);
    const VuVec look = forward.TransformedBy(turn);
    f32 t = 0.0f;
    VehCastHit hit;
    bool found = false;
    if (g_vehWorldOps.quickCastGatherNear && g_vehWorldOps.quickCastQueryCandidates) {
        // Gathers the candidates that the query then searches. SideProbe gathers none of its own,
        // so it depends on an earlier gather.
        g_vehWorldOps.quickCastGatherNear(&position, 20.0f, 2, model->GetChassis());
        found = g_vehWorldOps.quickCastQueryCandidates(&position, &look, 20.0f, &hit) != 0;
    }
    if (found) {
        VuVec r;
        model->GetVelocity(&r);
        if (hit.kind == 4 && hit.owner) r.SubAssign(LinearVelocity(hit.owner));
        if (Dot(r, forward) < -0.1f) {  // it draws away
            if (!(model->flags & WV_REVERSING_OUT)) avoidOffset = Lerp(avoidOffset, 0.0f, 0.01f);
            return;
        }
        if (Dot(hit.normal, forward) < -0.9f) {  // head on
            input->targetPoint = hit.point;
            input->nextPoint = hit.point;
            input->gainBlend = 1.0f;
            input->targetFlags |= DRIVE_TARGET_FULL_GAIN;
            // The cap shrinks to 0 at 10 m: at 20 m it is halved, at 15 m it is a quarter.
            input->speedCap *= ClampFloat((hit.distance - 10.0f) * 0.05f, 0.0f, 1.0f);
            return;
        }
        input->gainBlend = 1.0f;
        t = Dot(hit.normal, right) >= 0.0f ? -(hit.radius + 4.0f) : hit.radius + 4.0f;
    }
    // The rates are shares of the gap: held to 1 so that a long frame
    // cannot overshoot.
    const f32 rate = std::fabs(t) > std::fabs(avoidOffset) ? 10.0f * dt : 0.3f * dt;
    avoidOffset = Lerp(avoidOffset, t, ClampFloat(rate, 0.0f, 1.0f));
}

void DriveTarget::SideProbe(const VuMtx* flat) {
    if (!model || !flat || model->speed < 0.05f) return;
    const f32 s = model->steerInput > 2.0f ? 1.0f : model->steerInput < -2.0f ? -1.0f : 0.0f;
    if (std::fabs(s) < 0.001f || !g_vehWorldOps.quickCastQueryCandidates) return;
    const VuVec from = Row(*flat, 3).Add(Row(*flat, 2));
    const VuVec dir = Row(*flat, 0).Scale(s);
    VehCastHit hit;
    if (g_vehWorldOps.quickCastQueryCandidates(&from, &dir, 2.0f, &hit)) avoidOffset = std::fmax(-5.0f * s, avoidOffset);
}

// ---- self-righting, boost, ramming, bail-out ------------------------------------

void DDGroundVehicle::SelfRighting() {
    RigidBody* c = Chassis();
    // 1 when level and 0 on the side, so below 0.1 the vehicle leans more than about 84 degrees.
    const f32 upY = c->transform.m[5];
    const bool over = upY < 0.1f;
    wheeled.material.friction = over ? 2.0f : 0.25f;
    // A wreck or a held vehicle keeps the count it had. For others the count starts again as soon
    // as they reach 1 m/s or come upright, so the 2 s must be unbroken.
    if (!(flags & DDG_WRECK) && !physObj.IsHeld()) {
        if (wheeled.speed < 1.0f && over) upsideDownTime = (s16)(upsideDownTime + FrameTime256);
        else upsideDownTime = 0;
    }
    if (upsideDownTime <= kUpsideDownTicks) return;
    wheeled.material.friction = 1.0f;
    VuMtx m = VxMtxIdentity;
    const VuVec up(0.0f, 1.0f, 0.0f), forward = Row(c->transform, 2);
    VuVec right;
    right.Cross(up, forward);
    m.m[0] = right.x, m.m[1] = right.y, m.m[2] = right.z;
    m.m[4] = 0.0f, m.m[5] = 1.0f, m.m[6] = 0.0f;
    m.m[8] = forward.x, m.m[9] = forward.y, m.m[10] = forward.z;
    m.m[12] = c->transform.m[12], m.m[13] = c->transform.m[13], m.m[14] = c->transform.m[14];
    // Reset does more than place the vehicle: it also clears the boost and the drive input and
    // attaches the route afresh at this point.
    Reset(&m);
    upsideDownTime = 0;
}

void DDGroundVehicle::Boost() {
    // A speed scale an owner set lasts one frame.
    wheeled.SetPowerScale(1.0f);
    if (!IsPlayerDriven()) return;
    const f32 dt = GameFrameTime;
    const bool request = (input.controlFlags & DRIVE_REQUEST) != 0;
    const VuVec p = ChassisPosition();
    bool boosting = false;
    if (!g_boostLock && (request || boostHold > 0.0f) && !(boostCooldown > 0.0f)) {
        // Two things now bar the next boost: the lock, until the button is let go, and the
        // cool-down of 5 s.
        if (boostUsed >= 5.0f) {
            g_boostLock = true;
            boostCooldown = 5.0f;
        } else {
            boosting = true;
            if (request && !(flags2 & DDG2_BOOSTING)) {
                // A tap gives about a second of boost, since boostHold satisfies the test above
                // once the button is up. It is set only when a boost starts, so holding on does
                // not renew it.
                boostHold = 1.0f;
                SfxPlayAtPitched(sounds[DDG_SND_BOOST_START], &p, 1.0f, 1.0f);
            }
            flags2 |= DDG2_BOOSTING;
            input.controlFlags = (input.controlFlags & ~DRIVE_BRAKE) | DRIVE_ACCELERATE;
            wheeled.SetPowerScale(1.3f);
            boostUsed += dt;
            SfxPlayAtPitched(sounds[DDG_SND_BOOST_LOOP], &p, 1.0f, 1.0f);
            g_gameState.screenPulse[1] = 1.0f;
            g_gameState.screenPulse[2] = 0.05f;
        }
    }
    if (!boosting) {
        if (flags2 & DDG2_BOOSTING) SfxPlayAt(SFX_NITROEND, &p, 1.0f);
        flags2 &= (u8)~DDG2_BOOSTING;
    }
    if (!request) g_boostLock = false;
    // boostUsed recovers at half speed outside the cool-down, and that includes the time spent
    // boosting. A boost therefore uses up a net 0.5 each second, and a full 5 lasts about 10 s.
    if (boostCooldown > 0.0f) boostCooldown -= dt;
    else boostUsed = std::fmax(boostUsed - 0.5f * dt, 0.0f);
    if (boostHold > 0.0f) boostHold -= dt;
    if (boostUsed > 0.0f) HudSetGauge(ClampFloat(boostUsed * 0.2f, 0.0f, 1.0f));
    else if (boostCooldown > 0.0f) HudSetGauge(ClampFloat(boostCooldown * 0.2f, 0.0f, 1.0f));
}

void DDGroundVehicle::Ram() {
    const bool allowed = IsPlayerDriven() || (target.order.targetFlags & DRIVE_TARGET_FIXED_SLOWDOWN) ||
                         (target.flags & DT_RAM_ALLOWED);
    const bool pushing = (input.controlFlags & (DRIVE_ACTIVE | DRIVE_ACCELERATE)) == (DRIVE_ACTIVE | DRIVE_ACCELERATE) ||
                         wheeled.speed > kRamSpeed;
    if (!allowed || !pushing) return;
    RigidBody* own = Chassis();
    const VuMtx& m = own->transform;
    const VuVec right = Row(m, 0), up = Row(m, 1), forward = Row(m, 2), position = Row(m, 3);
    const VuVec& half = *wheeled.GetHalfExtents();
    const VuVec at = position.Add(forward.Scale(half.z + 2.5f));
    // Done for every vehicle that may push, while the shove below also needs DDG2_RAM, which
    // SetActive gives to the player's vehicle.
    if (g_shellWorld.unpinInRadius) g_shellWorld.unpinInRadius(&at, 1.5f);
    if (!(flags2 & DDG2_RAM)) return;
    const f32 share = ramShare / 256.0f, strength = ramStrength / 256.0f;
    const bool fast = (flags2 & DDG2_BOOSTING) || !IsPlayerDriven();
    RigidBody* bodies[64];
    const s32 n = PhysBodiesInRadius(at, 5.0f, bodies, 64);
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = bodies[i];
        if (!b || b == own || !b->geom) continue;
        VuVec q;
        b->geom->ClosestPoint(at, &q, 1e30f);
        const VuVec d = q.Sub(position);
        // The nearest point of the other body is tested against a box a little wider and higher
        // than the chassis and 2.5 longer at the nose. Negative forward distances count as 0, so
        // bodies alongside or behind pass the length test.
        if (std::fabs(Dot(d, right)) < half.x + 0.5f && std::fabs(Dot(d, up)) < half.y + 0.25f &&
            std::fmax(Dot(d, forward), 0.0f) < half.z + 2.5f)
            RamBody(own, b, share, strength, fast);
    }
}

// The share a of the push goes to the struck body, and the rammer loses the rest: at 0.75 they
// split it 75 to 25. The two masses play no part, as the velocities are changed directly. b scales
// the strength.
void RamBody(RigidBody* own, RigidBody* body, f32 a, f32 b, bool fast) {
    if (!own || !own->mass || !body || !body->mass) return;  // a body without mass cannot be pushed
    const VuVec v = LinearVelocity(own);
    f32 s = v.Length();
    if (s < 1.0f) return;
    const VuVec dir = v.Scale(1.0f / s);
    // Set after the direction is worked out, so a fast ram pushes as if at 30 m/s. k still comes
    // from the real closing speed.
    if (fast) s = 30.0f;
    const f32 c = Dot(v.Sub(LinearVelocity(body)), dir);
    // With b at 1, k is 0 at a closing speed of 2.5 miles per hour, 0.5 at 16.25 and 1 from 30 on.
    f32 k = (c * MPS_TO_MPH - 2.5f) * 0.036363635f * b;
    if (!(k > 0.0f)) return;
    k = std::fmin(k, 1.0f);
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec n;
    n.Cross(up, Row(body->transform, 3).Sub(Row(own->transform, 3)));
    n.Normalise();
    const f32 t = std::fmin(0.2f * std::fabs(Dot(n, Row(own->transform, 0))), 1.0f);
    const VuVec push = dir.Add(n.Scale(t)).Scale(k * s);
    VuVec lift(0.0f, 0.3f * s * k, 0.0f);
    VecClampLength(&lift, 5.0f);
    body->mass->linearVelocity.AddAssign(push.Scale(a));
    own->mass->linearVelocity.SubAssign(push.Scale(1.0f - a));
    body->mass->linearVelocity.AddAssign(lift.Scale(a));
    PhysObj* other = PhysBodyOwner(body);
    PhysObj* self = PhysBodyOwner(own);
    // A creature is also told of the shove, held to 10, through its own hook, and is not spun
    // below.
    if (other && other->kind == PHYSOBJ_KIND_CREATURE && other->owner && g_shellCreature.ramPush) {
        VuVec shove = push.Scale(a);
        VecClampLength(&shove, 10.0f);
        g_shellCreature.ramPush(other->owner, &shove);
    }
    if (g_vehWorldOps.clampBodySpeed) {
        g_vehWorldOps.clampBodySpeed(body, s);
        g_vehWorldOps.clampBodySpeed(own, s);
    }
    if (other) {
        other->impactSpeedMax = other->impactSpeedSum = c;
        other->flags1 |= PHYSOBJ_F1_DAMAGED;
        other->contact = reinterpret_cast<uintptr_t>(own);
    }
    if (!other || other->kind != PHYSOBJ_KIND_CREATURE) {
        body->mass->angularVelocity.AddAssign(n.Scale(-0.2f * k * s * a));
        PhysClampAngularSpeed(body, 10.0f);
    }
    if (!self || self->kind != PHYSOBJ_KIND_CREATURE) {
        own->mass->angularVelocity.AddAssign(n.Scale(0.2f * k * s * (1.0f - a)));
        PhysClampAngularSpeed(own, 10.0f);
    }
}

void DDGroundVehicle::BailOut() {
    if (IsPlayerDriven() || !g_spawnVehicleOccupants) return;
    if (driveType == DDRIVETYPE_AAGUN_ROCKETS || driveType == DDRIVETYPE_AAGUN_LASER ||
        driveType == DDRIVETYPE_AAGUN_BULLITS) {
        flags2 |= DDG2_PEDS_WARNED;
        return;
    }
    if (flags2 & DDG2_PEDS_WARNED) return;
    // UpdateWreck sets the burning stage at the end of an update, so the occupants get out one
    // update later. The other way out is the player holding this vehicle with a holdValue above
    // 0.1.
    bool leave = wreckStage == WRECK_BURNING;
    Creature* player = g_gameState.player;
    if (!leave && player && g_shellCreature.heldObject && g_shellCreature.heldObject(player) == &physObj)
        leave = g_shellCreature.holdValue && g_shellCreature.holdValue(player) > 0.1f;
    if (!leave) return;
    g_spawnVehicleOccupants(&Chassis()->transform, driveType, 1);
    flags2 |= DDG2_PEDS_WARNED;
}
