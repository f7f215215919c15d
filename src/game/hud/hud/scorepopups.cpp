// Score pop-ups (see scorepopups.h).
#include "game/hud/hud/scorepopups.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/hud/hud/hud.h"
#include "game/shell/debugmenu.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"

ScorePopupPool g_scorePopups;

void ScorePopupPool::Init() {
    for (ScorePopup& p : entries) p.inUse = 0;
    for (ScorePopup& p : spareEntries) p = ScorePopup{};
    live = 0;
    listCount = 0;
}

void ScorePopupPool::ReleaseAll() {
    // The second limit stops the loop at the array's end should listCount be larger.
    for (s32 i = 0; i < listCount && i < kScorePopups; ++i) {
        if (!list[i]) continue;
        list[i]->inUse = 0;
        std::memset(list[i]->spare, 0, sizeof list[i]->spare);
    }
    listCount = 0;
}

void ScorePopupPool::StepAndDraw(f32 dt) {
    for (ScorePopup& p : entries) {
        if (!p.inUse) continue;
        // An entry that ends in this step isn't drawn again, and live is kept from going below 0.
        if (!ScorePopupStep(&p, dt)) {
            if (live > 0) --live;
            continue;
        }
        ScorePopupDraw(&p, dt);
    }
}

bool ScorePopupStep(ScorePopup* p, f32 dt) {
    p->age += dt;
    if (std::fabs(p->shown - p->value) >= 0.001f) {
        p->previous = p->shown;
        // The step is a share of the remaining gap, so counting slows near the value: at dt 1/60
        // the share is 0.025.
        p->shown = LerpClamped(p->shown, p->value, dt * 1.5f);
    }
    p->position = VuVecLerpClamped(p->position, p->target, dt * 3.0f);
    if (p->age > kScorePopupSeconds) {
        p->inUse = 0;
        std::memset(p->spare, 0, sizeof p->spare);
        return false;
    }
    return true;
}

ScorePopupLook ScorePopupLookAt(f32 age) {
    // Alpha climbs for 0.2 s, holds at 255 until 5 s, then falls over 2 s: age 0.1 gives 127, and
    // age 6 gives 127 with a rise of 50.
    if (age < 0.2f) return ScorePopupLook{(s32)(255.0f * age * 5.0f), 0.0f};
    const f32 v = (age - 5.0f > 0.0f ? age - 5.0f : 0.0f) * 0.5f;
    return ScorePopupLook{(s32)(255.0f * (1.0f - v)), v * 100.0f};
}

void ScorePopupText(const ScorePopup& p, char* out, int size) {
    // The plus follows the final value while the digits follow shown, cut to a whole number; a
    // negative number brings its own minus.
    std::snprintf(out, (size_t)size, p.value >= 0.0f ? "+%d" : "%d", (int)p.shown);
}

u32 ScorePopupColour(const ScorePopup& p, s32 alpha) {
    // Clamping keeps alpha within the top byte. A value of 10 at alpha 255 gives 0xff007f00, or
    // 0xff7f7f00 with red set.
    u32 c = (u32)(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)) << 24;
    c |= p.value >= 0.0f ? 0x7f00u : 0x7fu;
    if (p.red) c |= 0x7f0000u;
    return c;
}

void ScorePopupDraw(ScorePopup* p, f32 dt) {
    const VxVec at{p->position.x, p->position.y, p->position.z};
    // Out of view, blink stands still while ScorePopupStep goes on ageing the entry.
    if (!g_hud.active || !g_gameState.SphereInView(&at, 2.0f, 5.0f, 1000.0f)) return;
    const ScorePopupLook look = ScorePopupLookAt(p->age);
    char text[24];
    ScorePopupText(*p, text, sizeof text);
    VxVec screen{0.0f, 0.0f, 0.0f};
    ProjectToVirtualScreen(&screen, &at);
    DrawShadowedText(screen.x, screen.y - look.rise, ScorePopupColour(*p, look.alpha), 0, text, 1.0f);
    if (p->multiplier <= 1) return;
    // blink wraps four times a second, so the multiplier shows for about half of each 0.25 s.
    p->blink = std::fmod(p->blink + dt * 4.0f, 1.0f);
    if (p->blink >= 0.5f) return;
    char times[16];
    std::snprintf(times, sizeof times, "x%d", p->multiplier);
    const u32 grey = ((u32)(look.alpha < 0 ? 0 : look.alpha) << 24) | 0x7f7f7fu;
    // Each character counts as 9 units wide, so after "+100" the multiplier starts 36 units to the
    // right.
    DrawShadowedText(screen.x + 9.0f * (f32)std::strlen(text), screen.y - look.rise, grey, 0, times, 2.0f);
}
