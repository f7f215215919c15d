// playerstart: the player at the level's start locator.
#include "game/shell/playerstart.h"

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/locator.h"
#include "game/shell/namehash.h"
#include "game/shell/shellhooks.h"

bool LevelPlacePlayerAtStart(VuMtx* out) {
    Creature* player = g_gameState.player;
    const char* name = g_levelState.startPositionName;
    if (!player || !g_shellCreature.teleport || !name || !*name) return false;
    LocatorTransform start;
    LocatorTransformInit(&start);
    // A missing locator ends the call before the player is moved or out is written.
    if (!LocatorGetTransform(&start, NameHash(name))) return false;
    g_shellCreature.teleport(player, &start.matrix, 1);
    // This is the locator's own matrix, not where the player came to rest after the drop.
    if (out) *out = start.matrix;
    return true;
}
