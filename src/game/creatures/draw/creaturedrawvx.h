#pragma once
// The renderer calls of the creature drawing, kept apart from the physics
// kit's headers (which name special handles their own way).
#include "vx2api/vxcore/vxtypes.h"

struct VuMtx;

// VxRndrSetVisibilityOverride: the previous setting.
s32 CreatureDrawVisibilityOverride(int enable, s32 value);
// VxSpecialDrawFaded of a special handle the level's lookup gave.
void CreatureDrawSpecialFaded(const void* special, const VuMtx* matrix, f32 opacity);
