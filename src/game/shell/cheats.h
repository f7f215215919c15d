#pragma once
// The cheat codes the player enters with the pad's four directions on the
// start screen or the frontend's cube menu: the last ten presses, matched
// against ten codes; each cheat applies once and, once any has, the award
// flags stop being earned.
#include "vx2api/vxcore/vxtypes.h"

constexpr int CHEAT_COUNT = 10;
constexpr int CHEAT_BUFFER = 10;
constexpr u8 CHEAT_SPENT = 0x10;  // a place without a press (from the start, and after a match)
constexpr u32 GAME_FLAG_CHEAT_LEVELS = 0x10000;

// Press codes of the pad's newly pressed direction bits, in precedence order.
constexpr u32 CHEAT_BUTTON_1 = 0x8000;
constexpr u32 CHEAT_BUTTON_2 = 0x2000;
constexpr u32 CHEAT_BUTTON_4 = 0x1000;
constexpr u32 CHEAT_BUTTON_8 = 0x4000;

struct CheatState {
    u8 buffer[CHEAT_BUFFER];  // press codes 1, 2, 4 or 8, newest last
    u8 end;                   // always 0: the buffer reads as a text
    u32 mask;                 // bit k: cheat k applied
};
extern CheatState g_cheatState;
extern const char g_cheatCodes[CHEAT_COUNT][CHEAT_BUFFER];

// One frame of entry from the first pad's newly pressed buttons.
void CheatInput(CheatState* state);
// The first code not yet applied found in the buffer is applied (shown),
// and the buffer is spent; false when none is found.
bool CheatMatch(CheatState* state);
void CheatApply(CheatState* state, int cheat, bool show);
void CheatStateReset(CheatState* state);

// Fills the play hooks for the cheat word and the start screen's entry step;
// entries already filled are kept.
void CheatsInstall();
