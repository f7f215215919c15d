// Scene queries: rays and swept spheres through the broad phase's candidates
// and the static world (the nearest hit wins; later candidates must be
// strictly nearer), and bodies gathered near a point or in a box. Hits on the
// static world report the scene's world body.
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/staticworld.h"

namespace {

// A geom outside groups 0 to 15 has no bit in the 16-bit mask and is never hit. Mask 0x0004, for
// example, accepts group 2 alone.
bool Castable(const Geom* g, u16 mask) {
    return g && (g->flags & GEOM_CASTABLE) && g->group >= 0 && g->group < 16 && ((mask >> g->group) & 1u);
}

// Both casts end here, whether they hit something or not.
void FinishNormal(RigoRayHit* hit) {
    hit->normal.Normalise();
    hit->normal.w = 1.0f;
}

}  // namespace

RigidBody* RigoScene::RayCast(const RigoRay& ray, RigoRayHit* hit, u32 flags, u16 mask) {
    hit->distance = ray.length;
    // The copy is cut to each accepted hit, so every later candidate has to beat the nearest one
    // so far while the caller's ray stays unchanged.
    RigoRay copy = ray;
    // Geoms write into this scratch result; the caller's hit is overwritten only by a candidate
    // that wins.
    RigoRayHit own = *hit;
    RigidBody* result = nullptr;
    if (broadPhase) {
        ArrayBuffer<Collider*, RIGO_CAST_CANDIDATES> candidates;
        broadPhase->QueryRay(ray.origin, ray.direction.Scale(ray.length), &candidates);
        for (s32 i = 0; i < candidates.count; ++i) {
            RigidBody* b = candidates.data[i]->owner;
            Geom* g = b ? b->geom : nullptr;
            if (!Castable(g, mask)) continue;
            if (g->RayCast(copy, &own, flags) && own.distance < copy.length) {
                copy.length = own.distance;
                *hit = own;
                result = g->owner;
            }
        }
    }
    // The static world comes last, against the ray already shortened by the bodies. It has to pass
    // the mask like any geom.
    if (staticWorld && !(flags & RIGO_CAST_SKIP_WORLD) && Castable(staticWorld, mask)) {
        if (staticWorld->RayCast(copy, &own, flags) && own.distance < copy.length) {
            copy.length = own.distance;
            *hit = own;
            result = &worldBody;
        }
    }
    FinishNormal(hit);
    return result;
}

// Unlike RayCast this shortens the caller's ray in place: on return its length is the distance of
// the nearest hit, or unchanged on a miss.
RigidBody* RigoScene::SphereCast(RigoRay* ray, RigoRayHit* hit, u32 flags, u16 mask) {
    hit->distance = ray->length;
    hit->wordB = 0;
    RigidBody* result = nullptr;
    if (broadPhase) {
        ArrayBuffer<Collider*, RIGO_CAST_CANDIDATES> candidates;
        const VuVec half(ray->radius, ray->radius, ray->radius);
        // A box with the radius as half extent on each axis, swept along the whole ray, encloses
        // the swept sphere.
        broadPhase->QuerySweptBox(ray->origin, half, ray->direction.Scale(ray->length), &candidates);
        for (s32 i = 0; i < candidates.count; ++i) {
            RigidBody* b = candidates.data[i]->owner;
            Geom* g = b ? b->geom : nullptr;
            if (!Castable(g, mask)) continue;
            if (g->SphereCast(*ray, hit, flags) && hit->distance < ray->length) {
                ray->length = hit->distance;
                result = g->owner;
            }
        }
    }
    // No skip flag or mask is consulted here, so the static world is tried even with mask 0.
    if (staticWorld && staticWorld->SphereCast(*ray, hit, flags) && hit->distance < ray->length) {
        ray->length = hit->distance;
        result = &worldBody;
    }
    hit->distance = ray->length;
    FinishNormal(hit);
    return result;
}

// Distances are squared, so r2 = 5 reaches about 2.24 units, and they are measured to the body's
// origin, not its surface. Results come in island order, not nearest first, and the walk stops
// once most bodies are found.
s32 RigoScene::FindBodiesNear(const VuVec& p, f32 r2, s32 most, RigidBody** out) const {
    s32 n = 0;
    for (Island* i = islands; i && n < most; i = i->next) {
        for (RigidBody* b = i->bodies; b && n < most; b = b->islandNext) {
            const f32 dx = b->transform.m[12] - p.x, dy = b->transform.m[13] - p.y,
                      dz = b->transform.m[14] - p.z;
            if (dx * dx + dy * dy + dz * dz <= r2) out[n++] = b;
        }
    }
    return n;
}

// Terrain bodies have no collider, so they never turn up here. Bodies are added to whatever out
// already holds.
void RigoScene::FindBodiesInBox(const VuVec& centre, const VuVec& half, Array<RigidBody*>* out) {
    if (!broadPhase || !out) return;
    ArrayBuffer<Collider*, RIGO_BOX_CANDIDATES> found;
    broadPhase->QueryBox(centre, half, &found);
    for (s32 i = 0; i < found.count; ++i) {
        RigidBody* b = found.data[i]->owner;
        if (b && b->kind == BODY_KIND_KIT) out->Add(b);
    }
}
