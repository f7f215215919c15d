#pragma once
// The sample levels' pedestrian as it is drawn: a small model of boxes
// (legs, body, arms and head, about its feet) and its entry in the level's
// character list, which names the model's scene as its one level of detail
// and gives it the crowd's walk, run and standing groups (see mkpeds.cpp).
#include <string>
#include <vector>

#include "tools/mkchars.h"

namespace mkdata {

std::vector<ModelPart> PedestrianModelParts();
constexpr const char* kPedestrianModelFolder = "chars\\civvy";
constexpr const char* kPedestrianModelScene = "civvy";
std::string PedestrianCreaturesCfg(const char* name);

}  // namespace mkdata
