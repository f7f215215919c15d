// trafficsettings: the traffic and roadblock settings a mission sets.
//
// The settings are plain state rather than calls into the managers, so
// that a script may set them before the vehicle manager or the roadblocks
// of a level are built and the managers pick them up when they are.
#include "game/vehicles/managers/trafficsettings.h"

#include "vx2api/vxcore/vxstr.h"

VehicleTrafficSettings g_vehicleTrafficSettings;

namespace {

bool g_roadBlocksPresent = false;
char g_roadBlockSet[ROADBLOCK_SET_NAME_SIZE] = {};

}  // namespace

void VehicleSetTrafficOverride(s32 level) { g_vehicleTrafficSettings.trafficLevel = level; }
void VehicleSetResponseOverride(s32 level) { g_vehicleTrafficSettings.responseLevel = level; }
void VehicleSetResponseSwitch(s32 value) { g_vehicleTrafficSettings.responseSwitch = value; }

void RoadBlocksSetPresent(bool present) {
    g_roadBlocksPresent = present;
    g_roadBlockSet[0] = 0;
}

bool RoadBlocksPresent() { return g_roadBlocksPresent; }

void RoadBlocksActivate(const char* setName) {
    if (!g_roadBlocksPresent) return;
    VxStrNCpy(g_roadBlockSet, setName ? setName : "", ROADBLOCK_SET_NAME_SIZE);
}

void RoadBlocksClear() { g_roadBlockSet[0] = 0; }

const char* RoadBlocksActiveSet() { return g_roadBlockSet; }
