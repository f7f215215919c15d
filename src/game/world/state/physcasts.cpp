// Casts and pushes through the physics world (physcasts.h).
#include "game/world/state/physcasts.h"

#include <cmath>

#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"

namespace {

constexpr s32 kPushBodies = 64;  // bodies one push reaches at most
constexpr f32 kRampMin = 0.01f;

void PushOne(const VuVec& centre, RigidBody* body, f32 strength, f32 inner, f32 outer) {
    // Equal bounds would make the ramp divide by zero.
    if (!body || !body->mass || body->IsStatic() || outer == inner) return;
    const VuMtx& t = body->GetTransform();
    const VuVec p(t.m[12], t.m[13], t.m[14]);
    VuVec d(p.x - centre.x, 0.0f, p.z - centre.z);
    const f32 dist = d.Length();
    // A body straight above or below the centre has no horizontal direction to be pushed in.
    if (!(dist > 0.0f)) return;
    // With inner 1 and outer 5, a body 2 away gets (2 - 1) / 4 = 0.25. Inside inner the ramp is
    // negative and the next test drops it.
    f32 ramp = (dist - inner) / (outer - inner);
    if (!(ramp >= kRampMin)) return;
    if (ramp > 1.0f) ramp = 1.0f;
    // Dividing by dist makes d a unit vector. The mass factor cancels when the impulse is applied,
    // so bodies of different mass gain the same speed, strength x ramp.
    d.ScaleAssign(body->mass->GetMass() * strength * ramp / dist);
    body->Wake();
    body->mass->ApplyImpulse(d);
}

}  // namespace

int PhysRayWithSurface(const VuVec& origin, const VuVec& direction, f32 length, VuVec* hit, u32* surface) {
    RigoScene* w = PhysWorldGet();
    if (!w || !(length > 0.0f) || !std::isfinite(length)) return 0;
    RigoRay ray{};
    ray.origin = origin;
    ray.direction = direction;
    ray.length = length;
    ray.fullLength = length;
    RigoRayHit h{};
    h.wordA = -1;
    // On a miss neither hit nor surface is written; the caller's values stay.
    if (!w->RayCast(ray, &h, RIGO_CAST_POINT, 0xFFFF)) return 0;
    if (hit) *hit = h.point;
    // The hit's wordB carries the address of the material, or 0 when there is none.
    const Material* m = reinterpret_cast<const Material*>(h.wordB);
    if (surface) *surface = m ? (u32)m->materialId : 0;
    return 1;
}

void PhysPushBodiesFrom(const VuVec& centre, f32 radius, f32 strength, f32 inner, f32 outer) {
    RigidBody* found[kPushBodies];
    const s32 n = PhysBodiesInRadius(centre, radius, found, kPushBodies);
    for (s32 i = 0; i < n; ++i) PushOne(centre, found[i], strength, inner, outer);
}
