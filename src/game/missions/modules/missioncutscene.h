#pragma once
// The cut-scene modules: the keyed cut-scene trigger and the module that
// plays the cut-scene of its own name. See missioncutscene.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int CUTSCENE_TRIGGER_ENTRIES = 32;
constexpr int CUTSCENE_NAME_SIZE = 32;
constexpr u32 CUTSCENE_PLAY_KEY = 0xe8a42a59;  // the play command, a key literal after it for a trigger

enum CutsceneModuleState : s32 {
    CUTSCENE_IDLE = 0,
    CUTSCENE_REQUESTED = 1,
    CUTSCENE_STARTED = 2,  // the trigger: started; the cut-scene module: playing
    CUTSCENE_DONE = 3,
};

// What a trigger answers a QueryState of kind 1 about a key.
constexpr s32 CUTSCENE_QUERY_PLAYING = 1;
constexpr s32 CUTSCENE_QUERY_INSTANCE = 2;

struct CutsceneTriggerEntry {
    u32 key;
    char name[CUTSCENE_NAME_SIZE];
    u8 flags[4];
    u32 keyed;
};

class MissionCutsceneTrigger : public MissionModule {
public:
    CutsceneTriggerEntry entries[CUTSCENE_TRIGGER_ENTRIES] = {};
    s32 entryCount = 0;
    s32 current = -1;
    s32 state = CUTSCENE_IDLE;

    void Start() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32*) override { return 0.0f; }
    s32 QueryState(const MissionStateQuery* query) override;
    bool ClassCommand(const char* text, u32 hash) override;
};

class MissionCutscene : public MissionModule {
public:
    s32 state = CUTSCENE_IDLE;
    u8 fadeFrame = 0;

    void ApplyArgs() override;
    void Start() override;
    void Update() override;
    void Release() override;
    f32 GetValue(const u32*) override { return state == CUTSCENE_DONE ? 0.0f : 1.0f; }
    void Command(const char* text, u32 hash, int first) override;
};
