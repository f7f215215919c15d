#pragma once
// Weapon sets by WEAPON_ name from the level's pool, also for owners that
// are no vehicle (a bombardment that fires from nowhere).
#include "vx2api/vxcore/vxtypes.h"

struct VehicleWeaponPool;
struct VehicleWeaponSet;

// A free set holding the weapons of that name (none for a name of none);
// null outside a level or when the pool is full.
VehicleWeaponSet* VehicleWeaponSetAlloc(VehicleWeaponPool* pool, const char* name);
