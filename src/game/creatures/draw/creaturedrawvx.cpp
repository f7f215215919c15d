// The renderer calls of the creature drawing (see creaturedrawvx.h).
#include "game/creatures/draw/creaturedrawvx.h"

#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxspecial.h"

s32 CreatureDrawVisibilityOverride(int enable, s32 value) { return VxRndrSetVisibilityOverride(enable, value); }

void CreatureDrawSpecialFaded(const void* special, const VuMtx* matrix, f32 opacity) {
    if (special) VxSpecialDrawFaded(static_cast<const VxHSpecial*>(special), matrix, opacity);
}
