#include "game/vehicles/managers/vehicleform.h"

#include "game/vehicles/actors/ddvehicle.h"

VuMtx VehicleForm::GetMatrix() const {
    const VuMtx* m = vehicle ? vehicle->GetMatrix() : nullptr;
    return m ? *m : VxMtxIdentity;
}

VuVec VehicleForm::GetPosition() const {
    const f32* p = vehicle ? vehicle->GetPosition() : nullptr;
    return p ? VuVec(p[0], p[1], p[2]) : VuVec(0.0f, 0.0f, 0.0f);
}

f32 VehicleForm::GetSpeed() const {
    VuVec v;
    GetVelocity(&v);
    return v.Length();
}

void VehicleForm::GetVelocity(VuVec* out) const {
    if (vehicle) vehicle->GetVelocity(out);
    else *out = VuVec(0.0f, 0.0f, 0.0f);
}

PhysObj* VehicleForm::GetPhysObj() const { return vehicle ? vehicle->GetPhysObj() : nullptr; }

RigidBody* VehicleForm::GetBody() const { return vehicle ? vehicle->GetBody() : nullptr; }

bool VehicleForm::IsActive() const { return vehicle && vehicle->IsActive(); }

bool VehicleForm::IsWrecked() const { return vehicle && vehicle->IsWrecked(); }
