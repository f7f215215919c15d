#pragma once
// The camera-path actor: starts one scripted camera path from its
// arguments the first time it updates and reports the path's elapsed share
// of its duration as its progress, so that a mission can wait for the
// camera move to end. It never spawns. See missioncampathactor.cpp.
#include "game/missions/actors/missionactor.h"

constexpr u32 MISSION_CAMERA_PATH_TYPE = 0x7849d80b;
constexpr int MISSION_CAMERA_SPLINE_NAME = 64;

class MissionCameraPathActor : public MissionActor {
public:
    MissionCameraPathActor();

    u8 started = 0;
    f32 duration = 5.0f;
    u8 hideHud = 0;
    u8 eased = 0;
    u8 lookAtPlayer = 0;
    u8 playerSplineGiven = 0;
    char eyeSpline[MISSION_CAMERA_SPLINE_NAME] = {};
    char targetSpline[MISSION_CAMERA_SPLINE_NAME] = {};
    char playerSpline[MISSION_CAMERA_SPLINE_NAME] = {};

    void Start() override;
    void Update() override;
    void ParseArg(const char* text) override;
    bool ClassHandleCommand(const char* text, u32 hash) override;

    bool HandleCommand(const char* text, u32 hash);
};
