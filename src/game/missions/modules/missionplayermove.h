#pragma once
// The scripted player move module: arms the player move with a kind and
// fills its cue list (game/creatures/base/playermovescript.h holds the move).
// See missionplayermove.cpp.
#include "game/missions/manager/missionmodule.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr u32 PLAYER_MOVE_GIVEN_POSITION = 0x1;
constexpr u32 PLAYER_MOVE_GIVEN_AT = 0x2;
constexpr u32 PLAYER_MOVE_GIVEN_EFFECT = 0x4;
constexpr u32 PLAYER_MOVE_GIVEN_ALL = 0x7;

class MissionPlayerMove : public MissionModule {
public:
    VuVec cuePosition = VuVec(0.0f, 0.0f, 0.0f);
    f32 at = -1.0f;
    s32 effect = 0;
    u32 given = 0;

    void ParseArg(const char* text) override { ParseArgWithClassKeys(text); }
    bool ClassCommand(const char* text, u32 hash) override;
};

// The mission controller's entries for the move (modulehooks.h).
void MissionPlayerMoveInstall();
