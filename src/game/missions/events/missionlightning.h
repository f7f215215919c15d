#pragma once
// The lightning spawner: a carrier special flown along a spline strikes
// bolts at the points of a second spline, and an actor module spawns a
// creature where each bolt lands, in waves (missionlightning.cpp).
#include "game/missions/events/argcommandmodule.h"
#include "game/shell/shellhandles.h"
#include "game/world/state/splinepath.h"

constexpr u32 LIGHTNING_IN_ORDER = 0x1;
constexpr u32 LIGHTNING_RANDOM = 0x2;
constexpr u32 LIGHTNING_COUNTDOWN = 0x4;
constexpr u32 LIGHTNING_BOLT = 0x8;
constexpr u32 LIGHTNING_DRAWN = 0x10;
constexpr u32 LIGHTNING_RADAR = 0x20;
constexpr u32 LIGHTNING_RADAR_WINDOW = 0x40;
constexpr s32 LIGHTNING_GROUP_FULL = 20;

class MissionLightningSpawner : public MissionArgCommandModule {
public:
    MissionLightningSpawner();
    void ApplyArgs() override;
    void Draw() override;
    void Update() override;
    void Release() override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    // The bolt's end: the spawn message to the actor, then the next wave.
    void SpawnCommand();
    void WaveUpdate();

    f32 duration = 0.0f;
    f32 elapsed = 0.0f;
    f32 along = 0.0f;
    char carrierName[64] = {};
    ShellSpecial carrier = nullptr;
    SplinePath path;
    SplinePath targetPath;
    void* pathBuffer = nullptr;
    void* targetBuffer = nullptr;
    s32 state = 0;  // 0 idle, 1 travelling, 2 arrived
    VuMtx carrierMatrix = VxMtxIdentity;
    VuVec smoothed;
    u8 bobOn = 0;
    u8 waveMode = 0;
    f32 bobOffset = 0.0f;
    f32 bobAmplitude = 0.0f;
    f32 bobPhase = 0.0f;
    f32 baseInterval = 0.0f;
    f32 boltCountdown = 0.0f;
    f32 interval = 0.0f;
    s32 remaining = 0;
    s32 waveSize = 0;
    s32 maxAlive = 8;
    s32 spawned = 0;
    s32 nextPoint = 0;
    f32 countdown = 0.0f;
    f32 countdownStart = 0.0f;
    f32 clockTotal = 0.0f;
    f32 scale = 1.0f;
    f32 carrierSize[3] = {1.0f, 1.0f, 1.0f};
    f32 boltTimer = 0.0f;
    VuVec target;
    ShellSpecial boltSpecial = nullptr;
    u32 flags2 = LIGHTNING_DRAWN;
    u32 spawnModule = 0;
    s32 arrivalPfx = -1;
    f32 messageTimer = 0.0f;
    u32 boltColour = 0;  // of the bolt drawn this frame
};
