#pragma once
// DDVehicle: a direct-drive vehicle, as far as a robot's vehicle form reaches
// it: its body, its physics-object record, its speed and whether it is
// switched on in the world. The drive models fill these; the robots read
// them through their vehicle form (managers/vehicleform.h).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
struct PhysObj;

constexpr u8 DDVEHICLE_WRECKED = 0x80;  // flags: switched off for good

class DDVehicle {
public:
    u8 flags = 0;
    s32 driveType = -1;
    RigidBody* body = nullptr;    // the ground vehicle's or the aircraft's body
    PhysObj* physObj = nullptr;   // the record of that body
    f32 speed = 0.0f;             // metres per second
    u8 active = 0;                // switched on in the world

    PhysObj* GetPhysObj() const { return physObj; }
    VuVec GetPosition() const;    // the body's; the origin without one
    void GetVelocity(VuVec* out) const;  // the body's linear velocity; 0 without mass
    bool IsActive() const { return active != 0; }
    bool IsWrecked() const { return !active && (flags & DDVEHICLE_WRECKED) != 0; }
};
