#pragma once
// The wheeled-vehicle model: one rigid chassis body of the physics world
// made into a car, truck or tank on up to 16 ray-cast wheels. Its owner
// fills a WheeledVehicleDesc, sets the model up once, hands it a DriveInput
// every frame and reads back speed, airborne state and the wheel frames.
// The model and its wheels (wheel.h) are one concept in two files.
#include "game/vehicles/models/wheel.h"
#include "gameapi/rigosdk/entities/scenecontroller.h"
#include "gameapi/rigosdk/joints/vehiclejoint.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
class RigidMass;
class RigoScene;

constexpr int WHEELED_VEHICLE_MAX_WHEELS = 16;
constexpr int WHEELED_VEHICLE_MAX_EXTRA_BOXES = 1;

// Speeds of the target drive: the largest planned speed forwards (150 miles
// per hour) and backwards (10), and the idle speed cap (200).
constexpr f32 DRIVE_SPEED_MAX = 67.041664f;
constexpr f32 DRIVE_REVERSE_SPEED = 4.4694443f;
constexpr f32 DRIVE_SPEED_CAP_IDLE = 89.38889f;

// DriveInput::targetFlags.
constexpr u32 DRIVE_TARGET_ARRIVE = 1;
constexpr u32 DRIVE_TARGET_STOP = 4;          // set by the model, never cleared by it
constexpr u32 DRIVE_TARGET_FULL_GAIN = 8;     // and no parking hold
constexpr u32 DRIVE_TARGET_SLOW_APPROACH = 16;
constexpr u32 DRIVE_TARGET_FIXED_SLOWDOWN = 32;

// DriveInput::controlFlags.
constexpr u32 DRIVE_ACTIVE = 1;
constexpr u32 DRIVE_ACCELERATE = 2;
constexpr u32 DRIVE_BRAKE = 4;                // brake, then reverse
constexpr u32 DRIVE_STOPPED = 8;              // set by the target drive
constexpr u32 DRIVE_REQUEST = 16;             // a drive request for the parking hold
constexpr u32 DRIVE_TARGET = 64;              // drive to the target point

// The per-frame input of a vehicle, owned by its caller. The model writes
// some flags and the shaped steer back.
struct DriveInput {
    VuVec targetPoint;
    VuVec nextPoint;     // the segment target -> next gives the road direction
    f32 speedCap = DRIVE_SPEED_CAP_IDLE;  // x power scale
    f32 gainBlend = 0.0f;  // 0..1: throttle gain 0.05 .. 0.2
    f32 reserved0 = 0.0f;  // not read
    f32 arriveOffset = 5.0f;
    f32 powerScale = 1.0f;  // multiplies the engine force and the speed cap
    u32 targetFlags = 0;
    // The two speed limits a chasing vehicle's manager sets (near, far);
    // the model itself does not read them.
    f32 speedLimits[2] = {0.0f, 0.0f};
    f32 steer = 0.0f;    // -1 .. 1, shaped in place
    u32 controlFlags = 0;
};

// A chassis box beside the main one, placed in body axes.
struct alignas(16) WheeledVehicleExtraBox {
    VuMtx local;
    VuVec halfExtents;
};

// The set-up description, built by the owner and read once by the set-up.
struct alignas(16) WheeledVehicleDesc {
    // A fresh description: defaults, no wheels, every wheel record a
    // description default.
    WheeledVehicleDesc();
    // The defaults of a fresh description (wheel records kept).
    void SetDefaults();
    // The next wheel record, from the defaults and params; the steer factor
    // of a rear wheel (z below 0) is negated. Refused (false, with a
    // warning) when all 16 are taken or a value is not a finite, usable
    // size.
    bool AddWheel(const VuVec* position, const WheelSetupParams* params);
    // A generic rear-driven car of four wheels.
    void InitDefaultCar();

    VuMtx startMatrix;
    VuVec halfExtents;         // right, up, forward
    VuVec centreOfMass;        // body axes
    VuVec inertiaMultipliers;  // about right, up and forward
    f32 mass;
    f32 tuning[3];             // kept with the vehicle, not read by the model
    f32 engineForce;           // of a driven wheel at full throttle
    f32 brakeForce;            // of a wheel when the throttle opposes its spin
    f32 lowSpeedLock;          // x the 45-degree lock at rest
    f32 highSpeedLock;         // x the 6-degree lock at full speed
    f32 spare;                 // not read
    f32 dragA;
    f32 dragB;                 // the drag coefficient is A x B
    f32 downforce;
    f32 startAssist;
    f32 airSteer;              // yaw force while airborne
    f32 wheelRestLength;       // the wheels relax to it outside the world; 0 keeps them
    u16 wheelCount;
    Wheel wheels[WHEELED_VEHICLE_MAX_WHEELS];
    u32 extraBoxCount;         // 0 or 1
    WheeledVehicleExtraBox extraBoxes[WHEELED_VEHICLE_MAX_EXTRA_BOXES];
};

// WheeledVehicle::flags.
constexpr u8 WV_SET_UP = 1;
constexpr u8 WV_DRIVEN = 2;               // driven this frame
constexpr u8 WV_LAUNCH_BOOST = 4;
constexpr u8 WV_JOINT_IN_SCENE = 8;       // the vehicle joint member
constexpr u8 WV_REVERSING_OUT = 16;
constexpr u8 WV_NO_AIR_RIGHTING = 32;     // the owner's
constexpr u8 WV_RAYS_THROUGH_BODY = 64;   // wheel rays through the chassis body's world
constexpr u8 WV_NO_NEGATIVE_SPIN = 128;   // the owner's
// WheeledVehicle::flags2.
constexpr u8 WV_CONTROLLER = 1;           // the chassis body's controller
constexpr u8 WV_STEPPED = 2;              // updated: the sub-steps of this frame act

class WheeledVehicle final : public SceneController {
public:
    WheeledVehicle();
    // Leaves the physics world alone: Release first.
    ~WheeledVehicle() override;

    // The scene controller's slots: enter and leave the scene (the chassis
    // body with the wheels' contact joints) and the sub-step.
    void AddToScene(RigoScene* scene) override;
    void RemoveFromScene(RigoScene* scene) override;
    void Update(RigoScene* scene, f32 h) override;

    // Builds the chassis and wheels and places the vehicle; nothing when set
    // up already. The wheel blocks and frames are taken at *memoryCursor
    // (not past memoryEnd) and stay the caller's for the vehicle's life.
    // Refused (false, with a warning, the vehicle left as it was) for a
    // description that is not usable or when memory or the kit's pools run
    // out.
    bool Setup(RigoScene* scene, u8** memoryCursor, u8* memoryEnd, const WheeledVehicleDesc* desc,
               const VuMtx* start);
    // Once per game frame; input may be null (no driver).
    void Update(f32 dt, DriveInput* input);
    // Resets the driving state and puts the chassis at m, at rest (on the
    // ground under it with four or more wheels).
    void PlaceAt(const VuMtx* m);
    // Undoes the set-up; the wheel blocks stay in the owner's memory.
    void Release();
    // One physics sub-step, called through the controller slot.
    void Step(f32 dt);

    f32 GetVelocity(VuVec* out) const;  // returns the absolute forward speed
    f32 GetAirborne() const { return smoothedAirborne; }
    const VuVec* GetHalfExtents() const { return &halfExtents; }
    void SetPowerScale(f32 s);
    void SetCollisionGroup(u32 group);
    void SetChassisGeomFlag(bool on);
    void SetTag(u16 t) { tag = t; }
    bool IsBlocked() const;
    int BlockedDirection() const;
    RigidBody* GetChassis() const { return chassis.body; }
    bool IsSetUp() const { return (flags & WV_SET_UP) != 0; }
    bool InScene() const;

    // Extra-box transform copy: the compound chassis points at it.
    VuMtx extraBoxTransform;
    VuVec halfExtents;
    VuVec describedCom;
    VuVec currentCom;           // applied to the body
    VuVec inertiaMultipliers;
    VuVec velocity;             // the chassis linear velocity at the last update
    VuVec reverseStart;         // where reversing out began
    f32 dt = 1.0f / 30.0f;      // frame time after an update, sub-step time after a step
    f32 mass = 100.0f;
    f32 invMass = 0.01f;
    f32 tuning[3] = {};
    f32 engineForce = 1000.0f;
    f32 brakeForce = 500.0f;
    f32 lowSpeedLock = 1.0f;
    f32 highSpeedLock = 1.0f;
    f32 dragA = 1.5f;
    f32 dragB = 0.5f;
    f32 downforce = 0.25f;
    f32 startAssistFactor = 1.0f;
    // Driving state.
    f32 shownSteer = 0.0f;      // degrees, smoothed, for the wheel frames
    f32 steerInput = 0.0f;      // smoothed -1..1 (degrees while target driving)
    f32 steerLockRest = 45.0f;
    f32 steeringAngle = 0.0f;   // degrees, the one the wheels use
    f32 steerResponse = 1.0f;
    f32 throttle = 0.0f;        // -1..1
    // Motion state, refreshed each update.
    f32 speed = 0.0f;
    f32 absForwardSpeed = 0.0f;
    f32 forwardSpeed = 0.0f;
    f32 speedFraction = 0.0f;
    f32 airSteer = 1.0f;
    f32 smoothedAirborne = 0.0f;
    f32 airborne = 0.0f;
    f32 skidLevel = 0.0f;
    f32 launchBoost = 0.0f;
    f32 startAssist = 0.0f;
    f32 powerScale = 1.0f;
    // Target drive.
    f32 targetSpeed = 0.0f;
    f32 reverseTimer = 0.0f;
    f32 reverseCooldown = 0.0f;
    f32 blockedTime = 0.0f;
    f32 blockedSum = 0.0f;
    f32 postReverseDamping = 0.0f;
    s16 blockedDirection = 0;
    f32 parkingHold = 0.0f;     // 0..10
    f32 slideLevel = 0.0f;      // 0..5
    f32 wheelRestLength = 0.0f;
    u16 wheelCount = 0;
    u16 tag = 2;                // the owner's
    Wheel* wheels[WHEELED_VEHICLE_MAX_WHEELS] = {};
    RigidMass* chassisMass = nullptr;
    WheeledVehicle* linked = nullptr;  // a vehicle whose front wheels this one steers
    DriveInput* input = nullptr;       // of the last update
    RigoScene* scene = nullptr;
    u8** memoryCursor = nullptr;
    struct Chassis {
        RigidBody* body = nullptr;
        u32 kind = 0;
        VuVec halfExtents;
    } chassis;
    Material material;          // the chassis geometry's
    VehicleJoint vehicleJoint;  // the owner's to add; removed on release
    WheelFrameSet frameSet = {};
    u8 flags = 0;
    u8 flags2 = 0;

private:
    void SetDefaults();
    bool BuildChassis(const WheeledVehicleDesc& desc);
    bool BuildWheels(const WheeledVehicleDesc& desc, u8* memoryEnd);
    void DestroyChassis();
    void EnterScene(RigoScene* into);
    void LeaveScene();
    void Unregister();
    bool GroundSnap(const VuMtx& m, VuMtx* out);
    void RelaxWheels();
    // The per-frame phases.
    void Airborne();
    void Skid();
    void TargetDrive();
    void Steering();
    void Throttle();
    void CentreOfMass();
    void LaunchBoost();
    void AxleCoupling();
    void Slide();
    void AirRighting();
    void LinkedSteering();
    void ParkingHold();
    void EndReverseOut();
    bool InputUsable(const DriveInput* in) const;

    // What is left of the frame's time for the sub-steps: when it is used
    // up, later sub-steps act only after the next update.
    f32 m_frameLeft = 0.0f;
};
