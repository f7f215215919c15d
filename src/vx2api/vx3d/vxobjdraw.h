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
