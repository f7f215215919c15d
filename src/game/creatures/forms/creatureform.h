#pragma once
// Vehicle-form helpers: the drive mode word, the unique id that follows a
// creature from robot to vehicle and back (and the player's target link on
// it), the forms' weight class and immunity, the look point and the pursuit
// slots around a driving creature; and the helpers of the drones, vehicles
// of the direct-drive table that drive themselves under their own AI.
#include "ai/airun.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class DDVehicle;
struct PhysObj;
struct SpecialEntry;

void CreatureSetDriveMode(Creature* c, u32 mode);
u32 CreatureGetDriveMode(const Creature* c);
void CreatureHandIdToVehicle(Creature* c, u8 toVehicle);
void CreatureClearIds(Creature* c);
void CreatureSetWeightClass(Creature* c, u32 weightClass);
void CreatureCheckVehicleImmunity(Creature* c);
bool CreatureVehicleHasNoSpecialWheels(const Creature* c);
s32 CreatureCacheWheelCount(Creature* c);
void CreatureUpdatePursuitSlots(Creature* c);
// Claims a free pursuit slot for a claimant's index word; the slot or -1.
s32 CreaturePursuitSlotClaim(Creature* c, s32* indexWord);
VuVec CreatureLookPoint(const Creature* c);
// The point a player looks at without a target.
extern VuVec g_creatureDefaultLookPoint;
// A vehicle of the level placed at a matrix, its motion stopped.
void CreatureVehicleResetAt(DDVehicle* vehicle, const VuMtx& m);
void PhysObjAddEnergy(PhysObj* obj, f32 amount);

// A drone: a vehicle of the direct-drive table led by its own AI.
constexpr u32 DRONE_FOLLOW_PLAYER = 0x1;
constexpr u32 DRONE_FIRING = 0x2;
constexpr u32 DRONE_SPLINE_END = 0x4;
constexpr u32 DRONE_ONE_WAY = 0x8;
constexpr u32 DRONE_FIRE_AT_PLAYER = 0x10;
constexpr u32 DRONE_KEEP_ON_SPLINE = 0x20;
constexpr u32 DRONE_DIRECT_STEER = 0x80;
constexpr u32 DRONE_BURST_CHANCE = 0x100;
constexpr u32 DRONE_CHASE_SPEED = 0x200;
constexpr u32 DRONE_HEALTH_BAR = 0x400;
struct DroneWeapons {
    u32 flags;  // bit 0 active
    s32 count;
    // Fires once; whether a shot left.
    bool (*fire)(DroneWeapons* set);
    void (*update)(DroneWeapons* set);
    void* user = nullptr;  // the weapon set the functions act on
};
struct VehicleWeaponSet;
struct DroneVehicle {
    DroneVehicle* next = nullptr;
    DroneVehicle* prev = nullptr;
    s32 vehicle = -1;  // index into the direct-drive table
    DroneWeapons* weapons = nullptr;
    const SpecialEntry* spline = nullptr;
    s32 node = -1;
    s32 lastNode = -1;
    s32 nextNode = -1;
    f32 dwellTime = 0.0f, burstTime = 0.0f, pauseTime = 0.0f, fireCooldown = 0.0f;
    f32 checkTime = 0.0f, movedDistance = 0.0f, respawnTime = 0.0f;
    f32 followDistance = 0.0f;
    f32 chaseFactor = 0.0f;
    f32 barHeight = 0.0f;
    VuVec chaseAnchor = VuVec(0.0f, 0.0f, 0.0f);
    void* targetOwner = nullptr;
    const VuVec* targetPoint = nullptr;
    u32 flags = 0;
    VuVec boxMin, boxMax;  // the AI body's box around its position
    // The AI body's noAreaTest byte is the finished mark: 1 frees the drone
    // at the end of the frame's drone pass.
    AiBody aiBody = {};
    AiCharacter ai = {};
    // The vehicle's weapon set and the fire and update link over it.
    VehicleWeaponSet* weaponSet = nullptr;
    DroneWeapons weaponLink = {};
};
// The direct-drive table the drones name their vehicles in.
extern DDVehicle** g_droneVehicleTable;
extern s32 g_droneVehicleCount;
// The health-bar queue of the HUD: null, no bar is shown.
extern void (*g_droneAddHealthBar)(const VuVec& position, f32 height, f32 fraction);

DDVehicle* CreatureGetDroneVehicle(const DroneVehicle* d);
VuVec CreatureDroneVehiclePosition(const DroneVehicle* d);
void CreatureDroneResetVehicle(DroneVehicle* d, const VuMtx& m);
void CreatureDroneSetHome(DroneVehicle* d, const VuVec& point);
void CreatureDroneSetSpline(DroneVehicle* d, const SpecialEntry* spline);
void CreatureDroneNodePoint(const DroneVehicle* d, VuVec* out);
void CreatureDroneSetFollowPlayer(DroneVehicle* d, u8 follow);
void CreatureDroneSetTarget(DroneVehicle* d, const VuVec* point, void* owner);
void CreatureDroneWeaponsUpdate(DroneVehicle* d);
void CreatureDroneHealthBar(DroneVehicle* d);
void CreatureDroneFollow(DroneVehicle* d);
void CreatureDroneFire(DroneVehicle* d, f32 distanceSq);
