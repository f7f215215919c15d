#pragma once
// The GABI reward heads (slot 25): while the player performs a run of
// stunts of one reward type, five heads light one after another; the fifth
// earns the level's reward of that type, and the heads fly to the reward's
// slot in the column of the level's offered rewards.
//
// This holds the heads' state and the steps the window is made of: taking
// a feat event, lighting a head, fading the heads in and out, the flight to
// the slot, the slot column, and the two draws. The per-frame process that
// times the heads and runs the finishing flash drives them.
#include "game/hud/base/hudwindow.h"

class GuiWindow;
struct HudSprite;
struct GabiRewardBlock;

constexpr int kRewardHeads = 5;
constexpr int kRewardSlots = 5;
constexpr s32 kRewardTypeNone = 6;
constexpr s32 kRewardTypeSurvival = 4;  // the type faction A also counts as offered
constexpr f32 kRewardHeadClock = 100.0f;
constexpr f32 kRewardFlyWait = 0.5f;
constexpr f32 kRewardFlyRate = 1.25f;  // the flight takes 0.8 s
constexpr f32 kRewardHeadHalfWidth = 40.25f;
constexpr f32 kRewardHeadHalfHeight = 35.0f;
constexpr f32 kRewardSlotX = 90.0f;

enum RewardHeadSprite : int {
    REWARD_SPRITE_UNLIT = 0,
    REWARD_SPRITE_LIT = 1,
    REWARD_SPRITE_LIT_A = 2,  // the faction-A variant of type 4
    REWARD_SPRITE_SHIELD = 3,
    REWARD_SPRITE_SHIELD_LIT = 4,
    REWARD_SPRITES = 5,
};

class RewardHeadsWindow : public HUDWindow {
public:
    RewardHeadsWindow();
    void Update(int show, u8 hudOff) override;
    // The per-frame process: the heads' timing, their pulses, the award of
    // a completed reward and the finishing flash (rewardprocess.cpp).
    void Process(int argument) override;
    void StartType(u8 on, s32 type);
    void PulseStep(f32 dt);
    void Complete();
    void EndCheck();
    void FinishStep(f32 dt);
    void ResetAll();

    // A feat event of reward type t: taken when t is a type (0..5) that is
    // in progress or may start, not yet earned on the level and offered
    // there (type 4 also while the player plays faction A).
    bool FeatEvent(s32 type);
    // Head n (0..4) lights; the fifth earns the reward.
    void LightHead(int n);
    void FadeStep(f32 dt);
    // After the wait the heads fly to the reward's slot; at the end the
    // reward is recorded and the window resets.
    void FlyStep(f32 dt);
    // The slot column of the level's offered rewards.
    void LayoutSlots();
    void Reset();
    void DrawHeads(GuiWindow* element) const;
    void DrawSlots(GuiWindow* element) const;
    // The slot of a reward type among the level's offered ones, -1 none.
    int SlotOf(s32 type) const;

    GuiWindow* window = nullptr;
    GuiWindow* slotsWindow = nullptr;
    f32 start[kRewardHeads][2] = {};
    f32 position[kRewardHeads][2] = {};
    f32 alpha[kRewardHeads] = {};
    f32 timer[kRewardHeads] = {};
    u8 lit[kRewardHeads] = {};
    u8 earned[kRewardHeads] = {};
    s32 typeInProgress = kRewardTypeNone;
    s32 typeLast = kRewardTypeNone;
    s32 stage = -1;
    f32 stageTimer = 0.0f;
    f32 holdTimer = 0.0f;
    f32 holdTime = 0.5f;
    f32 flash = 0.0f;
    f32 flashTimer = 0.0f;
    f32 flyTimers[2] = {};  // the wait, the flight
    u8 flyWait = 0;         // the flight's wait has started
    u8 full = 0;
    u8 finishing = 0;
    f32 clock = 0.0f;
    // The slot column, made once a level.
    f32 slots[kRewardSlots][2] = {};
    s32 slotCount = 0;
    s32 slotTypes[kRewardSlots] = {};
    // The process's own state.
    u8 pulsing[kRewardHeads] = {};
    f32 pulseTimer[kRewardHeads] = {};
    f32 pulseScale[kRewardHeads] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    u8 inProgress = 0;
    u8 done = 0;
    u8 held = 0;
    u8 postFlight = 0;
    u8 factionAMarker = 0;
    s32 finishState = 0;
    f32 finishTimer = 0.0f;
    f32 headTimer = 0.0f;  // seconds since the last head
    f32 gateTimer = 0.0f;
    // The sprites of the heads and shields, bound with the HUD's sprites.
    const HudSprite* sprites[REWARD_SPRITES] = {};
};

constexpr f32 kRewardPulseRate = 6.6666665f;
constexpr f32 kRewardPulsePeak = 1.7f;
constexpr f32 kRewardFlashStep = 0.15f;
constexpr s32 kRewardSfxHead = 174;
constexpr s32 kRewardSfxFinish = 175;
extern s32 g_rewardFlashCount;
extern s32 g_rewardFlashTarget;  // 4 flashes
// The award flag a completed reward type sets, -1 none.
s32 RewardAwardFlag(s32 type, bool factionA);

// The rewards block of the current level, null without a level.
GabiRewardBlock* HudLevelRewards();
