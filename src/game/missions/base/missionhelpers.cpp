// missionhelpers: the one-line helpers of the mission classes.
#include "game/missions/base/missionhelpers.h"


namespace {

struct Portrait {
    u32 hash;
    s32 index;
};

// The characters whose heads the portrait bars show.
constexpr Portrait kPortraits[] = {
    {0xa6260e64, 1},  {0xa6279b8d, 1}, {0xfc07d286, 3},  {0x1aca7a09, 4}, {0xcec2809c, 5},
    {0x83a3a7c4, 6},  {0x0ad84f8f, 7}, {0xac5e0be1, 8},  {0x48ee812f, 9}, {0x739ecd64, 10},
    {0xa659a4cc, 11}, {0x9b121a80, 12}, {0x7c4cb240, 12}, {0x4ee94ce3, 13},  // "Destruction"
    {0x483a8931, 14},
};

}  // namespace

f32 SafeDivide(f32 a, f32 b) { return a == 0.0f || b == 0.0f ? 0.0f : a / b; }

s32 PortraitIndexFromHash(u32 hash) {
    for (const Portrait& p : kPortraits)
        if (p.hash == hash) return p.index;
    return 0;
}
