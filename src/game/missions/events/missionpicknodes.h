#pragma once
// The pick-node chain: nodes along a level spline cleared one after another,
// a reach node by coming near it, a destroy node by wrecking the physics
// object that stands at it (missionpicknodes.cpp).
#include "game/missions/manager/missionmodule.h"
#include "game/world/state/splinepath.h"

class RigidBody;

constexpr int PICKNODE_MOST = 24;
constexpr u32 PICKNODE_BLAST = 0x2;
constexpr u32 PICKNODE_GONE = 0x4;
constexpr u32 PICKNODE_CURRENT = 0x8;
constexpr u32 PICKNODE_CLEARED_SINCE_RESET = 0x1;
constexpr u32 PICKNODE_REPEAT = 0x2;

enum PickNodeKind : s32 { PICKNODE_UNSET = 0, PICKNODE_REACH = 1, PICKNODE_DESTROY = 2 };

struct PickNode {
    VuVec position;
    u32 colour;
    u8 cleared;
    u8 pending;
    f32 clearTimer;
    f32 radius;
    f32 extraReach;
    f32 damageFraction;
    u16 objectHandle;
    u16 wrecks;
    u32 nodeFlags;
    RigidBody* object;
    s32 kind;
};

// The node letters: 'R' reach, 'D' destroy with an optional one- or
// two-digit percentage; other characters are passed over. At most 24 nodes
// are read, the rest of the text is ignored.
void PickNodeReadLetters(const char* text, u8 letters[PICKNODE_MOST], f32 fractions[PICKNODE_MOST]);

class MissionPickNodes : public MissionModule {
public:
    void ApplyArgs() override { SetUpNodes(); }
    void Draw() override;
    void Update() override;
    void PreUpdate() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override;
    void OnPhysObjNotice(PhysObjInstance* instance) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void SetUpNodes();
    void ClaimObject(PickNode* node);
    bool TestReach(PickNode* node);
    bool TestWreck(PickNode* node);
    s32 Count() const { return count < PICKNODE_MOST ? count : PICKNODE_MOST; }

    SplinePath path;
    s32 current = 0;
    s32 count = 0;
    f32 radius = 10.0f;
    f32 extraReach = 0.0f;
    f32 damageFractions[PICKNODE_MOST] = {};
    u8 letters[PICKNODE_MOST] = {};
    PickNode nodes[PICKNODE_MOST] = {};
    f32 lastCleared = -1.0f;
    f32 tracerTimer = 0.0f;
    f32 barFraction = 0.0f;
    s32 effects[5] = {-1, -1, -1, -1, -1};
    u32 chainFlags = 0;
};
