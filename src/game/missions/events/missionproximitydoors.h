#pragma once
// The proximity doors: up to sixteen two-state set pieces at placements of
// the level, each opened by a keyed cut-scene of a cut-scene trigger module
// when the player or another creature comes near, and closed by another
// when nobody is (missionproximitydoors.cpp).
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct CreatureList;

constexpr int PROXIMITY_DOORS = 16;

struct ProximityDoor {
    VuVec position;
    u32 openKey;
    u32 closeKey;
    u32 doorName;
    u32 placementHash;
    u8 creatureRadius;
    u8 spareByte1;
    u8 playerRadius;
    u8 spareByte2;
    u32 enabled;
    u32 isOpen;
};

class MissionProximityDoors : public MissionModule {
public:
    void Start() override { timeLeft = time; }
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override { return (void)words, 1.0f; }
    void Command(const char* text, u32 hash, int first) override;

    // A frame over a creature list (the creature manager's in play).
    void UpdateWith(const CreatureList* list);
    bool HandleKey(const char* text, u32 hash);
    // Asks the cut-scene module whether the opposite change has stopped
    // playing and, when it has, plays this one.
    bool Change(u32 waitKey, u32 playKey);

    ProximityDoor doors[PROXIMITY_DOORS] = {};
    s32 doorCount = 0;
    u32 spareHash = 0;
    u32 cutsceneModule = 0;
};
