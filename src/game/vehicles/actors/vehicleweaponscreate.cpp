// A vehicle's weapon set by set-up index (see vehicleweaponscreate.h).
#include "game/vehicles/actors/vehicleweaponscreate.h"

#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

VehicleWeaponSet* SetOf(DDVehicle* v) { return v ? static_cast<VehicleWeaponSet*>(v->user) : nullptr; }

void Update(DDVehicle* v) {
    VehicleWeaponSet* set = SetOf(v);
    const VuMtx* m = v->GetMatrix();
    if (!set || !m) return;
    VuVec motion;
    v->GetVelocity(&motion);
    const VuMtx* model = v->ground ? &v->ground->bodyModelMatrix : nullptr;
    set->Update(*m, model, motion, v->IsWrecked());
}

void Draw(DDVehicle* v) {
    if (VehicleWeaponSet* set = SetOf(v))
        for (VehicleWeapon* w : set->weapons)
            if (w) w->Pose();
}

void Release(DDVehicle* v) {
    if (VehicleWeaponSet* set = SetOf(v)) set->Release();
    v->user = nullptr;
    v->updateCallback = v->drawCallback = v->releaseCallback = nullptr;
}

}  // namespace

VehicleWeaponSet* VehicleWeaponsCreate(VehicleWeaponPool* pool, DDVehicle* vehicle, s32 index) {
    const char* name = VehicleWeaponSetupName(index);
    if (!pool || !vehicle || !name) return nullptr;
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
    vehicle->user = set;
    vehicle->updateCallback = Update;
    vehicle->drawCallback = Draw;
    vehicle->releaseCallback = Release;
    return set;
}

s32 VehicleWeaponsCount(const VehicleWeaponSet* set) {
    s32 n = 0;
    if (set)
        for (const VehicleWeapon* w : set->weapons) n += w ? 1 : 0;
    return n;
}

bool VehicleWeaponsFire(VehicleWeaponSet* set) {
    bool fired = false;
    if (set)
        for (VehicleWeapon* w : set->weapons)
            if (w && w->Fire()) fired = true;
    return fired;
}
