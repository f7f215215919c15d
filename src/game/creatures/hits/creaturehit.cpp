// Hits, damage and death (creaturehit.h).
#include "game/creatures/hits/creaturehit.h"

#include <algorithm>
#include <cmath>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creaturemove.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Two values matter here: 0 gives KIND_GRUNDEL and KIND_HACKMAW weight class 3 in the damage
// preset, and 5 doubles the guard allowance of KIND_SENTRAX.
s32 g_creatureMissionContextType = -1;
// While null, no creature found in a radius is turned away.
CreatureCanBeHitFunc g_creatureCanBeHit = nullptr;
// While null, CreatureResolveHit judges by the requested animation instead.
CreatureAnimPlayingFunc g_creatureAnimPlaying = nullptr;
// Chances of a health pickup with the player's energy below 0.33, below 0.66 and above that. The
// first also switches the whole rule: at zero the other two are not looked at.
f32 g_creatureHealthDropChance[3] = {0.0f, 0.0f, 0.0f};

namespace {

constexpr f32 kHitPending = 0.001f;

bool IsPlayer(const Creature* c) { return c->notPlayer == 0 || CreatureIsPlayer(c); }

bool Between(s32 v, s32 lo, s32 hi) { return v >= lo && v <= hi; }

// Does not clamp to the nearest size: a value outside 1 to 5 becomes 0, which the factor functions
// take as unknown.
s32 ClampSize(s32 s) { return (s >= 1 && s <= 5) ? s : 0; }

f32 Round2(f32 v) { return std::floor(v * 100.0f + 0.5f) / 100.0f; }

f32 Energy(Creature* c) { return CreatureGetEnergy(c); }

// The damage the active record took for this hit: the guard and some kinds
// take it in place of the pending damage.
f32 RecordedDamage(Creature* c) { return CreatureGetPhysObj(c)->damageThisFrame; }

// Counted in hundreds of energy: an allowance of 3 lets a creature lose 300 after its guard breaks
// before the guard stops further damage.
s32 GuardAllowance(const Creature* c) {
    if (c->characterKind == KIND_CORVATH) return 9;
    if (c->characterKind == KIND_SENTRAX && g_creatureMissionContextType == 5) return 6;
    return 3;
}

bool IsLarge(const Creature* c) { return c->characterDef && c->characterDef->size == SIZE_LARGE; }

// Replaces the class bits and keeps the other flags. The class must fit in two bits, 0 to 3, and a
// null record is accepted because FormRecord may return one.
void SetWeightClass(PhysObj* o, u8 cls) {
    if (o) o->flags3 = (u8)((o->flags3 & ~PHYSOBJ_F3_WEIGHT_CLASS) | (cls << 6));
}

// Null when the creature has no vehicle form or the form can't be found, so callers test the
// result.
PhysObj* FormRecord(Creature* c) {
    if (!(c->flags & CREATURE_HAS_VEHICLE_FORM)) return nullptr;
    const VehicleForm* f = CreatureGetVehicleForm(c);
    return f ? f->GetPhysObj() : nullptr;
}

}  // namespace

f32 CreatureGameClock() { return g_levelState.levelTime; }

// Ranks the recoil slots by strength, so that two hits can be compared. Other slots rank 0 and
// can't register a recoil.
s32 CreatureRecoilLevel(s32 slot) {
    switch (slot) {
    case ANIM_SLOT_RECOIL1: return 1;
    case ANIM_SLOT_RECOIL2: return 2;
    case ANIM_SLOT_RECOILVERYHARD:
    case ANIM_SLOT_FLYBACKINAIR: return 3;
    default: return 0;
    }
}

// The strongest recoil wins. An equal or weaker one changes nothing, not even the timer, so a run
// of light hits can't put off a heavy one through this function.
void CreatureRegisterRecoil(Creature* c, s32 slot) {
    const s32 level = CreatureRecoilLevel(slot);
    if (level > c->hitLevel) {
        c->hitLevel = level;
        c->hitTime = GameFrameTime + kHitPending;
    }
}

// Damage adds up until the hit resolves. The timer restarts before the checks, so a hit whose
// damage is dropped still counts as pending.
void CreatureAddDamage(Creature* c, f32 damage) {
    c->hitTime = GameFrameTime + kHitPending;
    // One NaN or infinity in the sum would spoil the damage added after it.
    if (!std::isfinite(damage)) return;
    if (IsPlayer(c)) {
        const ImpactDef* d = GetImpactDef((u32)c->hitType);
        if (d && (d->flags & IMPACT_DEF_NO_PLAYER_RECOIL)) return;
    }
    c->damageTaken += damage;
}

// Maps the pending level to an animation through the character's own table, so the same blow can
// look different on two robots. Impact type 36 overrides the table with the fly-back, and
// CHARACTER_ANIM_SLOTS stands for no animation.
s32 CreatureRecoilAnim(const Creature* c) {
    s32 cls = 0;
    if (c->characterDef && c->hitLevel >= 0 && c->hitLevel < CHARACTER_RECOIL_TYPES) {
        cls = c->characterDef->recoilTypes[c->hitLevel];
    }
    if (c->hitType == 36) cls = 3;
    switch (cls) {
    case 1: return ANIM_SLOT_RECOIL1;
    case 2: return ANIM_SLOT_RECOIL2;
    case 3:
    case 4: return ANIM_SLOT_FLYBACKINAIR;
    default: return CHARACTER_ANIM_SLOTS;
    }
}

// The first argument is the hitter's size, the second the size of the one hit. Hitter 3 against 1
// gives 1 + 0.5 * 2 = 2, the reverse gives 1 / 2 = 0.5, and 1 against 2 gives 0.67 after rounding.
// An unknown size on either side is neutral.
f32 CreatureSizeDamageFactor(s32 r, s32 c) {
    r = ClampSize(r);
    c = ClampSize(c);
    if (!r || !c) return 1.0f;
    return Round2(r >= c ? 1.0f + 0.5f * (f32)(r - c) : 1.0f / (1.0f + 0.5f * (f32)(c - r)));
}

// The same shape with a gentler step and no rounding: 5 against 1 gives 1.4, the reverse about
// 0.71.
f32 CreatureSizeKnockBackFactor(s32 r, s32 c) {
    r = ClampSize(r);
    c = ClampSize(c);
    if (!r || !c) return 1.0f;
    return r >= c ? 1.0f + 0.1f * (f32)(r - c) : 1.0f / (1.0f + 0.1f * (f32)(c - r));
}

// For the player the factor is capped at 1: a larger hitter adds nothing, while a smaller one
// still does less.
f32 CreatureDamageFactor(const Creature* c) {
    const f32 f = CreatureSizeDamageFactor(c->hitterSizeClass, c->sizeClass);
    return IsPlayer(c) ? std::min(f, 1.0f) : f;
}

// Unlike the damage factor this has no cap for the player, so a larger hitter does push the player
// further.
f32 CreatureKnockBackFactor(const Creature* c) {
    return CreatureSizeKnockBackFactor(c->hitterSizeClass, c->sizeClass);
}

// Size class 0 makes both size factors neutral until the next hitter is recorded. The impact type
// is left alone.
static void ClearHitter(Creature* c) {
    c->hitterPosition = VuVec(0.0f, 0.0f, 0.0f);
    c->hitterSizeClass = 0;
    c->flags &= ~CREATURE_HITS_NO_PUSH;
}

// Counts down the pending hit and, when the time is up, turns it into a fly-back with a push.
// Vehicle forms and KIND_WRENLOCK_TURRET skip this entirely, and a climbing creature drops the
// hit, so it is not thrown off the wall later.
void CreatureResolveHit(Creature* c) {
    if ((c->flags & CREATURE_VEHICLE_FORM) || c->characterKind == KIND_WRENLOCK_TURRET) return;
    if (CreatureIsClimbing(c)) {
        c->hitTime = 0.0f;
        ClearHitter(c);
        c->damageTaken = 0.0f;
        c->hitLevel = 0;
        return;
    }
    // Zero means nothing is pending; without this return the steps below would run on each call.
    if (c->hitTime <= 0.0f) return;
    c->hitTime = std::max(c->hitTime - GameFrameTime, 0.0f);
    if (c->hitTime > 0.0f) return;
    if (c->hitLevel != 0) {
        // In the air a light recoil becomes the strongest level, whatever the blow was.
        if (CreatureIsAirborne(c)) c->hitLevel = 3;
        c->lastDamage = c->damageTaken;
        c->flyBackReason = 2;
        // What it plays now: the fly-back's entry asks for its own animation.
        const bool recovering = g_creatureAnimPlaying ? g_creatureAnimPlaying(c, ANIM_SLOT_FLYBACKRECOVER)
                                                    : c->requestedAnim == ANIM_SLOT_FLYBACKRECOVER;
        // The pending damage and level are cleared after the state change, so that the fly-back's
        // entry can still find them. The animation test has to come first, since that entry
        // requests another animation.
        CreatureSetState(c, CREATURE_STATE_FLY_BACK, nullptr);
        c->damageTaken = 0.0f;
        c->hitLevel = 0;
        // The push away from the hitter, by the character's knock-back entry
        // for the impact type.
        const CharacterDef* def = c->characterDef;
        // Type 0 means no impact, and the upper bound keeps the lookup inside the character's
        // table.
        if (c->hitType > 0 && c->hitType < CHARACTER_IMPACT_CLASSES && def) {
            const ImpactVelocity& e = def->impactVelocities[c->hitType];
            if (std::isfinite(e.speed) && std::isfinite(e.lift) && e.speed > 0.0f) {
                const VuVec o = CreatureBodyOrigin(c);
                // The angle runs from the hitter to the body, so the creature faces away from the
                // blow. With the body at x = 5 and the hitter at x = 2 on the same z it points
                // along +x, and the sine and cosine below turn it back into that direction.
                c->heading = (u16)VxAngAtan2(o.x - c->hitterPosition.x, o.z - c->hitterPosition.z);
                c->headingTarget = c->heading;
                VuVec dir(VxAngSin((VxAngle)c->heading), e.lift, VxAngCos((VxAngle)c->heading));
                f32 speed = CreatureKnockBackFactor(c) * e.speed * CreatureGetPhysObj(c)->ClassScale();
                // A creature hit while getting up flies at twice the speed, kept between 10 and
                // 20: a speed of 3 becomes 10, 7 becomes 14 and 15 becomes 20.
                if (recovering) speed = std::clamp(2.0f * speed, 10.0f, 20.0f);
                // The flag stops the push alone; the heading has already been turned.
                if (!(c->flags & CREATURE_HITS_NO_PUSH)) CreatureImpulse(c, dir, speed, 0.001f);
            }
        }
    }
    ClearHitter(c);
}

// Melee damage goes up to full hundreds, counted from 1: 100 stays 100, 101 becomes 200 and 250
// becomes 300. Damage of 1 or less is left as it is.
void CreatureRoundMeleeDamage(const Creature* c, f32* damage) {
    if (Between(c->hitType, 21, 32) && *damage > 1.0f) {
        *damage = (std::floor((*damage - 1.0f) / 100.0f) + 1.0f) * 100.0f;
    }
}

// The field holds a small number, not separate flags. Value 1 is cleared by impact types 1 to 35,
// value 2 by types 21 to 26, and other values stay.
void CreatureClearReactionBits(Creature* c, u32 type) {
    if (IsPlayer(c)) return;
    const u32 bits = (c->moveModeFlags & CREATURE_REACTION_BITS) >> 20;
    if ((bits == 2 && type >= 21 && type <= 26) || (bits == 1 && type >= 1 && type <= 35)) {
        c->moveModeFlags &= ~CREATURE_REACTION_BITS;
    }
}

// Starts from reset scalars, so a second call drops whatever was changed in between. Players keep
// the reset values; other kinds then get their immunities and some starting modes and guard flags.
void CreatureApplyDamagePreset(Creature* c) {
    ImpactScalars& s = c->impactScalars();
    s.Reset();
    if (IsPlayer(c)) return;
    const s32 k = c->characterKind;
    bool copyToForm = false;
    switch (k) {
    case KIND_ALDRIXSOVRA:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(0.0f);
        s.SetExplosion(0.0f);
        break;
    case KIND_GRUNDEL:
    case KIND_HACKMAW:
        s.SetRangedImmune(1);
        if (k == KIND_GRUNDEL) {
            s.SetMeleeSlam(1.0f);
            s.SetExplosion(0.0f);
        } else {
            // Overwrites the whole set, including the ranged entry written just above.
            for (int i = 0; i < IMPACTSCALAR_COUNT; ++i) s.SetIndex(i, IMPACT_SCALE_IMMUNE);
        }
        if (g_creatureMissionContextType == 0) {
            SetWeightClass(&c->body.physObj, 3);
            SetWeightClass(FormRecord(c), 3);
        }
        break;
    case KIND_WEXBOLT:
    case KIND_WEXBOLT2:
    case KIND_TAMBER:
        s.SetRangedImmune(1);
        s.SetExplosion(0.0f);
        break;
    case KIND_CORVATH:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(0.0f);
        s.SetExplosion(0.0f);
        c->specialStateFlags2 |= 0x4;
        break;
    case KIND_DRAXMOOR:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(1.0f);
        s.SetExplosion(0.0f);
        // CreatureGuardFilter reads these bits once mode 1 swaps them in: 0x2 stops type 4 from
        // breaking the guard and 0x4 lets types 21 to 29 break it.
        c->specialState.guardFlags |= 0x2 | 0x4;
        break;
    case KIND_VELKRYS:
    case KIND_MURKAN:
    case KIND_SENTRAX:
    case 26: case 27: case 30: case 31:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(1.0f);
        if (k == KIND_VELKRYS || k == KIND_MURKAN || k == KIND_SENTRAX) s.SetExplosion(0.0f);
        break;
    case KIND_WRENLOCK:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(1.0f);
        s.SetExplosion(0.0f);
        copyToForm = true;
        break;
    case KIND_WRENLOCK_TURRET:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(0.0f);
        s.SetCollision(0.0f);
        s.SetExplosion(0.0f);
        s.SetThrown(1.0f);
        s.SetMeleeNormal(1.0f);
        s.SetMeleeWeapon(1.0f);
        c->specialState.mode = 1;
        break;
    case KIND_ENERGY_DRONE:
        s.SetMeleeSlam(3.0f);
        break;
    case 18: case 19: case 20: case 21:
        s.SetMeleeSlam(1.0f);
        break;
    case 22: case 23:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(0.1f);
        c->specialState.mode = 1;
        break;
    case 24: case 25:
        // The loop has to come first, because the two lines after it reopen thrown objects and
        // melee weapons as the ways to do damage.
        for (int i = 0; i < IMPACTSCALAR_COUNT; ++i) s.SetIndex(i, IMPACT_SCALE_IMMUNE);
        s.SetThrown(1.0f);
        s.SetMeleeWeapon(1.0f);
        copyToForm = true;
        break;
    case 28: case 29:
        s.SetRangedImmune(1);
        s.SetMeleeSlam(1.0f);
        c->specialState.flags |= 0x4;
        break;
    default:
        break;
    }
    if (copyToForm) {
        // Copied after the switch, so the vehicle form receives the finished set.
        if (PhysObj* f = FormRecord(c)) f->scalars = s;
    }
}

// Bit 0x1 of the flags means the guard is down. While it is up a hit does no damage, and a
// breaking type merely opens it and records the energy. While it is down, damage comes from the
// active record and stops at a floor: broken at 1000 with an allowance of 3 the floor is 700, so
// at energy 750 a hit of 120 takes 50.
void CreatureGuardFilter(Creature* c, f32* damage) {
    CreatureSpecialState& g = c->specialState;
    // Blocked hits are stamped too, so the guard's come-back time runs from the last hit of either
    // sort.
    g.lastHitTime = CreatureGameClock();
    const s32 type = c->hitType;
    if (c->characterKind == KIND_SENTRAX && Between(type, 4, 6)) g_gameState.playerEventBits &= ~0x2u;
    if (!(g.flags & 0x1)) {
        *damage = 0.0f;
        const bool breaks = type == 5 || type == 6 || (type == 4 && !(g.flags & 0x2)) ||
                            (Between(type, 21, 29) && (g.flags & 0x4));
        if (!breaks) {
            // Without a level the pending hit resolves with no fly-back.
            c->hitLevel = 0;
            return;
        }
        g.flags |= 0x1;
        g.breakEnergy = Energy(c);
        g.pendingTime = 0.5f;
        c->hitLevel = IsLarge(c) ? 1 : 2;
        return;
    }
    const f32 floor = g.breakEnergy - (f32)GuardAllowance(c) * 100.0f;
    *damage = std::max(0.0f, std::min(RecordedDamage(c), Energy(c) - floor));
}

// Puts the guard back up once the allowance is used or no hit has come for the come-back time. The
// energy test includes equality because CreatureGuardFilter stops damage exactly at that floor.
// The separate guard of KIND_DRAXMOOR is not handled here.
void CreatureUpdateGuard(Creature* c) {
    const s32 k = c->characterKind;
    if (!(k == KIND_SENTRAX || Between(k, 28, 31))) return;
    CreatureSpecialState& g = c->specialState;
    if (!(g.flags & 0x1)) return;
    const f32 allowance = (f32)GuardAllowance(c) * 100.0f;
    const bool drained = g.breakEnergy != 0.0f && Energy(c) <= g.breakEnergy - allowance;
    const bool rested = g.lastHitTime != 0.0f && CreatureGameClock() - g.lastHitTime > CREATURE_GUARD_COMEBACK_TIME;
    if (!drained && !rested) return;
    g.flags &= ~0x1u;
    if (k == 28 || k == 29) c->specialStateFlags2 |= 0x2;
}

// Rewrites damage, recoil level and sometimes the impact type by the creature's kind. The first
// three kinds are handled ahead of the player return, because their rules can apply to a player as
// well.
void CreatureFilterHit(Creature* c, f32* damage) {
    const s32 k = c->characterKind;
    const s32 type = c->hitType;
    const bool player = IsPlayer(c);
    const bool vehicle = (c->flags & CREATURE_VEHICLE_FORM) != 0;
    // Clearing the type and level along with the damage makes the hit vanish: the resolve then
    // finds neither a fly-back nor a push to apply.
    auto ignore = [&] {
        *damage = 0.0f;
        c->hitType = 0;
        c->hitLevel = 0;
    };
    if (k == KIND_ALDRIXSOVRA) {
        if (Between(type, 4, 6) && c->hitLevel >= 3) c->hitLevel = 2;
        return;
    }
    // Takes no damage but keeps its recoil level, so it can still be knocked back.
    if (k == KIND_HACKMAW) {
        *damage = 0.0f;
        return;
    }
    if (k == KIND_DRAXMOOR && player) {
        if (Between(type, 4, 6) && c->hitLevel == 3) c->hitLevel = 2;
        return;
    }
    if (player) return;
    switch (k) {
    case KIND_GRUNDEL:
        if (vehicle) ignore();
        else if (c->hitLevel == 3) c->hitLevel = 2;
        break;
    case KIND_WEXBOLT:
    case KIND_WEXBOLT2: {
        // A guard like the shared one with stricter terms: it breaks on types 21 to 26, and just
        // while bit 0x2 of the second flags is set. Once down it takes the damage passed in, not
        // the recorded one, down to 300 below the break energy.
        CreatureSpecialState& g = c->specialState;
        g.lastHitTime = CreatureGameClock();
        if (!(g.flags & 0x1)) {
            *damage = 0.0f;
            if (!(c->specialStateFlags2 & 0x2)) {
                c->hitLevel = 0;
            } else if (Between(type, 21, 26)) {
                g.flags |= 0x1;
                g.breakEnergy = Energy(c);
                g.pendingTime = 0.5f;
                c->hitLevel = 2;
            }
        } else {
            const f32 floor = g.breakEnergy - 300.0f;
            *damage = std::max(0.0f, std::min(*damage, Energy(c) - floor));
        }
        break;
    }
    case KIND_DRAXMOOR: {
        CreatureSpecialState& g = c->specialState;
        switch (g.mode) {
        case 0:
            if ((g.options & 0x1) && (type == 5 || type == 6)) {
                *damage = 0.0f;
                g.requests |= 0x20;
                c->hitLevel = 1;
            } else {
                ignore();
            }
            break;
        case 1: {
            // Mode 1 uses a guard of its own.
            const u32 saved = g.flags;
            const f32 savedEnergy = g.breakEnergy;
            g.flags = g.guardFlags;
            g.breakEnergy = g.guardBreakEnergy;
            CreatureGuardFilter(c, damage);
            g.guardFlags = g.flags;
            g.guardBreakEnergy = g.breakEnergy;
            const bool down = (g.flags & 0x1) != 0;
            g.flags = saved;
            g.breakEnergy = savedEnergy;
            // With the guard down this raises the request that CreatureModeSound answers by moving
            // from mode 1 to mode 4.
            if (down) g.requests |= 0x20;
            break;
        }
        case 2:
            if (type == 5 || type == 6) {
                *damage = 0.0f;
                g.pendingTime = 0.5f;
                c->hitLevel = 1;
                g.requests |= 0x20;
            } else {
                ignore();
            }
            break;
        // In this mode damage passes through unchanged, and just the recoil cap below applies.
        case 3:
            break;
        default:
            ignore();
            break;
        }
        c->hitLevel = std::min(c->hitLevel, 2);
        break;
    }
    case KIND_VELKRYS:
        if (vehicle) ignore();
        break;
    case KIND_SENTRAX:
    case 30:
    case 31:
        CreatureGuardFilter(c, damage);
        break;
    case KIND_WRENLOCK:
        *damage = RecordedDamage(c);
        c->hitLevel = std::min(c->hitLevel, 2);
        break;
    case KIND_ENERGY_DRONE:
        if (Between(type, 33, 35)) *damage = 10000.0f;
        break;
    case 18: case 19: case 20: case 21: case 26: case 27:
        *damage = RecordedDamage(c);
        break;
    case 24:
    case 25:
        // Types 4 and 27 vanish, while 5, 6, 28 and 29 knock the creature back without damage.
        // Type 38 does hurt and finishes off a creature it would leave below 50: at energy 140 a
        // hit of 100 is raised to 141.
        if (type == 4 || type == 27) {
            ignore();
        } else if (type == 5 || type == 6 || type == 28 || type == 29) {
            *damage = 0.0f;
            c->hitLevel = 3;
        } else if (type == 38) {
            const f32 e = Energy(c);
            if (e - *damage < 50.0f) *damage = e + 1.0f;
        } else {
            *damage = 0.0f;
        }
        break;
    case 28:
    case 29:
        // While the block pose is held without bit 0x1, the hit never reaches the guard, so it
        // can't break it or stamp its time.
        if ((c->flags4 & CREATURE_POSE_BLOCK_HELD) && !(c->specialStateFlags2 & 0x1)) ignore();
        else CreatureGuardFilter(c, damage);
        break;
    default:
        break;
    }
    if (!std::isfinite(*damage)) *damage = 0.0f;
}

// Keeps a creature from dropping below its minimum: energy 120 with a minimum of 100 turns 50
// damage into 20. A minimum of zero means no limit, and a creature already below it takes nothing
// instead of gaining energy.
void CreatureClampToMinEnergy(Creature* c, f32* damage) {
    if (c->minEnergy == 0.0f) return;
    *damage = std::max(0.0f, std::min(*damage, CreatureGetEnergy(c) - c->minEnergy));
}

// The new maximum must reach both the body's record and the vehicle form's, or the two forms would
// disagree. Factors multiply up: calling it twice with 2 gives four times the maximum.
void CreatureScaleMaxEnergy(Creature* c, f32 factor) {
    if (!std::isfinite(factor) || factor < 0.0f) return;
    c->maxEnergy *= factor;
    PhysObj& own = c->body.physObj;
    own.SetEnergySideScalars(c->maxEnergy, own.Side(), nullptr);
    if (PhysObj* f = FormRecord(c)) f->SetEnergySideScalars(c->maxEnergy, f->Side(), nullptr);
}

void CreatureKill(Creature* c) {
    if (c->dormant) return;
    CreatureSetEnergy(c, 0.0f);
    // The energy is read back, so a creature that kept more than 1 does not die, and the state
    // test keeps a running death from starting again.
    if (CreatureGetEnergy(c) <= 1.0f && c->stateNumber != CREATURE_STATE_DIE) {
        CreatureSetState(c, CREATURE_STATE_DIE, nullptr);
    }
}

// Drains a stuck player by 300 energy a second. The limit turns about three seconds into a count
// of frames: a frame time of 0.03 gives 3 * 33 = 99.
void CreatureStuckDrain(Creature* c) {
    if (!CreatureIsPlayer(c) || (c->flags & CREATURE_VEHICLE_FORM)) return;
    // Also keeps a stopped clock from dividing by zero below.
    if (GameFrameTime <= 0.0f) return;
    const s32 limit = 3 * (s32)(1.0f / GameFrameTime);
    if (c->body.stuckCounter > limit) {
        PhysObj* o = CreatureGetPhysObj(c);
        o->SetEnergy(o->energy - 300.0f * GameFrameTime);
    }
}

// Steps KIND_CORVATH through modes 0, 1, 2 and back, at most one step a call. A request bit is
// used up in the mode that waits for it, so one raised early stays until that mode is reached.
void CreatureUpdateModeCycle(Creature* c) {
    if (c->characterKind != KIND_CORVATH) return;
    CreatureSpecialState& g = c->specialState;
    switch (g.mode) {
    case 0:
        if (g.requests & 0x1) {
            g.requests &= ~0x1u;
            g.mode = 1;
        }
        break;
    case 1:
        if (g.requests & 0x2) {
            g.requests &= ~0x2u;
            g.mode = 2;
            g.recordedEnergy = Energy(c);
        }
        break;
    case 2:
        // Losing 900 energy since mode 2 began raises the request itself, and the next test uses
        // it in the same call: entered at 2000, the mode ends at 1100.
        if (g.recordedEnergy != 0.0f && Energy(c) <= g.recordedEnergy - 900.0f) g.requests |= 0x4;
        if (g.requests & 0x4) {
            g.requests &= ~0x4u;
            g.mode = 0;
        }
        break;
    default:
        break;
    }
}

// Registers a recoil on the creatures around a point and does no damage. Because it goes through
// CreatureRegisterRecoil, a soft blast can't weaken a harder hit that is already pending.
void CreaturesHitInRadius(const VuVec& point, f32 radius, u8 hard, const RigidBody* excluded) {
    if (!g_creatureWorld.creaturesInRadius || !std::isfinite(radius) || radius <= 0.0f) return;
    Creature* found[CREATURE_RADIUS_CANDIDATES];
    s32 n = g_creatureWorld.creaturesInRadius(&point, radius, found, CREATURE_RADIUS_CANDIDATES);
    // The count comes from a hook, so it is held to the array's size before it is used as a bound.
    n = std::clamp<s32>(n, 0, CREATURE_RADIUS_CANDIDATES);
    for (s32 i = 0; i < n; ++i) {
        Creature* c = found[i];
        if (!c || (excluded && CreatureGetBody(c) == excluded)) continue;
        if (g_creatureCanBeHit && !g_creatureCanBeHit(c, 2)) continue;
        CreatureRegisterRecoil(c, hard ? ANIM_SLOT_FLYBACKINAIR : ANIM_SLOT_RECOIL2);
    }
}

// Rolls the pickups a defeated robot leaves, depending on how much energy the player has left.
// Players drop nothing, and a player whose maximum is zero counts as empty.
void CreatureDropPickups(Creature* c) {
    Creature* player = g_gameState.player;
    if (!g_creatureWorld.pickupSpawn || !player || c == player || IsPlayer(c)) return;
    const f32 r = player->maxEnergy != 0.0f ? CreatureGetEnergy(player) / player->maxEnergy : 0.0f;
    const VuMtx at = CreatureGetMatrix(c);
    for (int row = 0; row < CHARACTER_PICKUP_SPAWNS; ++row) {
        // With the health chances switched on and the player hurt, row 0 is replaced by a single
        // health roll; otherwise it is rolled from the character's data like the others. At 0.5 of
        // full energy the second chance applies.
        if (row == 0 && g_creatureHealthDropChance[0] > 0.0f && r < 1.0f) {
            const f32 chance = r < 0.33f ? g_creatureHealthDropChance[0]
                               : r < 0.66f ? g_creatureHealthDropChance[1]
                                           : g_creatureHealthDropChance[2];
            if (VxRandFloat() >= 1.0f - chance) g_creatureWorld.pickupSpawn(PICKUP_KIND_HEALTH, &at);
            continue;
        }
        // This kind can drop health through row 0 and nothing from its own rows.
        if (c->characterKind == KIND_ENERGY_DRONE) continue;
        s32 count = 0, kind = 0;
        if (!PickupSpawnRoll(c->characterDef, row, &count, &kind, r)) continue;
        // A row's count comes from data: a handful at most lie about anyway.
        count = std::clamp<s32>(count, 0, 20);
        // A failed spawn ends this row, and the next row is still tried.
        for (s32 k = 0; k < count; ++k)
            if (!g_creatureWorld.pickupSpawn(kind, &at)) break;
    }
}
