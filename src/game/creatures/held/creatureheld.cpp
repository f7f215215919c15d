// Held and thrown objects (see creatureheld.h).
#include "game/creatures/held/creatureheld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physpairs.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Finds, carries and throws objects for a creature. The search gathers bodies around the end of
// the reach segment, scores them and yields one target, which the grab tests may refuse.
// CreatureUpdateHeld then sets the held body onto the hand on each call, easing it there while a
// blend time runs. After a throw, the thrown pair remembers which collision exclusion has to be
// lifted once its timer has run out. The held and thrown updates each begin with their alive
// check, because the object may have gone since the last call.
constexpr s32 kEntryCreature = 6;
constexpr s32 kEntryObject = 1;
constexpr s32 kSoundBlockThrow = 41;
constexpr f32 kReachLength = 4.0f;

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]); }
VuVec Position(const RigidBody* b) { return Row(b->transform, 3); }

// A body without a mass has no velocities to clear, so it is passed over just like a null body.
void ZeroVelocity(RigidBody* b) {
    if (!b || !b->mass) return;
    b->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
    b->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
}

// Compares addresses only and never reads through b, so it can be asked about a body that may
// already be gone.
bool RecordNames(const PhysObj* o, const RigidBody* b) { return o && b && o->body == b; }

// Row r of m turned about its own axis by a.
void TurnX(VuMtx* m, s32 a) { VxMtxPreRotateX(m, (VxAngle)a); }
void TurnY(VuMtx* m, s32 a) { VxMtxPreRotateY(m, (VxAngle)a); }
void TurnZ(VuMtx* m, s32 a) { VxMtxPreRotateZ(m, (VxAngle)a); }

}  // namespace

// The record is looked up once and kept, so later calls only compare its body word with the held
// pointer. On a mismatch carrying is cleared too, otherwise CreatureFindGrabTarget would go on
// refusing new targets.
bool CreatureHeldAlive(Creature* c) {
    if (!c->heldBody) return false;
    if (!c->heldObj) c->heldObj = PhysBodyOwner(c->heldBody);
    if (RecordNames(c->heldObj, c->heldBody)) return true;
    c->heldBody = nullptr;
    c->heldObj = nullptr;
    c->carrying = 0;
    return false;
}

// The same test for the thrown pair. A mismatch drops the exclusion without PhysRestoreCollision,
// since that call would need the lost body.
bool CreatureThrownAlive(Creature* c) {
    if (!c->thrownBody) return false;
    if (!c->thrownObj) c->thrownObj = PhysBodyOwner(c->thrownBody);
    if (RecordNames(c->thrownObj, c->thrownBody)) return true;
    c->thrownBody = nullptr;
    c->thrownObj = nullptr;
    c->thrownIgnoreTime = 0.0f;
    return false;
}

// out needs room for most entries. The limit, 64 at the highest, applies to the bodies asked for
// before filtering, so the count can come out lower even when more objects lie in range.
s32 CreatureGatherCandidates(const Creature* c, const VuVec& centre, f32 radius, HeldCandidate* out, s32 most) {
    RigidBody* bodies[HELD_CANDIDATES];
    const s32 n = PhysBodiesInRadius(centre, radius, bodies, std::min(most, HELD_CANDIDATES));
    const RigidBody* own = c ? CreatureGetBody(c) : nullptr;
    const RigidBody* robot = c ? c->body.rigidBody() : nullptr;
    s32 count = 0;
    for (s32 i = 0; i < n; ++i) {
        RigidBody* b = bodies[i];
        PhysObj* o = PhysBodyOwner(b);
        if (!o || b == own || b == robot) continue;
        HeldCandidate& h = out[count++];
        h.obj = o;
        h.radius = o->radius;
        if (o->owner && (o->kind == PHYSOBJ_KIND_CREATURE || o->kind == PHYSOBJ_KIND_VEHICLE_FORM)) {
            // A creature's entry stands for its active body.
            h.kind = kEntryCreature;
            h.body = CreatureGetBody(o->owner);
            // The active body can differ from b, so it may turn out to be the searcher's own or
            // null although b passed the earlier test. The slot just taken is then given back.
            if (h.body == own || h.body == robot || !h.body) --count;
        } else {
            h.kind = kEntryObject;
            h.body = b;
        }
    }
    return count;
}

// In the vehicle form there is no reach: both ends lie at FLT_MAX, so a squared distance to them
// overflows to infinity and fails the test in CreatureInGrabReach.
void CreatureReachSegment(const Creature* c, VuVec* end, VuVec* start, VuVec* direction) {
    if (c->flags & CREATURE_VEHICLE_FORM) {
        *end = *start = VuVec(FLT_MAX, FLT_MAX, FLT_MAX);
        *direction = VuVec(0.0f, 0.0f, 1.0f);
        return;
    }
    *start = CreatureBodyOrigin(c);
    start->y += 1.0f;
    const VuMtx m = c->body.matrix;
    // Forward is the negated third row, flattened so that a leaning body still reaches out level.
    // If nothing is left after flattening, the direction stays zero and end equals start.
    VuVec f(-m.m[8], 0.0f, -m.m[10]);
    if (f.LengthSq() > 0.0f) f.Normalise();
    *direction = f;
    *end = start->Add(f.Scale(kReachLength));
}

bool CreatureCanGrab(RigidBody* body) {
    if (!body || !(body->flags & BODY_IN_SCENE)) return false;
    const PhysObj* o = PhysBodyOwner(body);
    if (!o || (o->flags2 & HELD_F2_REMOVAL) || o->IsHeld()) return false;
    if (o->vehicle && (!o->vehicle->IsActive() || o->vehicle->IsWrecked())) return false;
    // Covers the robot and vehicle-form records alike: a creature can be taken in either, but only
    // while it is held down.
    if (o->owner && (o->kind == PHYSOBJ_KIND_CREATURE || o->kind == PHYSOBJ_KIND_VEHICLE_FORM) &&
        !(o->owner->flags2 & CREATURE_HELD_DOWN))
        return false;
    // Mode 1 refuses outright, mode 2 refuses only while the body is frozen, and other values let
    // it through.
    const u8 grab = o->flags0 & PHYSOBJ_F0_PICKUP_MODE;
    if (grab == 1) return false;
    if (grab == 2 && (body->flags & BODY_FROZEN)) return false;
    return true;
}

// Measured from the start of the reach segment, in squares. With a reachScale of 1 the limit is
// 5.76 squared, about 33.2, so a body 5 away (25) is in reach and one 6 away (36) is not. The
// unliftable bit is tested here and not in CreatureCanGrab, so CreatureFindGrabTarget can still
// return such a body.
u8 CreatureInGrabReach(Creature* c, RigidBody* body) {
    if (!CreatureCanGrab(body)) return 0;
    VuVec end, start, dir;
    CreatureReachSegment(c, &end, &start, &dir);
    const f32 reach = c->reachScale * 5.76f;
    if (DistSq(Position(body), start) > reach * reach) return 0;
    const PhysObj* o = PhysBodyOwner(body);
    return (o->flags2 & HELD_F2_UNLIFTABLE) ? 0 : 1;
}

RigidBody* CreatureFindGrabTarget(Creature* c, u8 skipCheck) {
    if ((c->flags & CREATURE_VEHICLE_FORM) || c->carrying) return nullptr;
    VuVec end, start, dir;
    CreatureReachSegment(c, &end, &start, &dir);
    HeldCandidate found[HELD_CANDIDATES];
    const s32 n = CreatureGatherCandidates(c, end, c->reachScale * 1.68f, found, HELD_CANDIDATES);
    RigidBody* best = nullptr;
    f32 bestScore = -1.0f;
    for (s32 i = 0; i < n; ++i) {
        const HeldCandidate& h = found[i];
        VuVec to = Position(h.body).Sub(start);
        to.y = 0.0f;
        if (to.LengthSq() > 0.0f) to.Normalise();
        // 0.5 is the cosine of 60 degrees, so only bodies within 60 degrees to either side of
        // forward remain, height ignored. One exactly above or below start leaves a zero vector
        // and is dropped too.
        if (to.x * dir.x + to.z * dir.z < 0.5f) continue;
        const PhysObj* o = PhysBodyOwner(h.body);
        f32 weight = 1.0f;
        if (o && o->owner)
            weight = 100.0f;
        else if (o && (o->vehicle || (o->flags3 & HELD_F3_PREFERRED)))
            weight = 4.0f;
        // Size counts within a class, and a recent hit can outweigh the class. A vehicle of radius
        // 2 scores 8, or 200 when hit lately, which beats an unhit creature of radius 1.5 at 150.
        f32 score = weight * h.radius;
        if (o && o->damageCooldown > 0) score *= 25.0f;  // hit lately
        if (score > bestScore) bestScore = score, best = h.body;
    }
    // Only the winner is tested. If it cannot be grabbed the answer is null, not the runner-up.
    if (best && !skipCheck && !CreatureCanGrab(best)) return nullptr;
    return best;
}

// A non-vehicle or a null obj takes the default drop of -0.5. The KIND_MURKAN lift is added on
// top, so drive type 2 gives -1.75 + 1 = -0.75.
void CreatureHoldOffset(const Creature* c, const PhysObj* obj, VuVec* out) {
    f32 y = -0.5f;
    switch (obj && obj->vehicle ? (s32)obj->vehicle->GetDriveType() : -1) {
    case 2: y = -1.75f; break;
    case 4: y = -1.25f; break;
    case 5: y = -0.75f; break;
    case 13: y = -1.5f; break;
    case 49: y = -1.0f; break;
    case 50: y = -2.0f; break;
    default: break;
    }
    if (c->characterKind == KIND_MURKAN) y += 1.0f;
    *out = VuVec(0.0f, y, 0.0f);
}

void CreaturePlaceHeld(Creature* c, VuMtx* out) {
    s32 kind = c->characterKind;
    // Has to precede the switch, so that the replaced kind's turns and grip are the ones used.
    if (kind == KIND_DRAXMOOR && g_creatureDraxmoorAsFirst) kind = KIND_ALDRIXSOVRA;
    VuMtx base = c->animInstance ? c->animInstance->matrix : c->body.matrix;
    VuMtx twist = c->twistMatrix;
    VuVec grip(0.0f, -0.5f, 0.0f);
    VuVec size(1.3f, 1.3f, 1.3f);
    bool turnBase = true;
    // Each turn works on the axes left by the one before, so swapping two turns within a case
    // gives a different pose.
    switch (kind) {
    case 1: TurnZ(&twist, 49152); TurnY(&twist, 16384); grip = VuVec(0.0f, 0.0f, -0.65f); break;
    case 3: case 4: TurnZ(&twist, 49152); break;
    case 7: TurnX(&twist, 49152); break;
    case 8:
        TurnY(&twist, 32768); TurnX(&twist, 49152);
        grip = VuVec(0.45f, -1.0f, 1.5f), size = VuVec(1.5f, 1.5f, 1.5f), turnBase = false;
        break;
    case 10: TurnZ(&twist, 49152); TurnY(&twist, 16384); size = VuVec(1.2f, 1.2f, 1.2f); break;
    case 11: grip = VuVec(0.0f, -0.8f, 0.0f), size = VuVec(1.4f, 1.4f, 1.4f); break;
    case 15: TurnZ(&twist, 49152); TurnX(&twist, -5461); grip = VuVec(0.0f, 0.0f, 0.0f), size = VuVec(1, 1, 1); break;
    case 24: case 25: case 28: case 29:
        TurnZ(&twist, 49152); TurnX(&twist, -5461);
        grip = VuVec(0.0f, -1.5f, 0.0f), size = VuVec(1.7f, 1.3f, 1.3f);
        break;
    case 26: case 27: TurnZ(&twist, 49152); TurnY(&twist, 49152); grip = VuVec(0.0f, -0.2f, 0.0f), size = VuVec(1.5f, 1.5f, 1.5f); break;
    case 30: case 31: TurnZ(&twist, 49152); TurnY(&twist, 16384); grip = VuVec(0.0f, -1.2f, 0.0f), size = VuVec(1.5f, 1.5f, 1.5f); break;
    default: TurnZ(&twist, 49152); turnBase = false; break;
    }
    if (turnBase) VxMtxTurnAroundY(&base);
    // The scaled half extent of the robot's own bounds is worked out beside
    // the grip; it does not move the grip.
    (void)size;
    VxMtxMul(out, &twist, &base);
    VxMtxOrthonormalise(out);
    const VuVec ax = Row(*out, 0), az = Row(*out, 2);
    // The axes are read after orthonormalising, so grip.x and grip.z are true lengths along the
    // object's own axes. grip.y is added unturned: a drop of -0.5 stays straight down however the
    // hand is tilted.
    out->m[12] += ax.x * grip.x + az.x * grip.z;
    out->m[13] += ax.y * grip.x + az.y * grip.z + grip.y;
    out->m[14] += ax.z * grip.x + az.z * grip.z;
}

void CreatureUpdateHeld(Creature* c, const VuMtx& hand) {
    if (!CreatureHeldAlive(c)) return;
    PhysObj* o = c->heldObj;
    if (o->flags2 & HELD_F2_REMOVAL) {
        c->heldBody = c->thrownBody = nullptr;
        c->heldObj = c->thrownObj = nullptr;
        c->thrownIgnoreTime = 0.0f;
        return;
    }
    RigidBody* body = c->heldBody;
    o->UpdateRadius();
    // Both must be below zero. With the energy gone but detonationTimer still at zero or more, the
    // object stays in the hands.
    if (o->energy < 0.0f && o->detonationTimer < 0) {
        // Destroyed in the hands and its blast over: it falls out of them.
        body->Wake();
        c->heldBody = nullptr;
        c->heldObj = nullptr;
        return;
    }
    // The hand's rotation rebuilt upright from its own axes.
    VuVec x = Row(hand, 0), y = Row(hand, 1), z;
    // The hand's y axis keeps its direction; z and then x are rebuilt at right angles to it, which
    // removes any skew. The lengths are evened out only afterwards, and a zero axis is left alone
    // to avoid dividing by zero.
    z.Cross(x, y);
    x.Cross(y, z);
    if (y.LengthSq() > 0.0f) y.Normalise();
    if (z.LengthSq() > 0.0f) z.Normalise();
    if (x.LengthSq() > 0.0f) x.Normalise();
    VuMtx upright = VxMtxIdentity;
    upright.SetRowX(x), upright.SetRowY(y), upright.SetRowZ(z);
    upright.SetTrans(Row(hand, 3));
    VuMtx target;
    VxMtxMul(&target, &c->heldMatrix, &upright);
    if (o->kind == PHYSOBJ_KIND_CREATURE) target.m[13] += 2.0f;
    c->holdTime += GameFrameTime;
    if (c->holdBlendTime > 0.0f) {
        // Blends from where the body is now, not from where it was picked up, so each call closes
        // part of the remaining gap. With 0.25 left t is 0.75; with 1 or more left t is 0 and the
        // body does not move yet.
        const f32 t = 1.0f - std::clamp(c->holdBlendTime, 0.0f, 1.0f);
        VxQuat from, to, q;
        VxQuatFromMtx(&body->transform, &from);
        VxQuatFromMtx(&target, &to);
        VxQuatSlerp(&q, &from, &to, t);
        const VuVec p = VuVecLerpClamped(Position(body), Row(target, 3), t);
        VxQuatToMtx(&q, &target);
        // The quaternion carries rotation only, so the blended position is set after the matrix
        // has been rebuilt from it.
        target.SetTrans(p);
        c->holdBlendTime -= GameFrameTime;
    }
    body->SetTransform(target);
    // The transform alone places the body; speed left over from the simulation would pull it away
    // from the hand.
    ZeroVelocity(body);
}

void CreatureThrowHeld(Creature* c, RigidBody* body, const VuVec& direction) {
    if (!body) return;
    const RigidBody* own = CreatureGetBody(c);
    const f32 ownMass = own && own->mass ? own->mass->GetMass() : 0.0f;
    const f32 heldMass = body->mass ? body->mass->GetMass() : 0.0f;
    // Weight slows the throw from 40 down to 30. Up to 750 there is no loss; with an own mass of
    // 3000 and a held mass of 2250, k is 0.5 and the speed 35 before throwScale. An unknown own
    // mass counts as the slowest case.
    const f32 k = ownMass > 0.0f ? std::clamp((heldMass - 750.0f) / ownMass, 0.0f, 1.0f) : 1.0f;
    const f32 strength = c->characterDef ? c->characterDef->throwScale : 1.0f;
    const f32 speed = (40.0f - 10.0f * k) * strength;
    // The lift is added before scaling, so it grows with the speed: a level throw at 40 rises at
    // 8.
    const VuVec v = VuVec(direction.x, direction.y + 0.2f, direction.z).Scale(speed);
    PhysObj* o = PhysBodyOwner(body);
    // The velocity goes through the owning creature; a body whose record has no owner gets none
    // from this method.
    if (o && o->owner) CreatureSetVelocity(o->owner, v);
    VuMtx m = VxMtxIdentity;
    m.SetTrans(Position(body));
    // Keeps the position but resets the rotation, so the throw starts upright.
    body->SetTransform(m);
    CreatureMoveSoundPlay(CreatureMoveSound(c, kSoundBlockThrow), Position(body));
    if (o) o->flags1 |= PHYSOBJ_F1_NOT_PUSHABLE;
}

void CreatureUpdateThrownExclusion(Creature* c) {
    if (!CreatureThrownAlive(c)) return;
    PhysObj* o = c->thrownObj;
    if (!(c->thrownBody->flags & BODY_IN_SCENE) || (o->flags2 & HELD_F2_REMOVAL)) {
        c->thrownBody = nullptr;
        c->thrownObj = nullptr;
        c->thrownIgnoreTime = 0.0f;
        return;
    }
    if (c->thrownIgnoreTime > 0.0f) {
        c->thrownIgnoreTime -= GameFrameTime;
        return;
    }
    // Only a timer below zero ends the exclusion. An exact zero, or an object held again, gets
    // 0.001 more, which puts the restore off by at least another call and keeps it from happening
    // while the object is in someone's hands.
    if (c->thrownIgnoreTime == 0.0f || o->IsHeld()) {
        c->thrownIgnoreTime = 0.001f;
        return;
    }
    o->flags2 &= (u8)~0x04;
    // Needs thrownBody, so the pair is cleared only after the call.
    PhysRestoreCollision(c->thrownBody, c->body.rigidBody());
    c->thrownBody = nullptr;
    c->thrownObj = nullptr;
    c->thrownIgnoreTime = 0.0f;
}

// Wakes bodies of the same type as effect around point. Creatures' bodies are left out, and at
// most 64 bodies are looked at.
void CreatureWakeMaterialNear(const PhysObj* effect, const VuVec& point) {
    if (!effect || effect->kind != PHYSOBJ_KIND_MANAGED || effect->type == 1087) return;
    RigidBody* bodies[HELD_CANDIDATES];
    const s32 n = PhysBodiesInRadius(point, 100.0f, bodies, HELD_CANDIDATES);
    for (s32 i = 0; i < n; ++i) {
        PhysObj* o = PhysBodyOwner(bodies[i]);
        if (!o || o->owner || o->type != effect->type) continue;
        // Compared as squares: a body 9 away (81) is woken, one 12 away (144) is not.
        if (DistSq(Position(bodies[i]), point) >= 100.0f) continue;
        bodies[i]->SetFrozen(false);
        o->damageCooldown = 0;
        // A slight upward speed sets the body moving as it is unfrozen and woken.
        if (bodies[i]->mass) bodies[i]->mass->linearVelocity.y = 0.1f;
        bodies[i]->Wake();
    }
}
