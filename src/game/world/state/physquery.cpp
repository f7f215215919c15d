// physquery: the physics queries (see physquery.h).
#include "game/world/state/physquery.h"

#include <cmath>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/parttypes.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"

namespace {

constexpr s32 kPushMost = 32;
constexpr s32 kLiftMost = 32;
constexpr f32 kPushNear = 15.0f;

VuVec BodyPos(const RigidBody* b) {
    const VuMtx& m = b->GetTransform();
    return VuVec(m.m[12], m.m[13], m.m[14]);
}

// The horizontal unit direction from a to b; zero when they stand on one
// vertical line.
VuVec Horizontal(const VuVec& a, const VuVec& b) {
    VuVec d(b.x - a.x, 0.0f, b.z - a.z);
    const f32 l = std::sqrt(d.x * d.x + d.z * d.z);
    return l > 0.0f ? d.Scale(1.0f / l) : VuVec(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Scales the velocity as a whole, so its direction is kept: a speed of 20 with a maximum of 5 is
// multiplied by 0.25.
void PhysClampBodySpeed(RigidBody* body, f32 maximum) {
    if (!body || !body->mass) return;
    VuVec& v = body->mass->linearVelocity;
    const f32 s = v.Length();
    if (s > maximum && s > 0.0f) v.ScaleAssign(maximum / s);
}

void PhysClampAngularSpeed5(RigidBody* body) { PhysClampAngularSpeed(body, 5.0f); }

RigidBody* PhysRayCast(const RigoRay& ray, RigoRayHit* hit, u32 castFlags, u16 groupMask, u16 extraSurfaceFlags) {
    RigoScene* w = PhysWorldGet();
    // The negated comparison turns away a NaN length as well as a negative one.
    if (!w || !hit || !(ray.length >= 0.0f)) return nullptr;
    const u16 saved = KdTerrain::GetIgnoreFlags();
    // The terrain's ignore flags are shared state, so they are widened for this cast alone.
    // Nothing may return between here and the restore, or later casts would run with the extra
    // flags.
    KdTerrain::SetIgnoreFlags((u16)(saved | extraSurfaceFlags));
    RigidBody* body = w->RayCast(ray, hit, castFlags, groupMask);
    KdTerrain::SetIgnoreFlags(saved);
    return body;
}

// length is both input and output: the reach going in, the distance to the hit coming out. On a
// miss it and point stay as they were.
bool PhysRayCastLength(const VuVec& origin, const VuVec& direction, f32* length, u16 groupMask, u16 extraSurfaceFlags,
                       VuVec* point) {
    if (!length || !(*length > 0.0f)) return false;
    RigoRay ray{};
    ray.origin = origin;
    ray.direction = direction;
    ray.length = *length;
    ray.fullLength = *length;
    RigoRayHit hit{};
    hit.wordA = -1;
    if (!PhysRayCast(ray, &hit, 0, groupMask, extraSurfaceFlags)) return false;
    *length = hit.distance;
    if (point) *point = hit.point;
    return true;
}

void PhysUnpinInRadius(const VuVec& point, f32 radius) {
    if (!(radius >= 0.0f)) return;
    static RigidBody* near[PHYS_NEAR_MOST];  // main thread only
    // Bodies are gathered within at least PHYS_SEARCH_MIN, so that a large body whose position is
    // far off but whose shape is close can be found; the closest-point test below then applies the
    // real radius.
    const f32 reach = radius > PHYS_SEARCH_MIN ? radius : PHYS_SEARCH_MIN;
    const s32 n = PhysBodiesInRadius(point, reach, near, PHYS_NEAR_MOST);
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = near[i];
        PhysObj* o = PhysBodyOwner(b);
        if (!b->mass || !b->geom || (o && o->IsKeepPinned())) continue;
        VuVec c;
        if (!(b->geom->ClosestPoint(point, &c, radius * radius) < radius * radius)) continue;
        b->SetFrozen(false);
        // The record's pin count is cleared along with the body's frozen state, so the two agree.
        if (o) o->pinCount = 0;
    }
}

void PhysObjPushFrom(const VuVec& centre, const VuVec& reference, RigidBody* body, f32 extraRadius, f32 inner,
                     f32 outer) {
    if (!body || !(outer > inner)) return;
    const f32 dx = reference.x - centre.x, dz = reference.z - centre.z;
    // The strength comes from how far reference, not body, stands from centre on the ground: with
    // inner 2 and outer 6, a distance of 3 gives 0.25.
    f32 f = (std::sqrt(dx * dx + dz * dz) - inner) / (outer - inner);
    if (!(f >= 0.01f)) return;
    if (f > 1.0f) f = 1.0f;
    PhysObj* own = PhysBodyOwner(body);
    // A held object is never pushed, nor are its neighbours; only a full-strength push makes the
    // player drop what is held. The exact comparison works because the cap above assigns 1.0
    // itself.
    if (own && own->IsHeld()) {
        if (f == 1.0f && g_gameState.player && g_shellCreature.dropHeld) g_shellCreature.dropHeld(g_gameState.player);
        return;
    }
    const VuVec dir = Horizontal(centre, reference);
    body->Wake();
    // The impulse dir x f x mass: a velocity change of dir x f.
    if (body->mass) body->mass->linearVelocity.AddAssign(dir.Scale(f));
    RigidBody* near[kPushMost];
    const s32 n = PhysBodiesInRadius(centre, kPushNear, near, kPushMost);
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = near[i];
        PhysObj* o = PhysBodyOwner(b);
        const VuVec p = BodyPos(b);
        const f32 reach = (o ? o->radius : 0.0f) + extraRadius;
        // A reach of zero or less must be dropped before squaring, since -3 would otherwise pass
        // as 3.
        if (!(reach > 0.0f) || p.Sub(centre).LengthSq() > reach * reach) continue;
        // This is an impulse, so a heavier neighbour gains less speed: f 0.5 gives 5, which moves
        // a mass of 10 at 0.5.
        const VuVec impulse = Horizontal(centre, p).Scale(f * 10.0f);
        b->Wake();
        // A creature is moved through the shell's hook with half the value, as a velocity; without
        // the hook it isn't moved at all.
        if (o && o->kind == PHYSOBJ_KIND_CREATURE && o->owner) {
            if (g_shellCreature.addVelocity) g_shellCreature.addVelocity(o->owner, impulse.Scale(0.5f), 0, 0.1f);
        } else if (b->mass) {
            b->mass->ApplyImpulse(impulse);
        }
    }
}

void PhysLiftInRadius(const VuVec& centre, f32 radius, f32 lift, f32 minimum, f32 maximum, RigidBody* skip,
                      u32 skipMask) {
    if (!(radius > 0.0f)) return;
    RigidBody* near[kLiftMost];
    const s32 n = PhysBodiesInRadius(centre, radius, near, kLiftMost);
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = near[i];
        if (b == skip || !b->mass || (b->flags & BODY_FROZEN)) continue;
        PhysObj* o = PhysBodyOwner(b);
        if (o && (o->kind & skipMask)) continue;
        // A managed object with no contacts is left alone.
        if (o && o->kind == PHYSOBJ_KIND_MANAGED && !o->contacts) continue;
        // Only bodies with almost no vertical speed are lifted, so calling this again while one
        // still rises or falls doesn't add a second lift.
        if (!(std::fabs(b->mass->linearVelocity.y) < 0.05f)) continue;
        // A body 4 from the centre of a radius of 10 gets 0.6 of the lift, before the limits. The
        // lift is added straight to the velocity, whatever the mass.
        f32 f = 1.0f - BodyPos(b).Sub(centre).Length() / radius;
        f = f < minimum ? minimum : (f > maximum ? maximum : f);
        b->mass->linearVelocity.y += lift * f;
        b->Wake();
    }
}

u32 ExplosionTypeIndexOf(const char* name) { return ExplosionTypeIndex(name); }

s32 PartTypeFindOrNone(const char* name) {
    // A null or empty name and an unset hook all give -1, which PartStartEmitterOrNone takes as
    // "start nothing", so the two calls can be chained unchecked.
    if (!name || !*name || !g_shellWorld.partTypeFind) return -1;
    return g_shellWorld.partTypeFind(name);
}

// A one-shot: a single burst, after which the PART system frees its
// emitter (a permanent one would hold one of its few slots for ever).
s32 PartStartEmitterOrNone(s32 type, const VuVec* position) {
    if (type == -1 || !position) return -1;
    const VxVec at{position->x, position->y, position->z};
    return PartStartEmitter(type, &at, 1);
}

void ClearFixedFrameRate() { FixedFrameRate = 0.0f; }
