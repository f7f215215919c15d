// A frame of the streets: 310 pedestrians of the Pedestrians module and 32
// wheeled vehicles on a written town, in frames of 1/30 s:
//   - the town: a grid of 6 x 6 blocks 40 apart, each block ringed by a
//     road (lane 3) and, 4 inside it, a footpath (lane 2) with a node every
//     20; both networks written with the route writer and read back;
//   - 32 cars (the model's default car) on the roads, each tracking the
//     road with its route follower and driving to the follower's points by
//     the target drive, each registering its danger sphere in the quick-cast
//     danger pool as a ground vehicle does;
//   - 310 pedestrians put on the footpath nodes (all slots, the reserved
//     ones too), thinking, walking, sensing the dangers, keeping their
//     density grid, with the camera over the town's middle;
//   - the physics scene steps the cars on a ground box, and the pedestrians'
//     ground probes cast at it.
// Each run builds its world and runs 30 frames untimed; the benchmark then
// times frames. Counters: ms per frame of the whole street (cars, scene,
// crowd) and of the crowd alone, how many pedestrians are alive at the end
// and run in a frame on average, and the cars' mean speed, which show that
// the crowd and the cars did their work. The player drives at the middle,
// so the crowd keeps everyone within its spawn ring.
//   tools/bench traffic
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "game/vehicles/base/routefile.h"
#include "game/vehicles/base/routewriter.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/vehicles/models/routefollower.h"
#include "game/vehicles/models/wheeledvehicle.h"
#include "game/world/managers/quickcast.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr int kBlocks = 6;
constexpr f32 kBlock = 40.0f;
constexpr f32 kWorld = 1024.0f;
constexpr int kCars = 32;
constexpr f32 kFrame = 1.0f / 30.0f;
constexpr int kWarmUp = 30;
constexpr size_t kHeap = 64u << 20;

// A closed ring of points 5 apart round a square.
std::vector<VxVec> Ring(f32 x0, f32 z0, f32 x1, f32 z1) {
    std::vector<VxVec> out;
    for (const auto& side : {RouteWriterLine(x0, z0, x1, z0, (int)((x1 - x0) / 5) + 1),
                             RouteWriterLine(x1, z0, x1, z1, (int)((z1 - z0) / 5) + 1),
                             RouteWriterLine(x1, z1, x0, z1, (int)((x1 - x0) / 5) + 1),
                             RouteWriterLine(x0, z1, x0, z0, (int)((z1 - z0) / 5) + 1)})
        out.insert(out.end(), side.begin(), side.end() - 1);
    return out;
}

struct Town {
    RouteWriterFile roads, paths;
};

Town WriteTown() {
    Town t;
    const f32 half = kBlocks * kBlock * 0.5f;
    for (int i = 0; i < kBlocks; ++i)
        for (int j = 0; j < kBlocks; ++j) {
            const f32 x0 = -half + i * kBlock, z0 = -half + j * kBlock;
            t.roads.splines.push_back(RouteWriterPolyline(Ring(x0, z0, x0 + kBlock, z0 + kBlock), true));
            t.roads.splines.back().lane = 3.0f;
            t.paths.splines.push_back(RouteWriterPolyline(Ring(x0 + 4, z0 + 4, x0 + kBlock - 4, z0 + kBlock - 4), true));
            t.paths.splines.back().lane = 2.0f;
            const u16 s = (u16)(t.paths.splines.size() - 1);
            const auto& pts = t.paths.splines.back().points;
            for (u16 p = 0; p < pts.size(); p += 4) {
                RouteNode n;
                n.x = pts[p].x, n.z = pts[p].z, n.spline = s, n.point = p;
                t.paths.nodes.push_back(n);
            }
        }
    return t;
}

void BM_Traffic(benchmark::State& state) {
    VxSineTableInit();
    VxReportSetSink([](VxReportKind, const char*) {});
    VxRandSetSeed(0x7AFF1C);
    u8* block = static_cast<u8*>(OsLowMemReserve(kHeap));
    VxPtr32<u8> cursor = block, end = block + kHeap;
    RigoHeapInit(&cursor, &end);
    RigoScene* scene = new RigoScene(kCars + 16);
    scene->SetIterations(4);
    scene->SetGravity(-14.715f);
    RigidBody* ground = new RigidBody();
    ground->SetGeom(new BoxGeom(kWorld, 0.5f, kWorld));
    VuMtx m = VxMtxIdentity;
    m.m[13] = -0.5f;
    ground->SetTransform(m);
    scene->AddBody(ground);
    PhysWorldSet(scene);

    // The networks, read as the level's load reads them.
    RouteNetworksReset();
    RouteNetwork::SetWorldSize(kWorld);
    const Town town = WriteTown();
    std::vector<u8> memory(16u << 20);
    u8* netCursor = memory.data();
    const std::vector<u8> roads = RouteFileImage(town.roads), paths = RouteFileImage(town.paths);
    RouteFileRead(roads.data(), roads.size(), "VSpline.rn", &g_vehicleNetwork, false, &netCursor,
                  memory.data() + memory.size());
    RouteFileRead(paths.data(), paths.size(), "PSpline.rn", &g_pedestrianNetwork, false, &netCursor,
                  memory.data() + memory.size());

    // The quick-cast pools.
    std::vector<u8> qcHeap(1u << 20);
    u8* qcCursor = qcHeap.data();
    u8* qcEnd = qcHeap.data() + qcHeap.size();
    auto qc = std::make_unique<QuickCastManager>(&qcCursor, &qcEnd);
    qc->cameraPosition = VuVec(0.0f, 0.0f, 0.0f);
    qc->rangeSquared = qc->defaultRangeSquared = 1.0e9f;

    // The cars, spread over the road rings.
    WheeledVehicleDesc desc;
    desc.InitDefaultCar();
    std::vector<u8> wheelMemory(kCars * 4 * (sizeof(Wheel) + sizeof(WheelFrame)) + kCars * 64);
    u8* wheels = wheelMemory.data();
    std::vector<std::unique_ptr<WheeledVehicle>> cars;
    std::vector<RouteFollower> followers(kCars);
    std::vector<DriveInput> inputs(kCars);
    for (int i = 0; i < kCars; ++i) {
        const RouteSpline* s = g_vehicleNetwork.Spline((u16)(i % g_vehicleNetwork.splineCount));
        const VuVec p = RoutePointPosition(*s, (u16)((i * 7) % s->pointCount));
        VuMtx at = VxMtxIdentity;
        at.m[12] = p.x, at.m[13] = 1.0f, at.m[14] = p.z;
        cars.emplace_back(new WheeledVehicle());
        cars.back()->Setup(scene, &wheels, wheelMemory.data() + wheelMemory.size(), &desc, &at);
        followers[i].InitForVehicles();
        followers[i].Attach(&p, false);
    }

    // The crowd: every slot on a footpath node.
    std::unique_ptr<Pedestrian[]> pool(new Pedestrian[PED_POOL]);
    auto peds = std::make_unique<Pedestrians>(pool.get());
    PedCrowd& crowd = peds->crowd;
    crowd.typeCount = 0;
    for (u32& n : crowd.listCounts) n = 0;
    for (u32 kind : {PED_KIND_CIVVY, PED_KIND_POLICE}) {
        PedCharacterType& t = crowd.types[crowd.typeCount];
        t.kind = kind;
        t.records[PED_ANIM_WALK].speed = 1.4f;
        t.records[PED_ANIM_RUN].speed = 4.0f;
        crowd.lists[kind][crowd.listCounts[kind]++] = (u8)crowd.typeCount;
        crowd.lists[0][crowd.listCounts[0]++] = (u8)crowd.typeCount;
        ++crowd.typeCount;
    }
    auto frameReads = [&] {
        crowd.dt = kFrame;
        crowd.camera = VuVec(0.0f, 20.0f, 0.0f);
        crowd.drawDistance = 150.0f;
        crowd.playerPresent = true;
        crowd.player = VuVec(0.0f, 0.0f, 0.0f);
        crowd.playerDriving = true;  // the ring's keep range, not the on-foot 100 m
    };
    frameReads();
    for (PedCell& c : peds->grid) c.capacity = 255;
    for (int i = 0; i < PED_POOL; ++i) {
        const RouteNode* n = &g_pedestrianNetwork.nodes[i % g_pedestrianNetwork.nodeCount];
        const VuVec at(n->x, 0.0f, n->z);
        if (pool[i].InitAtNode(crowd, (s16)i, n, at, PED_WALK, 2, -1)) {
            peds->UpdateCell(&pool[i]);
            ++peds->aliveCount;
        }
    }

    const u16 aliveAtStart = peds->aliveCount;
    double crowdSeconds = 0.0, runningSum = 0.0;
    long frames = 0;
    auto frame = [&](bool timed) {
        qc->BeginFrame();
        for (int i = 0; i < kCars; ++i) {
            WheeledVehicle& car = *cars[i];
            const VuMtx& t = car.GetChassis()->transform;
            const VuVec at(t.m[12], t.m[13], t.m[14]);
            followers[i].Track(&at, 10.0f, 20.0f, nullptr);
            inputs[i] = DriveInput();
            inputs[i].targetPoint = followers[i].toPoint;
            inputs[i].nextPoint = followers[i].farPoint;
            inputs[i].speedCap = 12.0f;
            inputs[i].controlFlags = DRIVE_ACTIVE | DRIVE_TARGET;
            car.Update(kFrame, &inputs[i]);
            // Its danger sphere ahead, as the ground vehicles register it.
            const VuVec& v = car.chassisMass->linearVelocity;
            qc->Add(at.Add(v), 0.074f * v.Length() + 3.0f, 2, 4, car.GetChassis(), 0);
        }
        scene->Step(kFrame, 1.0f / 30.0f, 2);
        frameReads();
        const auto start = std::chrono::steady_clock::now();
        peds->Step();
        if (timed) {
            crowdSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++frames;
            for (int i = 0; i < PED_POOL; ++i) runningSum += pool[i].Alive() && pool[i].State() == PED_RUN;
        }
    };
    for (int i = 0; i < kWarmUp; ++i) frame(false);
    for (auto _ : state) frame(true);
    const double running = frames ? runningSum / (double)frames : 0.0;
    double speed = 0.0;
    for (auto& c : cars) speed += c->chassisMass->linearVelocity.Length() / kCars;
    state.counters["car_speed"] = speed;
    state.counters["crowd_ms"] = frames ? 1000.0 * crowdSeconds / (double)frames : 0.0;
    state.counters["alive"] = peds->aliveCount;
    state.counters["placed"] = aliveAtStart;
    state.counters["running"] = running;
    peds.reset();
    qc.reset();
    for (auto& c : cars) c->Release();
    cars.clear();
    PhysWorldSet(nullptr);
    RouteNetworksReset();
    OsLowMemRelease(block, kHeap);
    VxReportSetSink(nullptr);
}

}  // namespace

BENCHMARK(BM_Traffic)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3);

BENCHMARK_MAIN();
