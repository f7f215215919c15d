#pragma once
// What a robot's body throws up and sounds like: the particle and debris ids
// it uses by name, the movement sounds by faction and size, the strike-point
// sparks, the score and camera shake of a hit, the knock-back landing and the
// combat-mode requests of the kind that switches modes.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VuMtx;

class Creature;

constexpr int CREATURE_MOVE_SOUNDS = 49;
constexpr s32 CREATURE_MOVE_SOUND_WALK = 0;
constexpr s32 CREATURE_MOVE_SOUND_RUN = 4;
constexpr s32 CREATURE_MOVE_SOUND_STOP = 8;
constexpr s32 CREATURE_MOVE_SOUND_JUMP = 9;
constexpr s32 CREATURE_MOVE_SOUND_LAND = 13;
constexpr s32 CREATURE_MOVE_SOUND_CLIMB = 17;
constexpr s32 CREATURE_MOVE_SOUND_ROLL = 21;
constexpr s32 CREATURE_MOVE_SOUND_BLOCK = 25;
constexpr s32 CREATURE_MOVE_SOUND_PICKUP = 33;
constexpr s32 CREATURE_MOVE_SOUND_SMALL_THROW = 37;
constexpr s32 CREATURE_MOVE_SOUND_BLOCK_THROW = 41;
constexpr s32 CREATURE_MOVE_SOUND_RECOIL = 45;
constexpr f32 CREATURE_HARD_KNOCK_LANDING = -15.0f;

// Effect ids of a creature: names, and which rows hold debris types.
extern const char* const g_creatureEffectNames[24];
bool CreatureEffectIsDebris(int index);
extern const char* const g_creatureMoveSoundNames[CREATURE_MOVE_SOUNDS];
extern s32 g_creatureMoveSounds[CREATURE_MOVE_SOUNDS];
// The player's two hit stamps, reset with its effect ids.
extern f32 g_playerHitStamps[2];

void CreatureLookUpEffects(Creature* c);
void CreatureMoveSoundsInit();
void CreatureMoveSoundIndex(s32* index, u8 notMorvai, u8 large);
s32 CreatureMoveSound(const Creature* c, s32 family);  // the family's index for the creature
void CreatureMoveSoundPlay(s32 index, const VuVec& position);
void CreatureRequestMoveSounds(const Creature* c);
void CharacterRequestAttachSounds(const s32* sounds);  // the eight ids
void CreatureEmitStrikeEffect(Creature* c, int effectIndex);
void CreatureKnockBackLanding(Creature* c);
// A streak trail point pair of an event record (the streak events) stamped
// this frame or the next.
void CreatureAddTrailPoint(Creature* c, int eventIndex);
// Dust and sparks at the feet that touch or move over a surface that the
// character lists an effect for.
void CreatureFootEffects(Creature* c);
// A scorch mark at the model origin when the ground lies just below it.
void CreatureScorchBelow(Creature* c);
// The level's lights that reach the creature, into its light record.
void CreatureLightSearch(Creature* c);
void CreatureHitScore(Creature* c, u8 scored);
u8 CreatureHitShake(Creature* c, u8 strong);
void CreatureModeSound(Creature* c);

// Visual effects riding a creature's weapon mounts or vehicle parts. Each
// entry word (0xffff empty) holds its VFX slot in the top six bits, a
// vehicle-part flag (bit 6), a part index (bits 7 to 9) and a rotation step
// (bits 0 to 5); an entry whose slot stopped playing is freed.
constexpr int CREATURE_ATTACHED_VFX = 8;
constexpr u16 CREATURE_ATTACHED_NONE = 0xffff;
struct CreatureVfxAttachList {
    Creature* owner;
    u16 entries[CREATURE_ATTACHED_VFX];
    u16 counters[CREATURE_ATTACHED_VFX];
    f32 leadTime;      // how far ahead along the velocity a turned entry sits
    VuVec velocity;
};
void CreatureAttachedVfx(CreatureVfxAttachList* list);
extern s32 g_creatureAttachedVfxCount;  // entries playing over all lists
extern s32 g_creatureAttachStepAngle;   // the turn of one rotation step
// The mounts and parts an entry rides: the matrices the pose keeps of the
// creature's weapon mounts, its vehicle parts and its strike point; the
// drawing installs it, and while it is null the entry stays where it is.
typedef int (*CreatureMountMatrixFunc)(Creature* c, int where, int index, VuMtx* out);
constexpr int CREATURE_MOUNT_WEAPON = 0, CREATURE_MOUNT_VEHICLE_PART = 1, CREATURE_MOUNT_STRIKE = 2;
extern CreatureMountMatrixFunc g_creatureMountMatrix;

// A stamp counts while it is the current frame's or the next's.
bool CreatureStampCurrent(u32 stamp);
// The game's frame counter the stamps compare with.
extern u32 g_creatureFrame;
