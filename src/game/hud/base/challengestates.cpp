// Challenge states words (see challengestates.h).
#include "game/hud/base/challengestates.h"

#include "game/shell/gamestate.h"

// Replaces one two-bit field and leaves the others alone: index 5 gives shift 2, so state 3 turns
// a word of 0 into 12.
u32 ChallengeStateSet(u32 word, s32 index, s32 state) {
    const u32 shift = 2u * ((u32)index & 3u);
    return (word & ~(3u << shift)) | (((u32)state & 3u) << shift);
}

void ChallengeStates::SetChallengeState(s32 index, s32 state) {
    word = ChallengeStateSet(word, index, state);
    g_gameState.challengeStates = ChallengeStateSet(g_gameState.challengeStates, index, state);
}
