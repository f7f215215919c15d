#pragma once
// The cog pickups: cogs on the points of a level point list, collected one
// after another or all at once (missioncogs.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "game/shell/shellhandles.h"

struct SpecialEntry;

constexpr int COG_MOST = 80;
constexpr u32 COG_ALL_AT_ONCE = 0x2;

class MissionCogPickups : public MissionArgCommandModule {
public:
    void ApplyArgs() override;
    void Draw() override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    bool Active(int k) const { return k >= 0 && k < 96 && ((activeBits[k >> 5] >> (k & 31)) & 1); }

    u32 activeBits[3] = {};
    VuVec cogs[COG_MOST];
    s32 count = 0;
    const SpecialEntry* pointList = nullptr;
    ShellSpecial cogModel = nullptr;
    f32 spin = 0.0f;
    s32 current = 0;
    s32 startRequest = 0;
    s32 first = 0;
    s32 end = 0;
    u32 cogFlags = 0;
    f32 tracerTimer = 0.0f;
    f32 reachTerm = 25.0f;
    f32 radarRangeSq = 250000.0f;
    f32 radarScale = 0.0f;
    s32 effects[5] = {-1, -1, -1, -1, -1};
};

// What an actor's mission item panel takes: the cog count as its target.
struct MissionCogHooks {
    void (*sendItemCount)(MissionModule* actor, s32 count, s32 kind);
};
extern MissionCogHooks g_missionCogHooks;
