#pragma once
// The dummy aircraft: the first creature of a linked actor, in its flying
// form, flown in attack passes over the player along up to eight level
// splines (an entry spline once, then passes on spline 0 and random ones),
// with its speed by where the player is, aimed shots or bursts at the
// player, events at set distances, a health floor that keeps it up until
// the flight ends, a return script after it and a fly-off after an optional
// flee time. See missiondummyaircraft.cpp.
#include "game/missions/manager/missionmodule.h"
#include "game/world/state/splinepath.h"

class Creature;
class MissionActor;
struct VehicleForm;

constexpr u32 MISSION_DUMMY_AIRCRAFT_TYPE = 0xa1583ccf;
constexpr int AIRCRAFT_SPLINES = 8;
constexpr int AIRCRAFT_SPLINE_EVENTS = 8;

// Flight flags.
constexpr u16 FLIGHT_FIRST_ON_ZERO = 0x0001;
constexpr u16 FLIGHT_LAST_PASS = 0x0002;
constexpr u16 FLIGHT_END_AFTER_PASS = 0x0004;
constexpr u16 FLIGHT_BURSTS = 0x0008;
constexpr u16 FLIGHT_BURST_B = 0x0010;
constexpr u16 FLIGHT_ENTRY_STARTED = 0x0020;
constexpr u16 FLIGHT_ENTRY_ENDED = 0x0040;
constexpr u16 FLIGHT_FINISHED = 0x0080;
constexpr u16 FLIGHT_BAR = 0x0100;
constexpr u16 FLIGHT_BAR_HIDDEN = 0x0200;
constexpr u16 FLIGHT_BAR_KEPT = 0x0400;

struct AircraftSplineEvent {
    u16 distance;
    s16 value;
};

struct AircraftSpline {
    SplinePath path;
    void* block;
    u32 eventCount;
    AircraftSplineEvent events[AIRCRAFT_SPLINE_EVENTS];
};

class MissionDummyAircraft : public MissionModule {
public:
    MissionDummyAircraft();

    VuVec pathPoint = VuVec(0.0f, 0.0f, 0.0f);
    f32 speed = 0.0f;
    f32 slowSpeed = 75.0f;
    f32 fastSpeed = 150.0f;
    f32 pathDistance = 10.0f;
    f32 waitTimer = 0.0f;
    f32 fireCooldown = 0.0f;
    f32 airValueA = 0.0f;
    f32 airValueB = 0.0f;
    f32 burstTimer = 0.0f;
    f32 burstGap = 2.0f;
    f32 burstLength = 0.5f;
    f32 burstChoice = 0.6f;
    f32 fleeTimer = 0.0f;
    f32 fleeTime = 0.0f;
    f32 fleeHealth = 0.0f;
    f32 minHealth = 0.0f;
    s32 currentSpline = -1;
    s32 passes = -1;
    s32 startSpline = -1;
    s32 eventIndex = 0;
    s32 portrait = 0;
    s32 bar = 1;
    Creature* creature = nullptr;
    MissionActor* linkedActor = nullptr;
    char returnScript[32] = {};
    char flyOffScript[32] = {};
    u16 flightFlags = FLIGHT_FIRST_ON_ZERO;
    u32 splineCount = 0;
    AircraftSpline splines[AIRCRAFT_SPLINES] = {};

    void ApplyArgs() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    // Every field back to its reset value; the splines and their events and
    // the flags 0x0001, 0x0020 and 0x0800 up stay.
    void ResetFlight();
    void StartSpline(s32 index, bool place);
    void Fly(AircraftSpline& spline);
    bool AtSplineEnd(const AircraftSpline& spline) const;
    void EntryStep();
    void PassStep();
    void HealthFloor();
    void FleeStep();
    void HealthBar(f32 value);
    void EndFlight();
    void SetImmune(bool on);
    void SetActorScript(const char* name, const char* fallback);

private:
    bool AddSpline(const char* name);
    void AddEvent(const char* text);
    VehicleForm* Form() const;
};
