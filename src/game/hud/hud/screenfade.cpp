// The screen fade (see screenfade.h).
#include "game/hud/hud/screenfade.h"

#include "game/hud/base/hudbits.h"
#include "game/hud/base/hudview.h"
#include "game/hud/hud/hud.h"
#include "game/hud/windows/screenwindows.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxdrawprim.h"

// Runs one fade as a position, elapsed, that moves between 0 (clear) and duration (dark) by the
// sign of direction, and draws it as a coloured rectangle. FadeOut and FadeIn set the three values
// through Start, Update moves them once a frame, and Draw and State read the result. The text
// screens write the same fields through links installed during static initialisation. Init has to
// run before Draw, which uses its material.
ScreenFade g_screenFade;

namespace {

constexpr u32 kFadeFlagsSet = 0xc000 | 0x10 | 0x20000 | 0x100 | 0x400 | 0x40000 | 0x1;
constexpr u32 kFadeFlagsClear = 0x20 | 0x10000 | 0x200 | 0x800 | 0xe;
constexpr s32 kScreenWidth16 = 10240;
constexpr s32 kScreenHeight16 = 3584;

u32 Byte(f32 v) {
    // The negated test also turns a NaN into 0 before the cast.
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return (u32)v;
}

}  // namespace

void ScreenFade::Init() {
    if (material) return;  // one material for the whole run
    material = VxMaterialAlloc(1);
    if (!material) return;
    material->renderFlags = (material->renderFlags | kFadeFlagsSet) & ~kFadeFlagsClear;
    VxMaterialUpdate(material);
}

void ScreenFade::Start(f32 seconds, f32 newDirection, f32 idleElapsed) {
    // A running fade keeps its share of the way: 1 s of a 2 s fade becomes 0.5 s of a 1 s fade. A
    // zero old or new duration gives 0 instead of a division.
    if (direction != 0.0f)
        elapsed = (duration != 0.0f && seconds != 0.0f) ? elapsed / duration * seconds : 0.0f;
    else
        elapsed = idleElapsed;
    duration = seconds;
    direction = newDirection;
}

void ScreenFade::FadeOut(f32 seconds) { Start(seconds, 1.0f, 0.0f); }
// Brightening counts down, so from idle it starts at the full duration.
void ScreenFade::FadeIn(f32 seconds) { Start(seconds, -1.0f, seconds); }

// Exact equality works because Update clamps elapsed to duration on arrival.
bool ScreenFade::IsFadedOut() const { return direction > 0.0f && elapsed == duration; }

void ScreenFade::Update() {
    if (IsFadedOut() && g_hud.TestFlag((s32)(HUD_BIT_CHAPTER_COMPLETE | HUD_BIT_MISSION_FAILED))) {
        // Zero means the hold has not begun. FadeIn turns direction negative, so IsFadedOut fails
        // next frame and the hold is not begun again.
        if (holdTimer == 0.0f) holdTimer = kFadeHoldSeconds;
        holdTimer -= GameFrameTime;
        if (holdTimer <= 0.0f) {
            holdTimer = 0.0f;
            FadeIn(kFadeAutoInSeconds);
        }
    }
    if (direction != 0.0f && stop == 0) {
        elapsed += HudEngineFrameTime() * direction;
        if (elapsed > 0.0f) {
            if (elapsed > duration) elapsed = duration;
        } else {
            direction = 0.0f;
            elapsed = 0.0f;
        }
    }
    if (frameHoldTimer < 0.0f) frameHoldTimer = 0.0f;
    // The hold is dropped before the timer runs down, so even 0.001 s lasts until the next Update.
    if (frameHold && frameHoldTimer == 0.0f) frameHold = 0;
    if (frameHoldTimer > 0.0f) frameHoldTimer -= GameFrameTime;
    if (wait && IsFadedOut()) wait = 0;
}

u32 ScreenFade::Colour() const {
    // The factor 1.2 brings full strength at 5/6 of the way: 1 s of a 1.2 s fade.
    f32 p = duration != 0.0f ? 1.2f * elapsed / duration : 1.0f;
    if (p > 1.0f) p = 1.0f;
    return (Byte(127.0f * p) << 24) | (Byte(255.0f * p * colour[2]) << 16) | (Byte(255.0f * p * colour[1]) << 8) |
           Byte(255.0f * p * colour[0]);
}

u32 ScreenFade::DarkenColour() const { return Byte(128.0f * darkness) << 24; }

void ScreenFade::Draw() {
    if (direction != 0.0f) VxRndrRect2DFixed(0, 0, kScreenWidth16, kScreenHeight16, Colour(), material);
    if (darkness > 0.0f) VxRndrRect2DFixed(0, 0, kScreenWidth16, kScreenHeight16, DarkenColour(), material);
}

void ScreenFade::State(ShellFadeState* out) const {
    if (!out) return;
    out->level = direction;
    out->hold = frameHold;
    out->direction = direction > 0.0f ? 1 : (direction < 0.0f ? -1 : 0);
    out->remaining = (elapsed != 0.0f && duration != 0.0f) ? 1.0f - elapsed / duration : 1.0f;
}

namespace {

// The text screens hold and set the fade through their links.
const bool kFadeLinked = [] {
    g_hudScreenLinks.holdFade = [] {
        g_screenFade.frameHold = 1;
        g_screenFade.frameHoldTimer = 0.001f;
    };
    g_hudScreenLinks.setFade = [](f32 elapsed, f32 duration, f32 direction) {
        g_screenFade.elapsed = elapsed;
        g_screenFade.duration = duration;
        g_screenFade.direction = direction;
    };
    g_hudScreenLinks.stopDarkening = [] {
        if (g_screenFade.direction > 0.0f) g_screenFade.direction = 0.0f;
    };
    return true;
}();

}  // namespace
