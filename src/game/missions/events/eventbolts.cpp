// eventbolts: the look of the event modules' lightning bolts.
//
// The bolt renderer draws every bolt of a frame with one material. The
// lightning spawner hands it the level's "Electric" special's own first
// material. The ice cannon's beam has a material of its own, taken from the
// pool once for the whole program (a level's materials go with the level)
// and set up again from each level's "Electric" special, whose texture it
// borrows, when a cannon is built there.
#include "game/missions/events/eventsupport.h"

#include <cstring>

#include "game/shell/leveldata.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vx3d/vxspecial.h"

namespace {

VxMaterial* g_beam;             // the beam's material
const VxMaterial* g_beamPool;   // the pool it came from: a new pool (a new renderer) takes a new one

const VxHSpecial* Electric() {
    ShellSpecial electric = nullptr;
    if (!LevelFindSpecial(&electric, "Electric", 0, false) || !electric) return nullptr;
    return static_cast<const VxHSpecial*>(electric);
}

VxMaterial* FirstMaterial(const VxHSpecial* s) {
    return s && VxSpecialGetMaterialCount(s) > 0 ? VxSpecialGetMaterial(s, 0) : nullptr;
}

}  // namespace

const void* EventBoltLook() {
    const VxHSpecial* s = Electric();
    if (VxMaterial* m = FirstMaterial(s)) VxRndrSetLightningParams(m, 0.0f, 0.0f, 1.0f, 1.0f);
    return s;
}

VxMaterial* EventBeamMaterial(const VxMaterial* electric) {
    if (!electric || !VxMaterialPoolBase()) return nullptr;
    if (!g_beam || g_beamPool != VxMaterialPoolBase()) {
        g_beam = VxMaterialAlloc(1);
        g_beamPool = VxMaterialPoolBase();
    }
    if (!g_beam) return nullptr;
    VxMaterialAttributes a;
    std::memset(&a, 0, sizeof a);
    a.features = VX_ATTR_DEFAULT_FEATURES;
    a.layerTexture[0] = electric->texture;
    a.colour = 0xFFFFFFFFu;
    a.param36 = 1.0f;
    VxMaterialSetAttrWord(&a, VX_ATTR_TEXTURE_WORD, 1);
    // Raw textured vertices of the default format.
    a.vertexFormat = (a.vertexFormat & ~0x3000u) | VX_VF_STATIC | VX_VF_TEXTURE_USE | VX_VF_DEFAULT;
    VxMaterialSetAttributes(g_beam, &a);
    g_beam->texture = electric->texture;
    g_beam->renderFlags = (electric->renderFlags & ~0x800Du) | 0x4002u;
    VxMaterialUpdate(g_beam);
    VxRndrSetLightningParams(g_beam, 0.0f, 0.0f, 1.0f, 1.0f);
    return g_beam;
}

const void* EventBeamLook() {
    const VxHSpecial* s = Electric();
    EventBeamMaterial(FirstMaterial(s));
    return s;
}
