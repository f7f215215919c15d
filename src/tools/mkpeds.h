#pragma once
// The sample levels' pedestrian as it is drawn: a small model of boxes
// (legs, body, arms and head, about its feet), its walk, run and standing
// animations, and its entry in the level's character list, which names the
// model's scene as its one level of detail and binds the animations to the
// crowd's walk, run and standing groups (see mkpeds.cpp).
#include <string>
#include <vector>

#include "tools/mkanims.h"
#include "tools/mkchars.h"

namespace mkdata {

std::vector<ModelPart> PedestrianModelParts();
AnimRig PedestrianRig();
// One file each, written beside the model (the name with the animation
// file suffix).
std::vector<AnimFile> PedestrianAnimFiles();
constexpr const char* kPedestrianModelFolder = "chars\\civvy";
constexpr const char* kPedestrianModelScene = "civvy";
std::string PedestrianCreaturesCfg(const char* name);

}  // namespace mkdata
