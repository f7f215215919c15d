// The hit reactions (see creaturestep.h): every hurt reaches a creature
// through these entry points, which decide whether the hit counts, how much
// it does, whether the creature reacts, dies or only records it, and which
// message its AI receives.
#include <algorithm>
#include <cfloat>

#include "ai/airun.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/combat/creaturedamage.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/manager/creaturestep.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physpairs.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

// Takes a hit from its entry point to its outcome. CreaturePhysHit notes where an impact came
// from, gives damage in vehicle form straight to the vehicle's object, and otherwise calls
// CreatureHitReaction, as CreatureThrownLandingHit does. That reaction filters the damage, asks
// the hitResponse hook whether the hit counts, then takes energy, starts the death or sends the
// script its message. CreaturePhysNudge and CreatureTakeHit take no energy themselves. The steps
// share lastDamage and flyBackReason on the creature, which are written early and again once the
// hit is taken.
CreatureHitStateLinks g_creatureHitState = {};

namespace {

constexpr s32 kFlyBackInAir = 111;
constexpr s32 kPickedUpThrown = 88;
constexpr u32 kTempBlock = 0x800;
constexpr u32 kMissionHash = 0xcf081989u;
constexpr s8 kDeadGroup = 6;   // the collision group of a dying creature's geom

// Without a hook the answer is 1, which counts as a hit for kinds 1 to 4.
s32 Response(Creature* c, s32 kind) { return g_creatureHitState.hitResponse ? g_creatureHitState.hitResponse(c, kind) : 1; }

// A message the script has a state for runs that state at once, this
// frame; 1 when it had one.
bool Send(Creature* c, const char* message) {
    if (!aiGotoState(&c->ai, message)) return false;
    // Without an AI level the state has still changed, so the result stays true and HitMessages
    // sends no second message.
    if (AiLevel* level = CreatureAiLevel()) aiRunScript(level, &c->aiBody, &c->ai, &c->ai, GameFrameTime);
    return true;
}

// The hit messages; a script without the message's state hears nothing.
void HitMessages(Creature* c, s32 kind) {
    if (c->moveModeFlags & kTempBlock) return;
    const char* m = nullptr;
    if ((c->hitEventFlags & 0x1) && (kind == 1 || kind == 2)) m = "TakenHitPhysics";
    else if ((c->hitEventFlags & 0x2) && (kind == 3 || kind == 4)) m = "TakenHitMelee";
    const bool sent = m && Send(c, m);
    // The general message is a fallback: with bits 0x1 and 0x8 set, a hit of kind 1 sends
    // TakenHitPhysics, and TakenHit only if the script has no state for that.
    if (!sent && (c->hitEventFlags & 0x8)) Send(c, "TakenHit");
}

// A creature that dies no longer meets the player's body, nor anything of
// the world's dead-creature group.
void StopMeetingPlayer(Creature* c) {
    RigidBody* own = c->body.rigidBody();
    const Creature* p = g_gameState.player;
    RigidBody* player = p ? p->body.rigidBody() : nullptr;
    if (own && player) PhysIgnoreCollision(own, player);
    if (own && own->geom) own->geom->group = kDeadGroup;
}

// Feeds the counters that CreatureCombatMemoryStep runs down each step. A hit without damage still
// adds 1 to the threat, up to 15.
void CountHit(Creature* c, f32 damage, s32 kind) {
    // meleePartner is a short gate: after a melee hit it holds 0.6, and until it has run down to
    // exactly 0 further melee hits leave meleeCount alone. The exact comparison works because
    // Decay stops at 0.
    if ((kind == 3 || kind == 4) && c->meleePartner == 0.0f && damage > 0.0f) {
        c->meleeCount += 4.0f;
        c->meleePartner += 0.6f;
    }
    if ((kind == 1 || kind == 2) && damage > 0.0f) c->physicsScore += 1.3f;
    c->threat = std::min(c->threat + 1.0f, 15.0f);
}

}  // namespace

void CreatureHitReaction(Creature* c, f32 damage, s32 kind, const VuVec& source) {
    // The damage shows where it struck, also for a hit that is then ignored.
    CreatureMarkDamageAt(c, source, damage);
    if (c->hitImmuneTime > 0.0f) return;
    PhysObj* active = CreatureGetPhysObj(c);
    if (kind == 3 && active && active->scalars.IsMeleeImmune()) return;
    if (kind == 4 && active && active->scalars.IsMeleeWeaponImmune()) return;
    // The raw damage is stored first because the mid-air death test below reads it; a hit that is
    // taken replaces it with the filtered amount.
    c->lastDamage = damage;
    c->flyBackReason = kind;
    f32 d = damage;
    CreatureFilterHit(c, &d);
    d *= CreatureDamageFactor(c);
    CreatureRoundMeleeDamage(c, &d);
    // Kept from before the clamp, so that the mission rule below can still tell that the hit had
    // damage when the clamp has lowered it.
    const f32 beforeClamp = d;
    CreatureClampToMinEnergy(c, &d);
    const u32 mode = g_gameState.flags.load() & 0x1c00000u;
    if (mode == 0x1000000u && g_gameState.missionWord == kMissionHash && beforeClamp > 0.0f) d = 1.0f;
    const bool player = c == g_gameState.player;
    if (player) {
        // The player's hit is only emptied of damage here, not dropped: it still goes through the
        // response, the counters and the clocks.
        if (c->hurtFeedbackTime > 0.0f || g_gameState.playerSwitchOff) d = 0.0f;
        c->damageThisFrame += d;
    }
    bool airDeath = false;
    if (CreatureRecoilAnim(c) == kFlyBackInAir) {
        if (c->requestedAnim != kPickedUpThrown && CreatureGetEnergy(c) - c->lastDamage <= 1.0f) airDeath = true;
        if (c->hitImmuneTime != FLT_MAX) c->hitImmuneTime = 0.5f;
    }
    if (g_creatureHitState.onHit) g_creatureHitState.onHit(c, kind, 0);
    bool taken = false;
    // This kind skips the response hook, the damage tally and the score, but still loses energy
    // below.
    if (c->characterKind == KIND_WRENLOCK_TURRET) {
        taken = true;
    } else if (kind == 0) {
        CreatureHitScore(c, 1);
        taken = true;
    } else if (kind == 1 || kind == 2) {
        const s32 r = Response(c, kind);
        // Physical hits count on answer 1 or 3, melee hits on 1 alone.
        if (r == 1 || r == 3) {
            CreatureAddDamage(c, d);
            CreatureHitScore(c, 1);
            if (c->flags & CREATURE_VEHICLE_FORM) c->hitSlowTime = std::min(c->hitSlowTime + 1.0f, 5.0f);
            taken = true;
        }
    } else if ((kind == 3 || kind == 4) && Response(c, kind) == 1) {
        CreatureAddDamage(c, d);
        CreatureHitScore(c, 1);
        taken = true;
    }
    if (!taken) {
        // A refused hit is merely recorded while the creature has more energy than the damage.
        // With energy 50 and damage 20 it ends here; with energy 20 it goes on and is fatal.
        if (CreatureGetEnergy(c) > d) {
            CountHit(c, 0.0f, kind);
            return;
        }
    }
    c->lastHitClock = CreatureGameClock();
    if (player) g_gameState.playerLastHitTime = CreatureGameClock();
    c->lastDamage = d;
    c->flyBackReason = kind;
    CountHit(c, d, kind);
    // Death comes at 1, not 0: energy 30 and damage 29 leave 1, so the creature dies.
    if (CreatureGetEnergy(c) - c->lastDamage <= 1.0f) {
        if (active) active->SetEnergy(1.0f);
        c->lastDamage = 1.0f;
        c->flyBackReason = kind;
        // A creature struck down in its mid-air fly-back is left at energy 1 without entering the
        // die state here.
        if (airDeath) {
            CreatureHitShake(c, 0);
            return;
        }
        CreatureSetState(c, CREATURE_STATE_DIE, nullptr);
        if (!player) {
            CreatureHitShake(c, 1);
            StopMeetingPlayer(c);
        }
        return;
    }
    if (active) active->SetEnergy(active->energy - c->lastDamage);
    if (player && active && active->energy < 0.0f) active->SetEnergy(0.0f);
    if (!c->dormant && CreatureGetEnergy(c) <= 0.0f) {
        if (c->flags & CREATURE_VEHICLE_FORM) c->hitSlowTime = 0.0f;
        c->flags2 |= CREATURE_DEAD;
        return;
    }
    HitMessages(c, kind);
    // Zero means not yet noted, so the clock keeps the first moment energy was seen below a
    // quarter.
    if (CreatureGetEnergyFraction(c) < 0.25f && c->lowEnergyTime == 0.0f) c->lowEnergyTime = CreatureGameClock();
}

void CreaturePhysHit(Creature* c, f32 damage, s32 kind, const VuVec& source, s32 impactType, s32 hitLevel,
                     s32 hitterSizeClass, const s32* requestKind) {
    damage = damage < 0.0f ? -damage : damage;
    if (c->characterKind == KIND_NONE) return;
    // An immune creature loses nothing, but the hit still raises its threat.
    if (c->hitImmuneTime > 0.0f) {
        CountHit(c, 0.0f, kind);
        return;
    }
    PhysObj* active = CreatureGetPhysObj(c);
    const VuVec hitPoint = active ? active->hitPoint : CreatureGetPosition(c);
    // In vehicle form the energy comes off the vehicle's object directly, so none of the filters,
    // death steps or messages of CreatureHitReaction apply.
    if ((c->flags & CREATURE_HAS_VEHICLE_FORM) && (c->flags & CREATURE_VEHICLE_FORM)) {
        if (c == g_gameState.player) g_gameState.playerLastHitTime = CreatureGameClock();
        c->hitterPosition = hitPoint;
        CreatureSetTargetPoint(c, hitPoint);
        const VehicleForm* f = CreatureGetVehicleForm(c);
        if (PhysObj* o = f ? f->GetPhysObj() : nullptr) o->SetEnergy(o->energy - damage);
        return;
    }
    c->hitType = impactType;
    // Only a stronger hit replaces the level, and the size class changes with it so that both
    // describe the same hit.
    if (hitLevel > c->hitLevel) c->hitLevel = hitLevel, c->hitterSizeClass = hitterSizeClass;
    if (damage > 0.0f) {
        c->hitterPosition = hitPoint;
        CreatureSetTargetPoint(c, hitPoint);
        CreatureHitReaction(c, damage, kind, source);
        // Tested after the reaction, because filtering can bring the damage down to 0.
        if (c->lastDamage > 0.0f && requestKind && *requestKind == 1) c->flags3 |= 0x20000000u;
    }
}

void CreaturePhysNudge(Creature* c, s32 kind, const VuVec& source, s32 impactType, s32 hitLevel) {
    (void)source;
    if (c->characterKind == KIND_NONE) return;
    if (g_creatureHitState.onHit) g_creatureHitState.onHit(c, kind, 1);
    c->hitType = impactType;
    if (hitLevel > c->hitLevel) c->hitLevel = hitLevel;
    CreatureFilterNoDamageHit(c);
    HitMessages(c, kind);
}

void CreatureTakeHit(Creature* c, const VuVec& hitPoint) {
    c->lastHitClock = CreatureGameClock();
    if (c->impactScalars().IsRangedImmune()) {
        c->missionSettings.transformMeter =
            std::min(c->missionSettings.transformMeter + 1.0f, c->missionSettings.transformMeterFull);
        CreatureShieldFlash(c, &hitPoint);
    }
    if (!(c->moveModeFlags & kTempBlock) && (c->hitEventFlags & 0x4)) Send(c, "TakenHitReflect");
}

void CreatureThrownLandingHit(Creature* c, f32 damage) {
    // For these two kinds the cap comes before the scaling, so a landing does at most 100: a
    // damage of 3 becomes 1, then 100.
    if (c->characterKind == 24 || c->characterKind == 25) damage = std::min(damage, 1.0f);
    const f32 d = damage * 100.0f;
    c->hitType = 38;
    if (PhysObj* o = CreatureGetPhysObj(c)) o->lastDamage = d;
    CreatureHitReaction(c, d, 1, CreatureGetPosition(c));
}
