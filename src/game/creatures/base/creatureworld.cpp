// The creatures' links to the world's managers (creatureworld.h).
#include "game/creatures/base/creatureworld.h"

CreatureWorldLinks g_creatureWorld = {};

void CreatureWorldSetLinks(const CreatureWorldLinks* links) { g_creatureWorld = links ? *links : CreatureWorldLinks{}; }
