#pragma once
// The sounds a projectile type's shot brings in, as the character library's
// weapons keep them requested.
#include "vx2api/vxcore/vxtypes.h"

// The sound of a projectile type's definition and the sound of its
// explosion type (217 none each): 1, or 0 (both 217) for a type that has no
// definition.
int ProjectileSoundsOf(u32 type, s32* sound, s32* explosionSound);
