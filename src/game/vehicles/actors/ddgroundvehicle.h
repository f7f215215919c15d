#pragma once
// DDGroundVehicle: a direct-drive vehicle on wheels or standing on the
// ground (traffic and emergency cars, army vehicles, guns and turrets,
// drones on wheels, the robots' car forms). It embeds its wheeled-vehicle
// model, the model's drive input, its own PhysObj and the AI's drive
// target with its route follower.
//
// Built inside its direct-drive slot by DirectDriveVehicleCreate from the
// type's set-up (the chassis and wheel tables of ddgroundsetup.cpp), it
// starts created, inactive, out of the physics scene, with 1000 energy on
// side 0; its owner switches it on (SetActive). Driven three ways, always
// through the drive input: by the player's controls (written by the
// creature code), by a drive order given every frame (SetDriveTarget), or
// by the road network toward a goal. The frame update (ddgrounddrive.cpp)
// runs the engine of the vehicle: self-righting, ramming, boost, the AI's
// drive target, the model, then damage and the wreck sequence
// (ddgrounddamage.cpp).
//
// Main thread only.
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/models/routefollower.h"
#include "game/vehicles/models/wheeledvehicle.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class DDVehicle;
struct VehCastHit;
struct TyreMarkStrip;

constexpr f32 MPH_TO_MPS = 0.44694445f;
constexpr f32 MPS_TO_MPH = 2.2374146f;
// The game's sound id of no sound (the effect ids' SFX_NONE).
constexpr u16 DDG_SOUND_NONE = 217;

// DriveTarget::flags.
constexpr u8 DT_CREATED = 0x01;
constexpr u8 DT_PROBE_OFF = 0x04;
constexpr u8 DT_RAM_ALLOWED = 0x08;
constexpr u8 DT_OFFSET_OFF = 0x10;
constexpr u8 DT_GOAL_GIVEN = 0x20;
constexpr u8 DT_ORDER_GIVEN = 0x40;
// DriveTarget::flags2.
constexpr u8 DT2_OBSTACLE_SEEN = 0x01;

// The drive-order fields of a DriveInput.
struct DriveOrder {
    VuVec targetPoint;
    VuVec nextPoint;
    f32 speedCap = DRIVE_SPEED_CAP_IDLE;
    f32 gainBlend = 0.0f;
    f32 reserved0 = 0.0f;
    f32 arriveOffset = 5.0f;
    f32 powerScale = 1.0f;
    u32 targetFlags = 0;
};

// Copies a drive order into a drive input: the points, the speed cap, the
// gain blend, the word after it, the arrive offset, the power scale and the
// six low target-drive flag bits (bits 6 and 7 of the input keep theirs).
void DriveOrderCopy(DriveInput* destination, const DriveOrder* source);
// A drive input at rest: both targets (0, 0, 0, 1), the idle speed cap,
// arrive offset 5, power scale 1, target-drive bits 0-5 clear, no steer and
// the control flags clear but for bit 7.
void DriveInputIdle(DriveInput* in);

// The route-target block: the four fields a drive target and an aircraft's
// route state share, placed by RouteTargetReattach.
struct RouteTarget {
    VuVec steeringPoint;
    VuVec nextPoint;
    RouteFollower follower;
    u8 reattached = 0;
};
// Puts the follower back on the road at position, facing forward, and
// refreshes the two points.
void RouteTargetReattach(RouteTarget* block, const VuVec* position, const VuVec* forward);
// The look-ahead distances a vehicle tracks its road with at a speed (m/s):
// 25 m at 30 mph and below, 50 m from 100 mph, and the far point up to 50 m
// beyond.
void RouteTrackDistances(f32 speed, f32* nearDist, f32* farDist);

struct DriveTarget {
    VuVec goalPoint;
    DriveOrder order;
    f32 lateralOffset = 0.0f;
    f32 avoidOffset = 0.0f;
    f32 smoothedSteer = 0.0f;
    f32 overrideSpeed = 0.0f;  // miles per hour; above 0 replaces the road's
    WheeledVehicle* model = nullptr;
    DriveInput* input = nullptr;
    RouteTarget route;
    u8 flags = 0;
    u8 flags2 = 0;

    // Fills the order (speeds in miles per hour) and sets order-given.
    void SetOrder(const VuVec* point, const VuVec* look, f32 speed, f32 approachSpeed);
    // The drive input at rest and stopped; the chassis slowed when on the
    // ground.
    void Stop();
    // The avoidance updates the vehicle manager runs each AI frame, with
    // the chassis frame flattened to the horizontal.
    void AvoidAhead(const VuMtx* flat);
    void SideProbe(const VuMtx* flat);
};

// DDGroundVehicle::flags.
constexpr u8 DDG_CREATED = 0x01;
constexpr u8 DDG_ACTIVE = 0x02;
constexpr u8 DDG_IN_SCENE = 0x04;
constexpr u8 DDG_PLAYER = 0x08;
constexpr u8 DDG_VISIBLE = 0x10;
constexpr u8 DDG_AI_DRIVING = 0x20;
constexpr u8 DDG_STOP_REQUESTED = 0x40;
constexpr u8 DDG_WRECK = 0x80;
// DDGroundVehicle::flags2.
constexpr u8 DDG2_PEDS_WARNED = 0x01;
constexpr u8 DDG2_BOOSTING = 0x02;
constexpr u8 DDG2_DRAW_INACTIVE = 0x04;
constexpr u8 DDG2_SCALE_WHEELS = 0x08;
constexpr u8 DDG2_QUICKCAST_KIND2 = 0x10;
constexpr u8 DDG2_THROW_DEBRIS = 0x20;
constexpr u8 DDG2_RAM = 0x40;

// The sound slots.
enum DDGroundSound { DDG_SND_IDLE = 0, DDG_SND_ENGINE, DDG_SND_LAYER2, DDG_SND_BOOST_LOOP, DDG_SND_BOOST_START,
                     DDG_SND_HORN, DDG_SOUNDS };
// The skin slots: object-skin kind names, resolved by the level's skins.
enum DDGroundSkin { DDG_SKIN_BODY = 0, DDG_SKIN_WHEEL, DDG_SKIN_BRAKE, DDG_SKIN_REVERSE, DDG_SKIN_SHADOW,
                    DDG_SKIN_DRIVER, DDG_SKIN_HEADLIGHTS, DDG_SKIN_BACKLIGHTS, DDG_SKINS };

// Wreck stages.
constexpr u16 WRECK_NONE = 0, WRECK_BURNING = 1, WRECK_POPPED = 2, WRECK_EXPLODED = 3;
constexpr f32 WRECK_BURN_TIME = 6.0f;

struct alignas(16) DDGroundVehicle {
    VuMtx bodyModelMatrix = VxMtxIdentity;
    VuMtx lastChassisMatrix = VxMtxIdentity;
    VuVec exhaustPoints[2];
    VuVec driverOffset;
    f32 skidSoundLevel = 0.0f;
    f32 enginePitch = 1.0f, engineVolume = 0.0f;
    f32 layerPitch[2] = {1.0f, 1.0f}, layerVolume[2] = {0.0f, 0.0f};
    f32 boostCooldown = 0.0f;
    f32 boostUsed = 0.0f;
    f32 boostHold = 0.0f;
    f32 wreckTimer = 0.0f;
    f32 wheelInsetOthers = 0.15f;
    f32 wheelInsetFirst = 0.175f;
    f32 lightOffset = 0.0f;
    u32 driveType = 0;
    u32 damageMode = 1;
    s16 upsideDownTime = 0;
    s16 ramShare = 192;
    s16 ramStrength = 256;
    s16 crashCooldown = 0;
    u16 engineGear = 0;
    u16 exhaustCount = 0;
    u16 wreckStage = 0;
    s16 tyreSmokeTime = 0;
    u16 activeFrames = 0;
    u16 sounds[DDG_SOUNDS] = {DDG_SOUND_NONE, DDG_SOUND_NONE, DDG_SOUND_NONE, DDG_SOUND_NONE, DDG_SOUND_NONE, DDG_SOUND_NONE};
    s16 airTime = 0;
    s16 gearChangeCooldown = 0;
    s16 hornCooldown = 0;
    const char* skins[DDG_SKINS] = {};
    DDVehicle* owner = nullptr;
    TyreMarkStrip* tyreStrips[4] = {};
    WheeledVehicle wheeled;
    DriveInput input;
    PhysObj physObj{};
    DriveTarget target;
    u8 flags = 0;
    u8 flags2 = 0;

    bool IsActive() const { return (flags & DDG_ACTIVE) != 0; }
    bool IsPlayerDriven() const { return (flags & DDG_PLAYER) != 0; }
    RigidBody* Chassis() const { return wheeled.GetChassis(); }
    VuVec ChassisPosition() const;

    // The frame and its parts.
    void Update();
    void SetActive(bool on, bool playerDriven);
    void SyncInScene();
    void Reset(const VuMtx* matrix);
    void ResetAt(const f32* position);
    void SetDriveTarget(const VuVec* point, const VuVec* look, f32 speed, u32 flagWord, f32 approachSpeed);
    void PlayHorn(f32 volume);
    void RequestSounds();
    void SelfRighting();
    void Boost();
    void Ram();
    void BailOut();
    void DriveTargetUpdate();
    void AiFrame();
    void RouteFollowing();

    // Damage, wreck and the quick-cast pools.
    void CrashExplosion();
    void UpdateWreck();
    void QuickCastPass();
    void PlayExplosionSound();
    void ThrowDebris();
    void Explode();

    // Sounds and tyre marks (ddgroundsound.cpp).
    void UpdateSounds();
    void EngineSound();
    void PlayerEngineSound();
    void GetEnginePitchFactors(f32* first, f32* second, f32* ceiling) const;
    void IdleSound();
    void TakeTyreStrips();
    void UpdateTyreMarks();

    // Drawing and effects (ddgrounddraw.cpp).
    void Draw();
    void DrawBody();
    void DrawWheels();
    void DrawBrakeLights();
    void DrawReverseLights();
    void DrawDriver();
    void DrawBackLights();
    void QueueHeadlights();
    void DrawEffects();
    void ExhaustSmoke();
    void BoostFlames();
    void SurfaceDust();
    void StartTyreSmoke();
    void DamageSparks();
    void AirbornePuffs();
    // Back lights and headlights: the player's vehicle, or one with at least
    // 90 per cent of its energy.
    bool LightsOn() const;
};

// The headlights of this frame, drawn together after the vehicles: a full
// list drops further ones for the frame.
struct LodModelSet;
constexpr u32 DDG_HEADLIGHTS_MAX = 64;
struct DDGroundHeadlights {
    VuMtx matrices[DDG_HEADLIGHTS_MAX];
    const LodModelSet* skins[DDG_HEADLIGHTS_MAX] = {};
    u32 count = 0;
    void Queue(const VuMtx& matrix, const LodModelSet* skin);
    void DrawAndEmpty();
};
extern DDGroundHeadlights g_ddgHeadlights;

// The one-layer engine sound's gear hold, shared by every vehicle using it.
extern f32 g_ddgGearChangeHold;

// The point AI vehicles chase along the roads: the play state's route-goal
// point while its flag is set, else the player's position; false for none.
bool RouteChaseGoal(VuVec* out);

// Builds a ground vehicle of a ground type at matrix into the zero-filled
// record, its level-heap memory taken at *cursor (not past end). With
// skipSetup the model is not set up. False when the model could not be set
// up (no physics world, no memory or pools): the record is then not usable.
bool DirectDriveVehicleCreate(DDGroundVehicle* ground, DDVehicle* vehicle, u32 type, const VuMtx* matrix,
                              bool skipSetup, u8** cursor, u8* end);
// The level-heap memory a type's build takes beyond the records.
u32 DirectDriveModelMemory(u32 type);
// The wheel count of a type's set-up.
u32 DirectDriveWheelCount(u32 type);
// The type's set-up onto a description (the common defaults first).
void DirectDriveSetup(u32 type, WheeledVehicleDesc* desc);

// A shock-wave pop of a wreck: the shock wave, a blast around the body that
// leaves the body itself out, and a random kick upward.
void WreckPop(u32 side, const VuVec* position, f32 radius, f32 force, RigidBody* body);
// Pushes a body ahead of a ramming vehicle.
void RamBody(RigidBody* own, RigidBody* body, f32 share, f32 strength, bool fast);
// The danger spheres pedestrians flee: quick-cast pool 2, this frame only.
void PedRegisterDanger(PhysObj* object, u32 kind, bool extra, f32 scale);

// Whether the program-wide boost lock is held (one player vehicle uses it).
bool DDGroundBoostLocked();
void DDGroundBoostLockReset();
// A hook the pedestrians module fills while it exists: the occupants of a
// vehicle leave it (matrix, drive type, state). Null: nobody bails out.
extern void (*g_spawnVehicleOccupants)(const VuMtx* matrix, u32 driveType, s32 state);
// The vehicle manager's driving services the AI frame runs last: the
// avoidance with its lateral offset, then the obstacle probe. Null: the
// drive input stays as the route or the order left it.
extern void (*g_groundDriveLateralOffset)(DriveTarget* block);
extern void (*g_groundDriveObstacleProbe)(DriveTarget* block);
