// The physics kit beside Bullet and ODE on the same scenes: unit boxes (or
// spheres of radius 0.5) dropped as a pile onto a plane, stepped at 1/30 s
// with 4 solver iterations and sleeping on in all three. Each run makes 60
// warm-up steps, then times 300 steps; the counters give milliseconds per
// step, how far the lowest body reaches below the plane (in cm) and how many
// bodies are still awake at the end.
//
// The scenes are kept the same in all three: the ground is a static box of
// half extents 100 x 0.5 x 100 whose top is y = 0 (an infinite plane shape
// lets boxes sink through it in one of the other engines at this step
// length), unit masses, an effective friction of 0.5 and no restitution,
// the same allowed penetration (the kit's contact slop) and the kit's
// sleeping rule: speed below sqrt(0.002), spin below sqrt(0.001), for a
// quarter of a second. "Awake" counts the bodies each engine will still step.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoheap.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kStep = 1.0f / 30.0f;
constexpr f32 kGravity = -14.715f;
constexpr int kIterations = 4;
constexpr int kWarmUp = 60;
constexpr int kTimed = 300;
constexpr size_t kHeap = 256u << 20;
constexpr f32 kGroundHalf = 100.0f;
constexpr f32 kFriction = 0.5f;
constexpr f32 kSlop = 0.01f;
const f32 kSleepSpeed = std::sqrt(0.002f);
const f32 kSleepSpin = std::sqrt(0.001f);
constexpr f32 kSleepTime = 0.25f;

struct Pile {
    int nx, ny, nz;
    bool spheres;
    int Count() const { return nx * ny * nz; }
};

// Body centres of the pile: a grid with a little air between the bodies.
std::vector<VuVec> PilePositions(const Pile& p) {
    std::vector<VuVec> out;
    const f32 gap = 1.05f;
    for (int y = 0; y < p.ny; ++y) {
        for (int z = 0; z < p.nz; ++z) {
            for (int x = 0; x < p.nx; ++x) {
                out.push_back(VuVec((x - (p.nx - 1) * 0.5f) * gap, 0.55f + y * gap,
                                    (z - (p.nz - 1) * 0.5f) * gap));
            }
        }
    }
    return out;
}

// The depth of a unit box's lowest corner below y = 0, from its centre and
// the Y components of its axes.
f32 BoxBelow(f32 cy, f32 ax, f32 ay, f32 az) {
    return -(cy - 0.5f * (std::fabs(ax) + std::fabs(ay) + std::fabs(az)));
}

struct Result {
    double msPerStep;
    double belowCm;
    int awake;
};

void Report(benchmark::State& state, const Result& r) {
    state.counters["ms_per_step"] = r.msPerStep;
    state.counters["below_cm"] = r.belowCm;
    state.counters["awake"] = r.awake;
}

template <typename StepFn>
double TimeSteps(StepFn step) {
    for (int i = 0; i < kWarmUp; ++i) step();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimed; ++i) step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / kTimed;
}

// The kit --------------------------------------------------------------------

int g_kitWarnings = 0;

Result RunKit(const Pile& p) {
    VxReportSetSink([](VxReportKind, const char*) { ++g_kitWarnings; });
    u8* block = static_cast<u8*>(OsLowMemReserve(kHeap));
    VxPtr32<u8> cursor = block, end = block + kHeap;
    RigoHeapInit(&cursor, &end);
    RigoScene* scene = new RigoScene(p.Count() + 16);
    scene->SetIterations(kIterations);
    scene->SetGravity(kGravity);
    RigoSetContactSlop(kSlop);
    RigidBody* plane = new RigidBody();
    plane->SetGeom(new BoxGeom(kGroundHalf, 0.5f, kGroundHalf));
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(0.0f, -0.5f, 0.0f));
    plane->SetTransform(m);
    scene->AddBody(plane);
    std::vector<RigidBody*> bodies;
    for (const VuVec& c : PilePositions(p)) {
        RigidBody* b = p.spheres ? RigidBody::CreateSphere(1.0f, 0.5f)
                                 : RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
        VxMtxSetTranslation(&m, &c);
        b->SetTransform(m);
        scene->AddBody(b);
        bodies.push_back(b);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] { scene->Step(kStep, kStep, 2); });
    f32 below = 0.0f;
    for (RigidBody* b : bodies) {
        const VuMtx& t = b->transform;
        const f32 d = p.spheres ? -(t.m[13] - 0.5f) : BoxBelow(t.m[13], t.m[1], t.m[5], t.m[9]);
        below = std::max(below, d);
        if (b->island && b->island->IsAwake()) ++r.awake;
    }
    r.belowCm = below * 100.0;
    OsLowMemRelease(block, kHeap);
    VxReportSetSink(nullptr);
    return r;
}

// Bullet ---------------------------------------------------------------------

Result RunBullet(const Pile& p) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, kGravity, 0));
    world.getSolverInfo().m_numIterations = kIterations;
    world.getSolverInfo().m_linearSlop = kSlop;
    gDeactivationTime = kSleepTime;
    // Friction combines as a product here, so each side takes the root.
    const btScalar friction = std::sqrt(kFriction);
    btBoxShape planeShape(btVector3(kGroundHalf, 0.5f, kGroundHalf));
    btDefaultMotionState planeState(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    btRigidBody plane(0.0f, &planeState, &planeShape);
    plane.setFriction(friction);
    plane.setRestitution(0.0f);
    world.addRigidBody(&plane);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btSphereShape sphereShape(0.5f);
    btCollisionShape* shape = p.spheres ? (btCollisionShape*)&sphereShape : &boxShape;
    btVector3 inertia;
    shape->calculateLocalInertia(1.0f, inertia);
    std::vector<btDefaultMotionState*> states;
    std::vector<btRigidBody*> bodies;
    for (const VuVec& c : PilePositions(p)) {
        auto* s = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        auto* b = new btRigidBody(1.0f, s, shape, inertia);
        b->setFriction(friction);
        b->setRestitution(0.0f);
        b->setSleepingThresholds(kSleepSpeed, kSleepSpin);
        world.addRigidBody(b);
        states.push_back(s);
        bodies.push_back(b);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] { world.stepSimulation(kStep, 0); });
    f32 below = 0.0f;
    for (btRigidBody* b : bodies) {
        const btTransform& t = b->getWorldTransform();
        const btMatrix3x3& R = t.getBasis();
        const f32 cy = t.getOrigin().y();
        // Row 1 of the basis holds the Y components of the three axes.
        const f32 d = p.spheres ? -(cy - 0.5f) : BoxBelow(cy, R[1][0], R[1][1], R[1][2]);
        below = std::max(below, d);
        if (b->isActive()) ++r.awake;
    }
    r.belowCm = below * 100.0;
    for (btRigidBody* b : bodies) {
        world.removeRigidBody(b);
        delete b;
    }
    for (auto* s : states) delete s;
    world.removeRigidBody(&plane);
    return r;
}

// ODE ------------------------------------------------------------------------

struct OdeWorld {
    dWorldID world;
    dJointGroupID contacts;
};

void OdeNear(void* data, dGeomID a, dGeomID b) {
    OdeWorld* w = static_cast<OdeWorld*>(data);
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    if (ba && bb && dAreConnected(ba, bb)) return;
    dContact c[4];
    const int n = dCollide(a, b, 4, &c[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        c[i].surface.mode = 0;
        c[i].surface.mu = kFriction;
        dJointID j = dJointCreateContact(w->world, w->contacts, &c[i]);
        dJointAttach(j, ba, bb);
    }
}

Result RunOde(const Pile& p) {
    dInitODE();
    OdeWorld w{dWorldCreate(), dJointGroupCreate(0)};
    dSpaceID space = dHashSpaceCreate(nullptr);
    dWorldSetGravity(w.world, 0, kGravity, 0);
    dWorldSetQuickStepNumIterations(w.world, kIterations);
    dWorldSetContactSurfaceLayer(w.world, kSlop);
    dWorldSetAutoDisableFlag(w.world, 1);
    dWorldSetAutoDisableLinearThreshold(w.world, kSleepSpeed);
    dWorldSetAutoDisableAngularThreshold(w.world, kSleepSpin);
    dWorldSetAutoDisableTime(w.world, kSleepTime);
    dWorldSetAutoDisableSteps(w.world, 0);
    dGeomID ground = dCreateBox(space, 2.0 * kGroundHalf, 1.0, 2.0 * kGroundHalf);
    dGeomSetPosition(ground, 0, -0.5, 0);
    std::vector<dBodyID> bodies;
    for (const VuVec& c : PilePositions(p)) {
        dBodyID b = dBodyCreate(w.world);
        dMass mass;
        dGeomID g;
        if (p.spheres) {
            dMassSetSphereTotal(&mass, 1.0, 0.5);
            g = dCreateSphere(space, 0.5);
        } else {
            dMassSetBoxTotal(&mass, 1.0, 1.0, 1.0, 1.0);
            g = dCreateBox(space, 1.0, 1.0, 1.0);
        }
        dBodySetMass(b, &mass);
        dGeomSetBody(g, b);
        dBodySetPosition(b, c.x, c.y, c.z);
        bodies.push_back(b);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] {
        dSpaceCollide(space, &w, OdeNear);
        dWorldQuickStep(w.world, kStep);
        dJointGroupEmpty(w.contacts);
    });
    f32 below = 0.0f;
    for (dBodyID b : bodies) {
        const dReal* pos = dBodyGetPosition(b);
        const dReal* R = dBodyGetRotation(b);  // row-major 3 x 4
        const f32 d = p.spheres ? -(f32)(pos[1] - 0.5) : BoxBelow((f32)pos[1], (f32)R[4], (f32)R[5], (f32)R[6]);
        below = std::max(below, d);
        if (dBodyIsEnabled(b)) ++r.awake;
    }
    r.belowCm = below * 100.0;
    dJointGroupDestroy(w.contacts);
    dSpaceDestroy(space);
    dWorldDestroy(w.world);
    dCloseODE();
    return r;
}

const Pile kPiles[] = {{10, 4, 10, false}, {10, 4, 10, true}, {10, 10, 10, false}};

template <Result (*Run)(const Pile&)>
void BM_Pile(benchmark::State& state) {
    VxSineTableInit();
    const Pile& p = kPiles[state.range(0)];
    Result r{};
    for (auto _ : state) r = Run(p);
    Report(state, r);
}

void Piles(benchmark::internal::Benchmark* b) {
    b->ArgName("pile")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Pile<RunKit>)->Name("Kit")->Apply(Piles);
BENCHMARK(BM_Pile<RunBullet>)->Name("Bullet")->Apply(Piles);
BENCHMARK(BM_Pile<RunOde>)->Name("ODE")->Apply(Piles);

}  // namespace

BENCHMARK_MAIN();
