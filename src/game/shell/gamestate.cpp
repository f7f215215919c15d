// gamestate: the play state's preparations for a level load.
#include "game/shell/gamestate.h"

#include "game/shell/shellhooks.h"

GameState g_gameState;

void GameState::ResetForLoad() {
    flags &= ~PLAY_FLAGS_LOAD_CLEAR;
    collisionMask = 0;
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask(collisionMask);
    for (f32& v : cameraTransient) v = 0.0f;
    cameraTransientNext = 0.5f;
    u16 current = g_shellWorld.terrainIgnoreMask ? g_shellWorld.terrainIgnoreMask() : 0;
    collisionMask = (u16)(current & ~0x40u);
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask(collisionMask);
    if (g_shellWorld.targetRecordReset) g_shellWorld.targetRecordReset();
    score = 0;
    if (g_shellPlay.setScore) g_shellPlay.setScore(0);
    cutSceneWord = 0;
}

void GameState::SetupSide(int factionA) {
    flags &= ~(PLAY_FLAG_NO_PAUSE | PLAY_FLAG_FACTION_A);
    flags |= PLAY_FLAG_SIDE_SET;
    if (factionA) flags |= PLAY_FLAG_FACTION_A;
    for (f32& v : cameraTransient) v = 0.0f;
    cameraTransientNext = 0.5f;
    sideWord = 0;
    sideByte &= ~1u;
    selections[0] = SelectionRecord{{0, 0, 0}, 2, 11};
    selections[1] = SelectionRecord{{0, 0, 0}, 4, 11};
    selectionLast = 11;
}
