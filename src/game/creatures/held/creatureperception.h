#pragma once
// Who sees whom: the creature manager's perception sweep. Each frame pairs
// of creatures of different teams are tested in turn until two rays have
// been cast; a pair that is in range and within each other's view heights
// is checked for a clear line through the static world, and each creature's
// visibility set (creatureMask, one bit per pool slot of the seen creature)
// gains or loses the other. The sweep goes round the list three times, the
// eye ray offset by the creature's radius to one side, then the other, then
// not at all, so that a thin post does not hide a robot for good.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;

constexpr int CREATURE_PERCEPTION_RAYS = 2;  // rays one frame casts

struct CreaturePerception {
    Creature* a = nullptr;  // cursors; null: the head of the list
    Creature* b = nullptr;
    s32 phase = 0;          // 0 centre, 1 and 2 the two sides

    // One frame's share of the sweep over the list starting at head.
    void Update(Creature* head);
};

// The line-of-sight probe of one creature, the manager's one a frame: for a
// computer-driven robot stuck for more than half a second, whether a loose
// object lies at its reach (moveModeFlags 0x1000) and whether a low
// (0x2000) or high (0x4000) obstacle stands in front of it; otherwise, for
// one that lifts things, its pickup candidate of this frame. False when the
// creature needed no probe.
bool CreatureLineOfSightProbe(Creature* c);
constexpr u32 CREATURE_OBJECT_AHEAD = 0x1000;
constexpr u32 CREATURE_LOW_OBSTACLE = 0x2000;
constexpr u32 CREATURE_HIGH_OBSTACLE = 0x4000;

// The radar blips of every creature on the list: the player's, and those
// with radar ids that are not hidden, by side and kind.
void CreaturesUpdateRadar(Creature* head);
// The creature on the list nearest to a point, if nearer than the square
// root of startDistSq; null otherwise.
Creature* CreatureNearest(Creature* head, const VuVec& point, f32 startDistSq);

// The pool slot a creature's bits use (its AI body's slot, below 64).
s32 CreaturePerceptionSlot(const Creature* c);
bool CreatureSees(const Creature* c, const Creature* other);
