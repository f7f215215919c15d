// The PART sweep. The scene pointer is registered where the scene manager
// builds its world, on the loader's worker, and read by the frame: it is
// atomic.
#include "game/world/state/partsweep.h"

#include <atomic>
#include <cmath>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"

namespace {

std::atomic<RigoScene*> g_scene{nullptr};
std::atomic<u16> g_mask{1};

}  // namespace

void PartSetPhysicsScene(RigoScene* scene, u16 mask) {
    // The mask goes first: the release store of the scene publishes it, so a sweep that acquires
    // the new scene also sees a mask at least as new.
    g_mask.store(mask, std::memory_order_relaxed);
    g_scene.store(scene, std::memory_order_release);
}

RigoScene* PartPhysicsScene() { return g_scene.load(std::memory_order_acquire); }

int PartSweep(const VxVec* origin, const VxVec* d, f32 radius, f32* fraction, VxVec* normal, f32* penetration) {
    RigoScene* scene = PartPhysicsScene();
    if (!scene || !origin || !d) return 0;
    const f32 length = std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z);
    // A zero displacement has no direction and would divide by zero below; written this way the
    // test also turns away NaN.
    if (!(length > 0.0f)) return 0;
    RigoRay ray{};
    ray.origin = VuVec(origin->x, origin->y, origin->z);
    ray.direction = VuVec(d->x / length, d->y / length, d->z / length);
    ray.length = ray.fullLength = length;
    ray.radius = radius;
    RigoRayHit hit{};
    if (!scene->SphereCast(&ray, &hit, RIGO_CAST_NORMAL, g_mask.load(std::memory_order_relaxed))) return 0;
    if (normal) *normal = VxVec{hit.normal.x, hit.normal.y, hit.normal.z};
    // The cast reports a distance along the ray, turned here into a share of the displacement: a
    // hit at 0.5 on a length of 2 gives 0.25. Zero or less means the sphere already touches at the
    // start.
    const f32 f = hit.distance / length;
    if (f > 0.0f) {
        if (fraction) *fraction = f;
        if (penetration) *penetration = 0.0f;
        return PART_SWEEP_AHEAD;
    }
    if (fraction) *fraction = 0.0f;
    if (penetration) *penetration = -0.1f * radius;
    return PART_SWEEP_IN_CONTACT;
}
