#pragma once
// The creature record: one robot, drone, turret or scripted character of the
// creature manager's pool. Records are pool slots, never freed singly.
//
// The fields here are those that mission code reads and writes on a
// creature, most of them through its module group (modulegroup.h): the
// flag words that carry the mission, behaviour and AI bits, the mission
// settings block, the ranges, the mission word, the spline point, the
// current state's number and request word and the embedded AI record. The
// creature code decides what each bit does; mission code only sets them.
#include "ai/airun.h"
#include "vx2api/vxcore/vxtypes.h"

// flags2: the mission bits and the behaviour bits.
constexpr u32 CREATURE_MISSION_GROUP = 0x1;      // owned by a mission group
constexpr u32 CREATURE_MISSION_STEP = 0x2;       // spawned by a program step
constexpr u32 CREATURE_BEHAVIOUR_GROUP = 0x8;    // the behaviour bit module groups switch
constexpr u32 CREATURE_BEHAVIOUR_PLAYER = 0x4000; // driven as the player (the camera follows it)

// missionMode: the mode bits that mission actors give.
constexpr u32 CREATURE_MODE_GUARD = 0x1;
constexpr u32 CREATURE_MODE_STEP_DONE = 0x2;
constexpr u32 CREATURE_MODE_FOLLOW_ORDER = 0x4;
constexpr u32 CREATURE_MODE_SPLINE_END = 0x8;
constexpr u32 CREATURE_MODE_ORDER_GIVEN = 0x10;
constexpr u32 CREATURE_MODE_RANGE_OVERRIDE = 0x20;
constexpr u32 CREATURE_MODE_COMMANDED = 0x40;
constexpr u32 CREATURE_MODE_HOLD = 0x100;

// extraFlags.
constexpr u32 CREATURE_EXTRA_SQUAD = 0x800;      // in the player's squad
constexpr u32 CREATURE_EXTRA_GROUP_MARK = 0x20000;

// moveModeFlags: the AI bits.
constexpr u32 CREATURE_AI_REACHED_GOAL = 0x10000;
constexpr u32 CREATURE_AI_ON_PATH = 0x20000;
constexpr u32 CREATURE_AI_KEY_LOCATION = 0x40000;
constexpr u32 CREATURE_AI_GROUP_BIT = 0x800000;
constexpr u32 CREATURE_AI_DEAD = 0x1000000;

// State numbers mission code tests.
constexpr s32 CREATURE_STATE_CLIMB = 3;
constexpr s32 CREATURE_STATE_TRANSFORM_SECOND = 7;  // into the second vehicle form
constexpr s32 CREATURE_STATE_STRAFE = 8;

constexpr s32 CREATURE_SPLINE_POINT_NONE = -1;

// The block that mission code fills: how far the creature keeps from its
// target before it changes form, its transform meter and its form-control
// bytes (the AI's ForceCar and transform conditions read them).
struct CreatureMissionSettings {
    f32 transformDistances[4] = {65.0f, 35.0f, 40.0f, 0.0f};
    f32 transformMeter = 0.0f;      // current
    f32 transformMeterFull = 0.0f;
    u8 formControl = 0;
    u8 formControl2 = 0;
};

// What the creature's current state object shares with mission code: its
// first data word and the request word whose bits the state reads and clears.
struct CreatureState {
    u32 dataWord = 0;
    u32 requestWord = 0;
};

class Creature {
public:
    s32 stateNumber = 0;
    CreatureState* currentState = nullptr;
    u32 flags2 = 0;
    u32 missionMode = 0;
    u32 extraFlags = 0;
    u32 moveModeFlags = 0;
    CreatureMissionSettings missionSettings;
    f32 rangeOverride = 0.0f;
    f32 secondRange = 0.0f;
    u16 missionWord = 0;
    s32 splineIndex = CREATURE_SPLINE_POINT_NONE;
    AiBody aiBody = {};
    AiCharacter ai = {};
};
