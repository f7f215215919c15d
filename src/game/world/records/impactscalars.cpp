// impactscalars: the twelve damage scales of a physics object (see
// impactscalars.h). A nibble holds an index into the scale table; a value
// that is not one of the sixteen is rounded to the nearest of them.
#include "game/world/records/impactscalars.h"

#include "game/world/records/impactdefs.h"

const f32 g_impactScaleTable[IMPACT_SCALE_COUNT] = {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 1.0f,  1.25f, 1.5f,
                                                    1.75f, 2.0f, 3.0f, 4.0f, 5.0f, 10.0f, 25.0f, -1.0f};

namespace {

constexpr f32 kExactWithin = 0.01f;
constexpr f32 kNoBest = 1000.0f;

f32 Abs(f32 v) { return v < 0.0f ? -v : v; }

}  // namespace

void ImpactScalars::Reset() {
    for (u8& b : bytes) b = IMPACT_SCALARS_RESET_BYTE;
}

// The sign is tested first so that a small negative such as -0.005 means destroy and does not
// match 0.0 in the tolerance search. A small positive value within 0.01 of zero does match entry 0
// and becomes immune.
u8 ImpactScalars::IndexOf(f32 value) {
    if (value < 0.0f) return IMPACT_SCALE_DESTROY;
    if (value == 0.0f) return IMPACT_SCALE_IMMUNE;
    // A NaN matches nothing below and lands on entry 0: immune.
    for (u8 i = 0; i < IMPACT_SCALE_COUNT; ++i)
        if (Abs(g_impactScaleTable[i] - value) <= kExactWithin) return i;
    u8 best = 0;
    f32 bestDiff = kNoBest;
    for (u8 i = 0; i < IMPACT_SCALE_COUNT; ++i) {
        const f32 d = Abs(g_impactScaleTable[i] - value);
        // The strict comparison keeps the earlier entry on a tie: 7.5 is 2.5 away from both 5.0
        // and 10.0 and gives index 12, which is 5.0.
        if (d < bestDiff) {
            bestDiff = d;
            best = i;
        }
    }
    return best;
}

// Two classes share a byte, the even one in the low nibble: missile (8) is the low half of byte 4,
// armour-piercing (9) the high half. A class out of range reads as index 5, so it leaves damage
// unscaled.
u8 ImpactScalars::Index(int cls) const {
    if (cls < 0 || cls >= IMPACTSCALAR_COUNT) return IMPACT_SCALE_ONE;
    const u8 b = bytes[cls >> 1];
    return (cls & 1) ? (u8)(b >> 4) : (u8)(b & 0x0F);
}

void ImpactScalars::SetIndex(int cls, u8 index) {
    if (cls < 0 || cls >= IMPACTSCALAR_COUNT) return;
    u8& b = bytes[cls >> 1];
    // The mask keeps an oversized index out of the neighbouring class's nibble. Setting projectile
    // (7) to index 9 in a reset record turns byte 3 from 0x55 into 0x95.
    index &= 0x0F;
    b = (cls & 1) ? (u8)((b & 0x0F) | (index << 4)) : (u8)((b & 0xF0) | index);
}

f32 ImpactScalars::Scale(int cls) const {
    if (cls < 0 || cls >= IMPACTSCALAR_COUNT) return 1.0f;
    return g_impactScaleTable[Index(cls)];
}

// Clearing the flag writes 1.0 and does not bring back an earlier scale, so a custom value set
// before this call is lost either way. The other immunity setters work the same way.
void ImpactScalars::SetRangedImmune(u8 flag) {
    const u8 i = flag ? IMPACT_SCALE_IMMUNE : IMPACT_SCALE_ONE;
    SetIndex(IMPACTSCALAR_PROJECTILE, i);
    SetIndex(IMPACTSCALAR_MISSILE, i);
    SetIndex(IMPACTSCALAR_ARMOURP, i);
}

void ImpactScalars::SetMeleeImmune(u8 flag) {
    const u8 i = flag ? IMPACT_SCALE_IMMUNE : IMPACT_SCALE_ONE;
    SetIndex(IMPACTSCALAR_MELEENORMAL, i);
    SetIndex(IMPACTSCALAR_MELEECOMBO, i);
    SetIndex(IMPACTSCALAR_MELEESLAM, i);
}

void ImpactScalars::SetMeleeWeaponImmune(u8 flag) {
    SetIndex(IMPACTSCALAR_MELEEWEAPON, flag ? IMPACT_SCALE_IMMUNE : IMPACT_SCALE_ONE);
}

void ImpactScalars::SetCollisionImmune(u8 flag) {
    const u8 i = flag ? IMPACT_SCALE_IMMUNE : IMPACT_SCALE_ONE;
    SetIndex(IMPACTSCALAR_THROWN, i);
    SetIndex(IMPACTSCALAR_COLLISION, i);
    SetIndex(IMPACTSCALAR_RUNOVER, i);
}

void ImpactScalars::SetInvulnerable(u8 flag) {
    SetRangedImmune(flag);
    SetMeleeImmune(flag);
    SetMeleeWeaponImmune(flag);
    SetCollisionImmune(flag);
    SetIndex(IMPACTSCALAR_EXPLOSION, flag ? IMPACT_SCALE_IMMUNE : IMPACT_SCALE_ONE);
}

// The range tests rely on each family being contiguous in ImpactType, from its first to its last
// entry. A new type must go inside its family's bounds, or it falls through to the unscaled class.
int ImpactTypeClass(u32 t) {
    if (t >= IMPACT_COLLISION_MIN && t <= IMPACT_COLLISION_MAX) return IMPACTSCALAR_COLLISION;
    if (t >= IMPACT_THROWNCOLLISION_MIN && t <= IMPACT_THROWNCOLLISION_MAX) return IMPACTSCALAR_THROWN;
    if (t >= IMPACT_EXPLOSION_MIN && t <= IMPACT_EXPLOSION_MAX) return IMPACTSCALAR_EXPLOSION;
    if (t >= IMPACT_PROJECTILE_SHILKA && t <= IMPACT_PROJECTILE_CORVATHBOSS) return IMPACTSCALAR_PROJECTILE;
    if (t >= IMPACT_ARMOURPENETRATING_MIN && t <= IMPACT_ARMOURPENETRATING_MAX) return IMPACTSCALAR_ARMOURP;
    if (t >= IMPACT_MISSILE_MIN && t <= IMPACT_MISSILE_MAX) return IMPACTSCALAR_MISSILE;
    if (t >= IMPACT_MELEENORMAL_MIN && t <= IMPACT_MELEENORMAL_MAX) return IMPACTSCALAR_MELEENORMAL;
    if (t >= IMPACT_MELEECOMBO_MIN && t <= IMPACT_MELEECOMBO_MAX) return IMPACTSCALAR_MELEECOMBO;
    if (t >= IMPACT_MELEEWEAPON_MIN && t <= IMPACT_MELEEWEAPON_MAX) return IMPACTSCALAR_MELEEWEAPON;
    if (t >= IMPACT_MELEESLAM_MIN && t <= IMPACT_MELEESLAM_MAX) return IMPACTSCALAR_MELEESLAM;
    if (t >= IMPACT_RUNOVERCOLLISION_MIN && t <= IMPACT_RUNOVERCOLLISION_MAX) return IMPACTSCALAR_RUNOVER;
    if (t == IMPACT_SPECIAL) return IMPACTSCALAR_SPECIAL;
    return IMPACTSCALAR_NONE;
}

// A type without a class gives IMPACTSCALAR_NONE (12), which Scale's range check turns into 1.0.
f32 ImpactScalars::ScaleFor(u32 impactType) const { return Scale(ImpactTypeClass(impactType)); }

// Immunity needs every listed nibble to be exactly index 0; a scale of 0.1 in one of them already
// makes this false.
bool ImpactScalars::IsRangedImmune() const {
    return Index(IMPACTSCALAR_PROJECTILE) == 0 && Index(IMPACTSCALAR_MISSILE) == 0 && Index(IMPACTSCALAR_ARMOURP) == 0;
}

bool ImpactScalars::IsMeleeImmune() const {
    return Index(IMPACTSCALAR_MELEENORMAL) == 0 && Index(IMPACTSCALAR_MELEECOMBO) == 0 &&
           Index(IMPACTSCALAR_MELEESLAM) == 0;
}

bool ImpactScalars::IsMeleeWeaponImmune() const { return Index(IMPACTSCALAR_MELEEWEAPON) == 0; }
