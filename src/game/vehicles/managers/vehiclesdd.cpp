// vehiclesdd: the direct-drive module (vehiclesdd.h).
#include "game/vehicles/managers/vehiclesdd.h"

#include <cmath>
#include <new>

#include "game/shell/levelheap.h"
#include "game/shell/modules.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "vx2api/vxcore/vxerror.h"

// Carves one heap block into fixed slots when the module is constructed, then builds every vehicle
// in place inside a slot and tears it down with explicit destructor calls. Two records must stay
// in step: a slot's vehicle pointer says whether the slot is taken, and the dense active list is
// what the per-frame passes walk. Creation runs from the type's need through FindSlot to
// DDVehicleBuild, and enters the vehicle in both only on success. Release takes it off the active
// list, runs DDVehicleRelease and the record's destructor, then nulls the slot's pointer.
Vehicles_DD* g_vehiclesDD = nullptr;

namespace {

// Rounds up to a multiple of 16: 20 gives 35 & ~15 = 32, while 32 stays 32.
constexpr u32 Round16(u32 n) { return (n + 15u) & ~15u; }

// One NaN or infinity in any element is enough to refuse the matrix.
bool FiniteMatrix(const VuMtx& m) {
    for (f32 v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// The constructor fills slots[] by these counts, so their sum (15 + 30 + 15 = 60) must not exceed
// VEHICLES_DD_SLOTS.
u32 VehiclesDDClassSlots(DDriveSlotClass cls) {
    switch (cls) {
    case DDRIVE_SLOT_AIR: return 15;
    case DDRIVE_SLOT_GROUND: return 30;
    case DDRIVE_SLOT_LARGE_GROUND: return 15;
    default: return 0;
    }
}

u32 VehiclesDDClassCapacity(DDriveSlotClass cls) {
    // Each part is rounded on its own, so a capacity is a multiple of 16 and the blocks laid end
    // to end keep the alignment of the first.
    const u32 record = Round16((u32)sizeof(DDVehicle));
    // An aircraft takes its bodies from the physics kit, so an air slot holds
    // the two records alone.
    if (cls == DDRIVE_SLOT_AIR) return record + Round16((u32)sizeof(DDAirVehicle));
    u32 most = 0;
    // Takes the largest model of the class, so any slot of the class can hold any of its types.
    for (u32 t = 1; t < DDRIVETYPE_COUNT; ++t) {
        if (DDriveTypeSlotClass(t) != cls) continue;
        const u32 m = DirectDriveModelMemory(t);
        if (m > most) most = m;
    }
    return record + Round16((u32)sizeof(DDGroundVehicle)) + Round16(most);
}

u32 VehiclesDDTypeNeed(u32 type) {
    const DDriveSlotClass c = DDriveTypeSlotClass(type);
    // This is the whole class's capacity, not the type's own model size. A need of 0 would fit any
    // free slot in FindSlot, so CreateVehicle checks the type's range first.
    return c == DDRIVE_SLOT_NONE ? 0u : VehiclesDDClassCapacity(c);
}

// The live aircraft of the module, for their separation.
static s32 ActiveAircraft(Aircraft** out, s32 most) {
    s32 n = 0;
    if (!g_vehiclesDD) return 0;
    for (u32 i = 0; i < g_vehiclesDD->activeCount && n < most; ++i) {
        DDVehicle* v = g_vehiclesDD->active[i]->vehicle;
        // The pointers handed out point into slot memory and hold only until the vehicle is
        // released.
        if (v && v->air && v->air->active) out[n++] = &v->air->aircraft;
    }
    return n;
}

Vehicles_DD::Vehicles_DD(u8** cursor, u8** end) {
    type = QL_VEHICLESDD;
    skipFlags |= VEHICLES_DD_SKIP;
    g_vehiclesDD = this;
    g_activeAircraft = ActiveAircraft;
    u32 total = 0, count = 0;
    for (int c = 0; c < DDRIVE_SLOT_CLASSES; ++c) {
        total += VehiclesDDClassCapacity((DDriveSlotClass)c) * VehiclesDDClassSlots((DDriveSlotClass)c);
        count += VehiclesDDClassSlots((DDriveSlotClass)c);
    }
    slotMemory = cursor && end ? (u8*)LevelHeapAllocAt(cursor, *end, total, true) : nullptr;
    // On failure slotCount stays 0, so FindSlot finds nothing and CreateVehicle returns -1 for the
    // whole level.
    if (!slotMemory) {
        VX_WARNING("Vehicles_DD: no room for the vehicle slots; no vehicle can be built this level");
        return;
    }
    totalSize = total;
    slotCount = count;
    u8* block = slotMemory;
    u32 i = 0;
    // Slots are numbered in class order: air 0 to 14, ground 15 to 44, large ground 45 to 59.
    // FindSlot relies on this to try the smaller capacities first.
    for (int c = 0; c < DDRIVE_SLOT_CLASSES; ++c) {
        const u32 capacity = VehiclesDDClassCapacity((DDriveSlotClass)c);
        for (u32 k = 0; k < VehiclesDDClassSlots((DDriveSlotClass)c); ++k, ++i) {
            slots[i].capacity = capacity;
            slots[i].block = block;
            slots[i].vehicle = nullptr;
            block += capacity;
        }
    }
}

Vehicles_DD::~Vehicles_DD() {
    // The globals are cleared only if they still belong to this module, so a later module that has
    // replaced it keeps its own.
    if (g_vehiclesDD == this) {
        g_vehiclesDD = nullptr;
        g_activeAircraft = nullptr;
    }
}

// First fit by capacity, not by class: an aircraft takes a ground slot once the air slots are
// full, but a large ground type never fits a smaller slot.
s32 Vehicles_DD::FindSlot(u32 need) const {
    for (u32 i = 0; i < slotCount; ++i)
        if (!slots[i].vehicle && slots[i].capacity >= need) return (s32)i;
    return -1;
}

s32 Vehicles_DD::CreateVehicle(u32 driveType, const VuMtx* matrix, bool persistent) {
    if (driveType == DDRIVETYPE_INVALID || driveType >= DDRIVETYPE_COUNT) {
        VX_WARNING("Vehicles_DD::CreateVehicle: drive type %u is not one of 1..%u; no vehicle", driveType,
                   DDRIVETYPE_COUNT - 1);
        return -1;
    }
    if (!matrix || !FiniteMatrix(*matrix)) {
        VX_WARNING("Vehicles_DD::CreateVehicle: the start of a %s is not a finite matrix; no vehicle",
                   g_dDriveTypeNames[driveType]);
        return -1;
    }
    if (activeCount >= VEHICLES_DD_ACTIVE_MAX) return -1;
    const s32 i = FindSlot(VehiclesDDTypeNeed(driveType));
    if (i < 0) return -1;
    VehiclesDDSlot& slot = slots[i];
    // The build takes its memory from the slot's block, not the level heap.
    currentBlock = slot.block;
    // The local cursor moves through the block as the vehicle record, the air or ground record and
    // any model blocks are taken, the same parts VehiclesDDClassCapacity adds up.
    u8* cursor = slot.block;
    u8* end = slot.block + slot.capacity;
    void* at = LevelHeapAllocAt(&cursor, end, (u32)sizeof(DDVehicle), true);
    DDVehicle* v = at ? new (at) DDVehicle() : nullptr;
    if (!v || !DDVehicleBuild(v, driveType, matrix, persistent, &cursor, end)) {
        // A build can fail halfway, so whatever it had attached to the record is released here.
        // The slot's pointer and the active list are not yet touched, which leaves the slot free.
        if (v) {
            DDVehicleRelease(v);
            v->~DDVehicle();
        }
        return -1;
    }
    slot.vehicle = v;
    v->slotIndex = (u16)i;
    savedCursor = 0;
    active[activeCount++] = &slot;
    return i;
}

DDVehicle* Vehicles_DD::GetVehicle(u32 i) const {
    if (i >= slotCount) {
        VX_WARNING("Vehicles_DD::GetVehicle: slot %u is not one of the %u", i, slotCount);
        return nullptr;
    }
    return slots[i].vehicle;
}

// Nothing is destroyed here, so the vehicle pointer stays valid and Process still updates it until
// Draw2 releases it.
void Vehicles_DD::SetUntargetable(u32 i) {
    DDVehicle* v = GetVehicle(i);
    if (!v) return;
    if (PhysObj* o = v->GetPhysObj()) o->flags2 |= PHYSOBJ_F2_INERT;
    v->flags |= DDV_RELEASE_REQUESTED;
}

// Fills the gap with the last entry: removing 1 from A, B, C, D leaves A, D, C. The order of the
// passes changes with it, and a caller walking the list must allow for the entry that moved to
// this place.
void Vehicles_DD::RemoveActive(u32 at) {
    active[at] = active[activeCount - 1];
    active[--activeCount] = nullptr;
}

void Vehicles_DD::ClearVehicles(bool keepPersistent) {
    u32 i = 0;
    while (i < activeCount) {
        VehiclesDDSlot* s = active[i];
        DDVehicle* v = s->vehicle;
        // A persistent vehicle stays unless its release is already asked
        // for: one on its way out goes now, not a frame later.
        if (keepPersistent && v && (v->flags & DDV_PERSISTENT) && !(v->flags & DDV_RELEASE_REQUESTED)) {
            ++i;
            continue;
        }
        RemoveActive(i);  // the last entry takes this place and is examined next
        if (v) {
            DDVehicleRelease(v);
            v->~DDVehicle();
        }
        // Goes through s, read before the removal, because active[i] may now name another slot.
        s->vehicle = nullptr;
    }
}

void Vehicles_DD::Process(ThingContext*, VxPad**) {
    for (u32 i = 0; i < activeCount; ++i) {
        DDVehicle* v = active[i]->vehicle;
        if (!v) continue;
        if (DDAirVehicle* a = v->air) {
            if (a->used && a->active) {
                a->aircraft.Update();
                // An aircraft that has left the world during its update is switched off here and
                // is not updated again while it stays so.
                a->active = a->aircraft.InWorld() ? 1 : 0;
            }
        } else if (v->ground) {
            v->ground->Update();
        }
        // Asked after the update, so a vehicle switched off by its own update gets no callback
        // this frame.
        if (v->updateCallback && v->IsActive()) v->updateCallback(v);
    }
}

void Vehicles_DD::Draw() {
    for (u32 i = 0; i < activeCount; ++i) {
        DDVehicle* v = active[i]->vehicle;
        if (!v) continue;
        // A robot's form shows only while its owner is out of its change.
        const PhysObj* o = v->GetPhysObj();
        // A vehicle form without a physics object has no owner to ask and is not shown.
        const bool shown = (v->flags & DDV_CREATED) &&
                           (!(v->flags & DDV_VEHICLE_FORM) || (o && VehicleFormOwnerShows(o->owner)));
        if (DDAirVehicle* a = v->air) {
            if (shown && a->used && a->active) a->aircraft.Draw();
        } else if (v->ground) {
            if (shown) v->ground->Draw();
            // An inactive vehicle is drawn only in the frame its owner asks.
            v->ground->flags2 &= (u8)~DDG2_DRAW_INACTIVE;
        }
        if (v->drawCallback && v->IsActive()) v->drawCallback(v);
    }
    g_ddgHeadlights.DrawAndEmpty();
}

// With A, B, C active and A and C marked, A goes first and C moves to place 0, the walk continues
// at B, and C is released by the following call.
void Vehicles_DD::Draw2() {
    u32 i = 0;
    while (i < activeCount) {
        VehiclesDDSlot* s = active[i];
        DDVehicle* v = s->vehicle;
        if (v && (v->flags & DDV_RELEASE_REQUESTED)) {
            RemoveActive(i);
            DDVehicleRelease(v);
            v->~DDVehicle();
            s->vehicle = nullptr;
        }
        ++i;  // the entry moved here waits for the next pass
    }
}

void Vehicles_DD::QuickCastPass() {
    for (u32 i = 0; i < activeCount; ++i) {
        DDVehicle* v = active[i]->vehicle;
        if (!v) continue;
        if (v->air) v->air->RegisterQuickCast();
        else if (v->ground) v->ground->QuickCastPass();
        // Unlike the update and draw callbacks, this one also runs for an inactive vehicle.
        if (v->quickCastCallback) v->quickCastCallback(v);
    }
}

// The cursor must already be past the vehicle record itself. On false the caller still has to run
// DDVehicleRelease, since parts may have been built.
bool DDVehicleBuild(DDVehicle* v, u32 driveType, const VuMtx* matrix, bool persistent, u8** cursor, u8* end) {
    *v = DDVehicle();
    v->flags = DDV_CREATED;
    if (DDriveTypeIsAir(driveType)) {
        void* block = LevelHeapAllocAt(cursor, end, (u32)sizeof(DDAirVehicle), true);
        if (!block) {
            VX_WARNING("DDVehicleBuild: the slot has no room for a %s", g_dDriveTypeNames[driveType]);
            return false;
        }
        DDAirVehicle* a = new (block) DDAirVehicle();
        a->used = 1;
        a->active = 0;
        // Attached before AircraftCreate, so that a failure below leaves the record where
        // DDVehicleRelease can find it.
        v->air = a;
        AircraftCreate(&a->aircraft, v, driveType, false);
        // A missing body is how a failed AircraftCreate shows itself here.
        if (!a->aircraft.body) {
            VX_WARNING("DDVehicleBuild: the physics kit has no room for a %s", g_dDriveTypeNames[driveType]);
            return false;
        }
        a->Reset(matrix);
        if (persistent) v->flags |= DDV_PERSISTENT;
        a->aircraft.physObj.vehicle = v;
        v->flags &= (u8)~DDV_RELEASE_REQUESTED;
        return true;
    }
    if (!DDriveTypeIsGround(driveType)) return false;
    void* at = LevelHeapAllocAt(cursor, end, (u32)sizeof(DDGroundVehicle), true);
    if (!at) {
        VX_WARNING("DDVehicleBuild: the slot has no room for a %s", g_dDriveTypeNames[driveType]);
        return false;
    }
    DDGroundVehicle* g = new (at) DDGroundVehicle();
    // Attached before the model is made, for the same reason as the air record.
    v->ground = g;
    if (!DirectDriveVehicleCreate(g, v, driveType, matrix, false, cursor, end)) return false;
    if (persistent) v->flags |= DDV_PERSISTENT;
    g->physObj.vehicle = v;
    v->flags &= (u8)~DDV_RELEASE_REQUESTED;
    return true;
}

void DDVehicleRelease(DDVehicle* v) {
    // Runs first, while the air or ground record is still whole for the callback to read.
    if (v->releaseCallback) v->releaseCallback(v);
    if (DDAirVehicle* a = v->air) {
        a->Release();
        // Only the destructor runs; the memory belongs to the slot and is used again by its next
        // vehicle.
        a->~DDAirVehicle();
    } else if (DDGroundVehicle* g = v->ground) {
        // Switched off while its wheels still exist; they are released next.
        g->SetActive(false, false);
        g->wheeled.Release();
        g->~DDGroundVehicle();
    }
    *v = DDVehicle();
    // The record is now blank, with no air or ground part and no callbacks, so a second release
    // would find nothing to tear down.
    v->flags = DDV_CREATED;
}

void VehiclesDDRegister() {
    // The module is constructed in the memory the factory is given, and its slots are taken from
    // the heap range passed along with it.
    ThingFactoryRegister(MODULE_VEHICLES_DD, sizeof(Vehicles_DD), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        return new (memory) Vehicles_DD(cursor, end);
    });
}
