#pragma once
// The box of a scene object named by a shell handle (a VxHSpecial), for
// code that also works with the physics kit, whose headers name that handle
// their own way.
#include "game/shell/shellhandles.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The object's local bounding box; false for a null or dead handle.
bool SpecialBounds(ShellSpecial special, VxVec* minimum, VxVec* maximum);
