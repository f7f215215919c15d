/*
 * Declares a mission clock that counts down as frames pass and can be shown on the HUD as a clock
 * or a bar. Script words set it up through ParseArg and change it later through ClassCommand,
 * while GetValue answers what scripts ask about its progress and end.
 */
#pragma once
// The timer module ("Timer"): the mission clock. See missiontimer.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"

// timerFlags.
constexpr u32 TIMER_STOPPED = 0x1;
constexpr u32 TIMER_NO_CLOCK = 0x2;
constexpr u32 TIMER_CLOCK_STYLE = 0x4;
constexpr u32 TIMER_RANDOM = 0x8;
constexpr u32 TIMER_EXPIRED = 0x10;
// Stays set after the expiry until a script sends MISSION_KEY_CLEAR_DONE; only a new expiry sets
// it again.
constexpr u32 TIMER_EXPIRY_LATCH = 0x20;
constexpr u32 TIMER_LINKED_ACTOR = 0x80;
constexpr u32 TIMER_REFILLING = 0x100;
constexpr u32 TIMER_BAR_FLASHING = 0x200;

class MissionTimer : public MissionModule {
public:
    s32 barOn = 0;
    s32 barPortrait = 0;
    s32 barKind = 1;
    u32 linkedActor = 0;
    f32 barShown = 0.0f;
    f32 flashTime = 0.0f;
    f32 barTarget = 0.0f;
    f32 dropTimer = 0.0f;
    // Whole seconds: with a time of 100 and the default shares, a drop is 3 to 9. The pause before
    // a drop lasts as long as its size.
    s8 dropSize = 0;
    // Seconds regained per second: refilling from 10 to 60 over 2 s gives 25.
    f32 refillRate = 0.0f;
    f32 randomMin = 0.03f;
    f32 randomMax = 0.1f;
    u32 timerFlags = 0;

    void ApplyArgs() override;
    void Draw() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

private:
    void PickDrop();
    void AlertLinkedActor();
};
