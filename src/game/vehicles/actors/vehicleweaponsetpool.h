#pragma once
// Weapon sets by WEAPON_ name from the level's pool, for owners that are no
// vehicle (a bombardment that fires from nowhere) and for vehicles armed
// by a mission rather than by their own set-up.
#include "vx2api/vxcore/vxtypes.h"

class DDVehicle;
struct VehicleWeaponPool;
struct VehicleWeaponSet;

// A free set holding the weapons of that name; null outside a level, for an
// unknown name or a full pool.
VehicleWeaponSet* VehicleWeaponSetAlloc(VehicleWeaponPool* pool, const char* name);
// The same set attached to a vehicle, placed and posed by its callbacks.
VehicleWeaponSet* VehicleWeaponSetAllocFor(VehicleWeaponPool* pool, DDVehicle* vehicle, const char* name);
