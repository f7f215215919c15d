#pragma once
// The key location module: the zone the player must stay near. See
// missionkeylocation.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
struct SpecialEntry;

enum KeyLocationMode : s32 {
    KEY_LOCATION_NONE = 0,
    KEY_LOCATION_POINT = 1,
    KEY_LOCATION_CREATURE = 2,
    KEY_LOCATION_POINT_FOLLOWED = 3,  // a point another module moves every frame
};

class MissionKeyLocation : public MissionModule {
public:
    MissionKeyLocation();

    VuVec keyPoint;
    const SpecialEntry* zoneEntry = nullptr;
    Creature* keyCreature = nullptr;
    MissionModule* keyActor = nullptr;
    f32 radius = 0.0f;
    u8 outsideAtStart = 0;
    u8 outside = 0;
    u8 failed = 0;
    u8 heightLimit = 0;
    u8 blipHidden = 0;
    u8 blipStyle = 0;
    f32 countdownFull = 20.5f;
    f32 countdownLate = 30.5f;
    f32 countdown = 20.5f;
    f32 startDelay = 0.2f;
    const char* messageLate = nullptr;
    const char* messageLeft = nullptr;
    f32 minHeight = -3.4028235e38f;
    f32 maxHeight = 3.4028235e38f;
    s32 mode = KEY_LOCATION_NONE;
    u32 keyActorName = 0;  // the key actor's name, to tell it from a later module in its slot

    void Draw() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override;
    void OnCreatureRemoved(Creature* creature) override;
    bool ClassCommand(const char* text, u32 hash) override;

    // Whether the player stands outside the zone now (false in mode 0 and
    // while there is no player).
    bool PlayerOutside() const;

private:
    void StartCheck();
    MissionModule* LiveKeyActor() const;
};

// The level's current key location: the last one created, until it is
// released; null when there is none. The AI's key-location actions and
// conditions and the mission actors read its point and radius.
MissionKeyLocation* MissionKeyLocationCurrent();
