// Weapon sets by name (see vehicleweaponsetpool.h).
#include "game/vehicles/actors/vehicleweaponsetpool.h"

#include "game/vehicles/actors/vehicleweapon.h"

VehicleWeaponSet* VehicleWeaponSetAlloc(VehicleWeaponPool* pool, const char* name) {
    if (!pool || !name) return nullptr;
    VehicleWeaponSet* set = pool->AllocSet();
    if (!set) return nullptr;
    int k = 0;
    // k moves on only when a weapon is obtained, so a skipped type leaves no gap. A pool out of
    // weapons ends the loop and the set is returned with what it has.
    for (int nth = 0; nth < 4 && k < VEHICLE_WEAPONS_PER_SET; ++nth) {
        const s32 type = VehicleWeaponTypeFor(name, nth);
        if (type < 0) continue;
        const s32 slot = pool->Alloc(type);
        if (slot == VEHICLE_WEAPON_NONE) break;
        set->weapons[k++] = pool->Get(slot);
    }
    return set;
}
