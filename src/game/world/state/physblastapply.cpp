/*
 * Turns one blast into velocity changes and hits on the bodies around a point. The capped blast
 * and the uncapped melee blow share one routine, which gathers candidates, tests each one's exact
 * reach, then pushes and damages it under separate masks and skip bodies. The radial shove is a
 * path of its own that changes only velocities and never deals damage.
 */
#include "game/world/state/physblastapply.h"

#include <algorithm>
#include <cmath>

#include "game/world/records/physblast.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

// The reach margin a body's own size adds when the bodies are gathered.
constexpr f32 kGatherMargin = 10.0f;

s32 ApplyIn(const PhysBlast* b, f32 radius) {
    if (!b || !(radius >= 0.0f) || !std::isfinite(radius)) return 0;
    RigidBody* bodies[PHYSBLAST_APPLY_BODIES];
    // The gathering is wider than the blast, so that a body centred outside the radius can still
    // be a candidate; the exact test follows in the loop.
    const s32 n = PhysBodiesInRadius(b->position, radius + kGatherMargin, bodies, PHYSBLAST_APPLY_BODIES);
    s32 result = 0;
    VuVec push = b->velocity;
    push.w = 0.0f;
    // A blast without velocity keeps a zero push, so it can still damage but moves nothing.
    if (push.LengthSq() > 0.0f) push.Normalise();
    for (s32 i = 0; i < n; ++i) {
        RigidBody* body = bodies[i];
        PhysObj* o = PhysBodyOwner(body);
        const f32 reach = radius + (o ? o->radius : 0.0f);
        const VuVec p(body->transform.m[12], body->transform.m[13], body->transform.m[14]);
        if (DistSq(p, b->position) > reach * reach) continue;
        // A body named by both skips doesn't count as reached; one named by a single skip does.
        if (body == b->skipImpulse && body == b->skipDamage) continue;
        result = std::max(result, 1);
        const u32 kind = o ? o->kind : PHYSOBJ_KIND_PLAIN;
        if (body != b->skipImpulse && (b->impulseMask & kind) && body->mass && body->mass->GetMass() > 0.0f) {
            // The change of speed is force x impulseScale / mass: 20 on a mass of 10 adds 2.
            body->mass->linearVelocity.AddAssign(push.Scale(b->force * b->impulseScale / body->mass->GetMass()));
            body->Wake();
        }
        if (o && body != b->skipDamage && (b->damageMask & kind)) {
            const f32 before = o->damageThisFrame;
            o->TakeHit(b);
            // Damage is read from the rise of the frame's total, and a 2 survives later bodies
            // because of the max above.
            if (o->damageThisFrame > before) result = 2;
        }
    }
    return result;
}

}  // namespace

bool PhysBlastApply(const PhysBlast* blast) {
    return blast && ApplyIn(blast, std::min(blast->radius, PHYSBLAST_APPLY_RADIUS_MAX)) != 0;
}

s32 PhysBlastApplyMelee(const PhysBlast* blast) { return blast ? ApplyIn(blast, blast->radius) : 0; }

void PhysBlastBodies(const VuVec& point, f32 radius, f32 strength, f32 maxFactor, f32 minFactor,
                     const RigidBody* excluded, u32 excludedKind) {
    if (!(radius > 0.0f)) return;
    RigidBody* bodies[PHYSBLAST_APPLY_BODIES];
    const s32 n = PhysBodiesInRadius(point, radius, bodies, PHYSBLAST_APPLY_BODIES);
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = bodies[i];
        const PhysObj* o = PhysBodyOwner(b);
        if (b == excluded || !b->mass || (o && (o->kind & excludedKind))) continue;
        VuVec d(b->transform.m[12] - point.x, b->transform.m[13] - point.y, b->transform.m[14] - point.z);
        const f32 dist = d.Length();
        if (dist > 0.0f) d = d.Scale(1.0f / dist);
        // At 8 of a radius of 10 the fall-off is 0.2, which a minFactor of 0.3 lifts to 0.3. The
        // clamp needs minFactor <= maxFactor. Mass plays no part in this shove.
        const f32 f = std::clamp(1.0f - dist / radius, minFactor, maxFactor);
        b->mass->linearVelocity.AddAssign(d.Scale(strength * f));
        b->Wake();
    }
}
