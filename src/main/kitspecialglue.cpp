// The kit's table of scene-object calls, filled with the renderer's
// (kitspecialglue.h).
#include "main/kitspecialglue.h"

#include "gameapi/rigosdk/toolkit/rigospecial.h"

void KitSpecialsInstall() {
    RigoSpecialOps ops{};
    ops.exists = [](VxHSpecial h) { return GlueSpecialExists(h) != 0; };
    ops.getMatrix = GlueSpecialMatrix;
    ops.getName = GlueSpecialName;
    ops.isEnabled = GlueSpecialEnabled;
    ops.setEnabled = GlueSpecialSetEnabled;
    ops.getByIndex = GlueSpecialByIndex;
    RigoSpecialSetOps(&ops);
}
