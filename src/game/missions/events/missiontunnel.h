#pragma once
// The tunnel explosion: a wall of fire run along a level spline with
// blasts, hits and scripted events at marked points (missiontunnel.cpp).
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionmodule.h"
#include "game/world/state/splinepath.h"

struct SpecialEntry;

constexpr int TUNNEL_EVENT_SPLINES = 70;
constexpr int TUNNEL_EVENT_POINTS = 128;
constexpr int TUNNEL_EFFECTS = 11;

struct MissionTunnelEvents {
    const SpecialEntry* spline;
    u32 eventName;
    f32 radiusSq;
    u32 fired[TUNNEL_EVENT_POINTS / 32];
};

class MissionTunnelExplosion : public MissionModule {
public:
    void ApplyArgs() override;
    void Update() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void Event(u32 name, const VxVec& at, const VuMtx& frame);

    VuVec front;
    f32 speedSetting = 0.0f;
    f32 along = 0.0f;
    f32 speed = 0.0f;
    f32 delay = 0.0f;
    f32 delayTotal = 0.0f;
    f32 endSmokeTimer = 0.0f;
    f32 endBlastTimer = 0.0f;
    f32 shakeTimer = 0.2f;
    f32 blastTimer = 0.1f;
    f32 playerDistSq = 1e8f;
    s32 eventCount = 0;
    u32 blipStyle = 0;
    u32 endCommand = 0;
    u8 startedFlag = 0;
    u8 finished = 0;
    u8 blipOn = 0;
    u8 snapFlag = 0;
    u8 fireOn = 0;
    u8 rumbleOn = 0;
    f32 rumbleTimer = 0.0f;
    VuVec soundPoints[3];
    f32 soundTimer = 0.0f;
    ModuleLink endLink = {};
    s32 effects[TUNNEL_EFFECTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    SplinePath path;
    MissionTunnelEvents events[TUNNEL_EVENT_SPLINES] = {};
    // What the fire did, for who watches it: blasts made and end commands sent.
    s32 blasts = 0;
    s32 endCommandsSent = 0;
};

// A camera shake near a point: full within 25 of the player, none past 75.
void MissionShakeNear(const VxVec& point, f32 a, f32 strength, f32 c, f32 e);
