// missiontraffic: the traffic and roadblock settings of a mission.
//
// No key sets the two level overrides, so creating the module always takes
// the overrides back off (11 is no override); the response switch can be
// given. A roadblock set name is also seen by the base parser afterwards,
// which ignores it.
#include "game/missions/modules/missiontraffic.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/creatureshooks.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "vx2api/vxcore/vxstr.h"

MISSION_MODULE_CLASS(MissionTrafficSettings, 0xb8c5531a);

namespace {

constexpr u32 kKeyResponseSwitch = 0x4d2e9aab;
constexpr u32 kKeyRoadBlocks = 0xa1c2631b;  // "RoadBlocks"

}  // namespace

void MissionTrafficSettings::ApplyArgs() {
    VehicleSetResponseOverride(responseLevel);
    VehicleSetTrafficOverride(trafficLevel);
    VehicleSetResponseSwitch(responseSwitch);
}

bool MissionTrafficSettings::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    if (hash == kKeyResponseSwitch) {
        f32 n = 0.0f;
        ArgReadFloatOrMax(value, &n);
        responseSwitch = n < 1.0f ? TRAFFIC_RESPONSE_OFF : CutToInt(n) - 1;
        VehicleSetResponseSwitch(responseSwitch);
        return true;
    }
    if (hash == kKeyRoadBlocks) {
        if (RoadBlocksPresent()) {
            char name[ROADBLOCK_SET_NAME_SIZE];
            ArgCopyString(value, name, ROADBLOCK_SET_NAME_SIZE + 1);
            if (VxStrICmp(name, "Off") == 0)
                RoadBlocksClear();
            else
                RoadBlocksActivate(name);
        }
        return false;
    }
    return false;
}

void MissionTrafficSettings::Release() {
    if (RoadBlocksPresent()) {
        if (g_shellCreature.dropAllHeld) g_shellCreature.dropAllHeld();
        RoadBlocksClear();
    }
    MissionModule::Release();
}
