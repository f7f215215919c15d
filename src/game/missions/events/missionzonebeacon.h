#pragma once
// The zone beacon: a goal place (a circle on the ground or up to sixteen
// trigger volumes) and whether someone has arrived there
// (missionzonebeacon.cpp).
#include "game/missions/manager/missionmodule.h"
#include "game/shell/shellhandles.h"

class Creature;
struct SpecialEntry;
struct TriggerRecord;

constexpr int ZONE_TRIGGERS = 16;
constexpr u32 ZONE_ANY_CREATURE = 0x1;

class MissionZoneBeacon : public MissionModule {
public:
    MissionZoneBeacon();
    void Draw() override;
    void Update() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    f32 Arrival();
    bool Inside(const VxVec& p) const;

    VuVec zoneCentre;
    TriggerRecord* triggers[ZONE_TRIGGERS] = {};
    MissionModule* watched = nullptr;
    Creature* creature = nullptr;
    const SpecialEntry* zoneList = nullptr;
    ShellSpecial beaconModel = nullptr;
    f32 zoneRadius = 0.0f;
    f32 delay = 1.0f;
    u8 radarOn = 0;
    u8 beaconOn = 0;
    u8 blipFlag = 1;
    u8 ringMode = 0;
    u32 radarStyle = 0;
    u32 beaconFlags = 0;
    s32 ringEffect = -1;
};

// A model's frame at a point, turned about the vertical axis to face the
// camera (the camera's backward axis when the camera is straight above).
void EventFaceCamera(const VxVec& at, VuMtx* out);
