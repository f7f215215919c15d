#pragma once
// A direct-drive vehicle for tests of its users (robots, missions) that
// need no physics world: a ground vehicle record bound to a body of the
// test's own, switched on or off and wrecked by hand.
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"

struct TestVehicle {
    DDGroundVehicle ground;
    DDVehicle vehicle;
    PhysObj& record = ground.physObj;

    explicit TestVehicle(RigidBody* body = nullptr) { Bind(body); }
    void Bind(RigidBody* body) {
        ground.wheeled.chassis.body = body;
        ground.flags |= DDG_CREATED;
        vehicle.ground = &ground;
        vehicle.flags |= DDV_CREATED;
    }
    void SetActive(bool on) { ground.flags = on ? (u8)(ground.flags | DDG_ACTIVE) : (u8)(ground.flags & ~DDG_ACTIVE); }
    void SetWrecked(bool on) { ground.flags = on ? (u8)(ground.flags | DDG_WRECK) : (u8)(ground.flags & ~DDG_WRECK); }
};
