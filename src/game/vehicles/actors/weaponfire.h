#pragma once
// How a weapon's shot becomes projectiles: the helpers every vehicle weapon
// and every robot's gun fire through. A shot names a projectile type; the
// weapon copy's own projectile, when it has one, overrides it, and the
// definition of the type decides whether the rounds fly as projectiles of
// the projectile manager or as physics objects. Tracer shots draw a streak
// from the muzzle to what the ray meets.
//
// Nothing flies while the world has no projectile manager (its entries in
// the world services stay null).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct WeaponDef;

constexpr s32 WEAPON_PROJECTILE_TYPES = 70;  // 0..69; 70 is none
constexpr s32 WEAPON_PROJECTILE_NONE = 70;
constexpr f32 WEAPON_TRACER_LENGTH = 50.0f;
constexpr s32 WEAPON_TRACER_VFX = 52;
constexpr int WEAPON_SHOTS_MAX = 15;          // bullets per shot fit in four bits

// The type a weapon copy fires for a requested type.
s32 WeaponProjectileType(const WeaponDef* w, s32 type);

// One shot: count projectiles of the weapon's type (else type) from start
// along direction. The target goes with a single projectile only; anchor
// and aim point may be null. Non-zero when a projectile left.
u32 WeaponFireProjectile(WeaponDef* w, s32 type, const VuVec& start, const VuVec& direction, u32 side,
                         const void* target, f32 scaleA, f32 scaleB, const VuVec* anchor, const VuVec* aimPoint,
                         s32 count, u32 extraA, f32 extraB);
u32 WeaponFireProjectiles(s32 type, const VuVec& start, const VuVec& direction, u32 side, const void* owner,
                          const void* target, const VuVec* anchor, const VuVec* aimPoint, s32 count);
u32 WeaponFirePhysicsProjectiles(s32 type, const VuVec& start, const VuVec& direction, const void* owner,
                                 const void* target, s32 count);

// The tracer of a shot: a ray of 50 from start; its end is the hit or the
// ray's end, and the tracer effect plays from start toward it. The end.
VuVec WeaponStartTracer(const VuVec& start, const VuVec& direction);
// A burst of launch smoke at a point.
void WeaponLaunchSmoke(const VuVec& point, s32 particleType);
