#pragma once
// Pickups: the search by which a computer-driven robot chooses something to
// lift, the grab that takes a physics object out of the simulation into the
// hands, the drop that gives it back (with the character's drop velocity
// when thrown), and the aimed throw with its line check and lift.
//
// Free -> held (CreatureGrab) -> let go (CreatureDropHeld, CreatureThrowAt):
// back in the simulation as thrownBody, with collisions between it and its
// thrower switched off until thrownIgnoreTime runs out (creatureheld.h).
#include "vx2api/vxcore/vxtypes.h"

class Creature;
class RigidBody;
struct PhysObj;

// The character's ability bits that allow a weight class.
constexpr u32 ABILITY_PICKUP_POLE = 0x4;
constexpr u32 ABILITY_PICKUP_BLOCK = 0x8;
constexpr u32 ABILITY_PICKUP_SMALL = 0x10;
// The fourth flag byte's pickup bits.
constexpr u8 PICKUP_F3_DESTROY_ON_DROP = 0x02;
constexpr u8 PICKUP_F3_DROPPED_THROWN = 0x04;

RigidBody* CreatureFindPickup(Creature* c);
u8 CreatureGrab(Creature* c, RigidBody* body);
void CreatureDropHeld(Creature* c, u8 withThrow);
bool CreatureHeldLineBlocked(Creature* c, PhysObj* held);
bool CreatureThrowAt(Creature* c, f32 speed);

// The running spawn number: advanced before use, never 0.
u32 CreatureNextSpawnNumber();
void CreatureSetSpawnCounter(u32 value);
