// cubecollection: collecting a cube.
#include "game/shell/cubecollection.h"

#include "game/shell/bonuscontent.h"
#include "game/shell/gamestate.h"

// Tests the cube's mask bit before touching any counter, so a repeated call changes nothing.
bool CubeCollect(CubeCollection* record, s32 n) {
    if (!record || n < 0 || n >= CUBE_COLLECTION_CUBES) return false;
    // Low five bits pick the bit, the rest the word: cube 37 is bit 5 of mask[1].
    const u32 bit = 1u << (n & 31);
    u32& word = record->mask[n >> 5];
    if (word & bit) return false;
    g_gameState.collectedCubes++;
    word |= bit;
    record->count++;
    if (BonusContent* bc = BonusContentGet()) bc->AddProgress(BONUS_KIND_VYRIUM_CUBES);
    return true;
}
