#pragma once
// Explosion definitions and requests.
//
// Each of the 102 EFX_ types has an ExplosionDef: its sound, up to five
// particle effects and four VFX sequences at offsets, the force and radius
// of its blast, how far it damages buildings, its camera shake and pad
// rumble, and an explosion it chains into after a delay. Explosion blocks
// of the main configuration fill them; a block names only the fields it
// changes and appends effect slots, and a type no name matches fills the
// scratch record 102. The table is set to its defaults at start and kept for
// the whole run.
//
// Code that wants an explosion fills an ExplosionRequest on its stack:
// Reset, SetType, a position and side, perhaps its own effects, and hands
// it to DetonateExplosion (explosions.h).
#include "game/world/records/explosionnames.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class RigidBody;
struct VxFPar;

constexpr int EXPLOSION_PARTICLE_SLOTS = 5;
constexpr int EXPLOSION_VFX_SLOTS = 4;
constexpr u32 EXPLOSION_VFX_NONE = 175;
constexpr u32 EXPLOSION_SOURCE_CREATURE = 4;  // damages no building
constexpr u8 EXPLOSION_WEAPON_IMPACT = 0x1;
constexpr u8 EXPLOSION_RECOIL = 0x2;

struct ExplosionEffectSlot {
    u32 effect;
    VuVec offset;
};

struct ExplosionDef {
    u32 sound;
    f32 soundVolume;
    ExplosionEffectSlot particles[EXPLOSION_PARTICLE_SLOTS];
    u32 particleCount;
    ExplosionEffectSlot vfx[EXPLOSION_VFX_SLOTS];
    u32 vfxCount;
    f32 force;
    f32 radius;
    f32 buildingRadiusMinScale, buildingRadiusMaxScale, buildingRadiusMinCap;
    f32 buildingRadiusMin, buildingRadiusMax;
    f32 buildingDamageStart, buildingDamageEnd;
    f32 shakeTime, shakeAmplitude, shakeFrequency;
    f32 rumbleScale;
    u32 rumble;
    s32 maxBuildingDamage;  // -1 no limit
    f32 forcePhysicsScale, forceDamageScale;
    f32 chainTime;
    u32 chainTo;
    f32 knockBackRadius, recoilRadius;
    u8 weaponImpact;
    u32 impactType;

    // The effective building radii (see the source).
    f32 BuildingRadiusMin() const;
    f32 BuildingRadiusMax() const;
};

// The definition of a type; the scratch record for 102 or beyond.
ExplosionDef* GetExplosionDef(u32 type);
void ExplosionDefsReset();

// Explosion name: its block, up to EndExplosion.
void GameCfgExplosion(VxFPar* parser, void* arg);

struct ExplosionParticleSlot {
    u32 effect;  // PFX_ index, 39 none
    u8 hasMatrix;
    VuMtx matrix;
};
struct ExplosionVfxSlot {
    u32 vfx;     // VFX_ index, 175 none
    u8 hasMatrix;
    VuMtx matrix;
};

struct ExplosionRequest {
    VuVec position;
    VuVec blastOffset;  // added to the position for the scorch and the blast
    f32 radius, force;
    f32 forcePhysicsScale;
    f32 shakeTime, shakeAmplitude, shakeFrequency;
    f32 forceDamageScale, soundVolume;
    f32 buildingRadiusMin, buildingRadiusMax, buildingDamageStart, buildingDamageEnd;
    f32 rumbleScale, chainTime, knockBackRadius, recoilRadius;
    s32 maxBuildingDamage;
    u16 particleCount, vfxCount;
    s32 serial;                // set when it reaches buildings
    RigidBody* source;         // gets neither impulse nor damage
    const VxVec* blastOffsetRef;
    u32 impactType;
    u32 side;
    u32 impulseMask, damageMask;
    u32 sourceKind;
    u32 physObjType;
    u32 sound, rumble, chainTo;
    ExplosionParticleSlot particles[EXPLOSION_PARTICLE_SLOTS];
    ExplosionVfxSlot vfx[EXPLOSION_VFX_SLOTS];
    u8 flags;

    void Reset();
    // Copies the type's definition (see the source for types 0, 102 and 16).
    void SetType(u32 type);
    // Append a slot, keeping a copy of the matrix when one is given; false
    // when the slots are full.
    bool AddParticle(u32 effect, const VuMtx* matrix);
    bool AddVFX(u32 vfx, const VuMtx* matrix);
};
