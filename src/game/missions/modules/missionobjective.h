#pragma once
// Two modules that act on other modules: the objective set, which bundles
// named modules into one objective, and the proximity gate, which holds a
// module still while the player is near (or far from) a point. See
// missionobjective.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct AiCharacter;

constexpr int OBJECTIVE_SET_MEMBERS = 12;
constexpr int PROXIMITY_GATE_CONDITIONS = 8;
constexpr u32 PROXIMITY_WITHIN = 0x6ebd09dd;  // holds while the player is within the radius
constexpr u32 PROXIMITY_BEYOND = 0xd16cac5c;  // holds while the player is at the radius or beyond

class MissionObjectiveSet : public MissionModule {
public:
    struct Member {
        u32 nameHash;
        AiCharacter* owner;
        MissionModule* module;  // resolved, or null
    };
    s32 memberCount = 0;
    Member members[OBJECTIVE_SET_MEMBERS] = {};
    u8 passing = 0;      // a command or query of this set is going round its members
    u8 cycleWarned = 0;  // its members lead back to it: said once

    void Update() override;
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    void Command(const char* text, u32 hash, int first) override;

    // The member's module while it counts (live, same name and owner); it is
    // looked up again when it does not.
    MissionModule* Counting(Member& m);
    // Counting, less a set whose command or query is on its way already (the
    // set itself, or one that lists it): going round again would never end.
    MissionModule* Passable(Member& m);
};

class MissionProximityGate : public MissionModule {
public:
    struct Condition {
        u32 kind;
        f32 radius;
    };
    MissionProximityGate() { flags |= MODULE_FIRST; }

    VuVec point = VuVec(0.0f, 0.0f, 0.0f);
    s32 conditionCount = 0;
    u32 unusedName = 0;
    u32 gatedName = 0;
    u32 locatorHash = 0;
    Condition conditions[PROXIMITY_GATE_CONDITIONS] = {};
    u32 pointModule = 0;

    void Update() override;
    // A literal the gate does not know is ignored; a plain text goes to the
    // base parser.
    void ParseArg(const char* text) override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;
};
