// The creature effects' particle bursts (creaturepfx.h).
#include "game/creatures/base/creaturepfx.h"

#include "game/world/records/effectids.h"

// Drops ids from PFX_COUNT up and null positions before they reach PfxEmit; landing bursts go
// through here for the same checks.
void CreaturePfxEmit(u32 id, s32 count, const VxVec* position) {
    if (id >= PFX_COUNT || !position) return;
    PfxEmit(id, count, position);
}

void CreaturePfxLanding(u8 hard, const VxVec* position) {
    CreaturePfxEmit(hard ? PFX_CREATURELAND2 : PFX_CREATURELAND1, 1, position);
}
