#pragma once
// Drawing single scene objects at a matrix of the caller's choice: the
// object's level of detail appended to its materials' batches in the
// frame's command stream, and to the shadow maps gathering casters (see
// vxobjdraw.cpp).
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

s32 VxSceneObjectDraw(const VxHSpecial* handle, const VuMtx* world, const VuMtx* joints, const u8* jointList);
s32 VxSpecialDraw(const VxHSpecial* handle, const VuMtx* world);
// The same, drawing only the pieces the array shows: piece i (entry i of
// the level drawn) is left out, in the frame and in the shadow maps, while
// byte i is 0; pieces past the array's count, and every piece with a null
// array, are drawn. A model broken into parts (a building's sections)
// hides what is gone.
s32 VxSpecialDrawPieces(const VxHSpecial* handle, const VuMtx* world, const VxByteArray* pieces);

// The shadow maps register what the draw asks of them: the mask of maps
// gathering casters this frame, and a map's caster batch for a material
// (null when it has none); the batch's state block is bound as shadow
// batches bind it.
struct VxShadowGatherOps {
    u32 (*gatherMask)();
    VxDisplayBatch* (*casterBatch)(int map, VxMaterial* material);
    void (*bindState)(VxDisplayBatch* batch);
};
constexpr int VX_SHADOW_GATHER_MAPS = 32;
void VxObjectDrawSetShadowOps(const VxShadowGatherOps* ops);  // null clears
