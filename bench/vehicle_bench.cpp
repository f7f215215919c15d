// The wheeled-vehicle model beside Bullet's raycast vehicle: 100 cars on
// flat ground, full throttle, in frames of 1/60 s, the same car in both:
//   - a chassis box of half extents 1.25 x 1.15 x 5.5 and mass 300, its
//     centre of mass at its centre; gravity -14.715 (the game's); four
//     solver iterations;
//   - four wheels of radius 0.5 mounted at (+-0.925, -0.3, -3.9) (driven)
//     and (+-0.925, -0.3, 3.3), casting 1.2 + 0.5 down the chassis;
//   - springs that carry the car at the same sag (the model's spring curve
//     settles near 0.2 of its reach: 0.34; Bullet's stiffness, per unit of
//     chassis mass, 14.715 / (4 x 0.34)), dampers of 3.5 per unit mass (the
//     model's damper curve at that compression);
//   - the model's tyre grip (static 4 rear, 3.5 front; its friction unit is
//     1 / 0.101833) as Bullet's friction slip;
//   - 750 of engine force on each rear wheel and a drag of 0.75 v^2 (the
//     model's; applied to Bullet's chassis each frame).
// Bullet's ground is a plane (its rays meet a box as large as the model's
// ground some way above the top). The cars stand 20 apart in a 10 x 10 grid
// and drive straight on, so that none meets another.
//
// Each run builds its world and runs 60 frames untimed; the benchmark then
// times 600 frames. Every engine runs five times (the machine is shared and
// noisy) and the table gives the mean, median and spread of the runs: the
// time a frame, per_car (the time a frame divided among the cars), and the
// mean forward speed and ride height at the end, which show that both did
// the same work.
//   tools/bench vehicle
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/vehicles/models/wheeledvehicle.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr int kCars = 100;
constexpr int kGrid = 10;
constexpr float kSpacing = 20.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kGravity = -14.715f;
constexpr int kIterations = 4;
constexpr int kWarmUp = 60;
constexpr int kTimed = 600;
constexpr int kRuns = 5;
constexpr size_t kHeap = 64u << 20;
constexpr float kGroundHalf = 3000.0f;
// The car.
constexpr float kMass = 300.0f;
constexpr float kHalf[3] = {1.25f, 1.15f, 5.5f};
constexpr float kRadius = 0.5f;
constexpr float kTravel = 1.2f;
constexpr float kWheelX = 0.925f, kWheelY = -0.3f, kRearZ = -3.9f, kFrontZ = 3.3f;
constexpr float kEngine = 750.0f;
constexpr float kDrag = 0.75f;
constexpr float kSag = 0.34f;
constexpr float kDamping = 3.5f;
constexpr float kGripUnit = 1.0f / 0.101833f;

// What a run leaves: the mean forward speed and chassis height of the cars.
void Report(benchmark::State& state, double speed, double height) {
    state.counters["per_car"] =
        benchmark::Counter(kCars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["speed"] = speed;
    state.counters["height"] = height;
}

void GridPlace(int i, float* x, float* z) {
    *x = (i % kGrid - kGrid / 2) * kSpacing;
    *z = (i / kGrid - kGrid / 2) * kSpacing * 4.0f;
}

// The model --------------------------------------------------------------------

void BM_Model(benchmark::State& state) {
    VxSineTableInit();
    VxReportSetSink([](VxReportKind, const char*) {});
    u8* block = static_cast<u8*>(OsLowMemReserve(kHeap));
    VxPtr32<u8> cursor = block, end = block + kHeap;
    RigoHeapInit(&cursor, &end);
    RigoScene* scene = new RigoScene(kCars + 16);
    scene->SetIterations(kIterations);
    scene->SetGravity(kGravity);
    RigidBody* ground = new RigidBody();
    ground->SetGeom(new BoxGeom(kGroundHalf, 0.5f, kGroundHalf));
    VuMtx m = VxMtxIdentity;
    m.m[13] = -0.5f;
    ground->SetTransform(m);
    scene->AddBody(ground);

    WheeledVehicleDesc desc;
    desc.InitDefaultCar();  // the car above
    std::vector<u8> memory(kCars * 4 * (sizeof(Wheel) + sizeof(WheelFrame)) + kCars * 64);
    u8* wheels = memory.data();
    u8* wheelsEnd = memory.data() + memory.size();
    std::vector<std::unique_ptr<WheeledVehicle>> cars;
    for (int i = 0; i < kCars; ++i) {
        float x, z;
        GridPlace(i, &x, &z);
        VuMtx at = VxMtxIdentity;
        at.m[12] = x;
        at.m[14] = z;
        cars.emplace_back(new WheeledVehicle());
        cars.back()->Setup(scene, &wheels, wheelsEnd, &desc, &at);
    }
    std::vector<DriveInput> inputs(kCars);
    auto frame = [&] {
        for (int i = 0; i < kCars; ++i) {
            inputs[i] = DriveInput();
            inputs[i].controlFlags = DRIVE_ACTIVE | DRIVE_ACCELERATE;
            cars[i]->Update(kFrame, &inputs[i]);
        }
        scene->Step(kFrame, 1.0f / 30.0f, 2);
    };
    for (int i = 0; i < kWarmUp; ++i) frame();
    for (auto _ : state) frame();
    double speed = 0.0, height = 0.0;
    for (auto& c : cars) {
        const VuMtx& t = c->GetChassis()->transform;
        const VuVec& v = c->chassisMass->linearVelocity;
        speed += (v.x * t.m[8] + v.y * t.m[9] + v.z * t.m[10]) / kCars;
        height += t.m[13] / kCars;
    }
    Report(state, speed, height);
    for (auto& c : cars) c->Release();
    cars.clear();
    OsLowMemRelease(block, kHeap);
    VxReportSetSink(nullptr);
}

// Bullet ---------------------------------------------------------------------

void BM_Bullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, kGravity, 0));
    world.getSolverInfo().m_numIterations = kIterations;
    btStaticPlaneShape groundShape(btVector3(0, 1, 0), 0);
    btDefaultMotionState groundState(btTransform::getIdentity());
    btRigidBody groundBody(0.0f, &groundState, &groundShape);
    world.addRigidBody(&groundBody);

    btBoxShape chassisShape(btVector3(kHalf[0], kHalf[1], kHalf[2]));
    btDefaultVehicleRaycaster raycaster(&world);
    btVector3 inertia;
    chassisShape.calculateLocalInertia(kMass, inertia);
    // The model multiplies the turn about up by 2.85.
    inertia.setY(inertia.y() * 2.85f);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = -kGravity / (4.0f * kSag);
    tuning.m_suspensionCompression = kDamping;
    tuning.m_suspensionDamping = kDamping;
    tuning.m_maxSuspensionTravelCm = kTravel * 100.0f;
    tuning.m_maxSuspensionForce = 1.0e5f;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> cars;
    for (int i = 0; i < kCars; ++i) {
        float x, z;
        GridPlace(i, &x, &z);
        const float y = 0.2f * kTravel + kHalf[1] + kRadius;  // where the model places it
        states.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z))));
        bodies.emplace_back(new btRigidBody(kMass, states.back().get(), &chassisShape, inertia));
        btRigidBody* body = bodies.back().get();
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        cars.emplace_back(new btRaycastVehicle(tuning, body, &raycaster));
        btRaycastVehicle* car = cars.back().get();
        car->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        const float places[4][2] = {{-kWheelX, kRearZ}, {kWheelX, kRearZ}, {-kWheelX, kFrontZ}, {kWheelX, kFrontZ}};
        for (int w = 0; w < 4; ++w) {
            const bool front = w >= 2;
            tuning.m_frictionSlip = (front ? 3.5f : 4.0f) * kGripUnit / -kGravity;
            car->addWheel(btVector3(places[w][0], kWheelY, places[w][1]), down, axle, kTravel, kRadius, tuning, front);
        }
        world.addAction(car);
    }
    auto frame = [&] {
        for (int i = 0; i < kCars; ++i) {
            btRaycastVehicle* car = cars[i].get();
            car->applyEngineForce(kEngine, 0);
            car->applyEngineForce(kEngine, 1);
            btRigidBody* body = bodies[i].get();
            const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
            const float v = body->getLinearVelocity().dot(forward);
            body->applyCentralForce(forward * (-kDrag * v * std::fabs(v)));
        }
        world.stepSimulation(kFrame, 0);
    };
    for (int i = 0; i < kWarmUp; ++i) frame();
    for (auto _ : state) frame();
    double speed = 0.0, height = 0.0;
    for (int i = 0; i < kCars; ++i) {
        btRigidBody* body = bodies[i].get();
        const btVector3 forward = body->getWorldTransform().getBasis().getColumn(2);
        speed += body->getLinearVelocity().dot(forward) / kCars;
        height += body->getWorldTransform().getOrigin().y() / kCars;
    }
    Report(state, speed, height);
    for (auto& c : cars) world.removeAction(c.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeRigidBody(&groundBody);
}

}  // namespace

// One table: the mean, median and spread of each engine's runs.
BENCHMARK(BM_Model)
    ->Name("cars100/model")
    ->Iterations(kTimed)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bullet)
    ->Name("cars100/bullet")
    ->Iterations(kTimed)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
