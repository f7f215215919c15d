// playermovescript: the state of the scripted player move.
//
// Stopping a move of the kind that saved the player's two values puts them
// back on the creature that gave them, so a move cut short by the end of a
// mission leaves the player as it found it.
#include "game/creatures/base/playermovescript.h"

#include "game/creatures/base/creature.h"
#include "game/shell/recordutil.h"

PlayerMoveScript g_playerMoveScript = {};

void PlayerMoveArm(s32 kind) {
    PlayerMoveScript& s = g_playerMoveScript;
    s.kind = kind;
    s.armed = 1;
    s.firstFrame = 1;
    for (PlayerMoveCue& c : s.cues) {
        c.effect = PLAYER_MOVE_NO_EFFECT;
        c.at = -1.0f;
    }
    s.cueCount = 0;
}

void PlayerMoveAddCue(const VuVec& position, s32 effect, f32 at) {
    PlayerMoveScript& s = g_playerMoveScript;
    if (s.cueCount < 0 || s.cueCount >= PLAYER_MOVE_CUES) return;
    s.cues[s.cueCount++] = PlayerMoveCue{effect, position, at};
}

void PlayerMoveStart() { g_playerMoveScript.running = 1; }

void PlayerMoveStop() {
    PlayerMoveScript& s = g_playerMoveScript;
    s.running = 0;
    s.armed = 0;
    if (s.kind == PLAYER_MOVE_KIND_SAVES && s.savedCreature) {
        NineBitPairSet(&s.savedCreature->moveCounts, s.savedCount & 0x1FF);
        s.savedCreature->moveValue = s.savedValue;
    }
    s.savedCount = 0;
    s.savedValue = 0.0f;
    s.savedCreature = nullptr;
    s.kind = 0;
}

bool PlayerMoveIsRunning() { return g_playerMoveScript.running != 0; }
bool PlayerMoveIsArmed() { return g_playerMoveScript.armed != 0; }
