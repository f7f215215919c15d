#pragma once
// The programmed convoy actor: a mission script's messages compile into
// small byte-coded step programs, grouped in up to 16 named records. A step
// can make a creature of a type on a spline, hand it a spline to follow and
// an AI script, set its strength, load or unload a character, and wait: a
// delay, the record's creatures gone, the creature at its goal or near the
// player. See missionfollowsplineveh.cpp.
#include "game/missions/actors/missionactor.h"

class Creature;

constexpr u32 MISSION_FOLLOW_SPLINE_VEH_TYPE = 0x4ea27cf6;
constexpr int STEP_RECORDS = 16;
constexpr int STEP_ARENA_SIZE = 1152;
constexpr int STEP_OPS_MOST = 63;

// The step word.
constexpr u32 STEP_STARTED = 0x2;
constexpr u32 STEP_WAIT_EMPTY = 0x4;
constexpr u32 STEP_WAIT_GOAL = 0x8;
constexpr u32 STEP_WAIT_GOAL_OR_PLAYER = 0x10;
constexpr u32 STEP_DELAY_SHIFT = 6;
constexpr u32 STEP_DELAY_MASK = 0xFFFFu << STEP_DELAY_SHIFT;
constexpr u32 STEP_POS_SHIFT = 22;
constexpr u32 STEP_POS_MASK = 0x3Fu << STEP_POS_SHIFT;

// What a step's run reports.
constexpr u32 STEP_BLOCKING = 0x1;
constexpr u32 STEP_FINISHED = 0x2;

struct ProgramStep {
    ProgramStep* next;
    ProgramStep* previous;
    const ModCreType* type;
    Creature* creature;
    u32 word;
    u8* ops;          // its operation bytes, ended by a 0 byte
    u8 opsLength;
    f32 delayPart;    // the part of a hundredth the delay count has not taken yet
};

struct StepRecord {
    ProgramStep* first;
    ProgramStep* last;
    s32 stepCount;
    u32 nameHash;
    MissionModule* owner;
    u16 live;
    u16 maxLive;

    void Append(ProgramStep* step);
};

class MissionFollowSplineVeh : public MissionActor {
public:
    MissionFollowSplineVeh();

    StepRecord records[STEP_RECORDS];
    s8 recordCount = 0;
    s8 currentRecord = -1;
    u8 runFlags = 0;
    u8* arenaCursor;
    u8* arenaEnd;
    alignas(8) u8 arena[STEP_ARENA_SIZE];

    void Init() override;
    void ApplyArgs() override;
    void Update() override;
    void ParseArg(const char* text) override;
    void Command(const char* text, u32 hash, int first) override;
    f32 GetValue(const u32* words) override;
    void OnCreatureRemoved(Creature* creature) override;
    bool ClassHandleCommand(const char* text, u32 hash) override { return HandleCommand(text, hash); }

    bool Compile(const char* text, u32 hash, bool newStep);
    void RunPrograms();
    u32 RunStep(ProgramStep* step, StepRecord* record);

private:
    ProgramStep* NewStep();
    // The operation's bytes after the current step's others; false when the
    // step has no room left (63 bytes) or the arena is full.
    bool AddOperation(u8 opcode, const void* data, int size);
    bool MaySpawn(const ModCreType* type, const StepRecord* record) const;
};
