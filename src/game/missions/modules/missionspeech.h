#pragma once
// The speech module ("Speech"): one line of the level's speech table. See
// missionspeech.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct SpeechEntry;

constexpr u32 SPEECH_PLACED = 0x1;
constexpr u32 SPEECH_ONCE_USED = 0x2;

class MissionSpeech : public MissionModule {
public:
    u32 speechFlags = 0;
    const SpeechEntry* line = nullptr;
    f32 innerRadius = 0.0f;
    f32 outerRadius = 0.0f;
    f32 remaining = 0.0f;
    s32 playing = 0;
    VuVec linePosition;
    f32 delaySetting = 0.0f;
    f32 delay = 0.0f;
    f32 window = 0.0f;

    void Start() override { remaining = 10.0f; }  // what an idle line answers
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    void Command(const char* text, u32 hash, int first) override;

private:
    bool TriggerKey(const char* text, u32 hash);
    bool MayRun() const;
};
