// Weapon sets by name (see vehicleweaponsetpool.h).
#include "game/vehicles/actors/vehicleweaponsetpool.h"

#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponscreate.h"
#include "vx2api/vxcore/vxstr.h"

VehicleWeaponSet* VehicleWeaponSetAlloc(VehicleWeaponPool* pool, const char* name) {
    if (!pool || !pool->sets || !pool->slots || !name || VehicleWeaponTypeFor(name, 0) < 0) return nullptr;
    VehicleWeaponSet* set = pool->AllocSet();
    if (!set) return nullptr;
    int k = 0;
    for (int nth = 0; nth < 4 && k < VEHICLE_WEAPONS_PER_SET; ++nth) {
        const s32 type = VehicleWeaponTypeFor(name, nth);
        if (type < 0) continue;
        const s32 slot = pool->Alloc(type);
        if (slot == VEHICLE_WEAPON_NONE) break;
        set->weapons[k++] = pool->Get(slot);
    }
    return set;
}

VehicleWeaponSet* VehicleWeaponSetAllocFor(VehicleWeaponPool* pool, DDVehicle* vehicle, const char* name) {
    for (s32 i = 0; const char* n = VehicleWeaponSetupName(i); ++i)
        if (VxStrICmp(n, name) == 0) return VehicleWeaponsCreate(pool, vehicle, i);
    return nullptr;
}
