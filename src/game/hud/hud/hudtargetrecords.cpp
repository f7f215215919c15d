/*
 * Holds the HUD's shared target records, runs the hint timer down to zero and reads the lock
 * through g_targetManager.
 */
#include "game/hud/hud/hudtargetrecords.h"

#include "game/hud/hud/targetmanager.h"

HUDTargetHint g_hudTargetHint;
HudPickupCandidate g_hudPickupCandidate;
u32 g_hudTargetIndicator = 0;

void HUDTargetHint::Update(f32 dt) {
    if (timer <= 0.0f) return;
    timer -= dt;
    if (timer < 0.0f) timer = 0.0f;
}

u8 HUDTargetHint::LockOn() { return g_targetManager ? g_targetManager->lock : (u8)0; }
