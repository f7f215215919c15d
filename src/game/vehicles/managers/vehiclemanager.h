#pragma once
// VehicleManager: the level module (thing type 11) that fills the streets
// with vehicles nobody drives by hand: patrols circling a level spline,
// response vehicles that come for the player as the score meter rises, and
// traffic on the road network. All three are ManagedVehicle records over a
// direct-drive vehicle and share one state machine: cruise, chase and ram
// the player, return, wrecked, route driving and drive-to-point. A vehicle
// runs its physics only within its physics range of the player (with 20 m
// of hysteresis); beyond it only its route matrix moves.
//
// The manager is made with the level's modules on the loader, before the
// LevelLocal file is read; the PATROL blocks hand it their records there.
// Patrol vehicles, response and traffic vehicles are made and run on the
// main thread in the process pass, once the level's physics world exists.
#include "game/shell/thing.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/world/state/splinepath.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class DDVehicle;
struct DriveTarget;
struct VehicleWeaponSet;

constexpr int PATROLS_MAX = 16;
constexpr int VEHICLE_SET_SLOTS = 32;
constexpr int QUICKCAST_ENTRIES_MAX = 32;
constexpr int CHASE_PLACES = 20;
constexpr u32 MANAGED_NONE = 0xFFFFFFFFu;

// ManagedVehicle::flags.
constexpr u8 MV_CREATED = 0x01;
constexpr u8 MV_ALIVE = 0x02;
constexpr u8 MV_LEAVING = 0x04;
constexpr u8 MV_PHYSICS = 0x08;
constexpr u8 MV_PHYSICS_WAS = 0x10;

enum ManagedState : u32 {
    MV_STATE_CRUISE_SPLINE = 0,
    MV_STATE_CHASE = 1,
    MV_STATE_RETURN = 2,
    MV_STATE_WRECKED = 3,
    MV_STATE_RAM = 4,
    MV_STATE_CRUISE_ROUTE = 5,
    MV_STATE_DRIVE_TO_POINT = 6,
};

enum ManagedKind : u8 { MV_KIND_PATROL = 0, MV_KIND_RESPONSE, MV_KIND_TRAFFIC };

// Ticks are 1/256 s.
constexpr s16 MV_RETRY_TICKS = 128;         // a blocked or visible spawn point
constexpr u16 MV_RAM_AFTER_TICKS = 5120;    // 20 s of chase
constexpr s16 MV_RAM_TICKS = 1024;          // 4 s
constexpr s16 MV_RAM_COOLDOWN_TICKS = 2560; // 10 s
constexpr s16 MV_KNOCKOUT_TICKS = 768;      // 3 s

struct ManagedVehicle {
    VuMtx world = VxMtxIdentity;  // where it is
    VuMtx route = VxMtxIdentity;  // its place on the route; the translation is the drive target
    VuVec look;                   // 50 m further along the route
    VuVec toPlayer;               // player minus vehicle
    VuVec dirToPlayer;            // unit; zero at distance 0
    f32 splineStart = 0.0f, splinePos = 0.0f;
    f32 maxSpeed = 0.0f;  // m/s
    f32 distance = 0.0f, flatDistance = 0.0f;
    u16 spawnDelay = 0;
    s16 respawnTimer = 0, ramCooldown = 0, ramTimer = 0;
    u16 stateTime = 0;
    s16 trackerHeight = 0;
    s16 knockOut = 0;
    u16 spawnRangeMin = 200, spawnRangeMax = 250, physicsRange = 125, drawRange = 150;
    u32 vehicleIndex = MANAGED_NONE;
    u32 chaseSlot = MANAGED_NONE;
    DDVehicle* vehicle = nullptr;
    VehicleWeaponSet* weapons = nullptr;  // carried by the vehicle; null for none
    ChaseRecord chase;
    WeaponComponent weapon;
    SplinePath path;
    u32 aiFlags = 1;
    u32 state = MV_STATE_CRUISE_SPLINE;
    u8 flags = 0;
    // Kind-specific.
    u8 kind = MV_KIND_PATROL;
    s32 driveType = 0;
    u16 configIndex = 0;
    u16 meterLevel = 0;
    s16 hornTimer = 0;
    const LodModelSet* lights[4] = {};
    DamageModel damage;
    ScorePoints score{};

    bool Alive() const { return (flags & MV_ALIVE) != 0; }
    bool PhysicsOn() const { return (flags & MV_PHYSICS) != 0; }
    bool IsAir() const;
};

// The bag configurations are drawn from: every index comes up once before
// any comes up twice.
struct ShuffleBag {
    u16 total = 0, remaining = 0;
    u8 order[VEHICLE_SET_SLOTS] = {};
    u8 bag[VEHICLE_SET_SLOTS] = {};

    void Fill(u32 count);
    // A random remaining index, the gap closed; -1 when empty.
    s32 Draw();
    // An index given back (below the total) joins the bag again.
    void GiveBack(u32 index);
};

struct VehicleSet {
    u16 activeCount = 0;
    u16 chasingCount = 0;
    s16 spawnCooldown = 0;
    u16 spawnedCount = 0;
    s32 levelSeen = LEVEL_SEEN_NONE;  // the first update fills the bag
    ManagedVehicle slots[VEHICLE_SET_SLOTS];
    ManagedVehicle* active[VEHICLE_SET_SLOTS] = {};
    ShuffleBag bag;
    u8 enabled = 0;
    u8 placedThisFrame = 0;
    u8 nodeCounter = 0;

    static constexpr s32 LEVEL_SEEN_NONE = -1;
};

struct VehicleQuickCastEntry {
    VuVec start, hit;
    void* object;
    void* body;
};

class VehicleManager : public thing {
public:
    // Patrols.
    u8 patrolsEnabled = 1;
    u32 patrolCount = 0;
    u32 patrolsChasing = 0;
    u32 patrolsAlive = 0;
    u32 patrolMode = 0;  // 1 suspends every patrol
    ManagedVehicle* patrols[PATROLS_MAX] = {};
    ManagedVehicle patrolSlots[PATROLS_MAX];
    VehicleSet response;
    VehicleSet traffic;
    u32 quickCastCount = 0;
    VehicleQuickCastEntry quickCasts[QUICKCAST_ENTRIES_MAX];
    // The player's chase places, the vehicle that rammed last and the rammer
    // turn's enable bit.
    const ManagedVehicle* chasePlaces[CHASE_PLACES] = {};
    const ManagedVehicle* lastRammer = nullptr;
    u8 rammerEnabled = 1;
    u8 active = 1;

    VehicleManager();
    ~VehicleManager() override;

    void ExitLevel(LevelRecord* record, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;
    void QuickCastPass() override;

    // A patrol from a finished PATROL block: false (and nothing kept) for a
    // drive type that builds no vehicle, an unknown spline or a full list.
    bool AddPatrol(const PatrolConfig& config);
    void PatrolsUpdate();
    void ResponseSetUpdate();
    void TrafficSetUpdate();
    void ResponseSetRelease();
    void TrafficSetRelease();
    void ResponseSetClear();
    void TrafficSetClear();
    void ResponseSetAddCoolDown(f32 seconds);
    u32 ChasingCount() const;
    void AddQuickCast(const VehicleQuickCastEntry& entry);

    // The chase place a chaser takes on the player (the lowest free one);
    // MANAGED_NONE when all 20 are taken.
    u32 TakeChasePlace(const ManagedVehicle* chaser);
    void FreeChasePlace(ManagedVehicle* chaser);
    // The rammer turn: granted unless disabled, or two or more chase and
    // this one rammed last.
    bool TakeRammerTurn(const ManagedVehicle* chaser);
};

extern VehicleManager* g_vehicleManager;

// The formation offset (x, z in the player vehicle's frame) of chase place i.
VuVec ChasePlaceOffset(u32 place);

// The light sets a response vehicle shows this frame on the level of id
// levelId (up to two, null-padded; their count returned): a ground chaser
// with its chase time running alternates every half second between its
// second and fourth sets and its first and third; any other keeps its third
// set lit on the levels 3, 14 and 19 only.
u32 ResponseSirenLights(const ManagedVehicle* mv, s32 levelId, const LodModelSet* out[2]);

// The manager's frame list of quick-cast entries (dropped past 32, or
// without a manager) and the tyre-mark strips emptied for a new level.
void VehicleManagerAddQuickCast(const VehicleQuickCastEntry& entry);
void VehicleManagerClearTyreStrips();
// The ground vehicles' driving services (their AI frame runs them): the
// avoidance run on the chassis frame flattened to the horizontal, the drive
// target and look point moved sideways by its offset, unless the block's
// offset-off bit is set; and a 50 m probe from behind the body towards the
// drive target, unless its probe-off bit is set, which makes the block stop
// at an obstacle nearer than 20 m (and keep stopping while one is hit).
void GroundDriveApplyLateralOffset(DriveTarget* block);
void GroundDriveObstacleProbe(DriveTarget* block);

void VehicleManagerReset();
u32 VehicleManagerChasingCount();
void VehicleManagerSetResponseLevel(s32 level);

// Registers the module's factory and the PATROL sink (the glue calls it).
void VehicleManagerRegister();
