#pragma once
// The ring actor: up to four glowing rings in the level, one per
// sub-mission; the player walks or drives into a ring to be offered its
// mission. See missionringactor.cpp.
#include "game/missions/actors/missionactor.h"
#include "game/missions/base/missionhelpers.h"
#include "game/shell/shellhandles.h"

class Beacon;

constexpr int MISSION_RINGS = 4;

// Ring flags.
constexpr u32 RING_PLACED = 0x1;
constexpr u32 RING_TAKEN = 0x2;
constexpr u32 RING_COMPLETED = 0x4;
constexpr u32 RING_CURRENT = 0x8;
constexpr u32 RING_YELLOW = 0x10;
constexpr u32 RING_LOCKED = 0x20;
constexpr u32 RING_INSIDE = 0x40;

struct OfferRing {
    VuVec position = VuVec(0.0f, 0.0f, 0.0f);
    VuVec axis = VuVec(0.0f, 0.0f, 0.0f);
    VuVec facing[3];
    VuVec reserved;
    f32 pulseDirection = 1.0f;
    f32 pulse = 0.0f;
    f32 spin = 0.0f;
    f32 radius = 10.0f;
    u32 nameHash = 0;
    u32 flags = RING_LOCKED;
    u32 reserved2 = 0;
    const char* title = nullptr;
    const char* description = nullptr;
    f32 nearFade = 0.0f;
    f32 farFade = 0.0f;
    f32 fadeTimer = 0.0f;
};

class MissionRingActor : public MissionActor {
public:
    MissionRingActor();

    OfferRing rings[MISSION_RINGS];
    s32 ringCount = 0;
    u8 visible = 0;
    u8 ringTaken = 0;
    s32 greenEffect = -1;
    s32 yellowEffect = -1;
    ShellSpecial beacon = nullptr;

    void Init() override;
    void ApplyArgs() override {}
    void Start() override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    MissionRingActor* AsRingActor() override { return ReturnThis(this); }
    void OnSpawned(Creature* creature) override;
    bool ClassHandleCommand(const char* text, u32 hash) override;

    bool HandleRingCommand(const char* text, u32 hash);
    void MarkProgress();
    OfferRing* FindRing(u32 hash);
};

// The play state's ring records reach the shell as its offer records.
inline Beacon* RingAsBeacon(OfferRing* ring) { return reinterpret_cast<Beacon*>(ring); }
inline OfferRing* BeaconAsRing(Beacon* beacon) { return reinterpret_cast<OfferRing*>(beacon); }

// The ring flags of ring 0..3 of a ring actor (the Module Manager's entry).
u32 MissionRingFlags(MissionRingActor* actor, int ring);
// The Module Manager's ring entry and the play state's offer entries.
void MissionRingActorInstall();
