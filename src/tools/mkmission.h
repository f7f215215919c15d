#pragma once
// The sample level's mission (see mkmission.cpp): the level's director
// script, the enemy robot's combat script, the creature type the mission
// spawns, the level's AI path network and the mission's point lists.
#include <string>
#include <vector>

#include "game/shell/splinewriter.h"
#include "vx2api/vxcore/vxtypes.h"

namespace mkdata {

constexpr const char* kMissionScript = "Level";        // the level's director script
constexpr const char* kFighterScript = "Fighter";      // the enemy robot's
constexpr const char* kMissionRing = "MissionRing";    // the offer ring's placement and name
constexpr f32 kMissionRingX = -10.0f, kMissionRingZ = 2.0f;
constexpr f32 kMissionRingRadius = 5.0f;
constexpr const char* kEnemyType = "SampleEnemy";      // ModCreTypes.cfg
constexpr const char* kEnemySpawn = "EnemySpawn";      // the spawn place and the point it faces

std::string MissionLevelScript();
std::string FighterScript();
std::string CreatureTypes(const char* enemySpecies);
// The level's AI file (levels/<level>/ai/<scene>.ai2).
std::vector<u8> MissionAiLevel();
std::vector<SplineWriterEntry> MissionSplines();

}  // namespace mkdata
