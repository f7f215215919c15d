// missionhelpers: the one-line helpers of the mission classes.
#include "game/missions/base/missionhelpers.h"

#include "game/shell/placements.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

struct Portrait {
    u32 hash;
    s32 index;
};

// The characters whose heads the portrait bars show.
constexpr Portrait kPortraits[] = {
    {0xa6260e64, 1},  {0xa6279b8d, 1}, {0xfc07d286, 3},  {0x1aca7a09, 4}, {0xcec2809c, 5},
    {0x83a3a7c4, 6},  {0x0ad84f8f, 7}, {0xac5e0be1, 8},  {0x48ee812f, 9}, {0x739ecd64, 10},
    {0xa659a4cc, 11}, {0x9b121a80, 12}, {0x7c4cb240, 12}, {0x4ee94ce3, 13},  // "Destruction"
    {0x483a8931, 14},
};

constexpr f32 kPlacementStepDegrees = 0.704501f;  // 360 / 511
constexpr f32 kDegreesToAngle = 182.044f;         // 65536 / 360
constexpr f32 kPlacementUnit = 0.1f;

VxAngle PlacementAngleUnits(u32 steps) { return (VxAngle)((f32)steps * kPlacementStepDegrees * kDegreesToAngle); }

}  // namespace

f32 SafeDivide(f32 a, f32 b) { return a == 0.0f || b == 0.0f ? 0.0f : a / b; }

s32 PortraitIndexFromHash(u32 hash) {
    for (const Portrait& p : kPortraits)
        if (p.hash == hash) return p.index;
    return 0;
}

void PackedPlacementToMatrix(const PlacementRecord* placement, VuMtx* out) {
    if (!out) return;
    if (!placement) {
        VxMtxSetIdentity(out);
        return;
    }
    const u32 r = placement->rotation;
    VxAngVec angles = {PlacementAngleUnits(r & PLACEMENT_ANGLE_BITS), PlacementAngleUnits((r >> 9) & PLACEMENT_ANGLE_BITS),
                       PlacementAngleUnits((r >> 18) & PLACEMENT_ANGLE_BITS)};
    VxMtxSetRotateXYZ(out, &angles);
    out->SetTrans(VxVec{(f32)placement->position[0] * kPlacementUnit, (f32)placement->position[1] * kPlacementUnit,
                        (f32)placement->position[2] * kPlacementUnit});
}
