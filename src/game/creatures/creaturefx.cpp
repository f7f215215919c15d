// Creature effects and sounds (creaturefx.h).
#include "game/creatures/creaturefx.h"

#include "chardef/characterdef.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturehit.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/recordutil.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/physobj.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "pc/audio.h"

// Row order is a contract: a name's index here is the index of its id in a creature's effectIds,
// and strike effects are picked by that number. Rows 4 to 6 are the debris names that
// CreatureEffectIsDebris sends to another lookup, so moving a row means changing that range too.
const char* const g_creatureEffectNames[24] = {
    "PunchFloor1",    "Punch1",         "FootImpact",     "RecoilWallHit",  "RobotBits",       "RobotBits2",
    "RobotBits3",     "CarSmokeCloud1", "CarSmokeCloud2", "QuilxWalkDust",  "QuilxDiveDust",   "QuilxFailDust",
    "QuilxUnderDust", "QuilxUnderDust2", "Charge1",       "Charge2",        "Charge3",         "ChargeReady",
    "ChargeShot",     "WallClimbImpact", "WallClimbSlide", "ShieldLumr",    "ShieldMrv",       "ChargeWx",
};

// Apart from the single stop sound at 8, names come in blocks of four: Lumari large, Lumari small,
// Morvai large, Morvai small. CreatureMoveSoundIndex relies on that order. Where a variant has no
// name of its own the block repeats one, so that every offset from 0 to 3 still lands inside the
// block.
const char* const g_creatureMoveSoundNames[CREATURE_MOVE_SOUNDS] = {
    "anim_lumari_lg_walk", "anim_lumari_sm_walk", "anim_morvai_lg_walk", "anim_morvai_sm_walk",
    "anim_lumari_lg_run", "anim_lumari_sm_run", "anim_morvai_lg_run", "anim_morvai_sm_run",
    "Ald_FS_Stop",
    "anim_lumari_lg_jump", "anim_lumari_sm_jump", "anim_morvai_lg_jump", "anim_morvai_sm_jump",
    "anim_lumari_lg_land", "anim_lumari_sm_land", "anim_morvai_lg_land", "anim_morvai_sm_land",
    "anim_lumari_sm_climb", "anim_lumari_sm_climb", "anim_morvai_lg_climb", "anim_morvai_sm_climb",
    "anim_lumari_lg_roll_forwards", "anim_lumari_sm_roll_forwards", "anim_morvai_lg_roll", "anim_morvai_sm_roll",
    "anim_morvai_lg_block", "anim_morvai_sm_block", "anim_morvai_lg_block", "anim_morvai_sm_block",
    "anim_lumari_sm_climb", "anim_lumari_sm_climb", "anim_lumari_sm_climb", "anim_lumari_sm_climb",
    "anim_mrv_lg_pickup_block_lift", "anim_mrv_lg_pickup_block_lift", "anim_mrv_lg_pickup_block_lift",
    "anim_mrv_lg_pickup_block_lift",
    "anim_mrv_lg_pickup_small_throw", "anim_mrv_sm_pickup_small_throw", "anim_mrv_lg_pickup_small_throw",
    "anim_mrv_sm_pickup_small_throw",
    "anim_mrv_lg_pickup_block_throw", "anim_mrv_sm_pickup_block_throw", "anim_mrv_lg_pickup_block_throw",
    "anim_mrv_sm_pickup_block_throw",
    "anim_lumari_lg_recoil", "anim_lumari_sm_recoil", "anim_morvai_lg_recoil", "anim_morvai_sm_recoil",
};

// Ids in the order of the name table. They start as zeros, which the checks for a missing sound
// let through, so CreatureMoveSoundsInit has to run before anything plays or requests from here.
s32 g_creatureMoveSounds[CREATURE_MOVE_SOUNDS];
f32 g_playerHitStamps[2] = {-1.0f, -1.0f};
// The frame count that strike point stamps are compared with in CreatureStampCurrent.
u32 g_creatureFrame = 0;

namespace {

// First index of each four-name block to request. 29 is the second climb block, 29 to 32. The stop
// sound is left out because it has no block; CreatureRequestMoveSounds asks for it separately.
constexpr s32 kMoveFamilies[] = {CREATURE_MOVE_SOUND_WALK,  CREATURE_MOVE_SOUND_RUN,   CREATURE_MOVE_SOUND_JUMP,
                                 CREATURE_MOVE_SOUND_LAND,  CREATURE_MOVE_SOUND_CLIMB, CREATURE_MOVE_SOUND_ROLL,
                                 CREATURE_MOVE_SOUND_BLOCK, 29,                        CREATURE_MOVE_SOUND_PICKUP,
                                 CREATURE_MOVE_SOUND_SMALL_THROW, CREATURE_MOVE_SOUND_BLOCK_THROW};

// Lookups can give -1, so negative ids are dropped here and callers may pass a lookup's result
// straight in.
void Request(s32 id) {
    if (id >= 0) AudioVisitSound(id, AudioRequestSound);
}

}  // namespace

bool CreatureEffectIsDebris(int index) { return index >= 4 && index <= 6; }

// A stamp counts for two values of the frame counter: with stamp 100 the test holds at frame 99
// and at frame 100, and fails from 101 on.
bool CreatureStampCurrent(u32 stamp) { return stamp == g_creatureFrame || stamp == g_creatureFrame + 1; }

// Resolves the names once into ids, so that emitting needs no search by name. Debris rows hold
// part type ids and the others particle ids; the two kinds must not be mixed.
void CreatureLookUpEffects(Creature* c) {
    for (int i = 0; i < CREATURE_EFFECT_IDS; ++i) {
        if (CreatureEffectIsDebris(i)) {
            c->effectIds[i] = g_shellWorld.partTypeFind ? g_shellWorld.partTypeFind(g_creatureEffectNames[i]) : -1;
        } else {
            c->effectIds[i] = ParticleFindInSet(g_creatureEffectNames[i], 0);
        }
    }
    // Looking up the player's effects also puts both hit stamps back to their starting value of
    // -1.
    if (c == g_gameState.player || CreatureIsPlayer(c)) g_playerHitStamps[0] = g_playerHitStamps[1] = -1.0f;
}

void CreatureMoveSoundsInit() {
    for (int i = 0; i < CREATURE_MOVE_SOUNDS; ++i) g_creatureMoveSounds[i] = AudioFindSound(g_creatureMoveSoundNames[i]);
}

// Adds 0 to 3 to a block's first index: 2 for Morvai, 1 for not large. A small Morvai walking
// gives 0 + 2 + 1 = 3, "anim_morvai_sm_walk".
void CreatureMoveSoundIndex(s32* index, u8 notMorvai, u8 large) { *index += (notMorvai ? 0 : 2) + (large ? 0 : 1); }

s32 CreatureMoveSound(const Creature* c, s32 family) {
    s32 index = family;
    if (family == CREATURE_MOVE_SOUND_STOP) return index;
    const CharacterDef* d = c->characterDef;
    // Without a definition the creature gets the small Lumari row, offset 1. Sides other than
    // Morvai share the Lumari rows, and medium counts as small.
    CreatureMoveSoundIndex(&index, !d || d->side != SIDE_MORVAI, d && d->size == SIZE_LARGE);
    return index;
}

void CreatureMoveSoundPlay(s32 index, const VuVec& position) {
    if (index < 0 || index >= CREATURE_MOVE_SOUNDS) return;
    const s32 id = g_creatureMoveSounds[index];
    if (id == -1) return;
    const f32 p[3] = {position.x, position.y, position.z};
    AudioPlayAt(id, p);
}

// Requests only the variants that fit this creature's side and size, so its definition should be
// set before the call.
void CreatureRequestMoveSounds(const Creature* c) {
    Request(g_creatureMoveSounds[CREATURE_MOVE_SOUND_STOP]);
    for (s32 family : kMoveFamilies) Request(g_creatureMoveSounds[CreatureMoveSound(c, family)]);
    if (c->characterKind == KIND_QUILLAX) Request(AudioFindSound("anim_quillax_move_lp"));
}

void CharacterRequestAttachSounds(const s32* sounds) {
    for (int i = 0; i < CHARACTER_SOUNDS; ++i) {
        if (sounds[i] != -1) Request(sounds[i]);
    }
}

// Emits once for each strike point stamped as current, at that point's first position and turned
// to the creature's heading. An effect whose lookup failed has a negative id and ends the call
// early.
void CreatureEmitStrikeEffect(Creature* c, int effectIndex) {
    if (effectIndex < 0 || effectIndex >= CREATURE_EFFECT_IDS) return;
    const s32 effect = c->effectIds[effectIndex];
    if (effect < 0) return;
    for (const CreatureStrikePoint& s : c->strikePoints) {
        if (!CreatureStampCurrent(s.stamp)) continue;
        VxParticleAddEffectRotated(effect, &s.points[0], 30, GameFrameTime, (s16)c->heading, 0, nullptr);
    }
}

void CreatureKnockBackLanding(Creature* c) {
    // Copies the knock-back bit as it stands on entry, before the landing below clears it. On the
    // landing call the LAST bit is therefore still set while the knock-back bit goes off; the next
    // call clears LAST as well.
    const bool knocking = (c->flags & CREATURE_KNOCK_BACK) != 0;
    if (knocking) c->flags |= CREATURE_KNOCK_BACK_LAST;
    else c->flags &= ~CREATURE_KNOCK_BACK_LAST;
    // No landing is accepted in the first quarter second, so a creature that has not yet left the
    // ground does not end its knock-back at once. With frames of 0.1 s, three calls only add time
    // (0.1, 0.2, 0.3) and the fourth tests the ground.
    if (c->knockTime < 0.25f) {
        c->knockTime += GameFrameTime;
        return;
    }
    if (CreatureIsAirborne(c)) return;
    c->flags &= ~CREATURE_KNOCK_BACK;
    c->body.flags &= ~PROXY_AIRBORNE;
    c->climbCooldown = 0.0f;
}

void CreatureHitScore(Creature* c, u8 scored) {
    // Stamped ahead of the tests, so hits that earn no points still update the clock.
    c->lastHitClock = CreatureGameClock();
    if (!scored || CreatureIsPlayer(c) || c == g_gameState.player || c->lastDamage == 0.0f) return;
    if (!(c->body.physObj.flags1 & PHYSOBJ_F1_SCORING)) return;
    g_gameState.AwardPoints(10, c->lastDamage, 1);
}

u8 CreatureHitShake(Creature* c, u8 strong) {
    if (c->characterKind == KIND_ENERGY_DRONE) return 0;
    if (!(CreatureGetPhysObj(c)->flags1 & PHYSOBJ_F1_SCORING)) return 0;
    const s32 t = c->hitType;
    // The camera's shake is the camera's; here only which blows shake and
    // whether the hit counts as a strong one.
    if (t >= 21 && t <= 26) return 1;
    return 0;
}

void CreatureModeSound(Creature* c) {
    Request(AudioFindSound("veh_draxmoor_jet_afterburn_lp"));
    CreatureSpecialState& g = c->specialState;
    const u32 pick[4] = {0x1, 0x2, 0x4, 0x8};
    // Each of the low four bits selects a mode outright. If several are set the highest wins,
    // since later passes overwrite g.mode. This runs before the step below, so 0x32 first selects
    // mode 1 and then steps to 2.
    for (u32 m = 0; m < 4; ++m) {
        if (g.requests & pick[m]) {
            g.requests &= ~pick[m];
            g.mode = m;
        }
    }
    // Bit 0x20 triggers the change and 0x10 qualifies it. Together they step up, stopping at 3, or
    // lead from 4 back to 0; 0x20 alone goes to 4. A lone 0x10 stays pending until 0x20 arrives.
    if (g.requests & 0x20) {
        if (g.requests & 0x10) {
            if (g.mode < 3) ++g.mode;
            else if (g.mode == 4) g.mode = 0;
        } else {
            g.mode = 4;
        }
        g.requests &= ~0x30u;
    }
}
