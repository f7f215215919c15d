#pragma once
// The sample level's mission (see mkmission.cpp): the level's director
// script, the enemy robot's combat script, the creature type the mission
// spawns, the level's AI path network and the mission's point lists.
#include <string>
#include <vector>

#include "game/shell/splinewriter.h"
#include "tools/mkchars.h"
#include "vx2api/vxcore/vxtypes.h"

namespace mkdata {

constexpr const char* kMissionScript = "Level";        // the level's director script
constexpr const char* kFighterScript = "Fighter";      // the enemy robot's
constexpr const char* kStartPlacement = "StartPos";   // where the player starts, facing the plaza (+z)
constexpr VxVec kStartAt = {0.0f, 0.0f, -6.0f};
constexpr const char* kMissionRing = "MissionRing";    // the offer ring's placement and name
constexpr f32 kMissionRingX = -10.0f, kMissionRingZ = 2.0f;
constexpr f32 kMissionRingRadius = 5.0f;
// The exit ring, offered once the enemy is defeated, a drive away.
constexpr const char* kExitRing = "ExitRing";
constexpr f32 kExitRingX = 20.0f, kExitRingZ = -4.0f;
constexpr f32 kExitRingRadius = 6.0f;
constexpr const char* kEnemyType = "SampleEnemy";      // ModCreTypes.cfg
constexpr const char* kEnemySpawn = "EnemySpawn";      // the spawn place and the point it faces
// The enemy robot's character: its definition, its model (the player's
// joints, other boxes and colours) and its entry in the level's creatures.cfg.
// Its model lies in the player robot's folder, so the animation files there
// serve both. The name is one of the robot kinds the creature code knows
// (a character of none gets no states and stands still).
constexpr const char* kEnemyCharacter = "Grundel";
// A placed AI character of the enemy's definition that nothing spawns.
constexpr const char* kGuard = "Guard";
constexpr VxVec kGuardAt = {8.0f, 0.0f, 28.0f};
constexpr const char* kEnemyModelFolder = kPlayerModelFolder;
constexpr const char* kEnemyModelScene = "grundel";
std::string EnemyCharacterBlock();
std::vector<ModelPart> EnemyModelParts();
std::string EnemyCreaturesCfg();

std::string MissionLevelScript();
std::string FighterScript();
std::string CreatureTypes(const char* enemySpecies);
// The level's AI file (levels/<level>/ai/<scene>.ai2).
std::vector<u8> MissionAiLevel();
std::vector<SplineWriterEntry> MissionSplines();
// The world's edge and where a player who leaves it comes back.
std::vector<SplineWriterEntry> WorldEdgeLists();

}  // namespace mkdata
