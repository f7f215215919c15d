#include "game/vehicles/models/wheel.h"

#include <cmath>

#include "game/vehicles/models/vehicle_testkit.h"
#include "game/vehicles/models/wheeledvehicle.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

using namespace vehicletest;
using rigovec::Row;

namespace {

WheeledVehicleDesc Car() {
    WheeledVehicleDesc d;
    d.InitDefaultCar();
    return d;
}

}  // namespace

// The drawable frames: each wheel's tyre stands on the ground, right-side
// wheels face the other way, the roll turns the wheel about its axle, and
// the set is made once a frame. An unset vehicle gets its old set back
// marked not done.
// The rates between the curves' points are linear, scaled by 0.75 (spring)
// and 0.7 (damper): negative at full reach, so a wheel barely touching pulls
// the chassis down, the 100000 point at the mount.
TEST(WheelSuspension, RatesFollowTheirCurves) {
    const struct { f32 r, spring, damper; } cases[] = {
        {0.0f, -1500.0f, 2800.0f},  {0.05f, -900.0f, 2450.0f}, {0.1f, -300.0f, 2100.0f},
        {0.25f, 1725.0f, 1750.0f},  {0.5f, 3000.0f, 1400.0f},  {0.75f, 15000.0f, 875.0f},
        {0.95f, 52500.0f, 385.0f},  {1.0f, 75000.0f, 350.0f},  {1.5f, 75000.0f, 350.0f},
        {-0.2f, -1500.0f, 2800.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(WheelSpringRate(c.r), c.spring, 1e-2f) << c.r;
        EXPECT_NEAR(WheelDamperRate(c.r), c.damper, 1e-3f) << c.r;
    }
}

TEST_F(VehicleTest, WheelFramesStandOnTheGround) {
    WheeledVehicle* v = Make(Car());
    Frames(v, nullptr, 120);
    WheelFrameSet* set = WheeledVehicleUpdateWheelFrames(v);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->done, 1);
    ASSERT_EQ(set->count, 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Wheel& w = *v->wheels[i];
        const WheelFrame& f = set->frames[i];
        EXPECT_NEAR(f.contactPoint.y, 0.0f, 0.01f);  // the tyre's foot on the floor
        VuVec centre;
        VxVecMtxTransform(&centre, &w.centre, &v->GetChassis()->transform);
        rigotest::ExpectVec(Row(f.world, 3), centre.x, centre.y, centre.z, 1e-4f);
        EXPECT_NEAR(f.world.m[0], w.position.x >= 0.0f ? -1.0f : 1.0f, 0.01f);  // facing outward
        EXPECT_NEAR(f.compressionChange, 0.0f, 1e-3f);
    }
    // Made once a frame: the same set until the next update.
    v->wheels[0]->rollDistance = 1.0f;
    EXPECT_EQ(WheeledVehicleUpdateWheelFrames(v)->frames[0].local.m[6], set->frames[0].local.m[6]);
    v->Update(kFrame, nullptr);
    EXPECT_EQ(set->done, 0);

    // The roll: a left wheel's up axis turned by distance / radius about
    // the axle, also after tens of kilometres (an angle past the range of
    // the angle units, which only its turn within a circle can show).
    struct Roll {
        f32 distance, tolerance;
    };
    const Roll rolls[] = {{0.25f, 2e-3f}, {1.0f, 2e-3f}, {40.0f, 2e-3f}, {1.2e5f, 0.05f}};
    for (const Roll& r : rolls) {
        SCOPED_TRACE(r.distance);
        v->wheels[0]->rollDistance = r.distance;
        v->Update(kFrame, nullptr);
        const WheelFrame& f = WheeledVehicleUpdateWheelFrames(v)->frames[0];
        const f32 want = r.distance / v->wheels[0]->radius;
        const f32 got = std::atan2(f.local.m[6], f.local.m[5]);
        EXPECT_NEAR(std::remainder(got - want, 6.2831853f), 0.0f, r.tolerance);
    }

    v->Release();
    set = WheeledVehicleUpdateWheelFrames(v);
    EXPECT_EQ(set->done, 0);
    EXPECT_EQ(set->count, 4u);
}

// A wheel's ray: touching at full reach it pulls the chassis down (the
// spring curve starts below 0); off the ground it is unloaded, fully out,
// with no contact.
TEST_F(VehicleTest, WheelRaysFindTheGround) {
    WheeledVehicle* v = Make(Car());
    Frames(v, nullptr, 120);
    // Lift the car until its wheels only just reach.
    const f32 reach = 1.2f + 0.5f;
    VuMtx t = At(0.0f, reach + 0.3f - 0.001f, 0.0f);
    v->GetChassis()->SetTransform(t);
    v->chassisMass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    Frame(v, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(v->wheels[i]->load, 0.0f) << i;
        EXPECT_LT(v->wheels[i]->compression, 0.01f) << i;
    }
    t.m[13] = 10.0f;
    v->GetChassis()->SetTransform(t);
    Frame(v, nullptr);
    for (int i = 0; i < 4; ++i) {
        const Wheel& w = *v->wheels[i];
        EXPECT_EQ(w.load, 0.0f);
        EXPECT_EQ(w.compression, 1.0f);
        EXPECT_EQ(w.surfaceId, 0u);
        EXPECT_EQ(w.contactNormal.LengthSq(), 0.0f);
        EXPECT_NEAR(w.contactPoint.y, w.mountPoint.y - reach, 1e-4f);
    }
}
