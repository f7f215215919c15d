#pragma once
// Score pop-ups: a number that floats in the world where points were won
// ("+N") or lost ("N"), counting towards its value, easing towards its
// target point, rising and fading after 5 s and gone after 7 s, with a
// blinking multiplier beside it. The vehicles module steps and draws the
// pool in its draw pass; nothing fills an entry yet, since nothing says which
// award fills one, so the pool stays empty in play. Main thread.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

constexpr int kScorePopups = 8;
constexpr int kScorePopupsSpare = 16;
constexpr f32 kScorePopupSeconds = 7.0f;

struct ScorePopup {
    u8 inUse = 0;
    u8 red = 0;
    VuVec position;
    VuVec target;
    f32 value = 0.0f;
    f32 shown = 0.0f;
    f32 previous = 0.0f;
    f32 age = 0.0f;
    f32 blink = 0.0f;
    s32 multiplier = 1;
    u8 spare[4] = {};
};

// How one pop-up looks at its age: its alpha (0 to 255) and its rise.
struct ScorePopupLook {
    s32 alpha;
    f32 rise;
};

struct ScorePopupPool {
    ScorePopup entries[kScorePopups];
    ScorePopup spareEntries[kScorePopupsSpare];
    s32 live = 0;
    ScorePopup* list[kScorePopups] = {};
    s32 listCount = 0;

    // Before the game starts: every entry free.
    void Init();
    void ReleaseAll();
    // Steps and draws every entry in use (dt: the game frame time).
    void StepAndDraw(f32 dt);
};

extern ScorePopupPool g_scorePopups;

// One entry's step; false once it has freed itself.
bool ScorePopupStep(ScorePopup* p, f32 dt);
ScorePopupLook ScorePopupLookAt(f32 age);
// The number's text and colour word.
void ScorePopupText(const ScorePopup& p, char* out, int size);
u32 ScorePopupColour(const ScorePopup& p, s32 alpha);
void ScorePopupDraw(ScorePopup* p, f32 dt);
