#pragma once
// VehicleForm: one of the vehicle-form slots that give a robot its vehicle
// form. The form binds a creature to the direct-drive vehicle it turns into;
// while that vehicle is active it is the creature's active body, and the
// creature's accessors answer from it.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class DDVehicle;
class RigidBody;
struct PhysObj;

constexpr int VEHICLE_FORMS_MAX = 32;
constexpr u8 VEHICLE_FORM_KEEP_SAFE_POSITION = 0x2;  // flags: the creature's safe position is not refreshed

struct VehicleForm {
    u8 used = 0;
    u8 active = 0;
    s32 kind = 0;
    Creature* creature = nullptr;
    DDVehicle* vehicle = nullptr;
    s32 vehicleIndex = -1;
    VuMtx modelMatrix = VxMtxIdentity;
    u8 flags = 0;

    // Of the form's vehicle; identity, the origin, 0 or null without one.
    VuMtx GetMatrix() const;
    VuVec GetPosition() const;
    f32 GetSpeed() const;
    void GetVelocity(VuVec* out) const;
    PhysObj* GetPhysObj() const;
    RigidBody* GetBody() const;
    bool IsActive() const;
    bool IsWrecked() const;
};
