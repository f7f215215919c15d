// specialbounds: a scene object's box through its shell handle (see
// specialbounds.h).
#include "game/world/records/specialbounds.h"

#include "vx2api/vx3d/vxspecial.h"

bool SpecialBounds(ShellSpecial special, VxVec* minimum, VxVec* maximum) {
    return special && VxSpecialGetBoundingBox(static_cast<const VxHSpecial*>(special), minimum, maximum) != 0;
}
