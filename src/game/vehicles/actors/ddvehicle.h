#pragma once
// DDVehicle: every driven machine of a level that is not a robot on foot
// (traffic, police and army vehicles, guns on wheels, drones, aircraft and
// the robots' vehicle forms) as one small record. It owns either a ground
// vehicle (ddgroundvehicle.h) or an air vehicle and hides which behind one
// set of accessors: each tests the air vehicle first and otherwise acts on
// the ground vehicle. Owners hold the record (or its slot index in the
// direct-drive module, managers/vehiclesdd.h) and never the ground or air
// record itself.
//
// The record lives at the start of its slot in the direct-drive module and
// is built and released only there. The five callbacks and the user object
// are the owner's to fill after creation; the record only calls them, and a
// null callback is skipped.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
struct PhysObj;
class Creature;
struct DDGroundVehicle;
struct DDAirVehicle;
class DDVehicle;

typedef void (*DDVehicleCallback)(DDVehicle* vehicle);

// Whether a robot's vehicle form shows as its vehicle: its owner is in
// vehicle mode and not mid-transformation (the change is drawn on the
// robot's own transform model). Asked as the frame draws, so the car shows
// from the frame the change ends to the frame the change back starts.
bool VehicleFormOwnerShows(Creature* owner);

// DDVehicle::flags.
constexpr u8 DDV_CREATED = 0x1;            // set when built, left set by the release
constexpr u8 DDV_PERSISTENT = 0x2;         // kept by a clear that keeps persistent vehicles
constexpr u8 DDV_RELEASE_REQUESTED = 0x4;  // released by the module's next second draw pass
// A robot's vehicle form is the one vehicle made persistent: it outlives a
// partial reset of the level's vehicles, its form goes on holding it.
constexpr u8 DDV_VEHICLE_FORM = DDV_PERSISTENT;

// The flag word of a drive order.
constexpr u32 DDRIVEAIFLAGS_DEFAULT = 1;
constexpr u32 DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS = 2;
constexpr u32 DDRIVEAIFLAGS_IGNOREAVOIDSTOP = 4;
constexpr u32 DDRIVEAIFLAGS_IGNOREAVOIDANCE = 8;

class DDVehicle {
public:
    u8 flags = 0;
    u16 slotIndex = 0;
    DDGroundVehicle* ground = nullptr;
    DDAirVehicle* air = nullptr;
    DDVehicleCallback updateCallback = nullptr;     // after its update, while active
    DDVehicleCallback quickCastCallback = nullptr;  // after it registered its targets
    DDVehicleCallback drawCallback = nullptr;       // after it is drawn, while active
    DDVehicleCallback destroyedCallback = nullptr;  // when it is finally destroyed
    DDVehicleCallback releaseCallback = nullptr;    // first thing of its release
    void* user = nullptr;                           // the owner's object

    bool IsActive() const;
    bool HasWreckFlag() const;
    bool IsWrecked() const { return !IsActive() && HasWreckFlag(); }
    RigidBody* GetBody() const;
    // Row 3 of the body's transform (x, y, z); null without a body.
    const f32* GetPosition() const;
    const VuMtx* GetMatrix() const;
    PhysObj* GetPhysObj() const;
    f32 GetEnergy() const;
    void SetEnergy(f32 energy);
    u32 GetDriveType() const;
    // The body's linear velocity; 0 without a body or mass.
    void GetVelocity(VuVec* out) const;
    void SetSpeedScale(f32 scale);
    void SetCollisionGroup(u16 group);
    void SetRouteGoal(const VuVec* point);
    void SetAltTargetKind(bool on);
    // The quick-cast flag is that kind: an aircraft with it is not entered.
    void SetQuickCastFlag(bool on) { SetAltTargetKind(on); }
    void RequestStop(bool on);
    void AddToScene();
    void Reset(const VuMtx* matrix);
    void ResetAt(const f32* position);
    // Speeds in miles per hour; the flag word is a ground vehicle's only.
    void DriveTo(const VuVec* point, f32 speed, u32 flagWord, f32 secondSpeed);
    void PlayHorn();
    void SetActive(bool on, bool playerDriven);
};
