/*
 * Builds weapon sets from a table of kinds and ties them to vehicles through a side table, leaving
 * the vehicle's user word alone. Attaching takes a set from the pool, fills it by kind, records
 * the pair and installs three callbacks; these look the pair up again at each update, draw and
 * release. Weapons always come from the global pool, whichever pool supplied the set. The side
 * table outlives a level, so it has to be emptied when the level's vehicles and sets go.
 */
#include "game/vehicles/actors/vehicleweaponsets.h"

#include "chardef/weapondef.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"

namespace {

struct Mounted {
    s32 type;
    f32 x = 0.0f, y = 0.0f, z = 0.0f;  // at the vehicle's origin unless mounted
};

// Entries past count are zero-filled and so read as type 0, which is a real weapon type; loops
// must stop at count.
struct SetRow {
    u8 count;
    u8 mounted;  // the offsets are set
    Mounted weapons[4];
};

// Kinds 0 to 9 hold one weapon of the kind's own type.
const SetRow kRows[VEHICLE_WEAPON_SET_KINDS - 10] = {
    {2, 0, {{10}, {11}}},                                                                    // WEAPON_F22
    {2, 0, {{12}, {13}}},                                                                    // WEAPON_F22b
    {2, 0, {{14}, {15}}},                                                                    // WEAPON_MIG
    {2, 0, {{12}, {13}}},                                                                    // WEAPON_STEALTH
    {2, 0, {{18}, {19}}},                                                                    // WEAPON_WRENLOCK
    {1, 0, {{23}}},                                                                          // WEAPON_HELI
    {4, 1, {{24, 3, -1.25f, 1.5f}, {25, -3, -1.25f, 1.5f}, {26, 3, -1.25f, 1.5f}, {27, -3, -1.25f, 1.5f}}},
    {4, 1, {{28, 3, 0, 2.5f}, {28, -3, 0, 2.5f}, {29, 3, -1.5f, 1.25f}, {29, -3, -1.5f, 1.25f}}},
    {4, 1, {{30, 2, 0, 6}, {30, -2, 0, 6}, {31, 6.2f, 0, 0}, {31, -6.2f, 0, 0}}},           // WEAPON_SETUP_DRAXMOOR
    {1, 0, {{32}}},                                                                          // WEAPON_POLICECARGUN
    {1, 0, {{33}}},                                                                          // WEAPON_AAGUN_ROCKETS
    {1, 0, {{36}}},                                                                          // WEAPON_AAGUN_LASER
    {1, 0, {{34}}},                                                                          // WEAPON_AAGUN_BULLITS
    {1, 0, {{35}}},                                                                          // WEAPON_AAGUN_MAG
};
// Kinds 11 and 13 hold the same types, 12 and 13, so the kind itself has to tell them apart when
// the definitions are looked up.
constexpr s32 kStealthKind = 13;

// Which vehicle carries which set.
struct Carried {
    const DDVehicle* vehicle;
    VehicleWeaponSet* set;
};
// A row with a null vehicle is free.
Carried g_carried[VEHICLE_WEAPON_SETS] = {};

Carried* CarriedBy(const DDVehicle* v) {
    // Without the test of v, a null vehicle would match the first free row.
    for (Carried& c : g_carried)
        if (v && c.vehicle == v) return &c;
    return nullptr;
}

void CarriedUpdate(DDVehicle* v) {
    if (Carried* c = CarriedBy(v)) VehicleWeaponSetPlaceOn(c->set, v);
}

void CarriedDraw(DDVehicle* v) {
    if (Carried* c = CarriedBy(v)) c->set->Pose();
}

// Clearing the row both frees it for another vehicle and lets this one be armed again, since
// attaching refuses a vehicle that still has a row.
void CarriedRelease(DDVehicle* v) {
    Carried* c = CarriedBy(v);
    if (!c) return;
    c->set->Release();
    *c = Carried{};
    v->updateCallback = v->drawCallback = v->releaseCallback = nullptr;
}

VehicleWeapon* Add(VehicleWeaponSet* set, u32 at, s32 type) {
    const s32 slot = g_vehicleWeapons.Alloc(type);
    VehicleWeapon* w = slot == VEHICLE_WEAPON_NONE ? nullptr : g_vehicleWeapons.Get(slot);
    set->weapons[at] = w;
    return w;
}

}  // namespace

// The old pointers are overwritten, not released, so a set must have given its weapons back before
// it is built again. Kind 7 gives one weapon of type 7; kind 16 reads row 6 and gives types 24 to
// 27. A weapon the pool can't supply leaves a null at its place, so the result can be lower than
// the row's count and readers must skip nulls.
u32 VehicleWeaponSetBuild(VehicleWeaponSet* set, s32 kind) {
    if (!set) return 0;
    for (VehicleWeapon*& w : set->weapons) w = nullptr;
    if (kind < 0 || kind >= VEHICLE_WEAPON_SET_KINDS) return 0;
    if (kind < 10) return Add(set, 0, kind) ? 1u : 0u;
    const SetRow& row = kRows[kind - 10];
    u32 built = 0;
    for (u32 i = 0; i < row.count; ++i) {
        VehicleWeapon* w = Add(set, i, row.weapons[i].type);
        if (!w) continue;
        ++built;
        if (row.mounted) w->mountMatrix.SetTrans(VxVec{row.weapons[i].x, row.weapons[i].y, row.weapons[i].z});
        if (kind == kStealthKind) WeaponFind(&w->weapon, "StealthMissile", nullptr);
    }
    return built;
}

// A vehicle without a matrix leaves the set as it last was. The model matrix is passed only for a
// ground vehicle and is null otherwise.
void VehicleWeaponSetPlaceOn(VehicleWeaponSet* set, const DDVehicle* v) {
    const VuMtx* m = v ? v->GetMatrix() : nullptr;
    if (!set || !m) return;
    VuVec motion;
    v->GetVelocity(&motion);
    const VuMtx* model = v->ground ? &v->ground->bodyModelMatrix : nullptr;
    set->Update(*m, model, motion, v->HasWreckFlag());
}

VehicleWeaponSet* VehicleWeaponSetTake(VehicleWeaponPool* pool, s32 kind) {
    if (!pool || kind < 0) return nullptr;
    VehicleWeaponSet* set = pool->AllocSet();
    // The number built is not looked at, so a set short of weapons is still returned.
    if (set) VehicleWeaponSetBuild(set, kind);
    return set;
}

VehicleWeaponSet* VehicleWeaponSetAttach(VehicleWeaponPool* pool, DDVehicle* vehicle, s32 kind) {
    if (!vehicle || kind < 0 || CarriedBy(vehicle)) return nullptr;
    // The free row is found before a set is taken, so a full table never leaves a set in use with
    // no vehicle recorded for it.
    Carried* free = nullptr;
    for (Carried& c : g_carried)
        if (!c.vehicle) {
            free = &c;
            break;
        }
    if (!free) return nullptr;
    VehicleWeaponSet* set = VehicleWeaponSetTake(pool, kind);
    if (!set) return nullptr;
    *free = Carried{vehicle, set};
    vehicle->updateCallback = CarriedUpdate;
    vehicle->drawCallback = CarriedDraw;
    vehicle->releaseCallback = CarriedRelease;
    return set;
}

VehicleWeaponSet* VehicleWeaponSetOf(const DDVehicle* vehicle) {
    const Carried* c = CarriedBy(vehicle);
    return c ? c->set : nullptr;
}

// Only the table is emptied: no set is released and no vehicle is touched. Callbacks still
// installed then find no row and do nothing.
void VehicleWeaponSetsForget() {
    for (Carried& c : g_carried) c = Carried{};
}
