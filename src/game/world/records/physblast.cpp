// physblast: the hit description's starting values (see physblast.h).
#include "game/world/records/physblast.h"

#include "game/shell/creatureshooks.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

void PhysBlast::Init() {
    position = VuVec();
    velocity = VuVec();
    force = radius = damageScale = impulseScale = 1.0f;
    skipImpulse = skipDamage = nullptr;
    offset = nullptr;
    positionOverride = nullptr;
    impactType = 0;
    side = 0;
    damageMask = impulseMask = PHYSBLAST_ALL_KINDS;
    attacker = 0;
    id = PHYSBLAST_NO_ID;
    word = 0;
    flags = 0;
}

namespace {

constexpr s32 kBlastMost = 1024;
constexpr f32 kBlastSearchMin = 15.0f;
constexpr f32 kImpulseFactor = 0.05f;
constexpr f32 kAngularMost = 5.0f;
constexpr f32 kOnCentre = 0.01f;
constexpr u8 kSkipFlag = 0x08;  // the object's second flag byte: left out of marked blasts

}  // namespace

bool PhysBlast::Apply() {
    RigoScene* w = g_shellWorld.physicsScene ? g_shellWorld.physicsScene() : nullptr;
    // The negated comparison refuses a NaN radius as well as a negative one.
    if (!w || !(radius >= 0.0f)) return false;
    static RigidBody* near[kBlastMost];  // main thread only
    const f32 search = radius > kBlastSearchMin ? radius : kBlastSearchMin;
    const s32 n = w->FindBodiesNear(position, search * search, kBlastMost, near);
    bool any = false;
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = near[i];
        PhysObj* o = PhysBodyOwner(b);
        if (!b->mass || !b->geom || !o || o->IgnoresHits()) continue;
        // With an object radius of 2 and a blast radius of 6 the reach is 8. A surface point 2
        // away then gives f = 1 - 2 / 8 = 0.75 of the full push.
        const f32 reach = o->radius + radius;
        VuVec q = position;
        if (offset) q = q.Sub(*offset);
        VuVec c;
        b->geom->ClosestPoint(q, &c, reach * reach);
        const f32 d = c.Sub(q).Length();
        if ((flags & PHYSBLAST_SKIP_THROWN) && (o->flags1 & kSkipFlag)) continue;
        // The lower bound also keeps the division by d below away from zero, where the push would
        // have no direction.
        if (!(d > kOnCentre) || !(d < reach)) continue;
        // Set before the masks and skipped bodies are looked at, so a body in reach counts even if
        // it is neither pushed nor hurt.
        any = true;
        const f32 f = 1.0f - d / reach;
        // A frozen body that is to stay pinned gets no impulse, but it can still take damage.
        const bool pinnedStill = o->IsKeepPinned() && (b->flags & BODY_FROZEN);
        if (!pinnedStill && b != skipImpulse && (impulseMask & o->kind)) {
            const VuVec dir = c.Sub(q).Scale(1.0f / d);
            const VuVec j = dir.Scale(f * force * o->ClassScale() * impulseScale * kImpulseFactor);
            // Pushing at the surface point and not at the centre of mass can spin the body, so its
            // angular speed is limited straight afterwards.
            b->mass->ApplyImpulseAtPoint(j, c);
            PhysClampAngularSpeed(b, kAngularMost);
        }
        if (b != skipDamage && (damageMask & o->kind)) {
            o->TakeHit(this);
            if (o->kind == PHYSOBJ_KIND_CREATURE && o->owner && g_shellCreature.blastHit)
                g_shellCreature.blastHit(o->owner, q, o->damageThisFrame);
        }
        b->Wake();
        // Written after TakeHit, so the offset-corrected blast centre replaces the hit point
        // stored there, and bodies that were pushed without damage get one too.
        o->hitPoint = q;
    }
    return any;
}
