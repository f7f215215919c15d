#include "game/vehicles/actors/ddvehicle.h"

#include "gameapi/rigosdk/entities/rigidbody.h"

VuVec DDVehicle::GetPosition() const {
    if (!body) return VuVec(0.0f, 0.0f, 0.0f);
    return VuVec(body->transform.m[12], body->transform.m[13], body->transform.m[14]);
}

void DDVehicle::GetVelocity(VuVec* out) const {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    if (body && body->mass) {
        out->x = body->mass->linearVelocity.x;
        out->y = body->mass->linearVelocity.y;
        out->z = body->mass->linearVelocity.z;
    }
}
