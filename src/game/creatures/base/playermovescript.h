#pragma once
// The scripted player move: a mission arms one of five moves and its
// effect cues, the mission controller starts and stops it, and the creature
// update forces the player's inputs for the armed kind while it runs and
// plays each cue when the move's progress reaches it. One global record.
// See playermovescript.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;

constexpr int PLAYER_MOVE_CUES = 4;
constexpr s32 PLAYER_MOVE_NO_EFFECT = 175;  // the remapped VFX index of no name
constexpr s32 PLAYER_MOVE_KIND_SAVES = 3;   // the kind that saves two of the creature's values

struct PlayerMoveCue {
    s32 effect;
    VuVec position;
    f32 at;  // move progress at which it fires; -1.0 once fired or while empty
};

struct PlayerMoveScript {
    u8 running;
    u8 armed;
    u8 firstFrame;  // the creature update clears it after its first frame
    s32 kind;       // 0 none, 1..5
    u32 savedCount;
    f32 savedValue;
    Creature* savedCreature;
    s32 cueCount;
    PlayerMoveCue cues[PLAYER_MOVE_CUES];
};

extern PlayerMoveScript g_playerMoveScript;

void PlayerMoveArm(s32 kind);
// A fifth cue is dropped.
void PlayerMoveAddCue(const VuVec& position, s32 effect, f32 at);
void PlayerMoveStart();
void PlayerMoveStop();
bool PlayerMoveIsRunning();
bool PlayerMoveIsArmed();
