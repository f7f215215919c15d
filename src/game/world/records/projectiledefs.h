#pragma once
// Projectile definitions: the 70 projectile types, their 44 trail types and
// the ProjectileDef table that Projectile blocks of the main configuration
// fill. A block clears its record (sound, explosion and trail none) and
// states what it needs; an unknown type name fills the scratch record 70,
// which the block's end clears again. The projectile manager flies
// projectiles by these records and the weapons read them for physics shots.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxFPar;

constexpr u32 PROJECTILE_TYPE_COUNT = 70;
constexpr u32 PROJECTILE_TYPE_NONE = PROJECTILE_TYPE_COUNT;
constexpr u32 TRAIL_TYPE_COUNT = 44;
constexpr u32 TRAIL_TYPE_NONE = TRAIL_TYPE_COUNT;
constexpr int PROJECTILE_MODEL_NAME = 32;

enum ProjectileType : u32 {
    PROJ_BULLET = 0,
    PROJ_POLICECARBULLET = 1,
    PROJ_MISSILE = 2,
    PROJ_MISSILE_LARGE = 3,
    PROJ_MISSILE_WL = 4,
    PROJ_GRENADE = 5,
    PROJ_LASERBOLT = 6,
    PROJ_LASERX2 = 7,
    PROJ_ENEMY_LASERBOLT = 8,
    PROJ_MISSILE2 = 9,
    PROJ_BULLET_SUPERSONIC = 10,
    PROJ_BOMB = 11,
    PROJ_ARTILLERY_SHELL = 12,
    PROJ_F22_BULLET = 13,
    PROJ_GROUNDTOAIR_MISSILE = 14,
    PROJ_WL_ARTILLERY_SHELL = 15,
    PROJ_WL_MISSILE = 16,
    PROJ_HELI_BULLET = 17,
    PROJ_HELI_MISSILE = 18,
    PROJ_MORTAR_SHELL = 19,
    PROJ_FALLING_MORTAR = 20,
    PROJ_WEXBOLTPLASMA = 22,
    PROJ_MURKANDISK = 24,
};

// Definition flags.
constexpr u32 PROJ_FLAG_BOUNCE = 1;
constexpr u32 PROJ_FLAG_EXPLODE_WHEN_DEAD = 2;
constexpr u32 PROJ_FLAG_DETONATE_ON_IMPACT = 4;
constexpr u32 PROJ_FLAG_TRACK_ON_LAUNCH = 8;
constexpr u32 PROJ_FLAG_HELLFIRE = 16;
constexpr u32 PROJ_FLAG_MORTAR = 32;
constexpr u32 PROJ_FLAG_PHYSICS = 64;
constexpr u32 PROJ_FLAG_TARGETABLE = 128;
constexpr f32 PROJ_HOMING_DEFAULT = 0.6f;

struct ProjectileDef {
    const void* model;  // the scene object (a VxHSpecial), null none
    char modelName[PROJECTILE_MODEL_NAME];
    VuVec spread;
    VuVec spin;
    VuVec launchDirection;
    f32 minSpeedValue, minSpeedMultiplier, peakSpeedModifier, acceleration, gravity;
    f32 liftTime, liftSpeed, lockSpeed, range;
    f32 reflectFactor;  // ricochet speed factor off what ranged hits cannot hurt; 0 none
    f32 life, detonateTime;
    f32 homingRate;
    s32 trailRate;
    u32 debugColour;
    u32 physObjType;
    u32 flags;
    u32 sound;      // SFX_, 217 none
    u32 explosion;  // EFX_, 102 none
    u32 trail;      // 44 none
};

extern const char* const g_projectileTypeNames[PROJECTILE_TYPE_COUNT];
extern const char* const g_trailTypeNames[TRAIL_TYPE_COUNT];

// Positions in the lists (case-blind); 70 and 44 for unknown names.
u32 ProjectileTypeIndex(const char* name);
u32 TrailTypeIndex(const char* name);
// The record of a type below 70, else null.
ProjectileDef* GetProjectileDef(u32 type);
// Every record back to the block's starting values.
void ProjectileDefsClear();

// Projectile name: its block, up to EndProjectile.
void GameCfgProjectile(VxFPar* parser, void* arg);
