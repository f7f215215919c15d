#include "game/vehicles/models/wheeledvehicle.h"

#include <cmath>
#include <vector>

#include "game/vehicles/models/vehicle_testkit.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

using namespace vehicletest;

namespace {

constexpr f32 kPi = 3.14159265f;

// A car whose weight lies evenly on four driven wheels.
WheeledVehicleDesc EvenCar() {
    WheeledVehicleDesc d;
    d.mass = 300.0f;
    d.halfExtents = VuVec(0.9375f, 0.5f, 2.40625f);
    d.engineForce = 850.0f;
    d.brakeForce = 3000.0f;
    d.dragA = 2.5f;
    d.dragB = 1.9f;
    d.inertiaMultipliers = VuVec(1.0f, 2.0f, 1.0f);
    d.wheelRestLength = 0.7f;
    const WheelSetupParams rear = {1, 0.0f, 0.375f, 5.0f, 3.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.6f};
    const WheelSetupParams front = {1, 1.0f, 0.375f, 4.5f, 3.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.6f};
    const VuVec at[4] = {VuVec(-0.765f, -0.3f, -1.5f), VuVec(0.765f, -0.3f, -1.5f), VuVec(-0.765f, -0.3f, 1.5f),
                         VuVec(0.765f, -0.3f, 1.5f)};
    for (int i = 0; i < 4; ++i) d.AddWheel(&at[i], i < 2 ? &rear : &front);
    return d;
}

WheeledVehicleDesc DefaultCar() {
    WheeledVehicleDesc d;
    d.InitDefaultCar();
    return d;
}

// The spring curve's compression for a wheel load at rest: the load is
// G x spring(r) x 0.75 x stiffness with G = 14.715 x 0.101833.
f32 RestCompression(f32 load, f32 stiffness) {
    static const f32 kSpring[11] = {-2000, -400, 1600, 3000, 4000, 4000, 4000, 12000, 28000, 40000, 100000};
    const f32 want = load / (-kGravity * 0.101833f * 0.75f * stiffness);
    for (int i = 0; i < 10; ++i) {
        if (want <= kSpring[i + 1] && kSpring[i + 1] > kSpring[i])
            return 0.1f * ((f32)i + (want - kSpring[i]) / (kSpring[i + 1] - kSpring[i]));
    }
    return 1.0f;
}

// The radius of the circle through points (least squares, algebraic fit)
// and the largest distance of a point from it.
void FitCircle(const std::vector<VuVec>& pts, double* radius, double* worst) {
    double mx = 0, mz = 0;
    for (const VuVec& p : pts) mx += p.x, mz += p.z;
    mx /= pts.size(), mz /= pts.size();
    double suu = 0, svv = 0, suv = 0, b1 = 0, b2 = 0;
    for (const VuVec& p : pts) {
        const double u = p.x - mx, w = p.z - mz;
        suu += u * u, svv += w * w, suv += u * w;
        b1 += 0.5 * u * (u * u + w * w), b2 += 0.5 * w * (u * u + w * w);
    }
    const double det = suu * svv - suv * suv;
    const double uc = (b1 * svv - b2 * suv) / det, wc = (suu * b2 - suv * b1) / det;
    *radius = std::sqrt(uc * uc + wc * wc + (suu + svv) / pts.size());
    *worst = 0.0;
    for (const VuVec& p : pts) {
        const double d = std::fabs(std::hypot(p.x - mx - uc, p.z - mz - wc) - *radius);
        if (d > *worst) *worst = d;
    }
}

}  // namespace

// At rest each wheel carries its lever-arm share of the weight, at the
// compression where the spring curve gives that load, and the chassis rides
// at the height those compressions leave.
TEST_F(VehicleTest, SettlesOnItsSprings) {
    struct Case {
        const char* name;
        WheeledVehicleDesc desc;
    };
    const Case cases[] = {{"default car", DefaultCar()}, {"even car", EvenCar()}};
    f32 x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VuMtx at = At(x += 30.0f, 0.0f, 0.0f);
        WheeledVehicle* v = Make(c.desc, &at);
        Frames(v, nullptr, 300);
        EXPECT_LT(v->speed, 0.01f);
        const f32 weight = -kGravity * v->mass;
        const f32 rearZ = -v->wheels[0]->position.z, frontZ = v->wheels[2]->position.z;
        const f32 share[2] = {frontZ / (frontZ + rearZ), rearZ / (frontZ + rearZ)};  // rear, front
        f32 total = 0.0f, height = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const Wheel& w = *v->wheels[i];
            const f32 load = 0.5f * weight * share[i / 2];
            total += w.load;
            EXPECT_NEAR(w.load, load, 0.01f * load) << "wheel " << i;
            EXPECT_NEAR(w.compression, RestCompression(load, w.stiffness), 0.003f) << "wheel " << i;
            height += 0.25f * ((w.travel + w.radius) * (1.0f - w.compression) - w.position.y);
        }
        EXPECT_NEAR(total, weight, 0.005f * weight);
        EXPECT_NEAR(Position(*v).y, height, 0.01f);
        EXPECT_GT(v->GetChassis()->transform.m[5], 0.999f);  // level
    }
}

// Full throttle levels out where the driven wheels' engine force meets the
// drag: n x engine force = drag A x drag B x v^2.
TEST_F(VehicleTest, FullThrottleReachesTheTopSpeedOfEngineAndDrag) {
    struct Case {
        const char* name;
        WheeledVehicleDesc desc;
        int driven;
    };
    const Case cases[] = {{"rear-driven default car", DefaultCar(), 2}, {"four-wheel drive", EvenCar(), 4}};
    f32 x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VuMtx at = At(x += 30.0f, 0.0f, -3000.0f);
        WheeledVehicle* v = Make(c.desc, &at);
        const f32 top = std::sqrt(c.driven * c.desc.engineForce / (c.desc.dragA * c.desc.dragB));
        DriveInput in = Driver(DRIVE_ACCELERATE);
        f32 fastest = 0.0f;
        for (int i = 0; i < 60 * 60; ++i) {
            in = Driver(DRIVE_ACCELERATE);
            Frame(v, &in);
            fastest = std::max(fastest, v->forwardSpeed);
        }
        EXPECT_NEAR(v->forwardSpeed, top, 0.01f * top);
        EXPECT_LT(fastest, top * 1.01f);
        EXPECT_NEAR(v->speed, v->forwardSpeed, 0.01f);  // straight on
    }
}

// A brake stronger than the tyres' grip stops the car in the distance its
// friction gives: v^2 / (2 mu g), between the sliding and the static
// friction; a weaker one in the distance its force gives as the pedal goes
// down over a second (the throttle falls by the frame time each frame).
TEST_F(VehicleTest, BrakingStopsInTheDistanceOfGripOrBrake) {
    struct Case {
        const char* name;
        f32 brakeForce, staticFriction, slidingFriction, speed;
    };
    const Case cases[] = {
        {"grip-limited, 10 m/s", 20000.0f, 1.0f, 0.8f, 10.0f},
        {"grip-limited, low friction", 20000.0f, 0.5f, 0.4f, 5.0f},
        {"brake-limited", 2000.0f, 4.0f, 2.0f, 10.0f},
    };
    f32 x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheeledVehicleDesc d = DefaultCar();
        d.brakeForce = c.brakeForce;
        for (int i = 0; i < d.wheelCount; ++i) {
            d.wheels[i].staticFriction = c.staticFriction;
            d.wheels[i].slidingFriction = c.slidingFriction;
        }
        const VuMtx at = At(x += 30.0f, 0.0f, 0.0f);
        WheeledVehicle* v = Make(d, &at);
        // Up to speed, then a moment off the pedals so that the driven
        // wheels no longer spin faster than the road.
        DriveInput in = Driver(DRIVE_ACCELERATE);
        FramesUntil(v, &in, 3000, [&](int) { return ForwardSpeed(*v) >= c.speed; });
        in = Driver(0);
        Frames(v, &in, 30);
        const f32 v0 = ForwardSpeed(*v);
        const VuVec from = Position(*v);
        in = Driver(DRIVE_BRAKE);
        FramesUntil(v, &in, 3000, [&](int) { return ForwardSpeed(*v) <= 0.0f; });
        const f32 distance = Dist(from, Position(*v));
        const f32 grip = kGripUnit * c.staticFriction;
        const f32 force = 4.0f * c.brakeForce / d.mass;
        if (force > grip) {
            EXPECT_GT(distance, 0.97f * v0 * v0 / (2.0f * grip));
            EXPECT_LT(distance, 1.03f * v0 * v0 / (2.0f * kGripUnit * c.slidingFriction));
        } else {
            // Stopped at T where v0 = force T^2 / 2, having gone 2/3 v0 T.
            const f32 T = std::sqrt(2.0f * v0 / force);
            EXPECT_NEAR(distance, 2.0f / 3.0f * v0 * T, 0.05f * v0 * T);
        }
    }
}

// A fixed steer at low speed drives a circle whose radius (at the rear axle)
// is the wheelbase over the tangent of the steering angle. The design's
// tyres slip a little and its axle pairs are coupled, which makes a car
// run a few per cent wide of the geometry.
TEST_F(VehicleTest, SteadySteerDrivesTheCircleOfItsGeometry) {
    struct Case {
        const char* name;
        WheeledVehicleDesc desc;
    };
    const Case cases[] = {{"default car", DefaultCar()}, {"four-wheel drive", EvenCar()}};
    f32 x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VuMtx at = At(x += 80.0f, 0.0f, 0.0f);
        WheeledVehicle* v = Make(c.desc, &at);
        // A little power holds the car near 4 m/s once it is rolling.
        auto drive = [&] {
            DriveInput in = Driver(DRIVE_ACCELERATE, 0.8f);
            in.powerScale = 0.01f;
            Frame(v, &in);
        };
        for (int i = 0; i < 30 * 60; ++i) drive();
        std::vector<VuVec> rear;
        f32 angle = 0.0f;
        const int n = 30 * 60;
        for (int i = 0; i < n; ++i) {
            drive();
            const VuMtx& t = v->GetChassis()->transform;
            rear.push_back(Position(*v).Add(VuVec(t.m[8], t.m[9], t.m[10]).Scale(v->wheels[0]->position.z)));
            angle += v->wheels[2]->steeringAngle / n;
        }
        EXPECT_LT(v->speed, 6.0f);
        const f32 wheelbase = v->wheels[2]->position.z - v->wheels[0]->position.z;
        const f32 geometry = wheelbase / std::tan(angle * kPi / 180.0f);
        double radius = 0.0, worst = 0.0;
        FitCircle(rear, &radius, &worst);
        EXPECT_GT(radius, 0.98 * geometry);
        EXPECT_LT(radius, 1.10 * geometry);
        EXPECT_LT(worst, 0.01 * radius);  // a circle, lap after lap
    }
}

// With the throttle gone, or nobody at the wheel, a rolling car only ever
// slows down on flat ground, to a stop.
TEST_F(VehicleTest, CoastingNeverGainsSpeed) {
    for (int driver = 0; driver < 2; ++driver) {
        SCOPED_TRACE(driver ? "driver off the pedals" : "no driver");
        const VuMtx at = At(driver * 30.0f, 0.0f, 0.0f);
        WheeledVehicle* v = Make(DefaultCar(), &at);
        DriveInput in = Driver(DRIVE_ACCELERATE);
        FramesUntil(v, &in, 3000, [&](int) { return ForwardSpeed(*v) >= 25.0f; });
        // A released pedal comes up over a few frames; the coast begins
        // when the throttle is gone.
        in = Driver(0);
        FramesUntil(v, driver ? &in : nullptr, 60, [&](int) { return v->throttle < 0.01f; });
        f32 last = Speed(*v);
        int frames = 0;
        while (Speed(*v) > 0.5f && frames < 60 * 120) {
            in = Driver(0);
            Frame(v, driver ? &in : nullptr);
            ASSERT_LE(Speed(*v), last + 1e-4f) << "frame " << frames;
            last = Speed(*v);
            ++frames;
        }
        EXPECT_LT(Speed(*v), 0.5f);
    }
}

// The frame's controls, one frame at a time on a car at rest: the steer is
// shaped (cubed, then x 1.05) and passed through a dead zone of 0.1; the
// lock at rest is 45 degrees x the low-speed factor; brake wins over
// accelerate and takes a positive throttle to 0 at once.
TEST_F(VehicleTest, FrameControlsShapeSteerAndThrottle) {
    WheeledVehicleDesc d = DefaultCar();
    d.lowSpeedLock = 0.8f;
    WheeledVehicle* v = Make(d);
    Frames(v, nullptr, 120);
    const f32 lockAtRest = 36.0f + (6.0f - 36.0f) * 0.05f;  // at the 0.05 floor of the speed fraction
    struct Case {
        const char* name;
        f32 steer;
        f32 shaped;  // the steer left in the input
        f32 angle;   // the steering angle once it has settled
    };
    const Case cases[] = {
        {"small steers are dead", 0.45f, 0.0f, 0.0f},
        {"full steer stays full", 1.0f, 1.0f, lockAtRest},
        {"full steer left", -1.0f, -1.0f, -lockAtRest},
        {"half steer", 0.8f, (0.512f * 1.05f - 0.1f) / 0.9f, (0.512f * 1.05f - 0.1f) / 0.9f * lockAtRest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveInput in;
        for (int i = 0; i < 60; ++i) {
            in = Driver(0, c.steer);
            v->Update(kFrame, &in);  // no step: the car stays at rest
        }
        EXPECT_NEAR(in.steer, c.shaped, 1e-3f);
        EXPECT_NEAR(v->steeringAngle, c.angle, 0.01f);
        EXPECT_NEAR(v->wheels[2]->steeringAngle, c.angle, 0.01f);  // front: factor 1
        EXPECT_EQ(v->wheels[0]->steeringAngle, 0.0f);              // rear: factor 0
    }
    DriveInput in = Driver(DRIVE_ACCELERATE);
    for (int i = 0; i < 30; ++i) v->Update(kFrame, &in);
    EXPECT_NEAR(v->throttle, 0.5f, 1e-3f);
    in = Driver(DRIVE_ACCELERATE | DRIVE_BRAKE);
    v->Update(kFrame, &in);
    EXPECT_EQ(v->throttle, 0.0f);
    v->Update(kFrame, &in);
    EXPECT_NEAR(v->throttle, -kFrame, 1e-6f);
    // Nobody at the wheel: the throttle goes, the steering fades by a fifth
    // a frame.
    in = Driver(0, 1.0f);
    for (int i = 0; i < 60; ++i) v->Update(kFrame, &in);
    const f32 angle = v->steeringAngle;
    v->Update(kFrame, nullptr);
    EXPECT_EQ(v->throttle, 0.0f);
    EXPECT_NEAR(v->steeringAngle, 0.8f * angle, 1e-4f);
}

// A parked car's hold starts at 0.01, grows by 0.04 a frame to 10 and holds
// the car through the wheels' contact joints; a drive request lets go.
TEST_F(VehicleTest, ParkingHoldBuildsAndLetsGo) {
    WheeledVehicle* v = Make(DefaultCar());
    Frames(v, nullptr, 60);
    const f32 before = v->parkingHold;
    Frame(v, nullptr);
    EXPECT_NEAR(v->parkingHold, std::min(before + 0.04f, 10.0f), 1e-4f);
    Frames(v, nullptr, 250);
    EXPECT_EQ(v->parkingHold, 10.0f);
    for (int i = 0; i < 4; ++i) {
        const ContactJoint* j = v->wheels[i]->joint;
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->enabled, 1);
        EXPECT_EQ(j->frictionOnly, 1);
        EXPECT_EQ(j->friction, 10.0f);
    }
    // A shove that the springs alone would let roll the car away: the hold
    // keeps it within a hand's breadth.
    const VuVec at = Position(*v);
    v->chassisMass->linearVelocity = VuVec(0.0f, 0.0f, 0.5f);
    Frames(v, nullptr, 60);
    EXPECT_LT(Dist(at, Position(*v)), 0.1f);
    DriveInput in = Driver(DRIVE_ACCELERATE);
    Frame(v, &in);
    EXPECT_EQ(v->parkingHold, 0.0f);
    Frame(v, &in);
    EXPECT_EQ(v->wheels[0]->joint->enabled, 0);
}

// Placement: on the ground under the matrix with four wheels, lifted by
// 0.2 x the longest travel + half the chassis height + the largest radius
// along its up axis, level and at rest, centred over the wheels' contacts.
// Out of reach of the ground the matrix is used as it is, mended: a
// vanishing row gives the identity rotation, a skewed one is made
// orthonormal. A non-finite one is refused.
TEST_F(VehicleTest, PlaceAtSnapsToTheGroundAndMendsTheMatrix) {
    AddBox(VuVec(100.0f, 1.5f, 0.0f), VuVec(20.0f, 0.5f, 20.0f));  // a deck, its top 2 up
    WheeledVehicle* v = Make(DefaultCar());
    const f32 lift = 0.2f * 1.2f + 1.15f + 0.5f;
    const f32 wheelsZ = (-3.9f - 3.9f + 3.3f + 3.3f) / 4.0f;  // the contacts' centre, along forward
    VuMtx tilted;
    const VxAngVec turn = {2000, 9000, 1500};
    VxMtxSetRotateXYZ(&tilted, &turn);
    tilted.m[12] = 100.0f, tilted.m[13] = 3.0f, tilted.m[14] = 0.0f;
    VuMtx vanishing = At(0.0f, 50.0f, 20.0f);
    vanishing.m[0] = 0.0f;
    VuMtx skewed = At(0.0f, 50.0f, 40.0f);
    skewed.m[0] = 2.0f;
    skewed.m[4] = 0.3f;
    struct Case {
        const char* name;
        VuMtx m;
        VuVec at;  // where the chassis goes
    };
    auto flat = [](const VuMtx& m, int r) {
        VuVec d(m.m[r * 4], 0.0f, m.m[r * 4 + 2]);
        d.Normalise();
        return d;
    };
    const Case cases[] = {
        {"on the floor", At(0.0f, 1.0f, 0.0f), VuVec(0.0f, lift, wheelsZ)},
        {"tilted, over the deck", tilted,
         VuVec(100.0f, 2.0f + lift, 0.0f).Add(VuVec(tilted.m[8], 0.0f, tilted.m[10]).Scale(wheelsZ))},
        {"a vanishing row, in the air", vanishing, VuVec(0.0f, 50.0f + lift, 20.0f)},
        {"a skewed matrix, in the air", skewed, VuVec(0.3f * lift, 50.0f + lift, 40.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v->PlaceAt(&c.m);
        const VuMtx& t = v->GetChassis()->transform;
        rigotest::ExpectVec(Position(*v), c.at.x, c.at.y, c.at.z, 2e-3f);
        EXPECT_NEAR(t.m[5], 1.0f, 1e-4f);  // level
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(rigovec::Row(t, r).Length(), 1.0f, 1e-4f) << "row " << r;
        EXPECT_NEAR(rigovec::Dot(rigovec::Row(t, 0), rigovec::Row(t, 2)), 0.0f, 1e-4f);
        EXPECT_EQ(Speed(*v), 0.0f);
        if (c.m.m[5] < 0.999f) {  // the heading survives the levelling
            const VuVec want = flat(c.m, 2), got = flat(t, 2);
            EXPECT_GT(rigovec::Dot(want, got), 0.999f);
        }
    }
    const VuVec before = Position(*v);
    VuMtx broken = At(0.0f, 0.0f, 0.0f);
    broken.m[13] = std::nanf("");
    v->PlaceAt(&broken);
    EXPECT_EQ(Dist(before, Position(*v)), 0.0f);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "PlaceAt"), 1);
}

// What a description must hold to be built: a positive finite mass and
// chassis size, finite values, wheels with a radius above 0. A refused
// description leaves the vehicle as it was and the memory untouched.
TEST_F(VehicleTest, SetupRefusesUnusableDescriptions) {
    struct Case {
        const char* name;
        void (*spoil)(WheeledVehicleDesc*);
        const char* warning;
    };
    const Case cases[] = {
        {"no mass", [](WheeledVehicleDesc* d) { d->mass = 0.0f; }, "mass"},
        {"negative mass", [](WheeledVehicleDesc* d) { d->mass = -300.0f; }, "mass"},
        {"mass not a number", [](WheeledVehicleDesc* d) { d->mass = std::nanf(""); }, "mass"},
        {"flat chassis", [](WheeledVehicleDesc* d) { d->halfExtents.y = 0.0f; }, "half extents"},
        {"infinite engine", [](WheeledVehicleDesc* d) { d->engineForce = INFINITY; }, "not finite"},
        {"wheel of no radius", [](WheeledVehicleDesc* d) { d->wheels[1].radius = 0.0f; }, "wheel 1"},
        {"wheel stiffness not a number", [](WheeledVehicleDesc* d) { d->wheels[3].stiffness = std::nanf(""); },
         "wheel 3"},
        {"flat extra box",
         [](WheeledVehicleDesc* d) {
             d->extraBoxCount = 1;
             d->extraBoxes[0].local = VxMtxIdentity;
             d->extraBoxes[0].halfExtents = VuVec(1.0f, 0.0f, 1.0f);
         },
         "extra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheeledVehicleDesc d = DefaultCar();
        c.spoil(&d);
        WheeledVehicle v;
        u8* const before = cursor;
        const s32 bodies = scene->bodyCount;
        EXPECT_FALSE(v.Setup(scene, &cursor, end, &d, nullptr));
        EXPECT_FALSE(v.IsSetUp());
        EXPECT_EQ(v.GetChassis(), nullptr);
        EXPECT_EQ(cursor, before);
        EXPECT_EQ(scene->bodyCount, bodies);
        EXPECT_GE(RigoReportCount(VX_REPORT_WARNING, c.warning), 1);
        v.Update(kFrame, nullptr);  // an unset vehicle does nothing
        v.Release();
    }
}

// Adding wheels: a rear wheel's steer factor is negated, the record keeps
// the compressions it starts from, and a seventeenth wheel, a radius of 0
// or less, a negative travel or a value that is not finite are refused.
TEST_F(VehicleTest, AddWheelKeepsItsRules) {
    WheeledVehicleDesc d;
    WheelSetupParams w = {1, 0.6f, 0.4f, 4.0f, 2.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.6f};
    const VuVec rear(1.0f, 0.0f, -2.0f), front(1.0f, 0.0f, 2.0f);
    ASSERT_TRUE(d.AddWheel(&rear, &w));
    EXPECT_FLOAT_EQ(d.wheels[0].steerFactor, -0.6f);
    EXPECT_EQ(d.wheels[0].flags, WHEEL_IN_USE | WHEEL_DRIVEN);
    EXPECT_EQ(d.wheels[0].compression, 0.5f);
    EXPECT_EQ(d.wheels[0].contactLength, 0.0f);
    w.steerFactor = 3.0f;
    ASSERT_TRUE(d.AddWheel(&front, &w));
    EXPECT_EQ(d.wheels[1].steerFactor, 1.0f);
    const f32 bad[] = {0.0f, -0.4f, std::nanf("")};
    for (f32 r : bad) {
        WheelSetupParams b = w;
        b.radius = r;
        EXPECT_FALSE(d.AddWheel(&front, &b));
    }
    WheelSetupParams b = w;
    b.travel = -0.1f;
    EXPECT_FALSE(d.AddWheel(&front, &b));
    b = w;
    b.dampingCompressing = INFINITY;
    EXPECT_FALSE(d.AddWheel(&front, &b));
    EXPECT_EQ(d.wheelCount, 2);
    while (d.wheelCount < WHEELED_VEHICLE_MAX_WHEELS) ASSERT_TRUE(d.AddWheel(&front, &w));
    EXPECT_FALSE(d.AddWheel(&front, &w));
    EXPECT_EQ(d.wheelCount, WHEELED_VEHICLE_MAX_WHEELS);
}

// Inputs that are not finite never reach the body: the frame runs as if no
// one drove, and the chassis keeps a finite, sane state.
TEST_F(VehicleTest, InputsThatAreNotFiniteAreRefused) {
    WheeledVehicle* v = Make(DefaultCar());
    DriveInput in = Driver(DRIVE_ACCELERATE);
    Frames(v, &in, 120);
    struct Case {
        const char* name;
        void (*spoil)(DriveInput*);
    };
    const Case cases[] = {
        {"steer", [](DriveInput* i) { i->steer = std::nanf(""); }},
        {"power scale", [](DriveInput* i) { i->powerScale = INFINITY; }},
        {"target point",
         [](DriveInput* i) {
             i->controlFlags |= DRIVE_TARGET;
             i->targetPoint.x = std::nanf("");
         }},
        {"arrive offset",
         [](DriveInput* i) {
             i->controlFlags |= DRIVE_TARGET;
             i->arriveOffset = -INFINITY;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int f = 0; f < 30; ++f) {
            in = Driver(DRIVE_ACCELERATE);
            c.spoil(&in);
            Frame(v, &in);
            ASSERT_EQ(v->input, nullptr);
            ASSERT_FALSE(v->flags & WV_DRIVEN);
        }
        for (f32 x : v->GetChassis()->transform.m) ASSERT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(Speed(*v)));
    }
    v->Update(std::nanf(""), &in);
    v->SetPowerScale(std::nanf(""));
    EXPECT_EQ(v->powerScale, 1.0f);
    for (f32 x : v->GetChassis()->transform.m) ASSERT_TRUE(std::isfinite(x));
}

// The model acts only in frames in which its owner updates it: without
// updates the chassis is a plain box that drops onto the ground, and the
// vehicle leaves the body's controller until the next update.
TEST_F(VehicleTest, WithoutUpdatesTheChassisIsAPlainBody) {
    WheeledVehicle* v = Make(DefaultCar());
    Frames(v, nullptr, 120);
    const f32 riding = Position(*v).y;
    EXPECT_EQ(v->GetChassis()->controller, v);
    for (int i = 0; i < 120; ++i) scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_EQ(v->GetChassis()->controller, nullptr);
    EXPECT_FALSE(v->flags2 & WV_CONTROLLER);
    EXPECT_NEAR(Position(*v).y, 1.15f, 0.08f);  // on its box, within the contact slop
    Frames(v, nullptr, 180);
    EXPECT_EQ(v->GetChassis()->controller, v);
    EXPECT_NEAR(Position(*v).y, riding, 0.01f);  // back on its wheels
}

// Out of the world the wheels relax toward the rest length and the scene
// does not step the vehicle; back in, it drives again. Released, the body
// and the joints are gone; a new set-up builds them again.
TEST_F(VehicleTest, LeavesAndEntersTheSceneAndIsReleased) {
    WheeledVehicle* v = Make(DefaultCar());
    Frames(v, nullptr, 120);
    const s32 bodies = scene->bodyCount;
    v->RemoveFromScene(scene);
    EXPECT_FALSE(v->InScene());
    EXPECT_EQ(scene->bodyCount, bodies - 1);
    const VuVec parked = Position(*v);
    for (int i = 0; i < 100; ++i) Frame(v, nullptr);
    EXPECT_EQ(Dist(parked, Position(*v)), 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v->wheels[i]->contactLength, 1.3f, 1e-3f);  // the default car's rest length
        EXPECT_NEAR(v->wheels[i]->centre.y, v->wheels[i]->position.y - (1.3f - 0.5f), 1e-3f);
    }
    v->AddToScene(scene);
    EXPECT_TRUE(v->InScene());
    DriveInput in = Driver(DRIVE_ACCELERATE);
    Frames(v, &in, 120);
    EXPECT_GT(ForwardSpeed(*v), 3.0f);

    v->Release();
    EXPECT_FALSE(v->IsSetUp());
    EXPECT_EQ(v->GetChassis(), nullptr);
    EXPECT_EQ(scene->bodyCount, bodies - 1);
    scene->Step(kFrame, 1.0f / 30.0f, 2);  // nothing of it is left to step
    WheeledVehicleDesc d = DefaultCar();
    const VuMtx at = At(40.0f, 0.0f, 0.0f);
    ASSERT_TRUE(v->Setup(scene, &cursor, end, &d, &at));
    Frames(v, nullptr, 120);
    EXPECT_NEAR(Position(*v).x, 40.0f, 1e-3f);
    EXPECT_LT(Speed(*v), 0.01f);
}

// The chassis shapes: no wheels is a bare box that refreshes its speeds but
// runs no phase; one extra box makes a compound that rests on its wheels;
// memory too small for the wheels refuses the set-up and keeps the cursor.
TEST_F(VehicleTest, ChassisShapesAndMemory) {
    WheeledVehicleDesc bare;
    bare.mass = 500.0f;
    const VuMtx high = At(0.0f, 3.0f, 0.0f);
    WheeledVehicle* box = Make(bare, &high);
    DriveInput in = Driver(DRIVE_ACCELERATE);
    Frames(box, &in, 120);
    EXPECT_EQ(box->wheelCount, 0);
    EXPECT_FALSE(box->flags2 & WV_STEPPED);
    EXPECT_EQ(box->throttle, 0.0f);
    EXPECT_NEAR(Position(*box).y, 1.0f, 0.08f);  // on its box, within the contact slop
    EXPECT_NEAR(box->speed, Speed(*box), 0.05f);

    WheeledVehicleDesc tank = EvenCar();
    tank.extraBoxCount = 1;
    tank.extraBoxes[0].local = At(0.0f, 1.0f, 0.0f);
    tank.extraBoxes[0].halfExtents = VuVec(0.6f, 0.3f, 0.8f);
    const VuMtx at = At(20.0f, 0.0f, 0.0f);
    WheeledVehicle* v = Make(tank, &at);
    EXPECT_EQ(v->GetChassis()->geom->shape, GEOM_COMPOUND);
    Frames(v, nullptr, 240);
    EXPECT_LT(Speed(*v), 0.01f);
    EXPECT_GT(Position(*v).y, 0.8f);  // on its wheels, not its box
    // The turret box is part of the chassis: a ray from above meets it.
    RigoRayHit hit{};
    RigidBody* met = scene->RayCast(rigotest::Ray(Position(*v).Add(VuVec(0.0f, 5.0f, 0.0f)), VuVec(0.0f, -1.0f, 0.0f),
                                                  10.0f),
                                    &hit, RIGO_CAST_NORMAL, 0xFFFF);
    EXPECT_EQ(met, v->GetChassis());
    EXPECT_NEAR(hit.distance, 5.0f - 1.3f, 0.02f);

    WheeledVehicle small;
    WheeledVehicleDesc d = DefaultCar();
    u8* tight = cursor;
    u8* tightEnd = cursor + 3 * sizeof(Wheel);
    EXPECT_FALSE(small.Setup(scene, &tight, tightEnd, &d, nullptr));
    EXPECT_EQ(tight, cursor);
    EXPECT_FALSE(small.IsSetUp());
}
