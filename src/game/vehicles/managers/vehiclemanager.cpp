// vehiclemanager: the managed vehicles' state machine, the patrols, the
// response and traffic sets and the chase places (see vehiclemanager.h).
#include "game/vehicles/managers/vehiclemanager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelmodule.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/playview.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweaponsets.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/routenetwork.h"
#include "game/vehicles/base/tyremarks.h"
#include "game/vehicles/base/vehworld.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "game/vehicles/managers/tyremarkdraw.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physquery.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

// Runs the vehicles kept around the player: patrols bound to splines, and response and traffic
// vehicles drawn from level tables and placed on the road network. Process first copies the player
// into g_player, then steps patrols, response and traffic in that order, so the step functions
// must not run before that copy. A vehicle's flags and state choose its step, which either sets a
// drive target or, out of physics range, moves a bare matrix. Sets remove a vehicle in two stages:
// it is marked MV_LEAVING, and a later pass releases it. Chase places, chasing counts and the last
// rammer are shared through the manager. Steering helpers for ground vehicles, which shift or
// replace their target points, stand beside it.
VehicleManager* g_vehicleManager = nullptr;

namespace {

constexpr u32 kDebugVehiclesOff = 0x80;  // debug bit: patrols and response vehicles off, top level used
constexpr u32 kDriveFlagsChase = 14;
// As a setting this value is not a level of its own: ChooseLevel replaces it with the current gabi
// level.
constexpr s32 kLevelFollowMeter = 11;
constexpr s32 kDebugLevel = 10;
constexpr u32 kPlayerFlagTransforming = CREATURE_TRANSFORMING;
constexpr u32 kPlayerFlagVehicle = CREATURE_VEHICLE_FORM;

// What the managed vehicles read of the player this frame.
struct PlayerView {
    // Stays false without a player, a position hook or a successful position read. ChaseStartTest
    // and PlaceOnRoute check it before using the position.
    bool present = false;
    VuVec position;
    u32 flags = 0;
    f32 speed = 0.0f;
    // Read from its own hook, independently of the flag word, so it is combined with InVehicle()
    // before it decides anything.
    bool airForm = false;
    VuMtx matrix = VxMtxIdentity;

    bool InVehicle() const { return (flags & kPlayerFlagVehicle) != 0; }
    bool InGroundVehicle() const { return InVehicle() && !airForm; }
};

// One snapshot for the whole frame, so that all vehicles are measured against the same player
// position.
PlayerView g_player;

constexpr u16 kStaticGroups = 1;       // the static world's shape group (0)
constexpr f32 kClearLineSlack = 1.0f;  // a hit this near the player is the player
constexpr f32 kLampOccluderRadius = 3.0f;

void ReadPlayer() {
    // Cleared first, so that a failed read leaves no flags or position from the previous frame.
    g_player = PlayerView();
    Creature* c = g_gameState.player;
    const ShellCreatureHooks& h = g_shellCreature;
    VxVec p;
    if (!c || !h.position || !h.position(c, &p)) return;
    g_player.present = true;
    g_player.position = VuVec::FromVxVec(p);
    // The remaining hooks are optional; a missing one leaves a neutral value (no flags, no speed,
    // not an aircraft).
    g_player.flags = h.flagWord ? h.flagWord(c) : 0u;
    g_player.speed = h.speed ? h.speed(c) : 0.0f;
    g_player.airForm = h.vehicleFormIsAircraft && h.vehicleFormIsAircraft(c);
    // Without a matrix hook the frame has identity axes at the player's position, so chase places
    // then lie along the world axes.
    if (h.worldMatrix) h.worldMatrix(c, &g_player.matrix);
    else g_player.matrix.SetTranslation(p);
}

// Adds in 32 bits and clamps to 0..65535, so a chase's stateTime stops at about 256 seconds
// instead of wrapping to 0. The ticks come first here but second in Down16.
u16 Ticks16(s32 ticks, u16 value) {
    s32 v = (s32)value + ticks;
    return (u16)(v > 0xFFFF ? 0xFFFF : v < 0 ? 0 : v);
}

// Counts a timer down and holds at -32768, so a timer left running stays expired rather than
// wrapping to a positive value. It may pass zero: 3 less 5 ticks gives -2.
s16 Down16(s16 value, s32 ticks) {
    s32 v = (s32)value - ticks;
    return (s16)(v < -32768 ? -32768 : v);
}

// Clamps to a 16-bit word and drops the fraction. A delay of 2.5 seconds times 256 becomes 640
// ticks.
u16 RangeWord(f32 v) { return (u16)(v <= 0.0f ? 0 : v >= 65535.0f ? 65535 : (s32)v); }

VuVec Translation(const VuMtx& m) { return VuVec(m.m[12], m.m[13], m.m[14]); }

// An upright frame at p facing dir (rows right, up, forward, position).
void FrameFacing(const VuVec& p, VuVec dir, VuMtx* out) {
    // Flattened before normalising, so that a sloping direction turns the frame but does not tilt
    // it.
    dir.y = 0.0f;
    // A vertical or zero direction has nothing left once flattened; world +z then stands in, so
    // the cross product below has a usable axis.
    if (dir.Normalise() < 1e-6f) dir = VuVec(0.0f, 0.0f, 1.0f);
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec r;
    r.Cross(up, dir);
    r.Normalise();
    *out = VxMtxIdentity;
    out->SetRowX(r);
    out->SetRowY(up);
    out->SetRowZ(dir);
    out->SetTrans(p);
}

// Sends one order to whichever model the vehicle has. An aircraft takes no flags, so they only
// matter to a ground vehicle, and a vehicle not yet created is skipped.
void DriveTarget(ManagedVehicle* mv, const VuVec& target, const VuVec& look, f32 mph, u32 flags, f32 second) {
    DDVehicle* v = mv->vehicle;
    if (!v) return;
    if (v->air) v->air->aircraft.SetDriveTarget(&target, &look, mph, second);
    else if (v->ground) v->ground->SetDriveTarget(&target, &look, mph, flags, second);
}

void SwitchOff(ManagedVehicle* mv) {
    if (mv->vehicle) mv->vehicle->SetActive(false, false);
}

// The vehicle's Vehicles_DD slot goes back (the module releases it in its
// next second draw pass).
void Release(ManagedVehicle* mv) {
    // The index guards the hand-back, so a second call finds MANAGED_NONE and does not touch the
    // slot again. A chase place is not freed here; callers see to that.
    if (mv->vehicleIndex != MANAGED_NONE) {
        // Must come before mv->vehicle is cleared below, since SwitchOff works through that
        // pointer.
        SwitchOff(mv);
        if (g_vehiclesDD) g_vehiclesDD->SetUntargetable(mv->vehicleIndex);
        mv->vehicleIndex = MANAGED_NONE;
    }
    mv->vehicle = nullptr;
    mv->weapons = nullptr;  // the vehicle's release gave the set back
    mv->flags &= (u8)~MV_ALIVE;
}

// Writes the configured score, energy and side scalars into the physics object. It runs at
// creation and again after each reset in PlaceAlive.
void ApplyDamageModel(ManagedVehicle* mv) {
    PhysObj* o = mv->vehicle ? mv->vehicle->GetPhysObj() : nullptr;
    if (!o) return;
    o->score = mv->score;
    // A block without a damage model leaves energy 0: the vehicle then keeps
    // its type's own energy rather than being wrecked as it is switched on.
    if (mv->damage.energy > 0.0f) o->SetEnergySideScalars(mv->damage.energy, mv->damage.spare, &mv->damage.scalars);
    else o->scalars = mv->damage.scalars;
}

// Gets a vehicle at mv->world and links it to the record. On failure vehicleIndex stays or becomes
// MANAGED_NONE, which is what lets RespawnPatrol try again later.
bool CreateVehicle(ManagedVehicle* mv) {
    if (!g_vehiclesDD || mv->driveType <= 0) return false;
    s32 index = g_vehiclesDD->CreateVehicle((u32)mv->driveType, &mv->world, false);
    if (index < 0) return false;
    mv->vehicleIndex = (u32)index;
    mv->vehicle = g_vehiclesDD->GetVehicle((u32)index);
    if (!mv->vehicle) {
        mv->vehicleIndex = MANAGED_NONE;
        return false;
    }
    if (mv->vehicle->air) mv->vehicle->air->aircraft.state.goalHeightOffset = (f32)mv->trackerHeight;
    // A weapon kind of -1 means unarmed; weapons then stays as it was, and FireWeapons leaves at
    // once on a null set.
    if (mv->weapon.kind != -1) mv->weapons = VehicleWeaponSetAttach(&g_vehicleWeapons, mv->vehicle, mv->weapon.kind);
    ApplyDamageModel(mv);
    return true;
}

// Nothing of the world between the vehicle and the target (what lies within
// a metre of the target is the target's own).
bool LineOfFireClear(const ManagedVehicle* mv, const VuVec& target) {
    RigoScene* scene = PhysWorldGet();
    const f32* p = mv->vehicle ? mv->vehicle->GetPosition() : nullptr;
    // With no scene or no position there is nothing to test against, and the shot is allowed.
    if (!scene || !p) return true;
    RigoRay ray{};
    ray.origin = VuVec(p[0], p[1], p[2]);
    const VuVec d = target.Sub(ray.origin);
    const f32 length = d.Length();
    // From past the vehicle's own body.
    constexpr f32 kClearOfBody = 3.0f;
    // Within 4 m the shot counts as clear: once the 3 m around the body are skipped, hardly any
    // ray is left. The test also keeps a zero length out of the division below.
    if (!(length > kClearOfBody + 1.0f)) return true;
    ray.direction = d.Scale(1.0f / length);
    ray.origin = ray.origin.Add(ray.direction.Scale(kClearOfBody));
    // Shortened by the same 3 m the origin moved, so the ray still ends at the target. For a
    // target 50 m away it is 47 m long, and a hit at 46 m or more counts as the target.
    ray.length = ray.fullLength = length - kClearOfBody;
    RigoRayHit hit{};
    const RigidBody* own = mv->vehicle->GetBody();
    const RigidBody* met = scene->RayCast(ray, &hit, RIGO_CAST_POINT, 0xFFFF);
    return !met || met == own || hit.distance >= ray.length - 1.0f;
}

// A chaser's weapons fire at the player's position, jittered, each time the
// reload runs out while rounds are left (0xFFFF never runs out).
void FireWeapons(ManagedVehicle* mv) {
    VehicleWeaponSet* set = mv->weapons;
    if (!set) return;
    WeaponComponent& w = mv->weapon;
    // Counts in seconds, unlike the tick timers, and keeps falling while the vehicle is out of
    // rounds or has no clear line.
    w.reloadTimer -= GameFrameTime;
    if (w.reloadTimer > 0.0f || w.roundsLeft == 0) return;
    const bool transforming = (g_player.flags & kPlayerFlagTransforming) != 0;
    // Full widths of the scatter box: up to 7.5 m to each side and 1.875 m up or down, or 20 m on
    // each axis while the player's transforming bit is set.
    const f32 xz = transforming ? 40.0f : 15.0f, y = transforming ? 40.0f : 3.75f;
    const VuVec target = g_player.position.Add(
        VuVec((VxRandFloat() - 0.5f) * xz, (VxRandFloat() - 0.5f) * y, (VxRandFloat() - 0.5f) * xz));
    // A blocked line leaves before the timer is reset and before a round is spent, so the next
    // frame tries again with a new jitter.
    if (!LineOfFireClear(mv, target)) return;
    // All weapons of the set fire together at one jittered point, and the whole salvo costs one
    // round.
    for (int i = 0; i < VEHICLE_WEAPONS_PER_SET; ++i) {
        if (!set->weapons[i]) continue;
        set->AimAt(i, target);
        set->Fire(i);
    }
    w.reloadTimer = w.reloadTime;
    if (w.roundsLeft != 0xFFFF) --w.roundsLeft;
}

// A physics body within radius of p, the vehicle's own left out.
bool BodyNear(const ManagedVehicle* mv, const VuVec& p, f32 radius) {
    // Eight entries are enough because the exact number does not matter: the first body that is
    // not the vehicle's own settles the answer.
    RigidBody* found[8];
    s32 n = PhysBodiesInRadius(p, radius, found, 8);
    RigidBody* own = mv->vehicle ? mv->vehicle->GetBody() : nullptr;
    for (s32 i = 0; i < n; ++i)
        if (found[i] != own) return true;
    return false;
}

// Gives 0 without a physics object; the placement tests then rest on their fixed margins alone.
f32 VehicleRadius(const ManagedVehicle* mv) {
    const PhysObj* o = mv->vehicle ? mv->vehicle->GetPhysObj() : nullptr;
    return o ? o->radius : 0.0f;
}

bool InView(const VuVec& p, f32 radius, f32 farDepth) { return g_gameState.SphereInView(&p, radius, 0.0f, farDepth); }

// Placed: reset at the world matrix, switched off and running again.
void PlaceAlive(ManagedVehicle* mv, u32 state) {
    // The caller must have a created vehicle, since the pointer is used unchecked here.
    mv->vehicle->Reset(&mv->world);
    ApplyDamageModel(mv);
    // The body starts inactive even when the player is close; PhysicsRangeStep switches it on once
    // the distance has been measured.
    SwitchOff(mv);
    mv->stateTime = 0;
    mv->state = state;
    // Both physics bits are cleared so that PhysicsRangeStep sees an off-to-on change and does its
    // start-up work. A bit left set would skip the activation.
    mv->flags = (u8)((mv->flags & ~(MV_LEAVING | MV_PHYSICS | MV_PHYSICS_WAS)) | MV_ALIVE);
    mv->weapon.reloadTimer = 0.0f;
    mv->weapon.roundsLeft = mv->weapon.rounds;
}

// Works from mv->world, the matrix left by the last update or by placement. It has to run before
// PhysicsRangeStep and the state step, which read these distances.
void MeasurePlayer(ManagedVehicle* mv) {
    const VuVec at = Translation(mv->world);
    mv->toPlayer = g_player.position.Sub(at);
    mv->distance = mv->toPlayer.Length();
    mv->flatDistance = std::sqrt(mv->toPlayer.x * mv->toPlayer.x + mv->toPlayer.z * mv->toPlayer.z);
    // Standing exactly on the player gives a zero direction instead of a division by zero.
    mv->dirToPlayer = mv->distance > 0.0f ? mv->toPlayer.Scale(1.0f / mv->distance) : VuVec(0.0f, 0.0f, 0.0f);
}

// Physics within range (20 m of hysteresis); traffic starts at half its
// top speed along its heading.
void PhysicsRangeStep(ManagedVehicle* mv) {
    const bool was = mv->PhysicsOn();
    // Keeps last frame's physics state for one frame; ResponseSetUpdate reads it on the frame
    // physics goes off.
    mv->flags = (u8)((mv->flags & ~MV_PHYSICS_WAS) | (was ? MV_PHYSICS_WAS : 0));
    bool on = was;
    // With a physicsRange of 100 the body switches on below 100 m and off only beyond 120 m, so a
    // player hovering at the limit does not toggle it each frame.
    if (!was && (f32)mv->physicsRange > mv->distance) on = true;
    else if (was && (f32)mv->physicsRange + 20.0f < mv->distance) on = false;
    if (on == was) return;
    mv->flags = (u8)(on ? (mv->flags | MV_PHYSICS) : (mv->flags & ~MV_PHYSICS));
    if (!on) {
        SwitchOff(mv);
        return;
    }
    // The vehicle may have moved as a bare matrix while off, so the body is first put at mv->world
    // and only then activated.
    mv->vehicle->Reset(&mv->world);
    mv->vehicle->SetActive(true, false);
    if (mv->kind == MV_KIND_TRAFFIC) {
        RigidBody* b = mv->vehicle->GetBody();
        if (b && b->mass) {
            // Elements 8 to 10 are the matrix's forward row. A car with a top speed of 20 m/s
            // starts at 10 m/s along it.
            const VuVec f(mv->world.m[8], mv->world.m[9], mv->world.m[10]);
            b->mass->linearVelocity = f.Scale(mv->maxSpeed * 0.5f);
        }
    }
}

bool PlayerAllowsChase(const VehicleManager* m) {
    // At level 0 a player in a ground vehicle is left alone, unless somebody is already chasing;
    // further vehicles may then join in.
    if (g_player.InGroundVehicle() && g_gameState.gabi.GetLevel() == 0 && m->ChasingCount() == 0) return false;
    // No new chase begins while the player is transforming and nearly standing still (under 1
    // m/s).
    if ((g_player.flags & kPlayerFlagTransforming) && g_player.speed < 1.0f) return false;
    return true;
}

// Moves a cruising vehicle into the chase once its physics is on and the player is within rangeOn.
// The chase place is not taken here but on the first ChaseInVehicle step.
void ChaseStartTest(VehicleManager* m, ManagedVehicle* mv) {
    if (!mv->PhysicsOn() || !g_player.present || mv->distance > (f32)mv->chase.rangeOn) return;
    if (!PlayerAllowsChase(m)) return;
    mv->state = MV_STATE_CHASE;
    mv->stateTime = 0;
    mv->chaseSlot = MANAGED_NONE;
}

// The point on the circle an air chaser flies around the player.
VuVec CirclePoint(const ManagedVehicle* mv) {
    // 182.04445 is 65536 / 360, turning degrees into angle units. Steps of 135 degrees spread the
    // eight remainders over eight bearings 45 degrees apart; driveType 2 gives 270 degrees, about
    // 49152 units. Aircraft of one type share a point.
    const VxAngle bearing = (VxAngle)(s32)((f32)((mv->driveType % 8) * 135) * 182.04445f);
    return g_player.position.Add(VuVec(VxAngSin(bearing) * 50.0f, 0.0f, VxAngCos(bearing) * 50.0f));
}

// The ground model's two speed limits, as the chases set them.
void GroundSpeedLimits(ManagedVehicle* mv, f32 nearLimit, f32 farLimit) {
    if (!mv->vehicle || !mv->vehicle->ground) return;
    mv->vehicle->ground->input.speedLimits[0] = nearLimit;
    mv->vehicle->ground->input.speedLimits[1] = farLimit;
}

// The player is not in a vehicle, so no chase place is used: aircraft hold a point 50 m out and
// look at the player, ground vehicles drive straight at the player.
void ChaseOnFoot(ManagedVehicle* mv) {
    if (mv->IsAir()) {
        DriveTarget(mv, CirclePoint(mv), g_player.position, 50.0f, kDriveFlagsChase, 50.0f);
        return;
    }
    // One metre beyond the target on the same line, so that target and look point do not coincide.
    const VuVec look = g_player.position.Add(mv->dirToPlayer);
    DriveTarget(mv, g_player.position, look, 50.0f, kDriveFlagsChase, 50.0f);
    // The near limit is 25 against a player standing still and 5 against one who moves.
    GroundSpeedLimits(mv, g_player.speed < 0.05f ? 25.0f : 5.0f, 25.0f);
}

void ChaseInVehicle(VehicleManager* m, ManagedVehicle* mv) {
    // Asked for again each frame while none is free. Until then the chaser aims at the player's
    // own position.
    if (mv->chaseSlot == MANAGED_NONE) mv->chaseSlot = m->TakeChasePlace(mv);
    VuVec target = g_player.position;
    if (mv->chaseSlot != MANAGED_NONE) {
        // The factor reaches 1 at about 13.4 m/s (30 mph) and is held at 0.5 from about 6.7 m/s
        // downwards, so the formation draws in around a slow player.
        f32 f = g_player.speed * 0.07458048f;
        f = f < 0.5f ? 0.5f : f > 1.0f ? 1.0f : f;
        VuVec o = ChasePlaceOffset(mv->chaseSlot);
        // Adds up to 10 m of lead. Place 0 (-3.75, 15) becomes (-3.75, 25) at factor 1 and
        // (-1.875, 12.5) at factor 0.5.
        o = VuVec(o.x * f, 0.0f, o.z * f + 10.0f * f);
        // The offset is in the player's frame, so the places turn with the player's heading.
        target = o.TransformedBy(g_player.matrix);
    }
    if (mv->IsAir()) {
        VuVec p = CirclePoint(mv);
        // Against a flying player the circle is raised by 20 m.
        if (g_player.airForm) p.y += 20.0f;
        const f32 mph = mv->maxSpeed * MPS_TO_MPH;
        DriveTarget(mv, p, g_player.position, mph, kDriveFlagsChase, mph);
        return;
    }
    // Runs from 0.2 for a standing player to 1 at 40 mph and above: (0 + 10) * 0.02 and (40 + 10)
    // * 0.02.
    f32 k = (g_player.speed * MPS_TO_MPH + 10.0f) * 0.02f;
    k = k < 0.0f ? 0.0f : k > 1.0f ? 1.0f : k;
    const f32 seconds = (f32)mv->stateTime / 256.0f;
    f32 ramp;
    // Equal or reversed times would divide by zero or run backwards; the ramp is then a plain step
    // at minTime.
    if (mv->chase.maxTime > mv->chase.minTime)
        ramp = (seconds - (f32)mv->chase.minTime) / (f32)(mv->chase.maxTime - mv->chase.minTime);
    else
        ramp = seconds >= (f32)mv->chase.minTime ? 1.0f : 0.0f;
    ramp = ramp < 0.0f ? 0.0f : ramp > 1.0f ? 1.0f : ramp;
    // Between 50 mph and 150 mph less the ramped spdLoss. With k = 1, ramp 0.5 and spdLoss 40 this
    // gives (150 - 20 - 50) + 50 = 130 mph; a standing player at ramp 0 gives 100 * 0.2 + 50 = 70.
    const f32 mph = (150.0f - ramp * (f32)mv->chase.spdLoss - 50.0f) * k + 50.0f;
    const VuVec look = target.Add(mv->dirToPlayer);
    DriveTarget(mv, target, look, mph, kDriveFlagsChase, mph);
    // Both limits shrink as the player speeds up: 8 and 20 for a standing player, 0 and 0 from 40
    // mph.
    GroundSpeedLimits(mv, 10.0f - 10.0f * k, 25.0f - 25.0f * k);
}

// Nothing of the static world (the ground, walls) between the chaser and
// the player, a metre up: a chaser never rams through a wall.
bool ClearLineToPlayer(const ManagedVehicle* mv) {
    const f32* p = mv->vehicle->GetPosition();
    // Without a position the ram is refused, the opposite of LineOfFireClear, which lets the shot
    // go.
    if (!p) return false;
    const VuVec from(p[0], p[1] + 1.0f, p[2]);
    VuVec dir = g_player.position.Add(VuVec(0.0f, 1.0f, 0.0f)).Sub(from);
    const f32 d = dir.Normalise();
    if (!(d > 0.0f)) return true;
    // Goes in as the full distance and is read back as the distance of the hit; a hit within
    // kClearLineSlack of the player still counts as clear.
    f32 length = d;
    return !PhysRayCastLength(from, dir, &length, kStaticGroups, 0) || length >= d - kClearLineSlack;
}

void RamTest(VehicleManager* m, ManagedVehicle* mv) {
    // The cooldown only falls while the vehicle is chasing, because ChaseStep is the caller. The
    // frame that brings it to zero does not ram yet.
    if (mv->ramCooldown > 0) {
        mv->ramCooldown = Down16(mv->ramCooldown, FrameTime256);
        return;
    }
    // Only ground chasers ram, only against a player in a ground vehicle, and only after the chase
    // has lasted MV_RAM_AFTER_TICKS.
    if (mv->IsAir() || !g_player.InGroundVehicle() || mv->stateTime < MV_RAM_AFTER_TICKS) return;
    if (mv->distance <= 10.0f || mv->distance >= 50.0f) return;
    const PhysObj* o = mv->vehicle->GetPhysObj();
    // TakeRammerTurn has to stay last: it records this vehicle as the last rammer, so calling it
    // before another test fails would use up the turn without a ram.
    if (!o || o->energy <= 100.0f || !ClearLineToPlayer(mv) || !m->TakeRammerTurn(mv)) return;
    mv->state = MV_STATE_RAM;
    mv->ramTimer = MV_RAM_TICKS;
}

void ChaseStep(VehicleManager* m, ManagedVehicle* mv) {
    const PhysObj* o = mv->vehicle->GetPhysObj();
    // A missing physics object counts as energy 0, which ends the chase wherever abortEnergy is
    // above zero.
    const f32 energy = o ? o->energy : 0.0f;
    // The flat distance is used, so height alone, as with an aircraft overhead, does not break the
    // chase off.
    if (mv->flatDistance > (f32)mv->chase.rangeOff || energy < (f32)mv->chase.abortEnergy) {
        // The place is given up before the state changes, so that another chaser can take it.
        m->FreeChasePlace(mv);
        mv->state = MV_STATE_RETURN;
        // A patrol heads back to where its spline begins. The route matrix is set to that goal as
        // well, because PatrolsUpdate measures the return against it.
        if (mv->kind == MV_KIND_PATROL && mv->path.IsBound()) {
            VuVec goal;
            mv->path.PositionAt(mv->splineStart, &goal);
            mv->vehicle->SetRouteGoal(&goal);
            mv->route = VxMtxIdentity;
            mv->route.SetTrans(goal);
        }
        return;
    }
    // Chase time advances only here, so a ram pauses it. It drives the speed ramp, the ram delay
    // and the blinking of the lights.
    mv->stateTime = Ticks16(FrameTime256, mv->stateTime);
    if (g_player.InVehicle()) ChaseInVehicle(m, mv);
    else ChaseOnFoot(mv);
    FireWeapons(mv);
    // Comes last: a vehicle that turns to ramming here has still been driven and has fired as a
    // chaser this frame.
    RamTest(m, mv);
}

void RamStep(ManagedVehicle* mv) {
    mv->ramTimer = Down16(mv->ramTimer, FrameTime256);
    const PhysObj* o = mv->vehicle->GetPhysObj();
    // More than 10 in this sum ends the ram early, as does the timer falling below zero.
    const f32 hurt = o ? o->damageThisFrame + o->work[0] : 0.0f;
    if (hurt <= 10.0f && mv->ramTimer >= 0) {
        // The target lies 100 m beyond the player along the line measured this frame, so the
        // vehicle drives through the player's position instead of stopping at it.
        const VuVec target = g_player.position.Add(mv->dirToPlayer.Scale(100.0f));
        const VuVec look = g_player.position.Add(mv->dirToPlayer.Scale(500.0f));
        DriveTarget(mv, target, look, 150.0f, kDriveFlagsChase, 150.0f);
        GroundSpeedLimits(mv, 0.0f, 0.0f);
        return;
    }
    mv->ramTimer = 0;
    // Set on both ways out, so the next ram waits for the cooldown even after one cut short by
    // damage.
    mv->ramCooldown = MV_RAM_COOLDOWN_TICKS;
    mv->state = g_player.InVehicle() ? MV_STATE_CHASE : MV_STATE_RETURN;
}

void CruiseSpline(VehicleManager* m, ManagedVehicle* mv) {
    if (!mv->path.IsBound()) return;
    mv->path.MatrixAt(mv->splinePos, &mv->route);
    // Looks 50 m further along the spline than the target, which gives the heading to take there.
    mv->path.PositionAt(mv->splinePos + 50.0f, &mv->look);
    const VuVec target = Translation(mv->route);
    // The target point waits for the vehicle: it moves on only while the vehicle is within 15 m of
    // it, or within 25 m for top speeds of 25 m/s and more.
    const f32 ahead = mv->maxSpeed < 25.0f ? 15.0f : 25.0f;
    if (Dist(target, Translation(mv->world)) < ahead) {
        // The point runs 10 m/s faster than the vehicle's top speed, so it can stay ahead until
        // the distance test holds it.
        mv->splinePos += (mv->maxSpeed + 10.0f) * GameFrameTime;
        // Wraps round at the end, so the patrol loops: at a length of 1000, position 1003 becomes
        // 3. An empty path is kept out of fmod.
        if (mv->path.totalLength > 0.0f) mv->splinePos = std::fmod(mv->splinePos, mv->path.totalLength);
    }
    // Without physics nothing needs steering; PatrolsUpdate then puts the vehicle straight onto
    // the route matrix.
    if (mv->PhysicsOn()) {
        if (mv->IsAir()) mv->vehicle->air->aircraft.state.goalHeightOffset = (f32)mv->trackerHeight;
        const f32 mph = mv->maxSpeed * MPS_TO_MPH;
        DriveTarget(mv, target, mv->look, mph, mv->aiFlags, mph);
    }
    ChaseStartTest(m, mv);
}

void DriveToPoint(ManagedVehicle* mv) {
    const VuVec target = Translation(mv->route);
    mv->vehicle->DriveTo(&target, 150.0f, kDriveFlagsChase, 150.0f);
    PhysObj* o = mv->vehicle->GetPhysObj();
    // Any positive work[0] ends the drive: the energy goes to -1 and the state to wrecked.
    if (o && o->work[0] > 0.0f) {
        o->SetEnergy(-1.0f);
        mv->state = MV_STATE_WRECKED;
    }
}

// Out of physics range a ground vehicle is only a matrix on the roads: its
// route cursor tracks ahead of the route matrix, which moves toward the
// cursor's near point at the vehicle's top speed (half the turn a frame);
// the body is placed with it, and drawn without physics while it is in
// view within its draw range.
void RouteMoveWithoutPhysics(ManagedVehicle* mv, DDGroundVehicle* g) {
    RouteFollower& f = g->target.route.follower;
    const VuVec at = Translation(mv->route);
    f32 nearDist, farDist;
    // The two tracking distances depend on top speed, so a faster vehicle's cursor can run at a
    // different lead.
    RouteTrackDistances(mv->maxSpeed, &nearDist, &farDist);
    f.Track(&at, nearDist, farDist, nullptr);
    VuMtx goal;
    FrameFacing(f.toPoint, f.toPoint.Sub(at), &goal);
    const VuMtx from = mv->route;
    VuMtxBlend(&mv->route, &goal, &from, 0.5f, GameFrameTime * mv->maxSpeed);
    // World, route and chassis are kept equal, so that when physics comes back the reset starts
    // from the place last shown.
    mv->world = mv->route;
    if (RigidBody* c = g->Chassis()) c->transform = mv->route;
    const VxVec p = Translation(mv->route);
    if (InViewDepthRange(&p, 0.0f, (f32)mv->drawRange)) g->flags2 |= DDG2_DRAW_INACTIVE;
}

// Route driving of response and traffic vehicles; false when the vehicle
// went too far and now leaves.
bool RouteDrive(ManagedVehicle* mv) {
    DDVehicle* v = mv->vehicle;
    if (DDGroundVehicle* g = v->ground) {
        // Set again each frame. In the traffic set KnockOutTest runs after this and clears it for
        // as long as a knocked car has to stand.
        g->flags |= DDG_AI_DRIVING;
        g->target.flags &= (u8)~DT_ORDER_GIVEN;
        g->target.overrideSpeed = 0.0f;
    }
    // The drop distance is the outer edge of the spawn band. The vehicle is only marked here; the
    // set's update releases it on a later pass.
    if (mv->distance > (f32)mv->spawnRangeMax) {
        SwitchOff(mv);
        mv->flags = (u8)((mv->flags & ~MV_ALIVE) | MV_LEAVING);
        return false;
    }
    // An aircraft has no counterpart to this and is not moved while its physics is off.
    if (!mv->PhysicsOn() && v->ground) RouteMoveWithoutPhysics(mv, v->ground);
    return true;
}

void RespawnPatrol(ManagedVehicle* mv) {
    mv->splinePos = mv->splineStart;
    // Loaded before anything can fail, so a vehicle that could not be created waits the full
    // delay, while a blocked spot below waits only MV_RETRY_TICKS.
    mv->respawnTimer = (s16)mv->spawnDelay;
    if (mv->path.IsBound()) mv->path.MatrixAt(mv->splineStart, &mv->route);
    mv->world = mv->route;
    // The vehicle is created at its first spawn and reused for later ones, as a wrecked patrol
    // keeps its index.
    if (mv->vehicleIndex == MANAGED_NONE && !CreateVehicle(mv)) return;
    const VuVec at = Translation(mv->world);
    // Needs a clear radius of twice the vehicle's own plus 5 m (11 m for a radius of 3), and a
    // spot out of view, so that it does not appear before the player's eyes.
    if (BodyNear(mv, at, 2.0f * VehicleRadius(mv) + 5.0f) || InView(at, 3.0f, (f32)mv->spawnRangeMax)) {
        mv->respawnTimer = MV_RETRY_TICKS;
        return;
    }
    PlaceAlive(mv, MV_STATE_CRUISE_SPLINE);
}

// A node of the route network in the band around the player, out of sight
// and clear of bodies (and, for traffic, of other traffic); false leaves
// the vehicle to retry in half a second.
bool PlaceOnRoute(VehicleManager* m, VehicleSet* set, ManagedVehicle* mv, f32 inner, f32 outer, f32 farDepth) {
    if (!g_player.present) return false;
    RouteNetwork::NodesInBand(1, &g_player.position, inner, outer, 0);
    u16 count = 0;
    RouteNode** nodes = RouteNetwork::GetResults(1, &count, 0);
    if (!nodes || count == 0) return false;
    // The counter moves on with each try, so a retry after a blocked node looks at the next one.
    // The modulo keeps it in range as the number of nodes changes.
    const RouteNode* n = nodes[set->nodeCounter % count];
    set->nodeCounter = (u8)(set->nodeCounter + 1);
    VuVec p, d(0.0f, 0.0f, 1.0f);
    if (!RouteNetwork::NodePosition(1, n, &p, 0)) return false;
    RouteNetwork::NodeDirection(1, n, &d, 0);
    if (set == &m->traffic) {
        // Traffic keeps 30 m from other living cars of its set; 900 is the square of that
        // distance.
        for (u32 i = 0; i < set->activeCount; ++i) {
            const ManagedVehicle* o = set->active[i];
            if (o != mv && o->Alive() && DistSq(Translation(o->world), p) < 900.0f) return false;
        }
    }
    if (InView(p, 10.0f, farDepth)) return false;
    const f32 r = VehicleRadius(mv);
    if (BodyNear(mv, p, set == &m->traffic ? 2.0f * r : 2.0f * r + 5.0f)) return false;
    // Raises a response vehicle by its configured height; SpawnFromLevel sets this to 0 for
    // traffic.
    p.y += (f32)mv->trackerHeight;
    FrameFacing(p, d, &mv->world);
    // Movement without physics starts from the route matrix, so it must begin at the same place.
    mv->route = mv->world;
    // Read by CountDownAndPlace, which allows one placement per set and frame.
    set->placedThisFrame = 1;
    return true;
}

// A vehicle of a set waiting to be placed: its timer runs down (not below
// -1) and, once negative, it tries a place on the roads unless the set
// placed one this frame; a failed try waits half a second.
void CountDownAndPlace(VehicleManager* m, VehicleSet* set, ManagedVehicle* mv, f32 inner, f32 outer, f32 farDepth) {
    mv->respawnTimer = Down16(mv->respawnTimer, FrameTime256);
    if (mv->respawnTimer < -1) mv->respawnTimer = -1;
    // Zero still waits; only a negative timer tries. A vehicle held back by another's placement
    // stays at -1 and tries again next frame.
    if (mv->respawnTimer >= 0 || set->placedThisFrame) return;
    if (PlaceOnRoute(m, set, mv, inner, outer, farDepth)) {
        PlaceAlive(mv, MV_STATE_CRUISE_ROUTE);
        mv->respawnTimer = (s16)mv->spawnDelay;
    } else {
        mv->respawnTimer = MV_RETRY_TICKS;
    }
}

// The level record a set uses this frame.
VehicleLevel* ChooseLevel(int table, s32 setting, bool debugApplies) {
    // A setting is normally the level itself. Callers decide whether the debug bit applies: the
    // response set passes true, traffic false. The result may be null, and callers check for it.
    s32 level = setting;
    if (debugApplies && (g_levelState.debugBits & kDebugVehiclesOff)) level = kDebugLevel;
    else if (setting == kLevelFollowMeter) level = g_gameState.gabi.GetLevel();
    return VehicleLevelGet(table, level);
}

void RefillBagIfChanged(VehicleSet* set, const VehicleLevel* level, s32 setting) {
    // Makes all configurations of the new level drawable, or none without a level. Indices still
    // on the road may be drawn again; GiveBack ignores them if they are already in the bag.
    if (g_gameState.gabi.LevelChanged() || setting != set->levelSeen) set->bag.Fill(level ? level->count : 0u);
    set->levelSeen = setting;
}

void RemoveFromSet(VehicleSet* set, ManagedVehicle* mv) {
    Release(mv);
    // Clearing MV_CREATED is what frees the slot for SpawnFromLevel.
    mv->flags &= (u8)~(MV_CREATED | MV_ALIVE | MV_LEAVING);
    set->bag.GiveBack(mv->configIndex);
    for (u32 i = 0; i < set->activeCount; ++i) {
        if (set->active[i] != mv) continue;
        // The last entry fills the gap, so the order changes. Call this only outside a loop over
        // active, as the set updates do.
        set->active[i] = set->active[--set->activeCount];
        set->active[set->activeCount] = nullptr;
        return;
    }
}

void ClearSet(VehicleSet* set) {
    // Empties the whole set at once, without the leaving stage. spawnedCount is not touched;
    // TrafficSetClear zeroes it itself.
    for (u32 i = 0; i < set->activeCount; ++i) {
        Release(set->active[i]);
        set->active[i]->flags = 0;
        set->active[i] = nullptr;
    }
    set->activeCount = 0;
    set->chasingCount = 0;
}

// Fills a free slot from the drawn configuration; null when the level, the
// bag or the slots give nothing or no vehicle could be made.
ManagedVehicle* SpawnFromLevel(VehicleSet* set, const VehicleLevel* level, u8 kind) {
    if (!level || level->count == 0) return nullptr;
    // A drawn index stays out of the bag until the vehicle is removed, which keeps one
    // configuration from being picked twice between refills. The failures further down hand it
    // back.
    s32 drawn = set->bag.Draw();
    if (drawn < 0 || (u32)drawn >= level->count || !level->vehicles[drawn]) return nullptr;
    const VehicleConfig& c = *level->vehicles[drawn];
    ManagedVehicle* mv = nullptr;
    for (ManagedVehicle& s : set->slots)
        if (!(s.flags & MV_CREATED)) {
            mv = &s;
            break;
        }
    if (!mv) {
        set->bag.GiveBack((u32)drawn);
        return nullptr;
    }
    *mv = ManagedVehicle();
    mv->kind = kind;
    mv->driveType = c.driveType;
    mv->aiFlags = c.aiFlags;
    // Seconds in the configuration, ticks of 1/256 second in the vehicle.
    mv->spawnDelay = RangeWord(c.spawnDelay * 256.0f);
    mv->spawnRangeMin = RangeWord(c.spawnRangeMin);
    mv->spawnRangeMax = RangeWord(c.spawnRangeMax);
    // Configured in mph and kept in metres per second; the drive calls turn it back into mph.
    mv->maxSpeed = c.maxVelocity * MPH_TO_MPS;
    mv->physicsRange = RangeWord(c.physicsRange);
    mv->drawRange = RangeWord(c.drawRange);
    mv->weapon = c.weapon;
    mv->chase = c.chase;
    mv->damage = c.damage;
    mv->score = c.score;
    // Remembered so that RemoveFromSet can return this index to the bag.
    mv->configIndex = (u16)drawn;
    // The level at spawn time. A response vehicle breaks off its chase once the current level
    // differs from it.
    mv->meterLevel = (u16)g_gameState.gabi.GetLevel();
    mv->trackerHeight = kind == MV_KIND_RESPONSE ? (s16)c.trackerHeight : 0;
    mv->state = MV_STATE_CRUISE_ROUTE;
    if (mv->driveType == DDRIVETYPE_POLICECAR) {
        mv->lights[0] = ObjectSkinGet(ObjectSkinKindOf("POLICELIGHT_BLUE"));
        mv->lights[1] = ObjectSkinGet(ObjectSkinKindOf("POLICELIGHT_RED"));
    } else if (kind == MV_KIND_RESPONSE && mv->driveType == DDRIVETYPE_WARD9SUV) {
        // The order matters: ResponseSirenLights picks 0 or 2 for one half of a second, 1 or 3 for
        // the other, and 2 alone for its steady light.
        const char* const names[4] = {"W9SUV_SIREN_BLUE", "W9SUV_SIREN_RED", "W9SUV_HEADLIGHT_ON",
                                      "W9SUV_HEADLIGHT_OFF"};
        for (int i = 0; i < 4; ++i) mv->lights[i] = ObjectSkinGet(ObjectSkinKindOf(names[i]));
    }
    if (!CreateVehicle(mv)) {
        set->bag.GiveBack((u32)drawn);
        *mv = ManagedVehicle();
        return nullptr;
    }
    if (kind == MV_KIND_TRAFFIC)
        if (PhysObj* o = mv->vehicle->GetPhysObj()) o->serial = 0;
    // Created but not alive: the vehicle exists, and CountDownAndPlace still has to find it a
    // place on the roads.
    mv->flags = MV_CREATED;
    mv->respawnTimer = 2;
    set->active[set->activeCount++] = mv;
    return mv;
}

// The states response and traffic vehicles share.
void SetVehicleStates(VehicleManager* m, VehicleSet* set, ManagedVehicle* mv) {
    switch (mv->state) {
        case MV_STATE_CRUISE_SPLINE: CruiseSpline(m, mv); break;
        case MV_STATE_CHASE:
            ChaseStep(m, mv);
            // The state is tested again because ChaseStep may already have ended the chase or
            // started a ram.
            if (mv->kind == MV_KIND_RESPONSE && mv->state == MV_STATE_CHASE &&
                (s32)mv->meterLevel != g_gameState.gabi.GetLevel()) {
                m->FreeChasePlace(mv);
                mv->state = MV_STATE_RETURN;
            }
            break;
        case MV_STATE_RETURN:
            if (mv->kind == MV_KIND_RESPONSE) {
                // The goal is renewed each frame, 500 m off on both axes, about 707 m from the
                // player. The vehicle thus keeps driving away until RouteDrive finds it beyond its
                // range and marks it as leaving.
                const VuVec away = g_player.position.Add(VuVec(500.0f, 0.0f, 500.0f));
                mv->vehicle->SetRouteGoal(&away);
                RouteDrive(mv);
            }
            break;
        case MV_STATE_WRECKED: mv->vehicle->RequestStop(true); break;
        case MV_STATE_RAM: RamStep(mv); break;
        case MV_STATE_CRUISE_ROUTE:
            if (mv->IsAir() && mv->vehicle->air) mv->vehicle->air->aircraft.state.driveSpeed = mv->maxSpeed * MPS_TO_MPH;
            // RouteDrive has to come first: when it returns false the vehicle has just been
            // dropped and must not start a chase.
            if (RouteDrive(mv) && mv->kind == MV_KIND_RESPONSE) ChaseStartTest(m, mv);
            break;
        case MV_STATE_DRIVE_TO_POINT: DriveToPoint(mv); break;
        default: break;
    }
    (void)set;
}

// A chasing police car wails within range of the player (its samples asked
// for every frame it sounds, so that the loader keeps them) and, stopped,
// sounds its horn every 5 to 10 seconds.
void SirenAndHorn(ManagedVehicle* mv, f32 sirenRange) {
    if (mv->state != MV_STATE_CHASE || (g_player.InVehicle() && g_player.airForm)) return;
    // A stateTime of zero means the chase has not yet had a step, so the siren starts one step
    // later.
    if (mv->stateTime && mv->distance < sirenRange) {
        SfxRequest(SFX_POLICESIREN2);
        SfxRequest(SFX_POLICESIREN1);
        const VuVec at = Translation(mv->world);
        SfxPlayAtPitched(SFX_POLICESIREN1, &at, 1.0f, 1.0f);
    }
    if (!mv->vehicle->ground) return;
    // Runs down whether or not the car is moving, so a car that stops after the timer has expired
    // sounds its horn at once.
    mv->hornTimer = Down16(mv->hornTimer, FrameTime256);
    if (mv->hornTimer > 0) return;
    VuVec v;
    mv->vehicle->GetVelocity(&v);
    if (v.Length() >= 1.0f) return;
    mv->vehicle->PlayHorn();
    // A random value from 0 to 1 gives 1280 to 2560 ticks.
    mv->hornTimer = (s16)((VxRandFloat() + 1.0f) * 5.0f * 256.0f);
}

// A traffic car hit hard, or touched by the player, stands for 3 s.
void KnockOutTest(ManagedVehicle* mv) {
    PhysObj* o = mv->vehicle->GetPhysObj();
    // At zero the car is driving normally, and only a hard enough impact sum starts the timer;
    // standing begins on the next frame.
    if (mv->knockOut <= 0) {
        if (o && o->impactSpeedSum > 15.0f) mv->knockOut = MV_KNOCKOUT_TICKS;
        return;
    }
    mv->knockOut = Down16(mv->knockOut, FrameTime256);
    if (mv->vehicle->ground) {
        // Has to follow RouteDrive, which sets this flag each frame. When the timer has run out
        // the flag simply stays set and the car drives on.
        mv->vehicle->ground->flags &= (u8)~DDG_AI_DRIVING;
        mv->vehicle->RequestStop(false);
    }
}

}  // namespace

// False until a vehicle has been created, whatever the drive type.
bool ManagedVehicle::IsAir() const { return vehicle && vehicle->air; }

// ---- the shuffle bag -------------------------------------------------------------------

void ShuffleBag::Fill(u32 count) {
    // Capped at the number of slots, with 0xFF marking unused entries. A count of 3 gives 0, 1, 2
    // and then 0xFF.
    total = (u16)(count > (u32)VEHICLE_SET_SLOTS ? VEHICLE_SET_SLOTS : count);
    for (u32 i = 0; i < (u32)VEHICLE_SET_SLOTS; ++i) order[i] = i < total ? (u8)i : 0xFF;
    for (u32 i = 0; i < (u32)VEHICLE_SET_SLOTS; ++i) bag[i] = order[i];
    remaining = total;
}

// Takes a random entry and closes the gap: from 0, 1, 2, 3 a pick at position 1 returns 1 and
// leaves 0, 2, 3. An empty bag gives -1, which also keeps zero out of the modulo.
s32 ShuffleBag::Draw() {
    if (remaining == 0) return -1;
    u32 at = VxRand() % remaining;
    s32 v = bag[at];
    for (u32 i = at; i + 1 < remaining; ++i) bag[i] = bag[i + 1];
    bag[--remaining] = 0xFF;
    return v;
}

// An index from before a refill may be too large for the new level or already present; both are
// ignored, so the bag holds no duplicates and never more than total.
void ShuffleBag::GiveBack(u32 index) {
    if (index >= total || remaining >= total) return;
    for (u32 i = 0; i < remaining; ++i)
        if (bag[i] == index) return;
    bag[remaining++] = (u8)index;
}

// ---- chase places ----------------------------------------------------------------------

VuVec ChasePlaceOffset(u32 place) {
    static const f32 kOffsets[10][2] = {{-3.75f, 15.0f}, {-5.0f, 10.0f},  {-5.0f, 0.0f},   {-5.0f, -10.0f},
                                        {-5.0f, -15.0f}, {-7.5f, 15.0f},  {-10.0f, 10.0f}, {-10.0f, 0.0f},
                                        {-10.0f, -10.0f}, {-10.0f, -15.0f}};
    if (place >= (u32)CHASE_PLACES) return VuVec(0.0f, 0.0f, 0.0f);
    // The table holds only the left side; places from 10 up mirror it. Place 12 uses row 2, (-5,
    // 0), and becomes 5 m to the right.
    const f32* o = kOffsets[place % 10];
    return VuVec(place >= 10 ? -o[0] : o[0], 0.0f, o[1]);
}

// Enters the chaser in the table and returns the place, or MANAGED_NONE when all are taken. The
// caller must store the result in chaseSlot, or FreeChasePlace cannot find it.
u32 VehicleManager::TakeChasePlace(const ManagedVehicle* chaser) {
    // Left places are numbered below the right ones: the first free left
    // place wins while there is one.
    u32 place = MANAGED_NONE;
    for (u32 i = 0; i < (u32)CHASE_PLACES && place == MANAGED_NONE; ++i)
        if (!chasePlaces[i]) place = i;
    if (place != MANAGED_NONE) chasePlaces[place] = chaser;
    return place;
}

void VehicleManager::FreeChasePlace(ManagedVehicle* chaser) {
    // The owner is checked as well as the range, so a vehicle with an outdated slot number cannot
    // free a place that now belongs to another.
    if (chaser->chaseSlot < (u32)CHASE_PLACES && chasePlaces[chaser->chaseSlot] == chaser)
        chasePlaces[chaser->chaseSlot] = nullptr;
    chaser->chaseSlot = MANAGED_NONE;
}

bool VehicleManager::TakeRammerTurn(const ManagedVehicle* chaser) {
    if (!rammerEnabled) return false;
    // With two or more chasing, the same vehicle may not ram twice running; a lone chaser may.
    if (ChasingCount() >= 2 && lastRammer == chaser) return false;
    lastRammer = chaser;
    return true;
}

// ---- the module ------------------------------------------------------------------------

VehicleManager::VehicleManager() {
    type = QL_VEHICLESMANAGER;
    skipFlags |= 0x800;
    VehicleLevelsClear();
    response.enabled = 1;
    traffic.enabled = 1;
    g_vehicleManager = this;
}

VehicleManager::~VehicleManager() {
    // Cleared only if it still points here, so destroying an older manager does not cut off a
    // newer one.
    if (g_vehicleManager == this) g_vehicleManager = nullptr;
}

bool VehicleManager::AddPatrol(const PatrolConfig& c) {
    if (patrolCount >= (u32)PATROLS_MAX) return false;
    if (c.driveType <= 0 || VehiclesDDTypeNeed((u32)c.driveType) == 0) return false;
    ManagedVehicle* mv = &patrolSlots[patrolCount];
    *mv = ManagedVehicle();
    // The slot is already overwritten, but patrolCount rises only at the end, so a patrol that
    // fails here leaves its slot to the next one.
    if (!mv->path.InitByName(c.spline, 1, nullptr, 0)) return false;
    mv->kind = MV_KIND_PATROL;
    mv->driveType = c.driveType;
    mv->aiFlags = c.aiFlags;
    mv->splineStart = mv->splinePos = c.splineStart;
    mv->spawnDelay = RangeWord(c.spawnDelay * 256.0f);
    mv->maxSpeed = c.maxVelocity * MPH_TO_MPS;
    mv->physicsRange = RangeWord(c.physicsRange);
    mv->drawRange = RangeWord(c.drawRange);
    mv->weapon = c.weapon;
    mv->chase = c.chase;
    mv->damage = c.damage;
    mv->score = c.score;
    mv->trackerHeight = (s16)c.trackerHeight;
    if (mv->driveType == DDRIVETYPE_POLICECAR) {
        mv->lights[0] = ObjectSkinGet(ObjectSkinKindOf("POLICELIGHT_BLUE"));
        mv->lights[1] = ObjectSkinGet(ObjectSkinKindOf("POLICELIGHT_RED"));
    }
    mv->path.MatrixAt(mv->splineStart, &mv->world);
    mv->route = mv->world;
    // No vehicle is created yet; RespawnPatrol does that when the patrol first comes up for
    // placing.
    mv->flags = MV_CREATED;
    patrols[patrolCount++] = mv;
    return true;
}

void VehicleManager::PatrolsUpdate() {
    // Counted afresh while the loop runs. A ChasingCount() call from a step therefore sees the
    // patrols handled so far plus the response set's count from the last update.
    patrolsChasing = 0;
    patrolsAlive = 0;
    for (u32 i = 0; i < patrolCount; ++i) {
        ManagedVehicle* mv = patrols[i];
        if (mv->flags & MV_LEAVING) continue;
        if ((g_levelState.debugBits & kDebugVehiclesOff) || patrolMode == 1) {
            if (mv->Alive()) SwitchOff(mv);
            // The vehicle itself is kept, so patrols can be placed again without a new one once
            // this condition ends.
            mv->flags &= (u8)~(MV_ALIVE | MV_PHYSICS);
            continue;
        }
        if (!mv->Alive()) {
            mv->respawnTimer = Down16(mv->respawnTimer, FrameTime256);
            if (mv->respawnTimer < 0) RespawnPatrol(mv);
            // A patrol placed just now goes on through the rest of the step in the same frame.
            if (!mv->Alive()) continue;
        }
        ++patrolsAlive;
        // The wreck flag only changes the state, so the vehicle stops and stays in the world;
        // IsWrecked() below is what ends its life and starts the respawn delay.
        if (mv->vehicle->HasWreckFlag()) mv->state = MV_STATE_WRECKED;
        if (mv->vehicle->IsWrecked()) {
            FreeChasePlace(mv);
            mv->flags &= (u8)~(MV_ALIVE | MV_PHYSICS);
            mv->respawnTimer = (s16)mv->spawnDelay;
            continue;
        }
        MeasurePlayer(mv);
        // Runs before MeasurePlayer's distance reaches PhysicsRangeStep, so PhysicsOn() here is
        // still last frame's answer.
        if (mv->PhysicsOn() && mv->driveType == DDRIVETYPE_POLICECAR) SirenAndHorn(mv, 100.0f);
        PhysicsRangeStep(mv);
        switch (mv->state) {
            case MV_STATE_CRUISE_SPLINE: CruiseSpline(this, mv); break;
            case MV_STATE_CHASE: ChaseStep(this, mv); break;
            case MV_STATE_RETURN:
                if (!mv->PhysicsOn()) {
                    // Out of range there is no body to drive home, so the patrol is dropped and
                    // starts again at its spline's beginning after the delay.
                    mv->flags &= (u8)~MV_ALIVE;
                    mv->respawnTimer = (s16)mv->spawnDelay;
                    continue;
                }
                // Within 15 m of the return point (225 is its square) it cruises again. Aircraft
                // resume at once.
                if (mv->IsAir() || DistSq(Translation(mv->world), Translation(mv->route)) < 225.0f)
                    mv->state = MV_STATE_CRUISE_SPLINE;
                break;
            case MV_STATE_WRECKED: mv->vehicle->RequestStop(true); break;
            case MV_STATE_RAM: RamStep(mv); break;
            case MV_STATE_DRIVE_TO_POINT: DriveToPoint(mv); break;
            default: break;
        }
        if (mv->state == MV_STATE_CHASE || mv->state == MV_STATE_RAM) ++patrolsChasing;
        if (mv->PhysicsOn()) {
            if (const VuMtx* b = mv->vehicle->GetMatrix()) mv->world = *b;
        } else {
            // Without physics the vehicle is simply wherever the spline point is.
            mv->world = mv->route;
        }
    }
}

void VehicleManager::ResponseSetUpdate() {
    VehicleSet& s = response;
    if (!s.enabled) return;
    s.chasingCount = 0;
    s.placedThisFrame = 0;
    const s32 setting = g_vehicleTrafficSettings.responseLevel;
    VehicleLevel* level = ChooseLevel(VEH_TABLE_RESPONSE, setting, true);
    // Only the first leaving vehicle is kept here and removed after the loop, so one goes per
    // frame and active is not reordered while it is being walked.
    ManagedVehicle* leaving = nullptr;
    for (u32 i = 0; i < s.activeCount; ++i) {
        ManagedVehicle* mv = s.active[i];
        if (mv->flags & MV_LEAVING) {
            if (!leaving) leaving = mv;
            continue;
        }
        if (g_levelState.debugBits & kDebugVehiclesOff) {
            if (mv->Alive()) SwitchOff(mv);
            mv->flags = (u8)((mv->flags & ~MV_ALIVE) | MV_LEAVING);
            continue;
        }
        if (!mv->Alive()) {
            // The last value is how deep the view test reaches: aircraft must be out of view up to
            // 1000 m, ground vehicles only up to 50 m.
            CountDownAndPlace(this, &s, mv, mv->spawnRangeMin, mv->spawnRangeMax, mv->IsAir() ? 1000.0f : 50.0f);
            continue;
        }
        if (mv->vehicle->HasWreckFlag()) {
            // The state test makes this happen once per wreck. Losing an aircraft holds back new
            // response vehicles for at least 10 seconds, 2560 ticks.
            if (mv->IsAir() && mv->state != MV_STATE_WRECKED) ResponseSetAddCoolDown(10.0f);
            mv->state = MV_STATE_WRECKED;
        }
        if (mv->vehicle->IsWrecked()) {
            FreeChasePlace(mv);
            SwitchOff(mv);
            mv->flags = (u8)((mv->flags & ~MV_ALIVE) | MV_LEAVING);
            continue;
        }
        MeasurePlayer(mv);
        PhysicsRangeStep(mv);
        SetVehicleStates(this, &s, mv);
        if (mv->PhysicsOn()) {
            if (const VuMtx* b = mv->vehicle->GetMatrix()) mv->world = *b;
        } else if (!(mv->flags & MV_PHYSICS_WAS)) {
            // Skipped on the frame physics went off, when MV_PHYSICS_WAS is still set; world then
            // stays as the state step left it.
            mv->world = mv->route;
        }
        if (mv->state == MV_STATE_CHASE || mv->state == MV_STATE_RAM) ++s.chasingCount;
        if ((mv->driveType == DDRIVETYPE_POLICECAR && mv->PhysicsOn()) || mv->driveType == DDRIVETYPE_WARD9SUV) {
            const s32 id = LevelModuleId();
            // No siren or horn in levels 0, 14 and 16, nor for a vehicle without its first light.
            if (id != 0 && id != 14 && id != 16 && mv->lights[0]) SirenAndHorn(mv, 200.0f);
        }
    }
    // Has to come before the removal below, so that the returned index is checked against the new
    // level's bag.
    RefillBagIfChanged(&s, level, setting);
    if (leaving) {
        FreeChasePlace(leaving);
        RemoveFromSet(&s, leaving);
        return;
    }
    if (!level || s.activeCount >= level->limit) return;
    // The cooldown only runs while the set has room. Each attempt, successful or not, sets it to
    // at least 128 ticks, half a second.
    if (s.spawnCooldown < 1) {
        SpawnFromLevel(&s, level, MV_KIND_RESPONSE);
        if (s.spawnCooldown < 128) s.spawnCooldown = 128;
    } else {
        s.spawnCooldown = Down16(s.spawnCooldown, FrameTime256);
    }
}

void VehicleManager::TrafficSetUpdate() {
    VehicleSet& s = traffic;
    if (!s.enabled) return;
    s.placedThisFrame = 0;
    const s32 setting = g_vehicleTrafficSettings.trafficLevel;
    VehicleLevel* level = ChooseLevel(VEH_TABLE_TRAFFIC, setting, false);
    ManagedVehicle* leaving = nullptr;
    for (u32 i = 0; i < s.activeCount; ++i) {
        ManagedVehicle* mv = s.active[i];
        if (mv->flags & MV_LEAVING) {
            if (!leaving) leaving = mv;
            continue;
        }
        if (!mv->Alive()) {
            // While the set fills up, cars come nearer: within half the range.
            const bool filling = level && s.spawnedCount < level->limit;
            // With a range of 60 to 200 m, cars appear from 0 to 100 m while filling and from 60
            // to 200 m afterwards.
            const f32 inner = filling ? 0.0f : (f32)mv->spawnRangeMin;
            const f32 outer = filling ? (f32)mv->spawnRangeMax * 0.5f : (f32)mv->spawnRangeMax;
            CountDownAndPlace(this, &s, mv, inner, outer, 200.0f);
            continue;
        }
        if (mv->vehicle->HasWreckFlag()) mv->state = MV_STATE_WRECKED;
        if (mv->vehicle->IsWrecked()) {
            SwitchOff(mv);
            mv->flags = (u8)((mv->flags & ~MV_ALIVE) | MV_LEAVING);
            continue;
        }
        MeasurePlayer(mv);
        PhysicsRangeStep(mv);
        switch (mv->state) {
            case MV_STATE_CRUISE_SPLINE: CruiseSpline(this, mv); break;
            case MV_STATE_CHASE: ChaseStep(this, mv); break;
            case MV_STATE_WRECKED: mv->vehicle->RequestStop(true); break;
            case MV_STATE_RAM: RamStep(mv); break;
            case MV_STATE_CRUISE_ROUTE: RouteDrive(mv); break;
            case MV_STATE_DRIVE_TO_POINT: DriveToPoint(mv); break;
            default: break;
        }
        // RouteDrive may have dropped the car a moment ago, hence the Alive() test.
        if ((mv->state == MV_STATE_CRUISE_SPLINE || mv->state == MV_STATE_CRUISE_ROUTE) && mv->Alive()) KnockOutTest(mv);
        if (mv->PhysicsOn())
            if (const VuMtx* b = mv->vehicle->GetMatrix()) mv->world = *b;
    }
    RefillBagIfChanged(&s, level, setting);
    if (leaving) {
        RemoveFromSet(&s, leaving);
        return;
    }
    if (!level) return;
    // The level's limit, thinned by the population density.
    const f32 density = g_gameState.populationDensity;
    const f32 thinned = density >= 0.0f ? (f32)level->limit * density : 0.0f;
    // A limit of 10 at density 0.35 gives 3. Densities above 1 cannot exceed the level's limit,
    // and the comparison keeps values too large for 32 bits out of the cast.
    const u32 limit = std::min<u32>(level->limit, thinned < 4294967040.0f ? (u32)thinned : level->limit);
    if (s.activeCount < limit && s.activeCount < (u32)VEHICLE_SET_SLOTS)
        if (SpawnFromLevel(&s, level, MV_KIND_TRAFFIC)) ++s.spawnedCount;
}

void VehicleManager::ResponseSetRelease() {
    ClearSet(&response);
    // Unlike ResponseSetClear, this also stops the set's updates until enabled is set again.
    response.enabled = 0;
}
void VehicleManager::TrafficSetRelease() { ClearSet(&traffic); }
void VehicleManager::ResponseSetClear() { ClearSet(&response); }
void VehicleManager::TrafficSetClear() {
    ClearSet(&traffic);
    traffic.spawnedCount = 0;
}

void VehicleManager::ResponseSetAddCoolDown(f32 seconds) {
    const f32 t = seconds * 256.0f;
    // Clamped to what the 16-bit counter holds, about 128 seconds.
    const s16 ticks = (s16)(t > 32767.0f ? 32767 : t < 0.0f ? 0 : (s32)t);
    // Only ever lengthens the wait; a shorter request leaves the running cooldown alone.
    if (ticks > response.spawnCooldown) response.spawnCooldown = ticks;
}

u32 VehicleManager::ChasingCount() const {
    // Traffic is not part of this count, and an inactive manager reports none whatever the
    // counters hold.
    if (!active) return 0;
    return patrolsChasing + response.chasingCount;
}

void VehicleManager::AddQuickCast(const VehicleQuickCastEntry& entry) {
    // Entries beyond the limit are dropped. The list fills up until QuickCastPass or Reset empties
    // it.
    if (quickCastCount < (u32)QUICKCAST_ENTRIES_MAX) quickCasts[quickCastCount++] = entry;
}

void VehicleManagerAddQuickCast(const VehicleQuickCastEntry& entry) {
    if (g_vehicleManager) g_vehicleManager->AddQuickCast(entry);
}

void VehicleManagerClearTyreStrips() { g_tyreMarkStrips.Reset(); }

namespace {

// The chassis frame with its right and forward axes laid flat (forward made
// square to right again); false for a chassis standing on its nose.
bool FlatFrame(const RigidBody* chassis, VuMtx* out) {
    const VuMtx& m = chassis->transform;
    VuVec right(m.m[0], 0.0f, m.m[2]), forward(m.m[8], 0.0f, m.m[10]);
    const f32 rl = right.Length();
    if (!(rl > 1e-4f)) return false;
    right = right.Scale(1.0f / rl);
    // Flattening a tilted chassis leaves the two axes no longer square. The part of forward that
    // lies along right is taken out, and what remains is normalised.
    const f32 along = forward.x * right.x + forward.z * right.z;
    forward = VuVec(forward.x - right.x * along, 0.0f, forward.z - right.z * along);
    const f32 fl = forward.Length();
    if (!(fl > 1e-4f)) return false;
    forward = forward.Scale(1.0f / fl);
    *out = VxMtxIdentity;
    out->m[0] = right.x, out->m[2] = right.z;
    out->m[8] = forward.x, out->m[10] = forward.z;
    out->m[12] = m.m[12], out->m[13] = m.m[13], out->m[14] = m.m[14];
    return true;
}

// Moves a point sideways along the flat right axis, positive to the right, and leaves its height
// alone.
void Shift(VuVec* point, const VuMtx& flat, f32 by) {
    point->x += flat.m[0] * by;
    point->z += flat.m[2] * by;
}

}  // namespace

void GroundDriveApplyLateralOffset(::DriveTarget* t) {
    if (!t || !t->model || !t->input || (t->flags & DT_OFFSET_OFF)) return;
    const RigidBody* chassis = t->model->GetChassis();
    VuMtx flat;
    if (!chassis || !FlatFrame(chassis, &flat)) return;
    // Both calls come before avoidOffset is read, so whatever they change in it counts in the same
    // frame.
    t->AvoidAhead(&flat);
    t->SideProbe(&flat);
    // Both points move by the same amount, which keeps the direction from one to the other.
    Shift(&t->input->targetPoint, flat, t->avoidOffset);
    Shift(&t->input->nextPoint, flat, t->avoidOffset);
}

void GroundDriveObstacleProbe(::DriveTarget* t) {
    if (!t || !t->model || !t->input || (t->flags & DT_PROBE_OFF)) return;
    RigidBody* chassis = t->model->GetChassis();
    VuMtx flat;
    if (!chassis || !FlatFrame(chassis, &flat)) return;
    // Remembered before the flag is cleared. The early exits below thus forget the obstacle, while
    // a repeated hit can keep it.
    const bool seen = (t->flags2 & DT2_OBSTACLE_SEEN) != 0;
    t->flags2 &= (u8)~DT2_OBSTACLE_SEEN;
    // The cast starts behind the vehicle. With a half length of 2.5 m that is 7.5 m behind the
    // centre, so a hit at 20 m lies 12.5 m in front of it.
    const f32 back = 5.0f + t->model->GetHalfExtents()->z;
    const VuVec start(flat.m[12] - flat.m[8] * back, flat.m[13], flat.m[14] - flat.m[10] * back);
    VuVec dir(t->input->targetPoint.x - start.x, 0.0f, t->input->targetPoint.z - start.z);
    const f32 len = dir.Length();
    if (!(len > 1e-3f) || !g_vehWorldOps.quickCastGatherNear || !g_vehWorldOps.quickCastQueryCandidates) return;
    dir = dir.Scale(1.0f / len);
    g_vehWorldOps.quickCastGatherNear(&start, 50.0f, 16, chassis);
    VehCastHit hit;
    if (!g_vehWorldOps.quickCastQueryCandidates(&start, &dir, 50.0f, &hit)) return;
    // Recorded before the distance test, so hits too far away to matter are listed too.
    VehicleManagerAddQuickCast({start, hit.point, hit.owner, chassis});
    // A new obstacle counts only within 20 m; one seen last time is held out to the full 50 m of
    // the cast, which stops the target from flickering between the two.
    if (!(hit.distance < 20.0f) && !seen) return;
    t->flags2 |= DT2_OBSTACLE_SEEN;
    t->input->targetPoint = hit.point;
    t->input->nextPoint = hit.point;
    t->input->targetFlags |= DRIVE_TARGET_ARRIVE;
    // The new target is the obstacle itself, so the sideways offset from avoiding is dropped.
    t->avoidOffset = 0.0f;
}

void VehicleManager::ExitLevel(LevelRecord* record, int flag) {
    (void)record, (void)flag;
    // The vehicles must go back before the count is zeroed, since it is the only bound on the
    // patrol list.
    for (u32 i = 0; i < patrolCount; ++i) Release(patrols[i]);
    patrolCount = 0;
    ResponseSetRelease();
    TrafficSetRelease();
    for (auto& p : chasePlaces) p = nullptr;
}

void VehicleManager::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    if (!active) return;
    ReadPlayer();
    if (g_player.InVehicle()) VehicleCameraHeadingUpdate();
    // Patrols go first, so their new chasing count is in place when the response set decides on
    // chases and rams.
    PatrolsUpdate();
    ResponseSetUpdate();
    TrafficSetUpdate();
}

void VehicleManager::Draw() {
    if (!active) return;
    // The police lights of chasing patrols alternate every half second.
    for (u32 i = 0; i < patrolCount; ++i) {
        ManagedVehicle* mv = patrols[i];
        if (!mv->Alive() || mv->state != MV_STATE_CHASE || !mv->stateTime || !mv->lights[0] || !mv->lights[1]) continue;
        // Only on a car the frame drew, and not behind an occluder.
        const DDGroundVehicle* g = mv->vehicle ? mv->vehicle->ground : nullptr;
        if (!g || !(g->flags & DDG_VISIBLE)) continue;
        const VxVec centre{mv->world.m[12], mv->world.m[13], mv->world.m[14]};
        if (VxOccluderTestSphere(&centre, kLampOccluderRadius)) continue;
        // The fraction of the current second: a stateTime of 448 is 1.75 seconds, so the phase is
        // 0.75 and the second light shows.
        const f32 phase = std::fmod((f32)mv->stateTime / 256.0f, 1.0f);
        VuMtx m = mv->world;
        mv->lights[phase < 0.5f ? 0 : 1]->DrawNear(&m);
    }
    // The siren lights of the response set, at the body's frame.
    const s32 levelId = LevelModuleId();
    for (u32 i = 0; i < response.activeCount; ++i) {
        const ManagedVehicle* mv = response.active[i];
        if (!mv || !mv->Alive() || !mv->vehicle) continue;
        const VuMtx* body = mv->vehicle->GetMatrix();
        if (!body || !InView(Translation(*body), 3.0f, (f32)mv->drawRange)) continue;
        const LodModelSet* sets[2];
        const u32 n = ResponseSirenLights(mv, levelId, sets);
        for (u32 k = 0; k < n; ++k) {
            VuMtx m = *body;
            sets[k]->DrawNear(&m);
        }
    }
    // The skid marks of the player's vehicle.
    TyreMarkStripsDraw(g_tyreMarkStrips);
}

u32 ResponseSirenLights(const ManagedVehicle* mv, s32 levelId, const LodModelSet* out[2]) {
    out[0] = out[1] = nullptr;
    u32 n = 0;
    if (mv->state == MV_STATE_CHASE && mv->stateTime && !mv->IsAir()) {
        // At 320 ticks, 1.25 seconds, this is the first half: lights 1 and 3 are chosen, and 0 and
        // 2 in the second. A light that failed to load is left out, so the result may be fewer
        // than two.
        const bool firstHalf = std::fmod((f32)mv->stateTime / 256.0f, 1.0f) < 0.5f;
        for (int k : {firstHalf ? 1 : 0, firstHalf ? 3 : 2})
            if (mv->lights[k]) out[n++] = mv->lights[k];
    } else if ((levelId == 3 || levelId == 14 || levelId == 19) && mv->lights[2]) {
        // In these three levels a vehicle that is not chasing shows light 2 steadily.
        out[n++] = mv->lights[2];
    }
    return n;
}

void VehicleManager::Reset() {
    for (u32 i = 0; i < patrolCount; ++i) {
        Release(patrols[i]);
        // Patrols stay registered, unlike in ExitLevel. With the timer at zero, the next update
        // that counts it down tries to place them again from the start of their splines.
        patrols[i]->flags = MV_CREATED;
        patrols[i]->respawnTimer = 0;
    }
    ResponseSetClear();
    TrafficSetClear();
    quickCastCount = 0;
    // The table points at vehicles that have just been released, so it is emptied with them.
    for (auto& p : chasePlaces) p = nullptr;
}

void VehicleManager::QuickCastPass() { quickCastCount = 0; }

void VehicleManagerReset() {
    if (g_vehicleManager) g_vehicleManager->Reset();
}

u32 VehicleManagerChasingCount() { return g_vehicleManager ? g_vehicleManager->ChasingCount() : 0u; }

void VehicleManagerSetResponseLevel(s32 level) { VehicleSetResponseOverride(level); }

void VehicleManagerRegister() {
    ThingFactoryRegister(MODULE_VEHICLE_MANAGER, sizeof(VehicleManager),
                         [](void* memory, u8** cursor, u8** end, u32) -> thing* {
                             (void)cursor, (void)end;
                             // Built in memory supplied by the factory, which must hold at least
                             // the size registered above.
                             return new (memory) VehicleManager();
                         });
    VehConfigSetPatrolSink([](const PatrolConfig* c) {
        // Without a manager or a configuration the call passes silently; the warning is only for a
        // patrol that AddPatrol turned down.
        if (g_vehicleManager && c && !g_vehicleManager->AddPatrol(*c))
            VX_WARNING("PATROL %s: no vehicle of its type or no spline \"%s\"; the patrol is left out", c->name,
                       c->spline);
    });
}
