// The creature record's accessors (creature.h): each answers for the active
// body, the vehicle of the vehicle form while that vehicle is active, else
// the robot. The record and its body (creaturebody.cpp) are one concept in
// two files.
#include "game/creatures/base/creature.h"

#include <cmath>

#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

Creature* NamedRobotTable[NAMED_ROBOTS] = {};
CreatureSetStateFunc g_creatureSetState = nullptr;

void CreatureSetState(Creature* c, s32 state, CreatureStateCallback callback) {
    if (!c) return;
    // An installed handler takes over the whole change, so stateNumber is not written here.
    // Without one, only the number is stored and the callback is dropped uncalled.
    if (g_creatureSetState) {
        g_creatureSetState(c, state, callback);
        return;
    }
    c->stateNumber = state;
}

// Selector 1 picks the second form only if there is one; any other case gives the first, which may
// be null, so callers must check.
VehicleForm* CreatureGetVehicleForm(const Creature* c) {
    if (c->vehicleFormSelector == 1 && c->vehicleForm2) return c->vehicleForm2;
    return c->vehicleForm1;
}

void CreatureSelectVehicleForm(Creature* c, s32 selector) { c->vehicleFormSelector = selector; }

void CreatureSetTimedValue(Creature* c, f32 value) {
    if (!c) return;
    c->vehicleActionValue = value;
    // Zero or a negative value replaces the stored value but leaves the time of an earlier
    // positive call as it stands.
    if (value > 0.0f) c->vehicleActionTime = 10.0f;
}

s32 CreatureGetVehicleFormSelector(const Creature* c) { return c->vehicleFormSelector; }

// A true answer also means that CreatureGetVehicleForm is not null, which is why the accessors
// below use its result unchecked once this has passed.
bool CreatureVehicleActive(const Creature* c) {
    if (!(c->flags & CREATURE_HAS_VEHICLE_FORM)) return false;
    const VehicleForm* f = CreatureGetVehicleForm(c);
    return f && f->IsActive();
}

VuMtx CreatureGetMatrix(const Creature* c) {
    if (CreatureVehicleActive(c)) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        // An active vehicle that has no body yet falls through to the robot's matrix.
        if (f->GetBody()) return f->GetMatrix();
    }
    return c->body.matrix;
}

VuVec CreatureGetPosition(const Creature* c) {
    const VuMtx m = CreatureGetMatrix(c);
    // Elements 12 to 14 of the matrix hold its translation.
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

VuVec CreatureBodyOrigin(const Creature* c) {
    return VuVec(c->body.matrix.m[12], c->body.matrix.m[13], c->body.matrix.m[14]);
}

RigidBody* CreatureGetBody(const Creature* c) {
    if (CreatureVehicleActive(c)) {
        if (RigidBody* b = CreatureGetVehicleForm(c)->GetBody()) return b;
    }
    return c->body.rigidBody();
}

PhysObj* CreatureGetPhysObj(Creature* c) {
    if (CreatureVehicleActive(c)) {
        if (PhysObj* o = CreatureGetVehicleForm(c)->GetPhysObj()) return o;
    }
    // The robot's record is embedded in the creature, so the result is never null.
    return &c->body.physObj;
}

f32 CreatureGetRadius(const Creature* c) {
    if (CreatureVehicleActive(c)) {
        if (const PhysObj* o = CreatureGetVehicleForm(c)->GetPhysObj()) return o->radius;
    }
    return c->body.radius;
}

static VuVec RobotVelocity(const Creature* c) {
    const RigidBody* b = c->body.rigidBody();
    // A robot without a rigid body or mass record counts as standing still.
    if (!b || !b->mass) return VuVec(0.0f, 0.0f, 0.0f);
    return VuVec(b->mass->linearVelocity.x, b->mass->linearVelocity.y, b->mass->linearVelocity.z);
}

f32 CreatureGetSpeed(const Creature* c) {
    if (CreatureVehicleActive(c)) return CreatureGetVehicleForm(c)->GetSpeed();
    const VuVec v = RobotVelocity(c);
    // Height is left out for the robot: a velocity of (3, -20, 4) gives a speed of 5.
    return std::sqrt(v.x * v.x + v.z * v.z);
}

VuVec CreatureGetVelocity(const Creature* c) {
    if (CreatureVehicleActive(c)) {
        VuVec v;
        CreatureGetVehicleForm(c)->GetVelocity(&v);
        return v;
    }
    return RobotVelocity(c);
}

// The record that holds the energy: the vehicle form's while the creature is
// in vehicle form (even when the vehicle reports itself off) or while its
// vehicle is active.
static PhysObj* EnergyRecord(Creature* c) {
    if (c->flags & CREATURE_HAS_VEHICLE_FORM) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        if (f && ((c->flags & CREATURE_VEHICLE_FORM) || f->IsActive())) {
            if (PhysObj* o = f->GetPhysObj()) return o;
        }
    }
    return &c->body.physObj;
}

f32 CreatureGetEnergy(Creature* c) { return EnergyRecord(c)->energy; }

void CreatureSetEnergy(Creature* c, f32 energy) { EnergyRecord(c)->SetEnergy(energy); }

void CreatureSetEnergyAllForms(Creature* c, f32 energy) {
    c->body.physObj.SetEnergy(energy);
    if (!(c->flags & CREATURE_HAS_VEHICLE_FORM)) return;
    if (const VehicleForm* f = CreatureGetVehicleForm(c)) {
        // Passes on what the robot's record holds after its own SetEnergy, not the argument, so
        // both are given the same figure. Only the currently selected vehicle form is reached.
        if (PhysObj* o = f->GetPhysObj()) o->SetEnergy(c->body.physObj.energy);
    }
}

void CreatureRefillEnergy(Creature* c) { CreatureSetEnergyAllForms(c, c->maxEnergy); }

f32 CreatureGetEnergyFraction(Creature* c) {
    const f32 e = CreatureGetEnergy(c);
    // The test on maxEnergy prevents a division by zero. The result is not clamped: 25 of 100
    // gives 0.25, and 150 of 100 would give 1.5.
    if (e == 0.0f || c->maxEnergy == 0.0f) return 0.0f;
    return e / c->maxEnergy;
}

bool CreatureIsClimbing(const Creature* c) { return (c->flags & CREATURE_CLIMBING) != 0; }

// Tests the behaviour bit 0x4000, not CREATURE_CREATED_AS_PLAYER, so the answer follows who is
// driven now.
bool CreatureIsPlayer(const Creature* c) { return (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) != 0; }

bool CreatureIsAirborne(const Creature* c) { return (c->airFlags & CREATURE_AIRBORNE) != 0; }
