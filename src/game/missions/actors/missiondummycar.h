#pragma once
// The scripted car: one car put into the level on a loop spline that picks
// a nearby route, drives it, comes back to the loop, crosses it past the
// player firing one shot at the player's spot, and after a number of loops
// leaves along an exit spline and stops. See missiondummycar.cpp.
#include "game/missions/actors/missionactor.h"

constexpr u32 MISSION_DUMMY_CAR_TYPE = 0x4bcd45b0;
constexpr int DUMMY_CAR_ROUTES = 8;

enum DummyCarState : s32 {
    DUMMY_CHOOSE_ROUTE = 0,
    DUMMY_DRIVE_ROUTE = 1,
    DUMMY_FIND_LOOP = 2,
    DUMMY_DRIVE_TO_LOOP = 3,
    DUMMY_START_CROSSING = 4,
    DUMMY_CROSS_LOOP = 5,
    DUMMY_START_EXIT_B = 6,
    DUMMY_DRIVE_EXIT_B = 7,
    DUMMY_START_EXIT_A = 8,
    DUMMY_DRIVE_EXIT_A = 9,
    DUMMY_STOP = 10,
    DUMMY_HOLD = 11,
};

class MissionDummyCar : public MissionActor {
public:
    MissionDummyCar();

    f32 speed = 0.0f;
    f32 heightOffset = 0.0f;
    f32 pullTime = 0.0f;
    f32 pullTimer = 0.0f;
    s32 loopsDone = 0;
    s32 maxLoops = MISSION_ACTOR_NO_LIMIT;
    s32 spawnedOnce = 0;
    const SpecialEntry* loopSpline = nullptr;
    const SpecialEntry* routes[DUMMY_CAR_ROUTES] = {};
    const SpecialEntry* exitA = nullptr;
    const SpecialEntry* exitB = nullptr;
    s32 state = DUMMY_FIND_LOOP;
    s32 routeIndex = -1;
    s32 pointIndex = -1;
    s32 direction = 0;
    s32 nearestLoopPoint = -1;
    s32 crossPoint = -1;
    s32 firePending = 0;
    VuVec fireSpot = VuVec(0.0f, 0.0f, 0.0f);
    VxVec pullPoint = {0.0f, 0.0f, 0.0f};
    s32 exitPoint = 0;
    VuVec holdPosition = VuVec(0.0f, 0.0f, 0.0f);

    void ApplyArgs() override;
    void Update() override;
    f32 GetValue(const u32* words) override { return GetGroupValue(words); }
    void OnCreatureRemoved(Creature* creature) override;
    bool ClassHandleCommand(const char* text, u32 hash) override { return HandleCommand(text, hash); }

    bool HandleCommand(const char* text, u32 hash);
    // The state step with the car at a point; the target it drives to.
    void Step(Creature* car, const VxVec& at, VxVec* target);
};

// The squared distance of x and z only.
f32 DummyCarFlatDistSq(const VxVec& point, const VxVec& position);
