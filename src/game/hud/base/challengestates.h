#pragma once
// A challenge states word: 2 bits a challenge (challenge i in bits 2i and
// 2i + 1; 3 completed, 2 attempted). The sub-mission hub keeps its own copy;
// every change goes into the play state's word as well.
#include "vx2api/vxcore/vxtypes.h"

struct ChallengeStates {
    u32 word = 0;
    // The field of challenge index mod 4 becomes state mod 4, here and in
    // the play state.
    void SetChallengeState(s32 index, s32 state);
};

// The same change on any word.
u32 ChallengeStateSet(u32 word, s32 index, s32 state);
