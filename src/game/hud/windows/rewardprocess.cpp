// The reward heads' per-frame process (see rewardheads.h): a feat in
// progress lights a head each time the time since the last one passes the
// level's head time; the fifth head's pulse completes the reward (its award
// flags set, and the one for every reward of the story earned), then the
// heads fly to their slot; a feat given up with all five in flashes four
// times and fades out.
#include "game/hud/windows/rewardheads.h"

#include "game/hud/base/hudview.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gabimeter.h"
#include "game/shell/gametime.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxcore/vxstr.h"

// Drives the reward heads once a frame. Process lights the next head when the head clock passes
// the level's time for it, then runs the fade, pulse, flight and finish steps in that order, and
// last checks whether the hold has run out. The end of the fifth pulse leads through Complete to
// the flight; a run dropped before that goes through EndCheck, which either stops it or starts the
// flashes that FinishStep plays. The done and finishing fields keep these two endings apart.
s32 g_rewardFlashCount = 0;
s32 g_rewardFlashTarget = 4;

namespace {

void Sfx(s32 id) {
    // Without a sound hook the call does nothing.
    if (g_shellWorld.sfxPlay) g_shellWorld.sfxPlay(id, 1.0f);
}

constexpr f32 kGateSeconds = 0.2f;
constexpr s32 kAllRewardsFlag = 39;

// Every reward a story level offers is earned (type 4 not counted on a
// level of faction A).
bool AllStoryRewardsEarned() {
    // Runs until an index has no record, so an empty list counts as all earned.
    for (s32 i = 0;; ++i) {
        LevelRecord* r = LevelRecordOfIndex(i);
        if (!r) break;
        const s32 set = LevelSetOfIndex(i);
        // Besides sets 0 and 1, two levels count by name whatever their set.
        const bool story = set == 0 || set == 1 || (r->name && (VxStrICmp(r->name, "HooverDam") == 0 ||
                                                                 VxStrICmp(r->name, "HooverExt") == 0));
        if (!story) continue;
        for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t) {
            if (t == GABI_REWARD_DESTRUCTION && (r->levelFlags & LEVEL_FLAG_FACTION_A)) continue;
            if (GabiRewardAvailable(&r->rewards, t) && !GabiRewardEarned(&r->rewards, t)) return false;
        }
    }
    return true;
}

}  // namespace

s32 RewardAwardFlag(s32 type, bool factionA) {
    switch (type) {
        case 0: return 40;
        case 1: return 29;
        case 2: return 35;
        case 3: return 34;
        // Type 4 has no flag for faction A; Complete skips negative results.
        case 4: return factionA ? -1 : 38;
        case 5: return factionA ? 37 : 41;
        default: return -1;
    }
}

void RewardHeadsWindow::ResetAll() {
    Reset();
    typeLast = kRewardTypeNone;
    inProgress = done = held = 0;
    finishState = 0;
    finishTimer = 0.0f;
    for (int i = 0; i < kRewardHeads; ++i) {
        pulsing[i] = 0;
        pulseTimer[i] = 0.0f;
        pulseScale[i] = 1.0f;
    }
}

void RewardHeadsWindow::StartType(u8 on, s32 type) {
    if (finishing) return;
    // Process may call this for every head, so a repeat with the same state has to return before
    // the resets below, or the lit heads would go out and stage would fall back to -1.
    if (inProgress == on || (on && postFlight)) return;
    stageTimer = 0.0f;
    if (on && type == kRewardTypeSurvival && HudFactionA()) factionAMarker = 1;
    inProgress = on;
    flyTimers[0] = flyTimers[1] = 0.0f;
    stage = -1;
    // Once done is set the type stays, since FlyStep still needs it to find the slot.
    if (!done && !held && !postFlight) typeInProgress = type;
    if (!on) return;
    flash = 0.0f;
    for (int i = 0; i < kRewardHeads; ++i) {
        lit[i] = earned[i] = pulsing[i] = 0;
        timer[i] = pulseTimer[i] = 0.0f;
        pulseScale[i] = 0.0f;
        alpha[i] = 0.0f;
        position[i][0] = start[i][0];
        position[i][1] = start[i][1];
    }
    finishState = 0;
}

void RewardHeadsWindow::PulseStep(f32 dt) {
    bool ended = false;
    for (int i = 0; i < kRewardHeads; ++i) {
        if (!pulsing[i]) continue;
        // Falls from 1.7 at the start to 1 after 0.15 s; at 0.05 s it is about 1.47.
        const f32 scale = 1.0f + 0.7f * (1.0f - pulseTimer[i] * kRewardPulseRate);
        if (scale < 1.0f && !ended) {
            // At most one pulse ends a frame.
            ended = true;
            pulseScale[i] = 1.0f;
            pulsing[i] = 0;
            pulseTimer[i] = 0.0f;
            // The award flags and the flight wait until the fifth head's pulse has played out.
            if (i == kRewardHeads - 1) Complete();
            continue;
        }
        // A pulse that is over but may not end in this frame is held at size 1 until a later one.
        pulseScale[i] = scale < 1.0f ? 1.0f : (scale > kRewardPulsePeak ? kRewardPulsePeak : scale);
        pulseTimer[i] += dt;
    }
}

void RewardHeadsWindow::Complete() {
    const bool factionA = HudFactionA();
    const s32 flag = RewardAwardFlag(typeInProgress, factionA);
    if (flag >= 0) AwardFlagSet(flag);
    // LightHead marked the reward earned when the fifth head lit, so this check already counts it.
    if (AllStoryRewardsEarned()) AwardFlagSet(kAllRewardsFlag);
    done = 1;
    flash = 0.0f;
    // FlyStep does nothing without flyWait, so faction A's type 4 heads do not fly.
    if (!(factionA && typeInProgress == kRewardTypeSurvival)) flyWait = 1;
}

void RewardHeadsWindow::EndCheck() {
    // A running pulse puts the decision off, which lets a fifth head that is already lit reach
    // Complete and set done.
    for (u8 p : pulsing)
        if (p) return;
    if (finishing || done || held) return;
    GabiFeatEvent(0);
    if (!full) {
        flash = 0.0f;
        if (inProgress) {
            inProgress = 0;
            stageTimer = 0.0f;
            flyTimers[0] = flyTimers[1] = 0.0f;
            stage = -1;
            if (!done && !held && !postFlight) typeInProgress = kRewardTypeNone;
        }
        return;
    }
    typeLast = kRewardTypeNone;
    finishState = 0;
    finishing = 1;
    Sfx(kRewardSfxFinish);
}

void RewardHeadsWindow::FinishStep(f32 dt) {
    if (!finishing) return;
    finishTimer += dt;
    // States 1 and 2 alternate lit and dark for 0.15 s each until the target count is reached,
    // state 3 holds the heads lit for half a second and state 4 fades them. With four flashes that
    // takes about 2.2 s in all.
    switch (finishState) {
        case 0:
            g_rewardFlashCount = 0;
            finishTimer = 0.0f;
            finishState = 1;
            break;
        case 1:
            if (finishTimer >= kRewardFlashStep) {
                for (f32& a : alpha) a = 0.0f;
                finishState = 2;
                finishTimer = 0.0f;
            }
            break;
        case 2:
            if (finishTimer >= kRewardFlashStep) {
                for (f32& a : alpha) a = 1.0f;
                ++g_rewardFlashCount;
                finishState = g_rewardFlashCount >= g_rewardFlashTarget ? 3 : 1;
                finishTimer = 0.0f;
            }
            break;
        case 3:
            if (finishTimer >= 0.5f) {
                flash = 0.0f;
                finishState = 4;
                finishTimer = 0.0f;
            }
            break;
        case 4: {
            bool any = false;
            for (int i = 0; i < kRewardHeads; ++i) {
                // A quarter second into the fade this gives 0.5, and from half a second on it is
                // zero.
                f32 a = 1.0f - 2.0f * finishTimer;
                a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
                alpha[i] = a;
                if (a <= 0.0f) lit[i] = 0;
                if (a > 0.0f) any = true;
            }
            if (!any || flash == 0.0f) {
                if (!any) finishState = 5;
            }
            break;
        }
        // State 5 lands here on the call after the fade; ResetAll also clears finishing, which
        // ends the sequence.
        default: ResetAll(); break;
    }
}

void RewardHeadsWindow::Process(int) {
    const f32 dt = GameFrameTime;
    if (!finishing) {
        headTimer += dt;
        gateTimer += dt;
        if (gateTimer < kGateSeconds) {
            gateTimer = 0.0f;
            // With nothing in progress, the type whose flight ended last stands in, if there is
            // one.
            const s32 type = inProgress ? typeInProgress : (typeInProgress != kRewardTypeNone ? typeInProgress : typeLast);
            if (stage < kRewardHeads - 1 && type >= 0 && type < kRewardTypeNone) {
                GabiRewardBlock* rewards = HudLevelRewards();
                // Without a level the time is -1, and a negative time lights no head.
                const f32 threshold = rewards ? GabiRewardTiming(rewards, (u32)type, (u32)(stage + 1)) : -1.0f;
                if (threshold >= 0.0f && headTimer > threshold) {
                    holdTimer = 0.0f;
                    holdTime = rewards && rewards->timeout[type] != -1.0f ? rewards->timeout[type] : 0.5f;
                    // The level's times are points on one running clock. Pulling it back to the
                    // point just passed drops overshoot and idle time: with times 0.1 and 0.2, the
                    // second head comes about 0.1 s after the first.
                    headTimer = threshold;
                    if (!postFlight) StartType(1, type);
                    // Read after StartType, which sets stage to -1 when a run begins, so a new run
                    // starts at head 0.
                    const int next = stage + 1;
                    LightHead(next);
                    pulsing[next] = 1;
                    pulseTimer[next] = 0.0f;
                    Sfx(kRewardSfxHead);
                }
            }
        }
    } else {
        headTimer = 0.0f;
    }
    FadeStep(dt);
    PulseStep(dt);
    // PulseStep may have set flyWait through Complete, so the flight's wait begins in the same
    // frame.
    FlyStep(dt);
    FinishStep(dt);
    // The hold runs out: with no feat the heads go, else the end check.
    if (typeInProgress != kRewardTypeNone || inProgress) holdTimer += dt;
    if (holdTimer >= holdTime && !done && !held && !finishing) {
        // EndCheck leaves holdTimer alone, so after it drops an unfinished run, a later frame with
        // nothing in progress comes back here and Reset removes the heads.
        if (!inProgress && typeInProgress == kRewardTypeNone)
            Reset();
        else
            EndCheck();
    }
}
