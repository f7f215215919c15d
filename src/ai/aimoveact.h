/*
 * Declares movement actions that share one signature, so a lookup by name can return a function
 * pointer and the caller need not know which action it runs. A call passes the argument words with
 * their count, a flag that is nonzero on the first call, and the frame's time step in seconds. A
 * return of 0 means call again next frame, 1 means finished. Progress between calls is kept in the
 * character, so one function can serve many characters.
 */
#pragma once
// The built-in movement actions: thin layers over the movement request that
// read their arguments on the first call and renew the request every frame
// (see aimoveact.cpp).
#include "ai/airun.h"

int aiActRetreatFromNearestOpponent(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActRetreatFromOpponent(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActMoveAwayFromPlayer(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActMoveAwayFromPlayer2(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActCircle(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActCircleOpponent(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActCirclePlayer(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActFollowPlayer(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActMoveAwayFromOpponent(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActFollowOpponent(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActGoToNode(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActGoToNodeRandom(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActGoToOrigin(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActGoToLocator(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActFollowPath(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActMoveAwayFromNode(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
