#pragma once
// The player robot's car form in the sample data: the vehicle model the
// robot shows while it drives (a character of its own, named as the robot's
// vehicle model is looked up) and the wheel model the car's vehicle draws
// at each wheel's frame (the level's wheel skin), see mkcar.cpp.
#include <string>
#include <vector>

#include "tools/mkchars.h"

namespace mkdata {

// The car body's boxes about the vehicle's chassis centre, the model's
// joints.
std::vector<ModelPart> CarModelParts();
constexpr const char* kCarModelScene = "wexboltcar";
std::string CarModelName(const char* robot);
// Its CREATURE block and its creatures.cfg entry (one "idle" group with an
// entry of no animation data: the car keeps its rest pose).
std::string CarModelBlock(const char* robot);
std::string CarModelCfg(const char* robot);

// The wheel: a box about its own centre, as wide as a tyre and as tall as
// the car's wheels, kept hidden in the level's scene under this name and
// named by the level's wheel skin of the robot's car.
constexpr const char* kCarWheelObject = "WexBoltWheel";
constexpr const char* kCarWheelSkin = "WEXBOLTWHEEL";
ModelPart CarWheelPart();

}  // namespace mkdata
