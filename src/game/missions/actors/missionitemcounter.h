#pragma once
// The item counter: counts items towards a total for a mission objective
// and shows the count on the HUD's mission item panel. It counts creature
// removals anywhere in the level, or follows another module's creature
// count or progress, or is raised by script commands. It never spawns. The
// most recently built counter is the level's current one. See
// missionitemcounter.cpp.
#include "game/missions/actors/missionactor.h"

constexpr u32 MISSION_ITEM_COUNTER_TYPE = 0x41efd5c9;

class MissionItemCounter : public MissionActor {
public:
    MissionItemCounter();

    u32 textCache = 0;
    u16 count = 0;
    u16 total = 2;
    s32 itemKind = 0;
    u32 linkedHash = 0;
    u8 followProgress = 0;
    u8 ignoreRemovals = 0;
    u8 showRemaining = 0;

    void ApplyArgs() override { AfterArguments(); }
    void Start() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    void OnCreatureRemoved(Creature* creature) override;
    bool ClassHandleCommand(const char* text, u32 hash) override;

    bool HandleItemCommand(const char* text, u32 hash);
    void CountOne();
    // The cog pickups' count: the total and the panel mode.
    static void SendItemCount(MissionModule* counter, s32 total, s32 kind);

private:
    void AfterArguments() { MissionActor::ApplyArgs(); }
    void ShowCount();
};

// The level's current item counter; null when none.
MissionItemCounter* MissionItemCounterCurrent();
// The item counter's entry: the current counter for the HUD's texts (the
// cog pickups' entry is filled by the folder's glue).
void MissionItemCounterInstall();
