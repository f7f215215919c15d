// eventbolts: the look of the event modules' lightning bolts.
#include "game/missions/events/eventsupport.h"
#include "game/shell/leveldata.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vx3d/vxspecial.h"

const void* EventBoltLook() {
    ShellSpecial electric = nullptr;
    if (!LevelFindSpecial(&electric, "Electric", 0, false) || !electric) return nullptr;
    const VxHSpecial* s = static_cast<const VxHSpecial*>(electric);
    if (VxMaterial* m = VxSpecialGetMaterialCount(s) > 0 ? VxSpecialGetMaterial(s, 0) : nullptr)
        VxRndrSetLightningParams(m, 0.0f, 0.0f, 1.0f, 1.0f);
    return electric;
}
