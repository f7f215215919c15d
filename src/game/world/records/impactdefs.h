#pragma once
// Impact types and their definitions: every hit in the game is one of 39
// IMPACT_ types, each with a damage value and a few reaction settings that
// the IMPACT blocks of the main configuration fill. The class of a type says
// which nibble of an ImpactScalars record scales it.
#include "vx2api/vxcore/vxtypes.h"

struct VxFPar;

constexpr u32 IMPACT_TYPE_COUNT = 39;
constexpr u32 RECOIL_TYPE_COUNT = 4;
constexpr u32 HIT_PARAM_COUNT = 5;

enum ImpactType : u32 {
    IMPACT_INVALID = 0,
    IMPACT_COLLISION_MIN, IMPACT_COLLISION_MED, IMPACT_COLLISION_MAX,
    IMPACT_THROWNCOLLISION_MIN, IMPACT_THROWNCOLLISION_MED, IMPACT_THROWNCOLLISION_MAX,
    IMPACT_EXPLOSION_MIN, IMPACT_EXPLOSION_MED, IMPACT_EXPLOSION_MAX,
    IMPACT_PROJECTILE_SHILKA, IMPACT_PROJECTILE_MIN, IMPACT_PROJECTILE_MED, IMPACT_PROJECTILE_MAX,
    IMPACT_PROJECTILE_CORVATHBOSS,
    IMPACT_ARMOURPENETRATING_MIN, IMPACT_ARMOURPENETRATING_MED, IMPACT_ARMOURPENETRATING_MAX,
    IMPACT_MISSILE_MIN, IMPACT_MISSILE_MED, IMPACT_MISSILE_MAX,
    IMPACT_MELEENORMAL_MIN, IMPACT_MELEENORMAL_MED, IMPACT_MELEENORMAL_MAX,
    IMPACT_MELEECOMBO_MIN, IMPACT_MELEECOMBO_MED, IMPACT_MELEECOMBO_MAX,
    IMPACT_MELEEWEAPON_MIN, IMPACT_MELEEWEAPON_MED, IMPACT_MELEEWEAPON_MAX,
    IMPACT_MELEESLAM_MIN, IMPACT_MELEESLAM_MED, IMPACT_MELEESLAM_MAX,
    IMPACT_RUNOVERCOLLISION_MIN, IMPACT_RUNOVERCOLLISION_MED, IMPACT_RUNOVERCOLLISION_MAX,
    IMPACT_SPECIAL,
    IMPACT_SHOCKWAVE,
    IMPACT_CREATURETHROWN,
};

enum RecoilType : u32 {
    RECOILTYPE_NONE = 0,
    RECOILTYPE_LIGHTWOBBLE,
    RECOILTYPE_STEPBACK,
    RECOILTYPE_FLYBACK,
};

enum HitParam : u32 {
    CANTAKEHITPARAM_NULL = 0,
    CANTAKEHITPARAM_PHYSICS,
    CANTAKEHITPARAM_PHYSICSRECOIL,
    CANTAKEHITPARAM_MELEE,
    CANTAKEHITPARAM_MELEEWEAPON,
};

constexpr u8 IMPACT_DEF_INSTANT_DETONATE = 0x1;
constexpr u8 IMPACT_DEF_NO_PLAYER_RECOIL = 0x2;

struct ImpactDef {
    u32 type;             // its own index, written when its block is read
    u32 hitParam;         // CANTAKEHITPARAM_ index
    u32 recoilType;       // RECOILTYPE_ index
    f32 damage;
    f32 impactVelocity;   // the least collision speed of a collision level
    u8 flags;             // IMPACT_DEF_ bits
};

extern const char* const g_impactTypeNames[IMPACT_TYPE_COUNT];
extern const char* const g_recoilTypeNames[RECOIL_TYPE_COUNT];
extern const char* const g_hitParamNames[HIT_PARAM_COUNT];

// Positions in the name lists, compared without regard to case; 0 for a
// name no entry has.
u32 ImpactTypeIndex(const char* name);
u32 RecoilTypeIndex(const char* name);
u32 HitParamIndex(const char* name);

// The definition of an impact type; IMPACT_INVALID's for a type outside the
// table. The table is cleared at program start and filled by IMPACT blocks.
ImpactDef* GetImpactDef(u32 impactType);
void ImpactDefsClear();

// IMPACT name: selects that type's definition (IMPACT_INVALID's for an
// unknown name), clears it, and reads its keys (DAMAGE, IMPACTVELOCITY,
// INSTANTDETONATE, CREATUREHITPARAM, CREATURERECOILTYPE, NOPLAYERRECOIL)
// up to IMPACTEND.
void GameCfgImpact(VxFPar* parser, void* arg);
