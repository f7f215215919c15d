#pragma once
// Helicopter targets: up to 25 destructible building instances found at the
// points of a point list, marked as mission targets, whose sections take
// the damage this module decides through the building damage pass's
// callback. It counts the destroyed (its progress), shows the living on
// the radar and their health in bars, splits them into up to five groups
// that each report at a drawn count, and can tell another module where the
// last one fell. One such module is current at a time. See
// missionhelitargets.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxmath/vxmtx.h"

class BuildingInstance;
struct ExplosionRequest;
struct SpecialEntry;
struct VxCamera;

constexpr u32 MISSION_HELI_TARGETS_TYPE = 0x1d00b671;
constexpr int HELI_TARGETS = 25;
constexpr int HELI_GROUPS = 5;
constexpr int HELI_TARGET_PARTS = 15;
constexpr int HELI_WEAPON_TYPES = 4;
constexpr s32 HELI_NO_WEAPON_TYPE = 1087;

// Module flags of its own.
constexpr u32 HELI_BARS = 0x1;
constexpr u32 HELI_ONE_BAR = 0x2;
constexpr u32 HELI_BLIPS = 0x4;
constexpr u32 HELI_AREAS = 0x8;

struct HeliTarget {
    BuildingInstance* building;
    f32 parts[HELI_TARGET_PARTS];
    f32 barTimer;
    u32 wasDestroyed;
};

class MissionHeliTargets : public MissionModule {
public:
    MissionHeliTargets();

    u32 targetCount = 0;
    u32 destroyed = 0;
    u32 destroyedBefore = 0;
    u32 lastDestroyed = 0;
    u32 heliFlags = 0;
    const SpecialEntry* pointList = nullptr;
    f32 damageScale = 1.0f;
    f32 groupRadius[HELI_GROUPS] = {};
    HeliTarget targets[HELI_TARGETS] = {};
    VuMtx boxMatrix = {};
    VuVec boxHalfSize = VuVec(0.0f, 0.0f, 0.0f);
    u8 changed = 0;
    u8 groupDone[HELI_GROUPS] = {};
    s8 requiredMin = 0;
    s8 requiredMax = 0;
    s8 required[HELI_GROUPS] = {};
    u8 groupsEnabled = 0;
    u8 groupCounted[HELI_GROUPS] = {};
    VuVec groupCentre[HELI_GROUPS];
    s32 pointsPerGroup = 0;
    s32 groupCount = 0;
    u32 damageMask = 0xFFFFFFFFu;
    u8 explosionsOn = 0;
    s32 weaponTypes[HELI_WEAPON_TYPES] = {HELI_NO_WEAPON_TYPE, HELI_NO_WEAPON_TYPE, HELI_NO_WEAPON_TYPE,
                                          HELI_NO_WEAPON_TYPE};
    MissionModule* linkedModule = nullptr;

    void ApplyArgs() override;
    void Start() override;
    void Draw() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    void Command(const char* text, u32 hash, int first) override;
    f32 GetValue(const u32* words) override;
    bool ClassCommand(const char* text, u32 hash) override;

    // The building damage pass's say over a section of a marked building:
    // its new value (0..15); sets *out to 3 when it counts.
    static s32 DamageCallback(BuildingInstance* instance, f32 damage, u32 part, ExplosionRequest* request, s32* out);
    void TellLinked();
    // 0 for a destroyed target or one whose type has no parts.
    f32 Health(u32 r) const;
    // Where the line from the camera to a box's raised centre enters the box
    // (matrix rows right, up, forward, base; half sizes, scaled): false when
    // the centre is not beyond the camera's near distance.
    static bool BoxAnchor(const VuMtx& box, const VuVec& halfSize, f32 scale, const VxCamera* camera, VuVec* out);
};

// The current helicopter-targets module; null when none, and in a later
// level than the one it was made in.
MissionHeliTargets* MissionHeliTargetsCurrent();
// The class's entries: its step at level exit.
void MissionHeliTargetsInstall();
