#pragma once
// What a creature gives the weapons of its ground vehicle form: its four
// weapon definitions stepped, its fire requests, the creature it targets
// and a shot through one of its weapon slots. The vehicle form drives them
// (its frame, its muzzle, its lock-on target); they reach the creature
// through the shell's creature table.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class Creature;
struct VuVec;

// Fire requests: the left hand's shot is the form's primary, the right's
// its secondary.
constexpr u32 FORM_FIRE_PRIMARY = 0x1;
constexpr u32 FORM_FIRE_SECONDARY = 0x2;

void CreatureFormWeaponsStep(Creature* c, f32 dt);
u32 CreatureFormFireRequests(Creature* c);
int CreatureFormTargetPosition(Creature* c, VxVec* out);
u32 CreatureFormFire(Creature* c, s32 slot, VuVec* muzzle, const VuVec* direction, const void* target);
// Of a flying form's pilot: its aim point, and whether it holds the
// lock-on button (pad bit 0x4).
int CreatureFormAimPoint(Creature* c, VuVec* out);
int CreatureFormLockHoldInput(Creature* c);
