#pragma once
// The blitz: while it runs, strikes land at random intervals ahead of the
// player where the camera looks, either shells of an air weapon that
// belongs to nobody or only their look, a VFX sequence on the ground; they
// pause while the player flies (missionblitz.cpp).
#include "game/missions/manager/missionmodule.h"

struct VehicleWeaponSet;

constexpr u8 BLITZ_ACTIVE = 0x1;
constexpr u8 BLITZ_EFFECT = 0x4;

class MissionBlitz : public MissionModule {
public:
    MissionBlitz() { Reset(); }
    void ApplyArgs() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void Reset();
    void Strike();

    VehicleWeaponSet* weaponSet = nullptr;
    f32 minInterval = 5.0f;
    f32 extraInterval = 2.0f;
    f32 minSpread = 5.0f;
    f32 maxSpread = 20.0f;
    f32 strikeTimer = 0.0f;
    f32 shellFlightTime = 2.0f;
    u8 blitzFlags = 0;
};
