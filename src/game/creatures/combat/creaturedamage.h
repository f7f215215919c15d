#pragma once
// What a hit's damage becomes before it leaves a creature's energy: the
// per-kind dispatch of the damage filters (and the filters of the kinds
// that keep modes of their own), the score awarded for knocking a robot
// into a recoil or its death, the player's kill shortcut, the death effect
// with its pickups, tipping loose scenery a robot stands on, and the damage
// locators that show where a robot or its vehicle was hurt.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
class RigidBody;

constexpr u32 CREATURE_DEATH_VFX_DONE = 0x10000;     // flags3
constexpr u32 CREATURE_RECOIL_AWARD_DUE = 0x20000000;  // flags3
constexpr u32 CREATURE_SHIELD_ON_HITS = 0x100;       // flags3
constexpr u32 CREATURE_NO_SHIELD = 0x8;              // flags3
constexpr u32 CREATURE_POSE_BLOCKING = 0x20;         // flags4
constexpr u32 CREATURE_MOVE_GUARD_DROPPED = 0x80000; // moveModeFlags
constexpr s32 CREATURE_DEATH_VFX_NONE = 175;

void CreatureFilterDamage(Creature* c, f32* damage);
void CreatureFilterNoDamageHit(Creature* c);
// The points of a reaction's animation slot; 0 for a slot outside the table.
s32 CreatureRecoilPoints(s32 slot);
void CreatureAwardRecoilPoints(s32 slot, Creature* c);
void CreatureKillNow(Creature* c);
void CreatureDeathVfx(Creature* c);
void CreatureMarkDamageAt(Creature* c, const VuVec& point, f32 value);
bool CreatureLocatorPoint(Creature* c, s32 locator, VuVec* out);
bool CreatureWheelPoint(Creature* c, s32 wheel, VuVec* out);

// The damage-effects block of a character as the locators read it; the
// block's reader installs it, and while it is null a hit only flashes the
// shield. A locator's joint position is in the model's frame.
struct CreatureDamageEffectsOps {
    s32 (*locatorCount)(const void* block);
    int (*locatorJoint)(Creature* c, const void* block, s32 locator, VuVec* modelPosition);
    u32 (*effectFor)(const void* block, u8 vehicle, f32 value);
    f32 (*levelFor)(const void* block, u32 effect, f32 value);
    f32 (*valueFor)(const void* block, u32 effect);
};
extern CreatureDamageEffectsOps g_creatureDamageEffects;
// The ground vehicle form's wheel frames: count and position; null: none.
typedef int (*CreatureWheelFunc)(Creature* c, s32 wheel, VuVec* out);
extern CreatureWheelFunc g_creatureWheel;
// The offset vector of the animation instance of the creature's current
// mode (the animation links install it); null: the death effect plays at
// the body origin.
typedef int (*CreatureModeOffsetFunc)(Creature* c, VuVec* out);
extern CreatureModeOffsetFunc g_creatureModeOffset;
