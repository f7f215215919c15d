// ddvehicle: the accessors of a direct-drive vehicle (ddvehicle.h). The air
// vehicles are not built yet: a record without a ground vehicle answers as
// a vehicle that is off, with no body.
#include "game/vehicles/actors/ddvehicle.h"

#include <cmath>

#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

bool DDVehicle::IsActive() const { return ground && ground->IsActive(); }

bool DDVehicle::HasWreckFlag() const { return ground && (ground->flags & DDG_WRECK) != 0; }

RigidBody* DDVehicle::GetBody() const { return ground ? ground->Chassis() : nullptr; }

const f32* DDVehicle::GetPosition() const {
    const RigidBody* b = GetBody();
    return b ? &b->transform.m[12] : nullptr;
}

const VuMtx* DDVehicle::GetMatrix() const {
    const RigidBody* b = GetBody();
    return b ? &b->GetTransform() : nullptr;
}

PhysObj* DDVehicle::GetPhysObj() const { return ground ? &ground->physObj : nullptr; }

f32 DDVehicle::GetEnergy() const { return ground ? ground->physObj.energy : 0.0f; }

void DDVehicle::SetEnergy(f32 energy) {
    if (ground) ground->physObj.SetEnergy(energy);
}

u32 DDVehicle::GetDriveType() const { return ground ? ground->driveType : DDRIVETYPE_INVALID; }

void DDVehicle::GetVelocity(VuVec* out) const {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    const RigidBody* b = GetBody();
    if (b && b->mass) *out = VuVec(b->mass->linearVelocity.x, b->mass->linearVelocity.y, b->mass->linearVelocity.z);
}

void DDVehicle::SetSpeedScale(f32 scale) {
    if (!std::isfinite(scale)) return;
    if (ground) ground->wheeled.SetPowerScale(scale);
}

void DDVehicle::SetCollisionGroup(u16 group) {
    if (ground) ground->shapeGroupWord = group;
}

void DDVehicle::SetRouteGoal(const VuVec* point) {
    if (!ground || !point) return;
    DriveTarget& t = ground->target;
    t.goalPoint = *point;
    t.flags = (u8)((t.flags | DT_GOAL_GIVEN) & ~DT_PROBE_OFF);
    t.route.follower.flags |= ROUTE_FOLLOW_LIGHTS;
}

void DDVehicle::SetAltTargetKind(bool on) {
    if (!ground) return;
    ground->flags2 = on ? (u8)(ground->flags2 | DDG2_QUICKCAST_KIND2) : (u8)(ground->flags2 & ~DDG2_QUICKCAST_KIND2);
}

void DDVehicle::RequestStop(bool on) {
    if (!ground) return;
    ground->flags = on ? (u8)(ground->flags | DDG_STOP_REQUESTED) : (u8)(ground->flags & ~DDG_STOP_REQUESTED);
}

void DDVehicle::AddToScene() {
    if (ground) ground->wheeled.AddToScene(PhysWorldGet());
}

void DDVehicle::Reset(const VuMtx* matrix) {
    if (ground) ground->Reset(matrix);
}

void DDVehicle::ResetAt(const f32* position) {
    if (ground && position) ground->ResetAt(position);
}

void DDVehicle::DriveTo(const VuVec* point, f32 speed, u32 flagWord, f32 secondSpeed) {
    const f32* at = GetPosition();
    if (!point || !at) return;
    // A look point one unit on beyond the point, away from the vehicle.
    VuVec d(point->x - at[0], point->y - at[1], point->z - at[2]);
    d.Normalise();
    const VuVec look = point->Add(d);
    if (ground) ground->SetDriveTarget(point, &look, speed, flagWord, secondSpeed);
}

void DDVehicle::PlayHorn() {
    if (ground) ground->PlayHorn(1.0f);
}

void DDVehicle::SetActive(bool on, bool playerDriven) {
    if (ground) ground->SetActive(on, playerDriven);
}
