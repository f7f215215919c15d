// The creature manager's drones (creatman.h): their pool on the level heap,
// the drones made and released, and their frame: the AI step, the spacing
// between them and the drive.
#include <cstddef>
#include <cstring>
#include <new>

#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/forms/dronevehicle.h"
#include "game/shell/levelheap.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

// Keeps the drones in fixed slots of one free list and in a doubly linked list that runs in order
// of creation. A drone joins the list only once it has a vehicle, and each frame it thinks, is
// spaced from the others, then drives. Removal during play goes through a mark on its AI body,
// which the release pass at the end of the frame acts on.
VuVec V(const VxVec& v) { return VuVec(v.x, v.y, v.z); }

}  // namespace

void CreatMan::CreateDronePool(u8** cursor, u8* limit, s32 count) {
    // Cleared before any early return, so a failed setup leaves a null pool and CreateDrone then
    // returns null.
    dronePool = nullptr;
    dronesFirst = dronesLast = nullptr;
    droneCount = 0;
    if (count <= 0 || !cursor) return;
    const u32 size = VxFreeListSize(sizeof(DroneVehicle), (u32)count, 15);
    void* block = LevelHeapAllocAt(cursor, limit, size, true);
    if (!block) {
        VX_WARNING("creature manager: no room for %d drones", (int)count);
        return;
    }
    dronePool = VxFreeListInit(sizeof(DroneVehicle), (u32)count, 15, block);
}

DroneVehicle* CreatMan::CreateDrone(const VuMtx& m, s32 driveType, s32 weaponType) {
    if (!dronePool) return nullptr;
    void* slot = VxFreeListAlloc(dronePool);
    if (!slot) return nullptr;
    // A slot may be reused, so what its last drone left is wiped before construction.
    std::memset(slot, 0, sizeof(DroneVehicle));
    DroneVehicle* d = new (slot) DroneVehicle();
    const u8* base = reinterpret_cast<const u8*>(dronePool) + sizeof(VxFreeList);
    // The slot's number is its byte distance from the first element, just past the list header,
    // divided by the list's own element size: two elements in gives 2.
    const s32 index = (s32)((reinterpret_cast<const u8*>(slot) - base) / (std::ptrdiff_t)dronePool->elementSize);
    DroneVehicleInit(d, driveType, weaponType, index);
    // Without a vehicle the drone is undone here, before it is linked or counted, so the list
    // needs no repair.
    if (d->vehicle == -1) {
        d->~DroneVehicle();
        VxFreeListFree(dronePool, slot);
        return nullptr;
    }
    CreatureDroneResetVehicle(d, m);
    d->prev = dronesLast;
    d->next = nullptr;
    if (dronesLast) dronesLast->next = d;
    else dronesFirst = d;
    dronesLast = d;
    ++droneCount;
    return d;
}

void CreatMan::UpdateDrones() {
    for (DroneVehicle* d = dronesFirst; d; d = d->next) DroneAiStep(d);
    SeparationMover movers[DRONE_SPACED];
    VuVec positions[DRONE_SPACED];
    u8 blocked[DRONE_SPACED] = {};
    s32 n = 0;
    // Drones beyond DRONE_SPACED skip the spacing but still think and drive.
    for (DroneVehicle* d = dronesFirst; d && n < DRONE_SPACED; d = d->next, ++n) {
        positions[n] = V(d->aiBody.position);
        movers[n] = SeparationMover{};
        // The mover points into positions, so the pass's result is read from there, not from the
        // drone.
        movers[n].position = &positions[n];
        movers[n].radius = d->aiBody.radius;
        movers[n].bottom = positions[n].y;
        movers[n].top = positions[n].y + d->aiBody.radius;
    }
    CreatureSeparationPass(n, movers, blocked, 1.0f);
    n = 0;
    // This walk must match the one that filled the array, so the list may not change in between.
    for (DroneVehicle* d = dronesFirst; d && n < DRONE_SPACED; d = d->next, ++n)
        d->aiBody.position = VxVec{positions[n].x, positions[n].y, positions[n].z};
    for (DroneVehicle* d = dronesFirst; d; d = d->next) {
        DroneDriveStep(d);
        // A wrecked drone gets the mark that ReleaseDrones looks for, and so goes this same frame.
        if (DDVehicle* v = CreatureGetDroneVehicle(d); v && v->IsWrecked()) d->aiBody.noAreaTest = 1;
    }
    ReleaseDrones();
}

void CreatMan::ReleaseDrones() {
    for (DroneVehicle* d = dronesFirst; d;) {
        // Saved first, because the links are cleared and the slot freed below.
        DroneVehicle* next = d->next;
        if (d->aiBody.noAreaTest) {
            DroneRelease(d);
            // Removing B from A, B, C joins A to C; at either end the list's first or last pointer
            // moves instead.
            if (d->prev) d->prev->next = d->next;
            else dronesFirst = d->next;
            if (d->next) d->next->prev = d->prev;
            else dronesLast = d->prev;
            d->next = d->prev = nullptr;
            --droneCount;
            d->~DroneVehicle();
            if (dronePool) VxFreeListFree(dronePool, d);
        }
        d = next;
    }
}

// At level exit the drones go with the pool; their vehicles go with the
// direct-drive module's own teardown.
void CreatMan::FreeDrones() {
    dronesFirst = dronesLast = nullptr;
    droneCount = 0;
    dronePool = nullptr;
}
