#pragma once
// Building-linked props: scene objects of a numbered family, each tied to
// the section of a destructible building nearest to it, shown and kept in
// the physics scene only while that section stands. See
// missionbuildingprops.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"

class BuildingInstance;
class RigidBody;

constexpr int BUILDING_PROPS_MAX = 32;      // props in all, across the buildings
constexpr int BUILDING_PROPS_BUILDINGS = 32;
constexpr int BUILDING_PROPS_PATTERN_SIZE = 64;

class MissionBuildingProps : public MissionModule {
public:
    const void* props[BUILDING_PROPS_MAX] = {};
    RigidBody* bodies[BUILDING_PROPS_MAX] = {};
    BuildingInstance* buildings[BUILDING_PROPS_BUILDINGS] = {};
    s8 propCounts[BUILDING_PROPS_BUILDINGS] = {};
    s8 buildingCount = 0;
    // Kept per module, so that two modules committing at once do not mix
    // their props.
    char pattern[BUILDING_PROPS_PATTERN_SIZE] = {};
    u16 propIndex = 0;

    void Update() override;
    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    bool ClassCommand(const char* text, u32 hash) override;
    // The props of buildings[buildingCount]; false when there is nothing to
    // commit.
    bool Commit();
};
