#pragma once
// What the weapons of the character library ask of the world's effect and
// projectile tables: a muzzle particle started at a point, and the sounds a
// projectile type's shot brings in.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// A particle row (0..38) started once at the position through an emitter of
// its own (a PART debris row gives one burst); nothing for an unknown or
// unbound row.
void PfxEmitOnce(u32 id, const VxVec* position);

// The sound of a projectile type's definition and the sound of its
// explosion type (217 none each): 1, or 0 (both 217) for a type that has no
// definition.
int ProjectileSoundsOf(u32 type, s32* sound, s32* explosionSound);
