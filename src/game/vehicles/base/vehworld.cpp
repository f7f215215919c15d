// vehworld: the vehicles' table of world services (see vehworld.h).
#include "game/vehicles/base/vehworld.h"

VehWorldLinks g_vehWorld = {};

void VehWorldSetLinks(const VehWorldLinks* links) { g_vehWorld = links ? *links : VehWorldLinks{}; }

VehWorldOps g_vehWorldOps = {};

void VehWorldSetOps(const VehWorldOps* ops) { g_vehWorldOps = ops ? *ops : VehWorldOps{}; }
