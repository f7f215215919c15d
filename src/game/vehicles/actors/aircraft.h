#pragma once
// Aircraft and DDAirVehicle: every flying machine of a level (police and
// army helicopters, fighter jets, the bomber, the tilt-rotor, the drone
// fighter and the robots' flying forms) as an air vehicle of the
// direct-drive module. The DDAirVehicle is a thin shell of three state
// bytes and a drive-order header around the Aircraft, which owns a body in
// the physics world (a capsule along the forward axis, frozen: the flight
// update moves it, not the solver), its PhysObj, the per-type flight
// parameters and the emitters, moving parts and wing trails its effects
// use. A player-driven aircraft also gets a hull sphere that meets walls
// and the ground for it.
//
// This module builds them by type (AircraftCreate and its set-ups), places
// and resets them, switches them on and off, releases them and registers
// their quick-cast target. Main thread only.
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
class DDVehicle;
class RigidBody;

constexpr int AIRCRAFT_EMITTERS = 8;
constexpr int AIRCRAFT_MOVING_PARTS = 4;
constexpr int AIRCRAFT_WING_TRAILS = 4;
constexpr u16 AIRCRAFT_MASS = 2000;

// AircraftEmitter::flags.
constexpr u8 AIRCRAFT_EMITTER_DIRECTED = 0x1;
constexpr u8 AIRCRAFT_EMITTER_ENABLED = 0x2;

struct AircraftEmitter {
    VuMtx local = VxMtxIdentity;
    u32 effect = 39;
    u8 count = 0;
    u8 spare = 0;
    u8 flags = 0;
};

struct AircraftMovingPart {
    VuMtx local = VxMtxIdentity;
    const f32* source = nullptr;
    f32 value = 0.0f;
    f32 negativeScale = 0.0f;  // degrees a unit below 0, without sign
    f32 positiveScale = 0.0f;
    const char* model = nullptr;  // a name of the vehicle model table
    u8 enabled = 0;

    // Drawn turned about its X axis by its value, under the aircraft's
    // model and world matrices.
    void Draw(const VuMtx& modelWorld) const;
};

struct AircraftWingTrail {
    VuVec tip;
    u32 trails[2] = {0, 0};
    f32 halfWidth = 0.0f;
    f32 halfHeight = 0.0f;
    f32 width = 0.0f;
    u32 colour = 0;
    u16 word0 = 0;
    u16 word1 = 500;
};

// The 23 flight parameters of a type's set-up (speeds in metres per second,
// angles in degrees).
struct AircraftParams {
    f32 hoverHeight = 0.0f;
    f32 climbLimit = 0.0f;
    f32 climbRate = 0.0f;
    f32 descentRate = 0.0f;
    f32 minForwardSpeed = 0.0f;
    f32 pitchFromSpeed = 0.0f;
    f32 rollFromSide = 0.0f;
    f32 forwardDrag = 0.0f;
    f32 sideDrag = 0.0f;
    f32 forwardThrust = 0.0f;
    f32 reverseThrust = 0.0f;
    f32 boostTopSpeed = 0.0f;
    f32 topSpeed = 0.0f;
    f32 reverseSpeedLimit = 0.0f;
    f32 pitchMin = 0.0f, pitchMax = 0.0f;
    f32 rollLimit = 0.0f;
    f32 yawRateLimit = 0.0f;
    f32 spare[5] = {};
};

// The runtime flight state (its use is the flight model's).
struct AircraftState {
    f32 speedLimit = 0.0f;
    f32 roll = 0.0f, rollTarget = 0.0f;
    f32 pitch = 0.0f, pitchTarget = 0.0f;
    f32 deathTimer = 0.0f;
    f32 climbOffset = 0.0f, previousClimbOffset = 0.0f, jetClimb = 0.0f, jetClimbRate = 0.0f;
    f32 yawRate = 0.0f;
    f32 inputHold = 0.0f;
    f32 forwardSpeed = 0.0f, absForwardSpeed = 0.0f, sideSpeed = 0.0f;
    f32 partSources[6] = {};
    f32 knockbackTimer = 0.0f, knockbackSpeed = 0.0f;
    f32 driveSpeed = 0.0f, secondSpeed = 0.0f;
    f32 goalHeightOffset = 0.0f;
    f32 speedMultiplier = 1.0f;
    f32 flakTimer = 0.0f;
    f32 groundDistance = 0.0f;
    f32 boostTime = 0.0f, boostStart = 0.0f, boostCooldown = 0.0f;
    f32 facingBlend = 0.0f;
    f32 obstacleTimer = 0.0f;
    f32 barrelRollAngle = 0.0f, barrelRollRate = 0.0f;
    f32 currentMinSpeed = 0.0f;
    f32 flickWindow = 0.0f, flickValue = 0.0f;
};

// Aircraft::flags1.
constexpr u8 AC1_CREATED = 0x01;
constexpr u8 AC1_IN_WORLD = 0x02;
constexpr u8 AC1_PLAYER = 0x04;
constexpr u8 AC1_VISIBLE = 0x08;
constexpr u8 AC1_CRASHED = 0x10;
constexpr u8 AC1_IN_SCENE = 0x20;
constexpr u8 AC1_DRAWN = 0x40;
// Aircraft::flags2.
constexpr u8 AC2_DRIVE_TARGET = 0x04;
constexpr u8 AC2_FOLLOW_ROUTE = 0x08;
constexpr u8 AC2_WRECKED = 0x10;
constexpr u8 AC2_JET = 0x20;
constexpr u8 AC2_BOOSTING = 0x40;
constexpr u8 AC2_FROZEN = 0x80;
// Aircraft::flags3.
constexpr u8 AC3_WAS_PLAYER = 0x01;
constexpr u8 AC3_NO_QUICKCAST = 0x02;

// The collision groups of aircraft bodies.
constexpr int AIRCRAFT_GROUP_AI = 5;
constexpr int AIRCRAFT_GROUP_HULL = 6;

struct alignas(16) Aircraft {
    VuMtx worldMatrix = VxMtxIdentity;
    VuMtx headingMatrix = VxMtxIdentity;
    VuMtx modelMatrix = VxMtxIdentity;
    VuMtx capsuleMatrix = VxMtxIdentity;
    f32 capsuleRadius = 0.0f;
    f32 sparkHeight = 0.0f;
    f32 capsuleHalfLength = 0.0f;
    VuVec pivotOffset;
    VuVec smokeOffset;
    VuVec lookPoint;
    VuVec position;
    VuVec altitudePoint;
    VuVec velocity;
    VuVec previousVelocity;
    VuVec acceleration;
    VuVec groundPoint;
    VuVec nearPoint;
    VuVec forwardDir;
    VuVec farPoint;
    VuVec knockbackDir;
    VuVec targetPoint, targetLookPoint;
    VuVec previousPosition;
    u16 emitterCount = 0, movingPartCount = 0, wingTrailCount = 0;
    u16 mass = AIRCRAFT_MASS;
    s16 turnDelay = 0;
    s16 rotorStrikeTimer = 0;
    AircraftParams params;
    AircraftState state;
    RigidBody* body = nullptr;
    RigidBody* hull = nullptr;
    const char* modelSet = nullptr;  // a name of the vehicle model table; null draws no body
    DDVehicle* owner = nullptr;
    u32 driveType = 0;
    u32 engineSound = 217, boostStartSound = 217, boostLoopSound = 217, rollSound = 217;
    u32 damageMode = 1;
    u32 quickCastKind = 7;
    AircraftEmitter emitters[AIRCRAFT_EMITTERS];
    AircraftMovingPart parts[AIRCRAFT_MOVING_PARTS];
    AircraftWingTrail trails[AIRCRAFT_WING_TRAILS];
    RouteTarget route;
    PhysObj physObj{};
    Material material;
    s16 materialWord = -1;
    u8 flags1 = 0, flags2 = 0, flags3 = 0;

    bool IsJet() const { return (flags2 & AC2_JET) != 0; }
    bool InWorld() const { return (flags1 & AC1_IN_WORLD) != 0; }

    void InitState();
    void ResetFlightState();
    bool BuildBody();
    void PlaceAt(VuMtx* matrix);
    // The aircraft and its body at the matrix as it stands, still, its
    // flight state kept (PlaceAt resets it and adds the pivot).
    void MoveTo(const VuMtx& matrix);
    void SetActive(bool on, bool playerDriven);
    void AddToScene();
    void RemoveFromScene();
    void CreateHull();
    void PlaceHull();
    void DestroyBodies();
    void ApplyLevelHoverHeight();
    void AddMovingPart(const VuMtx* local, f32 negativeScale, f32 positiveScale, const f32* source, const char* model);
    void AddEmitter(u32 effect, u8 count, bool directed, bool rotated, const VuVec& at);
    void AddWingTrail(const VuVec& tip, f32 halfWidth, f32 halfHeight, f32 width, u32 colour);
    // The frame: nothing unless it is built and in the world.
    void Update();
    // Free flight under the player's sticks (or none): a helicopter slides
    // and turns hard, a jet keeps a minimum speed and climbs on its own.
    void FlyHelicopter(f32 horizontalSpeed);
    void FlyJet(f32 horizontalSpeed);
    void CheckTargetHint();
    void UpdateAttitude();
    void AttitudeFromSpeed();
    void HeliAttitudeFromStick();
    void JetAttitudeFromStick();
    void CheckBarrelRoll();
    void UpdateBarrelRoll();
    void UpdateBoost();
    void ApplyKnockback();
    void BuildMatrix();
    // A fast jet's nose turned into its flight path (the matrix built).
    void AlignJetToVelocity(VuMtx* matrix, f32 horizontalSpeed);
    void UpdatePartSources();
    // Flight to the drive target, the route target, the altitude hold, and
    // the AI's obstacle sweep and separation; the player's hull.
    void FollowRoute();
    void UpdateRouteTarget();
    void FlyToTarget();
    void HoldAltitude(f32 horizontalSpeed);
    // The downward sphere cast from 50 units above the body: the ground
    // point and distance on a hit (distance 0 without one).
    bool ProbeGround();
    void AvoidObstacles();
    void SeparateFromOthers();
    void TakeHullMotion();
    void DriveHull();
    // Damage, the crash and the explosions; the engine sound; the draw.
    void DamageSmoke();
    void UpdateDamage();
    void StartCrash();
    void SpawnWreckage();
    void Explode();
    void RequestSounds();
    void UpdateEngineSound(f32 horizontalSpeed);
    void JetEngineSound(f32 horizontalSpeed, const VuVec& at);
    void HeliEngineSound(f32 horizontalSpeed, const VuVec& at);
    void Draw();
    void DrawMovingParts();
    void UpdateWingTrails();
    void DrawNearEffects();
    void RunEmitters();
    void DownwashDust();
    void AfterburnerEffects();
    void NoseSparks();
    void CheckRotorStrike();
    void RotorSparks();
    void UnpinAlongFuselage();
    void UpdateFlak();
    // A drive target: both points and both speeds (miles per hour), kept
    // until the next placement.
    void SetDriveTarget(const VuVec* target, const VuVec* look, f32 speed, f32 secondSpeed);
};

// Builds the aircraft once (nothing when it is built already): the type's
// set-up, its body (unless keepBody), its PhysObj, placed at its start and
// out of the scene.
void AircraftCreate(Aircraft* aircraft, DDVehicle* owner, u32 type, bool keepBody);

// The level's ceiling of flight: 50 in the city levels, 125 in the desert
// level, 250 elsewhere.
f32 AircraftCeiling();
// The four city levels: a low ceiling and hover height, and the terrain's
// marked surfaces left as they are.
bool AircraftCityLevel();

// Direction a turned toward b by the fraction t, both as look matrices
// with the world's up, blended (unit length).
VuVec DirectionBlend(const VuVec& a, const VuVec& b, f32 t);
// The position of the creature's lock-on target, or null.
const VxVec* CreatureGetLockTarget(Creature* creature);

// The yaw of a, turned toward b's by t (0..1) the short way round, as a
// level unit direction.
VuVec HeadingBlend(const VuVec& a, const VuVec& b, f32 t);
// The live aircraft of the level, for the AI's separation (the direct-drive
// module fills it); their number.
extern s32 (*g_activeAircraft)(Aircraft** out, s32 most);

// Stick values: a pad byte as an axis (-1..1, then its dead zone when that
// is above 0), a dead zone's rescale, and the player's pad sticks (0 while
// input is blocked).
f32 AxisFromByte(u8 value, f32 deadZone, f32 unused);
void AxisDeadZone(f32* value, f32 deadZone);
f32 PadLeftStickX(f32 deadZone);
f32 PadLeftStickY(f32 deadZone);
f32 PadRightStickX(f32 deadZone);
f32 PadRightStickY(f32 deadZone);

struct alignas(16) DDAirVehicle {
    u8 used = 0;
    u8 active = 0;
    u8 playerDriven = 0;
    // The drive-order header that the vehicle forms and the vehicle manager
    // read; the aircraft itself reads none of it.
    DriveOrder order;
    u32 orderWord = 0;
    u32 orderFlags = 0;
    Aircraft aircraft;

    void Reset(const VuMtx* matrix);
    void ResetAt(const f32* position);
    void SetActive(bool on, bool playerDriven);
    void Release();
    void RegisterQuickCast();
};
