#pragma once
// Small helpers the mission module classes share: a division that gives 0
// for a 0 operand, the HUD portrait of a character name hash, and a
// placement's packed rotation turned into a matrix.
#include "vx2api/vxcore/vxtypes.h"

struct PlacementRecord;
struct VuMtx;

// a / b, or 0.0 when a or b is 0.0.
f32 SafeDivide(f32 a, f32 b);
// The portrait index 1..14 of the HUD's portrait bars for a character's
// padded name hash; 0 for any other hash.
s32 PortraitIndexFromHash(u32 hash);
// Rotation from the placement's three 9-bit angles (x, then y, then z; 511
// steps a turn), translation its three coordinates in tenths.
void PackedPlacementToMatrix(const PlacementRecord* placement, VuMtx* out);
