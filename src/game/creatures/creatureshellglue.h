#pragma once
// What the shell, the world and the mission modules reach of a creature
// beyond the accessors of the folder's install: the pushes, blasts and
// touches the world hands it, what the button hints read of the player,
// and the creature manager's nearest-creature search and attack-ring
// width (creatureshellglue.cpp).
#include "vx2api/vxcore/vxtypes.h"

class Creature;
struct ShellCreatureHooks;
struct VxVec;

// The creature of the manager's list nearest to the point whose squared
// distance is below the radius given squared; null when none is.
Creature* CreatureFindNearest(const VxVec* point, f32 radiusSquared);
// Carried by another creature: its captor holds it in hand now.
bool CreatureIsCarried(const Creature* c);
// Energy and maximum energy of both forms held at a value, then its
// active body's energy set to it.
void CreatureHoldEnergy(Creature* c, f32 energy);
// A homing shot lets go of it: it has a vehicle form and that form flies.
bool CreatureFlyingAircraft(Creature* c);

// Fills these entries of the shell's creatures table.
void CreatureShellGlueFill(ShellCreatureHooks* h);
