#include "game/world/records/weaponfx.h"

#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/projectiledefs.h"
#include "gameapi/particle/vxparticleemit.h"

void PfxEmitOnce(u32 id, const VxVec* position) {
    if (id >= PFX_COUNT || !position) return;
    const PfxRow& row = g_pfxTable[id];
    if (row.handle < 0) return;
    if (row.part) {
        PfxEmit(id, 1, position);
        return;
    }
    // One on-period, then the emitter lets itself go: nothing holds it.
    u32 handle = 0;
    VxParticleEmit(&handle, row.handle, position, 1);
}

int ProjectileSoundsOf(u32 type, s32* sound, s32* explosionSound) {
    const ProjectileDef* def = GetProjectileDef(type);
    // A projectile of no explosion type has no explosion sound either.
    const ExplosionDef* blast = def && def->explosion < EXPLOSION_TYPE_COUNT ? GetExplosionDef(def->explosion) : nullptr;
    const s32 none = (s32)SFX_NONE;
    if (sound) *sound = def ? (s32)def->sound : none;
    if (explosionSound) *explosionSound = blast ? (s32)blast->sound : none;
    return def ? 1 : 0;
}
