// The HUD's view of time and of the player (see hudview.h).
#include "game/hud/base/hudview.h"

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "vx2api/vxcore/vxtime.h"

// Keeps the previous frame's game time and answers the HUD's questions about player, camera and
// missions. The shell's function entries may be null, so each is tested before its call and a
// neutral answer stands in.
f32 g_hudPrevFrameTime = 0.0f;

namespace {
f32 g_lastFrameTime = 0.0f;
}

// The old value moves on before the new one is read. After frames of 0.016 and 0.033 the previous
// time is 0.016; a second call within one frame would lose it.
void HudFrameTimesStep() {
    g_hudPrevFrameTime = g_lastFrameTime;
    g_lastFrameTime = GameFrameTime;
}

void HudFrameTimesReset() {
    g_hudPrevFrameTime = 0.0f;
    g_lastFrameTime = 0.0f;
}

f32 HudEngineFrameTime() { return VxGetFrameTime(); }

Creature* HudPlayer() { return g_gameState.player; }

bool HudCameraPathRunning() { return g_shellFx.cameraPathRunning && g_shellFx.cameraPathRunning() != 0; }

bool HudPlayerInVehicle() {
    Creature* p = HudPlayer();
    return p && g_shellCreature.flagWord && (g_shellCreature.flagWord(p) & CREATURE_VEHICLE_FORM);
}

f32 HudPlayerHealthFraction() {
    Creature* p = HudPlayer();
    if (!p || !g_shellCreature.energyFraction) return 1.0f;
    return g_shellCreature.energyFraction(p);
}

f32 HudPlayerVehicleSpeed() {
    Creature* p = HudPlayer();
    if (!p || !g_shellCreature.vehicleSpeed) return 0.0f;
    return g_shellCreature.vehicleSpeed(p);
}

bool HudFactionA() { return (g_gameState.flags & PLAY_FLAG_FACTION_A) != 0; }

bool HudChapterMissionsDone() {
    int tracked = 0;
    for (s32 i = 0; i < TRACKED_OBJECTIVES; ++i) {
        // Empty slots are skipped, and the count keeps a level without tracked objectives from
        // reporting done.
        if (!g_gameState.trackedObjectives[i]) continue;
        ++tracked;
        if (!g_gameState.ObjectiveDone(i)) return false;
    }
    return tracked > 0;
}
