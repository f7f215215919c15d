#pragma once
// The score counter module and the two counter texts of the HUD. See
// missionscorecounter.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 SCORE_COUNTER_BAR = 0x1;
constexpr u32 SCORE_COUNTER_DESTRUCTION = 0x2;
constexpr int COUNTER_TEXT_SIZE = 128;

class MissionScoreCounter : public MissionModule {
public:
    MissionScoreCounter();

    const char* damageText = nullptr;
    s32 gained = 0;
    f32 target = 1000.0f;
    s32 startScore = 0;  // kept, not read
    s32 lastValue = 0;
    s32 barKind = 1;
    u32 counterFlags = 0;

    void ApplyArgs() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    // Commands take the same keys as the arguments.
    void Command(const char* text, u32 hash, int) override { ClassCommand(text, text ? HashFromText(text) : hash); }
    bool ClassCommand(const char* text, u32 hash) override;

private:
    static u32 HashFromText(const char* text);
};

// The current score counter (the last one created, until it is released).
MissionScoreCounter* MissionScoreCounterCurrent();

// The HUD's counter texts, null while there is nothing to show: the damage
// done (the localised "DamageDone" format with the current score counter's
// percentage, 100 only once it is complete) and the drones to destroy (the
// localised "DronesDefeated" format with the current item counter's count
// and total; the "DESTROYDRONES_STYLE" text style turns from blue to green
// as it fills). Each answers a buffer of its own that the next call
// overwrites.
const char* GetDamageDoneTxt();
const char* GetDronesToDestroyTxt();
