#pragma once
// The sample data's character definitions, written by the definitions' own
// writer (see mkchars.cpp).
#include <string>
#include <vector>

namespace mkdata {

// The CREATURE block of the sample levels' player robot.
std::string PlayerCharacterBlock(const char* name);

// The CREATURE block of the sample levels' pedestrian: a civilian with its
// walking and running speeds and no animation set.
std::string PedestrianCharacterBlock(const char* name);

// The particle effects every creature looks up by name as it is made (its
// debris types aside, which are the debris system's).
std::vector<const char*> CreatureParticleNames();

}  // namespace mkdata
