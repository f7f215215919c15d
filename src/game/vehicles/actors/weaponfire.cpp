// Projectile firing helpers (weaponfire.h).
#include "game/vehicles/actors/weaponfire.h"

#include <cmath>

#include "chardef/weapondef.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/physobjowner.h"
#include "gameapi/particle/vxparticleemit.h"
#include "game/shell/gametime.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

bool ValidType(s32 type) { return type >= 0 && type < WEAPON_PROJECTILE_TYPES; }

bool Finite(const VuVec& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The weapon's own projectile wins if it lies in 0 to 69. With a requested type of 12, an own
// projectile of 5 gives 5, while 70 (none) gives 12.
s32 WeaponProjectileType(const WeaponDef* w, s32 type) {
    if (w && ValidType(w->projectile)) return w->projectile;
    return type;
}

u32 WeaponFireProjectiles(s32 type, const VuVec& start, const VuVec& direction, u32 side, const void* owner,
                          const void* target, const VuVec* anchor, const VuVec* aimPoint, s32 count) {
    if (!g_physObjWorld.projectileFireFrom || !ValidType(type)) return 0;
    u32 first = 0;
    for (s32 i = 0; i < count; ++i) {
        // Several projectiles fly without a target; only a lone one is given it. The first
        // non-zero result is kept, so one success is enough for the shot to count.
        const u32 r = g_physObjWorld.projectileFireFrom(type, &start, &direction, side, owner,
                                                        count == 1 ? target : nullptr, anchor, aimPoint);
        if (!first) first = r;
    }
    return first;
}

u32 WeaponFirePhysicsProjectiles(s32 type, const VuVec& start, const VuVec& direction, const void* owner,
                                 const void* target, s32 count) {
    if (!g_physObjWorld.projectileLaunchPhysical || !ValidType(type)) return 0;
    VuMtx m;
    // The look-at needs a point to face, not a direction, so one is made just ahead of the start.
    // The one matrix serves all the launches.
    const VuVec ahead = start.Add(direction);
    const VxVec up = {0.0f, 1.0f, 0.0f};
    VxMtxLookAt(&m, &start, &ahead, &up);
    u32 first = 0;
    for (s32 i = 0; i < count; ++i) {
        const u32 r = g_physObjWorld.projectileLaunchPhysical(type, &m, owner, target);
        if (!first) first = r;
    }
    return first;
}

u32 WeaponFireProjectile(WeaponDef* w, s32 type, const VuVec& start, const VuVec& direction, u32 side,
                         const void* target, f32 scaleA, f32 scaleB, const VuVec* anchor, const VuVec* aimPoint,
                         s32 count, u32 extraA, f32 extraB) {
    (void)scaleA, (void)scaleB, (void)extraA, (void)extraB;  // the projectile manager's own business
    // A NaN or infinite component drops the shot before it reaches the projectile code.
    if (!Finite(start) || !Finite(direction)) return 0;
    // The count is held to 1 to 15: 0 still fires one and 40 fires 15.
    if (count < 1) count = 1;
    if (count > WEAPON_SHOTS_MAX) count = WEAPON_SHOTS_MAX;
    const s32 fired = WeaponProjectileType(w, type);
    // The definition consulted is the requested type's when there is one.
    const s32 def = ValidType(type) ? type : fired;
    const void* owner = w ? w->owner : nullptr;
    // The requested type picks the path while the resolved type is what flies: for a request of 12
    // overridden by 5, type 12 decides whether it is physical and 5 is launched. Only if the
    // request is out of range does the resolved type decide both.
    if (g_physObjWorld.projectileIsPhysical && ValidType(def) && g_physObjWorld.projectileIsPhysical(def))
        return WeaponFirePhysicsProjectiles(fired, start, direction, owner, target, count);
    return WeaponFireProjectiles(fired, start, direction, side, owner, target, anchor, aimPoint, count);
}

// The end lies 50 from the start only if direction has unit length. Without a ray cast service, or
// with no hit, that far point stands, and the effect is played either way.
VuVec WeaponStartTracer(const VuVec& start, const VuVec& direction) {
    VuVec end = start.Add(direction.Scale(WEAPON_TRACER_LENGTH));
    VxVec hit;
    if (g_shellWorld.sceneRayCast && g_shellWorld.sceneRayCast(&start, &direction, WEAPON_TRACER_LENGTH, &hit))
        end = VuVec(hit.x, hit.y, hit.z);
    VuMtx m;
    const VxVec up = {0.0f, 1.0f, 0.0f};
    VxMtxLookAt(&m, &start, &end, &up);
    VfxRemapPlay(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), WEAPON_TRACER_VFX, &m);
    return end;
}

void WeaponLaunchSmoke(const VuVec& point, s32 particleType) {
    // A negative type means no smoke.
    if (particleType < 0) return;
    VxParticleAddEffect(particleType, &point, nullptr, 30, GameFrameTime, nullptr, nullptr);
}
