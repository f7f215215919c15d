// Scene-object drawing.
//
// Game code draws single scene objects every frame at a matrix of its own
// (pickups, moving parts of buildings, the dynamic objects of a scene
// instance). A draw writes no geometry: it picks the object's level of
// detail by distance, then appends for each material of that level a
// matrix item and the object's prebuilt geometry item to the material's
// batch, and marks the batch and its display as drawn this frame so that
// the fix-up links the chunk. The visibility override, the material remap
// and the object tint are read from the settings of vxspecial.cpp.
//
// The level-of-detail tables are checked at load; indices into the
// display's items and batches are checked again here.
#include "vx2api/vx3d/vxobjdraw.h"

#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxinstdraw.h"

namespace {

VxShadowGatherOps g_shadow{};
constexpr u32 kMaterialChain = 64;  // materials chained behind one

void Append(VxDisplayBatch* batch, const VxDListItem& item, const VuMtx* m, const VuMtx* joints, const u8* jointList, f32 fade) {
    if (item.opcode == VX_OP_FACEON)
        VxDisplayAddFaceOn(batch, (VxSpritePrim*)item.data.Get(), m);
    else if (!joints)
        VxDisplayAddGeometry(batch, (VxGeomPrim*)item.data.Get(), m, fade);
    else
        VxDisplayAddSkinnedGeometry(batch, (VxGeomPrim*)item.data.Get(), m, joints, jointList);
}

// Draws the object's level, leaving out entry i when it is below
// pieceCount and pieces[i] is 0 (null pieces: every entry).
s32 DrawObject(const VxHSpecial* h, const VuMtx* world, const VuMtx* joints, const u8* jointList, const u8* pieces,
               u32 pieceCount);

}  // namespace

void VxObjectDrawSetShadowOps(const VxShadowGatherOps* ops) { g_shadow = ops ? *ops : VxShadowGatherOps{}; }

s32 VxSceneObjectDraw(const VxHSpecial* h, const VuMtx* world, const VuMtx* joints, const u8* jointList) {
    return DrawObject(h, world, joints, jointList, nullptr, 0);
}

namespace {

s32 DrawObject(const VxHSpecial* h, const VuMtx* world, const VuMtx* joints, const u8* jointList, const u8* pieces,
               u32 pieceCount) {
    if (!h || !h->scene || !h->object || !world) return 0;
    const VxSceneObject* o = h->object.Get();
    const VxSceneDisplay* d = h->scene->display.Get();
    if (!d || !o->lods) return 0;
    VuMtx M = *world;
    if (o->swayAmplitude) VxSwayMatrix(&M, world, o->swayAmplitude, o->swaySpeed);
    const s32 override = VxRndrGetVisibilityOverride();
    const s32 vis = override != -1 ? override : VxCameraTestBox(&o->boxMin, &o->boxMax, &M, 0.0f, 0);
    const u32 gather = g_shadow.gatherMask ? g_shadow.gatherMask() : 0;
    if (vis == 0 && !gather) return 0;
    const VxVec c{(o->boxMin.x + o->boxMax.x) * 0.5f, (o->boxMin.y + o->boxMax.y) * 0.5f, (o->boxMin.z + o->boxMax.z) * 0.5f};
    VxVec w, eye;
    VxVecMtxTransform(&w, &c, &M);
    VxMtxGetTranslation(&VxCam.camera.matrix, &eye);
    f32 d2 = (w.x - eye.x) * (w.x - eye.x) + (w.y - eye.y) * (w.y - eye.y) + (w.z - eye.z) * (w.z - eye.z);
    if (d2 < 0.0f) d2 = 0.0f;
    u32 e = 0;
    if (const f32* s = o->switchDistances.Get())
        if (s[0] != 0.0f) e = VxSceneLodEntry(s, 0, 64, d2);
    const VxSceneLod& lod = o->lods[e];
    f32 fade = 1.0f;
    if (d->fadeRanges && d->objectFlags && o->index >= 0 && o->index < d->objectCount &&
        (d->objectFlags[o->index] & VX_OBJFLAG_FADE)) {
        const f32* r = d->fadeRanges.Get() + 2 * o->index;
        fade = VxDistanceFade(d2, r[0], r[1]);
        if (fade == 0.0f) return 0;
    }
    VxMaterial* const* remap = VxRndrGetMaterialRemap();
    const int tint = VxRndrDrawSettings.objectTintEnable != 0;
    for (u32 i = 0; i < lod.count; ++i) {
        if (pieces && i < pieceCount && pieces[i] == 0) continue;
        const u32 b = lod.materials[i], it = lod.items[i];
        if (b >= (u32)d->batchCount || it >= (u32)d->itemCount || !d->batchMaterials) continue;
        VxMaterial* m = d->batchMaterials[b].Get();
        if (m && remap && m->remap && remap[m->remap]) m = remap[m->remap];
        const VxDListItem& item = d->items[it];
        // A level names its geometry item by index; only an item whose data
        // the loader proved a primitive of the scene (a draw of the display,
        // not a jump) is drawn.
        const bool draws = item.opcode == VX_OP_GEOMCALL || item.opcode == VX_OP_SKINNED_GEOMCALL || item.opcode == VX_OP_FACEON;
        if (!draws || (item.kind != VX_DLIST_SKIP && item.kind != VX_DLIST_CALL) || !item.data) continue;
        u32 chain = 0;
        for (; m && chain < kMaterialChain; m = m->next.Get(), ++chain) {
            VxDisplayBatch* batch = m->batch.Get();
            if (vis != 0 && batch) {
                VxSceneDisplayMarkDrawn(batch);
                if (tint) VxRndrSetTint(1, 0, VxRndrDrawSettings.objectTintValue, 0, 0);
                VxRndrEmitStateChanges(batch, &VxRndrState);
                Append(batch, item, &M, joints, jointList, fade);
            }
            for (int map = 0; map < VX_SHADOW_GATHER_MAPS && gather; ++map) {
                if (!(gather & (1u << map)) || !g_shadow.casterBatch) continue;
                VxDisplayBatch* caster = g_shadow.casterBatch(map, m);
                if (!caster) continue;
                caster->owner = (VxSceneDisplay*)d;
                if (VxDListItem* chunk = VxDListReserve(caster, 1)) VxDListItemSet(chunk, VX_OP_MTL, VX_DLIST_CALL, m);
                if (g_shadow.bindState) g_shadow.bindState(caster);
                Append(caster, item, &M, joints, jointList, fade);
            }
        }
    }
    if (tint) VxRndrSetTint(0, 0, 1.0f, 0, 0);
    return vis;
}

}  // namespace

s32 VxSpecialDraw(const VxHSpecial* h, const VuMtx* world) {
    if (!h || !h->scene || !h->object) return 0;
    return VxSceneObjectDraw(h, world, nullptr, nullptr);
}

s32 VxSpecialDrawPieces(const VxHSpecial* h, const VuMtx* world, const VxByteArray* pieces) {
    if (!h || !h->scene || !h->object) return 0;
    if (!pieces || !pieces->bytes) return DrawObject(h, world, nullptr, nullptr, nullptr, 0);
    return DrawObject(h, world, nullptr, nullptr, pieces->bytes.Get(), pieces->count);
}
