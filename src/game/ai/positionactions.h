#pragma once
// The game's positioning actions: circling the opponent, stepping aside, a
// personal locator, the walk back to the spawn point and the walk into the
// mission's key location (see positionactions.cpp).
#include "ai/airun.h"

int AiActCloseStrafe(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActMoveSideways(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActGameSetLocator(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActGameGoToOrigin(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int AiActGoToKeyLocation(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);

// The swept angle of a strafe in degrees from the signed difference s
// (degrees, -180..180) between the start bearing and the current one.
f32 CloseStrafeSwept(f32 s, bool anticlockwise);
