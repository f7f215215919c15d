#pragma once
// The game's particle effects by id as the creature effects start them. The
// character definitions keep their own few effect numbers, so this module
// alone meets the game's effect-id table.
#include "vx2api/vxcore/vxtypes.h"

struct VxVec;

// A burst of an effect id (0..38) for this frame; nothing for an unknown id.
void CreaturePfxEmit(u32 id, s32 count, const VxVec* position);
// The dust of a knock-back landing: the hard one's or the soft one's.
void CreaturePfxLanding(u8 hard, const VxVec* position);
