// Damage filters, kill awards and damage locators (creaturedamage.h).
//
// A filter never raises the damage it is given, except for the kinds that
// take the damage their physics object recorded for the hit in its place.
#include "game/creatures/combat/creaturedamage.h"

#include <cfloat>
#include <cmath>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/held/creaturesense.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "pc/audio.h"
#include "vx2api/vxmath/vxtrig.h"

// Decides what a hit does to a creature, and what its death pays and shows. CreatureFilterDamage
// picks a filter by character kind; the filter rewrites the damage together with the creature's
// hitType and hitLevel, and the shared steps after it work on those rewritten values. Awards and
// death effects are guarded by bits in flags3 so that repeated calls act once. The locator
// functions find the damage point nearest a hit and keep the strongest level seen there. The three
// function links here start out null and are checked before use.
CreatureDamageEffectsOps g_creatureDamageEffects = {};
CreatureWheelFunc g_creatureWheel = nullptr;
CreatureModeOffsetFunc g_creatureModeOffset = nullptr;

namespace {

bool PlayerControlled(const Creature* c) { return (c->flags2 & CREATURE_BEHAVIOUR_PLAYER) != 0; }

bool Between(s32 v, s32 lo, s32 hi) { return v >= lo && v <= hi; }

// The kinds that use this drop the caller's damage for the recorded one; they must have a physics
// object, as the pointer is not checked.
f32 Recorded(Creature* c) { return CreatureGetPhysObj(c)->damageThisFrame; }

void ShieldFlash(Creature* c) {
    if (!(c->flags3 & CREATURE_NO_SHIELD)) c->shieldFlash[0] = 1.0f;
}

// Clearing the type matters as much as the damage: the later steps of CreatureFilterDamage test
// hitType, and 0 matches none of their cases.
void Ignore(Creature* c, f32* damage) {
    *damage = 0.0f;
    c->hitType = 0;
    c->hitLevel = 0;
}

void FilterKindSeven(Creature* c, f32* damage) {
    CreatureSpecialState& g = c->specialState;
    // Stamped before the player check, so hits on a player-controlled creature are timed too
    // although their damage passes unchanged.
    g.lastHitTime = CreatureGameClock();
    if (PlayerControlled(c)) return;
    const s32 t = c->hitType;
    switch (g.mode) {
    case 0:
        Ignore(c, damage);
        ShieldFlash(c);
        break;
    case 1:
        if (!(g.options & 0x1)) {
            // Without option 0x1 a hit is ignored only while the block pose is held; otherwise it
            // goes through in full.
            if (c->flags4 & CREATURE_POSE_BLOCK_HELD) Ignore(c, damage);
        } else if (t == 5 || t == 6 || t == 28 || t == 29 || t == 34 || t == 35 ||
                   (Between(t, 21, 26) && (c->specialStateFlags2 & 0x4))) {
            *damage = 0.0f;
            // These types do no damage but keep their hitType and get level 2, so the hit still
            // registers, and a request is left with a time of 0.5. Types 21 to 26 count only while
            // bit 0x4 of specialStateFlags2 is set.
            c->hitLevel = 2;
            g.pendingTime = 0.5f;
            g.requests |= 0x2;
        } else {
            Ignore(c, damage);
        }
        break;
    case 2: {
        // Energy may not fall below the recorded value less the allowance. With 500 recorded and
        // an allowance of 1 the floor is 400: at energy 450 a hit of 80 is cut to 50, and at 380
        // the remainder is negative, so the hit does nothing.
        const f32 floor = g.recordedEnergy - CreatureGuardAllowance(c) * 100.0f;
        const f32 most = CreatureGetEnergy(c) - floor;
        if (*damage > most) *damage = most > 0.0f ? most : 0.0f;
        break;
    }
    default:
        break;
    }
}

void FilterKindTen(Creature* c, f32* damage) {
    if (PlayerControlled(c) && c->hitType == 14) c->hitLevel = 3;
    if (!PlayerControlled(c) && (c->flags & CREATURE_VEHICLE_FORM)) Ignore(c, damage);
    // Runs after the ignore above, which leaves type 0 and so never matches here. A level of 3 or
    // more drops to 1, not to 2.
    if (Between(c->hitType, 4, 6) && c->hitLevel >= 3) c->hitLevel = 1;
}

// The type picks both the damage and the next mode: 4 to 6 and 27 to 29 take the recorded damage
// and set mode 3, 21 to 26 are shielded and set mode 2. Any other type takes the recorded damage
// and leaves mode and level alone.
void FilterTurret(Creature* c, f32* damage) {
    CreatureSpecialState& g = c->specialState;
    const s32 t = c->hitType;
    if (Between(t, 4, 6) || Between(t, 27, 29)) {
        *damage = Recorded(c);
        c->hitLevel = 0;
        g.mode = 3;
    } else if (Between(t, 21, 26)) {
        ShieldFlash(c);
        *damage = 0.0f;
        c->hitLevel = 0;
        g.mode = 2;
    } else {
        *damage = Recorded(c);
    }
}

void FilterKindTwentyTwo(Creature* c, f32* damage) {
    CreatureSpecialState& g = c->specialState;
    g.lastHitTime = CreatureGameClock();
    const s32 t = c->hitType;
    const bool heavy = t == 5 || t == 6 || t == 28 || t == 29 || t == 34 || t == 35;
    switch (g.mode) {
    case 0:
        // Only caps the level; levels 0 to 2 stay as they came.
        if (c->hitLevel > 2) c->hitLevel = 2;
        *damage = Recorded(c);
        break;
    case 1:
        c->hitLevel = 0;
        *damage = 0.0f;
        // A heavy hit does no damage itself but opens the creature: mode 0 lets the next hit take
        // its recorded damage. The field holds an energy fraction here, while FilterKindSeven uses
        // it as an energy amount.
        if (heavy) {
            g.recordedEnergy = CreatureGetEnergyFraction(c);
            g.mode = 0;
            c->hitLevel = 2;
        }
        break;
    case 2:
        c->hitLevel = 0;
        *damage = 0.0f;
        // Each hit in this mode sets the value back to 0.
        g.flagOrTime = 0.0f;
        break;
    case 3:
        c->hitLevel = 0;
        if (Between(t, 21, 32) || t == 34 || t == 35) {
            // The comparison is strict, so a value of exactly 0.5 does not drop the guard. The hit
            // that drops it does no damage itself, but leaves level 2, or 3 for types 30 to 32.
            if (g.flagOrTime > 0.5f) {
                c->moveModeFlags |= CREATURE_MOVE_GUARD_DROPPED;
                g.mode = 0;
                g.flagOrTime = 0.0f;
                *damage = 0.0f;
                c->hitLevel = Between(t, 30, 32) ? 3 : 2;
            }
        } else {
            *damage = 0.0f;
        }
        break;
    default:
        c->hitLevel = 0;
        *damage = 0.0f;
        break;
    }
}

struct RecoilAward {
    s32 slot, points;
    f32 height;
};
// Searched by slot number, so the order of the rows does not matter; a slot without a row pays
// nothing.
constexpr RecoilAward kRecoilAwards[] = {
    {29, 250, 0.0f},   {33, 50, 5.0f},   {36, 100, 5.0f},  {39, 150, 5.0f},  {111, 150, 5.0f},
    {112, 150, 5.0f},  {113, 150, 5.0f}, {116, 150, 5.0f}, {42, 200, 5.0f},
};

}  // namespace

void CreatureFilterDamage(Creature* c, f32* damage) {
    if (!c || !damage) return;
    // Must come before the filters: a comparison with a NaN is false, so a cap such as the one in
    // FilterKindSeven would let it through.
    if (!std::isfinite(*damage)) *damage = 0.0f;
    switch (c->characterKind) {
    case 1: case 2: case 3: case 4: case 8: case 9: case 11: case 14: case 15: case 17:
    case 24: case 25: case 28: case 29: case 30: case 31:
        CreatureFilterHit(c, damage);
        break;
    case KIND_CORVATH:
        FilterKindSeven(c, damage);
        break;
    case KIND_MURKAN:
        FilterKindTen(c, damage);
        break;
    case KIND_WRENLOCK_TURRET:
        FilterTurret(c, damage);
        break;
    case 18: case 19: case 20: case 21: case 26: case 27:
        *damage = Recorded(c);
        break;
    case 22: case 23:
        FilterKindTwentyTwo(c, damage);
        break;
    default:
        break;
    }
    // Comes after the kind's filter because that may have changed hitType; the bits are cleared
    // for the type that is left.
    CreatureClearReactionBits(c, (u32)c->hitType);
    // Holds for every kind, even after a filter put recorded damage in; hitLevel is kept, so the
    // hit can still show.
    if (Between(c->hitType, 30, 32)) *damage = 0.0f;
    if (c->hitType == 37 && (c->flags4 & CREATURE_POSE_BLOCKING)) {
        *damage = 0.0f;
        c->hitLevel = 0;
        const VuVec from = CreatureGetPhysObj(c)->hitPoint;
        VuVec away = CreatureGetPosition(c).Sub(from);
        const f32 l = away.Length();
        // Scales the push to length 2 whatever the distance: an offset of (3, 0, 4) has length 5
        // and becomes (1.2, 0, 1.6). When both points coincide there is no direction, and the
        // check avoids a division by zero.
        if (l > 0.0f) away.ScaleAssign(2.0f / l);
        CreatureAddVelocity(c, away, 1, 1.0f);
    }
}

void CreatureFilterNoDamageHit(Creature* c) {
    if (!c) return;
    if (c->characterKind == KIND_CORVATH) {
        c->specialState.lastHitTime = CreatureGameClock();
        // Mirrors mode 0 of FilterKindSeven for hits that never reach the damage filter, so the
        // shield answers them in the same way.
        if (!PlayerControlled(c) && c->specialState.mode == 0) {
            ShieldFlash(c);
            c->hitType = 0;
            c->hitLevel = 0;
        }
    }
    CreatureClearReactionBits(c, (u32)c->hitType);
}

s32 CreatureRecoilPoints(s32 slot) {
    for (const RecoilAward& a : kRecoilAwards)
        if (a.slot == slot) return a.points;
    return 0;
}

void CreatureAwardRecoilPoints(s32 slot, Creature* c) {
    if (!c || PlayerControlled(c) || !(c->flags3 & CREATURE_RECOIL_AWARD_DUE)) return;
    const s32 points = CreatureRecoilPoints(slot);
    // Leaves before the due bit is cleared, so a slot that pays nothing does not use up the award
    // and a later one can still earn it.
    if (!points) return;
    c->flags3 &= ~CREATURE_RECOIL_AWARD_DUE;
    g_gameState.AwardPoints(10, (f32)points, 1);
}

void CreatureKillNow(Creature* c) {
    if (!c) return;
    // Only a player-controlled creature has its energy emptied here; any other is just marked as
    // down.
    if (PlayerControlled(c)) CreatureGetPhysObj(c)->SetEnergy(0.0f);
    CreatureAwardRecoilPoints(ANIM_SLOT_DEATH1, c);
    c->flags2 |= CREATURE_DOWN;
}

void CreatureDeathVfx(Creature* c) {
    if (!c || (c->flags3 & CREATURE_DEATH_VFX_DONE)) return;
    const CharacterDef* d = c->characterDef;
    if (!d) return;
    // Stands for a finished animation, so a creature without a usable death animation does not
    // wait for a phase that would never advance.
    f32 progress = 1.0f;
    const s32 slot = c->animRequest.requestedAnim;
    if (c->animInstance && slot > 0 && slot < CHARACTER_ANIM_SLOTS &&
        (d->animSlots[slot] & 0xFFFF) != CHARACTER_SLOT_NONE)
        progress = c->animInstance->current.phase;
    // Returns with the done bit still clear, so the caller has to keep calling until the animation
    // reaches the effect's time.
    if (progress < d->deathVfxTime) return;
    if (d->deathVfx != CREATURE_DEATH_VFX_NONE) {
        VuVec at = CreatureBodyOrigin(c);
        VuVec local;
        if (c->characterKind != KIND_ENERGY_DRONE && g_creatureModeOffset && g_creatureModeOffset(c, &local)) {
            // The offset of the instance of its current mode, turned by the heading.
            VuVec turned;
            VxVecRotateY(&turned, &local, (VxAngle)c->heading);
            at.AddAssign(turned);
        }
        VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), d->deathVfx, &at);
        const f32 p[3] = {at.x, at.y, at.z};
        AudioPlayNameAt("expl_md", p);
    }
    // Outside the effect's condition: a character with no death effect still drops its pickups,
    // and the bit set next stops a second drop.
    CreatureDropPickups(c);
    c->flags3 |= CREATURE_DEATH_VFX_DONE;
}

bool CreatureWheelPoint(Creature* c, s32 wheel, VuVec* out) {
    if (!c || !out) return false;
    // Without a wheel answer the vehicle form's own position stands in, so false means bad
    // arguments or no vehicle form.
    if (g_creatureWheel && g_creatureWheel(c, wheel, out)) return true;
    const VehicleForm* f = CreatureGetVehicleForm(c);
    if (!f) return false;
    *out = f->GetPosition();
    return true;
}

bool CreatureLocatorPoint(Creature* c, s32 locator, VuVec* out) {
    const CharacterDef* d = c ? c->characterDef : nullptr;
    if (!d || !d->damageEffects || !g_creatureDamageEffects.locatorJoint || !out) return false;
    VuVec local;
    if (!g_creatureDamageEffects.locatorJoint(c, d->damageEffects, locator, &local)) return false;
    VuVec turned;
    VxVecRotateY(&turned, &local, (VxAngle)c->heading);
    const VuVec ctrl = c->body.GetPosition();
    const VuVec origin = CreatureBodyOrigin(c);
    *out = ctrl.Add(turned);
    // Takes x and z from the body's position but measures height from the body origin. With the
    // body at 3, the origin at 1 and an offset of 0.5, 3.5 less 2 gives 1.5, which is the origin
    // plus the offset.
    out->y -= ctrl.y - origin.y;
    return true;
}

void CreatureMarkDamageAt(Creature* c, const VuVec& point, f32 value) {
    if (!c || !c->characterDef || c->characterDef->loadState != CHARACTER_LOADED) return;
    // Comes before the value is checked, so a hit of value 0 still flashes the shield.
    if (c->flags3 & CREATURE_SHIELD_ON_HITS) CreatureShieldFlash(c, &point);
    const void* block = c->characterDef->damageEffects;
    const CreatureDamageEffectsOps& ops = g_creatureDamageEffects;
    if (value == 0.0f || !std::isfinite(value) || !block || !ops.locatorCount || !ops.effectFor || !ops.levelFor ||
        !ops.valueFor)
        return;
    const bool vehicle = (c->flags & CREATURE_VEHICLE_FORM) != 0;
    // In its vehicle form the locators are the form's wheels.
    const s32 count = vehicle ? CreatureCacheWheelCount(c) : ops.locatorCount(block);
    s32 nearest = -1;
    f32 best = FLT_MAX;
    // The count comes from data or from the form, so it is also held to the fixed number of
    // locators of that form.
    for (s32 i = 0; i < count && i < (vehicle ? CREATURE_WHEEL_LOCATORS : CREATURE_LOCATORS); ++i) {
        VuVec p;
        // A locator whose point cannot be found is passed over; if that happens to all of them,
        // nothing is marked.
        if (!(vehicle ? CreatureWheelPoint(c, i, &p) : CreatureLocatorPoint(c, i, &p))) continue;
        const f32 dd = p.Sub(point).LengthSq();
        // Squared distances order the same as true ones and save the root; on a tie the lower
        // index wins.
        if (dd < best) {
            best = dd;
            nearest = i;
        }
    }
    if (nearest < 0) return;
    CreatureLocatorState& s = vehicle ? c->wheelLocators[nearest] : c->locators[nearest];
    s.effect = ops.effectFor(block, vehicle, value);
    const f32 level = ops.levelFor(block, s.effect, value);
    // Level and value only ever rise: with a peak of 0.6 a hit of level 0.4 changes neither, while
    // 0.8 becomes both level and peak.
    if (level > s.peak) {
        s.level = s.peak = level;
        s.value = ops.valueFor(block, s.effect);
    }
}
