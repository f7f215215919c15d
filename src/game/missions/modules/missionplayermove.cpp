// missionplayermove: a script arms the player's scripted move.
//
// A cue is made of three values, a placement's position, a progress point
// and an effect, given in any order; each time all three have been given
// since the last cue, a cue is added. Arming a move forgets the cues made
// before it. The mission controller starts the move (arming kind 0 when no
// module armed one) and stops it.
#include "game/missions/modules/missionplayermove.h"

#include "game/creatures/base/playermovescript.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/placements.h"
#include "game/shell/vfxremap.h"

MISSION_MODULE_CLASS(MissionPlayerMove, 0xbd5dc913);

namespace {

constexpr u32 kKeyMove = 0xd7b9e8e0;
constexpr u32 kKeyPlacement = 0xe8805fa7;
constexpr u32 kKeyAt = 0x48bd3413;
constexpr u32 kKeyEffect = 0xc636ab46;
constexpr int kNameSize = 64;

constexpr u32 kMoves[] = {0x3e2db174, 0x947678f2, 0x67c35da1, 0xbf1caca4, 0xfdc9ce85};  // kinds 1..5

s32 MoveKind(u32 hash) {
    for (s32 i = 0; i < (s32)(sizeof kMoves / sizeof kMoves[0]); ++i)
        if (kMoves[i] == hash) return i + 1;
    return 0;
}

int Running() { return PlayerMoveIsRunning() ? 1 : 0; }

void Start(s32 kind) {
    if (!PlayerMoveIsArmed()) PlayerMoveArm(kind);
    PlayerMoveStart();
}

}  // namespace

bool MissionPlayerMove::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    char name[kNameSize];
    switch (hash) {
    case kKeyMove:
        PlayerMoveArm(MoveKind(HashFromAtLiteral(value)));
        given = 0;
        return true;
    case kKeyPlacement: {
        ArgCopyString(value, name, kNameSize + 1);
        const PlacementRecord* p = nullptr;
        if (PlacementsFind(name, &p, 1) > 0) PlacementPosition(p, &cuePosition);
        given |= PLAYER_MOVE_GIVEN_POSITION;
        break;
    }
    case kKeyAt:
        ArgReadFloatOrMax(value, &at);
        given |= PLAYER_MOVE_GIVEN_AT;
        break;
    case kKeyEffect:
        ArgCopyString(value, name, kNameSize + 1);
        effect = VfxRemapIndex(name);
        given |= PLAYER_MOVE_GIVEN_EFFECT;
        break;
    default: return false;
    }
    if (given == PLAYER_MOVE_GIVEN_ALL) {
        PlayerMoveAddCue(cuePosition, effect, at);
        given = 0;
    }
    return true;
}

void MissionPlayerMoveInstall() {
    g_missionModuleHooks.playerMoveRunning = Running;
    g_missionModuleHooks.playerMoveStart = Start;
    g_missionModuleHooks.playerMoveStop = PlayerMoveStop;
}
