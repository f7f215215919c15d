#pragma once
// Held and thrown objects: which object a robot reaches for, whether it may
// take it, where it sits in the hands by kind and vehicle type, how it
// follows the hand each frame, the creature throw and the short collision
// exclusion between a thrower and what it threw.
//
// A held object is named by its body (heldBody) and its record (heldObj).
// The physics-object manager clears a record's body word when it frees the
// object, and a level reset frees them all, so every step first checks that
// the record still names the body: an object that went away is let go and
// its body never read again.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class RigidBody;
struct PhysObj;

// Bits of a physics object's third and fourth flag bytes that the hands read.
constexpr u8 HELD_F2_UNLIFTABLE = 0x20;  // third byte: cannot be lifted
constexpr u8 HELD_F2_REMOVAL = 0x80;     // third byte: flagged for removal
constexpr u8 HELD_F3_PREFERRED = 0x01;   // fourth byte: a preferred pickup

// One candidate of a search around a point: its body, the object kind of
// its entry (6 a creature, 1..11 the others) and the entry's radius.
struct HeldCandidate {
    RigidBody* body;
    PhysObj* obj;
    s32 kind;
    f32 radius;
};
constexpr s32 HELD_CANDIDATES = 64;
// The objects whose bodies lie within radius of centre, the creature's own
// body left out; the count.
s32 CreatureGatherCandidates(const Creature* c, const VuVec& centre, f32 radius, HeldCandidate* out, s32 most);

void CreatureReachSegment(const Creature* c, VuVec* end, VuVec* start, VuVec* direction);
RigidBody* CreatureFindGrabTarget(Creature* c, u8 skipCheck);
bool CreatureCanGrab(RigidBody* body);
u8 CreatureInGrabReach(Creature* c, RigidBody* body);
void CreatureHoldOffset(const Creature* c, const PhysObj* obj, VuVec* out);
void CreaturePlaceHeld(Creature* c, VuMtx* out);
void CreatureUpdateHeld(Creature* c, const VuMtx& hand);
void CreatureThrowHeld(Creature* c, RigidBody* body, const VuVec& direction);
void CreatureUpdateThrownExclusion(Creature* c);
void CreatureWakeMaterialNear(const PhysObj* effect, const VuVec& point);

// Whether heldBody (thrownBody) is still the body of its record; a held
// object that went away is forgotten here.
bool CreatureHeldAlive(Creature* c);
bool CreatureThrownAlive(Creature* c);
