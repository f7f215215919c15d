#pragma once
// One run of the route network reader over arbitrary bytes, shared by the
// libFuzzer target and the corpus replay test. The first byte picks how:
// bit 0 keeps the per-point values (and builds no grid), bit 1 reads into
// the footpaths rather than the roads, bit 2 answers the junctions' pole
// and quick-cast questions with fakes. The rest is a ".rn" image. When it
// loads, every query, a walker and a driver, and the lights of every
// junction through a few phases run over the network.
#include <cmath>

#include "game/vehicles/actors/trafficlights.h"
#include "game/vehicles/base/routefile.h"
#include "game/vehicles/base/vehworld.h"
#include "game/vehicles/models/routefollower.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace routesfuzz {

constexpr u32 kHeapSize = 1u << 20;
constexpr u32 kNodesWalked = 32;
constexpr u32 kSplinesWalked = 16;
constexpr int kSteps = 32;
constexpr int kLightFrames = 30;
constexpr f32 kLightFrame = 1.0f;

alignas(64) inline u8 g_heap[kHeapSize];
inline s64 g_sink = 0;

// Three poles: facing +z, turned a quarter and a half turn.
struct Pole {
    s8 q[4];
};
inline Pole g_poles[3] = {{{0, 0, 0, 127}}, {{0, 90, 0, 90}}, {{0, 127, 0, 0}}};

inline void Setup() {
    VxSineTableInit();
    RouteNetwork::SetWorldSize(400.0f);
}

inline void FakeWorld(bool on) {
    if (!on) {
        VehWorldSetLinks(nullptr);
        return;
    }
    VehWorldLinks w{};
    w.placementsNear = [](u16, const VxVec*, f32, PhysPlacement** out, s32 most) {
        s32 n = 0;
        for (Pole& p : g_poles)
            if (n < most) out[n++] = reinterpret_cast<PhysPlacement*>(&p);
        return n;
    };
    w.placementRotation = [](const PhysPlacement* p, s8 out[4]) {
        for (int i = 0; i < 4; ++i) out[i] = reinterpret_cast<const Pole*>(p)->q[i];
        return 1;
    };
    w.placementStanding = [](const PhysPlacement*, VuMtx* out) {
        *out = VxMtxIdentity;
        return 1;
    };
    w.quickCastCount = [](const VxVec* at, f32 radius, u32, s32) { return (s32)(std::fabs(at->x + radius)) % 3; };
    VehWorldSetLinks(&w);
}

inline void Queries(RouteNetwork* net, u32 kind) {
    for (u32 i = 0; i < net->nodeCount && i < kNodesWalked; ++i) {
        const RouteNode* n = &net->nodes[i];
        VuVec at, dir(0, 0, 1);
        g_sink += RouteNetwork::NodePosition(kind, n, &at, 0);
        g_sink += RouteNetwork::NodeDirection(kind, n, &dir, 0);
        u16 s = 0, p = 0;
        g_sink += RouteNetwork::NearestPoint(net, &at, &s, &p, (u16)i);
        g_sink += RouteNetwork::NearestPointAhead(net, &at, &dir, 30.0f, &s, &p, ROUTE_NONE);
        RouteNetwork::NodesInBand(kind, &at, 0.0f, 50.0f, 0);
        const VuVec other(at.x + 20.0f, at.y, at.z);
        RouteNetwork::NodesInRing(kind, &at, 80.0f, &other, 10.0f, 0);
        u16 count = 0;
        RouteNode** got = RouteNetwork::GetResults(kind, &count, 0);
        for (u16 k = 0; k < count; ++k) g_sink += got[k]->kind;
    }
}

inline void Walk(RouteNetwork* net, u32 kind) {
    for (u32 s = 0; s < net->splineCount && s < kSplinesWalked; ++s) {
        if (!net->splines[s].pointCount) continue;
        const VuVec goal = RoutePointPosition(net->splines[s], 0);
        RouteFollower f;
        f.kind = kind;
        f.flags = ROUTE_FOLLOW_LIGHTS;
        f.turnBias = s % 3 ? 1.0f : -1.0f;
        if (!f.AttachToPoint(nullptr, &net->splines[s], (u16)s, 0)) continue;
        g_sink += f.Attach(&goal, true) + f.AttachAhead(&goal, &f.toDirection, 20.0f, false);
        if (net->nodeCount) g_sink += f.AttachToNode(&net->nodes[s % net->nodeCount]);
        for (int k = 0; k < kSteps; ++k) {
            f.linkChance = (f32)(k % 3) * 0.5f;
            f.Advance(k % 2 ? &goal : nullptr, k % 7 != 0);
            g_sink += f.point + (f.flags & ROUTE_FOLLOW_END);
        }
        VuVec at = f.toPoint;
        for (int k = 0; k < kSteps; ++k) {
            f.Track(&at, 5.0f, k % 5 == 0 ? 400.0f : 30.0f, k % 2 ? &goal : nullptr);
            VuVec step = f.toPoint.Sub(at);
            const f32 length = step.Length();
            if (length > 1.0f) step.ScaleAssign(2.0f / length);
            at.AddAssign(step);
            g_sink += (s64)f.farLane;
        }
    }
}

inline void Lights(RouteNetwork* net) {
    for (u32 i = 0; i < net->junctionCount && i < kNodesWalked; ++i) {
        RouteJunction* j = &net->junctions[i];
        for (int k = 0; k < kLightFrames; ++k) {
            JunctionUpdateLights(j, net, LIGHTS_PHASE_TIME, kLightFrame);
            for (int p = 0; p < j->lightCount; ++p) g_sink += JunctionLamp(j, p);
        }
        g_sink += JunctionNear(j, &j->approachPoints[0], LIGHTS_RANGE);
        JunctionOpen(j, net);
    }
}

inline void RunOne(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return;
    const u8 mode = data[0];
    ++data;
    --size;
    VxRandSetSeed(1);
    RouteNetworksReset();
    FakeWorld((mode & 4) != 0);
    const u32 kind = mode & 2 ? ROUTE_PEDESTRIAN : ROUTE_VEHICLE;
    RouteNetwork* net = RouteNetwork::Get(kind, 0);
    u8* cursor = g_heap;
    if (RouteFileRead(data, size, "fuzz.rn", net, (mode & 1) != 0, &cursor, g_heap + kHeapSize) ==
        ROUTE_FILE_LOADED) {
        Queries(net, kind);
        Walk(net, kind);
        Lights(net);
    }
    RouteNetworksReset();
    VehWorldSetLinks(nullptr);
}

}  // namespace routesfuzz
