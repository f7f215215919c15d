// The physics kit beside Bullet and ODE, scene for scene. Set alike in all
// three:
//   - unit masses (every body 1 kg), gravity -14.715 (the game's);
//   - friction 0.5 between any two surfaces (the kit takes the smaller of two
//     materials, Bullet multiplies them, so each Bullet body has sqrt 0.5;
//     ODE's contacts use the friction pyramid with mu 0.5), no restitution;
//   - allowed penetration 0.02 (the kit's slop 0.01 plus the 0.01 its contact
//     joints leave uncorrected; Bullet's linear slop; ODE's surface layer);
//   - steps of 1/30 s (the game's largest sub-step) with 4 solver iterations;
//   - sleeping either on in all three, with the kit's thresholds (speed below
//     sqrt 0.002, spin below sqrt 0.001 for a quarter of a second), or off in
//     all three (the kit's bodies are woken before every step).
// Where the engines still differ (printed under the table as well):
//   - friction directions: the kit has two, fixed from the contact normal.
//     Bullet runs two ways: "as kit" with two directions fixed from the
//     normal, and "own" with its defaults (one direction, along the sliding
//     velocity when there is one). ODE has two, fixed from the normal.
//   - contacts per pair: the kit keeps the clipped points of a direction
//     cell that holds up to four and cuts five or more down to five (the
//     deepest and the extremes; a box lying on a face clips up to eight);
//     Bullet's manifold keeps four; ODE is asked for four.
//   - error correction: the kit removes half the penetration beyond the
//     allowance per step, at most 5 mm of it, by velocity. Bullet "as kit"
//     removes half, by velocity, without the 5 mm bound (split impulse off,
//     contact ERP 0.5); "own" uses its defaults (ERP 0.2, split impulse for
//     penetrations past 4 cm). ODE uses its default ERP 0.2 beyond its
//     surface layer. Ball joints remove 0.3 of their separation a step in the
//     kit and in "as kit", Bullet's and ODE's defaults (0.2) otherwise.
//   - warm starting: the kit starts from the last impulses whole, Bullet
//     (both ways) from 0.85 of them, its default (at full strength its
//     stack no longer rests), ODE from none (its contact joints are made
//     anew every step).
//   - sleeping: the kit puts bodies to sleep one by one (a sleeping body's
//     velocities are zeroed and its pairs with other sleepers are no longer
//     collided) and skips an island once all its bodies sleep; Bullet sleeps
//     an island only when all its bodies are ready, and keeps them all moving
//     until then; ODE disables bodies one by one, and an enabled body wakes
//     the disabled ones it touches.
// The ground is a static box of half extents 100 x 0.5 x 100 with its top at
// y = 0 in all three. Scenes: a pile of 400 boxes (four layers of 10 x 10,
// every other layer shifted and each box turned, so that they fall onto each
// other), the same with 400 spheres, 1000 boxes in ten such layers, a stack of
// 10 boxes placed touching, and 50 chains of 10 boxes tied end to end by ball
// joints (two crossing layers of 25 that fall onto each other; the boxes of a
// chain never collide with each other, in any of the three).
//
// Each run builds the scene, makes 60 steps, then times 240 steps by the
// bench thread's own processor time (a loaded machine's waits for a core do
// not count; its contention for caches and memory still does). Every
// scene runs in rounds (--rounds=N, 5 by default): a round runs each engine
// and way once, sleeping on and off, one after the other, so that a load on
// the shared machine falls on all of them alike. The table gives, per row,
// the median of the rounds, their spread, and the median of the per-round
// ratios of the kit's time to the row's (the kit in the same round, with the
// same sleeping); the legend under it says what each column means.
//   tools/bench physics                                  everything
//   tools/bench physics --benchmark_filter='boxes1000'   one scene
//   tools/bench physics --rounds=9                       more rounds
//   tools/bench physics --engine=kit                     the kit alone (kit, bullet or ode;
//                                                        for a profiler)
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/joints/vehiclejoint.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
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
// The share of an error that the kit removes in one step: of a contact's
// penetration beyond the allowance, and of a ball joint's separation.
constexpr f32 kContactErrorShare = 0.5f;
constexpr f32 kJointErrorShare = 0.3f;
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
    int contacts;  // contact points after the last step
};

// The thread's own processor time: on a shared machine the time spent
// waiting for a core is not the engine's.
double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

template <typename StepFn>
double TimeSteps(StepFn step) {
    for (int i = 0; i < kWarmUp; ++i) step();
    const double t0 = ThreadMs();
    for (int i = 0; i < kTimed; ++i) step();
    return (ThreadMs() - t0) / kTimed;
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
    for (Island* i = scene->islands; i; i = i->next) {
        for (Agent* a = i->agents; a; a = a->next) r.contacts += a->JointCount();
    }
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

// Bullet's two ways (see the top of the file).
enum BulletWay { kBulletAsKit, kBulletOwn };

Result RunBullet(const SceneDef& s, bool sleeping, BulletWay way) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    ChainFilter filter;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, kGravity, 0));
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = kIterations;
    info.m_linearSlop = kAllowedPenetration;
    if (way == kBulletAsKit) {
        info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD | SOLVER_USE_2_FRICTION_DIRECTIONS |
                            SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION;
        info.m_splitImpulse = 0;
        info.m_erp2 = kContactErrorShare;  // without split impulses, contacts take this one
    }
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
        if (way == kBulletAsKit) c->setParam(BT_CONSTRAINT_ERP, kJointErrorShare);
        world.addConstraint(c, true);
        joints.push_back(c);
    }
    Result r{};
    r.msPerStep = TimeSteps([&] { world.stepSimulation(kStep, 0); });
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) r.contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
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
    int made;  // contact joints made in the step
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
        ++w->made;
    }
}

Result RunOde(const SceneDef& s, bool sleeping) {
    dInitODE();
    OdeWorld w{dWorldCreate(), dJointGroupCreate(0), 0};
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
        w.made = 0;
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
    r.contacts = w.made;
    dJointGroupDestroy(w.contacts);
    dSpaceDestroy(space);
    dWorldDestroy(w.world);
    dCloseODE();
    return r;
}

// Rounds and the table ---------------------------------------------------------

struct Way {
    const char* engine;
    const char* way;
    Result (*run)(const SceneDef&, bool sleeping);
};
const Way kWays[] = {
    {"kit", "", RunKit},
    {"bullet", "as kit", [](const SceneDef& s, bool sleeping) { return RunBullet(s, sleeping, kBulletAsKit); }},
    {"bullet", "own", [](const SceneDef& s, bool sleeping) { return RunBullet(s, sleeping, kBulletOwn); }},
    {"ode", "", RunOde},
};
constexpr int kWayCount = (int)(sizeof(kWays) / sizeof(kWays[0]));

int g_rounds = 5;
const char* g_engine = nullptr;  // --engine=NAME: that engine's rows alone (for a profiler)
bool Runs(int way) { return !g_engine || std::strcmp(g_engine, kWays[way].engine) == 0; }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

struct Row {
    int scene = 0, way = 0;
    bool sleeping = false;
    std::vector<double> ms, kitShare;  // per round: ms per step, the kit's ms / this row's
    Result last{};
};
std::vector<Row> g_rows;

// One scene: every way with sleeping on and off, round after round.
void BM_Scene(benchmark::State& state) {
    VxSineTableInit();
    const int scene = (int)state.range(0);
    const SceneDef& s = GetScene(scene);
    for (auto _ : state) {
        Row rows[2][kWayCount];
        for (int round = 0; round < g_rounds; ++round) {
            for (int on = 1; on >= 0; --on) {
                // Each round starts with another way, so that none always
                // runs first or after the same one.
                for (int k = 0; k < kWayCount; ++k) {
                    const int w = (k + round) % kWayCount;
                    if (!Runs(w)) continue;
                    Row& row = rows[on][w];
                    row.scene = scene;
                    row.way = w;
                    row.sleeping = on != 0;
                    row.last = kWays[w].run(s, on != 0);
                    row.ms.push_back(row.last.msPerStep);
                }
                const double kit = Runs(0) ? rows[on][0].ms.back() : 0.0;
                for (int w = 0; w < kWayCount; ++w) {
                    if (!Runs(w)) continue;
                    const double ms = rows[on][w].ms.back();
                    rows[on][w].kitShare.push_back(ms > 0.0 ? kit / ms : 0.0);
                }
            }
        }
        for (int on = 1; on >= 0; --on) {
            for (int w = 0; w < kWayCount; ++w) {
                if (Runs(w)) g_rows.push_back(rows[on][w]);
            }
        }
    }
}

void PrintTable() {
    std::printf("%-11s %-7s %-7s %-8s %10s %8s %7s %6s %9s %8s\n", "scene", "engine", "way", "sleeping",
                "median ms", "spread", "kit/row", "awake", "below cm", "contacts");
    for (const Row& r : g_rows) {
        const double median = Median(r.ms);
        const double spread =
            median > 0.0 ? 100.0 * (*std::max_element(r.ms.begin(), r.ms.end()) -
                                    *std::min_element(r.ms.begin(), r.ms.end())) / median
                         : 0.0;
        std::printf("%-11s %-7s %-7s %-8s %10.3f %7.1f%% %7.2f %6d %9.2f %8d\n", kSceneNames[r.scene],
                    kWays[r.way].engine, kWays[r.way].way, r.sleeping ? "on" : "off", median, spread,
                    Median(r.kitShare), r.last.awake, r.last.belowCm, r.last.contacts);
    }
    std::printf(
        "\n"
        "median ms  milliseconds of processor time per step (the bench thread's own, so that\n"
        "           waiting for a core on a loaded machine does not count), the median of %d\n"
        "           rounds taken by turns (a round runs every row of its scene once)\n"
        "spread     (slowest round - fastest round) / median\n"
        "kit/row    the kit's time over the row's in the same round and sleeping mode, the\n"
        "           median of the rounds: below 1 the kit is faster than the row's engine\n"
        "awake      bodies still awake after the last timed step\n"
        "below cm   how far the deepest body reaches below the top of the ground, in cm, at the\n"
        "           end (the allowed penetration is 2 cm): the engines did comparable work\n"
        "contacts   contact points after the last step (the kit's contact joints, Bullet's\n"
        "           manifold points, ODE's contact joints): how much the solver had to do\n"
        "\n"
        "Set alike: unit masses, gravity -14.715, friction 0.5, no restitution, allowed\n"
        "penetration 2 cm, steps of 1/30 s with 4 iterations, the kit's sleep thresholds.\n"
        "Still different:\n"
        "  friction     kit and ODE: two directions fixed from the normal; bullet as kit: the\n"
        "               same; bullet own: one, along the sliding velocity when there is one\n"
        "  contacts     kit: a direction cell's clipped points, five or more cut down to five;\n"
        "               bullet: four a pair (its manifold); ODE: four a pair (asked for)\n"
        "  correction   kit: half the excess penetration a step, at most 5 mm; bullet as kit:\n"
        "               half, unbounded, no split impulse; bullet own: 0.2, split impulse past\n"
        "               4 cm; ODE: ERP 0.2; ball joints 0.3 in the kit and bullet as kit\n"
        "  warm start   kit: the last impulses whole; bullet: 0.85 of them; ODE: none (its\n"
        "               contacts are made anew every step)\n"
        "  sleeping     kit: body by body, an island skipped once all sleep; bullet: a whole\n"
        "               island at once; ODE: body by body, woken by an enabled body it touches\n",
        g_rounds);
}

class QuietReporter final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            g_rounds = std::atoi(argv[i] + 9);
            if (g_rounds < 1) {
                std::fprintf(stderr, "physics_bench: --rounds takes a count above 0\n");
                return 2;
            }
            continue;
        }
        if (std::strncmp(argv[i], "--engine=", 9) == 0) {
            g_engine = argv[i] + 9;
            continue;
        }
        args.push_back(argv[i]);
    }
    // One benchmark a scene: its one iteration runs every round.
    for (int s = 0; s < kSceneCount; ++s) {
        benchmark::RegisterBenchmark(kSceneNames[s], BM_Scene)->Arg(s)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    QuietReporter quiet;
    benchmark::RunSpecifiedBenchmarks(&quiet);
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
