#pragma once
// The repeater module: one command sent to another module at a fixed
// interval. See missionrepeater.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr s32 REPEATER_FOREVER = -1;

class MissionRepeater : public MissionModule {
public:
    u32 spare = 0;
    u32 targetName = 0;
    u32 message = 0;
    f32 interval = 0.0f;
    f32 nextIn = 0.0f;
    s32 repeats = 1;

    void Start() override { nextIn = interval; }
    void UpdateAlways() override;
    void Update() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32*) override { return 0.0f; }
    // The class keys are creation arguments only.
    void Command(const char* text, u32 hash, int first) override { BaseCommand(text, hash, first); }
    bool ClassCommand(const char* text, u32 hash) override;
};
