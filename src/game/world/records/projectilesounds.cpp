/*
 * Looks up a projectile type's record and then its explosion's record, and hands back the sound id
 * of each, or the none id where a lookup finds nothing.
 */
#include "game/world/records/projectilesounds.h"

#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/explosionnames.h"
#include "game/world/records/projectiledefs.h"

int ProjectileSoundsOf(u32 type, s32* sound, s32* explosionSound) {
    const ProjectileDef* def = GetProjectileDef(type);
    // A projectile of no explosion type has no explosion sound either.
    const ExplosionDef* blast = def && def->explosion < EXPLOSION_TYPE_COUNT ? GetExplosionDef(def->explosion) : nullptr;
    const s32 none = (s32)SFX_NONE;
    // Either pointer may be null when the caller wants only the other sound.
    if (sound) *sound = def ? (s32)def->sound : none;
    if (explosionSound) *explosionSound = blast ? (s32)blast->sound : none;
    return def ? 1 : 0;
}
