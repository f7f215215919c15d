#pragma once
// The dragnet vehicle: one direct-drive vehicle driven along a level spline
// above it, fast while the player is near and slow while far, with a load
// on a cable 5.0 long that swings with its motion and smashes what it
// touches. It shows on the radar and the on-screen indicator, can carry a
// key location with it, and is done at the spline's end. See
// missiondragnet.cpp.
#include "game/missions/manager/missionmodule.h"
#include "game/world/state/splinepath.h"

class DDVehicle;

constexpr u32 MISSION_DRAGNET_TYPE = 0xa834a16c;
constexpr f32 DRAGNET_CABLE = 5.0f;
constexpr f32 MPH_TO_METRES = 0.44694445f;  // metres a second in a mile an hour, as the game rounds it

class MissionDragnetVehicle : public MissionModule {
public:
    MissionDragnetVehicle() = default;

    VuVec prevPosition = VuVec(0.0f, 0.0f, 0.0f);
    VuVec vehiclePosition = VuVec(0.0f, 0.0f, 0.0f);
    VuVec velocity = VuVec(0.0f, 0.0f, 0.0f);
    VuVec prevVelocity = VuVec(0.0f, 0.0f, 0.0f);
    VuVec swing = VuVec(0.0f, 0.0f, 0.0f);
    VuVec loadPoint = VuVec(0.0f, 0.0f, 0.0f);
    char splineName[32] = {};
    f32 slowSpeed = 20.0f;
    f32 fastSpeed = 150.0f;
    f32 progressBonus = 0.0f;
    f32 nearDistance = 50.0f;
    f32 farDistance = 100.0f;
    f32 speed = 0.0f;
    f32 heightOffset = 15.0f;
    f32 distance = 0.0f;
    s32 vehicleIndex = -1;
    s32 driveType = 0;
    MissionModule* linkedModule = nullptr;
    DDVehicle* vehicle = nullptr;
    SplinePath path;
    void* pathBlock = nullptr;

    void ApplyArgs() override;
    void Draw() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    // The swing of the load from the vehicle's move this frame.
    void SwingLoad(const VuVec& position, f32 dt);
    // The speed wanted at a player distance and progress.
    f32 WantedSpeed(f32 playerDistance) const;
    void Smash();
    void CarryKeyLocation();
};
