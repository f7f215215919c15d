#pragma once
// Vehicles_DD: the level module (thing type 9) that owns every direct-drive
// vehicle of a level. It keeps 60 fixed slots in one block of the level
// heap, in three classes of rising capacity (15 air, 30 ground, 15 large
// ground), builds a vehicle of a drive type in the first free slot large
// enough for it, runs the vehicles' update, draw and quick-cast passes in
// the order they were added, and releases them singly (marked by
// SetUntargetable, released in the next second draw pass) or all at once.
// Vehicle forms, the vehicle manager and mission modules create their
// vehicles here and keep the slot index.
//
// A vehicle and everything built for it (its ground record and the model's
// wheel blocks) lie inside its slot, so a released slot is reused whole.
// Main thread only.
#include "game/shell/thing.h"
#include "game/vehicles/base/ddrivetype.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class DDVehicle;

constexpr u32 VEHICLES_DD_SLOTS = 60;
constexpr u32 VEHICLES_DD_ACTIVE_MAX = 64;
constexpr u32 VEHICLES_DD_SKIP = 0x800;

struct VehiclesDDSlot {
    u32 capacity = 0;
    u8* block = nullptr;
    DDVehicle* vehicle = nullptr;  // null: free
};

// The room a slot class holds: the largest build of its types.
u32 VehiclesDDClassCapacity(DDriveSlotClass cls);
u32 VehiclesDDClassSlots(DDriveSlotClass cls);
// The room a type needs (0 outside 1 .. 52).
u32 VehiclesDDTypeNeed(u32 type);

class Vehicles_DD : public thing {
public:
    u32 totalSize = 0;
    u32 slotCount = 0;
    u32 activeCount = 0;
    u8* slotMemory = nullptr;
    u8* currentBlock = nullptr;
    u32 savedCursor = 0;
    VehiclesDDSlot* active[VEHICLES_DD_ACTIVE_MAX] = {};
    VehiclesDDSlot slots[VEHICLES_DD_SLOTS];

    // The slot memory from the level heap at *cursor (not past *end).
    Vehicles_DD(u8** cursor, u8** end);
    ~Vehicles_DD() override;

    // A vehicle of type placed at matrix, switched off; its slot index, or
    // -1 when no free slot is large enough or the type cannot be built.
    s32 CreateVehicle(u32 type, const VuMtx* matrix, bool persistent);
    // The vehicle of slot i; null when it is free or out of range.
    DDVehicle* GetVehicle(u32 i) const;
    // Marks vehicle i for release in the next second draw pass; it is inert
    // from now on.
    void SetUntargetable(u32 i);
    // Releases every vehicle, or with keepPersistent those not persistent.
    void ClearVehicles(bool keepPersistent);
    // The first free slot whose capacity is at least need; -1 none.
    s32 FindSlot(u32 need) const;

    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Draw2() override;
    void QuickCastPass() override;

private:
    void RemoveActive(u32 at);
};

extern Vehicles_DD* g_vehiclesDD;

// Builds the record in its slot (the memory at *cursor); false when the
// type's model could not be made.
bool DDVehicleBuild(DDVehicle* vehicle, u32 type, const VuMtx* matrix, bool persistent, u8** cursor, u8* end);
void DDVehicleRelease(DDVehicle* vehicle);

// Registers the module's factory (the program's glue calls it once).
void VehiclesDDRegister();
