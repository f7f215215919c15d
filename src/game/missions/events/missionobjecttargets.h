#pragma once
// Object targets: up to 100 physics objects near a point list or of the
// scene objects of a name, each done when wrecked, pushed out of an area or
// removed; radar blips grouped when close; a beacon when all are done
// (missionobjecttargets.cpp).
#include "game/missions/manager/missionmodule.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxmath/vxmtx.h"

class RigidBody;
struct SpecialEntry;

constexpr int OBJECT_TARGETS = 100;
constexpr int OBJECT_TARGET_GROUPS = 10;
constexpr f32 OBJECT_TARGET_GROUP_RANGE = 40.0f;

struct ObjectTargetGroup {
    f32 x, y, z;
    s32 members;
};

class MissionObjectTargets : public MissionModule {
public:
    MissionObjectTargets();
    void Draw() override;
    void Update() override;
    void Release() override;
    void QuickCast() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    f32 GetValue(const u32* words) override { return (void)words, 0.0f; }
    void OnPhysObjNotice(PhysObjInstance* instance) override;
    bool ClassCommand(const char* text, u32 hash) override;

    void Gather();
    void KeepInWorld();
    void GroupForRadar();

    u32 count = 0;
    u32 doneCount = 0;
    f32 radius = 1.0f;
    f32 startDelay = 0.01f;
    RigidBody* bodies[OBJECT_TARGETS] = {};
    u16 handles[OBJECT_TARGETS] = {};
    u8 grouped[OBJECT_TARGETS] = {};
    u8 done[OBJECT_TARGETS] = {};
    const SpecialEntry* pointList = nullptr;
    char nameText[64] = {};
    const SpecialEntry* area = nullptr;
    VuVec beaconPosition;
    VuMtx beaconMatrix = VxMtxIdentity;
    ShellSpecial beaconModel = nullptr;
    u8 radarOn = 0;
    u8 countWrecked = 0;
    ObjectTargetGroup groups[OBJECT_TARGET_GROUPS] = {};
    u32 radarStyle = 0;
    u32 beaconFlags = 0x1;
    u8 armoured = 0;
};
