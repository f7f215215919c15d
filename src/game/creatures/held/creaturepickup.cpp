// Pickup search, grab, drop and throw (see creaturepickup.h).
#include "game/creatures/held/creaturepickup.h"

#include <algorithm>
#include <cmath>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/held/creatureheld.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/shell/gabimeter.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physpairs.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The number handed out last; 0 stands for none yet.
u32 g_spawnCounter = 0;

constexpr s32 kSoundSmallThrow = 37;
constexpr s32 kSoundBlockThrow = 41;

// Rows 0 to 2 of a matrix are its axes and row 3 its translation, which is why Position reads row
// 3.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }
VuVec Position(const RigidBody* b) { return Row(b->transform, 3); }

// A creature without a definition has no ability bits, so classes 0 to 2 are refused to it, while
// the remaining class is open to anyone.
bool ClassAllowed(const Creature* c, u32 weightClass) {
    const u32 a = c->characterDef ? c->characterDef->abilities : 0;
    switch (weightClass) {
    case 0: return (a & ABILITY_PICKUP_BLOCK) != 0;
    case 1: return (a & ABILITY_PICKUP_POLE) != 0;
    case 2: return (a & ABILITY_PICKUP_SMALL) != 0;
    default: return true;
    }
}

// True only with an owner present, so callers may follow o->owner without a test of their own.
bool IsCreatureObject(const PhysObj* o) {
    return o && o->owner && (o->kind == PHYSOBJ_KIND_CREATURE || o->kind == PHYSOBJ_KIND_VEHICLE_FORM);
}

// A sleeping body is not simulated, so one that leaned on the grabbed object could stay hanging
// after it has gone. At most HELD_CANDIDATES bodies are woken.
void WakeAround(const VuVec& p, f32 radius) {
    RigidBody* bodies[HELD_CANDIDATES];
    const s32 n = PhysBodiesInRadius(p, radius, bodies, HELD_CANDIDATES);
    for (s32 i = 0; i < n; ++i) bodies[i]->Wake();
}

}  // namespace

// Wraps from 0x7FFFFFFF to 1, so the number skips 0 and stays positive when read as a signed
// 32-bit value.
u32 CreatureNextSpawnNumber() {
    g_spawnCounter = g_spawnCounter >= 0x7FFFFFFFu ? 1u : g_spawnCounter + 1u;
    return g_spawnCounter;
}

void CreatureSetSpawnCounter(u32 value) { g_spawnCounter = value; }

// Gathers candidates around the end of the reach, drops those that can't be grabbed, are escaping
// or are of a class the character can't lift, and returns the one closest to the reach end, or
// null.
RigidBody* CreatureFindPickup(Creature* c) {
    if ((c->flags & CREATURE_VEHICLE_FORM) || c->carrying) return nullptr;
    VuVec end, start, dir;
    CreatureReachSegment(c, &end, &start, &dir);
    HeldCandidate found[HELD_CANDIDATES];
    const s32 n = CreatureGatherCandidates(c, end, c->reachScale * 24.0f, found, HELD_CANDIDATES);
    const VuVec from = CreatureGetPosition(c);
    RigidBody* best = nullptr;
    f32 bestD2 = 0.0f;
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = found[i].body;
        if (!CreatureCanGrab(b)) continue;
        if (b->mass) {
            const VuVec v = b->mass->linearVelocity;
            const VuVec away = Position(b).Sub(from);
            // 12.25 is 3.5 squared. An object at that speed or faster is skipped if its velocity
            // points away from the creature; one rolling in at 5 stays a candidate, as does one
            // drifting off at 3.
            if (v.LengthSq() >= 12.25f && v.x * away.x + v.y * away.y + v.z * away.z > 0.0f) continue;
        }
        const PhysObj* o = PhysBodyOwner(b);
        if (!o || !ClassAllowed(c, o->flags2 & PHYSOBJ_F2_HOLD_TYPE)) continue;
        const f32 d2 = DistSq(Position(b), end);
        // The test for no best yet lets the first candidate in although bestD2 starts at 0. On a
        // tie the earlier one stays.
        if (!best || d2 < bestD2) best = b, bestD2 = d2;
    }
    return best;
}

// Returns 0 with nothing changed when the body is out of reach. Otherwise it records the hold,
// works out how the object sits in the hand, pays its pickup points and takes it out of the scene.
u8 CreatureGrab(Creature* c, RigidBody* body) {
    if (!CreatureInGrabReach(c, body)) return 0;
    PhysObj* o = PhysBodyOwner(body);
    c->heldBody = body;
    c->heldObj = o;
    c->holdBlendTime = 1.0f;
    c->holdTime = 0.0f;
    // Held and thrown exclude each other: catching an object that is still marked as thrown ends
    // its throw.
    o->flags1 = (u8)((o->flags1 | PHYSOBJ_F1_HELD) & ~PHYSOBJ_F1_THROWN);
    o->previousContact = o->contact = PHYSOBJ_CONTACT_NONE;
    WakeAround(Position(body), 5.0f);

    // The object's place relative to the hand. Objects that match neither branch below keep the
    // identity.
    c->heldMatrix = VxMtxIdentity;
    if (o->vehicle || o->kind == PHYSOBJ_KIND_GROUND_VEHICLE) {
        VxMtxSetRotateY(&c->heldMatrix, (VxAngle)-16384);
        VuVec off;
        CreatureHoldOffset(c, o, &off);
        c->heldMatrix.SetTrans(off);
        const VuMtx& own = c->body.matrix;
        const VuMtx& v = body->transform;
        // Compares the vehicle's z axis with the robot's x axis, and the two up axes. An upright
        // vehicle whose z axis points against the robot's x axis gets another half turn (32768 of
        // 65536). With an unturned robot and a vehicle z axis of (-1, 0, 0), xz is -1 and yy is 1,
        // so it is turned.
        const f32 xz = own.m[0] * v.m[8] + own.m[1] * v.m[9] + own.m[2] * v.m[10];
        const f32 yy = own.m[4] * v.m[4] + own.m[5] * v.m[5] + own.m[6] * v.m[6];
        if (xz < 0.0f && yy >= 0.0f) VxMtxPreRotateY(&c->heldMatrix, (VxAngle)32768);
    } else if (o->kind == PHYSOBJ_KIND_CREATURE && o->owner && o->owner->characterDef) {
        // The pose comes from the definition of the robot being lifted, not from the one lifting
        // it.
        const CharacterDef* d = o->owner->characterDef;
        const VxAngVec a{(VxAngle)d->pickedUpRotation[0], (VxAngle)d->pickedUpRotation[1],
                         (VxAngle)d->pickedUpRotation[2]};
        c->heldMatrix.SetRotateXYZ(a);
        c->heldMatrix.SetTrans(VxVec{d->pickedUpPosition.x, d->pickedUpPosition.y, d->pickedUpPosition.z});
    }

    if (o->score.pickup != 0) {
        // Objects of a point category of 2 or more score without a feat.
        g_gameState.AwardPoints(o->score.unnamed1 >= 2 ? AWARD_SILENT : 0, (f32)o->score.pickup, 1);
        // Cleared once paid, so dropping and lifting the same object again earns nothing.
        o->score.pickup = 0;
    }
    if (IsCreatureObject(o)) {
        // A robot leaves the scene through its own body object, and its captor is recorded; a
        // plain body is removed directly, if it is in the scene at all.
        o->owner->body.RemoveFromScene();
        o->owner->captor = c;
    } else if (body->scene && (body->flags & BODY_IN_SCENE)) {
        body->scene->RemoveBody(body);
    }
    CreatureWakeMaterialNear(o, Position(body));
    return 1;
}

// Hands the object over from the held to the thrown fields and puts it back in the scene. Does
// nothing when no live object is held.
void CreatureDropHeld(Creature* c, u8 withThrow) {
    if (!CreatureHeldAlive(c)) return;
    RigidBody* body = c->heldBody;
    PhysObj* o = c->heldObj;
    c->thrownBody = body;
    c->thrownObj = o;
    // An object marked for removal is just forgotten: all four pointers are cleared, and it is
    // neither returned to the scene nor given a velocity.
    if (o->flags2 & HELD_F2_REMOVAL) {
        c->thrownBody = c->heldBody = nullptr;
        c->thrownObj = c->heldObj = nullptr;
        return;
    }
    c->thrownIgnoreTime = 0.01f;
    o->flags1 &= (u8)~PHYSOBJ_F1_HELD;
    o->flags0 |= PHYSOBJ_F0_RELEASED;
    o->removalTimer = 768;
    o->serial = CreatureNextSpawnNumber();
    if (IsCreatureObject(o)) o->owner->captor = c;

    const bool destroyed = (o->flags3 & PICKUP_F3_DESTROY_ON_DROP) != 0;
    bool thrown = false;
    if (destroyed) {
        o->SetEnergy(-1.0f);
    } else if (withThrow && c->characterDef) {
        const CharacterDef* d = c->characterDef;
        const VxVec4* v = nullptr;
        // Class 3 has no drop velocity: v stays null and the body keeps the motion it had, though
        // it is still marked as dropped with a throw.
        switch (o->flags2 & PHYSOBJ_F2_HOLD_TYPE) {
        case 0: v = &d->blockDropObjectVelocity; break;
        case 1: v = &d->poleDropObjectVelocity; break;
        case 2: v = &d->smallDropObjectVelocity; break;
        default: break;
        }
        if (v && body->mass) {
            const VuMtx& m = c->body.matrix;
            // Turns the velocity from the robot's frame to the world's by weighting the robot's
            // three axes. For an unturned robot (0, 2, -5) stays as it is.
            body->mass->linearVelocity = VuVec(v->x * m.m[0] + v->y * m.m[4] + v->z * m.m[8],
                                               v->x * m.m[1] + v->y * m.m[5] + v->z * m.m[9],
                                               v->x * m.m[2] + v->y * m.m[6] + v->z * m.m[10]);
        }
        o->flags3 |= PICKUP_F3_DROPPED_THROWN;
        o->flags1 &= (u8)~PHYSOBJ_F1_THROWN;
        thrown = true;
    }
    // A plain or destroying drop sets the scoring bit if the player let go and clears it
    // otherwise. CreatureThrowAt drops without the throw option, so aimed throws get their bit
    // here too.
    if (destroyed || !thrown) {
        o->flags3 = (u8)((o->flags3 & ~PHYSOBJ_F3_THROW_SCORING) |
                         ((c->flags2 & CREATURE_BEHAVIOUR_PLAYER) ? PHYSOBJ_F3_THROW_SCORING : 0));
    }
    o->flags1 &= (u8)~0x03;
    o->previousContact = o->contact = PHYSOBJ_CONTACT_NONE;
    body->SetFrozen(false);
    body->Wake();
    RigoScene* scene = PhysWorldGet();
    if (IsCreatureObject(o)) {
        if (scene) o->owner->body.AddToScene(scene);
        // Collisions with the thrower are switched off because the object reappears right at its
        // hands.
        if (o->owner->body.rigidBody()) PhysIgnoreCollision(o->owner->body.rigidBody(), c->body.rigidBody());
    } else {
        if (scene && !(body->flags & BODY_IN_SCENE)) scene->AddBody(body);
        PhysIgnoreCollision(body, c->body.rigidBody());
    }
    c->heldBody = nullptr;
    c->heldObj = nullptr;
}

// Sweeps a sphere from the robot through the held object and on by one radius. For an object 3
// away with radius 1 the sweep is 4 long. Without a scene or a body the line counts as free.
bool CreatureHeldLineBlocked(Creature* c, PhysObj* held) {
    RigoScene* scene = PhysWorldGet();
    if (!scene || !held || !held->body) return false;
    const VuVec from = CreatureGetPosition(c);
    VuVec d = Position(held->body).Sub(from);
    const f32 len = d.Length();
    if (len > 0.01f) d = d.Scale(1.0f / len);
    const f32 r = held->kind == PHYSOBJ_KIND_CREATURE && held->owner ? held->owner->body.radius : 1.0f;
    RigoRay ray;
    RigoRayInit(&ray, from, d, len + r);
    ray.radius = r;
    RigoRayHit hit;
    return scene->SphereCast(&ray, &hit, 0, 1) != nullptr;
}

// Returns false only when the line is blocked, and the object then stays in the hands. Holding
// nothing alive counts as true.
bool CreatureThrowAt(Creature* c, f32 speed) {
    if (!CreatureHeldAlive(c)) return true;
    PhysObj* o = c->heldObj;
    RigidBody* body = c->heldBody;
    if (CreatureHeldLineBlocked(c, o)) return false;
    // This speed enters only the lift below; how fast a non-creature object leaves depends on its
    // mass.
    const f32 s = speed > 0.0f ? speed : 50.0f;
    const VuMtx held = c->heldMatrix;
    if (body->mass) {
        body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        body->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
    // Clears the held fields, so from here on the object is reached through the local o and body.
    CreatureDropHeld(c, 0);

    const VuVec target = CreatureThrowTarget(c);
    VuVec d = target.Sub(Position(body));
    // Too close a target gives no usable direction, so x and z come from the heading.
    if (d.LengthSq() < 1.0f) {
        d.x = -VxAngSin((VxAngle)c->heading);
        d.z = -VxAngCos((VxAngle)c->heading);
    }
    const f32 throwScale = c->characterDef ? c->characterDef->throwScale : 1.0f;
    // The first 10 units need no lift. For a target 30 away, with speed 50, scale 1 and gravity
    // -9.8, t is 20 and 20 x 9.8 x 0.5 / 50 = 1.96 is added to the height.
    const f32 t = std::max(d.Length() - 10.0f, 0.0f);
    RigoScene* scene = PhysWorldGet();
    const f32 g = scene ? scene->GetGravity() : -9.8f;
    if (s * throwScale != 0.0f) d.y -= g * t * 0.5f / (s * throwScale);
    if (d.LengthSq() > 0.0f) d.Normalise();

    if (o->kind == PHYSOBJ_KIND_CREATURE) {
        CreatureThrowHeld(c, body, d);
    } else if (body->mass) {
        const f32 mass = body->mass->GetMass() * (o->kind == PHYSOBJ_KIND_GROUND_VEHICLE ? 2.0f : 1.0f);
        const RigidBody* own = CreatureGetBody(c);
        const f32 ownMass = own && own->mass ? own->mass->GetMass() : 0.0f;
        // From 0 for a light object to 1 for a heavy one, over a range that grows with the
        // thrower's mass. For a thrower of 750 the range is 900: a mass of 550 gives 0.5, thus
        // speed 52.5 and spin 6.25 at scale 1.
        const f32 m = std::clamp((mass - 100.0f) / (ownMass - 750.0f + 900.0f), 0.0f, 1.0f);
        body->mass->linearVelocity = d.Scale((75.0f + (30.0f - 75.0f) * m) * throwScale);
        VuMtx inv;
        VxMtxInvRigid(&inv, &held);
        // The spin axis is the object's x axis turned by the inverse of its hold rotation; an
        // identity hold leaves it unchanged.
        VuVec spin = Row(body->transform, 0);
        spin = VuVec(spin.x * inv.m[0] + spin.y * inv.m[4] + spin.z * inv.m[8],
                     spin.x * inv.m[1] + spin.y * inv.m[5] + spin.z * inv.m[9],
                     spin.x * inv.m[2] + spin.y * inv.m[6] + spin.z * inv.m[10]);
        body->mass->angularVelocity = spin.Scale(10.0f + (2.5f - 10.0f) * m);
    }
    VuVec ext;
    PhysBodyGetExtents(body, &ext);
    const s32 family = ext.LengthSq() < 9.0f ? kSoundSmallThrow : kSoundBlockThrow;
    CreatureMoveSoundPlay(CreatureMoveSound(c, family), Position(body));
    // Set after the drop, which does not mark the object itself; the next grab clears it.
    o->flags1 |= PHYSOBJ_F1_THROWN;
    return true;
}
