#pragma once
// A vehicle's weapon set made by its set-up index: the set from the pool,
// its weapons by the WEAPON_ name of that index, and the vehicle's update,
// draw and release callbacks that place, pose and free them. The vehicle's
// user word then names the set, so only an owner that keeps nothing of its
// own there (a drone) arms its vehicle this way.
#include "vx2api/vxcore/vxtypes.h"

class DDVehicle;
struct VehicleWeaponPool;
struct VehicleWeaponSet;

// Null for index -1, a null vehicle or pool, an unknown index or an empty pool.
VehicleWeaponSet* VehicleWeaponsCreate(VehicleWeaponPool* pool, DDVehicle* vehicle, s32 setupIndex);
// The same by WEAPON_ name, for vehicles armed by a mission rather than by
// their own set-up; null for a name of no set-up.
VehicleWeaponSet* VehicleWeaponSetAllocFor(VehicleWeaponPool* pool, DDVehicle* vehicle, const char* name);
// The weapons of a set that exist.
s32 VehicleWeaponsCount(const VehicleWeaponSet* set);
// Every weapon of the set tries a shot; whether one left.
bool VehicleWeaponsFire(VehicleWeaponSet* set);
