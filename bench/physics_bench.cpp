// The physics kit beside Bullet and ODE, scene for scene, with the same
// settings in all three:
//   - unit masses (every body 1 kg), gravity -14.715 (the game's);
//   - friction 0.5 between any two surfaces (the kit takes the smaller of two
//     materials, Bullet multiplies them, so each Bullet body has sqrt 0.5;
//     ODE's contacts use the friction pyramid with mu 0.5), no restitution;
//   - allowed penetration 0.02 (the kit's slop 0.01 plus the 0.01 its contact
//     joints leave uncorrected; Bullet's linear slop; ODE's surface layer);
//   - steps of 1/30 s (the game's largest sub-step) with 4 solver iterations;
//   - sleeping either on in all three, with the kit's rule (speed below
//     sqrt 0.002, spin below sqrt 0.001 for a quarter of a second), or off in
//     all three (the kit's bodies are woken before every step).
// The ground is a static box of half extents 100 x 0.5 x 100 with its top at
// y = 0 in all three. Scenes: a pile of 400 boxes (four layers of 10 x 10,
// every other layer shifted and each box turned, so that they fall onto each
// other), the same with 400 spheres, 1000 boxes in ten such layers, a stack of
// 10 boxes placed touching, and 50 chains of 10 boxes tied end to end by ball
// joints (two crossing layers of 25 that fall onto each other; the boxes of a
// chain never collide with each other, in any of the three).
//
// Each run builds the scene, makes 60 steps, then times 240 steps; every
// combination runs several times (--benchmark_repetitions, 5 by default)
// because the machine is shared and noisy. One table is printed: the median
// milliseconds per step, the spread of the runs ((slowest - fastest) /
// median), how many bodies are awake at the end and how deep the deepest body
// reaches below the ground (cm), which shows that the engines did the same
// work.
//   tools/bench physics                                  everything
//   tools/bench physics --benchmark_filter='boxes1000'   one scene
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/joints/vehiclejoint.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kStep = 1.0f / 30.0f;
constexpr f32 kGravity = -14.715f;
constexpr int kIterations = 4;
constexpr int kWarmUp = 60;
constexpr int kTimed = 240;
constexpr size_t kHeap = 256u << 20;
constexpr f32 kGroundHalf = 100.0f;
constexpr f32 kFriction = 0.5f;
constexpr f32 kAllowedPenetration = 0.02f;
const f32 kSleepSpeed = std::sqrt(0.002f);
const f32 kSleepSpin = std::sqrt(0.001f);
constexpr f32 kSleepTime = 0.25f;
constexpr f32 kPi = 3.14159265f;

// One scene, the same for the three engines: bodies placed by a kit matrix
// (axes in rows 0 to 2, position in row 3) and ball joints between them.
struct BodyDef {
    VuMtx pose;
    bool sphere;
    VuVec half;  // boxes: half extents; spheres: x is the radius
    int chain;   // bodies of one chain (>= 0) never collide with each other
};
struct JointDef {
    int a, b;
    VuVec anchorA, anchorB;  // in each body's axes
};
struct SceneDef {
    std::vector<BodyDef> bodies;
    std::vector<JointDef> joints;
};

VuMtx Pose(f32 x, f32 y, f32 z, VxAngle yaw) {
    VuMtx m;
    VxMtxSetIdentity(&m);
    VxMtxPreRotateY(&m, yaw);
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// Layers of 10 x 10 unit bodies; odd layers shifted half a body, every body
// turned a little differently.
SceneDef Pile(int layers, bool spheres) {
    SceneDef s;
    for (int y = 0; y < layers; ++y) {
        for (int z = 0; z < 10; ++z) {
            for (int x = 0; x < 10; ++x) {
                const f32 shift = (y % 2) * 0.5f;
                s.bodies.push_back({Pose((x - 4.5f) * 1.05f + shift, 0.55f + y * 1.05f,
                                         (z - 4.5f) * 1.05f + shift, (VxAngle)(x * 1000 + z * 777 + y * 5000)),
                                    spheres, VuVec(0.5f, 0.5f, 0.5f), -1});
            }
        }
    }
    return s;
}

SceneDef Stack(int n) {
    SceneDef s;
    for (int i = 0; i < n; ++i) s.bodies.push_back({Pose(0.0f, 0.5f + i, 0.0f, 0), false, VuVec(0.5f, 0.5f, 0.5f), -1});
    return s;
}

// 25 chains along X at height 1 and 25 along Z at height 2 across them; each
// chain is 10 links of 0.5 x 0.2 x 0.2 tied at their ends.
SceneDef Chains() {
    SceneDef s;
    for (int c = 0; c < 50; ++c) {
        const bool alongX = c < 25;
        const f32 across = ((c % 25) - 12) * 0.4f;
        const f32 height = alongX ? 1.0f : 2.0f;
        const VuVec half = alongX ? VuVec(0.25f, 0.1f, 0.1f) : VuVec(0.1f, 0.1f, 0.25f);
        const VuVec end = alongX ? VuVec(0.25f, 0.0f, 0.0f) : VuVec(0.0f, 0.0f, 0.25f);
        const int first = (int)s.bodies.size();
        for (int i = 0; i < 10; ++i) {
            const f32 along = (i - 4.5f) * 0.5f;
            s.bodies.push_back({alongX ? Pose(along, height, across, 0) : Pose(across, height, along, 0), false,
                                half, c});
            if (i) s.joints.push_back({first + i - 1, first + i, end, end.Negate()});
        }
    }
    return s;
}

enum SceneId { kPile400, kSpheres400, kBoxes1000, kStack10, kChains50, kSceneCount };
const char* const kSceneNames[kSceneCount] = {"pile400", "spheres400", "boxes1000", "stack10", "chains50"};

const SceneDef& GetScene(int id) {
    static SceneDef scenes[kSceneCount] = {Pile(4, false), Pile(4, true), Pile(10, false), Stack(10), Chains()};
    return scenes[id];
}

// How far a body reaches below y = 0: a box's lowest corner from the Y
// components of its axes, a sphere's lowest point.
f32 Below(const BodyDef& d, f32 cy, f32 ax, f32 ay, f32 az) {
    if (d.sphere) return -(cy - d.half.x);
    return -(cy - (std::fabs(ax) * d.half.x + std::fabs(ay) * d.half.y + std::fabs(az) * d.half.z));
}

struct Result {
    double msPerStep;
    int awake;
    double belowCm;
};

template <typename StepFn>
double TimeSteps(StepFn step) {
    for (int i = 0; i < kWarmUp; ++i) step();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimed; ++i) step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / kTimed;
}

// The kit --------------------------------------------------------------------

Result RunKit(const SceneDef& s, bool sleeping) {
    VxReportSetSink([](VxReportKind, const char*) {});
    u8* block = static_cast<u8*>(OsLowMemReserve(kHeap));
    VxPtr32<u8> cursor = block, end = block + kHeap;
    RigoHeapInit(&cursor, &end);
    RigoScene* scene = new RigoScene((s32)s.bodies.size() + 16);
    scene->SetIterations(kIterations);
    scene->SetGravity(kGravity);
    RigoSetContactSlop(kAllowedPenetration - CONTACT_ALLOWED_PENETRATION);
    scene->defaultMaterial.SetFriction(kFriction);
    RigidBody* ground = new RigidBody();
    ground->SetGeom(new BoxGeom(kGroundHalf, 0.5f, kGroundHalf));
    ground->SetTransform(Pose(0.0f, -0.5f, 0.0f, 0));
    scene->AddBody(ground);
    std::vector<RigidBody*> bodies;
    for (const BodyDef& d : s.bodies) {
        RigidBody* b = d.sphere ? RigidBody::CreateSphere(1.0f, d.half.x) : RigidBody::CreateBox(1.0f, d.half);
        if (d.chain >= 0) b->geom->family = (u8)(d.chain + 1);
        b->SetTransform(d.pose);
        scene->AddBody(b);
        bodies.push_back(b);
    }
    std::vector<VehicleJoint*> joints;
    for (const JointDef& j : s.joints) {
        VehicleJoint* v = new VehicleJoint();
        v->body1 = bodies[j.a];
        v->body2 = bodies[j.b];
        v->anchor1 = j.anchorA;
        v->anchor2 = j.anchorB;
        v->enabled = 1;
        scene->AddJoint(v);
        joints.push_back(v);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] {
        if (!sleeping) {
            for (RigidBody* b : bodies) b->Wake();
        }
        scene->Step(kStep, kStep, 2);
    });
    f32 below = 0.0f;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const VuMtx& t = bodies[i]->transform;
        below = std::max(below, Below(s.bodies[i], t.m[13], t.m[1], t.m[5], t.m[9]));
        if (!bodies[i]->IsAsleep()) ++r.awake;
    }
    r.belowCm = below * 100.0;
    OsLowMemRelease(block, kHeap);
    VxReportSetSink(nullptr);
    return r;
}

// Bullet ---------------------------------------------------------------------

// No pair of bodies of one chain gets a contact.
struct ChainFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        const int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        return a < 0 || a != b;
    }
};

btTransform BulletPose(const VuMtx& m) {
    // Bullet's basis has the body axes in its columns.
    btMatrix3x3 basis(m.m[0], m.m[4], m.m[8], m.m[1], m.m[5], m.m[9], m.m[2], m.m[6], m.m[10]);
    return btTransform(basis, btVector3(m.m[12], m.m[13], m.m[14]));
}

Result RunBullet(const SceneDef& s, bool sleeping) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    ChainFilter filter;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, kGravity, 0));
    world.getSolverInfo().m_numIterations = kIterations;
    world.getSolverInfo().m_linearSlop = kAllowedPenetration;
    gDeactivationTime = kSleepTime;
    const btScalar friction = std::sqrt(kFriction);  // combined as a product
    btBoxShape groundShape(btVector3(kGroundHalf, 0.5f, kGroundHalf));
    btDefaultMotionState groundState(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    btRigidBody ground(0.0f, &groundState, &groundShape);
    ground.setFriction(friction);
    ground.setRestitution(0.0f);
    ground.setUserIndex(-1);
    world.addRigidBody(&ground);
    std::vector<btCollisionShape*> shapes;
    std::vector<btDefaultMotionState*> states;
    std::vector<btRigidBody*> bodies;
    for (const BodyDef& d : s.bodies) {
        btCollisionShape* shape = d.sphere ? (btCollisionShape*)new btSphereShape(d.half.x)
                                           : new btBoxShape(btVector3(d.half.x, d.half.y, d.half.z));
        btVector3 inertia;
        shape->calculateLocalInertia(1.0f, inertia);
        auto* state = new btDefaultMotionState(BulletPose(d.pose));
        auto* b = new btRigidBody(1.0f, state, shape, inertia);
        b->setFriction(friction);
        b->setRestitution(0.0f);
        b->setUserIndex(d.chain);
        b->setSleepingThresholds(kSleepSpeed, kSleepSpin);
        if (!sleeping) b->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b);
        shapes.push_back(shape);
        states.push_back(state);
        bodies.push_back(b);
    }
    std::vector<btPoint2PointConstraint*> joints;
    for (const JointDef& j : s.joints) {
        auto* c = new btPoint2PointConstraint(*bodies[j.a], *bodies[j.b], btVector3(j.anchorA.x, j.anchorA.y, j.anchorA.z),
                                              btVector3(j.anchorB.x, j.anchorB.y, j.anchorB.z));
        world.addConstraint(c, true);
        joints.push_back(c);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] { world.stepSimulation(kStep, 0); });
    f32 below = 0.0f;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const btTransform& t = bodies[i]->getWorldTransform();
        const btMatrix3x3& R = t.getBasis();
        // Row 1 of the basis holds the Y components of the three axes.
        below = std::max(below, Below(s.bodies[i], t.getOrigin().y(), R[1][0], R[1][1], R[1][2]));
        if (bodies[i]->isActive()) ++r.awake;
    }
    r.belowCm = below * 100.0;
    for (btPoint2PointConstraint* c : joints) {
        world.removeConstraint(c);
        delete c;
    }
    for (btRigidBody* b : bodies) {
        world.removeRigidBody(b);
        delete b;
    }
    for (auto* st : states) delete st;
    for (auto* sh : shapes) delete sh;
    world.removeRigidBody(&ground);
    return r;
}

// ODE ------------------------------------------------------------------------

struct OdeWorld {
    dWorldID world;
    dJointGroupID contacts;
};

void OdeNear(void* data, dGeomID a, dGeomID b) {
    OdeWorld* w = static_cast<OdeWorld*>(data);
    // A geom's data word holds its chain plus one, 0 for none.
    const intptr_t ca = (intptr_t)dGeomGetData(a), cb = (intptr_t)dGeomGetData(b);
    if (ca && ca == cb) return;
    dBodyID ba = dGeomGetBody(a), bb = dGeomGetBody(b);
    dContact c[4];
    const int n = dCollide(a, b, 4, &c[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
        c[i].surface.mode = dContactApprox1;  // mu is a coefficient, not a force limit
        c[i].surface.mu = kFriction;
        dJointID j = dJointCreateContact(w->world, w->contacts, &c[i]);
        dJointAttach(j, ba, bb);
    }
}

Result RunOde(const SceneDef& s, bool sleeping) {
    dInitODE();
    OdeWorld w{dWorldCreate(), dJointGroupCreate(0)};
    dSpaceID space = dHashSpaceCreate(nullptr);
    dWorldSetGravity(w.world, 0, kGravity, 0);
    dWorldSetQuickStepNumIterations(w.world, kIterations);
    dWorldSetContactSurfaceLayer(w.world, kAllowedPenetration);
    dWorldSetAutoDisableFlag(w.world, sleeping ? 1 : 0);
    dWorldSetAutoDisableLinearThreshold(w.world, kSleepSpeed);
    dWorldSetAutoDisableAngularThreshold(w.world, kSleepSpin);
    dWorldSetAutoDisableTime(w.world, kSleepTime);
    dWorldSetAutoDisableSteps(w.world, 0);
    dGeomID ground = dCreateBox(space, 2.0 * kGroundHalf, 1.0, 2.0 * kGroundHalf);
    dGeomSetPosition(ground, 0, -0.5, 0);
    std::vector<dBodyID> bodies;
    for (const BodyDef& d : s.bodies) {
        dBodyID b = dBodyCreate(w.world);
        dMass mass;
        dGeomID g;
        if (d.sphere) {
            dMassSetSphereTotal(&mass, 1.0, d.half.x);
            g = dCreateSphere(space, d.half.x);
        } else {
            dMassSetBoxTotal(&mass, 1.0, 2.0 * d.half.x, 2.0 * d.half.y, 2.0 * d.half.z);
            g = dCreateBox(space, 2.0 * d.half.x, 2.0 * d.half.y, 2.0 * d.half.z);
        }
        dBodySetMass(b, &mass);
        dGeomSetBody(g, b);
        dGeomSetData(g, (void*)(intptr_t)(d.chain + 1));
        const VuMtx& m = d.pose;
        dMatrix3 R;  // row-major 3 x 4, the body axes in its columns
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) R[i * 4 + k] = m.m[k * 4 + i];
            R[i * 4 + 3] = 0;
        }
        dBodySetRotation(b, R);
        dBodySetPosition(b, m.m[12], m.m[13], m.m[14]);
        bodies.push_back(b);
    }
    for (const JointDef& j : s.joints) {
        dJointID ball = dJointCreateBall(w.world, nullptr);
        dJointAttach(ball, bodies[j.a], bodies[j.b]);
        dVector3 anchor;
        dBodyGetRelPointPos(bodies[j.a], j.anchorA.x, j.anchorA.y, j.anchorA.z, anchor);
        dJointSetBallAnchor(ball, anchor[0], anchor[1], anchor[2]);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] {
        dSpaceCollide(space, &w, OdeNear);
        dWorldQuickStep(w.world, kStep);
        dJointGroupEmpty(w.contacts);
    });
    f32 below = 0.0f;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const dReal* pos = dBodyGetPosition(bodies[i]);
        const dReal* R = dBodyGetRotation(bodies[i]);  // row 1: the Y components of the axes
        below = std::max(below, Below(s.bodies[i], (f32)pos[1], (f32)R[4], (f32)R[5], (f32)R[6]));
        if (dBodyIsEnabled(bodies[i])) ++r.awake;
    }
    r.belowCm = below * 100.0;
    dJointGroupDestroy(w.contacts);
    dSpaceDestroy(space);
    dWorldDestroy(w.world);
    dCloseODE();
    return r;
}

// Runs and the table ------------------------------------------------------------

typedef Result (*RunFn)(const SceneDef&, bool);
struct Engine {
    const char* name;
    RunFn run;
};
const Engine kEngines[] = {{"kit", RunKit}, {"bullet", RunBullet}, {"ode", RunOde}};

void BM_Scene(benchmark::State& state) {
    VxSineTableInit();
    const SceneDef& s = GetScene((int)state.range(0));
    const Engine& e = kEngines[state.range(1)];
    const bool sleeping = state.range(2) != 0;
    Result r{};
    for (auto _ : state) r = e.run(s, sleeping);
    state.counters["ms_per_step"] = r.msPerStep;
    state.counters["awake"] = r.awake;
    state.counters["below_cm"] = r.belowCm;
}

// Collects every run and prints the table at the end.
class TableReporter final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string& name = r.run_name.function_name;  // "scene/engine/sleeping"
            Row& row = m_rows[name];
            if (row.runs.empty()) {
                row.order = (int)m_rows.size();
                const size_t a = name.find('/'), b = name.find('/', a + 1);
                row.scene = name.substr(0, a);
                row.engine = name.substr(a + 1, b - a - 1);
                row.sleeping = name.substr(b + 1);
            }
            row.runs.push_back(r.counters.at("ms_per_step").value);
            row.awake = (int)r.counters.at("awake").value;
            row.belowCm = r.counters.at("below_cm").value;
        }
    }
    void Finalize() override {
        std::vector<const Row*> rows;
        for (const auto& kv : m_rows) rows.push_back(&kv.second);
        std::sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->order < b->order; });
        std::printf("%-11s %-7s %-9s %12s %8s %6s %6s %9s\n", "scene", "engine", "sleeping", "median ms", "spread",
                    "runs", "awake", "below cm");
        for (const Row* r : rows) {
            std::vector<double> v = r->runs;
            std::sort(v.begin(), v.end());
            const double median = v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
            const double spread = median > 0.0 ? 100.0 * (v.back() - v.front()) / median : 0.0;
            std::printf("%-11s %-7s %-9s %12.3f %7.1f%% %6zu %6d %9.2f\n", r->scene.c_str(), r->engine.c_str(),
                        r->sleeping.c_str(), median, spread, v.size(), r->awake, r->belowCm);
        }
        std::printf("median ms: the median of the runs' milliseconds per step (240 timed steps of 1/30 s)\n"
                    "spread:    (slowest - fastest) / median over the runs\n"
                    "runs:      the runs of the combination (--benchmark_repetitions)\n"
                    "awake:     the bodies awake after the last step\n"
                    "below cm:  how far the deepest body reaches below the ground's top, in centimetres\n");
    }

    struct Row {
        int order = 0;
        std::string scene, engine, sleeping;
        std::vector<double> runs;
        int awake = 0;
        double belowCm = 0.0;
    };
    std::map<std::string, Row> m_rows;
};

}  // namespace

int main(int argc, char** argv) {
    // Every combination as its own benchmark: one iteration is one run.
    for (int s = 0; s < kSceneCount; ++s) {
        for (int e = 0; e < 3; ++e) {
            for (int sleeping = 1; sleeping >= 0; --sleeping) {
                const std::string name = std::string(kSceneNames[s]) + "/" + kEngines[e].name + "/" +
                                         (sleeping ? "on" : "off");
                benchmark::RegisterBenchmark(name.c_str(), BM_Scene)
                    ->Args({s, e, sleeping})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    // Five runs of each unless the command line asks for another number.
    std::vector<char*> args(argv, argv + argc);
    char runs[] = "--benchmark_repetitions=5";
    args.insert(args.begin() + 1, runs);
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    TableReporter table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
