// physworld: the level's physics world pointer (see physworld.h).
#include "game/world/state/physworld.h"

#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"

#include <atomic>

#include "gameapi/rigosdk/engine/rigoscene.h"

namespace {

// Written by the loader, read by the frame once the load is acknowledged.
std::atomic<RigoScene*> g_world{nullptr};

}  // namespace

RigoScene* PhysWorldGet() { return g_world.load(std::memory_order_acquire); }

void PhysWorldSet(RigoScene* world) { g_world.store(world, std::memory_order_release); }

s32 PhysBodiesInRadius(const VuVec& point, f32 radius, RigidBody** out, s32 most) {
    RigoScene* w = PhysWorldGet();
    if (!w || !out || most <= 0 || !(radius >= 0.0f)) return 0;
    return w->FindBodiesNear(point, radius * radius, most, out);
}

bool PhysStaticDecal(const VuMtx& box, DecalPolygons* out) {
    RigoScene* w = PhysWorldGet();
    StaticWorld* ground = w ? w->GetStaticWorld() : nullptr;
    if (out) out->polygonCount = out->vertexCount = 0;
    if (!ground || !out) return false;
    RigoBuildDecal(box, out, ground);
    return true;
}
