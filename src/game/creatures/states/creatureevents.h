#pragma once
// What a creature's stamped animation events do once a frame: the streak
// trails, the snap turn, the melee blows of fists, feet, the held pole and
// the flail, the floor impact's scorch and camera shake, the foot points of
// the sparks events, the landing slam, the carried object's throw and
// release, and Corvath's heavy shot. The records themselves are written by
// the event handler (creaturemelee.h); this step only reads them, except
// that a slam waiting to land restamps its own record for the next frame and
// the heavy shot takes over a free fist or foot record.
#include "vx2api/vxcore/vxtypes.h"

class Creature;
struct VuVec;
struct MeleeHitRequest;

// The heavy shot's sounds and its explosion's sound id.
constexpr const char* HEAVY_SHOT_FIRE_SOUND = "wpn_corvath_hvy_fire";
constexpr const char* HEAVY_SHOT_EXPLO_SOUND = "wpn_corvath_hvy_explo";
constexpr u32 SFX_CORVATH_HEAVY_EXPLO = 189;
constexpr s32 EVENT_VFX_NONE = 175;
constexpr s32 SLAM_MOST_FRAMES = 60;

// Once per frame per creature, from the creature update.
void CreatureWeaponsStep(Creature* c);
// The heavy shot's target: of the creatures in the target pool within 10 of
// the shot's point (not the player's), the one most nearly along the aim as
// seen from the player, and only within the cone of 0.8 about it; null when
// none. Its pool position goes to position.
Creature* CreatureHeavyShotTarget(const VuVec& at, const VuVec& from, const VuVec& aim, const Creature* player,
                                  VuVec* position);

// Where the step's blows go: CreatureApplyMeleeHits (tests watch them here).
extern void (*g_creatureEventHits)(Creature* c, MeleeHitRequest* r);
