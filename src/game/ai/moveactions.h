#pragma once
// The game's movement actions: the charge at the opponent, driving the
// vehicle form over the network, the Corvath gunner's routine, the run
// between the nearest node and the attack target, the transformation on
// request and the scripted arrival of a vehicle (see moveactions.cpp).
#include "ai/airun.h"

int AiActSpecialCharge(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActCarDrive(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActCorvathShoot(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActGoToNearestNode(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActTransform(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActSpawnIntro(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
