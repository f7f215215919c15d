#pragma once
// Hits, damage and death of a creature. A hit is recorded with its impact
// type and strength (CreatureRegisterRecoil, CreatureAddDamage) and stays
// pending until CreatureResolveHit counts its time out: with frames of equal
// length a hit resolves on the second update after it was registered, and
// every hit registered meanwhile adds to it. Resolving turns it into a
// fly-back with a knock-back push away from the hitter. Each character kind
// filters or caps the damage it takes; the big opponents carry a guard that
// takes no damage until it is broken.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;

class Creature;

constexpr int CREATURE_SIZE_CLASSES = 6;  // 1..5, row and column 0 all 1.0
constexpr f32 CREATURE_GUARD_COMEBACK_TIME = 20.0f;

// Hit levels of the recoil animation slots: 1 "recoil1", 2 "recoil2",
// 3 "recoilveryhard" and "flybackinair"; 0 any other slot.
s32 CreatureRecoilLevel(s32 animSlot);

void CreatureRegisterRecoil(Creature* c, s32 animSlot);
void CreatureAddDamage(Creature* c, f32 damage);
s32 CreatureRecoilAnim(const Creature* c);     // an animation slot; 151 none
f32 CreatureDamageFactor(const Creature* c);
f32 CreatureKnockBackFactor(const Creature* c);
f32 CreatureSizeDamageFactor(s32 hitterSize, s32 victimSize);
f32 CreatureSizeKnockBackFactor(s32 hitterSize, s32 victimSize);
void CreatureResolveHit(Creature* c);
void CreatureRoundMeleeDamage(const Creature* c, f32* damage);
void CreatureClearReactionBits(Creature* c, u32 impactType);
void CreatureApplyDamagePreset(Creature* c);
void CreatureFilterHit(Creature* c, f32* damage);
void CreatureClampToMinEnergy(Creature* c, f32* damage);
void CreatureScaleMaxEnergy(Creature* c, f32 factor);
void CreatureKill(Creature* c);
void CreatureStuckDrain(Creature* c);
void CreatureUpdateGuard(Creature* c);
void CreatureUpdateModeCycle(Creature* c);
// The guard of kinds 11, 28, 29, 30 and 31 (and the guard of kind 8's mode 1).
void CreatureGuardFilter(Creature* c, f32* damage);

// Every creature within radius of point, but the one whose active body is
// excluded, whose state takes a level-2 hit, recoils: "flybackinair" when
// hard, else "recoil2".
void CreaturesHitInRadius(const VuVec& point, f32 radius, u8 hard, const RigidBody* excluded);
// Whether a creature's current state takes a hit of a level; the state
// machine installs it, and while it is null every state takes it.
typedef int (*CreatureCanBeHitFunc)(Creature* c, s32 level);
extern CreatureCanBeHitFunc g_creatureCanBeHit;
// Whether the creature plays an animation slot, as its state machine judges
// it (with the blend); the state machine's floor stands above the hits, so
// the install fills it. While it is null the requested slot counts, as the
// state machine counts it for a robot without an animation instance.
typedef bool (*CreatureAnimPlayingFunc)(const Creature* c, s32 slot);
extern CreatureAnimPlayingFunc g_creatureAnimPlaying;
// The pickups a dying non-player creature leaves for the player.
void CreatureDropPickups(Creature* c);
// The health-drop chances missions set: below a third of the player's
// health, below two thirds, above; the first at 0 or below turns them off.
extern f32 g_creatureHealthDropChance[3];
constexpr s32 PICKUP_KIND_HEALTH = 1;

// The game clock that hit times are kept in; the shell's play time.
f32 CreatureGameClock();
// The mission context's type for the presets (0 and 5 matter); -1 none.
extern s32 g_creatureMissionContextType;
