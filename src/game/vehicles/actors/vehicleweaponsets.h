#pragma once
// The vehicle weapon sets by kind: what each weapon component kind (the
// WEAPON_ names of the level-local blocks and of the robots' flying forms)
// holds, built from the vehicle weapon pool. Sets are taken by the robots'
// air forms, by managed vehicles and by mission vehicles; a kind of -1, a
// kind past the table, or a pool without a free set gives none.
#include "game/vehicles/actors/vehicleweapon.h"

constexpr s32 VEHICLE_WEAPON_SET_KINDS = 24;

// Fills a set per its kind: the five pointers cleared first, then the
// kind's weapons from the pool with their mount offsets; kinds 24 and above
// build nothing. The number of weapons built.
u32 VehicleWeaponSetBuild(VehicleWeaponSet* set, s32 kind);
class DDVehicle;

// The first free set of the pool, marked used and built; null for kind -1
// or no free set.
VehicleWeaponSet* VehicleWeaponSetTake(VehicleWeaponPool* pool, s32 kind);
// A set of the kind taken for a vehicle and carried by it: the vehicle's
// update places its weapons every frame, its draw poses them and its
// release gives the set back. Null for kind -1, no vehicle or no free set.
VehicleWeaponSet* VehicleWeaponSetAttach(VehicleWeaponPool* pool, DDVehicle* vehicle, s32 kind);
// The set a vehicle carries; null for none.
VehicleWeaponSet* VehicleWeaponSetOf(const DDVehicle* vehicle);
// The vehicle's update step for its set: each weapon's disabled bit
// follows the vehicle's wreck, and it is placed with the vehicle's body
// matrix, its model matrix (a ground vehicle's) and its motion as anchor.
void VehicleWeaponSetPlaceOn(VehicleWeaponSet* set, const DDVehicle* vehicle);
// Forgets which vehicle carries which set: a level's vehicles and sets go
// with it (the Vehicles module calls it as a level's modules are made).
void VehicleWeaponSetsForget();
