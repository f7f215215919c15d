// The game camera's shared state: see camstate.h.
#include "game/fx/camstate.h"

#include <cmath>

#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"

VuVec GameCameraAimPoint;
GameCameraRigState g_cameraRigState;
GameCameraFrame g_cameraFrame;
u32* g_cameraRequestWord = &g_cameraFrame.requestWord;
GameCamera* g_gameCamera = nullptr;

bool CameraPlayerRead(ShellCameraTarget* out) {
    Creature* player = g_gameState.player;
    if (!player || !g_shellCreature.cameraTarget) return false;
    *out = ShellCameraTarget{};
    return g_shellCreature.cameraTarget(player, out) != 0;
}

f32 CameraFrameTime() { return GameFrameTime; }
// The frame time as the engine's frame end gave it, before slow motion or a
// fixed rate shaped it.
f32 CameraRealFrameTime() { return GameFrameTimeRaw; }

f32 CameraAngleWrap(f32 a) { return (f32)(s16)(s32)a; }

f32 CameraAngleDiff(f32 a, f32 b) {
    const f32 d = std::remainder(a - b, 65536.0f);
    return std::isfinite(d) ? d : 0.0f;
}

bool CameraFadeDark() {
    ShellFadeState f{};
    ShellFadeQuery(&f);
    return f.direction > 0 && f.remaining <= 0.0f;
}
