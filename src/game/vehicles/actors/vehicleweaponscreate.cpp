// A vehicle's weapon set by set-up index (see vehicleweaponscreate.h).
#include "game/vehicles/actors/vehicleweaponscreate.h"

#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponsetpool.h"
#include "game/vehicles/actors/vehicleweaponsets.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The user word is cast unchecked, so these callbacks fit only a vehicle whose user word holds a
// weapon set or null.
VehicleWeaponSet* SetOf(DDVehicle* v) { return v ? static_cast<VehicleWeaponSet*>(v->user) : nullptr; }

void Update(DDVehicle* v) { VehicleWeaponSetPlaceOn(SetOf(v), v); }

void Draw(DDVehicle* v) {
    if (VehicleWeaponSet* set = SetOf(v)) set->Pose();
}

// Dropping the user word and the three callbacks together keeps a later update or draw from
// reaching a set that has gone back.
void Release(DDVehicle* v) {
    if (VehicleWeaponSet* set = SetOf(v)) set->Release();
    v->user = nullptr;
    v->updateCallback = v->drawCallback = v->releaseCallback = nullptr;
}

}  // namespace

VehicleWeaponSet* VehicleWeaponsCreate(VehicleWeaponPool* pool, DDVehicle* vehicle, s32 index) {
    const char* name = VehicleWeaponSetupName(index);
    if (!pool || !vehicle || !name) return nullptr;
    // Whatever can fail comes before the vehicle is touched, so a null result leaves its user word
    // and callbacks as they were.
    VehicleWeaponSet* set = VehicleWeaponSetAlloc(pool, name);
    if (!set) return nullptr;
    vehicle->user = set;
    vehicle->updateCallback = Update;
    vehicle->drawCallback = Draw;
    vehicle->releaseCallback = Release;
    return set;
}

VehicleWeaponSet* VehicleWeaponSetAllocFor(VehicleWeaponPool* pool, DDVehicle* vehicle, const char* name) {
    // Indices run up from 0 until one has no name. The comparison ignores case and the first match
    // decides, even if creating its set then fails.
    for (s32 i = 0; const char* n = VehicleWeaponSetupName(i); ++i)
        if (name && VxStrICmp(n, name) == 0) return VehicleWeaponsCreate(pool, vehicle, i);
    return nullptr;
}

s32 VehicleWeaponsCount(const VehicleWeaponSet* set) {
    s32 n = 0;
    if (set)
        for (const VehicleWeapon* w : set->weapons) n += w ? 1 : 0;
    return n;
}

// A weapon that fires does not stop the loop, so the later ones get their try as well.
bool VehicleWeaponsFire(VehicleWeaponSet* set) {
    bool fired = false;
    if (set)
        for (VehicleWeapon* w : set->weapons)
            if (w && w->Fire()) fired = true;
    return fired;
}
