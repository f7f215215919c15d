#pragma once
// The state factory of every creature whose kind lies in 1..31: builds the
// state object for a state number in the creature's stateStorage, over the
// previous one, and frees the arms the previous state held in their weapon
// state. Numbers without a class of their own build the Null state.
#include "game/creatures/states/creaturestate.h"

CreatureState* CreatureStateCreate(Creature* c, s32 n);
// The factory creation stores for a creature of a kind.
CreatureStateFactory CreatureStateFactoryFor(s32 characterKind);
