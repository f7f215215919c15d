#pragma once
// The sample data's character definitions, written by the definitions' own
// writer (see mkchars.cpp).
#include <string>
#include <vector>

#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace mkdata {

// The CREATURE block of the sample levels' player robot.
std::string PlayerCharacterBlock(const char* name);

// The CREATURE block of the sample levels' pedestrian: a civilian with its
// walking and running speeds and no animation set.
std::string PedestrianCharacterBlock(const char* name);

// The particle effects every creature looks up by name as it is made (its
// debris types aside, which are the debris system's).
std::vector<const char*> CreatureParticleNames();

// The player robot's model: boxes, one named part each, about the robot's
// feet (the sample writes them as one scene, each part a jointed object's
// joint), and the level's character list that names the scene as the
// robot's one level of detail.
struct ModelPart {
    const char* name;
    VxVec half;  // half the size
    VxVec at;
    u32 colour;
};
std::vector<ModelPart> PlayerModelParts();
constexpr const char* kPlayerModelFolder = "chars\\wexbolt";
constexpr const char* kPlayerModelScene = "wexbolt";
std::string PlayerCreaturesCfg(const char* name);
// A robot's entry in a level's creatures.cfg: its model's folder and scene,
// and the animations of the player's robot, whose joints its model shares.
std::string RobotCreaturesCfg(const char* name, const char* folder, const char* scene);

// The player robot's transform model, the model its change of form plays
// on: a definition of that name (it loads with the robot's, whose name it
// begins with) and its creatures.cfg entry, the robot's boxes with the
// robot's animation groups (so that the change animations the robot's
// slots name stand at the same places) and the model's own two changes.
std::string TransformModelName(const char* robot);
std::string TransformModelBlock(const char* robot);
std::string TransformModelCfg(const char* robot);

}  // namespace mkdata
