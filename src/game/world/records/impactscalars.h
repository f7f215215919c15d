#pragma once
// ImpactScalars: how much of each kind of hit a damageable thing takes.
//
// Twelve 4-bit scale indexes in six bytes, one per impact class, each an
// index into the damage-scale table (0, 0.1, 0.25, 0.5, 0.75, 1, 1.25, 1.5,
// 1.75, 2, 3, 4, 5, 10, 25, -1). 0.0 means immune, -1.0 destroys outright.
// The record rides in every PhysObj and is copied by value; the
// Impactscalar_ keys of the physics-object type file and the vehicles'
// damage-model blocks feed its setters.
#include "vx2api/vxcore/vxtypes.h"

constexpr int IMPACT_SCALE_COUNT = 16;
constexpr u8 IMPACT_SCALARS_RESET_BYTE = 0x55;  // index 5 (1.0) in both nibbles
constexpr u8 IMPACT_SCALE_IMMUNE = 0;
constexpr u8 IMPACT_SCALE_ONE = 5;
constexpr u8 IMPACT_SCALE_DESTROY = 15;

extern const f32 g_impactScaleTable[IMPACT_SCALE_COUNT];

// The impact classes, in nibble order (low nibble of byte 0 first).
enum ImpactClass : int {
    IMPACTSCALAR_THROWN = 0,
    IMPACTSCALAR_COLLISION,
    IMPACTSCALAR_EXPLOSION,
    IMPACTSCALAR_MELEENORMAL,
    IMPACTSCALAR_MELEECOMBO,
    IMPACTSCALAR_MELEESLAM,
    IMPACTSCALAR_MELEEWEAPON,
    IMPACTSCALAR_PROJECTILE,
    IMPACTSCALAR_MISSILE,
    IMPACTSCALAR_ARMOURP,
    IMPACTSCALAR_SPECIAL,
    IMPACTSCALAR_RUNOVER,
    IMPACTSCALAR_COUNT,
    IMPACTSCALAR_NONE = IMPACTSCALAR_COUNT,  // the class-less impact types (scale 1.0)
};

// The class that scales an impact type (impactdefs.h lists the types);
// IMPACTSCALAR_NONE for IMPACT_INVALID, the shockwave, a thrown creature and
// any value outside the list.
int ImpactTypeClass(u32 impactType);

struct ImpactScalars {
    u8 bytes[6];

    void Reset();
    // The nibble of a scale: -1 for a negative value, 0 for 0.0, else the
    // first table value within 0.01, else the nearest (the first on a tie).
    static u8 IndexOf(f32 value);

    u8 Index(int cls) const;
    void SetIndex(int cls, u8 index);
    f32 Scale(int cls) const;  // 1.0 for IMPACTSCALAR_NONE or any other value

    void SetThrown(f32 v) { SetIndex(IMPACTSCALAR_THROWN, IndexOf(v)); }
    void SetCollision(f32 v) { SetIndex(IMPACTSCALAR_COLLISION, IndexOf(v)); }
    void SetExplosion(f32 v) { SetIndex(IMPACTSCALAR_EXPLOSION, IndexOf(v)); }
    void SetMeleeNormal(f32 v) { SetIndex(IMPACTSCALAR_MELEENORMAL, IndexOf(v)); }
    void SetMeleeCombo(f32 v) { SetIndex(IMPACTSCALAR_MELEECOMBO, IndexOf(v)); }
    void SetMeleeSlam(f32 v) { SetIndex(IMPACTSCALAR_MELEESLAM, IndexOf(v)); }
    void SetMeleeWeapon(f32 v) { SetIndex(IMPACTSCALAR_MELEEWEAPON, IndexOf(v)); }
    void SetProjectile(f32 v) { SetIndex(IMPACTSCALAR_PROJECTILE, IndexOf(v)); }
    void SetMissile(f32 v) { SetIndex(IMPACTSCALAR_MISSILE, IndexOf(v)); }
    void SetArmourP(f32 v) { SetIndex(IMPACTSCALAR_ARMOURP, IndexOf(v)); }
    void SetSpecial(f32 v) { SetIndex(IMPACTSCALAR_SPECIAL, IndexOf(v)); }
    void SetRunOver(f32 v) { SetIndex(IMPACTSCALAR_RUNOVER, IndexOf(v)); }

    // The listed scales 0.0 with the flag set, 1.0 with it clear.
    void SetRangedImmune(u8 flag);        // projectile, missile, armour-piercing
    void SetMeleeImmune(u8 flag);         // normal melee, combo, slam
    void SetMeleeWeaponImmune(u8 flag);   // melee weapon
    void SetCollisionImmune(u8 flag);     // thrown, collision, run-over
    void SetInvulnerable(u8 flag);        // every scale but special

    f32 GetProjectile() const { return Scale(IMPACTSCALAR_PROJECTILE); }
    f32 GetMissile() const { return Scale(IMPACTSCALAR_MISSILE); }
    f32 GetArmourP() const { return Scale(IMPACTSCALAR_ARMOURP); }
    // The scale of an impact type's class.
    f32 ScaleFor(u32 impactType) const;

    bool IsRangedImmune() const;
    bool IsMeleeImmune() const;
    bool IsMeleeWeaponImmune() const;
};
static_assert(sizeof(ImpactScalars) == 6, "six bytes of nibbles");
