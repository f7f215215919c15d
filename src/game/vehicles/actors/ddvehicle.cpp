// ddvehicle: the accessors of a direct-drive vehicle (ddvehicle.h): the air
// vehicle first, else the ground vehicle; a record with neither answers as
// a vehicle that is off, with no body.
#include "game/vehicles/actors/ddvehicle.h"

#include <cmath>

#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/shell/creatureshooks.h"
#include "game/world/records/effectids.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

// Forwards the calls on one vehicle record to whichever machine it holds, an aircraft first and a
// ground vehicle otherwise. Position, matrix, velocity and collision group go through the body
// that GetBody finds, and energy goes through GetPhysObj, so those two lookups decide what a
// record with neither machine answers. Route goals, stop requests and the horn act on a ground
// vehicle alone, and an aircraft passes them by. The last function stands apart: it reads a
// robot's state word to tell whether its vehicle form is to be drawn.
bool DDVehicle::IsActive() const {
    if (air) return air->active != 0;
    return ground && ground->IsActive();
}

bool DDVehicle::HasWreckFlag() const {
    if (air) return (air->aircraft.flags2 & AC2_WRECKED) != 0;
    return ground && (ground->flags & DDG_WRECK) != 0;
}

RigidBody* DDVehicle::GetBody() const {
    if (air) return air->aircraft.body;
    return ground ? ground->Chassis() : nullptr;
}

const f32* DDVehicle::GetPosition() const {
    const RigidBody* b = GetBody();
    // Points into the body's own transform rather than at a copy, so it must not be kept longer
    // than the body.
    return b ? &b->transform.m[12] : nullptr;
}

const VuMtx* DDVehicle::GetMatrix() const {
    const RigidBody* b = GetBody();
    return b ? &b->GetTransform() : nullptr;
}

PhysObj* DDVehicle::GetPhysObj() const {
    if (air) return &air->aircraft.physObj;
    return ground ? &ground->physObj : nullptr;
}

f32 DDVehicle::GetEnergy() const {
    const PhysObj* o = GetPhysObj();
    return o ? o->energy : 0.0f;
}

void DDVehicle::SetEnergy(f32 energy) {
    if (PhysObj* o = GetPhysObj()) o->SetEnergy(energy);
}

u32 DDVehicle::GetDriveType() const {
    if (air) return air->aircraft.driveType;
    return ground ? ground->driveType : DDRIVETYPE_INVALID;
}

void DDVehicle::GetVelocity(VuVec* out) const {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    const RigidBody* b = GetBody();
    if (b && b->mass) *out = VuVec(b->mass->linearVelocity.x, b->mass->linearVelocity.y, b->mass->linearVelocity.z);
}

void DDVehicle::SetSpeedScale(f32 scale) {
    // An infinite or NaN scale is dropped here and the earlier scale stays in force.
    if (!std::isfinite(scale)) return;
    if (air) air->aircraft.state.speedMultiplier = scale;
    else if (ground) ground->wheeled.SetPowerScale(scale);
}

// The group of the body's collision shape, for a ground or an air vehicle
// alike; a group the physics kit has not is refused by its shape.
void DDVehicle::SetCollisionGroup(u16 group) {
    RigidBody* b = GetBody();
    if (b && b->geom) b->geom->SetGroup((int)group);
}

void DDVehicle::SetRouteGoal(const VuVec* point) {
    if (air || !ground || !point) return;
    DriveTarget& t = ground->target;
    t.goalPoint = *point;
    // A new goal also turns the probe back on if it had been switched off, and the route follower
    // is told to heed the lights.
    t.flags = (u8)((t.flags | DT_GOAL_GIVEN) & ~DT_PROBE_OFF);
    t.route.follower.flags |= ROUTE_FOLLOW_LIGHTS;
}

void DDVehicle::SetAltTargetKind(bool on) {
    if (air) {
        u8& f = air->aircraft.flags3;
        f = on ? (u8)(f | AC3_NO_QUICKCAST) : (u8)(f & ~AC3_NO_QUICKCAST);
        return;
    }
    if (!ground) return;
    ground->flags2 = on ? (u8)(ground->flags2 | DDG2_QUICKCAST_KIND2) : (u8)(ground->flags2 & ~DDG2_QUICKCAST_KIND2);
}

void DDVehicle::RequestStop(bool on) {
    if (air || !ground) return;
    ground->flags = on ? (u8)(ground->flags | DDG_STOP_REQUESTED) : (u8)(ground->flags & ~DDG_STOP_REQUESTED);
}

void DDVehicle::AddToScene() {
    if (air) air->aircraft.AddToScene();
    else if (ground) ground->wheeled.AddToScene(PhysWorldGet());
}

void DDVehicle::Reset(const VuMtx* matrix) {
    if (air) air->Reset(matrix);
    else if (ground) ground->Reset(matrix);
}

void DDVehicle::ResetAt(const f32* position) {
    if (!position) return;
    if (air) air->ResetAt(position);
    else if (ground) ground->ResetAt(position);
}

void DDVehicle::DriveTo(const VuVec* point, f32 speed, u32 flagWord, f32 secondSpeed) {
    const f32* at = GetPosition();
    // Without a body there is no position to take the direction from, so the order is dropped.
    // From (0, 0, 0) to a point at (30, 0, 40) the direction is (0.6, 0, 0.8) and the look point
    // (30.6, 0, 40.8).
    if (!point || !at) return;
    // A look point one unit on beyond the point, away from the vehicle.
    VuVec d(point->x - at[0], point->y - at[1], point->z - at[2]);
    d.Normalise();
    const VuVec look = point->Add(d);
    if (air) air->aircraft.SetDriveTarget(point, &look, speed, secondSpeed);  // no flag word for aircraft
    else if (ground) ground->SetDriveTarget(point, &look, speed, flagWord, secondSpeed);
}

void DDVehicle::PlayHorn() {
    if (!air && ground) ground->PlayHorn(1.0f);
}

void DDVehicle::SetActive(bool on, bool playerDriven) {
    if (air) air->SetActive(on, playerDriven);
    else if (ground) ground->SetActive(on, playerDriven);
}

bool VehicleFormOwnerShows(Creature* owner) {
    // With no owner or no hook the word is 0 and the answer is false. Otherwise bit 18 must be set
    // and bits 6 to 8 must read 0 or 3: 0x400C0 passes, while 0x40040 fails because the field
    // reads 1.
    const u32 word = owner && g_shellCreature.flagWord ? g_shellCreature.flagWord(owner) : 0u;
    const u32 state = word & 0x1c0u;
    return (word & 0x40000u) && (state == 0 || state == (3u << 6));
}
