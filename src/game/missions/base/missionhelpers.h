#pragma once
// Small helpers the mission module classes share: a division that gives 0
// for a 0 operand and the HUD portrait of a character name hash.
#include "vx2api/vxcore/vxtypes.h"

// a / b, or 0.0 when a or b is 0.0.
f32 SafeDivide(f32 a, f32 b);
// The portrait index 1..14 of the HUD's portrait bars for a character's
// padded name hash; 0 for any other hash.
s32 PortraitIndexFromHash(u32 hash);
