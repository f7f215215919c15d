// Creature effects and sounds (creaturefx.h).
#include "game/creatures/hits/creaturefx.h"

#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/fxhooks.h"
#include "game/shell/levelmanager.h"
#include "game/creatures/base/creaturepfx.h"
#include "vx2api/vxmath/vxmtx.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/recordutil.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/physobj.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "pc/audio.h"

// Turns what happens to a creature into sounds, particles, scorch marks, camera shake and points.
// The names in the two tables are resolved to ids ahead of time, effects into each creature by
// CreatureLookUpEffects and move sounds into a shared array by CreatureMoveSoundsInit, and the
// playing functions work from those ids alone. Strike effects and trails read the creature's event
// records and use one only while its stamp is current against g_creatureFrame. World and effect
// hooks may be unset, so each is tested before it is called.
const char* const g_creatureEffectNames[24] = {
    "PunchFloor1",    "Punch1",         "FootImpact",     "RecoilWallHit",  "RobotBits",       "RobotBits2",
    "RobotBits3",     "CarSmokeCloud1", "CarSmokeCloud2", "QuilxWalkDust",  "QuilxDiveDust",   "QuilxFailDust",
    "QuilxUnderDust", "QuilxUnderDust2", "Charge1",       "Charge2",        "Charge3",         "ChargeReady",
    "ChargeShot",     "WallClimbImpact", "WallClimbSlide", "ShieldLumr",    "ShieldMrv",       "ChargeWx",
};

// The order is part of the index arithmetic: each family is a run of four, large and small Lumari,
// then large and small Morvai. The stop sound is the one single entry. Adding or moving a name
// shifts every family after it.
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

s32 g_creatureMoveSounds[CREATURE_MOVE_SOUNDS];
f32 g_playerHitStamps[2] = {-1.0f, -1.0f};
u32 g_creatureFrame = 0;
s32 g_creatureAttachedVfxCount = 0;
s32 g_creatureAttachStepAngle = 0x2000;
CreatureMountMatrixFunc g_creatureMountMatrix = nullptr;

namespace {

// These are the first entries of runs of four in the name table. Entry 29 starts the run that
// repeats the small Lumari climb sound four times. The stop sound is not listed because it has no
// variants.
constexpr s32 kMoveFamilies[] = {CREATURE_MOVE_SOUND_WALK,  CREATURE_MOVE_SOUND_RUN,   CREATURE_MOVE_SOUND_JUMP,
                                 CREATURE_MOVE_SOUND_LAND,  CREATURE_MOVE_SOUND_CLIMB, CREATURE_MOVE_SOUND_ROLL,
                                 CREATURE_MOVE_SOUND_BLOCK, 29,                        CREATURE_MOVE_SOUND_PICKUP,
                                 CREATURE_MOVE_SOUND_SMALL_THROW, CREATURE_MOVE_SOUND_BLOCK_THROW};

void Request(s32 id) {
    if (id >= 0) AudioVisitSound(id, AudioRequestSound);
}

}  // namespace

// These are the three RobotBits names. Their ids come from the part type lookup and not from the
// particle set, so they must not be passed on as particle effects.
bool CreatureEffectIsDebris(int index) { return index >= 4 && index <= 6; }

// Accepts a stamp of this frame or of the next one: at frame 100 both 100 and 101 are current,
// while 99 is stale.
bool CreatureStampCurrent(u32 stamp) { return stamp == g_creatureFrame || stamp == g_creatureFrame + 1; }

void CreatureLookUpEffects(Creature* c) {
    for (int i = 0; i < CREATURE_EFFECT_IDS; ++i) {
        if (CreatureEffectIsDebris(i)) {
            c->effectIds[i] = g_shellWorld.partTypeFind ? g_shellWorld.partTypeFind(g_creatureEffectNames[i]) : -1;
        } else {
            c->effectIds[i] = ParticleFindInSet(g_creatureEffectNames[i], 0);
        }
    }
    if (c == g_gameState.player || CreatureIsPlayer(c)) g_playerHitStamps[0] = g_playerHitStamps[1] = -1.0f;
}

void CreatureMoveSoundsInit() {
    for (int i = 0; i < CREATURE_MOVE_SOUNDS; ++i) g_creatureMoveSounds[i] = AudioFindSound(g_creatureMoveSoundNames[i]);
}

// Adds 0 for large Lumari, 1 for small, 2 for large Morvai and 3 for small. The jump family starts
// at entry 9 of the names, so a small Morvai gets 12.
void CreatureMoveSoundIndex(s32* index, u8 notMorvai, u8 large) { *index += (notMorvai ? 0 : 2) + (large ? 0 : 1); }

s32 CreatureMoveSound(const Creature* c, s32 family) {
    s32 index = family;
    // Stop has a single entry, so adding a variant would run into the jump sounds behind it.
    if (family == CREATURE_MOVE_SOUND_STOP) return index;
    const CharacterDef* d = c->characterDef;
    // Without a character definition the creature counts as small and not Morvai, which is offset
    // 1.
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

void CreatureRequestMoveSounds(const Creature* c) {
    Request(g_creatureMoveSounds[CREATURE_MOVE_SOUND_STOP]);
    // Goes through the same index function as playback, so the variants requested are the ones
    // this creature will use.
    for (s32 family : kMoveFamilies) Request(g_creatureMoveSounds[CreatureMoveSound(c, family)]);
    if (c->characterKind == KIND_QUILLAX) Request(AudioFindSound("anim_quillax_move_lp"));
}

void CharacterRequestAttachSounds(const s32* sounds) {
    for (int i = 0; i < CHARACTER_SOUNDS; ++i) {
        if (sounds[i] != -1) Request(sounds[i]);
    }
}

void CreatureEmitStrikeEffect(Creature* c, int effectIndex) {
    if (effectIndex < 0 || effectIndex >= CREATURE_EFFECT_IDS) return;
    const s32 effect = c->effectIds[effectIndex];
    if (effect < 0) return;
    // The strike points are the fists' event records: the point the pose
    // last placed each fist at.
    for (int e : {(int)EVENT_LEFTFIST, (int)EVENT_RIGHTFIST}) {
        const CreatureEventRecord& s = c->events[e];
        // A fist that was not placed lately still holds its old matrix; without this test the
        // effect would appear where the fist used to be.
        if (!CreatureStampCurrent(s.stamp)) continue;
        const VuVec at(s.matrix.m[12], s.matrix.m[13], s.matrix.m[14]);
        VxParticleAddEffectRotated(effect, &at, 30, GameFrameTime, (s16)c->heading, 0, nullptr);
    }
}

// CREATURE_KNOCK_BACK_LAST is copied before the landing below clears CREATURE_KNOCK_BACK, so it is
// still set after the landing call and goes on the next one.
void CreatureKnockBackLanding(Creature* c) {
    const bool knocking = (c->flags & CREATURE_KNOCK_BACK) != 0;
    if (knocking) c->flags |= CREATURE_KNOCK_BACK_LAST;
    else c->flags &= ~CREATURE_KNOCK_BACK_LAST;
    // A knocked-back robot slides: its capsule takes no grip meanwhile.
    if (knocking) c->body.material.SetFriction(0.0f);
    // No landing is taken in the first 0.25 seconds, since a creature just knocked back may not
    // have left the ground yet. Nothing here resets knockTime, so that belongs to whatever starts
    // the knock-back.
    if (c->knockTime < 0.25f) {
        c->knockTime += GameFrameTime;
        return;
    }
    if (CreatureIsAirborne(c)) return;
    if (knocking) {
        // The saved speed is signed, and a value below the limit is the harder fall. It doubles
        // the scorch mark from 1.5 to 3 and raises the push from 1.25 to 7.5.
        const bool hard = c->body.savedFallSpeed < CREATURE_HARD_KNOCK_LANDING;
        const VuVec origin = CreatureBodyOrigin(c);
        if (g_creatureWorld.addScorchMark)
            g_creatureWorld.addScorchMark(&origin, c->heading, hard ? 3.0f : 1.5f, 0.0f);
        CreaturePfxLanding(hard, &c->groundPoint);
        if (g_creatureWorld.pushBodiesFrom)
            g_creatureWorld.pushBodiesFrom(&c->groundPoint, 15.0f, hard ? 7.5f : 1.25f, 1.0f, 0.5f);
    }
    // Reached on the ground whether or not there was a knock-back, so the airborne bit and the
    // climb cooldown are cleared then as well.
    c->flags &= ~CREATURE_KNOCK_BACK;
    c->body.flags &= ~PROXY_AIRBORNE;
    c->climbCooldown = 0.0f;
}

void CreatureAddTrailPoint(Creature* c, int index) {
    if (index < 0 || index >= CREATURE_EVENT_RECORDS || !g_shellFx.streakTrailAddPoint) return;
    CreatureEventRecord& s = c->events[index];
    if (!CreatureStampCurrent(s.stamp)) return;
    // The record's first two rows are the trail's edge points; its first
    // spare word keeps the trail's handle.
    const VuVec edges[2] = {VuVec(s.matrix.m[0], s.matrix.m[1], s.matrix.m[2]),
                            VuVec(s.matrix.m[4], s.matrix.m[5], s.matrix.m[6])};
    g_shellFx.streakTrailAddPoint(edges, 0.3f, 0x80808080u, &s.rest[0]);
}

void CreatureFootEffects(Creature* c) {
    // Time in the air does not use up the skid; it runs down only on the ground.
    if (c->skidTime > 0.0f && !CreatureIsAirborne(c)) c->skidTime -= GameFrameTime;
    const CharacterDef* d = c->characterDef;
    if (!d || d->skidEffectCount == 0) return;
    bool moving = false;
    if (RigidBody* b = c->body.rigidBody(); b && b->mass) moving = b->mass->linearVelocity.LengthSq() > 1.0f;
    if (!moving && !(c->flags & CREATURE_FEET_TOUCHED)) return;
    // The count comes from the definition, so it is capped at the size of the effect array.
    const u32 entries = d->skidEffectCount < CHARACTER_SKIDS ? d->skidEffectCount : CHARACTER_SKIDS;
    // Rays are dear: each creature probes its feet on one frame in five.
    const bool probe = ((g_creatureFrame + (u32)(uintptr_t)c) % 5) == 0;
    for (int i = 0; i < CREATURE_FEET; ++i) {
        if (!(c->flags & (1u << i))) continue;
        // Each foot has two bits, 1 << i and 8 << i, so foot 1 uses 0x2 and 0x10. A moving
        // creature needs only the first, while one standing still needs both.
        if (!moving && !(c->flags & (8u << i))) continue;
        const VuVec& foot = c->footPoints[i];
        // Between probes the foot keeps the surface found last, so effects can follow a surface
        // that is some frames old. The ray starts half a unit above the foot, so a foot slightly
        // sunk into the ground still finds it.
        if (probe) {
            const VuVec from(foot.x, foot.y + 0.5f, foot.z), down(0.0f, -1.0f, 0.0f);
            VuVec hit;
            u32 surface = 0;
            // A miss or an unset hook stores surface 0, which replaces the old surface and still
            // matches effects listed for 0.
            if (!g_creatureWorld.staticRay || !g_creatureWorld.staticRay(&from, &down, 2.0f, &hit, &surface))
                surface = 0;
            c->footSurfaces[i] = surface;
        }
        for (u32 e = 0; e < entries; ++e) {
            const SkidEffect& fx = d->skidEffects[e];
            if (fx.surface == c->footSurfaces[i]) CreaturePfxEmit(fx.effect, fx.parameter, &foot);
        }
    }
}

void CreatureScorchBelow(Creature* c) {
    if (!g_creatureWorld.addScorchMark || !g_creatureWorld.staticRay) return;
    const VuVec origin = CreatureBodyOrigin(c);
    const VuVec from(origin.x, origin.y + 1.0f, origin.z), down(0.0f, -1.0f, 0.0f);
    VuVec hit;
    u32 surface = 0;
    if (!g_creatureWorld.staticRay(&from, &down, 5.0f, &hit, &surface)) return;
    // The limit is squared: the ground has to be within half a unit of the body origin. A hit 0.4
    // away gives 0.16 and leaves a mark, one 0.6 away gives 0.36 and does not.
    if (hit.Sub(origin).LengthSq() < 0.25f) g_creatureWorld.addScorchMark(&origin, c->heading, 1.6f, 0.0f);
}

void CreatureLightSearch(Creature* c) {
    const RtlLightSet* set = static_cast<const RtlLightSet*>(LevelManagerLightSet());
    if (!set) return;
    const VuVec at = CreatureGetPosition(c);
    LightSearch(set, &c->lights, &at, nullptr, -1, 1.0f);
}

void CreatureHitScore(Creature* c, u8 scored) {
    // The clock is stamped before the tests, so hits that earn no points are recorded too.
    c->lastHitClock = CreatureGameClock();
    if (!scored || CreatureIsPlayer(c) || c == g_gameState.player || c->lastDamage == 0.0f) return;
    if (!(c->body.physObj.flags1 & PHYSOBJ_F1_SCORING)) return;
    g_gameState.AwardPoints(10, c->lastDamage, 1);
}

// The result is 1 only for hit types 21 to 26, and for them even when a weak hit starts no shake.
// Types 27 to 29 shake at any strength and 30 to 32 only when strong, yet both return 0.
u8 CreatureHitShake(Creature* c, u8 strong) {
    if (c->characterKind == KIND_ENERGY_DRONE) return 0;
    if (!(CreatureGetPhysObj(c)->flags1 & PHYSOBJ_F1_SCORING)) return 0;
    ShakeRecord* shake = g_shellFx.gameCameraShake ? g_shellFx.gameCameraShake() : nullptr;
    const s32 t = c->hitType;
    if (t >= 21 && t <= 26) {
        if (strong) CameraShakeStart(shake, SHAKE_AMOUNT_UNIT, 0.5f, 6.0f, 2.0f);
        return 1;
    }
    if (t >= 27 && t <= 29) CameraShakeStart(shake, SHAKE_AMOUNT_UNIT, 0.0f, 6.0f, 12.0f);
    else if (t >= 30 && t <= 32 && strong) CameraShakeStart(shake, SHAKE_AMOUNT_UNIT, 0.5f, 6.0f, 2.0f);
    return 0;
}

void CreatureAttachedVfx(CreatureVfxAttachList* list) {
    if (!list || !list->owner) return;
    Creature* c = list->owner;
    for (int i = 0; i < CREATURE_ATTACHED_VFX; ++i) {
        const u16 e = list->entries[i];
        if (e == CREATURE_ATTACHED_NONE) continue;
        // An entry packs the step in bits 0 to 5, the vehicle part flag in bit 6, the part in bits
        // 7 to 9 and the slot above them. 0x1500 is slot 5, part 2 and step 0.
        const s32 slot = e >> 10;
        const bool playing = slot < 40 && g_shellFx.vfxIsPlaying && g_shellFx.vfxIsPlaying(slot);
        // An effect that has ended frees its entry here, which also keeps the global count in
        // step. A slot out of range or an unset hook counts as ended.
        if (!playing) {
            list->entries[i] = CREATURE_ATTACHED_NONE;
            list->counters[i] = 0;
            if (g_creatureAttachedVfxCount > 0) --g_creatureAttachedVfxCount;
            continue;
        }
        ++list->counters[i];
        if (!g_creatureMountMatrix || !g_shellFx.vfxSetMatrix) continue;
        const s32 step = e & 0x3f, part = (e >> 7) & 0x7;
        VuMtx m;
        // Step 0 selects the weapon or vehicle part mount, so strike steps are stored one higher:
        // step 1 is not turned, and step 3 is turned by twice the step angle, 0x4000 at its
        // initial value.
        if (step != 0) {
            if (!g_creatureMountMatrix(c, CREATURE_MOUNT_STRIKE, 0, &m)) continue;
            VuMtx turn;
            VxMtxSetRotateZ(&turn, (VxAngle)((step - 1) * g_creatureAttachStepAngle));
            m = turn.Mul(m);
            // Moves the effect ahead along the list's velocity: 10 units a second with a lead time
            // of 0.1 puts it 1 unit further on.
            const VuVec lead = list->velocity.Scale(list->leadTime);
            m.m[12] += lead.x, m.m[13] += lead.y, m.m[14] += lead.z;
        } else {
            const s32 k = c->characterKind;
            // Bit 6 counts only for these three kinds; for others the part is looked up on the
            // weapon mount.
            const bool vehiclePart = (e & 0x40) && (k == KIND_DRAXMOOR || k == KIND_VELKRYS || k == KIND_MURKAN);
            if (!g_creatureMountMatrix(c, vehiclePart ? CREATURE_MOUNT_VEHICLE_PART : CREATURE_MOUNT_WEAPON, part, &m))
                continue;
        }
        g_shellFx.vfxSetMatrix(slot, &m);
    }
}

void CreatureModeSound(Creature* c) {
    Request(AudioFindSound("veh_draxmoor_jet_afterburn_lp"));
    CreatureSpecialState& g = c->specialState;
    const u32 pick[4] = {0x1, 0x2, 0x4, 0x8};
    // Every pick bit is cleared, and the highest one set wins because later passes overwrite the
    // mode: 0x1 and 0x4 together give mode 2.
    for (u32 m = 0; m < 4; ++m) {
        if (g.requests & pick[m]) {
            g.requests &= ~pick[m];
            g.mode = m;
        }
    }
    // 0x20 alone switches to mode 4. With 0x10 it steps instead: 0 to 1, 1 to 2, 2 to 3, then 3
    // stays and 4 goes back to 0. 0x10 without 0x20 is left pending. Picks are applied first, so a
    // pick of 2 with a step ends in 3.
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
