// objectskinremap: the level's object skins (vehconfig) handed to the
// renderer's material remap around one object's draw. A skin's models are
// dressed for the remap ids of the objects they skin: each material of the
// skin's first model whose remap id is not 0 takes that id's place in the
// table, so the drawn object's batches with that id use it.
#include "game/vehicles/base/objectskinremap.h"

#include <algorithm>
#include <cstring>

#include "game/vehicles/base/vehconfig.h"
#include "game/world/records/lodmodelset.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxspecial.h"

static_assert(sizeof(LodModelHandle) == sizeof(VxHSpecial), "a model handle is the renderer's special handle");

namespace {

VxMaterial* g_skinRemap[OBJECT_SKIN_REMAP_IDS];

}  // namespace

bool ObjectSkinApply(s32 skin) {
    const LodModelSet* set = ObjectSkinGet(skin);
    const LodModelHandle* first = set ? set->GetFirst() : nullptr;
    if (!first) return false;
    VxHSpecial model;
    std::memcpy(&model, first, sizeof model);
    VxMaterial* materials[OBJECT_SKIN_REMAP_IDS];
    const s32 n = std::min<s32>(VxSpecialGetMaterialCount(&model), OBJECT_SKIN_REMAP_IDS);
    for (s32 i = 0; i < n; ++i) materials[i] = VxSpecialGetMaterial(&model, i);
    if (!ObjectSkinFillRemap(materials, n, g_skinRemap)) return false;
    VxRndrSetMaterialRemap(1, g_skinRemap);
    return true;
}

bool ObjectSkinFillRemap(VxMaterial* const* materials, s32 count, VxMaterial** table) {
    std::memset(table, 0, sizeof(VxMaterial*) * OBJECT_SKIN_REMAP_IDS);
    bool any = false;
    for (s32 i = 0; materials && i < count; ++i) {
        VxMaterial* m = materials[i];
        if (!m || !m->remap) continue;
        table[m->remap] = m;
        any = true;
    }
    return any;
}

void ObjectSkinRemapClear() { VxRndrSetMaterialRemap(0, nullptr); }
