// The GABI reward heads' state and steps (see rewardheads.h).
#include "game/hud/windows/rewardheads.h"

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudsprite.h"
#include "game/hud/base/hudview.h"
#include "game/shell/gabilevels.h"
#include "game/shell/levelrecord.h"
#include "gameapi/gui/guimanager.h"

// Keeps the state of five reward heads and moves it on in small steps for the per-frame process.
// FeatEvent picks the type and restarts the hold, LightHead turns heads on and marks the reward
// with the fifth, FadeStep and FlyStep animate alpha and position, and Reset puts them back to
// rest. The draws only read this state. The slot column must be laid out before a flight, because
// SlotOf searches it; LightHead does that right after marking a reward. The steps reach the
// level's rewards through HudLevelRewards, which gives null without a current level.
GabiRewardBlock* HudLevelRewards() { return g_currentLevel ? &g_currentLevel->rewards : nullptr; }

RewardHeadsWindow::RewardHeadsWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("GabiRewardWindow");
    slotsWindow = HudFindWindow("GabiRewardSlots");
}

void RewardHeadsWindow::Update(int show, u8 hudOff) {
    HudFollow(window, show, hudOff);
    HudFollow(slotsWindow, show, hudOff);
}

bool RewardHeadsWindow::FeatEvent(s32 t) {
    if (t < 0 || t >= kRewardTypeNone) return false;
    if (typeInProgress != kRewardTypeNone && t != typeInProgress) return false;
    GabiRewardBlock* rewards = HudLevelRewards();
    if (GabiRewardEarned(rewards, (u32)t)) return false;
    const bool offered = GabiRewardAvailable(rewards, (u32)t) || (t == kRewardTypeSurvival && HudFactionA());
    if (!offered) return false;
    // A repeat of the running type keeps its stage time; only a change of type restarts it.
    if (t != typeInProgress) stageTimer = 0.0f;
    typeInProgress = t;
    holdTimer = 0.0f;
    holdTime = 0.5f;
    // A timeout of -1 means the level sets none, and the half-second default stays.
    if (rewards && rewards->timeout[t] != -1.0f) holdTime = rewards->timeout[t];
    return true;
}

void RewardHeadsWindow::LightHead(int n) {
    if (n < 0 || n >= kRewardHeads) return;
    lit[n] = 1;
    earned[n] = 1;
    timer[n] = 0.0f;
    stage = n;
    if (stage != kRewardHeads - 1) return;
    // Faction A's type 4 run lights all five heads but leaves the level's reward unearned and the
    // column as it was.
    if (HudFactionA() && typeInProgress == kRewardTypeSurvival) return;
    if (GabiRewardBlock* rewards = HudLevelRewards())
        if (typeInProgress >= 0 && typeInProgress < kRewardTypeNone)
            GabiRewardSetEarned(rewards, (u32)typeInProgress, true, false);
    LayoutSlots();
}

void RewardHeadsWindow::FadeStep(f32 dt) {
    if (clock < kRewardHeadClock) clock += dt;
    int in = 0;
    for (int i = 0; i < kRewardHeads; ++i) {
        if (!finishing) {
            if (lit[i] && timer[i] < kRewardHeadClock) {
                timer[i] += dt;
                // Two per second takes a head from nothing to full in half a second.
                alpha[i] += 2.0f * dt;
                if (alpha[i] > 1.0f) alpha[i] = 1.0f;
            }
            if (alpha[i] >= 1.0f) ++in;
        } else if (!lit[i]) {
            // While finishing, only unlit heads fade here; the alpha of lit ones belongs to
            // FinishStep.
            alpha[i] -= 2.0f * dt;
            if (alpha[i] < 0.0f) alpha[i] = 0.0f;
        }
    }
    // Stays set until Reset, whatever the alphas do later; EndCheck reads it to choose between the
    // flashes and a plain stop.
    if (in == kRewardHeads) full = 1;
}

int RewardHeadsWindow::SlotOf(s32 type) const {
    for (int i = 0; i < slotCount; ++i)
        if (slotTypes[i] == type) return i;
    return -1;
}

void RewardHeadsWindow::FlyStep(f32 dt) {
    if (!flyWait) return;
    if (flyTimers[0] < kRewardFlyWait) {
        flyTimers[0] += dt;
        return;
    }
    flyTimers[1] += dt;
    f32 f = flyTimers[1] * kRewardFlyRate;
    if (f > 1.0f) f = 1.0f;
    const int slot = SlotOf(typeInProgress);
    for (int i = 0; i < kRewardHeads; ++i) {
        if (slot >= 0) {
            // Every head aims at the same slot centre. At 0.4 s of flight f is 0.5, so each is
            // halfway there.
            position[i][0] = start[i][0] + (slots[slot][0] - start[i][0]) * f;
            position[i][1] = start[i][1] + (slots[slot][1] - start[i][1]) * f;
        }
    }
    if (slot < 0) alpha[0] = 1.0f - f;
    if (f < 1.0f) return;
    // Must come before Reset, which clears typeInProgress.
    typeLast = typeInProgress;
    Reset();
}

void RewardHeadsWindow::LayoutSlots() {
    slotCount = 0;
    GabiRewardBlock* rewards = HudLevelRewards();
    const s32 n = rewards ? GabiRewardCount(rewards) : 0;
    const u32* types = rewards ? GabiRewardTypeList(rewards) : nullptr;
    for (s32 i = 0; i < n && i < kRewardSlots; ++i) {
        slotTypes[i] = types ? (s32)types[i] : kRewardTypeNone;
        slots[i][0] = kRewardSlotX;
        // Centres the column on 240 with 40 between slots: three rewards land at 200, 240 and 280.
        slots[i][1] = 240.0f - 20.0f * (f32)n + 20.0f + 40.0f * (f32)i;
        ++slotCount;
    }
}

// Clears the run and returns the heads to their start points, but leaves the slot column and
// process fields such as done and inProgress as they are.
void RewardHeadsWindow::Reset() {
    stage = -1;
    typeInProgress = kRewardTypeNone;
    stageTimer = holdTimer = 0.0f;
    flash = flashTimer = 0.0f;
    flyTimers[0] = flyTimers[1] = 0.0f;
    flyWait = full = finishing = 0;
    clock = 0.0f;
    for (int i = 0; i < kRewardHeads; ++i) {
        alpha[i] = timer[i] = 0.0f;
        lit[i] = earned[i] = 0;
        position[i][0] = start[i][0];
        position[i][1] = start[i][1];
    }
}

void RewardHeadsWindow::DrawHeads(GuiWindow* element) const {
    if (!g_guiManager || !element) return;
    for (int i = 0; i < kRewardHeads; ++i) {
        int which = REWARD_SPRITE_UNLIT;
        if (lit[i]) which = (typeInProgress == kRewardTypeSurvival && HudFactionA()) ? REWARD_SPRITE_LIT_A : REWARD_SPRITE_LIT;
        const HudSprite* s = sprites[which];
        if (!s || !(alpha[i] > 0.0f)) continue;
        // Heads grow as they fade in: at alpha 0.5 one is 40.25 wide and 35 high, still centred on
        // its position.
        const f32 w = kRewardHeadHalfWidth * alpha[i], h = kRewardHeadHalfHeight * alpha[i];
        HudDrawIcon(s->icon, position[i][0] - w, position[i][1] - h, 2.0f * w, 2.0f * h,
                    (s->colour & 0x00FFFFFFu) | (HudAlphaByte(alpha[i]) << 24));
    }
}

void RewardHeadsWindow::DrawSlots(GuiWindow* element) const {
    if (!g_guiManager || !element) return;
    GabiRewardBlock* rewards = HudLevelRewards();
    for (int i = 0; i < slotCount; ++i) {
        // The type in progress keeps its unlit shield although LightHead has already marked it
        // earned, so the shield lights only when the flight ends and Reset clears the type.
        const bool on = GabiRewardEarned(rewards, (u32)slotTypes[i]) && slotTypes[i] != typeInProgress;
        const HudSprite* s = sprites[on ? REWARD_SPRITE_SHIELD_LIT : REWARD_SPRITE_SHIELD];
        if (!s) continue;
        HudDrawIcon(s->icon, slots[i][0] - s->width * 0.5f, slots[i][1] - s->height * 0.5f, s->width, s->height,
                    (s->colour & 0x00FFFFFFu) | (128u << 24));
    }
}
