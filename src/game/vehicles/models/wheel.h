#pragma once
// The wheels of the wheeled-vehicle model: one record per wheel, the same
// layout as the wheel description of a WheeledVehicleDesc and as the
// wheel's block at run time, and the drawable wheel frames made from them
// once a frame. The wheels and the vehicle are one concept in two files
// (wheeledvehicle.h): a wheel steps against its vehicle's state.
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class ContactJoint;
class WheeledVehicle;

// Wheel flag bits.
constexpr u8 WHEEL_IN_USE = 1;
constexpr u8 WHEEL_DRIVEN = 2;

// The spin (the tyre's surface speed) stays within these after every step:
// 30 miles per hour backwards, 200 forwards.
constexpr f32 WHEEL_SPIN_MIN = -13.408334f;
constexpr f32 WHEEL_SPIN_MAX = 89.38889f;

// A ray of the model's casts: from o along the unit vector d, length long.
RigoRay WheelRay(const VuVec& o, const VuVec& d, f32 length);

// The suspension's spring and damper rates at a compression r (0 at full
// reach, 1 at the mount), from two fixed 11-point curves with their scales;
// at 1 and beyond the last point.
f32 WheelSpringRate(f32 r);
f32 WheelDamperRate(f32 r);

// The argument record of WheeledVehicleDesc::AddWheel.
struct WheelSetupParams {
    u8 driven;
    f32 steerFactor;
    f32 radius;
    f32 staticFriction;
    f32 slidingFriction;
    f32 travel;
    f32 minimumLength;
    f32 dampingExtending;
    f32 dampingCompressing;
    f32 stiffness;
};

struct alignas(16) Wheel {
    // A description's record: the defaults every wheel starts from.
    Wheel();

    // One physics sub-step of a wheel in use: drive, suspension, tyre, roll.
    void Step();
    // Steering angle = angle x steer factor.
    void SetSteer(f32 angle);
    // The target drive's steering: steered wheels take the whole angle, the
    // others turn a little (rear wheels against the front) below speed 10.
    void SetTargetSteer(f32 angle, f32 speed);
    // The friction correction the tyre delivers for the sliding velocity s,
    // within its grip budget.
    VuVec FrictionLimit(const VuVec& s) const;
    // The wheel centre below the mount for the present contact length.
    void PlaceCentre();

    VuMtx worldMatrix;   // the steered frame in world space
    VuVec position;      // mount point, body axes: x >= 0 right side, z >= 0 front
    VuVec contactPoint;  // where the ray met the ground, or its end
    VuVec contactNormal; // (0, 0, 0, 1) without contact
    VuVec mountPoint;    // world space
    VuVec skid;          // the correction the tyre did not deliver, for effects
    VuVec centre;        // body axes
    f32 radius;
    f32 steerFactor;     // -1 .. 1
    f32 staticFriction;
    f32 slidingFriction;
    f32 steeringAngle;   // degrees
    f32 load;            // spring and damper force of this step
    f32 smoothedLoad;
    f32 rollDistance;
    f32 spin;
    u32 surfaceId;       // the ground's surface byte, 0 without contact
    WheeledVehicle* owner;
    ContactJoint* joint;
    f32 travel;          // the ray reaches travel + radius
    f32 compression;     // 0 fully extended .. 1 fully compressed
    f32 previousCompression;
    f32 stiffness;
    f32 dampingExtending;
    f32 dampingCompressing;
    f32 contactLength;   // smoothed distance from the mount to the ground
    f32 minimumLength;
    u8 flags;

private:
    void Suspension(const VuMtx& chassis, f32 dt);
    void TyreForces(const VuMtx& chassis, f32 dt);
    f32 EngineForce() const;
    void ParkingLock();
};

// One drawable frame per wheel.
struct alignas(16) WheelFrame {
    VuMtx world;
    VuMtx local;         // body axes
    VuVec contactPoint;  // the tyre's foot, world space
    VuVec skid;
    f32 skidSpeed;
    f32 compressionChange;  // since the previous step
    u32 surfaceId;
};

// The frames of a vehicle's wheels as last computed: valid while done is
// set, until the vehicle's next update.
struct WheelFrameSet {
    u8 done;
    VuMtx chassis;       // the chassis transform they were made from
    u32 count;
    WheelFrame* frames;
};

// The vehicle's wheel frames, made at most once per frame. A vehicle that is
// not set up gets its set back unchanged, with done cleared.
WheelFrameSet* WheeledVehicleUpdateWheelFrames(WheeledVehicle* vehicle);
