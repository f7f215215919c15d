#pragma once
// What a level's scripts set of the traffic while a mission runs: the
// vehicle manager's level overrides of its traffic and response sets, its
// response switch word, and the roadblock set that is wanted. The vehicle
// manager and the roadblock module read them each frame; mission modules
// and the mission controller write them. See trafficsettings.cpp.
#include "vx2api/vxcore/vxtypes.h"

constexpr s32 TRAFFIC_LEVEL_NO_OVERRIDE = 11;
constexpr s32 TRAFFIC_RESPONSE_SWITCH_DEFAULT = 2;
constexpr s32 TRAFFIC_RESPONSE_OFF = 1;  // the response vehicles leave the road
constexpr int ROADBLOCK_SET_NAME_SIZE = 64;

struct VehicleTrafficSettings {
    s32 trafficLevel = TRAFFIC_LEVEL_NO_OVERRIDE;
    s32 responseLevel = TRAFFIC_LEVEL_NO_OVERRIDE;
    s32 responseSwitch = TRAFFIC_RESPONSE_SWITCH_DEFAULT;
};
extern VehicleTrafficSettings g_vehicleTrafficSettings;

void VehicleSetTrafficOverride(s32 level);
void VehicleSetResponseOverride(s32 level);
void VehicleSetResponseSwitch(s32 value);

// The roadblock module marks itself present while a level has one; while
// it is absent the requests below change nothing.
void RoadBlocksSetPresent(bool present);
bool RoadBlocksPresent();
// The set of that name (up to 63 characters) is wanted.
void RoadBlocksActivate(const char* setName);
// No set is wanted: every roadblock comes off the road.
void RoadBlocksClear();
// The set wanted; empty for none.
const char* RoadBlocksActiveSet();
