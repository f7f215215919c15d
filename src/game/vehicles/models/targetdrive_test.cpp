#include "game/vehicles/models/vehicle_testkit.h"
#include "game/vehicles/models/wheeledvehicle.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

using namespace vehicletest;

namespace {

WheeledVehicleDesc Car() {
    WheeledVehicleDesc d;
    d.InitDefaultCar();
    return d;
}

// The input of a vehicle sent to target, the road going on along road.
DriveInput Target(const VuVec& target, const VuVec& road, u32 targetFlags) {
    DriveInput in;
    in.controlFlags = DRIVE_ACTIVE | DRIVE_TARGET;
    in.targetPoint = target;
    in.nextPoint = target.Add(road);
    in.targetFlags = targetFlags;
    return in;
}

}  // namespace

// Sent to a point with arrive mode, a car steers there (backing round when
// it lies behind), slows for the stop and stops the arrive offset short of
// it, give or take 2.5, with the stop flag set and, at rest, the stopped
// flag.
TEST_F(VehicleTest, TargetDriveArrivesAndStops) {
    struct Case {
        const char* name;
        VuVec target, road;
    };
    const Case cases[] = {
        {"ahead, to the right", VuVec(30.0f, 0.0f, 80.0f), VuVec(10.0f, 0.0f, 0.0f)},
        {"behind, to the left", VuVec(-25.0f, 0.0f, -40.0f), VuVec(0.0f, 0.0f, -10.0f)},
        {"far ahead, on the road", VuVec(0.0f, 0.0f, 300.0f), VuVec(0.0f, 0.0f, 10.0f)},
    };
    f32 x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VuMtx at = At(x, 0.0f, 0.0f);
        WheeledVehicle* v = Make(Car(), &at);
        const VuVec target = c.target.Add(VuVec(x, 0.0f, 0.0f));
        x += 300.0f;
        DriveInput in = Target(target, c.road, DRIVE_TARGET_ARRIVE);
        Frames(v, &in, 40 * 60);
        EXPECT_TRUE(in.targetFlags & DRIVE_TARGET_STOP);
        EXPECT_TRUE(in.controlFlags & DRIVE_STOPPED);
        EXPECT_LT(Speed(*v), 0.1f);
        // Within the arrival zone, give or take the last metre of braking.
        EXPECT_NEAR(Dist(Position(*v), target), in.arriveOffset, 2.5f + 0.5f);
        EXPECT_FALSE(v->flags & WV_REVERSING_OUT);
    }
}

// Against a wall, nearly still, for more than 0.15 s the car reports itself
// blocked; after another second it backs out at the reverse speed until it
// is 10 units from where it started backing, then drives on with its
// throttle damped.
TEST_F(VehicleTest, TargetDriveBacksOutWhenBlocked) {
    AddBox(VuVec(0.0f, 1.5f, 12.0f), VuVec(10.0f, 1.5f, 0.5f));  // across the road
    WheeledVehicle* v = Make(Car());
    DriveInput in = Target(VuVec(0.0f, 0.0f, 60.0f), VuVec(0.0f, 0.0f, 10.0f), DRIVE_TARGET_ARRIVE);
    FramesUntil(v, &in, 10 * 60, [&](int) { return v->IsBlocked(); });
    ASSERT_TRUE(v->IsBlocked());
    EXPECT_EQ(v->BlockedDirection(), 1);
    EXPECT_LT(ForwardSpeed(*v), 0.25f);
    EXPECT_EQ(v->targetSpeed, 0.0f);  // a blocked car wants to stand
    const int waited = FramesUntil(v, &in, 5 * 60, [&](int) { return (v->flags & WV_REVERSING_OUT) != 0; });
    EXPECT_NEAR(waited * kFrame, 1.0f, 3 * kFrame);
    ASSERT_TRUE(v->flags & WV_REVERSING_OUT);
    const VuVec start = v->reverseStart;
    int backing = 0;
    while ((v->flags & WV_REVERSING_OUT) && backing < 60 * 30) {
        Frame(v, &in);
        ++backing;
        if (!(v->flags & WV_REVERSING_OUT)) break;
        ASSERT_FLOAT_EQ(v->targetSpeed, -DRIVE_REVERSE_SPEED);
        if (backing > 60) {
            ASSERT_LT(ForwardSpeed(*v), 0.0f);
        }
    }
    EXPECT_FALSE(v->flags & WV_REVERSING_OUT);
    EXPECT_NEAR(Dist(start, Position(*v)), 10.0f, 0.2f);
    EXPECT_NEAR(v->postReverseDamping, 5.0f, kFrame + 1e-4f);
    EXPECT_FLOAT_EQ(v->reverseCooldown, 5.0f);
    EXPECT_FALSE(in.targetFlags & DRIVE_TARGET_STOP);
}

// Blocked while backing (its target speed below 0), a car stops and sets
// the stop flag instead of backing out.
TEST_F(VehicleTest, TargetDriveStopsWhenBlockedBacking) {
    AddBox(VuVec(0.0f, 1.5f, -7.0f), VuVec(10.0f, 1.5f, 0.5f));  // just behind the tail
    WheeledVehicle* v = Make(Car());
    // Far behind in arrive mode: the plan is to back up to it.
    DriveInput in = Target(VuVec(0.0f, 0.0f, -80.0f), VuVec(0.0f, 0.0f, -10.0f), DRIVE_TARGET_ARRIVE);
    bool backed = false;
    FramesUntil(v, &in, 10 * 60, [&](int) {
        backed = backed || v->targetSpeed < -1.0f;
        return (in.targetFlags & DRIVE_TARGET_STOP) != 0;
    });
    EXPECT_TRUE(backed);
    ASSERT_TRUE(in.targetFlags & DRIVE_TARGET_STOP);
    EXPECT_EQ(v->BlockedDirection(), -1);
    Frames(v, &in, 3 * 60);
    EXPECT_FALSE(v->flags & WV_REVERSING_OUT);
    EXPECT_LT(Speed(*v), 0.1f);
    EXPECT_LT(v->targetSpeed, 0.5f);
}

// The target drive steers the steered wheels by the whole angle and turns
// the others a little below speed 10, rear wheels against the front.
TEST(TargetSteer, UnsteeredWheelsTurnALittleAtLowSpeed) {
    struct Case {
        f32 steerFactor, z, speed, angle, want;
    };
    const Case cases[] = {
        {1.0f, 1.5f, 20.0f, 30.0f, 30.0f},   {1.0f, 1.5f, 0.0f, 120.0f, 90.0f},
        {0.0f, -1.5f, 0.0f, 30.0f, -6.0f},   {0.0f, -1.5f, 5.0f, 30.0f, -3.0f},
        {0.0f, 1.5f, 5.0f, 30.0f, 3.0f},     {0.0f, -1.5f, 12.0f, 30.0f, 0.0f},
        {-0.5f, -1.5f, 0.0f, -40.0f, 8.0f},
    };
    for (const Case& c : cases) {
        Wheel w;
        w.steerFactor = c.steerFactor;
        w.position = VuVec(1.0f, 0.0f, c.z);
        w.SetTargetSteer(c.angle, c.speed);
        EXPECT_NEAR(w.steeringAngle, c.want, 1e-4f) << c.steerFactor << " " << c.z << " " << c.speed;
    }
}
