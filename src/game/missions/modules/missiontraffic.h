#pragma once
// The traffic and roadblock settings module: a script sets the level's
// traffic and response levels and switches roadblock sets while a mission
// runs; releasing it clears the roadblocks. See missiontraffic.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"

class MissionTrafficSettings : public MissionModule {
public:
    s32 trafficLevel = 11;
    s32 responseLevel = 11;
    s32 responseSwitch = 2;

    void ApplyArgs() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    bool ClassCommand(const char* text, u32 hash) override;
    void Release() override;
};
