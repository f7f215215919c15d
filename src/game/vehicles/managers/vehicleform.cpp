#include "game/vehicles/managers/vehicleform.h"

#include "game/vehicles/actors/ddvehicle.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

VuMtx VehicleForm::GetMatrix() const {
    if (!vehicle || !vehicle->body) return VxMtxIdentity;
    return vehicle->body->transform;
}

VuVec VehicleForm::GetPosition() const { return vehicle ? vehicle->GetPosition() : VuVec(0.0f, 0.0f, 0.0f); }

f32 VehicleForm::GetSpeed() const { return vehicle ? vehicle->speed : 0.0f; }

void VehicleForm::GetVelocity(VuVec* out) const {
    if (vehicle) vehicle->GetVelocity(out);
    else *out = VuVec(0.0f, 0.0f, 0.0f);
}

PhysObj* VehicleForm::GetPhysObj() const { return vehicle ? vehicle->GetPhysObj() : nullptr; }

RigidBody* VehicleForm::GetBody() const { return vehicle ? vehicle->body : nullptr; }

bool VehicleForm::IsActive() const { return vehicle && vehicle->IsActive(); }

bool VehicleForm::IsWrecked() const { return vehicle && vehicle->IsWrecked(); }
